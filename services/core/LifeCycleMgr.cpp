/*
 * Keeps five lists of callbacks and runs them from the engine's fixed-step, per-frame and late
 * calls. The Add methods go through Append, which stamps an item with the next epoch; ExecuteItems
 * then walks a list by index, tests the items and calls their actions with exceptions caught. A
 * removal only leaves a mark, and Sweep erases marked items once no pass is on the list, so
 * indexes hold while actions add, remove or start other passes. LateUpdate takes keys out of the
 * awake and start sets and into _instances, and Update empties that again; together these sets
 * hold back an instance's calls until its start has run.
 */
#include "services/core/LifeCycleMgr.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "host/core/ConstMgr.h"
#include "host/core/InitQuarn.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"
#include "services/core/Tools.h"

namespace Quarn::Core {

namespace {

// Only spares the first registrations a reallocation; the lists grow past it.
constexpr std::size_t kStartCapacity = 100;
constexpr std::size_t kPrefetchAhead = 8;

[[noreturn]] void ThrowMissingReference() {
    runtime::Throw(std::string(LifeCycleMgr::kMissingReferenceType),
                   "The scene object has been destroyed but you are still trying to access it.");
}

// Matches by type name, so an error of this type raised anywhere inside a condition counts like
// the one from ThrowMissingReference: the item is removed, not merely skipped.
bool IsMissingReference(const runtime::ExceptionPtr& e) {
    return e && e->TypeName() == LifeCycleMgr::kMissingReferenceType;
}

std::string RuntimeTypeName(const runtime::Object& key) {
    return key ? key->TypeName() : std::string("null");
}

// The game's domain, held by the pass running on this thread: an action of a method of it
// invokes through this reference instead of taking one of its own per call.
thread_local const std::shared_ptr<interp::AppDomain>* t_passDomain = nullptr;

// Compares control blocks, which needs no lock() and touches no reference count. An empty weak
// reference never matches a domain that exists, so a method without a home domain takes the slow
// path in ActionOf.
bool SameDomain(const std::weak_ptr<interp::AppDomain>& a,
                const std::shared_ptr<interp::AppDomain>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// A box answers with the address of the engine object inside it, other keys with their own
// address. A null key fails the cast and gives null.
const void* LifeCycleMgr::IdentityOf(const runtime::Object& key) {
    if (auto* box = dynamic_cast<const engine::ManagedObjectBox*>(key.get())) {
        return box->Get().get();
    }
    return key.get();
}

std::size_t LifeCycleMgr::GuidHash::operator()(const runtime::Guid& g) const {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, g.bytes().data(), 8);
    // The halves are copied out rather than read through a cast pointer, which could break
    // alignment and aliasing rules. Without the multiplication below, every Guid with two equal
    // halves would hash the same value.
    std::memcpy(&b, g.bytes().data() + 8, 8);
    return std::hash<uint64_t>()(a ^ (b * 0x9E3779B97F4A7C15ull));
}

LifeCycleMgr::LifeCycleMgr() {
    _instances.reserve(kStartCapacity);
    for (Items* list :
         {&_awakeItems, &_startItems, &_fixedUpdateItems, &_updateItems, &_lateUpdateItems}) {
        list->items.reserve(kStartCapacity);
    }
}

void LifeCycleMgr::Initialize() {
    // A repeated call keeps the living dispatcher and the items registered with it.
    if (_instance) return;
    auto go = engine::SceneObject::Create("LifeCycleMgr");
    auto mgr = go->AddComponent<LifeCycleMgr>();
    _instance = mgr;
    engine::Object::KeepAcrossSceneLoads(go);
}

void LifeCycleMgr::Awake() {
    // A second dispatcher goes at once and leaves the first untouched.
    if (_instance && _instance.get().get() != this) {
        // The flag makes the engine callbacks below return at once, so nothing runs here even if
        // they still come before the component is gone.
        duplicate_ = true;
        engine::Object::Destroy(this);
    }
}

// --- items ---------------------------------------------------------------------------------------

std::function<void()> LifeCycleMgr::ActionOf(const runtime::Object& instance,
                                             const Method& method) {
    if (!method) return nullptr;  // runs nothing, like an action that does nothing
    // Held weakly, so that a registered item does not keep its interpreter domain alive.
    std::weak_ptr<interp::AppDomain> home;
    if (auto* type = method->DeclaringType()) home = type->Domain();
    return [instance, method, home] {
        const std::shared_ptr<interp::AppDomain>* pass = t_passDomain;
        // The quick path: the pass already holds the game's domain, so a method that belongs to it
        // needs no reference of its own.
        if (pass && *pass && SameDomain(home, *pass)) {
            (*pass)->Invoke(*method, instance, ConstMgr::NullObjects());
            return;
        }
        // Outside a pass, or for a method of another domain, the domain is looked up at the time
        // of the call: first the method's own, then the game's. With neither, the throw ends only
        // this item's turn, since ExecuteItems logs it.
        std::shared_ptr<interp::AppDomain> domain;
        if (auto* type = method->DeclaringType()) domain = type->Domain();
        if (!domain) domain = InitQuarn::Appdomain;
        if (!domain) {
            runtime::Throw("System.NullReferenceException",
                           "No interpreter domain to run " + method->ToString() + ".");
        }
        domain->Invoke(*method, instance, ConstMgr::NullObjects());
    };
}

std::function<bool()> LifeCycleMgr::ActiveConditionOf(const runtime::Object& instance) {
    // The scene object is looked up anew on every test, not remembered from registration. The
    // throw is the signal by which Runs tells a destroyed object from an inactive one.
    return [instance] {
        auto go = Tools::GetSceneObject(instance);
        if (!engine::Object::IsAlive(go.get())) ThrowMissingReference();
        return go->activeInHierarchy();
    };
}

// The one way into a list. It must stay so, because the identity, the epoch and the task count set
// here are what the holding back, the removals and the key check rely on.
void LifeCycleMgr::Append(Items& list, const runtime::Object& instance,
                          std::function<void()> action, std::function<bool()> condition,
                          const SceneObject& sceneObject) {
    LifeCycleItem item(instance, std::move(action), std::move(condition));
    item.sceneObject_ = sceneObject;
    item.identity_ = IdentityOf(instance);
    // Additions and removals draw from one counter, so comparing two epochs tells which came
    // first.
    item.epoch_ = ++epoch_;
    if (auto guid = runtime::UnboxGuid(instance)) {
        item.guidKey_ = true;
        // Counted rather than just noted, since one Guid value may key several update items; Sweep
        // takes the count down again.
        if (&list == &_updateItems) ++taskGuids_[*guid];
    }
    list.items.push_back(std::move(item));
}

void LifeCycleMgr::AddAwakeItem(const runtime::Object& instance, const Method& method) {
    Append(_awakeItems, instance, ActionOf(instance, method), nullptr);
    // The key stays in this set until LateUpdate has run the mark, and per-frame items of the same
    // identity are skipped meanwhile. A second registration keeps the first box, which has the
    // same identity.
    _awakeObjs.emplace(IdentityOf(instance), instance);
}

void LifeCycleMgr::AddStartItem(const runtime::Object& instance, const Method& method) {
    Append(_startItems, instance, ActionOf(instance, method), nullptr);
    // Holds back the per-frame items even when no awake mark was registered for the instance.
    _startObjs.emplace(IdentityOf(instance), instance);
}

void LifeCycleMgr::AddUpdateItem(const runtime::Object& instance, const Method& method) {
    Append(_updateItems, instance, ActionOf(instance, method), ActiveConditionOf(instance));
}

void LifeCycleMgr::AddUpdateItem(const runtime::Object& instance, const Method& method,
                                 const SceneObject& parent) {
    // No condition is passed: the pass reads the held scene object directly, which saves a lookup
    // and an indirect call per item and frame.
    Append(_updateItems, instance, ActionOf(instance, method), nullptr, parent);
}

void LifeCycleMgr::AddLateUpdateItem(const runtime::Object& instance, const Method& method) {
    Append(_lateUpdateItems, instance, ActionOf(instance, method), ActiveConditionOf(instance));
}

void LifeCycleMgr::AddLateUpdateItem(const runtime::Object& instance, const Method& method,
                                     const SceneObject& parent) {
    Append(_lateUpdateItems, instance, ActionOf(instance, method), nullptr, parent);
}

void LifeCycleMgr::AddFixedUpdateItem(const runtime::Object& instance, const Method& method) {
    Append(_fixedUpdateItems, instance, ActionOf(instance, method), ActiveConditionOf(instance));
}

void LifeCycleMgr::AddFixedUpdateItem(const runtime::Object& instance, const Method& method,
                                      const SceneObject& parent) {
    Append(_fixedUpdateItems, instance, ActionOf(instance, method), nullptr, parent);
}

runtime::Guid LifeCycleMgr::AddUpdateTask(std::function<void()> action) {
    auto id = runtime::Guid::NewGuid();
    // Without a condition or scene object the task runs in every update pass; an empty action is
    // accepted and simply not called.
    Append(_updateItems, runtime::Box(id), std::move(action), nullptr);
    return id;
}

runtime::Guid LifeCycleMgr::AddUpdateTask(std::function<void()> action,
                                          std::function<bool()> condition) {
    if (!condition)
        runtime::Throw("System.ArgumentNullException",
                       "Value cannot be null. (Parameter 'condition')");
    runtime::Guid id;
    do {
        id = runtime::Guid::NewGuid();
    } while (taskGuids_.count(id) != 0);
    Append(_updateItems, runtime::Box(id), std::move(action), std::move(condition));
    return id;
}

// Records the removal without searching the list, so it costs the same for any length and may be
// called from a running action. The map holds bare addresses: if a freed key's address is used
// again, the new item has a later epoch and is not matched.
uint64_t LifeCycleMgr::RemoveByKey(Items& list, const runtime::Object& key) {
    list.byKey = true;
    return list.removedKeys[key.get()] = ++epoch_;
}

void LifeCycleMgr::RemoveUpdateItem(const runtime::Object& instance) {
    // The Guid entry shares the epoch of the key entry, so both cover exactly the items added
    // before this call.
    uint64_t epoch = RemoveByKey(_updateItems, instance);
    if (auto guid = runtime::UnboxGuid(instance))
        _updateItems.removedGuids.emplace_back(*guid, epoch);
}

void LifeCycleMgr::RemoveLateUpdateItem(const runtime::Object& instance) {
    RemoveByKey(_lateUpdateItems, instance);
}

void LifeCycleMgr::RemoveFixedUpdateItem(const runtime::Object& instance) {
    RemoveByKey(_fixedUpdateItems, instance);
}

bool LifeCycleMgr::Removed(const Items& list, const LifeCycleItem& item) {
    return item.removed_ || (list.byKey && RemovedByKey(list, item));
}

// A removal reaches only items older than itself. An item added at epoch 5 and removed at 6 is
// gone, while one added again under the same key at 7 stays, even if no sweep came between.
bool LifeCycleMgr::RemovedByKey(const Items& list, const LifeCycleItem& item) {
    if (!list.removedKeys.empty()) {
        // Looks up the key's own address, not identity_: removing through a different box of the
        // same engine object does not match.
        auto it = list.removedKeys.find(item.ItemInstance.get());
        if (it != list.removedKeys.end() && it->second > item.epoch_) return true;
    }
    // A task's Guid is boxed afresh for its removal, so the addresses differ and the values have
    // to be compared.
    if (item.guidKey_ && !list.removedGuids.empty()) {
        auto guid = runtime::UnboxGuid(item.ItemInstance);
        for (const auto& [value, epoch] : list.removedGuids) {
            if (epoch > item.epoch_ && value == *guid) return true;
        }
    }
    return false;
}

// Marked items stay in the vector until a sweep, so its size is right only for a clean list: 5
// items with 2 marked count as 3.
std::size_t LifeCycleMgr::LiveCount(const Items& list) {
    if (!list.Dirty()) return list.items.size();
    return static_cast<std::size_t>(
        std::count_if(list.items.begin(), list.items.end(),
                      [&](const LifeCycleItem& item) { return !Removed(list, item); }));
}

void LifeCycleMgr::Sweep(Items& list) {
    // Erasing under a pass would shift the items its index points at. With nested passes over one
    // list, the outermost does the sweep as it ends.
    if (list.passes != 0 || !list.Dirty()) return;
    auto end = std::remove_if(list.items.begin(), list.items.end(), [&](const LifeCycleItem& item) {
        if (!Removed(list, item)) return false;
        // remove_if tests each item exactly once, so the count drops by one per erased item.
        if (item.guidKey_ && &list == &_updateItems) {
            auto it = taskGuids_.find(*runtime::UnboxGuid(item.ItemInstance));
            if (it != taskGuids_.end() && --it->second == 0) taskGuids_.erase(it);
        }
        return true;
    });
    list.items.erase(end, list.items.end());
    // The records can go with the items: whatever is added later has a higher epoch and could not
    // match them.
    list.removedKeys.clear();
    list.removedGuids.clear();
    list.byKey = false;
    list.flagged = 0;
}

// --- passes --------------------------------------------------------------------------------------

bool LifeCycleMgr::Runs(Items& list, std::size_t i, Ignore ignore, bool& missing) {
    LifeCycleItem& item = list.items[i];
    // Comes before the scene object test, so an item held back is neither tested nor reported as
    // missing.
    if (ignore != Ignore::None && Ignored(item.identity_, ignore)) return false;
    if (item.sceneObject_) {
        if (engine::Object::IsAlive(item.sceneObject_.get())) {
            return item.sceneObject_->activeInHierarchy();
        }
        missing = true;
    } else if (item.ExecuteCondition) {
        // Held apart while it runs: it may add items, and the list may move.
        std::function<bool()> condition = std::move(item.ExecuteCondition);
        bool runs = false;
        try {
            runs = condition();
        } catch (...) {
            auto error = runtime::FromCurrentException();
            if (IsMissingReference(error)) {
                missing = true;
            } else {
                // Not this item's own fault to end the whole pass over: log and skip it.
                engine::Debug::LogException(error);
            }
        }
        // Put back by index, not through the reference above, which is stale if the condition made
        // the vector grow. A failed condition is restored too and is asked again in the next pass.
        list.items[i].ExecuteCondition = std::move(condition);
        if (!missing) return runs;
    } else {
        return true;
    }
    // Reached only for a missing scene object. Returning true lets the action run once more, and
    // the missing flag makes ExecuteItems mark the item afterwards.
    engine::Debug::LogError(std::string(kMissingReferenceType) + ": " +
                            RuntimeTypeName(list.items[i].ItemInstance));
    return true;
}

void LifeCycleMgr::ExecuteItems(Items& list, bool removeAfterInvoke, Ignore ignore) {
    Sweep(list);  // removals by key since the last pass
    ++list.passes;
    // The items run interpreted code one after another: the pass enters it once, and holds the
    // game's domain once, for all of them.
    interp::gc::InterpretedScope running;
    // The copy keeps the domain alive to the end of the pass, even if an action replaces the
    // global reference.
    std::shared_ptr<interp::AppDomain> domain = InitQuarn::Appdomain;
    const std::shared_ptr<interp::AppDomain>* outerPass = t_passDomain;
    t_passDomain = &domain;
    // Declared after domain, so it is destroyed first and t_passDomain never points at a dead
    // local. The pass count must drop before Sweep, which does nothing while it is above zero.
    struct Leave {
        LifeCycleMgr& mgr;
        Items& list;
        const std::shared_ptr<interp::AppDomain>* outerPass;
        ~Leave() {
            t_passDomain = outerPass;
            --list.passes;
            mgr.Sweep(list);
        }
    } leave{*this, list, outerPass};
    // Items added by the pass's own actions lie past n and wait for the next pass.
    const std::size_t n = list.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The scene objects lie apart in memory: fetch a few items ahead so that their tests do
        // not wait on memory one after another.
        if (i + kPrefetchAhead < n) {
            // Items without a held scene object have nothing to fetch. With n = 20 the last fetch
            // comes at i = 11, for item 19.
            if (const auto* go = list.items[i + kPrefetchAhead].sceneObject_.get()) {
                __builtin_prefetch(go);
                __builtin_prefetch(reinterpret_cast<const char*>(go) + 128);
            }
        }
        LifeCycleItem& item = list.items[i];
        if (item.removed_ || (list.byKey && RemovedByKey(list, item))) continue;
        bool missing = false;
        // Everything else goes to Runs: items that may be held back, those with a condition or no
        // test, and those whose scene object is destroyed.
        if (ignore == Ignore::None && item.sceneObject_ && !item.sceneObject_->IsDestroyed()) {
            // The adaptors' form in a frame with nothing pending: the whole test inline.
            if (!item.sceneObject_->activeInHierarchy()) continue;
        } else if (!Runs(list, i, ignore, missing)) {
            continue;
        }
        // An item without an action, such as an awake mark, is not called but is still marked
        // below, so it leaves its list after one pass.
        if (list.items[i].Action && list.items[i].ItemInstance) {
            // Held apart while it runs: it may add items, and the list may move.
            std::function<void()> action = std::move(list.items[i].Action);
            try {
                action();
            } catch (...) {
                engine::Debug::LogException(runtime::FromCurrentException());
            }
            // The index still names this item: additions go to the end, and no sweep happens while
            // the pass count is above zero.
            list.items[i].Action = std::move(action);
        }
        // Fetched again, because the action may have moved the items. The check of removed_ keeps
        // flagged from counting an item twice when a nested pass has already marked it.
        LifeCycleItem& ran = list.items[i];
        if ((removeAfterInvoke || missing) && !ran.removed_) {
            ran.removed_ = true;
            ++list.flagged;
        }
    }
}

bool LifeCycleMgr::Ignored(const void* identity, Ignore ignore) const {
    switch (ignore) {
        case Ignore::None:
            return false;
        case Ignore::Instances:
            return InInstances(identity);
        case Ignore::PendingOrInstances:
            if (InInstances(identity)) return true;
            [[fallthrough]];
        case Ignore::Pending:
            return _awakeObjs.count(identity) != 0 || _startObjs.count(identity) != 0;
    }
    return false;
}

// Chosen once, before a pass starts. None also opens the inline test in ExecuteItems, which asks
// no set at all.
LifeCycleMgr::Ignore LifeCycleMgr::PerFrameIgnore() const {
    if (!_instances.empty()) return Ignore::PendingOrInstances;
    // Nothing pending, nothing to test: the common frame.
    if (_awakeObjs.empty() && _startObjs.empty()) return Ignore::None;
    return Ignore::Pending;
}

// Vector and set must change together: PerFrameIgnore asks whether the vector is empty,
// InInstances looks in the set.
void LifeCycleMgr::AppendInstance(const LifeCycleItem& item) {
    _instances.push_back(item.ItemInstance);
    instanceSet_.insert(item.identity_);
}

void LifeCycleMgr::ClearInstances() {
    _instances.clear();
    instanceSet_.clear();
}

void LifeCycleMgr::PruneByInstances(KeySet& set, const std::unordered_set<const void*>& instances) {
    for (auto it = set.begin(); it != set.end();) {
        // erase returns the next element, so the loop goes on without using an erased iterator.
        it = instances.count(it->first) != 0 ? set.erase(it) : std::next(it);
    }
}

void LifeCycleMgr::FixedUpdate() {
    if (duplicate_) return;
    ExecuteItems(_fixedUpdateItems, false, PerFrameIgnore());
}

void LifeCycleMgr::Update() {
    if (duplicate_) return;
    ExecuteItems(_updateItems, false, PerFrameIgnore());
    // Must follow the pass: cleared earlier, instances woken in the last late call would get this
    // update before their start. Cleared here, they may start in the coming late call.
    ClearInstances();
}

void LifeCycleMgr::LateUpdate() {
    if (duplicate_) return;
    if (!_awakeItems.items.empty()) {
        // Recorded before the pass, because its closing sweep erases the items. Marks added by the
        // pass itself are not recorded, so their keys stay in _awakeObjs for the next frame.
        for (const auto& item : _awakeItems.items) AppendInstance(item);
        ExecuteItems(_awakeItems, true, Ignore::None);
        PruneByInstances(_awakeObjs, instanceSet_);
    }
    if (!_startItems.items.empty()) {
        // Taken before the loop below fills _instances. Start items of instances woken just above
        // are held back in this pass and stay in the list.
        const bool none = _instances.empty();
        ExecuteItems(_startItems, true, none ? Ignore::None : Ignore::Instances);
        // What is left was held back or was added by a start that just ran. Both end up in
        // _instances, which holds back their per-frame items once the key is pruned from
        // _startObjs.
        for (const auto& item : _startItems.items) {
            if (none || !InInstances(item.identity_)) AppendInstance(item);
        }
        PruneByInstances(_startObjs, instanceSet_);
        // A key whose start has run no longer holds back its per-frame items (without an awake
        // mark before it, it would never have reached _instances).
        std::unordered_set<const void*> pending;
        for (const auto& item : _startItems.items) pending.insert(item.identity_);
        for (auto it = _startObjs.begin(); it != _startObjs.end();) {
            it = pending.count(it->first) == 0 ? _startObjs.erase(it) : std::next(it);
        }
    }
    // Runs last and asks PerFrameIgnore anew, so an instance started just above is no longer held
    // back here.
    ExecuteItems(_lateUpdateItems, false, PerFrameIgnore());
    // Removals by key in lists that had no pass this frame let go of their items now.
    for (Items* list : {&_fixedUpdateItems, &_updateItems}) Sweep(*list);
}

}  // namespace Quarn::Core
