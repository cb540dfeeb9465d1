// What the sample adapter tests share: a fresh engine in play mode, a domain whose interpreted
// classes record their calls in order, and the instances made, let go of their adapters at the
// end (each holds the other). A test makes the life-cycle dispatcher itself where it needs one,
// once its classes are defined.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/interp/domain/interp.h"
#include "tests/support/playing_domain.h"

namespace samples_test {

using Calls = std::vector<std::string>;

class SampleFixture : public testsupport::PlayingDomainTest<> {
protected:
    SampleFixture() : PlayingDomainTest({.lifeCycle = false}) {}

    void TearDown() override {
        for (auto& inst : made) inst->SetCLRInstance(inst);
        made.clear();
        PlayingDomainTest::TearDown();
    }

    // The classes of the test, in namespace "Game".
    void Define(const std::vector<interp::TypeBuilder>& types) {
        domain->DefineTypes("Game", types);
    }
    // A method body that records its name.
    std::shared_ptr<interp::IMethodBody> Record(std::string what) {
        return interp::MakeBody([this, what](interp::Invocation&) {
            calls.push_back(what);
            return runtime::Object();
        });
    }
    // An instance of the class without a host object: the test makes its adapter.
    interp::InstancePtr Instantiate(const std::string& type) {
        auto inst = interp::AsInstance(
            std::dynamic_pointer_cast<interp::ILType>(domain->GetType(type))->Instantiate());
        made.push_back(inst);
        return inst;
    }
    Calls Take() { return std::exchange(calls, {}); }

    std::vector<interp::InstancePtr> made;
    Calls calls;
};

}  // namespace samples_test
