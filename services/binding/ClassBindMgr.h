// The persistent class-binding manager: binds the ClassBind components of the active scene when
// it is created, and those of every scene loaded since whenever a scene load completes. A run
// makes three passes over its components' entries, each pass finishing for all of them before
// the next: AddClass (every instance and adaptor exists before values are assigned, since a value
// may name another entry's instance), SetVal, then Active. The per-entry flags keep a pass from
// repeating an entry. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "services/binding/ClassBind.h"

namespace Quarn::Core {

class ClassBindMgr : public engine::ScriptBehaviour {
public:
    static constexpr std::string_view kTypeName = "Quarn.Core.ClassBindMgr";
    std::string TypeName() const override { return std::string(kTypeName); }

    struct SceneHash {
        std::size_t operator()(const engine::Scene& s) const {
            return std::hash<int>()(s.handle());
        }
    };
    // The scenes whose roots the binding searches while the application plays.
    static std::unordered_set<engine::Scene, SceneHash> LoadedScenes;
    // Every component the scene-wide runs found (duplicates possible); only used to tell a
    // component already known.
    static std::vector<std::shared_ptr<ClassBind>> Cbs;

    // Creates the manager once (a scene object "ClassBindMgr" kept across scene loads); the
    // manager binds as it wakes.
    static void Instantiate();
    // Binds every ClassBind of the loaded scenes.
    static void DoBind();
    // Binds one component unless a scene-wide run already found it.
    static void DoBind(const std::shared_ptr<ClassBind>& cb);
    // The three passes over the components in order; an exception from an entry ends the run.
    static void DoBind(const std::vector<std::shared_ptr<ClassBind>>& cbs);

    // The manager, when one is alive.
    static std::shared_ptr<ClassBindMgr> instance();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(engine::Scene scene, engine::SceneLoadMode mode);
    void OnSceneUnloaded(engine::Scene scene);

    static std::weak_ptr<ClassBindMgr> _instance;
    engine::Event<engine::Scene, engine::SceneLoadMode>::Id loadedId_ = 0;
    engine::Event<engine::Scene>::Id unloadedId_ = 0;
};

}  // namespace Quarn::Core
