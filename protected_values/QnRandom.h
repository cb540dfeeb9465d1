// The process-wide generator from which the protected values draw the random parts of their
// hidden form. Each RandomNum returns a uniformly drawn number from 0 up to, not including, the
// bound (capped at 2^31 - 1); 0 for a bound of 0 or less (or NaN). Locked: any thread.
#pragma once

#include <cstdint>

namespace Quarn::AntiCheat {

class QnRandom {
public:
    static int32_t RandomNum(int32_t max);
    static int32_t RandomNum(int64_t max);
    static int32_t RandomNum(uint32_t max);
    static int32_t RandomNum(uint64_t max);
    static int32_t RandomNum(float max);
};

}  // namespace Quarn::AntiCheat
