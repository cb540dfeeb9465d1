/*
 * Pins the generator to a fixed sequence and to its range rules: equal seeds give equal draws,
 * extreme seeds still give values from 0 up to but not including the int32 maximum, and a bad
 * bound throws a ManagedError.
 */
#include "platform/runtime/random.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/exception.h"

namespace runtime {
namespace {

TEST(Random, SeedGivesTheRuntimesSequence) {
    Random r(0);
    EXPECT_EQ(r.Next(), 1559595546);
    Random d(0);
    EXPECT_NEAR(d.NextDouble(), 0.7262432699679598, 1e-15);
}

TEST(Random, SameSeedSameSequenceAndExtremeSeedsWork) {
    for (int32_t seed :
         {1, -1, 42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        Random a(seed), b(seed);
        for (int i = 0; i < 200; ++i) {
            int32_t x = a.Next();
            ASSERT_EQ(x, b.Next());
            ASSERT_GE(x, 0);
            ASSERT_LT(x, std::numeric_limits<int32_t>::max());
        }
    }
}

TEST(Random, BoundsAreKept) {
    Random r(7);
    for (int i = 0; i < 1000; ++i) {
        int32_t a = r.Next(10);
        ASSERT_TRUE(a >= 0 && a < 10);
        int32_t b = r.Next(-5, 5);
        ASSERT_TRUE(b >= -5 && b < 5);
        // This range is 2^32 - 1 wide, more than an int32_t holds, so a width taken as a signed
        // difference would overflow.
        int32_t c =
            r.Next(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        ASSERT_LT(c, std::numeric_limits<int32_t>::max());
        double d = r.NextDouble();
        ASSERT_TRUE(d >= 0.0 && d < 1.0);
    }
    // Empty ranges are allowed and give the lower bound, so Next(3, 3) is 3.
    EXPECT_EQ(r.Next(0), 0);
    EXPECT_EQ(r.Next(3, 3), 3);
    EXPECT_THROW(r.Next(-1), ManagedError);
    EXPECT_THROW(r.Next(2, 1), ManagedError);
}

}  // namespace
}  // namespace runtime
