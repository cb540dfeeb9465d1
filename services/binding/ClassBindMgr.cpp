#include "services/binding/ClassBindMgr.h"

#include <algorithm>
#include <utility>

#include "platform/engine/application.h"
#include "platform/engine/object.h"
#include "services/core/Tools.h"

namespace Quarn::Core {

std::unordered_set<engine::Scene, ClassBindMgr::SceneHash> ClassBindMgr::LoadedScenes;
std::vector<std::shared_ptr<ClassBind>> ClassBindMgr::Cbs = [] {
    std::vector<std::shared_ptr<ClassBind>> v;
    v.reserve(30);
    return v;
}();
std::weak_ptr<ClassBindMgr> ClassBindMgr::_instance;

namespace {

using Roots = std::vector<std::shared_ptr<engine::SceneObject>>;

// Root lists reused across searches: a binding run searches after every scene load.
std::vector<Roots>& RootPool() {
    static std::vector<Roots> pool;
    return pool;
}

}  // namespace

Roots Tools::TakeSearchRoots() {
    Roots roots;
    auto& pool = RootPool();
    if (!pool.empty()) {
        roots = std::move(pool.back());
        pool.pop_back();
    }
    auto append = [&roots](const engine::Scene& scene) {
        for (auto& r : scene.GetRootSceneObjects()) roots.push_back(std::move(r));
    };
    if (engine::Application::isPlaying()) {
        for (const auto& scene : ClassBindMgr::LoadedScenes) append(scene);
    } else {
        append(engine::SceneManager::GetActiveScene());
    }
    return roots;
}

void Tools::ReturnSearchRoots(Roots roots) {
    roots.clear();
    RootPool().push_back(std::move(roots));
}

std::shared_ptr<ClassBindMgr> ClassBindMgr::instance() {
    auto mgr = _instance.lock();
    return mgr && engine::Object::IsAlive(mgr.get()) ? mgr : nullptr;
}

void ClassBindMgr::Instantiate() {
    if (instance()) return;
    auto go = engine::SceneObject::Create("ClassBindMgr");
    auto mgr = go->AddComponent<ClassBindMgr>();  // wakes and binds here
    _instance = mgr;
    engine::Object::KeepAcrossSceneLoads(go);
}

void ClassBindMgr::DoBind() {
    auto found = Tools::FindObjectsOfTypeAll<ClassBind>();
    Cbs.insert(Cbs.end(), found.begin(), found.end());
    DoBind(found);
}

void ClassBindMgr::DoBind(const std::shared_ptr<ClassBind>& cb) {
    if (std::find(Cbs.begin(), Cbs.end(), cb) != Cbs.end()) return;
    DoBind(std::vector<std::shared_ptr<ClassBind>>{cb});
}

void ClassBindMgr::DoBind(const std::vector<std::shared_ptr<ClassBind>>& cbs) {
    // Each pass walks a copy of the entries: a pass may not change which entries a component has.
    auto eachEntry = [&cbs](auto&& step) {
        for (const auto& cb : cbs) {
            if (!cb) continue;
            auto entries = cb->scriptsToBind;
            for (const auto& entry : entries) {
                if (entry) step(*cb, *entry);
            }
        }
    };
    eachEntry([](ClassBind& cb, ClassData& d) {
        if (!d.Added) cb.AddClass(d);
    });
    eachEntry([](ClassBind& cb, ClassData& d) {
        if (!d.BoundData) cb.SetVal(d);
    });
    eachEntry([](ClassBind& cb, ClassData& d) {
        if (!d.Activated) cb.Active(d);
    });
}

void ClassBind::BindSelf() {
    ClassBindMgr::DoBind(std::static_pointer_cast<ClassBind>(shared_from_this()));
}

void ClassBindMgr::Awake() {
    if (instance()) {
        engine::Object::DestroyImmediate(this);
        return;
    }
    std::weak_ptr<ClassBindMgr> self = std::static_pointer_cast<ClassBindMgr>(shared_from_this());
    loadedId_ = engine::SceneManager::sceneLoaded().Add(
        [self](engine::Scene scene, engine::SceneLoadMode mode) {
            if (auto mgr = self.lock()) mgr->OnSceneLoaded(scene, mode);
        });
    unloadedId_ = engine::SceneManager::sceneUnloaded().Add([self](engine::Scene scene) {
        if (auto mgr = self.lock()) mgr->OnSceneUnloaded(scene);
    });
    LoadedScenes.insert(engine::SceneManager::GetActiveScene());
    DoBind();
}

void ClassBindMgr::OnSceneLoaded(engine::Scene scene, engine::SceneLoadMode) {
    LoadedScenes.insert(scene);
    DoBind();
}

void ClassBindMgr::OnSceneUnloaded(engine::Scene scene) {
    LoadedScenes.erase(scene);
}

void ClassBindMgr::OnDestroy() {
    if (_instance.lock().get() != this) return;
    _instance.reset();
    engine::SceneManager::sceneLoaded().Remove(loadedId_);
    engine::SceneManager::sceneUnloaded().Remove(unloadedId_);
    LoadedScenes.clear();
    Cbs.clear();
}

}  // namespace Quarn::Core
