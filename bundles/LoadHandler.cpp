/*
 * Turns an asset or scene path into a set of bundle records, loads that set, and gives its
 * references back on release. Resolve fills the record lists, and the load, progress and release
 * methods all work from them. An asynchronous load goes through StartRun, which starts one
 * LoadAsyncLoader per record and joins them on a shared HandlerLoadRun; the blocking load walks
 * the same records in turn. UnLoad drives the release: ClearAsset settles the handler and may pool
 * it, and only then do the collected completions run.
 */
#include "bundles/LoadHandler.h"

#include "bundles/AssetComponent.h"
#include "bundles/AssetLogHelper.h"

namespace Tarqo {

uint32_t HandlerIdHelper::GetUniqueId() {
    return ++_handlerIdCounter;
}

const std::string* GroupAssetHelper::IsGroupAsset(const std::string& assetPath,
                                                  const std::vector<std::string>& groupKeys) {
    // A plain substring test, so list order decides between overlapping keys: with "ui/" before
    // "ui/icons/", the path "res/ui/icons/a.png" yields "ui/".
    for (const auto& key : groupKeys)
        if (assetPath.find(key) != std::string::npos) return &key;
    return nullptr;
}

LoadHandlerBase::LoadHandlerBase(bool haveHandler) : HaveHandler(haveHandler) {}

void LoadHandlerBase::BaseSetUp(const std::string& path, const std::string& bundlePackageName) {
    AssetPath = path;
    // A new id for each set-up is what makes a HandlerRef from an earlier use of a pooled handler
    // answer null.
    UniqueId = HandlerIdHelper::GetUniqueId();
    BundlePackageName = bundlePackageName;
    UnloadFinish = false;
    run_.reset();
}

// Appends to the record lists, so they must be empty on entry; SubAllRefCounts leaves them empty
// before a handler is reused. When the package, group or asset is not found, _loadBase stays null,
// AllRecords is empty, and later loads end without a bundle.
void LoadHandlerBase::Resolve(const char* unresolvedMessage) {
    auto it = AssetComponent::BundleNameToRuntimeInfo.find(BundlePackageName);
    if (it == AssetComponent::BundleNameToRuntimeInfo.end()) return;
    BundleRuntimeInfo& p = *it->second;
    const std::vector<std::string>* depends = nullptr;
    if (const std::string* key = GroupAssetHelper::IsGroupAsset(AssetPath, p.LoadGroupDicKey)) {
        auto g = p.LoadGroupDic.find(*key);
        if (g == p.LoadGroupDic.end()) {
            AssetLogHelper::LogError("没有找到资源组: " + *key);
            return;
        }
        _loadBase = g->second;
        depends = &g->second->DependFileName;
    } else {
        auto f = p.LoadFileDic.find(AssetPath);
        if (f == p.LoadFileDic.end()) {
            AssetLogHelper::LogError("没有找到资源: " + AssetPath);
            return;
        }
        _loadBase = f->second;
        depends = &f->second->DependFileName;
    }
    // Each name is sought among dependencies, then files, then groups, and the first match wins.
    // Only this one level is followed, so the list has to name indirect dependencies too. An
    // unknown name is logged and skipped, and the rest still load. A name listed twice is added
    // twice, and so takes and returns two references.
    for (const auto& name : *depends) {
        if (auto d = p.LoadDependDic.find(name); d != p.LoadDependDic.end()) {
            _loadDepends.push_back(d->second);
        } else if (auto f = p.LoadFileDic.find(name); f != p.LoadFileDic.end()) {
            _loadDependFiles.push_back(f->second);
        } else if (auto g = p.LoadGroupDic.find(name); g != p.LoadGroupDic.end()) {
            _loadDependGroups.push_back(g->second);
        } else {
            AssetLogHelper::LogError(unresolvedMessage + name);
        }
    }
}

// Returns a snapshot with its own shared_ptrs, so a loop over it stays valid if code resumed by a
// load releases the handler and clears its lists.
std::vector<std::shared_ptr<LoadBase>> LoadHandlerBase::AllRecords() const {
    std::vector<std::shared_ptr<LoadBase>> out;
    if (!_loadBase) return out;
    out.push_back(_loadBase);
    out.insert(out.end(), _loadDepends.begin(), _loadDepends.end());
    out.insert(out.end(), _loadDependFiles.begin(), _loadDependFiles.end());
    out.insert(out.end(), _loadDependGroups.begin(), _loadDependGroups.end());
    return out;
}

// Balances exactly one load, which counted one holder on each record. Emptying the lists leaves a
// second call nothing to give back.
void LoadHandlerBase::SubAllRefCounts() {
    for (auto& r : _loadDepends) r->SubRefCount();
    _loadDepends.clear();
    for (auto& r : _loadDependFiles) r->SubRefCount();
    _loadDependFiles.clear();
    for (auto& r : _loadDependGroups) r->SubRefCount();
    _loadDependGroups.clear();
    if (_loadBase) _loadBase->SubRefCount();
    _loadBase.reset();
}

// The arguments are taken by value because the coroutine can outlive the StartRun call that
// started it, and even the handler's current request.
task::Task<void> LoadHandlerBase::LoadAsyncLoader(std::shared_ptr<LoadBase> record,
                                                  std::shared_ptr<HandlerLoadRun> run,
                                                  std::string bundlePackageName) {
    task::CompletionSource<void> loaded;
    record->LoadAssetBundleAsync(loaded, bundlePackageName);
    co_await loaded.GetTask();
    if (run->cancelled) co_return;  // released meanwhile: its waiters were completed then
    // A failed read completes its waiter too, so the run joins once its records are done, whether
    // or not their bundles exist.
    --run->outstanding;
    if (run->outstanding == 0) {
        run->join.TrySetResult();
    } else if (run->outstanding < 0) {
        AssetLogHelper::LogError("资源加载引用计数不正确: " + std::to_string(run->outstanding));
    }
}

std::shared_ptr<HandlerLoadRun> LoadHandlerBase::StartRun(
    const std::vector<std::shared_ptr<LoadBase>>& records, task::CompletionSource<void> join) {
    auto run = std::make_shared<HandlerLoadRun>();
    // The full count is set before any load starts, because a record already at Finish completes
    // at once. With three records, two of them loaded, it goes 3, 2, 1 and waits for the last;
    // counting up while starting would join after the first.
    run->outstanding = static_cast<int32_t>(records.size());
    run->join = join;
    run_ = run;
    // A handler without records has nothing to wait for.
    if (records.empty()) run->join.TrySetResult();
    for (const auto& r : records) task::Forget(LoadAsyncLoader(r, run, BundlePackageName));
    return run;
}

void LoadHandlerBase::CancelRun(std::vector<std::function<void()>>& after) {
    if (!run_) return;
    auto run = std::move(run_);
    run_.reset();
    // A run that has already joined only needs detaching. One still pending is flagged, so that
    // late record loads leave its counter alone and the resumed loader does not write to the
    // handler.
    if (run->join.IsCompleted()) return;
    run->cancelled = true;
    // The join is completed later through `after`, since completing it here could resume waiting
    // code in the middle of the release.
    after.push_back([run]() mutable { run->join.TrySetResult(); });
}

void LoadHandlerBase::UnLoad() {
    // In Develop mode set-up resolves no records, so there are no references to give back.
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) return;
    if (UnloadFinish) {
        AssetLogHelper::LogError(AssetPath + "已经卸载完了");
        return;
    }
    auto self = shared_from_this();  // the tables may hold the last reference
    // The entry is removed before ClearAsset, which may pool the handler; a later Init would
    // replace the UniqueId it is filed under.
    auto it = AssetComponent::BundleNameToRuntimeInfo.find(BundlePackageName);
    if (it != AssetComponent::BundleNameToRuntimeInfo.end())
        it->second->UnLoadHandler.erase(UniqueId);
    std::vector<std::function<void()>> after;
    ClearAsset(after);
    UnloadFinish = true;
    // Waiters of a load in flight end now, with nothing; the handler is already settled (and
    // perhaps pooled) when their code runs.
    for (auto& f : after) f();
}

