/*
 * Finds scene documents, loads and unloads scenes, and raises the scene events. Loading passes
 * through Resolve, which finds the text, Prepare, which parses it, and Activate, which builds the
 * scene and wakes it. The asynchronous forms wrap the same steps in operations that advance
 * through Step; pending loads activate in the order they were requested. Registrations, events and
 * the pending list share one registry, while the live scenes belong to the world. The kept scene
 * is left out of unloading, counting and activation.
 */
#include "platform/engine/scene_manager.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/engine/asset_bundle.h"
#include "platform/engine/debug.h"
#include "platform/engine/serialization.h"
#include "platform/engine/world.h"

namespace engine {

// Steps an asynchronous load takes before it may activate; values below 1 count as 1.
int SceneManager::asyncLoadFrames = 2;

namespace {

// One registered scene. When text is set it is used and file is ignored; otherwise file is read
// anew at each load.
struct Registered {
    std::string path;
    std::optional<std::string> text;
    std::filesystem::path file;
};

struct SceneRegistry {
    // The position in this list is the build index, so entries are replaced in place and not
    // reordered.
    std::vector<Registered> scenes;
    std::vector<std::pair<int, SceneManager::SceneSource>> sources;
    int lastSourceId = 0;
    Event<Scene, SceneLoadMode> loaded;
    Event<Scene> unloaded;
    Event<Scene, Scene> activeChanged;
    // Weak entries: the list fixes the order but does not keep an operation alive.
    std::vector<std::weak_ptr<AsyncOperation>> pendingLoads;  // activation order
};

SceneRegistry& Registry() {
    static SceneRegistry* r = new SceneRegistry();
    return *r;
}

// Strips the folders and the last extension: "Levels/Menu.v2.json" gives "Menu.v2". A leading dot
// is not an extension, so ".json" stays whole.
std::string NameOf(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = file.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

// Compares full paths, so a scene that came from a bundle or a source under an unregistered path
// gets -1.
int BuildIndexOf(std::string_view path) {
    auto& reg = Registry();
    for (std::size_t i = 0; i < reg.scenes.size(); ++i) {
        if (reg.scenes[i].path == path) return static_cast<int>(i);
    }
    return -1;
}

struct Found {
    std::string path;
    std::string text;
};

// Searches registered paths, then registered short names, loaded bundles and finally the added
// sources; the first match wins. A registered file that cannot be read ends the search with error
// set, and later places are not tried.
std::optional<Found> Resolve(std::string_view pathOrName, std::string& error) {
    auto& reg = Registry();
    auto readRegistered = [&](const Registered& r) -> std::optional<Found> {
        if (r.text) return Found{r.path, *r.text};
        std::ifstream in(r.file, std::ios::binary);
        if (!in) {
            error = "cannot read " + r.file.string();
            return std::nullopt;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        return Found{r.path, ss.str()};
    };
    for (const auto& r : reg.scenes) {
        if (r.path == pathOrName) return readRegistered(r);
    }
    // A second pass, so that an exact path beats a short name registered earlier.
    for (const auto& r : reg.scenes) {
        if (NameOf(r.path) == pathOrName) return readRegistered(r);
    }
    std::string bundlePath;
    if (auto text = AssetBundle::FindLoadedScene(std::string(pathOrName), &bundlePath)) {
        return Found{bundlePath.empty() ? std::string(pathOrName) : bundlePath, std::move(*text)};
    }
    // A copy, because a source may add or remove sources while it is being called.
    auto sources = reg.sources;
    for (auto& s : sources) {
        std::optional<std::string> text;
        World::Guard([&] { text = s.second(pathOrName); });
        if (text) return Found{std::string(pathOrName), std::move(*text)};
    }
    return std::nullopt;
}

// Finds and parses without touching the world, so a bad scene is reported before anything is
// unloaded. path is written only on success.
std::shared_ptr<const detail::SceneDocument> Prepare(std::string_view pathOrName,
                                                     std::string& path) {
    std::string error;
    auto found = Resolve(pathOrName, error);
    if (!found) {
        Debug::LogError("Scene '" + std::string(pathOrName) +
                        "' couldn't be loaded because it has not been added to the build settings "
                        "or the AssetBundle has not been loaded." +
                        (error.empty() ? std::string() : " (" + error + ")"));
        return nullptr;
    }
    auto doc = detail::ParseScene(found->text, &error);
    if (!doc) {
        Debug::LogError("Scene '" + found->path + "' couldn't be read: " + error);
        return nullptr;
    }
    path = found->path;
    return doc;
}

// Destroys the roots, raises the unloaded event and only then removes the scene's data. An unknown
// handle does nothing, so a second unload of the same scene is harmless.
void UnloadNow(int handle) {
    auto& w = World::Get();
    auto* data = w.FindScene(handle);
    if (!data) return;
    // A copy, since destroying a root can change the scene's own list.
    auto roots = data->roots;
    for (auto& root : roots) w.DestroyNow(root.get());
    // The handlers still see the scene's name and path; it counts as no longer loaded.
    if (auto* s = w.FindScene(handle)) s->loaded = false;
    Registry().unloaded.InvokeGuarded(Scene(handle));
    // Objects made meanwhile in this scene (by OnDestroy or the handlers) go with it.
    for (int round = 0; round < 10; ++round) {
        // Looked up again in each round, because destruction callbacks may add or remove scenes
        // and leave an older pointer stale. The limit of 10 rounds stops callbacks that create a
        // new object every time.
        auto* s = w.FindScene(handle);
        if (!s || s->roots.empty()) break;
        auto late = s->roots;
        for (auto& root : late) w.DestroyNow(root.get());
    }
    w.scenes.erase(std::remove_if(w.scenes.begin(), w.scenes.end(),
                                  [&](const World::SceneData& s) { return s.handle == handle; }),
                   w.scenes.end());
}

void SetActive(int handle) {
    auto& w = World::Get();
    // Activating the scene that is already active raises no event.
    if (w.activeScene == handle) return;
    Scene previous(w.activeScene);
    // Stored before the event, so handlers that ask for the active scene get the new one.
    w.activeScene = handle;
    Registry().activeChanged.InvokeGuarded(previous, Scene(handle));
}

Scene Activate(const detail::SceneDocument& doc, const std::string& path, SceneLoadMode mode) {
    auto& w = World::Get();
    if (mode == SceneLoadMode::Single) {
        // Handles are gathered first, because UnloadNow erases from the list being walked.
        std::vector<int> old;
        for (auto& s : w.scenes) {
            if (s.handle != w.keptScene) old.push_back(s.handle);
        }
        for (int h : old) UnloadNow(h);
    }
    int handle = w.NewScene(NameOf(path), path, BuildIndexOf(path)).handle;
    auto roots = detail::BuildScene(doc, handle);
    // An additive load leaves the active scene alone unless that scene is gone or is the kept one.
    if (mode == SceneLoadMode::Single || !w.FindScene(w.activeScene) ||
        w.activeScene == w.keptScene) {
        SetActive(handle);
    }
    // Waking comes after the scene is made active, so waking code finds it as the active scene,
    // and before the loaded event, so handlers find woken objects.
    for (auto& root : roots) w.WakeTree(*root);
    Registry().loaded.InvokeGuarded(Scene(handle), mode);
    return Scene(handle);
}

class SceneLoadOperation final : public AsyncOperation {
public:
    SceneLoadOperation(std::shared_ptr<const detail::SceneDocument> doc, std::string path,
                       SceneLoadMode mode)
        : doc_(std::move(doc)), path_(std::move(path)), mode_(mode) {}

protected:
    // Counts up to the needed steps, then waits until activation is allowed and the loads
    // requested earlier are out of the way.
    void Step() override {
        int needed = std::max(1, SceneManager::asyncLoadFrames);
        if (frames_ < needed) ++frames_;
        // Stays at or below 0.9 until the scene is activated. With 2 steps needed, it reads 0.45
        // and then 0.9.
        SetProgress(
            std::min(0.9f, 0.9f * static_cast<float>(frames_) / static_cast<float>(needed)));
        if (frames_ < needed || !allowSceneActivation() || !IsFirstPending()) return;
        // Holds the operation through Activate, whose callbacks may drop the last outside
        // reference to it.
        auto keep = shared_from_this();
        // Removed before Activate, so this load no longer counts as pending while scene callbacks
        // run.
        RemoveFromPending();
        Activate(*doc_, path_, mode_);
        Finish();
    }

private:
    // Freed and finished entries are passed over. The first other entry decides, so a load whose
    // activation is held back also holds back those requested after it.
    bool IsFirstPending() const {
        auto& pending = Registry().pendingLoads;
        for (auto& p : pending) {
            auto op = p.lock();
            if (!op || op->isDone()) continue;
            return op.get() == this;
        }
        return false;
    }
    void RemoveFromPending() {
        auto& pending = Registry().pendingLoads;
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [this](const std::weak_ptr<AsyncOperation>& p) {
                                         auto op = p.lock();
                                         return !op || op.get() == this;
                                     }),
                      pending.end());
    }

    std::shared_ptr<const detail::SceneDocument> doc_;
    std::string path_;
    SceneLoadMode mode_;
    int frames_ = 0;
};

class SceneUnloadOperation final : public AsyncOperation {
public:
    explicit SceneUnloadOperation(int handle) : handle_(handle) {}

protected:
    void Step() override {
        auto keep = shared_from_this();
        auto& w = World::Get();
        // Read before unloading, after which the handle names no scene. The first remaining scene
        // other than the kept one then becomes active.
        bool wasActive = w.activeScene == handle_;
        UnloadNow(handle_);
        if (wasActive) {
            for (auto& s : w.scenes) {
                if (s.handle != w.keptScene) {
                    SetActive(s.handle);
                    break;
                }
            }
        }
        Finish();
    }

private:
    int handle_;
};

}  // namespace

// Drops registrations, handlers and pending loads. lastSourceId goes on counting, so an old id
// cannot remove a source added after the reset.
void detail::ResetScenes() {
    auto& reg = Registry();
    reg.scenes.clear();
    reg.sources.clear();
    reg.loaded.Clear();
    reg.unloaded.Clear();
    reg.activeChanged.Clear();
    reg.pendingLoads.clear();
    SceneManager::asyncLoadFrames = 2;
}

void SceneManager::AddScene(std::string path, std::string jsonText) {
    auto& reg = Registry();
    for (auto& r : reg.scenes) {
        if (r.path == path) {
            // Replacing the text keeps the entry's place and thus its build index.
            r.text = std::move(jsonText);
            return;
        }
    }
    reg.scenes.push_back({std::move(path), std::move(jsonText), {}});
}

void SceneManager::AddSceneFile(std::string path, std::filesystem::path file) {
    auto& reg = Registry();
    for (auto& r : reg.scenes) {
        if (r.path == path) {
            // The text must go, or it would still be preferred to the file.
            r.text.reset();
            r.file = std::move(file);
            return;
        }
    }
    reg.scenes.push_back({std::move(path), std::nullopt, std::move(file)});
}

int SceneManager::AddSceneSource(SceneSource source) {
    auto& reg = Registry();
    int id = ++reg.lastSourceId;
    reg.sources.emplace_back(id, std::move(source));
    return id;
}

void SceneManager::RemoveSceneSource(int id) {
    auto& s = Registry().sources;
    s.erase(std::remove_if(s.begin(), s.end(), [id](const auto& p) { return p.first == id; }),
            s.end());
}

// Activates inside the call, without waiting for pending asynchronous loads. A failure answers a
// default Scene and leaves the loaded scenes as they were.
Scene SceneManager::LoadScene(std::string_view pathOrName, SceneLoadMode mode) {
    std::string path;
    auto doc = Prepare(pathOrName, path);
    if (!doc) return Scene();
    return Activate(*doc, path, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view pathOrName,
                                                             SceneLoadMode mode) {
    std::string path;
    // The document is found and parsed here, so errors show at once as a null result, and later
    // changes to the registration do not affect this load.
    auto doc = Prepare(pathOrName, path);
    if (!doc) return nullptr;
    auto op = std::make_shared<SceneLoadOperation>(std::move(doc), std::move(path), mode);
    Registry().pendingLoads.push_back(op);
    AsyncOperation::Schedule(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    auto& w = World::Get();
    // Answers null for an unknown scene, for the kept scene, and when no other ordinary scene
    // would remain.
    if (!w.FindScene(scene.handle()) || scene.handle() == w.keptScene || sceneCount() <= 1) {
        return nullptr;
    }
    auto op = std::make_shared<SceneUnloadOperation>(scene.handle());
    AsyncOperation::Schedule(op);
    return op;
}

Scene SceneManager::CreateScene(std::string name) {
    auto& w = World::Get();
    return Scene(w.NewScene(std::move(name), "", -1).handle);
}

Scene SceneManager::GetActiveScene() {
    return Scene(World::Get().activeScene);
}

// False means the scene is unknown or is the kept one; a scene that is already active still
// answers true.
bool SceneManager::SetActiveScene(Scene scene) {
    auto& w = World::Get();
    if (!w.FindScene(scene.handle()) || scene.handle() == w.keptScene) return false;
    SetActive(scene.handle());
    return true;
}

int SceneManager::sceneCount() {
    auto& w = World::Get();
    int n = 0;
    for (auto& s : w.scenes) n += s.handle != w.keptScene;
    return n;
}

// The index counts ordinary scenes only: with A, the kept scene and B in the list, index 1 is B. A
// negative or too large index gives a default Scene.
Scene SceneManager::GetSceneAt(int index) {
    auto& w = World::Get();
    int n = 0;
    for (auto& s : w.scenes) {
        if (s.handle == w.keptScene) continue;
        if (n++ == index) return Scene(s.handle);
    }
    return Scene();
}

// With duplicate names the first in the world's list wins. The kept scene is not skipped here,
// unlike in GetSceneAt.
Scene SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : World::Get().scenes) {
        if (s.name == name) return Scene(s.handle);
    }
    return Scene();
}

Scene SceneManager::GetSceneByPath(std::string_view path) {
    for (auto& s : World::Get().scenes) {
        if (s.path == path) return Scene(s.handle);
    }
    return Scene();
}

Event<Scene, SceneLoadMode>& SceneManager::sceneLoaded() {
    return Registry().loaded;
}
Event<Scene>& SceneManager::sceneUnloaded() {
    return Registry().unloaded;
}
Event<Scene, Scene>& SceneManager::activeSceneChanged() {
    return Registry().activeChanged;
}

}  // namespace engine
