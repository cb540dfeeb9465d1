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
// Every pass runs over a snapshot of its list: items added meanwhile run from the next pass on,
// items removed meanwhile are skipped. A test that meets a destroyed (or missing) scene object
// writes "engine.MissingReferenceException: <key's type>" to the engine's error log, runs the
// item one last time and removes it. An exception from an item's action, condition or test goes
// to the engine's exception log and the pass goes on (the item is skipped when its test failed).
//
// Keys: removals match by identity (and Guid value for tasks); the awake, start and same-frame
// sets treat two boxes of one engine object as one key. One dispatcher per process, made by
// Initialize and kept across scene loads. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/interp/interp.h"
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

        // The key: the instance the item belongs to, or a task's Guid (boxed).
        runtime::Object ItemInstance;
        std::function<void()> Action;
        std::function<bool()> ExecuteCondition;

    private:
        friend class LifeCycleMgr;
        bool removed_ = false;
    };
    using ItemPtr = std::shared_ptr<LifeCycleItem>;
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
    std::size_t UpdateItemCount() const { return _updateItems.size(); }
    std::size_t LateUpdateItemCount() const { return _lateUpdateItems.size(); }
    std::size_t FixedUpdateItemCount() const { return _fixedUpdateItems.size(); }
    std::size_t PendingAwakeCount() const { return _awakeItems.size(); }
    std::size_t PendingStartCount() const { return _startItems.size(); }

protected:
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

private:
    using Items = std::vector<ItemPtr>;

    // Identity of a key: the engine object a box stands for, else the object itself.
    struct KeyHash {
        std::size_t operator()(const runtime::Object& key) const;
    };
    struct KeyEqual {
        bool operator()(const runtime::Object& a, const runtime::Object& b) const;
    };
    using KeySet = std::unordered_set<runtime::Object, KeyHash, KeyEqual>;

    static std::function<void()> ActionOf(const runtime::Object& instance, const Method& method);
    static std::function<bool()> ActiveConditionOf(const runtime::Object& instance);
    static std::function<bool()> ActiveConditionOf(const SceneObject& parent);
    static void Append(Items& items, const runtime::Object& instance, std::function<void()> action,
                       std::function<bool()> condition);
    static void RemoveWhere(Items& items, const std::function<bool(const runtime::Object&)>& match);
    static void RemoveItem(Items& items, const ItemPtr& item);

    void ExecuteItems(Items& items, bool removeAfterInvoke,
                      const std::function<bool(const runtime::Object&)>& ignoreCondition);
    std::function<bool(const runtime::Object&)> PerFrameIgnoreTest() const;
    bool IgnoreWithoutInInstances(const runtime::Object& obj) const;
    bool IgnoreWithInInstances(const runtime::Object& obj) const;
    bool InInstances(const runtime::Object& obj) const { return _instanceSet.count(obj) != 0; }
    void AppendInstance(const runtime::Object& obj);
    void ClearInstances();
    static void PruneByInstances(KeySet& set, const KeySet& instances);

    static inline engine::Ref<LifeCycleMgr> _instance;

    // Instances woken or awaiting start in the current frame (duplicates allowed); the set
    // holds the same keys for lookups.
    std::vector<runtime::Object> _instances;
    KeySet _instanceSet;
    Items _awakeItems;
    Items _startItems;
    Items _fixedUpdateItems;
    Items _updateItems;
    Items _lateUpdateItems;
    KeySet _awakeObjs;
    KeySet _startObjs;
    // Set when this component woke while another dispatcher was alive: it only waits to go.
    bool duplicate_ = false;
};

}  // namespace Quarn::Core
