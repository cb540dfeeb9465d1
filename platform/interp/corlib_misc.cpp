// Nullable`1, Array, Stopwatch and TimeSpan.
#include "platform/interp/corlib_binding.h"

namespace interp::corlib {

void RegisterMisc() {}

}  // namespace interp::corlib
