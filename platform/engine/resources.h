// The built-in resources: assets and templates known by name ("MessageBox"). Registered by the
// player and by tests; cleared by Engine::Reset. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/async_operation.h"
#include "platform/engine/object.h"

namespace engine {

class Resources {
public:
    // Registers (or replaces) an asset under a name; templates are scene objects made with
    // SceneObject::CreateTemplate or TemplateFromJson.
    static void Register(std::string path, std::shared_ptr<Object> asset);
    // Registers a template document; false (and an error in the log) when it is not valid.
    [[nodiscard]] static bool RegisterTemplate(std::string path, std::string_view json);
    static void Unregister(std::string_view path);
    // The asset, or null when none is registered under path (or it was destroyed).
    static std::shared_ptr<Object> Load(std::string_view path);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(Load(path));
    }
    // Nothing to release in this engine: a finished operation.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
};

}  // namespace engine
