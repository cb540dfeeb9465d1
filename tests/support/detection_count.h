// A test that counts the protected values' detections, with the default callback put back after.
#pragma once

#include <gtest/gtest.h>

#include "protected_values/AntiCheatHelper.h"

namespace testsupport {

class DetectionCountTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quarn::AntiCheat::AntiCheatHelper::OnMemoryCheatDetected([this] { ++detections; });
    }
    void TearDown() override {
        Quarn::AntiCheat::AntiCheatHelper::OnMemoryCheatDetected(
            &Quarn::AntiCheat::AntiCheatHelper::DefaultOnDetected);
    }

    int detections = 0;
};

}  // namespace testsupport
