// A scene handle: a small value naming one loaded (or once loaded) scene. Answers about a scene
// that is gone are empty or false. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : handle_(handle) {}

    int handle() const { return handle_; }
    bool IsValid() const;
    bool isLoaded() const;
    std::string name() const;
    std::string path() const;
    int buildIndex() const;
    int rootCount() const;
    std::vector<std::shared_ptr<SceneObject>> GetRootSceneObjects() const;

    friend bool operator==(const Scene&, const Scene&) = default;

private:
    int handle_ = 0;
};

}  // namespace engine
