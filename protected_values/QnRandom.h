// The generator from which the protected values draw the random parts of their hidden form. Each
// thread draws from a stream of its own (seeded apart), so no draw takes a lock. Each RandomNum
// returns a number drawn from 0 up to, not including, the bound (capped at 2^31 - 1); 0 for a
// bound of 0 or less (or NaN). Any thread.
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

    // 32 random bits (the high half of a draw), never all zero: the key of one store of a
    // protected value.
    static uint32_t NextKey() {
        auto key = static_cast<uint32_t>(Next() >> 32);
        return key ? key : 0x5BD1E995u;
    }

private:
    // A Weyl sequence through a multiply-xorshift mix: from one draw to the next only one add
    // waits on the one before, which keeps a store of a protected value short.
    static uint64_t Next() {
        uint64_t x = (state_ ? state_ : Seed()) + 0x9E3779B97F4A7C15ull;
        state_ = x;
        return (x ^ (x >> 31)) * 0xD6E8FEB86659FD93ull;  // its high half is well mixed
    }
    static uint64_t Seed();
    static inline thread_local uint64_t state_ = 0;
};

}  // namespace Quarn::AntiCheat
