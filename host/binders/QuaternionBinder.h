// The value-type binder of the engine's rotation: four float slots (x, y, z, w); serves the
// constructor, the products with rotations and vectors, the comparisons, angles and Euler forms.
#pragma once

#include "host/binders/FloatTupleBinder.h"

using QuaternionBinder = Quarn::Core::FloatTupleBinder<engine::Quaternion>;
