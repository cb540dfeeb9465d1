/*
 * Runs registered actions from the engine's FixedUpdate, Update and LateUpdate callbacks, in a
 * staged order for new objects. Awake and start items run once, in LateUpdate; the other three
 * lists run on each matching callback. _awakeObjs and _startObjs mark keys whose one-time items
 * are still due, and _instances holds the keys woken in the latest LateUpdate until the next
 * Update ends. The per-frame passes skip keys found in these sets, so an object's updates wait for
 * its awake and start. Every pass goes through ExecuteItems, which works on a snapshot and
 * contains the errors of single items.
 */
#include "services/LifeCycleMgr.h"

#include <algorithm>
#include <string>
#include <utility>

#include "host/ConstMgr.h"
#include "host/InitQuarn.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"
#include "services/Tools.h"

namespace Quarn::Core {

namespace {

constexpr std::size_t kStartCapacity = 100;

const std::function<bool()>& AlwaysTrue() {
    static const std::function<bool()> always = [] { return true; };
    return always;
}

[[noreturn]] void ThrowMissingReference() {
    runtime::Throw(std::string(LifeCycleMgr::kMissingReferenceType),
                   "The scene object has been destroyed but you are still trying to access it.");
}

// Recognises the error of ThrowMissingReference by its type name; ExecuteItems uses this to tell a
// destroyed scene object from an ordinary failure.
bool IsMissingReference(const runtime::ExceptionPtr& e) {
    return e && e->TypeName() == LifeCycleMgr::kMissingReferenceType;
}

std::string RuntimeTypeName(const runtime::Object& key) {
    return key ? key->TypeName() : std::string("null");
}

}  // namespace

// Hashes the boxed object's address rather than the box's, so two boxes around one engine object
// land in the same bucket. This has to stay in step with KeyEqual, which treats such boxes as
// equal.
std::size_t LifeCycleMgr::KeyHash::operator()(const runtime::Object& key) const {
    if (auto* box = dynamic_cast<const engine::ManagedObjectBox*>(key.get())) {
        return std::hash<const void*>()(box->Get().get());
    }
    return std::hash<const void*>()(key.get());
}

bool LifeCycleMgr::KeyEqual::operator()(const runtime::Object& a, const runtime::Object& b) const {
    if (a == b) return true;
    auto* boxA = dynamic_cast<const engine::ManagedObjectBox*>(a.get());
    auto* boxB = dynamic_cast<const engine::ManagedObjectBox*>(b.get());
    return boxA && boxB && boxA->Get() == boxB->Get();
}

LifeCycleMgr::LifeCycleMgr() {
    _instances.reserve(kStartCapacity);
    for (Items* items :
         {&_awakeItems, &_startItems, &_fixedUpdateItems, &_updateItems, &_lateUpdateItems}) {
        items->reserve(kStartCapacity);
    }
}

void LifeCycleMgr::Initialize() {
    if (_instance) return;
    auto go = engine::SceneObject::Create("LifeCycleMgr");
    auto mgr = go->AddComponent<LifeCycleMgr>();
    // Assigned only after AddComponent returns. Awake takes a null _instance to mean that no other
    // dispatcher exists, so an Awake that runs inside AddComponent does not mark this one as a
    // duplicate.
    _instance = mgr;
    engine::Object::KeepAcrossSceneLoads(go);
}

void LifeCycleMgr::Awake() {
    // A second dispatcher goes at once and leaves the first untouched.
    if (_instance && _instance.get().get() != this) {
        // Turns the three passes into no-ops, should the engine still call them on this object.
        duplicate_ = true;
        engine::Object::Destroy(this);
    }
}

// --- items ---------------------------------------------------------------------------------------

std::function<void()> LifeCycleMgr::ActionOf(const runtime::Object& instance,
                                             const Method& method) {
    // A null method still yields a callable, so the item is kept and its key is marked like any
    // other.
    if (!method) return [] {};
    return [instance, method] {
        std::shared_ptr<interp::AppDomain> domain;
        if (auto* type = method->DeclaringType()) domain = type->Domain();
        // Read when the action runs, not when the item is added, so a domain set in between is
        // picked up.
        if (!domain) domain = InitQuarn::Appdomain;
        if (!domain) {
            runtime::Throw("System.NullReferenceException",
                           "No interpreter domain to run " + method->ToString() + ".");
        }
        domain->Invoke(*method, instance, ConstMgr::NullObjects());
    };
}

// Looks the scene object up again at each check. A destroyed one is reported by throwing, not by
// returning false, because false only skips the item for this pass while the exception gets it
// removed.
std::function<bool()> LifeCycleMgr::ActiveConditionOf(const runtime::Object& instance) {
    return [instance] {
        auto go = Tools::GetSceneObject(instance);
        if (!engine::Object::IsAlive(go.get())) ThrowMissingReference();
        return go->activeInHierarchy();
    };
}

std::function<bool()> LifeCycleMgr::ActiveConditionOf(const SceneObject& parent) {
    // Weak: an item must not keep its scene object in memory.
    std::weak_ptr<engine::SceneObject> weak = parent;
    return [weak] {
        // Once the scene object is freed this gives null, which goes through the same liveness
        // check as a destroyed one.
        auto go = weak.lock();
        if (!engine::Object::IsAlive(go.get())) ThrowMissingReference();
        return go->activeInHierarchy();
    };
}

void LifeCycleMgr::Append(Items& items, const runtime::Object& instance,
                          std::function<void()> action, std::function<bool()> condition) {
    // An item appended while its list is running is not in that pass's snapshot, so it runs in the
    // next pass at the earliest.
    items.push_back(
        std::make_shared<LifeCycleItem>(instance, std::move(action), std::move(condition)));
}

void LifeCycleMgr::AddAwakeItem(const runtime::Object& instance, const Method& method) {
    Append(_awakeItems, instance, ActionOf(instance, method), AlwaysTrue());
    // The mark holds back the key's per-frame items until the awake pass has run.
    _awakeObjs.insert(instance);
}

void LifeCycleMgr::AddStartItem(const runtime::Object& instance, const Method& method) {
    Append(_startItems, instance, ActionOf(instance, method), AlwaysTrue());
    _startObjs.insert(instance);
}

void LifeCycleMgr::AddUpdateItem(const runtime::Object& instance, const Method& method) {
    Append(_updateItems, instance, ActionOf(instance, method), ActiveConditionOf(instance));
}

void LifeCycleMgr::AddUpdateItem(const runtime::Object& instance, const Method& method,
                                 const SceneObject& parent) {
    // Liveness and activity are taken from the given parent instead of being looked up from the
    // instance.
    Append(_updateItems, instance, ActionOf(instance, method), ActiveConditionOf(parent));
}

void LifeCycleMgr::AddLateUpdateItem(const runtime::Object& instance, const Method& method) {
    Append(_lateUpdateItems, instance, ActionOf(instance, method), ActiveConditionOf(instance));
}

void LifeCycleMgr::AddLateUpdateItem(const runtime::Object& instance, const Method& method,
                                     const SceneObject& parent) {
    Append(_lateUpdateItems, instance, ActionOf(instance, method), ActiveConditionOf(parent));
}

void LifeCycleMgr::AddFixedUpdateItem(const runtime::Object& instance, const Method& method) {
    Append(_fixedUpdateItems, instance, ActionOf(instance, method), ActiveConditionOf(instance));
}

void LifeCycleMgr::AddFixedUpdateItem(const runtime::Object& instance, const Method& method,
                                      const SceneObject& parent) {
    Append(_fixedUpdateItems, instance, ActionOf(instance, method), ActiveConditionOf(parent));
}

runtime::Guid LifeCycleMgr::AddUpdateTask(std::function<void()> action) {
    auto id = runtime::Guid::NewGuid();
    // The boxed id serves as the item's key; the caller passes it to RemoveUpdateItem to end the
    // task.
    Append(_updateItems, runtime::Box(id), std::move(action), AlwaysTrue());
    return id;
}

runtime::Guid LifeCycleMgr::AddUpdateTask(std::function<void()> action,
                                          std::function<bool()> condition) {
    // An empty condition has to be refused here, because ExecuteItems would skip such an item in
    // every pass.
    if (!condition)
        runtime::Throw("System.ArgumentNullException",
                       "Value cannot be null. (Parameter 'condition')");
    runtime::Guid id;
    // Starts true so that at least one id is drawn; drawing repeats while an update item already
    // has that id as its key.
    bool taken = true;
    while (taken) {
        id = runtime::Guid::NewGuid();
        taken = std::any_of(_updateItems.begin(), _updateItems.end(), [&](const ItemPtr& item) {
            auto key = runtime::UnboxGuid(item->ItemInstance);
            return key && *key == id;
        });
    }
    Append(_updateItems, runtime::Box(id), std::move(action), std::move(condition));
    return id;
}

void LifeCycleMgr::RemoveItem(Items& items, const ItemPtr& item) {
    // Flagged before the erase because a running pass holds the item in its snapshot and looks
    // only at this flag.
    item->removed_ = true;
    auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end()) items.erase(it);
}

