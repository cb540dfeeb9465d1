/*
 * Copies a scene object with its components and live children, then puts the copy into the world.
 * CloneTree first builds the whole copy while recording old-to-new pairs, and then redirects
 * references through that record. Place and the posed Instantiate attach the result to a parent or
 * the active scene and wake it last, so waking code meets a finished tree. The component form
 * copies the owning object and picks the counterpart out of the copy.
 */
#include <unordered_map>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace engine {

namespace {

// What one copy made: each source object's copy, and every copied component.
struct CopyRecord {
    // Keyed by the source's address, which is valid only while the source tree lives; the record
    // does not outlast CloneTree.
    std::unordered_map<const SceneObject*, std::shared_ptr<SceneObject>> objects;
    std::vector<std::shared_ptr<Component>> components;
};

// Copies depth first and adds to the shared record. References still point at the sources when
// this returns; CloneTree redirects them afterwards.
std::shared_ptr<SceneObject> CloneObject(const SceneObject& src, std::string name,
                                         CopyRecord& record) {
    auto go = std::make_shared<SceneObject>(std::move(name));
    record.objects.emplace(&src, go);
    World::SetActiveSelfQuietly(*go, src.activeSelf());
    go->tag = src.tag;
    go->layer = src.layer;
    auto& w = World::Get();
    for (const auto& c : src.GetComponents()) {
        auto copy = c->copier() ? c->copier()(*c) : nullptr;
        if (!copy) {
            // A Transform with no copier, or whose copier gave nothing, is copied directly and
            // given a copier, so that a copy of the copy takes the usual way.
            if (dynamic_cast<Transform*>(c.get())) {
                copy = std::make_shared<Transform>(static_cast<const Transform&>(*c));
                copy->copier(&Component::CopyAs<Transform>);
            } else {
                Debug::LogWarning("Instantiate: the component " + c->TypeName() + " on '" +
                                  src.name() + "' cannot be copied and is left out.");
                continue;
            }
        }
        if (auto t = std::dynamic_pointer_cast<Transform>(copy)) {
            w.ReplaceTransform(*go, t);
        } else {
            w.AttachComponent(*go, copy);
        }
        record.components.push_back(copy);
    }
    for (const auto& child : src.children()) {
        // A destroyed child may still be listed under its parent; it must not come back to life as
        // a copy.
        if (!Object::IsAlive(child.get())) continue;
        // Children keep their names and only the top object is renamed: "Door" with a child
        // "Handle" becomes "Door(Clone)" with "Handle".
        World::AppendChild(*go, CloneObject(*child, child->name(), record));
    }
    return go;
}

// The copy of the hierarchy under src, its references inside it pointed at the copies.
std::shared_ptr<SceneObject> CloneTree(const SceneObject& src) {
    CopyRecord record;
    auto clone = CloneObject(src, src.name() + "(Clone)", record);
    // Null and objects outside the copied tree come back unchanged, so a reference to an outside
    // object stays shared by original and copy.
    const Component::ReferenceMap map = [&record](const std::shared_ptr<SceneObject>& o) {
        auto it = o ? record.objects.find(o.get()) : record.objects.end();
        return it == record.objects.end() ? o : it->second;
    };
    // Runs after the whole tree is copied, because a component may refer to an object that was
    // copied later than itself.
    for (const auto& c : record.components) c->RemapReferences(map);
    return clone;
}

std::shared_ptr<SceneObject> Place(const std::shared_ptr<SceneObject>& original,
                                   const std::shared_ptr<Transform>& parent, bool worldSpace) {
    if (!Object::IsAlive(original.get())) {
        Debug::LogError("The Object you want to instantiate is null.");
        return nullptr;
    }
    auto& w = World::Get();
    // The world pose is put back only under a live parent with worldSpace set; otherwise the clone
    // keeps the pose of its copied transform.
    Vector3 worldPos = original->transform()->position();
    Quaternion worldRot = original->transform()->rotation();
    auto clone = CloneTree(*original);
    auto parentObject = parent ? parent->sceneObject() : nullptr;
    if (parentObject && Object::IsAlive(parentObject.get())) {
        World::AppendChild(*parentObject, clone);
        if (worldSpace) {
            clone->transform()->position(worldPos);
            clone->transform()->rotation(worldRot);
        }
    } else {
        w.AddRoot(w.activeScene, clone);
    }
    w.WakeTree(*clone);
    return clone;
}

}  // namespace

std::shared_ptr<SceneObject> Instantiate(const std::shared_ptr<SceneObject>& original,
                                         const std::shared_ptr<Transform>& parent,
                                         bool instantiateInWorldSpace) {
    return Place(original, parent, instantiateInWorldSpace);
}

std::shared_ptr<SceneObject> Instantiate(const std::shared_ptr<SceneObject>& original,
                                         const Vector3& position, const Quaternion& rotation,
                                         const std::shared_ptr<Transform>& parent) {
    // Place is called here just for its error message and null result.
    if (!Object::IsAlive(original.get())) return Place(original, parent, false);
    // Place before waking would need the pose first: build, pose, then wake.
    auto& w = World::Get();
    auto clone = CloneTree(*original);
    auto parentObject = parent ? parent->sceneObject() : nullptr;
    if (parentObject && Object::IsAlive(parentObject.get())) {
        World::AppendChild(*parentObject, clone);
    } else {
        w.AddRoot(w.activeScene, clone);
    }
    // Set after attaching, as this is a world pose that a parent would otherwise shift, and before
    // WakeTree, so waking code sees it.
    clone->transform()->position(position);
    clone->transform()->rotation(rotation);
    w.WakeTree(*clone);
    return clone;
}

namespace detail {

std::shared_ptr<Component> InstantiateComponent(const std::shared_ptr<Component>& c,
                                                const std::shared_ptr<Transform>& parent) {
    auto go = c ? c->sceneObject() : nullptr;
    if (!Object::IsAlive(c.get()) || !go) {
        Debug::LogError("The Object you want to instantiate is null.");
        return nullptr;
    }
    // Taken before Place, which wakes the clone and may run code that changes the component list.
    auto components = go->GetComponents();
    std::size_t index = 0;
    while (index < components.size() && components[index] != c) ++index;
    // The parent is used without restoring the world pose. The answer is whatever sits at the same
    // index in the clone, or null past its end.
    auto clone = Place(go, parent, false);
    if (!clone) return nullptr;
    auto copies = clone->GetComponents();
    return index < copies.size() ? copies[index] : nullptr;
}

}  // namespace detail

}  // namespace engine
