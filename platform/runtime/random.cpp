/*
 * Produces a repeatable number sequence from a table of 55 values that the constructor fills from
 * the seed. Each InternalSample call subtracts two table entries, stores the difference back and
 * returns it, so the order of calls determines the results. The public methods scale that sample
 * to their range.
 */
#include "platform/runtime/random.h"

#include <cstdlib>
#include <limits>
#include <random>

#include "platform/runtime/exception.h"

namespace runtime {

namespace {
constexpr int32_t kBig = std::numeric_limits<int32_t>::max();
constexpr int32_t kSeed = 161803398;

// The generator is defined on wrapping 32-bit arithmetic.
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t EntropySeed() {
    std::random_device device;
    // The mask keeps 31 bits, so the seed is never negative.
    return static_cast<int32_t>(device() & 0x7FFFFFFFu);
}
}  // namespace

Random::Random() : Random(EntropySeed()) {}

Random::Random(int32_t seed) {
    // The smallest int32_t has no positive counterpart, so std::abs would overflow on it.
    int32_t subtraction = seed == std::numeric_limits<int32_t>::min() ? kBig : std::abs(seed);
    int32_t mj = Sub(kSeed, subtraction);
    seeds_[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so i = 1, 2, 3 gives 21, 42, 8 and the loop fills slots 1 to
        // 54 once each; slot 0 stays unused.
        int ii = (21 * i) % 55;
        seeds_[static_cast<size_t>(ii)] = mk;
        mk = Sub(mj, mk);
        if (mk < 0) mk += kBig;
        mj = seeds_[static_cast<size_t>(ii)];
    }
    for (int k = 1; k < 5; ++k) {
        for (int i = 1; i < 56; ++i) {
            int32_t v =
                Sub(seeds_[static_cast<size_t>(i)], seeds_[static_cast<size_t>(1 + (i + 30) % 55)]);
            if (v < 0) v += kBig;
            seeds_[static_cast<size_t>(i)] = v;
        }
    }
}

int32_t Random::InternalSample() {
    if (++inext_ >= 56) inext_ = 1;
    if (++inextp_ >= 56) inextp_ = 1;
    int32_t result = Sub(seeds_[static_cast<size_t>(inext_)], seeds_[static_cast<size_t>(inextp_)]);
    // Sample divides by kBig, so a result equal to kBig would give 1, which its range excludes.
    if (result == kBig) --result;
    if (result < 0) result += kBig;
    seeds_[static_cast<size_t>(inext_)] = result;
    return result;
}

double Random::Sample() {
    return InternalSample() * (1.0 / kBig);
}

double Random::SampleForLargeRange() {
    int32_t result = InternalSample();
    // A second sample decides the sign, so this path advances the generator twice per number.
    if (InternalSample() % 2 == 0) result = -result;
    double d = result;
    d += kBig - 1;
    d /= 2.0 * kBig - 1;
    return d;
}

int32_t Random::Next() {
    return InternalSample();
}

int32_t Random::Next(int32_t maxValue) {
    if (maxValue < 0) {
        Throw("System.ArgumentOutOfRangeException",
              "'maxValue' must be greater than zero.\nParameter name: maxValue");
    }
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue) {
    if (minValue > maxValue) {
        Throw("System.ArgumentOutOfRangeException",
              "'minValue' cannot be greater than maxValue.\nParameter name: minValue");
    }
    // Computed in 64 bits because the span can exceed int32_t: from -2^31 to 2^31 - 1 it is
    // 4294967295.
    int64_t range = static_cast<int64_t>(maxValue) - minValue;
    if (range <= kBig)
        return static_cast<int32_t>(Sample() * static_cast<double>(range)) + minValue;
    return static_cast<int32_t>(
        static_cast<int64_t>(SampleForLargeRange() * static_cast<double>(range)) + minValue);
}

double Random::NextDouble() {
    return Sample();
}

}  // namespace runtime