LoadHandler::LoadHandler(bool pooled) : LoadHandlerBase(true), isPool(pooled) {}

// Serves new and pooled handlers alike. CompleteCallback and AwaitTasks need no reset here,
// because ClearAsset empties both before it pools a handler.
void LoadHandler::Init(const std::string& assetPath, const std::string& bundlePackageName,
                       bool haveHandler) {
    BaseSetUp(assetPath, bundlePackageName);
    LoadState = Tarqo::LoadState::NoLoad;
    HaveHandler = haveHandler;
    Asset.reset();
    FileAssetBundle.reset();
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) return;
    Resolve("依赖的资源没有找到对应的类: ");
}

// Takes one reference per record. LoadState becomes Finish even when a read failed; a null
// FileAssetBundle then shows that the main bundle is absent.
void LoadHandler::Load() {
    for (auto& r : AllRecords()) r->LoadAssetBundle(BundlePackageName);
    FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
    LoadState = Tarqo::LoadState::Finish;
}

task::Task<void> LoadHandler::LoadAsync() {
    // Keeps the handler alive across the co_await, even if its callers and the tables drop it.
    auto self = std::static_pointer_cast<LoadHandler>(shared_from_this());
    LoadState = Tarqo::LoadState::Loading;
    task::CompletionSource<void> join;
    auto run = StartRun(AllRecords(), join);
    co_await join.GetTask();
    // The handler was released and may already serve another request, so its fields must not be
    // written from here on.
    if (run->cancelled) co_return;
    if (LoadState == Tarqo::LoadState::Finish) co_return;  // a forced finish got there first
    LoadState = Tarqo::LoadState::Finish;
    FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
}

