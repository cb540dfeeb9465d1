/*
 * Gives engine objects their identity, printable type name and destruction requests. Destroy puts
 * a weak entry with a due time on the world's queue, while DestroyImmediate hands the object to
 * the world at once. KeepAcrossSceneLoads moves a root object into the world's kept scene.
 */
#include "platform/engine/object.h"

#include <cxxabi.h>
#include <cstdlib>

#include <typeinfo>

#include "platform/engine/debug.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace engine {

// Ids start at 1. The atomic counter keeps them distinct when objects are made on several threads.
int Object::NextInstanceId() {
    static std::atomic<int> next{0};
    return ++next;
}

Object::Object() : instanceId_(NextInstanceId()) {}

// The weak self-reference and the destroyed flag start fresh and are not taken from the source.
Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), instanceId_(NextInstanceId()), name_(other.name()) {}

std::string Object::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string full = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Drops the namespace: "engine::Transform" becomes "Transform".
    auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string Object::ToString() const {
    return name() + " (" + TypeName() + ")";
}

void Object::Destroy(Object* o, float t) {
    if (!IsAlive(o)) return;
    auto& w = World::Get();
    auto weak = o->weak_from_this();
    if (weak.expired()) {
        o->MarkDestroyed();  // not shared: nothing else can observe it, nothing to defer
        return;
    }
    // Negative and NaN delays both fail the test and count as 0.
    double delay = (t > 0) ? t : 0.0;
    w.destroyQueue.push_back({weak, w.time + delay});
}

void Object::DestroyImmediate(Object* o) {
    World::Get().DestroyNow(o);
}

void Object::KeepAcrossSceneLoads(Object* o) {
    if (!IsAlive(o)) return;
    std::shared_ptr<SceneObject> go;
    if (auto* g = dynamic_cast<SceneObject*>(o)) {
        go = g->shared();
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        go = c->sceneObject();
    }
    if (!go) return;
    if (go->parent() || go->isTemplate()) {
        Debug::LogWarning(
            "KeepAcrossSceneLoads: only a root scene object, or a component on one, can be kept.");
        return;
    }
    auto& w = World::Get();
    int target = w.KeptSceneHandle();
    if (go->scene().handle() == target) return;
    // Detach comes first, so the object is never a root of two scenes.
    w.Detach(*go);
    w.AddRoot(target, go);
}

}  // namespace engine
