// Scene objects and their components: SceneObject, Component, Transform, Behaviour and
// ScriptBehaviour with the life-cycle calls.
//
// Ownership: a scene owns its root objects, an object owns its children and its components.
// Components and objects refer upwards weakly. Hold them as shared_ptr or Ref; IsAlive tells a
// destroyed one.
//
// Life cycle of a ScriptBehaviour (all on the main thread, each call guarded: an exception is
// written to the exception log and the engine goes on):
// - Awake: once, when the behaviour is on an object active in the hierarchy (when added, or when
//   the object first becomes active), whether or not the behaviour is enabled. Objects built by a
//   scene load or Instantiate wake after the whole tree exists.
// - OnEnable: right after Awake and each later time it becomes enabled and active.
// - Start: once, in the start phase of the first frame that begins while it is enabled and
//   active (see Engine::Tick); FixedUpdate, Update and LateUpdate only after Start.
// - OnDisable: each time it stops being enabled and active, and before OnDestroy.
// - OnDestroy: when destroyed, for behaviours that were woken.
// Engine messages (kEngineMessages) and SendMessage reach behaviours through ReceiveMessage.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/messages.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"

namespace engine {

class Component;
class Transform;
class ScriptBehaviour;
class Coroutine;
class IEnumerator;

class SceneObject final : public Object {
public:
    // Use Create or CreateTemplate.
    explicit SceneObject(std::string name);

    // A new active root object in the active scene, with its Transform.
    static std::shared_ptr<SceneObject> Create(std::string name = "New Scene Object");
    // An object outside every scene (a template for Instantiate): never active in the
    // hierarchy, so its behaviours do not wake.
    static std::shared_ptr<SceneObject> CreateTemplate(std::string name);

    std::string TypeName() const override { return "SceneObject"; }
    std::shared_ptr<SceneObject> shared() {
        return std::static_pointer_cast<SceneObject>(shared_from_this());
    }
    std::shared_ptr<const SceneObject> shared() const {
        return std::static_pointer_cast<const SceneObject>(shared_from_this());
    }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    std::shared_ptr<Transform> transform() const;
    Scene scene() const { return Scene(sceneHandle_); }
    bool isTemplate() const { return sceneHandle_ == 0; }

    std::string tag = "Untagged";
    int layer = 0;
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Adds a new T (constructed with args). Adding a Transform-derived type replaces the
    // object's Transform (a RectTransform, say).
    template <class T, class... Args>
    std::shared_ptr<T> AddComponent(Args&&... args);
    // Adds a component made elsewhere (not yet on any object). Null when it is on one already.
    std::shared_ptr<Component> AddComponent(std::shared_ptr<Component> component);
    // Adds a new component of a type registered with ComponentRegistry; null (and an error in
    // the log) for an unknown type.
    std::shared_ptr<Component> AddComponentOfType(std::string_view typeName);

    template <class T>
    std::shared_ptr<T> GetComponent() const;
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponents() const;
    // Depth first over this object and its descendants; inactive objects only when asked.
    template <class T>
    std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its ancestors.
    template <class T>
    std::shared_ptr<T> GetComponentInParent() const;
    // First live component whose TypeName is typeName.
    std::shared_ptr<Component> GetComponent(std::string_view typeName) const;
    // The live components in order (the Transform first).
    std::vector<std::shared_ptr<Component>> GetComponents() const;

    std::shared_ptr<SceneObject> parent() const { return parent_.lock(); }
    std::vector<std::shared_ptr<SceneObject>> children() const { return children_; }

    // An active object by name in any loaded scene; a name with "/" is a path from a root
    // ("/Canvas/Button" must start at a root).
    static std::shared_ptr<SceneObject> Find(std::string_view nameOrPath);
    // Every live object of a loaded scene with that tag, active ones only.
    static std::vector<std::shared_ptr<SceneObject>> FindSceneObjectsWithTag(std::string_view tag);

    // Calls the message on every behaviour of this object (enabled or not); an inactive object
    // receives nothing. With ReceiverRequired, no receiver is an error in the log.
    void SendMessage(std::string_view methodName, MessageArg value = {},
                     SendOptions options = SendOptions::ReceiverRequired);
    // This object, then each ancestor.
    void SendMessageUpwards(std::string_view methodName, MessageArg value = {},
                            SendOptions options = SendOptions::ReceiverRequired);
    // This object and every active descendant.
    void BroadcastMessage(std::string_view methodName, MessageArg value = {},
                          SendOptions options = SendOptions::ReceiverRequired);

private:
    friend class World;
    friend class Transform;
    friend class Component;

