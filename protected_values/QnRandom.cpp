#include "protected_values/QnRandom.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "platform/runtime/random.h"

namespace Quarn::AntiCheat {

namespace {

constexpr int64_t kCap = std::numeric_limits<int32_t>::max();

int32_t Draw(int64_t bound) {
    static std::mutex lock;
    static auto* generator = new runtime::Random();
    if (bound <= 0) return 0;
    std::lock_guard guard(lock);
    return generator->Next(static_cast<int32_t>(bound > kCap ? kCap : bound));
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