// Adds no references, since LoadAsync has already counted them. A record whose bundle creation was
// under way stays Loading after this call, so the run can join later; LoadAsync then finds Finish
// and leaves.
void LoadHandler::ForceAsyncLoadFinish() {
    for (auto& r : AllRecords()) r->ForceLoadFinish(BundlePackageName);
    FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
    LoadState = Tarqo::LoadState::Finish;
}

void LoadHandler::Completed(Callback callback) {
    if (!callback) return;
    // Tests the asset rather than LoadState: the bundle can be loaded before the asset is set, and
    // the callback then has to wait for RaiseCompleted.
    if (engine::Object::IsAlive(Asset)) {
        callback(*this);
        return;
    }
    CompleteCallback.push_back(std::move(callback));
}

void LoadHandler::RaiseCompleted() {
    // Moved out first, so a callback that subscribes again is kept for the next raise and does not
    // alter the list being walked.
    auto callbacks = std::move(CompleteCallback);
    CompleteCallback.clear();
    for (auto& cb : callbacks) cb(*this);
}

void LoadHandler::CompleteAwaitTasks() {
    auto waiters = std::move(AwaitTasks);
    AwaitTasks.clear();
    for (auto& w : waiters) w.TrySetResult(Asset);
}

// Puts the handler back to NoLoad and queues its waiters in `after`, to be completed with null
// once UnLoad has finished its bookkeeping. If the package or the handler's cache entry is
// missing, it returns before the handler can be pooled; the references have been given back by
// then.
void LoadHandler::ClearAsset(std::vector<std::function<void()>>& after) {
    Asset.reset();
    FileAssetBundle.reset();
    LoadState = Tarqo::LoadState::NoLoad;
    CancelRun(after);
    auto waiters = std::move(AwaitTasks);
    AwaitTasks.clear();
    if (!waiters.empty())
        after.push_back([waiters]() mutable {
            for (auto& w : waiters) w.TrySetResult(nullptr);
        });
    SubAllRefCounts();
    auto it = AssetComponent::BundleNameToRuntimeInfo.find(BundlePackageName);
    if (it == AssetComponent::BundleNameToRuntimeInfo.end()) {
        AssetLogHelper::LogError("没要找到分包的信息: " + BundlePackageName);
        return;
    }
    if (HaveHandler) {
        auto& cache = it->second->AllAssetLoadHandler;
        auto c = cache.find(AssetPath);
        // The cache may hold a different handler under the same path, and that entry must survive
        // this release.
        if (c == cache.end() || c->second.get() != this) {
            AssetLogHelper::LogError("没要找到缓存的LoadHandler: " + AssetPath);
            return;
        }
        cache.erase(c);
    }
    // Callbacks not yet raised belong to the released request and must not fire for the next one a
    // pooled handler serves.
    CompleteCallback.clear();
    if (isPool)
        LoadHandlerFactory::EnterPool(std::static_pointer_cast<LoadHandler>(shared_from_this()));
}

