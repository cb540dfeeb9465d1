/*
 * Moves a bundle record between NoLoad, Loading and Finish. The asynchronous path runs through
 * LoadAssetBundleAsync, LoadDataFinish and OnCreated in that order, while the blocking calls go
 * through LoadNow. The two can overlap on one record, so readGeneration_ invalidates a superseded
 * read, and comparing against _assetBundleCreateRequest invalidates a superseded creation. A
 * failure on either path ends in Failed, which returns the record to NoLoad. The holder count
 * changes independently of the state, and a record enters the pre-unload pool only at Finish with
 * no holders.
 */
#include "bundles/LoadBase.h"

#include <atomic>

#include "bundles/AssetComponent.h"
#include "bundles/AssetLogHelper.h"

namespace Tarqo {
namespace {

// Serials start at 1. The counter is not synchronised, so records have to be constructed on one
// thread.
uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

// The package's key characters when it is scrambled; none when plain or no longer registered.
std::optional<std::u16string> KeyOf(const std::string& bundlePackageName) {
    auto it = AssetComponent::BundleNameToRuntimeInfo.find(bundlePackageName);
    if (it == AssetComponent::BundleNameToRuntimeInfo.end() || !it->second->Key())
        return std::nullopt;
    // Returns a copy, so the result does not depend on the package staying registered.
    return *it->second->Key();
}

}  // namespace

LoadBase::LoadBase(Tarqo::LoadType type) : LoadType(type), serial_(NextSerial()) {}

void LoadBase::AddRefCount() {
    const int32_t before = _refCount;
    ++_refCount;
    if (before == 0 && _loadState == Tarqo::LoadState::Finish)
        AssetComponent::SubPreUnLoadPool(*this);
}

void LoadBase::SubRefCount() {
    switch (_loadState) {
        case Tarqo::LoadState::Loading:
            if (_refCount <= 0) {
                AssetLogHelper::LogError("资源加载引用计数不正确: " + std::to_string(_refCount));
                return;
            }
            // Reaching zero here does not pool the record, because its load has not ended;
            // OnCreated and ForceLoadFinish check the count afterwards.
            --_refCount;
            AssetLogHelper::Log("资源加载中，等加载完成后再进入卸载逻辑\n" + FilePath);
            return;
        case Tarqo::LoadState::NoLoad:
            // Holders of a read that failed give their references back; nothing else can hold a
            // record that is not loaded.
            if (_refCount > 0) {
                --_refCount;
                return;
            }
            AssetLogHelper::LogError("资源未被加载，引用不可能减少\n" + FilePath);
            return;
        case Tarqo::LoadState::Finish:
            if (_refCount <= 0) {
                AssetLogHelper::LogError("资源加载引用计数不正确: " + std::to_string(_refCount));
                return;
            }
            --_refCount;
            if (_refCount == 0) AssetComponent::AddPreUnLoadPool(shared_from_this());
            return;
    }
}

void LoadBase::CompleteWaiters() {
    // The list is emptied before any waiter runs: a resumed waiter may call back into this record,
    // and a push_back must not disturb the loop below.
    auto waiters = std::move(_loadFinishTasks);
    _loadFinishTasks.clear();
    for (auto& w : waiters) w.TrySetResult();
}

// Holders keep their references after a failure and return them through the NoLoad branch of
// SubRefCount. The state and the request are reset before the waiters run, so a resumed waiter
// that loads again starts a new read instead of joining the failed one.
void LoadBase::Failed() {
    AssetLogHelper::LogError("Failed to read bundle " + AssetBundleName + " (" + FilePath + ")");
    AssetComponent::UnreadableBundles.insert(AssetBundleName);
    ++readGeneration_;
    _assetBundleCreateRequest.reset();
    AssetBundle.reset();
    _loadState = Tarqo::LoadState::NoLoad;
    CompleteWaiters();
}

bool LoadBase::LoadNow(const std::string& bundlePackageName) {
    const std::string location =
        AssetComponent::BundleFileExistPath(bundlePackageName, AssetBundleName);
    auto key = KeyOf(bundlePackageName);
    auto bytes = VerifyHelper::GetDecryptData(location, key ? &*key : nullptr);
    if (!bytes) return false;
    AssetBundle = engine::AssetBundle::LoadFromMemory(*bytes);
    return AssetBundle != nullptr;
}

void LoadBase::LoadAssetBundle(const std::string& bundlePackageName) {
    AddRefCount();
    if (_loadState == Tarqo::LoadState::Finish) return;
    if (_loadState == Tarqo::LoadState::Loading) {
        AssetLogHelper::LogError(
            "同步加载了正在异步加载的资源, "
            "打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: " +
            FilePath + "\nAssetBundle包名: " + AssetBundleName);
        if (_assetBundleCreateRequest) {
            // The creation finishes at once; its completion event finishes the record later.
            AssetBundle = _assetBundleCreateRequest->assetBundle();
            return;
        }
    }
    // For example, a read started as generation 1 finds 2 here when it arrives, and its callback
    // returns without touching the bundle created below.
    ++readGeneration_;  // an asynchronous read still in flight is dropped on arrival
    if (!LoadNow(bundlePackageName)) {
        Failed();
        return;
    }
    // Finish is set before the waiters resume, so a release by one of them that reaches zero pools
    // the record through SubRefCount, and no count check has to follow.
    _loadState = Tarqo::LoadState::Finish;
    CompleteWaiters();
}

void LoadBase::LoadAssetBundleAsync(task::CompletionSource<void> tcs,
                                    const std::string& bundlePackageName) {
    AddRefCount();
    if (_loadState == Tarqo::LoadState::Finish) {
        tcs.TrySetResult();
        return;
    }
    // Queued before the state check, so a caller that arrives during Loading joins the running
    // load instead of starting a second read.
    _loadFinishTasks.push_back(tcs);
    if (_loadState == Tarqo::LoadState::Loading) return;
    // Set before the read starts, because LoadDataFinish discards bytes that arrive in any other
    // state.
    _loadState = Tarqo::LoadState::Loading;
    const uint64_t generation = ++readGeneration_;
    auto self = shared_from_this();
    auto read = VerifyHelper::GetDecryptDataAsync(
        AssetComponent::BundleFileExistPath(bundlePackageName, AssetBundleName), _loadProgress,
        KeyOf(bundlePackageName));
    read.OnCompleted([self, read, generation] {
        std::optional<Bytes> bytes;
        try {
            bytes = read.GetResult();
        } catch (...) {
            // After an exception bytes stays empty, which LoadDataFinish treats as a failed read.
            // A superseded read is still logged here, since the generation is compared only
            // afterwards.
            AssetLogHelper::LogError(runtime::FromCurrentException());
        }
        if (self->readGeneration_ != generation) return;  // finished or restarted meanwhile
        self->LoadDataFinish(std::move(bytes));
    });
}

void LoadBase::LoadDataFinish(std::optional<Bytes> bytes) {
    if (_loadState != Tarqo::LoadState::Loading) return;
    if (!bytes) {
        Failed();
        return;
    }
    auto request = engine::AssetBundle::LoadFromMemoryAsync(std::move(*bytes));
    // Stored before the callback is attached: OnCreated ignores a request that is not the current
    // one, so a completion delivered at once would otherwise be lost.
    _assetBundleCreateRequest = request;
    auto self = shared_from_this();
    request->completed([self, request](engine::AsyncOperation&) { self->OnCreated(request); });
}

void LoadBase::OnCreated(const std::shared_ptr<engine::AssetBundleCreateOperation>& request) {
    // A request dropped by Failed or UnLoad no longer matches, so its late completion changes
    // nothing.
    if (_assetBundleCreateRequest != request || _loadState != Tarqo::LoadState::Loading) return;
    AssetBundle = request->assetBundle();
    if (!AssetBundle) {
        Failed();
        return;
    }
    // Waiters run while the record is still Loading: a release made by a resumed loader counts
    // down without entering the pool, and the check below sees it.
    CompleteWaiters();
    _loadState = Tarqo::LoadState::Finish;
    if (_refCount <= 0) AssetComponent::AddPreUnLoadPool(shared_from_this());
}

void LoadBase::ForceLoadFinish(const std::string& bundlePackageName) {
    if (_loadState == Tarqo::LoadState::Finish) return;
    if (_assetBundleCreateRequest) {
        AssetLogHelper::LogError(
            "触发强制加载, 打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: " +
            FilePath + "\nAssetBundle包名: " + AssetBundleName);
        // The state stays Loading and the waiters stay queued; OnCreated settles both when the
        // completion event arrives.
        AssetBundle = _assetBundleCreateRequest->assetBundle();
        return;
    }
    ++readGeneration_;
    if (!LoadNow(bundlePackageName)) {
        Failed();
        return;
    }
    // The waiters run before Finish is set. In the reverse order, a waiter releasing the last
    // reference would pool the record through SubRefCount, and the check below would then pool it
    // a second time.
    CompleteWaiters();
    _loadState = Tarqo::LoadState::Finish;
    if (_refCount <= 0) AssetComponent::AddPreUnLoadPool(shared_from_this());
}

void LoadBase::OpenProgress() {
    _loadProgress = std::make_shared<WebLoadProgress>();
}

// Reading fills the first half and creation the second: a creation at 0.4 gives (0.4 + 1) * 0.5 =
// 0.7. Without an earlier OpenProgress the answer is 0 in every state, even Finish.
float LoadBase::GetProgress() const {
    if (!_loadProgress) {
        AssetLogHelper::LogError("未打开进度统计无法获取进度");
        return 0.0f;
    }
    switch (_loadState) {
        case Tarqo::LoadState::NoLoad:
            return 0.0f;
        case Tarqo::LoadState::Finish:
            return 1.0f;
        case Tarqo::LoadState::Loading:
            if (_assetBundleCreateRequest)
                return (_assetBundleCreateRequest->progress() + 1.0f) * 0.5f;
            return _loadProgress->GetWebProgress() * 0.5f;
    }
    return 0.0f;
}

// Leaves the holder count and the waiters untouched, so it belongs to records that nothing holds
// or awaits. After it the record is at NoLoad and can be loaded again.
void LoadBase::UnLoad() {
    _assetBundleCreateRequest.reset();
    if (AssetBundle) AssetBundle->Unload(true);
    AssetBundle.reset();
    _loadState = Tarqo::LoadState::NoLoad;
}

}  // namespace Tarqo
