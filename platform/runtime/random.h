// The runtime library's pseudo-random generator: Knuth's subtractive generator (55 lagged
// values, lag 21) with the runtime's seeding, so a given seed yields the runtime's sequence.
// Not thread-safe: one generator per thread, or a lock around a shared one.
#pragma once

#include <array>
#include <cstdint>

namespace runtime {

class Random {
public:
    // Seeded from the system's entropy source.
    Random();
    explicit Random(int32_t seed);

    // A non-negative number below 2^31 - 1.
    int32_t Next();
    // 0 <= result < maxValue; 0 when maxValue is 0. A negative bound throws
    // System.ArgumentOutOfRangeException.
    int32_t Next(int32_t maxValue);
    // minValue <= result < maxValue (minValue when they are equal); minValue > maxValue throws
    // System.ArgumentOutOfRangeException.
    int32_t Next(int32_t minValue, int32_t maxValue);
    // 0 <= result < 1.
    double NextDouble();

private:
    int32_t InternalSample();
    double Sample();
    double SampleForLargeRange();

    std::array<int32_t, 56> seeds_{};
    int inext_ = 0;
    int inextp_ = 21;
};

}  // namespace runtime
