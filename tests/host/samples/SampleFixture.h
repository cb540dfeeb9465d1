// What the sample adapter tests share: a fresh engine in play mode, a domain whose interpreted
// classes record their calls in order, and the instances made, let go of their adapters at the
// end (each holds the other).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/InitQuarn.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/interp/interp.h"

namespace samples_test {

using Calls = std::vector<std::string>;

class SampleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        InitQuarn::ResetForTests();
        engine::Application::isPlaying(true);
    }
    void TearDown() override {
        for (auto& inst : made) inst->SetCLRInstance(inst);
        made.clear();
        InitQuarn::ResetForTests();
        engine::Engine::Reset();
    }

    // The classes of the test, in namespace "Game"; the domain becomes the framework's.
    void Define(const std::vector<interp::TypeBuilder>& types) {
        domain->DefineTypes("Game", types);
        InitQuarn::Appdomain = domain;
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

    std::shared_ptr<interp::AppDomain> domain = interp::AppDomain::Create();
    std::vector<interp::InstancePtr> made;
    Calls calls;
};

}  // namespace samples_test
