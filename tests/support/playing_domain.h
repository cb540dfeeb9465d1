// A test over a playing engine from a reset state: a fresh domain made the host's, the life-cycle
// dispatcher made; afterwards the adaptors of the given kind let go of their instances and the
// host and the engine are reset again.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "host/core/InitQuarn.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "services/core/LifeCycleMgr.h"

namespace testsupport {

// What the set-up does beside making the domain the host's.
struct Playing {
    bool playing = true;    // the engine in play mode
    bool lifeCycle = true;  // the life-cycle dispatcher made
};

// Adaptor: the adaptor component whose instances the tear-down drops (they hold each other);
// void for none.
template <class Adaptor = void>
class PlayingDomainTest : public ::testing::Test {
protected:
    explicit PlayingDomainTest(Playing setup = {}) : setup_(setup) {}

    void SetUp() override {
        engine::Engine::Reset();
        InitQuarn::ResetForTests();
        if (setup_.playing) engine::Application::isPlaying(true);
        domain = NewDomain();
        InitQuarn::Appdomain = domain;
        if (setup_.lifeCycle) Quarn::Core::LifeCycleMgr::Initialize();
    }
    void TearDown() override {
        if constexpr (!std::is_void_v<Adaptor>) {
            for (auto& c : engine::detail::AllComponents(true)) {
                if (auto a = std::dynamic_pointer_cast<Adaptor>(c)) a->HotInstance(nullptr);
            }
        }
        InitQuarn::ResetForTests();
        engine::Engine::Reset();
    }
    // The domain the test runs in; a test whose domain is set up otherwise says how.
    virtual std::shared_ptr<interp::AppDomain> NewDomain() { return interp::AppDomain::Create(); }

    std::shared_ptr<interp::AppDomain> domain;

private:
    Playing setup_;
};

}  // namespace testsupport
