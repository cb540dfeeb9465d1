// Load handlers: one request for one asset (LoadHandler) or one scene (LoadSceneHandler) of one
// package. A handler resolves the bundle record that holds its asset and the records it needs
// from the package's manifests, loads them (synchronously or in parallel), keeps the result until
// released, and then gives back one reference to each record. Asset handlers may be pooled.
//
// Ownership: handlers are shared. A handler handed to a caller is reached through a HandlerRef,
// which remembers the handler's id: once the handler is released and reused from the pool for
// another request, the old ref answers null and cannot release it. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bundles/LoadBase.h"
#include "platform/engine/asset_bundle.h"
#include "platform/task/task.h"

namespace Tarqo {

class BundleRuntimeInfo;

class HandlerIdHelper {
public:
    // The next id (first 1), one counter for asset and scene handlers.
    static uint32_t GetUniqueId();

private:
    static inline uint32_t _handlerIdCounter = 0;
};

class GroupAssetHelper {
public:
    // The first key (in list order) contained in the path, or null.
    static const std::string* IsGroupAsset(const std::string& assetPath,
                                           const std::vector<std::string>& groupKeys);
};

// One asynchronous load of a handler's records, joined on a counter. Per load, so that a released
// (and perhaps reused) handler's stale record loads cannot count off a later load.
struct HandlerLoadRun {
    int32_t outstanding = 0;
    bool cancelled = false;  // the handler was released during the load
    task::CompletionSource<void> join;
};

class LoadHandlerBase : public std::enable_shared_from_this<LoadHandlerBase> {
public:
    explicit LoadHandlerBase(bool haveHandler = true);
    virtual ~LoadHandlerBase() = default;

    bool HaveHandler = true;
    std::string AssetPath;
    uint32_t UniqueId = 0;
    std::string BundlePackageName;
    bool UnloadFinish = false;
    std::shared_ptr<engine::AssetBundle> FileAssetBundle;

    // Record loads still outstanding in the current asynchronous load.
    int32_t RefLoadFinishCount() const { return run_ ? run_->outstanding : 0; }

    // Releases the handler: gives back its references; a second call only logs.
    void UnLoad();

    const std::shared_ptr<LoadBase>& MainRecord() const { return _loadBase; }
    const std::vector<std::shared_ptr<LoadDepend>>& DependRecords() const { return _loadDepends; }
    const std::vector<std::shared_ptr<LoadFile>>& DependFileRecords() const {
        return _loadDependFiles;
    }
    const std::vector<std::shared_ptr<LoadGroup>>& DependGroupRecords() const {
        return _loadDependGroups;
    }

protected:
    // Gives back the references and resets the handler; waiters to complete after the release
    // are appended to `after`.
    virtual void ClearAsset(std::vector<std::function<void()>>& after) = 0;

    void BaseSetUp(const std::string& path, const std::string& bundlePackageName);
    void Resolve(const char* unresolvedMessage);
    std::vector<std::shared_ptr<LoadBase>> AllRecords() const;
    void SubAllRefCounts();
    // Starts one record's load for run; counts it off when the record is done.
    static task::Task<void> LoadAsyncLoader(std::shared_ptr<LoadBase> record,
                                            std::shared_ptr<HandlerLoadRun> run,
                                            std::string bundlePackageName);
    std::shared_ptr<HandlerLoadRun> StartRun(const std::vector<std::shared_ptr<LoadBase>>& records,
                                             task::CompletionSource<void> join);
    void CancelRun(std::vector<std::function<void()>>& after);

    std::shared_ptr<LoadBase> _loadBase;
    std::vector<std::shared_ptr<LoadDepend>> _loadDepends;
    std::vector<std::shared_ptr<LoadFile>> _loadDependFiles;
    std::vector<std::shared_ptr<LoadGroup>> _loadDependGroups;
    std::shared_ptr<HandlerLoadRun> run_;
};

class LoadHandler final : public LoadHandlerBase {
public:
    explicit LoadHandler(bool isPool);

    using Callback = std::function<void(LoadHandler&)>;
    std::vector<Callback> CompleteCallback;
    const bool isPool;
    std::shared_ptr<engine::Object> Asset;
    Tarqo::LoadState LoadState = Tarqo::LoadState::NoLoad;
    // Callers waiting for the asset; completed in order with it, or with null when the handler is
    // released first.
    std::vector<task::CompletionSource<std::shared_ptr<engine::Object>>> AwaitTasks;

    void Init(const std::string& assetPath, const std::string& bundlePackageName, bool haveHandler);
    void Load();
    task::Task<void> LoadAsync();
    void ForceAsyncLoadFinish();
    // Subscribes; runs at once (and is not kept) when the asset is already there.
    void Completed(Callback callback);
    // Calls and clears CompleteCallback.
    void RaiseCompleted();
    // Completes every AwaitTasks entry with the asset, in order, and empties the list.
    void CompleteAwaitTasks();

protected:
    void ClearAsset(std::vector<std::function<void()>>& after) override;
};

class LoadSceneHandler final : public LoadHandlerBase {
public:
    LoadSceneHandler(const std::string& scenePath, const std::string& bundlePackageName);
    void LoadSceneBundle();
    task::Task<void> LoadSceneBundleAsync(task::CompletionSource<void> finishTask);
    float GetProgress() const;

protected:
    void ClearAsset(std::vector<std::function<void()>>& after) override;
};

class LoadHandlerFactory {
public:
    static std::shared_ptr<LoadHandler> GetLoadHandler(const std::string& assetPath,
                                                       const std::string& bundlePackageName,
                                                       bool haveHandler, bool isPool);
    static std::shared_ptr<LoadHandler> CreateLoadHandler(const std::string& assetPath,
                                                          const std::string& bundlePackageName,
                                                          bool haveHandler, bool isPool);
    static void EnterPool(std::shared_ptr<LoadHandler> handler);
    static size_t PoolCount() { return _loadHandlerPool.size(); }
    static void ClearPool() { _loadHandlerPool.clear(); }

private:
    static inline std::deque<std::shared_ptr<LoadHandler>> _loadHandlerPool;
};

// A caller's hold on a handler: the handler while it still serves the request it was handed out
// for, else null.
template <class H>
class HandlerRef {
public:
    HandlerRef() = default;
    HandlerRef(std::shared_ptr<H> handler)  // NOLINT: implicit like a pointer
        : handler_(std::move(handler)), id_(handler_ ? handler_->UniqueId : 0) {}
    H* get() const { return handler_ && handler_->UniqueId == id_ ? handler_.get() : nullptr; }
    std::shared_ptr<H> shared() const { return get() ? handler_ : nullptr; }
    H* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    uint32_t id() const { return id_; }
    // True when a handler was handed out but has since been reused for another request.
    bool stale() const { return handler_ && handler_->UniqueId != id_; }

private:
    std::shared_ptr<H> handler_;
    uint32_t id_ = 0;
};

using LoadHandlerRef = HandlerRef<LoadHandler>;

}  // namespace Tarqo
