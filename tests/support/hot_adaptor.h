// An engine behaviour standing for an interpreted instance, as the generated adaptors do, and the
// adaptors one test made, whose cycles it breaks afterwards.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/managed_object.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"

namespace testsupport {

class HotAdaptor : public engine::ScriptBehaviour,
                   public runtime::IObject,
                   public interp::IAdaptor {
public:
    interp::InstancePtr HotInstance() const override { return instance; }
    std::string TypeName() const override { return "TestAdaptor"; }
    std::string ToString() const override { return "TestAdaptor"; }

    interp::InstancePtr instance;
    // Destroying the component lets go of the instance, as real adaptors do; a test that reads
    // instances of destroyed objects keeps them.
    bool dropsInstanceOnDestroy = true;

protected:
    void OnDestroy() override {
        if (dropsInstanceOnDestroy) instance.reset();
    }
};

// The instance and its adaptor hold each other: Release (at the latest the destructor) drops the
// instances of all the adaptors made.
class HotAdaptors {
public:
    HotAdaptors() = default;
    HotAdaptors(const HotAdaptors&) = delete;
    HotAdaptors& operator=(const HotAdaptors&) = delete;
    ~HotAdaptors() { Release(); }

    // A new adaptor on go standing for the instance (for none when null).
    std::shared_ptr<HotAdaptor> Add(const std::shared_ptr<engine::SceneObject>& go,
                                    interp::InstancePtr instance) {
        auto a = go->AddComponent<HotAdaptor>();
        made_.push_back(a);
        if (instance) {
            a->instance = std::move(instance);
            a->instance->SetCLRInstance(engine::ToManaged(a));
        }
        return a;
    }
    void Release() {
        for (auto& a : made_) a->instance.reset();
    }

    size_t size() const { return made_.size(); }
    const std::shared_ptr<HotAdaptor>& operator[](size_t i) const { return made_[i]; }
    const std::shared_ptr<HotAdaptor>& back() const { return made_.back(); }
    auto begin() const { return made_.begin(); }
    auto end() const { return made_.end(); }

private:
    std::vector<std::shared_ptr<HotAdaptor>> made_;
};

}  // namespace testsupport
