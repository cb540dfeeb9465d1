/*
 * Builds objects, finds them, passes messages through their tree and derives world placement from
 * it. Changes to scene membership, attachment, parenting and waking go to the World singleton,
 * while queries read the objects' own fields and lists. A component reaches its object through a
 * weak link, so component calls lock it first and have a fallback for when it is gone. World
 * placement is worked out up the parent chain on each read, so moving an ancestor needs no update
 * below it. Tree-wide searches and broadcasts share one walk whose visitor decides where to stop
 * descending.
 */
#include "platform/engine/scene_object.h"

#include <functional>

#include "platform/engine/debug.h"
#include "platform/engine/world.h"

namespace engine {

namespace detail {

// Lets the AddComponent template in the header reach World without the header including world.h.
void AttachComponent(SceneObject& go, const std::shared_ptr<Component>& c) {
    World::Get().AttachComponent(go, c);
}

void ReplaceTransform(SceneObject& go, const std::shared_ptr<Transform>& t) {
    World::Get().ReplaceTransform(go, t);
}

}  // namespace detail

// ---- SceneObject ----

SceneObject::SceneObject(std::string name) {
    Object::name(std::move(name));
}

namespace {
// The Transform is added here and not in the constructor because shared() works only once a
// shared_ptr owns the object. It goes in first, since transform() looks at the front of
// components_.
std::shared_ptr<SceneObject> MakeObject(std::string name) {
    auto go = std::make_shared<SceneObject>(std::move(name));
    go->AddComponent<Transform>();
    return go;
}
}  // namespace

std::shared_ptr<SceneObject> SceneObject::Create(std::string name) {
    auto go = MakeObject(std::move(name));
    auto& w = World::Get();
    w.AddRoot(w.activeScene, go);
    return go;
}

// No AddRoot call, so sceneHandle_ stays 0 and activeInHierarchy() answers false whatever
// activeSelf_ says.
std::shared_ptr<SceneObject> SceneObject::CreateTemplate(std::string name) {
    return MakeObject(std::move(name));
}

// Climbs towards the root and fails at the first ancestor that is switched off, outside a scene or
// destroyed. With A active, B under it inactive and C under B active, C asks B and gets false.
bool SceneObject::activeInHierarchy() const {
    if (!activeSelf_ || sceneHandle_ == 0 || IsDestroyed()) return false;
    auto p = parent_.lock();
    return p ? p->activeInHierarchy() : true;
}

// Compares the effective state before and after the change. Under an inactive parent both are
// false, so just the flag changes and nothing wakes or sleeps. The flag is set before World is
// called, so code run from there already sees the new state.
void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value || IsDestroyed()) return;
    bool was = activeInHierarchy();
    activeSelf_ = value;
    bool now = activeInHierarchy();
    auto& w = World::Get();
    if (was && !now) w.SleepTree(*this);
    if (!was && now) w.WakeTree(*this);
}

std::shared_ptr<Transform> SceneObject::transform() const {
    if (components_.empty()) return nullptr;
    return std::dynamic_pointer_cast<Transform>(components_.front());
}

// Refuses a null, attached or destroyed component. Unlike the template overload, it does not
// itself set the copier, which Instantiate depends on.
std::shared_ptr<Component> SceneObject::AddComponent(std::shared_ptr<Component> component) {
    if (!component || component->sceneObject_.lock() || component->IsDestroyed()) return nullptr;
    if (auto t = std::dynamic_pointer_cast<Transform>(component)) {
        World::Get().ReplaceTransform(*this, t);
    } else {
        World::Get().AttachComponent(*this, component);
    }
    return component;
}

