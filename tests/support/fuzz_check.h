// The fuzz targets' way of reporting a broken property: stop at once, so the input is kept.
#pragma once

#include <cstdlib>

namespace testsupport {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace testsupport