void LifeCycleMgr::RemoveWhere(Items& items,
                               const std::function<bool(const runtime::Object&)>& match) {
    auto end = std::remove_if(items.begin(), items.end(), [&](const ItemPtr& item) {
        if (!match(item->ItemInstance)) return false;
        item->removed_ = true;  // a running pass skips it
        return true;
    });
    items.erase(end, items.end());
}

void LifeCycleMgr::RemoveUpdateItem(const runtime::Object& instance) {
    auto guid = runtime::UnboxGuid(instance);
    RemoveWhere(_updateItems, [&](const runtime::Object& key) {
        if (key == instance) return true;
        // A caller usually holds the id in a different box from the one stored, so ids are
        // compared by value when the reference differs.
        if (!guid) return false;
        auto other = runtime::UnboxGuid(key);
        return other && *other == *guid;
    });
}

void LifeCycleMgr::RemoveLateUpdateItem(const runtime::Object& instance) {
    RemoveWhere(_lateUpdateItems, [&](const runtime::Object& key) { return key == instance; });
}

void LifeCycleMgr::RemoveFixedUpdateItem(const runtime::Object& instance) {
    RemoveWhere(_fixedUpdateItems, [&](const runtime::Object& key) { return key == instance; });
}

// --- passes --------------------------------------------------------------------------------------

