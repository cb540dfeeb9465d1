// The root of engine objects (scene objects, components, assets): instance id, name, and the
// liveness test. Engine objects are shared objects; a destroyed one stays in memory while anyone
// holds it but answers false to IsAlive, so it is detectable and never dangling. Hold objects
// across frames as shared_ptr (keeps the memory) or Ref (weak: also empty once freed).
// Main thread only, except GetInstanceID and name reads of objects no one is changing.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    // A copy is a new object: new instance id, alive, same name.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    int GetInstanceID() const { return instanceId_; }
    virtual std::string name() const { return name_; }
    virtual void name(std::string value) { name_ = std::move(value); }
    // Short type name ("SceneObject", "Transform", a behaviour's class name).
    virtual std::string TypeName() const;
    // "name (TypeName)".
    virtual std::string ToString() const;

    bool IsDestroyed() const { return destroyed_; }
    // True for a non-null object that has not been destroyed.
    static bool IsAlive(const Object* o) { return o != nullptr && !o->destroyed_; }
    static bool IsAlive(const std::shared_ptr<const Object>& o) { return IsAlive(o.get()); }

    // Destroys at the end of the current frame (after late update), or after t seconds of game
    // time. Destroying a scene object destroys its children; destroying the same object twice is
    // harmless. Null or dead objects are ignored.
    static void Destroy(Object* o, float t = 0.0f);
    static void Destroy(const std::shared_ptr<Object>& o, float t = 0.0f) { Destroy(o.get(), t); }
    // Destroys now: OnDisable and OnDestroy run inside the call.
    static void DestroyImmediate(Object* o);
    static void DestroyImmediate(const std::shared_ptr<Object>& o) { DestroyImmediate(o.get()); }
    // Keeps a root scene object (or a component's root object) across single scene loads.
    static void KeepAcrossSceneLoads(Object* o);
    static void KeepAcrossSceneLoads(const std::shared_ptr<Object>& o) {
        KeepAcrossSceneLoads(o.get());
    }

    template <class T>
    std::shared_ptr<T> SharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::shared_ptr<const T> SharedAs() const {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }

protected:
    // Engine internals mark objects dead; subclasses may extend what dying means.
    friend class World;
    void MarkDestroyed() { destroyed_ = true; }

private:
    static int NextInstanceId();
    int instanceId_;
    std::string name_;
    bool destroyed_ = false;
};

// A weak handle to an engine object: empty once the object is destroyed or freed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(const std::shared_ptr<T>& p) : p_(p) {}  // NOLINT: implicit like a pointer
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const std::shared_ptr<U>& p)
        : p_(std::shared_ptr<T>(p)) {}  // NOLINT

    // The object while it is alive, else null.
    std::shared_ptr<T> get() const {
        auto p = p_.lock();
        return Object::IsAlive(p.get()) ? p : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    std::shared_ptr<T> operator->() const { return get(); }
    void reset() { p_.reset(); }
    // Same object (alive or not).
    bool Is(const std::shared_ptr<T>& p) const {
        return !p_.owner_before(p) && !p.owner_before(p_);
    }

private:
    std::weak_ptr<T> p_;
};

}  // namespace engine