    std::vector<std::shared_ptr<Component>> components_;
    std::weak_ptr<SceneObject> parent_;
    std::vector<std::shared_ptr<SceneObject>> children_;
    bool activeSelf_ = true;
    bool destroying_ = false;
    int sceneHandle_ = 0;
};

class Component : public Object {
public:
    Component() = default;
    // A copy belongs to no object until added.
    Component(const Component& other) : Object(other), copier_(other.copier_) {}

    // Null once the object is gone.
    std::shared_ptr<SceneObject> sceneObject() const { return sceneObject_.lock(); }
    std::shared_ptr<Transform> transform() const;
    // The object's name.
    std::string name() const override;
    void name(std::string value) override;
    std::string tag() const;
    bool CompareTag(std::string_view t) const;

    template <class T>
    std::shared_ptr<T> GetComponent() const {
        auto go = sceneObject();
        return go ? go->GetComponent<T>() : nullptr;
    }
    std::shared_ptr<Component> GetComponent(std::string_view typeName) const {
        auto go = sceneObject();
        return go ? go->GetComponent(typeName) : nullptr;
    }
    void SendMessage(std::string_view methodName, MessageArg value = {},
                     SendOptions options = SendOptions::ReceiverRequired);
    void SendMessageUpwards(std::string_view methodName, MessageArg value = {},
                            SendOptions options = SendOptions::ReceiverRequired);
    void BroadcastMessage(std::string_view methodName, MessageArg value = {},
                          SendOptions options = SendOptions::ReceiverRequired);

    // The engine's copy hook for Instantiate: a new component of the same type copied from this
    // one (through its copy constructor), or null when the type cannot be copied.
    using Copier = std::shared_ptr<Component> (*)(const Component&);
    Copier copier() const { return copier_; }
    void copier(Copier c) { copier_ = c; }
    // After Instantiate has copied a whole hierarchy, a copy that refers to objects of the source
    // hierarchy points those references at their copies: map answers an object's copy, or the
    // object itself when it lies outside the copied hierarchy.
    using ReferenceMap =
        std::function<std::shared_ptr<SceneObject>(const std::shared_ptr<SceneObject>&)>;
    virtual void RemapReferences(const ReferenceMap& map) { (void)map; }
    template <class T>
    static std::shared_ptr<Component> CopyAs(const Component& c) {
        if constexpr (std::is_copy_constructible_v<T>) {
            return std::make_shared<T>(static_cast<const T&>(c));
        } else {
            return nullptr;
        }
    }

private:
    friend class World;
    friend class SceneObject;
    std::weak_ptr<SceneObject> sceneObject_;
    Copier copier_ = nullptr;
    bool destroying_ = false;
};

class Transform : public Component {
public:
    std::string TypeName() const override { return "Transform"; }

    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();

    Vector3 position() const;
    void position(const Vector3& world);
    Quaternion rotation() const;
    void rotation(const Quaternion& world);
    Vector3 lossyScale() const;

    std::shared_ptr<Transform> parent() const;
    // Moves the object under parent (null: to the root of its scene). worldPositionStays keeps
    // the world position. Refused (logged) for a parent inside the object's own subtree.
    void SetParent(const std::shared_ptr<Transform>& parent, bool worldPositionStays = true);
    std::shared_ptr<Transform> root() const;
    int childCount() const;
    std::shared_ptr<Transform> GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    // A descendant by name or "a/b" path below this transform.
    std::shared_ptr<Transform> Find(std::string_view path) const;
    bool IsChildOf(const std::shared_ptr<Transform>& parent) const;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    virtual void enabled(bool value);
    bool isActiveAndEnabled() const;

protected:
    bool enabled_ = true;
};

class ScriptBehaviour : public Behaviour {
public:
    ScriptBehaviour() = default;
    // A copy starts un-woken.
    ScriptBehaviour(const ScriptBehaviour& other) : Behaviour(other) {}

    void enabled(bool value) override;
    using Behaviour::enabled;

