#include "protected_values/QnRandom.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace Quarn::AntiCheat {

namespace {

constexpr int64_t kCap = std::numeric_limits<int32_t>::max();

uint64_t SplitMix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

uint64_t QnRandom::Seed() {
    // Every thread's stream starts elsewhere: the device's entropy, the time, and a count of the
    // streams seeded so far.
    static std::atomic<uint64_t> streams{0};
    auto seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (uint64_t{device()} << 32) | device();
    } catch (...) {
        // No entropy device: the time and the count still tell the streams apart.
    }
    seed = SplitMix(seed + streams.fetch_add(0x9E3779B97F4A7C15ull) +
                    reinterpret_cast<uintptr_t>(&state_));
    return seed ? seed : 0x9E3779B97F4A7C15ull;
}

namespace {

int32_t Draw(int64_t bound) {
    if (bound <= 0) return 0;
    uint64_t b = static_cast<uint64_t>(bound > kCap ? kCap : bound);
    // The high half of a 32 x 31-bit product: below the bound, spread evenly enough.
    return static_cast<int32_t>(((QnRandom::NextKey() - 1) * b) >> 32);
}

}  // namespace

int32_t QnRandom::RandomNum(int32_t max) {
    return Draw(max);
}
int32_t QnRandom::RandomNum(int64_t max) {
    return Draw(max);
}
int32_t QnRandom::RandomNum(uint32_t max) {
    return Draw(static_cast<int64_t>(max));
}
int32_t QnRandom::RandomNum(uint64_t max) {
    return Draw(max > static_cast<uint64_t>(kCap) ? kCap : static_cast<int64_t>(max));
}
int32_t QnRandom::RandomNum(float max) {
    if (!(max > 0.0f)) return 0;
    return Draw(max >= static_cast<float>(kCap) ? kCap : static_cast<int64_t>(max));
}

}  // namespace Quarn::AntiCheat
