/*
 * Answers questions about a scene by looking its handle up in the world on each call. No pointer
 * to scene data is kept, so a handle may outlive its scene and then gets the fallback answers.
 */
#include "platform/engine/scene.h"

#include "platform/engine/world.h"

namespace engine {

namespace {
World::SceneData* Data(int handle) {
    return World::Get().FindScene(handle);
}
}  // namespace

bool Scene::IsValid() const {
    return Data(handle_) != nullptr;
}
bool Scene::isLoaded() const {
    auto* s = Data(handle_);
    // Can be false while IsValid() is true: during the unloaded event the data still exists.
    return s && s->loaded;
}
std::string Scene::name() const {
    auto* s = Data(handle_);
    return s ? s->name : std::string();
}
std::string Scene::path() const {
    auto* s = Data(handle_);
    return s ? s->path : std::string();
}
int Scene::buildIndex() const {
    auto* s = Data(handle_);
    return s ? s->buildIndex : -1;
}
int Scene::rootCount() const {
    auto* s = Data(handle_);
    return s ? static_cast<int>(s->roots.size()) : 0;
}
std::vector<std::shared_ptr<SceneObject>> Scene::GetRootSceneObjects() const {
    auto* s = Data(handle_);
    // Answers a copy of the list, so a caller may destroy or move roots while looping over it.
    return s ? s->roots : std::vector<std::shared_ptr<SceneObject>>{};
}

}  // namespace engine
