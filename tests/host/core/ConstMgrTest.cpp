#include "host/core/ConstMgr.h"

#include <gtest/gtest.h>

namespace {

using Quarn::Core::ConstMgr;

TEST(ConstMgr, SharedEmptyArraysAreOneInstanceEach) {
    EXPECT_TRUE(ConstMgr::NullBytes().empty());
    EXPECT_TRUE(ConstMgr::NullObjects().empty());
    EXPECT_EQ(&ConstMgr::NullBytes(), &ConstMgr::NullBytes());
    EXPECT_EQ(&ConstMgr::NullObjects(), &ConstMgr::NullObjects());
    EXPECT_EQ(ConstMgr::Bytes2Mb, 9.5367431640625e-07f);
}

}  // namespace
