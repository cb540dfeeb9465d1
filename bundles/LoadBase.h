// Bundle records: one per manifest record of an initialised package. A record loads its engine
// bundle at most once however many loads ask for it, counts the loads that hold it, keeps the
// asynchronous waiters while the bundle is read and created, and hands itself to the unload pools
// when nothing holds it. Records are shared: the package tables, handlers, pools and in-flight
// reads each keep them alive. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bundles/VerifyHelper.h"
#include "platform/engine/asset_bundle.h"
#include "platform/task/task.h"

namespace Tarqo {

enum class LoadType : int32_t { Null = 0, File = 1, Depend = 2, Group = 3 };
enum class LoadState : int32_t { NoLoad = 0, Loading = 1, Finish = 2 };

class LoadBase : public std::enable_shared_from_this<LoadBase> {
public:
    explicit LoadBase(Tarqo::LoadType type);
    virtual ~LoadBase() = default;

    std::string FilePath;         // key in the manifest: asset path, dependency key or group key
    std::string AssetBundleName;  // file name of the bundle in the package folder
    Tarqo::LoadType LoadType;

    // Counts one more holder; a record waiting in the unload pools is taken back.
    void AddRefCount();
    // Counts one holder fewer (never below zero); at zero a loaded record enters the pre-unload
    // pool.
    void SubRefCount();
    // Counts a holder and loads the bundle before returning (blocking read).
    void LoadAssetBundle(const std::string& bundlePackageName);
    // Counts a holder and completes tcs once the bundle is loaded, or once its read has failed
    // (the record is then back at NoLoad with no bundle).
    void LoadAssetBundleAsync(task::CompletionSource<void> tcs,
                              const std::string& bundlePackageName);
    // Starts the bundle creation from the bytes read (nullopt: the read failed).
    void LoadDataFinish(std::optional<Bytes> bytes);
    // Finishes a load in flight at once, without counting a holder.
    void ForceLoadFinish(const std::string& bundlePackageName);
    void OpenProgress();
    float GetProgress() const;
    // Unloads the bundle with every asset loaded from it (the unload pools call this).
    void UnLoad();

    int32_t RefCount() const { return _refCount; }
    Tarqo::LoadState State() const { return _loadState; }
    const std::shared_ptr<engine::AssetBundle>& Bundle() const { return AssetBundle; }
    size_t WaiterCount() const { return _loadFinishTasks.size(); }
    // Orders records in the unload pools (creation order); unique per record.
    uint64_t SerialId() const { return serial_; }

    std::shared_ptr<engine::AssetBundle> AssetBundle;

protected:
    int32_t _refCount = 0;
    Tarqo::LoadState _loadState = Tarqo::LoadState::NoLoad;
    std::shared_ptr<engine::AssetBundleCreateOperation> _assetBundleCreateRequest;
    std::vector<task::CompletionSource<void>> _loadFinishTasks;
    std::shared_ptr<WebLoadProgress> _loadProgress;

private:
    // Reads and creates synchronously; false when the read or the creation failed.
    [[nodiscard]] bool LoadNow(const std::string& bundlePackageName);
    void CompleteWaiters();
    void OnCreated(const std::shared_ptr<engine::AssetBundleCreateOperation>& request);
    void Failed();
    uint64_t serial_;
    uint64_t readGeneration_ = 0;  // tells a stale asynchronous read from the current one
};

class LoadFile final : public LoadBase {
public:
    LoadFile() : LoadBase(Tarqo::LoadType::File) {}
    std::vector<std::string> DependFileName;
};

class LoadDepend final : public LoadBase {
public:
    LoadDepend() : LoadBase(Tarqo::LoadType::Depend) {}
};

class LoadGroup final : public LoadBase {
public:
    LoadGroup() : LoadBase(Tarqo::LoadType::Group) {}
    std::vector<std::string> DependFileName;
};

}  // namespace Tarqo
