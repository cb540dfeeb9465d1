// The life-cycle dispatcher: the one engine component that gives hot instances (which get no
// engine calls of their own) their awake, start, fixed-step, per-frame and late calls, and runs
// keyed per-frame tasks (the main-thread queue drains as one).
//
// Ordering within a frame: an instance whose awake mark and start are registered in frame F
// passes its awake mark in F's late call, starts in F+1's late call (its late item runs right
// after), and gets its fixed-step and per-frame calls from F+2 on; until its start has run its
// per-frame items are skipped. Per-frame items of the (instance, method) form run only while the
// instance's scene object (Tools::GetSceneObject) is active in the hierarchy; the (instance,
// method, parent) form tests the given scene object instead.
//
// Every pass runs over its list as it was when the pass started: items added meanwhile run from
// the next pass on, items removed meanwhile are skipped. A test that meets a destroyed (or missing)
// scene object writes "engine.MissingReferenceException: <key's type>" to the engine's error log,
// runs the item one last time and removes it. An exception from an item's action, condition or test
// goes to the engine's exception log and the pass goes on (the item is skipped when its test
// failed).
//
// Keys: removals match by identity (and Guid value for tasks); the awake, start and same-frame
// sets treat two boxes of one engine object as one key. One dispatcher per process, made by
// Initialize and kept across scene loads. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/guid.h"
#include "platform/runtime/object.h"

namespace Quarn::Core {

class LifeCycleMgr final : public engine::ScriptBehaviour {
public:
    // The error type that tests raise when they meet a destroyed scene object.
    static constexpr std::string_view kMissingReferenceType = "engine.MissingReferenceException";

    class LifeCycleItem {
    public:
        LifeCycleItem(runtime::Object itemInstance, std::function<void()> action,
                      std::function<bool()> executeCondition)
            : ItemInstance(std::move(itemInstance)),
              Action(std::move(action)),
              ExecuteCondition(std::move(executeCondition)) {}

    private:
        friend class LifeCycleMgr;
        // What a pass reads of every item comes first, within one cache line with the key and
        // the action.
        bool removed_ = false;  // by the pass that ran it; swept when no pass runs the list
        bool guidKey_ = false;
        // The parent form's scene object, held so that a pass tests it without locking; the
        // item lets go when its object's destroy step removes it, or when a pass finds the
        // object destroyed.
        std::shared_ptr<engine::SceneObject> sceneObject_;

    public:
        // The key: the instance the item belongs to, or a task's Guid (boxed).
        runtime::Object ItemInstance;
        // Empty for a null method: the item does nothing.
        std::function<void()> Action;
        // Empty when the item always runs, or when it tests its scene object (above).
        std::function<bool()> ExecuteCondition;

    private:
        const void* identity_ = nullptr;  // the key as the same-frame sets know it
        uint64_t epoch_ = 0;              // when it was added, against later removals by key
    };
    using Method = interp::IMethodPtr;
    using SceneObject = std::shared_ptr<engine::SceneObject>;

    LifeCycleMgr();
    std::string TypeName() const override { return "LifeCycleMgr"; }

    // Creates the dispatcher on a scene object named "LifeCycleMgr" kept across scene loads;
    // nothing when one is alive.
    static void Initialize();
    // The dispatcher made by Initialize; null when there is none or it was destroyed.
    static std::shared_ptr<LifeCycleMgr> Instance() { return _instance.get(); }

    // Methods run on the instance without arguments; a null method makes an item that does
    // nothing (the adaptors' awake mark).
    void AddAwakeItem(const runtime::Object& instance, const Method& method);
    void AddStartItem(const runtime::Object& instance, const Method& method);
    void AddUpdateItem(const runtime::Object& instance, const Method& method);
    void AddUpdateItem(const runtime::Object& instance, const Method& method,
                       const SceneObject& parent);
    void AddLateUpdateItem(const runtime::Object& instance, const Method& method);
    void AddLateUpdateItem(const runtime::Object& instance, const Method& method,
                           const SceneObject& parent);
    void AddFixedUpdateItem(const runtime::Object& instance, const Method& method);
    void AddFixedUpdateItem(const runtime::Object& instance, const Method& method,
                            const SceneObject& parent);

    // A per-frame task under a new random key, run in every update pass.
    runtime::Guid AddUpdateTask(std::function<void()> action);
    // The same, run while condition answers true; the key differs from every task's still
    // registered. A null condition: System.ArgumentNullException.
    runtime::Guid AddUpdateTask(std::function<void()> action, std::function<bool()> condition);