void LifeCycleMgr::ExecuteItems(
    Items& items, bool removeAfterInvoke,
    const std::function<bool(const runtime::Object&)>& ignoreCondition) {
    // A snapshot: actions may add or remove items of this list while it runs.
    const Items snapshot = items;
    for (const auto& item : snapshot) {
        // An earlier action of this pass may have removed the item.
        if (item->removed_) continue;
        bool missing = false;
        bool skip = false;
        try {
            // The ignore test comes first, so the condition of a held-back item is not evaluated
            // and cannot get the item removed yet.
            if (ignoreCondition && ignoreCondition(item->ItemInstance)) {
                skip = true;
            } else if (!item->ExecuteCondition || !item->ExecuteCondition()) {
                skip = true;
            }
        } catch (...) {
            auto error = runtime::FromCurrentException();
            if (IsMissingReference(error)) {
                engine::Debug::LogError(std::string(kMissingReferenceType) + ": " +
                                        RuntimeTypeName(item->ItemInstance));
                missing = true;
            } else {
                // Not this item's own fault to end the whole pass over: log and skip it.
                engine::Debug::LogException(error);
                skip = true;
            }
        }
        // A skipped item stays in its list even when removeAfterInvoke is set. LateUpdate depends
        // on this to carry the start items of freshly woken keys over to the next frame.
        if (skip) continue;
        // An item with a null instance is not run, but a one-time pass still removes it.
        if (item->ItemInstance && item->Action) {
            try {
                item->Action();
            } catch (...) {
                // The error stops here, so the remaining items run; a one-time item that threw is
                // still removed below and not retried.
                engine::Debug::LogException(runtime::FromCurrentException());
            }
        }
        // The action may have removed its own item already, hence the second look at removed_.
        if ((removeAfterInvoke || missing) && !item->removed_) RemoveItem(items, item);
    }
}

bool LifeCycleMgr::IgnoreWithoutInInstances(const runtime::Object& obj) const {
    return InInstances(obj) || _awakeObjs.count(obj) != 0 || _startObjs.count(obj) != 0;
}

