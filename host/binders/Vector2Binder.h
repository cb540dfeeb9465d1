// The value-type binder of the engine's 2-component vector: two float slots (x, y); serves what
// the 3-component vector's serves, save the cross product, and the conversions to and from it.
#pragma once

#include "host/binders/FloatTupleBinder.h"

using Vector2Binder = Quarn::Core::FloatTupleBinder<engine::Vector2>;