    // Removes the update items of that key (identity), and for a Guid key also the tasks whose
    // key has the same value.
    void RemoveUpdateItem(const runtime::Object& instance);
    void RemoveUpdateItem(const runtime::Guid& taskId) { RemoveUpdateItem(runtime::Box(taskId)); }
    // Remove the items of that key (identity only).
    void RemoveLateUpdateItem(const runtime::Object& instance);
    void RemoveFixedUpdateItem(const runtime::Object& instance);

    // Counts, for diagnostics and tests.
    std::size_t UpdateItemCount() const { return LiveCount(_updateItems); }
    std::size_t LateUpdateItemCount() const { return LiveCount(_lateUpdateItems); }
    std::size_t FixedUpdateItemCount() const { return LiveCount(_fixedUpdateItems); }
    std::size_t PendingAwakeCount() const { return LiveCount(_awakeItems); }
    std::size_t PendingStartCount() const { return LiveCount(_startItems); }

protected:
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

private:
    // One list of items in registration order. A pass runs by index over the items there when it
    // starts; removals only mark items (by flag, or by key and epoch), and the marked items are
    // swept out in one go once no pass runs over the list, so no step is quadratic.
    struct Items {
        std::vector<LifeCycleItem> items;
        // Removals by key not yet swept: the key -> the epoch of its last removal; and for the
        // update list the Guid values removed.
        std::unordered_map<const void*, uint64_t> removedKeys;
        std::vector<std::pair<runtime::Guid, uint64_t>> removedGuids;
        std::size_t flagged = 0;
        bool byKey = false;  // removedKeys or removedGuids hold something
        int passes = 0;      // running over this list (an action may start another)
        bool Dirty() const { return flagged || byKey; }
    };
    // What a pass holds back: per-frame items of keys in the same-frame sets, start items of
    // keys in _instances.
    enum class Ignore { None, Pending, PendingOrInstances, Instances };
    struct GuidHash {
        std::size_t operator()(const runtime::Guid& g) const;
    };
    // Same-frame set: a key's identity (an engine object for its box) -> the key, held so that
    // the identity stays unique while it is in the set.
    using KeySet = std::unordered_map<const void*, runtime::Object>;

    static const void* IdentityOf(const runtime::Object& key);
    static std::function<void()> ActionOf(const runtime::Object& instance, const Method& method);
    static std::function<bool()> ActiveConditionOf(const runtime::Object& instance);
    void Append(Items& list, const runtime::Object& instance, std::function<void()> action,
                std::function<bool()> condition, const SceneObject& sceneObject = nullptr);
    uint64_t RemoveByKey(Items& list, const runtime::Object& key);
    static bool Removed(const Items& list, const LifeCycleItem& item);
    static bool RemovedByKey(const Items& list, const LifeCycleItem& item);
    static std::size_t LiveCount(const Items& list);
    void Sweep(Items& list);

    void ExecuteItems(Items& list, bool removeAfterInvoke, Ignore ignore);
    bool Runs(Items& list, std::size_t i, Ignore ignore, bool& missing);
    bool Ignored(const void* identity, Ignore ignore) const;
    Ignore PerFrameIgnore() const;
    bool InInstances(const void* identity) const { return instanceSet_.count(identity) != 0; }
    void AppendInstance(const LifeCycleItem& item);
    void ClearInstances();
    static void PruneByInstances(KeySet& set, const std::unordered_set<const void*>& instances);

    static inline engine::Ref<LifeCycleMgr> _instance;

    // Instances woken or awaiting start in the current frame (duplicates allowed); the set
    // holds their identities for lookups.
    std::vector<runtime::Object> _instances;
    std::unordered_set<const void*> instanceSet_;
    Items _awakeItems;
    Items _startItems;
    Items _fixedUpdateItems;
    Items _updateItems;
    Items _lateUpdateItems;
    KeySet _awakeObjs;
    KeySet _startObjs;
    // Guid values of the update list's Guid keys, for the uniqueness of conditional tasks.
    std::unordered_map<runtime::Guid, std::size_t, GuidHash> taskGuids_;
    uint64_t epoch_ = 0;
    // Set when this component woke while another dispatcher was alive: it only waits to go.
    bool duplicate_ = false;
};

}  // namespace Quarn::Core