    // Receives a message by name. Answers whether this behaviour has a receiver for it. The
    // default answers OnApplicationPause/Focus/Quit through the virtuals below and false for
    // everything else.
    virtual bool ReceiveMessage(std::string_view name, const MessageArgs& args);

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    // Routines (see coroutine.h): the first step runs inside the call. Null, with an error in
    // the log, when the object is inactive.
    std::shared_ptr<Coroutine> StartCoroutine(std::shared_ptr<IEnumerator> routine);
    void StopCoroutine(const std::shared_ptr<Coroutine>& routine);
    void StopAllCoroutines();
    // Delayed calls by name: the message methodName (through ReceiveMessage, no arguments) after
    // time seconds of game time, checked after the Update pass; repeated every repeatRate
    // seconds. A name without a receiver is an error in the log when it comes due.
    void Invoke(std::string methodName, float time);
    void InvokeRepeating(std::string methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view methodName) const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}

private:
    friend class World;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
};

// Copies an object tree with its components (each through its copy hook; components that
// cannot be copied are left out with a warning). The copy of the root is named "<name>(Clone)",
// goes under parent (or to the root of the active scene) and wakes like a loaded object.
// References between components are copied as they are, except where a component type points
// them into the copy (Component::RemapReferences).
// instantiateInWorldSpace keeps the original's world position under the new parent.
std::shared_ptr<SceneObject> Instantiate(const std::shared_ptr<SceneObject>& original,
                                         const std::shared_ptr<Transform>& parent = nullptr,
                                         bool instantiateInWorldSpace = false);
std::shared_ptr<SceneObject> Instantiate(const std::shared_ptr<SceneObject>& original,
                                         const Vector3& position, const Quaternion& rotation,
                                         const std::shared_ptr<Transform>& parent = nullptr);
namespace detail {
// Every live component on the objects of the loaded scenes (active objects only unless asked),
// scene by scene, depth first.
std::vector<std::shared_ptr<Component>> AllComponents(bool includeInactive);
}  // namespace detail
// The components of type T on the objects of the loaded scenes; active objects only unless
// includeInactive.
template <class T>
std::vector<std::shared_ptr<T>> FindObjectsOfType(bool includeInactive = false) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& c : detail::AllComponents(includeInactive)) {
        if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(std::move(t));
    }
    return out;
}
template <class T>
std::shared_ptr<T> FindObjectOfType(bool includeInactive = false) {
    for (auto& c : detail::AllComponents(includeInactive)) {
        if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
    }
    return nullptr;
}

namespace detail {
// The copy of component c (at the same place) in a copy of its object.
std::shared_ptr<Component> InstantiateComponent(const std::shared_ptr<Component>& c,
                                                const std::shared_ptr<Transform>& parent);
}  // namespace detail
// Copies the component's object and answers the copy's matching component.
template <class T>
requires std::is_base_of_v<Component, T> std::shared_ptr<T> Instantiate(
    const std::shared_ptr<T>& component, const std::shared_ptr<Transform>& parent = nullptr) {
    return std::dynamic_pointer_cast<T>(detail::InstantiateComponent(component, parent));
}

// ---- templates ----

namespace detail {
void AttachComponent(SceneObject& go, const std::shared_ptr<Component>& c);
void ReplaceTransform(SceneObject& go, const std::shared_ptr<Transform>& t);
}  // namespace detail

template <class T, class... Args>
std::shared_ptr<T> SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    c->copier(&Component::CopyAs<T>);
    if constexpr (std::is_base_of_v<Transform, T>) {
        detail::ReplaceTransform(*this, c);
    } else {
        detail::AttachComponent(*this, c);
    }
    return c;
}

template <class T>
std::shared_ptr<T> SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (!Object::IsAlive(c.get())) continue;
        if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<std::shared_ptr<T>> SceneObject::GetComponents() const {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& c : components_) {
        if (!Object::IsAlive(c.get())) continue;
        if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(std::move(t));
    }
    return out;
}

template <class T>
std::shared_ptr<T> SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
        if (!Object::IsAlive(child.get())) continue;
        if (auto t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<std::shared_ptr<T>> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<std::shared_ptr<T>> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (auto& t : GetComponents<T>()) out.push_back(std::move(t));
    for (const auto& child : children_) {
        if (!Object::IsAlive(child.get())) continue;
        for (auto& t : child->GetComponentsInChildren<T>(includeInactive))
            out.push_back(std::move(t));
    }
    return out;
}

template <class T>
std::shared_ptr<T> SceneObject::GetComponentInParent() const {
    for (auto go = std::const_pointer_cast<SceneObject>(shared()); go; go = go->parent()) {
        if (auto t = go->GetComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace engine
