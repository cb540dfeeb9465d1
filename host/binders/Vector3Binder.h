// The value-type binder of the engine's 3-component vector: three float slots (x, y, z); serves
// the constructors, the arithmetic and comparison operators and the most-used members.
#pragma once

#include "host/binders/FloatTupleBinder.h"

using Vector3Binder = Quarn::Core::FloatTupleBinder<engine::Vector3>;