LoadSceneHandler::LoadSceneHandler(const std::string& scenePath,
                                   const std::string& bundlePackageName) {
    BaseSetUp(scenePath, bundlePackageName);
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) return;
    Resolve("场景依赖的资源没有找到对应的类: ");
}

void LoadSceneHandler::LoadSceneBundle() {
    for (auto& r : AllRecords()) r->LoadAssetBundle(BundlePackageName);
    FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
}

task::Task<void> LoadSceneHandler::LoadSceneBundleAsync(task::CompletionSource<void> finishTask) {
    auto self = shared_from_this();
    auto records = AllRecords();
    // A record logs an error and reports 0 until its progress is opened, so this comes before the
    // loads start.
    for (auto& r : records) r->OpenProgress();
    auto run = StartRun(records, finishTask);
    co_await finishTask.GetTask();
    if (run->cancelled) co_return;
    FileAssetBundle = _loadBase ? _loadBase->AssetBundle : nullptr;
}

// An unweighted mean over the records, whatever their size: one at Finish (1.0) and one halfway
// through its read (0.25) give 0.625. A handler without records counts as complete, and a released
// one as 0.
float LoadSceneHandler::GetProgress() const {
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) return 1.0f;
    if (UnloadFinish) return 0.0f;
    auto records = AllRecords();
    if (records.empty()) return 1.0f;
    float sum = 0.0f;
    for (auto& r : records) sum += r->GetProgress();
    return sum / static_cast<float>(records.size());
}

void LoadSceneHandler::ClearAsset(std::vector<std::function<void()>>& after) {
    FileAssetBundle.reset();
    CancelRun(after);
    SubAllRefCounts();
}

std::shared_ptr<LoadHandler> LoadHandlerFactory::GetLoadHandler(
    const std::string& assetPath, const std::string& bundlePackageName, bool haveHandler,
    bool isPool) {
    if (isPool && !_loadHandlerPool.empty()) {
        // Handlers leave at the front and return at the back, so the one released longest ago is
        // reused first.
        auto handler = std::move(_loadHandlerPool.front());
        _loadHandlerPool.pop_front();
        handler->Init(assetPath, bundlePackageName, haveHandler);
        return handler;
    }
    return CreateLoadHandler(assetPath, bundlePackageName, haveHandler, isPool);
}

std::shared_ptr<LoadHandler> LoadHandlerFactory::CreateLoadHandler(
    const std::string& assetPath, const std::string& bundlePackageName, bool haveHandler,
    bool isPool) {
    auto handler = std::make_shared<LoadHandler>(isPool);
    handler->Init(assetPath, bundlePackageName, haveHandler);
    return handler;
}

void LoadHandlerFactory::EnterPool(std::shared_ptr<LoadHandler> handler) {
    _loadHandlerPool.push_back(std::move(handler));
}

}  // namespace Tarqo
