// Reading scene objects from JSON documents: the component registry (type name -> factory and
// field reader), the field reader handed to each component, and templates from text.
//
// A document describes objects as
//   {"name": "Canvas", "active": true, "tag": "Untagged", "layer": 5,
//    "transform": {"position": [x,y,z], "rotation": [x,y,z,w], "scale": [x,y,z]},
//    "components": [{"type": "Slider", "enabled": true, "fields": {...}}, ...],
//    "children": [ ...objects... ]}
// A scene is {"objects": [ ...root objects... ]}; a template is one object. A field that refers to
// another object of the same document holds its path from a root ("Canvas/Slider"; for a template
// from the template's root, "" being the root itself).
// Registration is process-wide and survives Engine::Reset; register from the main thread before
// loading.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"

namespace engine {

class FieldReader {
public:
    struct Impl;
    FieldReader();
    explicit FieldReader(std::shared_ptr<const Impl> impl);

    bool Has(std::string_view key) const;
    std::vector<std::string> Keys() const;
    // Values of the wrong kind, and missing keys, give the fallback.
    std::string GetString(std::string_view key, std::string fallback = {}) const;
    double GetNumber(std::string_view key, double fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    Vector2 GetVector2(std::string_view key, Vector2 fallback = {}) const;
    Vector3 GetVector3(std::string_view key, Vector3 fallback = {}) const;
    Color GetColor(std::string_view key, Color fallback = Color::white()) const;
    std::vector<std::string> GetStringList(std::string_view key) const;
    // Nested records ("fields" of list entries, for example).
    FieldReader GetRecord(std::string_view key) const;
    std::vector<FieldReader> GetRecordList(std::string_view key) const;
    // The object at the path the field holds, from the same document; null when absent.
    std::shared_ptr<SceneObject> GetObject(std::string_view key) const;
    template <class T>
    std::shared_ptr<T> GetComponent(std::string_view key) const {
        auto go = GetObject(key);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The record as JSON text, for readers that parse it themselves.
    std::string Json() const;

private:
    std::shared_ptr<const Impl> impl_;
};

class ComponentRegistry {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;
    using Reader = std::function<void(Component&, const FieldReader&)>;

    // Registers (or replaces) a type. The engine's own types (RectTransform, Camera, Canvas,
    // CanvasScaler, Text, Image, Button, Slider, Selectable, Animator) are registered already.
    static void Register(std::string typeName, Factory factory, Reader reader = nullptr);
    template <class T>
    static void Register(std::string typeName,
                         std::function<void(T&, const FieldReader&)> reader = nullptr) {
        Register(
            std::move(typeName),
            [] {
                auto c = std::make_shared<T>();
                c->copier(&Component::CopyAs<T>);
                return std::shared_ptr<Component>(c);
            },
            reader ? Reader([reader](Component& c, const FieldReader& f) {
                reader(static_cast<T&>(c), f);
            })
                   : Reader());
    }
    static bool Contains(std::string_view typeName);
    static std::shared_ptr<Component> Create(std::string_view typeName);
};

// A template object (outside every scene) from a template document; null with the reason in error
// when the text is not a valid template.
[[nodiscard]] std::shared_ptr<SceneObject> TemplateFromJson(std::string_view text,
                                                            std::string* error = nullptr);

namespace detail {
// Scene building, used by the scene manager: parses a scene document; builds its roots into a
// scene without waking them (the caller wakes them once the scene is in place).
struct SceneDocument;
[[nodiscard]] std::shared_ptr<const SceneDocument> ParseScene(std::string_view text,
                                                              std::string* error);
std::vector<std::shared_ptr<SceneObject>> BuildScene(const SceneDocument& doc, int sceneHandle);
}  // namespace detail

}  // namespace engine