bool LifeCycleMgr::IgnoreWithInInstances(const runtime::Object& obj) const {
    return _awakeObjs.count(obj) != 0 || _startObjs.count(obj) != 0;
}

// The kind of test is chosen once, when the pass starts, but the returned function reads the live
// sets, so marks added by an action count for the items after it.
std::function<bool(const runtime::Object&)> LifeCycleMgr::PerFrameIgnoreTest() const {
    if (!_instances.empty()) {
        return [this](const runtime::Object& o) { return IgnoreWithoutInInstances(o); };
    }
    return [this](const runtime::Object& o) { return IgnoreWithInInstances(o); };
}

// The list and the set must change together: the list answers whether there are any keys, the set
// serves the lookups.
void LifeCycleMgr::AppendInstance(const runtime::Object& obj) {
    _instances.push_back(obj);
    _instanceSet.insert(obj);
}

void LifeCycleMgr::ClearInstances() {
    _instances.clear();
    _instanceSet.clear();
}

// Erases from set the keys that are in instances, not the ones that are absent from it.
void LifeCycleMgr::PruneByInstances(KeySet& set, const KeySet& instances) {
    for (auto it = set.begin(); it != set.end();) {
        it = instances.count(*it) != 0 ? set.erase(it) : std::next(it);
    }
}

void LifeCycleMgr::FixedUpdate() {
    if (duplicate_) return;
    ExecuteItems(_fixedUpdateItems, false, PerFrameIgnoreTest());
}

void LifeCycleMgr::Update() {
    if (duplicate_) return;
    ExecuteItems(_updateItems, false, PerFrameIgnoreTest());
    // Has to come after the pass: keys woken in the previous LateUpdate are thereby held back
    // through this Update as well, and their start items become free to run in the coming
    // LateUpdate.
    ClearInstances();
}

// For an object added during frame 1 with all kinds of items, awake runs in LateUpdate of frame 1,
// start and its first late update in LateUpdate of frame 2, and its first update in frame 3.
void LifeCycleMgr::LateUpdate() {
    if (duplicate_) return;
    if (!_awakeItems.empty()) {
        // Keys are recorded before the pass because it removes the items. An awake item added by
        // an awake action is not recorded, so its mark survives the pruning below and it runs in
        // the next LateUpdate.
        for (const auto& item : Items(_awakeItems)) AppendInstance(item->ItemInstance);
        ExecuteItems(_awakeItems, true, nullptr);
        PruneByInstances(_awakeObjs, _instanceSet);
    }
    if (!_startItems.empty()) {
        // Empty here means that no key was woken in this LateUpdate, so every start item may run.
        if (_instances.empty()) {
            ExecuteItems(_startItems, true, nullptr);
            // What is left was added by the start actions themselves; recording those keys holds
            // back their per-frame items until their start runs in the next LateUpdate.
            for (const auto& item : Items(_startItems)) AppendInstance(item->ItemInstance);
        } else {
            ExecuteItems(_startItems, true,
                         [this](const runtime::Object& o) { return InInstances(o); });
            for (const auto& item : Items(_startItems)) {
                // Keys woken just now are already recorded; the test keeps them from entering
                // _instances twice.
                if (!InInstances(item->ItemInstance)) AppendInstance(item->ItemInstance);
            }
        }
        // Start marks of recorded keys can go, because _instances holds those keys back from here
        // until the end of the next Update.
        PruneByInstances(_startObjs, _instanceSet);
        // A key whose start has run no longer holds back its per-frame items (without an awake
        // mark before it, it would never have reached _instances).
        KeySet pending;
        for (const auto& item : _startItems) pending.insert(item->ItemInstance);
        for (auto it = _startObjs.begin(); it != _startObjs.end();) {
            it = pending.count(*it) == 0 ? _startObjs.erase(it) : std::next(it);
        }
    }
    // Runs last, so a key whose start has just run gets its late update in the same call, while
    // the recorded keys are still skipped.
    ExecuteItems(_lateUpdateItems, false, PerFrameIgnoreTest());
}

}  // namespace Quarn::Core