// Matches the exact TypeName, so asking for a base type's name does not find a derived type that
// reports its own. The template overload casts and does find it.
std::shared_ptr<Component> SceneObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : components_) {
        if (Object::IsAlive(c.get()) && c->TypeName() == typeName) return c;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Component>> SceneObject::GetComponents() const {
    std::vector<std::shared_ptr<Component>> out;
    for (const auto& c : components_) {
        if (Object::IsAlive(c.get())) out.push_back(c);
    }
    return out;
}

namespace {

// Splits at slashes and drops empty pieces, so "a//b" equals "a/b". For "/Canvas/Button" the slash
// at 0 adds nothing, then 1 to 7 gives "Canvas" and 8 to 14 gives "Button"; start becomes 15, past
// the size of 14, and the loop ends. The parts are views into path, which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Follows parts[from...] down from go's children; active objects only.
std::shared_ptr<SceneObject> Descend(const std::shared_ptr<SceneObject>& go,
                                     const std::vector<std::string_view>& parts, std::size_t from,
                                     bool activeOnly) {
    // All parts are matched. An empty list therefore answers go itself, which callers have to
    // allow for.
    if (from == parts.size()) return go;
    for (const auto& child : go->children()) {
        if (!Object::IsAlive(child.get())) continue;
        if (activeOnly && !child->activeInHierarchy()) continue;
        if (child->name() != parts[from]) continue;
        // A miss goes on to the next sibling, so of two children with the same name, the second is
        // tried when the first lacks the rest of the path.
        if (auto hit = Descend(child, parts, from + 1, activeOnly)) return hit;
    }
    return nullptr;
}

// Visits an object before its children. A true from visit skips what lies below that object but
// does not end the walk: its siblings are still visited. children() is a copy taken after the
// visit, so a visitor may change the list, and children it adds are visited too.
void Walk(const std::shared_ptr<SceneObject>& go,
          const std::function<bool(const std::shared_ptr<SceneObject>&)>& visit) {
    if (!Object::IsAlive(go.get())) return;
    if (visit(go)) return;
    for (const auto& child : go->children()) Walk(child, visit);
}

}  // namespace

// Only a leading slash ties the search to roots: "A/B" may start at any active object, "/A/B" at a
// root. An empty name or "/" has no parts and finds nothing.
std::shared_ptr<SceneObject> SceneObject::Find(std::string_view nameOrPath) {
    auto parts = SplitPath(nameOrPath);
    if (parts.empty()) return nullptr;
    bool rootOnly = !nameOrPath.empty() && nameOrPath.front() == '/';
    std::shared_ptr<SceneObject> found;
    auto& w = World::Get();
    auto scenes = w.scenes;
    for (auto& s : scenes) {
        for (const auto& root : s.roots) {
            Walk(root, [&](const std::shared_ptr<SceneObject>& go) {
                // Returning true prunes one subtree at a time, so the remaining visits must each
                // be cut short once there is a hit.
                if (found) return true;
                if (!go->activeInHierarchy()) return true;  // nothing active below it
                // A first part that matches while the rest fails does not end the search. For
                // "A/B" in the chain A, A, B, the outer A has no child B, so the walk goes on and
                // the inner A gives the hit.
                if (go->name() == parts[0]) {
                    if (auto hit = Descend(go, parts, 1, true)) {
                        found = hit;
                        return true;
                    }
                }
                return rootOnly;  // a rooted path looks at roots only
            });
            if (found) return found;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<SceneObject>> SceneObject::FindSceneObjectsWithTag(
    std::string_view tag) {
    std::vector<std::shared_ptr<SceneObject>> out;
    auto scenes = World::Get().scenes;
    for (auto& s : scenes) {
        for (const auto& root : s.roots) {
            Walk(root, [&](const std::shared_ptr<SceneObject>& go) {
                // Nothing below an inactive object can be active in the hierarchy, so the whole
                // subtree is skipped.
                if (!go->activeInHierarchy()) return true;
                if (go->tag == tag) out.push_back(go);
                return false;
            });
        }
    }
    return out;
}

std::vector<std::shared_ptr<Component>> detail::AllComponents(bool includeInactive) {
    std::vector<std::shared_ptr<Component>> out;
    auto scenes = World::Get().scenes;
    for (auto& s : scenes) {
        for (const auto& root : s.roots) {
            Walk(root, [&](const std::shared_ptr<SceneObject>& go) {
                if (!includeInactive && !go->activeInHierarchy()) return true;
                // GetComponents() returns a fresh vector, so moving out of it leaves the object's
                // own list intact.
                for (auto& c : go->GetComponents()) out.push_back(std::move(c));
                return false;
            });
        }
    }
    return out;
}

namespace {
// A monostate value means "no argument" and becomes an empty list, not a list with one blank
// entry. Receivers can then test args.empty().
MessageArgs ArgsOf(MessageArg value) {
    if (std::holds_alternative<std::monostate>(value)) return {};
    return {std::move(value)};
}
}  // namespace

void SceneObject::SendMessage(std::string_view methodName, MessageArg value, SendOptions options) {
    auto& w = World::Get();
    bool received = w.Deliver(*this, methodName, ArgsOf(std::move(value)));
    World::ReportNoReceiver(methodName, options, received);
}

void SceneObject::SendMessageUpwards(std::string_view methodName, MessageArg value,
                                     SendOptions options) {
    auto& w = World::Get();
    auto args = ArgsOf(std::move(value));
    bool received = false;
    // Does not stop at the first receiver. The parent is read after delivery, so a receiver that
    // moves the object changes which ancestors come next. One receiver anywhere on the way is
    // enough to count as received.
    for (auto go = shared(); go; go = go->parent()) {
        if (w.Deliver(*go, methodName, args)) received = true;
    }
    World::ReportNoReceiver(methodName, options, received);
}

void SceneObject::BroadcastMessage(std::string_view methodName, MessageArg value,
                                   SendOptions options) {
    auto& w = World::Get();
    auto args = ArgsOf(std::move(value));
    bool received = false;
    Walk(shared(), [&](const std::shared_ptr<SceneObject>& go) {
        // Tested when the walk arrives, so an object switched off by an earlier receiver is
        // skipped together with its descendants.
        if (!go->activeInHierarchy()) return true;
        if (w.Deliver(*go, methodName, args)) received = true;
        return false;
    });
    World::ReportNoReceiver(methodName, options, received);
}

// ---- Component ----

std::shared_ptr<Transform> Component::transform() const {
    auto go = sceneObject();
    return go ? go->transform() : nullptr;
}

std::string Component::name() const {
    auto go = sceneObject();
    return go ? go->name() : Object::name();
}

// Renames the whole object when there is one, so its other components report the new name too. A
// detached component keeps the name for itself.
void Component::name(std::string value) {
    if (auto go = sceneObject()) {
        go->name(std::move(value));
    } else {
        Object::name(std::move(value));
    }
}

std::string Component::tag() const {
    auto go = sceneObject();
    return go ? go->tag : std::string("Untagged");
}

bool Component::CompareTag(std::string_view t) const {
    return tag() == t;
}

// Without an object nothing is sent and nothing is reported, even with ReceiverRequired. The two
// calls below behave the same way.
void Component::SendMessage(std::string_view methodName, MessageArg value, SendOptions options) {
    if (auto go = sceneObject()) go->SendMessage(methodName, std::move(value), options);
}
void Component::SendMessageUpwards(std::string_view methodName, MessageArg value,
                                   SendOptions options) {
    if (auto go = sceneObject()) go->SendMessageUpwards(methodName, std::move(value), options);
}
void Component::BroadcastMessage(std::string_view methodName, MessageArg value,
                                 SendOptions options) {
    if (auto go = sceneObject()) go->BroadcastMessage(methodName, std::move(value), options);
}

// ---- Transform ----

std::shared_ptr<Transform> Transform::parent() const {
    auto go = sceneObject();
    auto p = go ? go->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

// Applies the parent's scale, then its rotation, then its position. With an unrotated parent at x
// = 10 and scale 2, a local x of 1 gives 1 * 2 + 10 = 12.
Vector3 Transform::position() const {
    auto p = parent();
    if (!p) return localPosition;
    return p->rotation() * Vector3::Scale(p->lossyScale(), localPosition) + p->position();
}

void Transform::position(const Vector3& world) {
    auto p = parent();
    if (!p) {
        localPosition = world;
        return;
    }
    // Undoes position() in reverse order: subtract, unrotate, unscale. World x 12 under a parent
    // at 10 with scale 2 gives local 1.
    Vector3 s = p->lossyScale();
    Vector3 v = p->rotation().Inverse() * (world - p->position());
    // An axis the parent scales to zero cannot be inverted; it gets 0 instead of a division by
    // zero.
    localPosition = {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

Quaternion Transform::rotation() const {
    auto p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

void Transform::rotation(const Quaternion& world) {
    auto p = parent();
    // The inverse goes on the left because rotation() multiplies the parent's rotation from the
    // left, and the two then cancel.
    localRotation = p ? p->rotation().Inverse() * world : world;
}

// Multiplies scales axis by axis and ignores rotation, so it is approximate below a rotated parent
// with uneven scale.
Vector3 Transform::lossyScale() const {
    auto p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale) : localScale;
}

void Transform::SetParent(const std::shared_ptr<Transform>& parent, bool worldPositionStays) {
    auto go = sceneObject();
    if (!go) return;
    // Both are read before Reparent, since they are derived from the parent about to change. Scale
    // is not restored, so lossyScale() may differ afterwards.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    // A parent transform that has no object counts as null.
    std::shared_ptr<SceneObject> target = parent ? parent->sceneObject() : nullptr;
    World::Get().Reparent(*go, target);
    if (worldPositionStays) {
        position(worldPos);
        rotation(worldRot);
    }
}

std::shared_ptr<Transform> Transform::root() const {
    auto go = sceneObject();
    if (!go) return nullptr;
    while (auto p = go->parent()) go = p;
    return go->transform();
}

// Counts the list as it stands, without filtering destroyed children. GetChild indexes the same
// list, so the two agree.
int Transform::childCount() const {
    auto go = sceneObject();
    return go ? static_cast<int>(go->children().size()) : 0;
}

std::shared_ptr<Transform> Transform::GetChild(int index) const {
    auto go = sceneObject();
    if (!go) return nullptr;
    auto children = go->children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[static_cast<std::size_t>(index)]->transform();
}

// The index is among the parent's children, or among the scene's roots for a root object. 0 is
// also the answer when there is no object or it is not in the list.
int Transform::GetSiblingIndex() const {
    auto go = sceneObject();
    if (!go) return 0;
    std::vector<std::shared_ptr<SceneObject>> siblings;
    if (auto p = go->parent()) {
        siblings = p->children();
    } else {
        siblings = go->scene().GetRootSceneObjects();
    }
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] == go) return static_cast<int>(i);
    }
    return 0;
}

// Turns [a, b, c] into [b, c, a] for a; a root object is left where it is. The local go keeps the
// object alive between erase and push_back, and the return is needed because both invalidate the
// iterator.
void Transform::SetAsLastSibling() {
    auto go = sceneObject();
    if (!go) return;
    auto p = go->parent();
    if (!p) return;
    auto& list = p->children_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == go) {
            list.erase(it);
            list.push_back(go);
            return;
        }
    }
}

std::shared_ptr<Transform> Transform::Find(std::string_view path) const {
    auto go = sceneObject();
    if (!go) return nullptr;
    auto hit = Descend(go, SplitPath(path), 0, false);
    // An empty path makes Descend answer the starting object, which is not a descendant, so it
    // becomes null. Inactive objects are found here.
    return (hit && hit != go) ? hit->transform() : nullptr;
}

// The climb starts at this object itself, so a transform counts as a child of itself.
bool Transform::IsChildOf(const std::shared_ptr<Transform>& parent) const {
    if (!parent) return false;
    auto target = parent->sceneObject();
    for (auto go = sceneObject(); go; go = go->parent()) {
        if (go == target) return true;
    }
    return false;
}

// ---- Behaviour ----

void Behaviour::enabled(bool value) {
    // Stores the flag and nothing else; the ScriptBehaviour override adds the life-cycle effects.
    enabled_ = value;
}

bool Behaviour::isActiveAndEnabled() const {
    auto go = sceneObject();
    return enabled_ && go && go->activeInHierarchy() && !IsDestroyed();
}

// An unchanged value returns early, so World is not told twice of the same state. On an inactive
// object the flag is stored without activating anything.
void ScriptBehaviour::enabled(bool value) {
    if (enabled_ == value || IsDestroyed()) return;
    enabled_ = value;
    auto go = sceneObject();
    if (!go || !go->activeInHierarchy()) return;
    auto& w = World::Get();
    if (value) {
        w.Activate(*this);
    } else {
        w.Deactivate(*this);
    }
}

// True is returned even where the virtual is not overridden, so these three names always count as
// received here. An override that does not pass unknown names on to this version loses them.
bool ScriptBehaviour::ReceiveMessage(std::string_view name, const MessageArgs& args) {
    auto flag = [&] {
        // A missing argument or one that is not a bool reads as false.
        return !args.empty() && std::holds_alternative<bool>(args[0]) && std::get<bool>(args[0]);
    };
    if (name == "OnApplicationPause") {
        OnApplicationPause(flag());
        return true;
    }
    if (name == "OnApplicationFocus") {
        OnApplicationFocus(flag());
        return true;
    }
    if (name == "OnApplicationQuit") {
        OnApplicationQuit();
        return true;
    }
    return false;
}

}  // namespace engine
