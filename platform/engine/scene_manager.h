// Loading and unloading scenes. A scene is found by path or name among the registered scene
// texts and files, then among the scene sources (bundles register theirs). Loads are single
// (every loaded scene but the keep-across-loads one is unloaded first) or additive, synchronous
// (done inside the call) or asynchronous (stepped by the frame loop; see AsyncOperation).
// Events run on the main thread, inside the load. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/async_operation.h"
#include "platform/engine/event.h"
#include "platform/engine/scene.h"

namespace engine {

enum class SceneLoadMode : int { Single = 0, Additive = 1 };

class SceneManager {
public:
    // Scene texts known by path (the "build settings"); the name is the file name without
    // extension. Texts, files and sources are cleared by Engine::Reset.
    static void AddScene(std::string path, std::string jsonText);
    static void AddSceneFile(std::string path, std::filesystem::path file);
    // A source asked for the text of a path that nothing registered answers; nullopt when it
    // does not have it. Sources are asked in the order they were added.
    using SceneSource = std::function<std::optional<std::string>(std::string_view path)>;
    static int AddSceneSource(SceneSource source);
    static void RemoveSceneSource(int id);

    // Loads now. On failure (unknown scene, bad document) logs an error and answers an invalid
    // scene; nothing is unloaded then.
    static Scene LoadScene(std::string_view pathOrName, SceneLoadMode mode = SceneLoadMode::Single);
    // Starts an asynchronous load; null (and an error in the log) when the scene cannot be found
    // or read. Progress goes from 0 to 0.9 over asyncLoadFrames frames; with activation held it
    // stays at 0.9; once allowed, the next step activates it (progress 1, isDone, sceneLoaded,
    // completed). Loads activate in the order they were started.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(
        std::string_view pathOrName, SceneLoadMode mode = SceneLoadMode::Single);
    // Destroys the scene's objects in the next frame step, raises sceneUnloaded; null for a scene
    // that is not loaded or is the last one.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
    // A new empty scene, loaded additively.
    static Scene CreateScene(std::string name);

    static Scene GetActiveScene();
    [[nodiscard]] static bool SetActiveScene(Scene scene);
    // Loaded scenes, the keep-across-loads scene not counted.
    static int sceneCount();
    static Scene GetSceneAt(int index);
    static Scene GetSceneByName(std::string_view name);
    static Scene GetSceneByPath(std::string_view path);

    static Event<Scene, SceneLoadMode>& sceneLoaded();
    static Event<Scene>& sceneUnloaded();
    static Event<Scene, Scene>& activeSceneChanged();

    // Frames an asynchronous load takes to reach 0.9 (at least 1). Default 2.
    static int asyncLoadFrames;
};

}  // namespace engine
