// Reference counting, the two unload pools and their 5-second cycle, releases and the frame timers.
#include <fstream>

#include "platform/engine/debug.h"
#include "tests/bundles/BundleTestFixture.h"

namespace Tarqo::testing {
namespace {

class UnloadCycleTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        Install("Main");
        ASSERT_TRUE(Init("Main"));
    }
};

TEST_F(UnloadCycleTest, ARecordReleasedOneSecondAfterACycleIsUnloadedAtTheSecondCycleAfter) {
    // Frames of 0.5 s: cycles at 5 s, 10 s, 15 s of frame time.
    LoadHandlerRef h;
    auto asset = AssetComponent::Load(h, "Assets/Res/Common/Shared.txt");
    auto record = Record("Main", "Assets/Res/Common/Shared.txt");
    for (int frame = 1; frame <= 12; ++frame) Frame(0.5f);  // 6 s: 1 s after the first cycle
    AssetComponent::UnLoad(h);
    EXPECT_EQ(record->RefCount(), 0);
    EXPECT_EQ(AssetComponent::PreUnLoadPool.count(record->SerialId()), 1u);
    for (int frame = 13; frame <= 20; ++frame) Frame(0.5f);  // second cycle (10 s): now waiting
    EXPECT_EQ(AssetComponent::TrueUnLoadPool.count(record->SerialId()), 1u);
    EXPECT_EQ(record->State(), LoadState::Finish);
    for (int frame = 21; frame <= 29; ++frame) Frame(0.5f);
    EXPECT_EQ(record->State(), LoadState::Finish);
    EXPECT_TRUE(engine::Object::IsAlive(asset));
    Frame(0.5f);  // third cycle (15 s), 9 s after the release
    EXPECT_EQ(record->State(), LoadState::NoLoad);
    EXPECT_TRUE(AssetComponent::PreUnLoadPool.empty());
    EXPECT_TRUE(AssetComponent::TrueUnLoadPool.empty());
    EXPECT_FALSE(engine::Object::IsAlive(asset));  // unloaded with the objects loaded from it
}

TEST_F(UnloadCycleTest, TheCycleRunsWhenAccumulatedFrameTimeFirstReachesFiveSeconds) {
    LoadHandlerRef h;
    AssetComponent::Load(h, "Assets/Res/Common/Shared.txt");
    auto record = Record("Main", "Assets/Res/Common/Shared.txt");
    AssetComponent::UnLoad(h);
    float acc = 0.0f;
    int frames = 0;
    while (acc < 5.0f) {
        acc += 0.016f;
        ++frames;
    }
    for (int i = 1; i < frames; ++i) Frame(0.016f);
    EXPECT_TRUE(AssetComponent::TrueUnLoadPool.empty());
    Frame(0.016f);
    EXPECT_EQ(AssetComponent::TrueUnLoadPool.count(record->SerialId()), 1u);
    // Counting restarts from 0: the next cycle is another `frames` frames away.
    for (int i = 1; i < frames; ++i) Frame(0.016f);
    EXPECT_EQ(record->State(), LoadState::Finish);
    Frame(0.016f);
    EXPECT_EQ(record->State(), LoadState::NoLoad);
}

TEST_F(UnloadCycleTest, UseBeforeTheSecondCycleKeepsTheBundleAndNoSecondReadHappens) {
    LoadHandlerRef first;
    AssetComponent::Load(first, "Assets/Res/Common/Shared.txt");
    auto record = Record("Main", "Assets/Res/Common/Shared.txt");
    auto bundle = record->Bundle();
    AssetComponent::UnLoad(first);
    for (int i = 0; i < 10; ++i) Frame(0.5f);  // one cycle: waiting in both pools
    LoadHandlerRef again;
    AssetComponent::Load(again, "Assets/Res/Common/Shared.txt");
    EXPECT_EQ(record->RefCount(), 1);
    EXPECT_TRUE(AssetComponent::PreUnLoadPool.empty());
    EXPECT_TRUE(AssetComponent::TrueUnLoadPool.empty());
    EXPECT_EQ(record->Bundle(), bundle);
    for (int i = 0; i < 40; ++i) Frame(0.5f);
    EXPECT_EQ(record->State(), LoadState::Finish);
    // Released again, the wait starts anew.
    AssetComponent::UnLoad(again);
    for (int i = 0; i < 10; ++i) Frame(0.5f);
    EXPECT_EQ(record->State(), LoadState::Finish);
    for (int i = 0; i < 10; ++i) Frame(0.5f);
    EXPECT_EQ(record->State(), LoadState::NoLoad);
}

TEST_F(UnloadCycleTest, ForceUnLoadAllUnloadsWhatEnteredThePoolInTheSameFrame) {
    LoadHandlerRef h;
    AssetComponent::Load(h, "Assets/Res/UI/Title.txt");
    AssetComponent::UnLoad(h);
    EXPECT_EQ(AssetComponent::PreUnLoadPool.size(), 3u);  // the asset's bundle and two dependencies
    AssetComponent::ForceUnLoadAll();
    EXPECT_TRUE(AssetComponent::PreUnLoadPool.empty());
    for (const char* key : {"Assets/Res/UI/Title.txt", "common", "deep"})
        EXPECT_EQ(Record("Main", key)->State(), LoadState::NoLoad) << key;
    // Loaded again after the unload: read anew.
    EXPECT_EQ(Text(AssetComponent::Load(h, "Assets/Res/UI/Title.txt")), "title text");
}

TEST_F(UnloadCycleTest, EqualBundleNamesOfTwoPackagesStayApartInThePools) {
    Install("Enc");
    ASSERT_TRUE(Init("Enc", "k3y!"));
    LoadHandlerRef a, b;
    AssetComponent::Load(a, "Assets/Res/Common/Shared.txt", "Main");
    AssetComponent::Load(b, "Assets/Res/Common/Shared.txt", "Enc");
    AssetComponent::UnLoad(a);
    AssetComponent::UnLoad(b);
    EXPECT_EQ(AssetComponent::PreUnLoadPool.size(), 2u);
    LoadHandlerRef again;
    AssetComponent::Load(again, "Assets/Res/Common/Shared.txt", "Enc");
    // Taking the Enc record back leaves Main's record waiting.
    EXPECT_EQ(AssetComponent::PreUnLoadPool.size(), 1u);
    AssetComponent::ForceUnLoadAll();
    EXPECT_EQ(Record("Main", "Assets/Res/Common/Shared.txt")->State(), LoadState::NoLoad);
    EXPECT_EQ(Record("Enc", "Assets/Res/Common/Shared.txt")->State(), LoadState::Finish);
}

TEST_F(UnloadCycleTest, AFailedReadCompletesEveryWaiterAndReturnsTheRecordToNoLoad) {
    fs::remove(root_ / "hotfix" / "Main" / "common.ab");
    engine::ScopedLogCapture log;
    auto t1 = AssetComponent::LoadAsync("Assets/Res/Common/Shared.txt");
    LoadHandlerRef h;
    auto t2 = AssetComponent::LoadAsync(h, "Assets/Res/Common/Shared.txt");
    EXPECT_FALSE(Await(t1));
    EXPECT_FALSE(Await(t2));
    auto record = Record("Main", "Assets/Res/Common/Shared.txt");
    EXPECT_EQ(record->State(), LoadState::NoLoad);
    EXPECT_EQ(record->WaiterCount(), 0u);
    EXPECT_FALSE(record->Bundle());
    EXPECT_TRUE(log->Contains("Failed to read bundle common.ab"));
    // The holders give their references back; the count never goes below zero.
    AssetComponent::UnLoad(h);
    AssetComponent::UnLoadByPath("Assets/Res/Common/Shared.txt");
    EXPECT_EQ(record->RefCount(), 0);
    record->SubRefCount();
    EXPECT_EQ(record->RefCount(), 0);
    EXPECT_TRUE(log->Contains("资源未被加载，引用不可能减少\nAssets/Res/Common/Shared.txt"));
    // The synchronous form fails the same way.
    EXPECT_FALSE(AssetComponent::Load(h, "Assets/Res/Common/Shared.txt"));
    EXPECT_EQ(record->State(), LoadState::NoLoad);
}

TEST_F(UnloadCycleTest, ReleasingDuringTheLoadCompletesTheWaitersWithNull) {
    LoadHandlerRef h;
    auto perCall = AssetComponent::LoadAsync(h, "Assets/Res/UI/Title.txt");
    auto cached = AssetComponent::LoadAsync("Assets/Res/Common/Shared.txt");
    auto cachedToo = AssetComponent::LoadAsync("Assets/Res/Common/Shared.txt");
    engine::ScopedLogCapture log;
    AssetComponent::UnLoad(h);
    AssetComponent::UnLoadByPath("Assets/Res/Common/Shared.txt");
    // Ended at once, with nothing.
    ASSERT_TRUE(perCall.IsCompleted());
    ASSERT_TRUE(cached.IsCompleted());
    ASSERT_TRUE(cachedToo.IsCompleted());
    EXPECT_FALSE(perCall.GetResult());
    EXPECT_FALSE(cached.GetResult());
    EXPECT_FALSE(cachedToo.GetResult());
    EXPECT_TRUE(log->Contains("资源加载中，等加载完成后再进入卸载逻辑\n"));
    // The reads still finish; nothing holds the records, so they wait in the pool.
    auto common = Record("Main", "common");
    EXPECT_TRUE(Until([&] { return common->State() == LoadState::Finish; }));
    EXPECT_EQ(common->State(), LoadState::Finish);
    EXPECT_EQ(common->RefCount(), 0);
    EXPECT_EQ(AssetComponent::PreUnLoadPool.count(common->SerialId()), 1u);
    EXPECT_TRUE(Info("Main")->AllAssetLoadHandler.empty());
    EXPECT_TRUE(Info("Main")->UnLoadHandler.empty());
}

TEST_F(UnloadCycleTest, UninitialisingDuringALoadEndsItsWaitersAndLeavesNothingDangling) {
    LoadHandlerRef h;
    auto perCall = AssetComponent::LoadAsync(h, "Assets/Res/UI/Title.txt");
    auto cached = AssetComponent::LoadAsync("Assets/Res/Common/Shared.txt");
    auto scene = AssetComponent::LoadSceneAsync(std::string("Assets/Scenes/Level.scene"));
    auto common = Record("Main", "common");
    AssetComponent::UnInitialize("Main");
    EXPECT_FALSE(Info("Main"));
    EXPECT_FALSE(Await(perCall));
    EXPECT_FALSE(Await(cached));
    Await(scene);
    // The reads in flight still land on their (shared) records, which then wait to be unloaded.
    EXPECT_TRUE(Until([&] { return common->State() != LoadState::Loading; }));
    EXPECT_EQ(common->RefCount(), 0);
    AssetComponent::ForceUnLoadAll();
    EXPECT_EQ(common->State(), LoadState::NoLoad);
    AssetComponent::UnLoad(h);  // the package is gone: only logged
}

TEST_F(UnloadCycleTest, ALoadedRecordsCountStopsAtZero) {
    LoadHandlerRef h;
    AssetComponent::Load(h, "Assets/Res/Common/Shared.txt");
    auto record = Record("Main", "Assets/Res/Common/Shared.txt");
    AssetComponent::UnLoad(h);
    engine::ScopedLogCapture log;
    record->SubRefCount();
    EXPECT_EQ(record->RefCount(), 0);
    EXPECT_TRUE(log->Contains("资源加载引用计数不正确: 0"));
    EXPECT_EQ(AssetComponent::PreUnLoadPool.size(), 1u);
}

TEST_F(UnloadCycleTest, AStaleHolderCannotReleaseAPooledHandlerReusedForAnotherLoad) {
    LoadHandlerRef old;
    AssetComponent::Load(old, "Assets/Res/Common/Shared.txt", true);
    const uint32_t oldId = old.id();
    AssetComponent::UnLoad(old);
    EXPECT_TRUE(old->UnloadFinish);  // released: the pool holds it now
    LoadHandlerRef current;
    AssetComponent::Load(current, "Assets/Res/UI/Title.txt", true);
    EXPECT_TRUE(old.stale());  // the same object, reused for the new request
    EXPECT_FALSE(old);
    EXPECT_NE(current.id(), oldId);
    engine::ScopedLogCapture log;
    AssetComponent::UnLoad(old);
    EXPECT_TRUE(log->Contains("已经卸载完了"));
    EXPECT_TRUE(current);
    EXPECT_EQ(Record("Main", "common")->RefCount(), 1);
    EXPECT_EQ(Text(current->Asset), "title text");
}

TEST_F(UnloadCycleTest, ReleasingTwiceLogsAndGivesBackNothingMore) {
    auto scene = AssetComponent::LoadScene("Assets/Scenes/Level.scene");
    EXPECT_EQ(Record("Main", "common")->RefCount(), 1);
    scene->UnLoad();
    engine::ScopedLogCapture log;
    scene->UnLoad();
    EXPECT_TRUE(log->Contains("Assets/Scenes/Level.scene已经卸载完了"));
    EXPECT_EQ(Record("Main", "common")->RefCount(), 0);
}

TEST_F(UnloadCycleTest, TheReleaseFamilyPicksHandlersByKind) {
    auto setUp = [] {
        AssetComponent::Load("Assets/Res/Common/Shared.txt");  // cached
        LoadHandlerRef h;
        AssetComponent::Load(h, "Assets/Res/Deep/Deep.bytes");   // handed out
        AssetComponent::LoadScene("Assets/Scenes/Level.scene");  // scene
    };
    setUp();
    auto info = Info("Main");
    EXPECT_EQ(info->UnLoadHandler.size(), 3u);
    AssetComponent::UnLoadPackageHaveHandlerAssets("Main");
    EXPECT_EQ(info->UnLoadHandler.size(), 2u);
    EXPECT_EQ(Record("Main", "Assets/Res/Deep/Deep.bytes")->RefCount(), 0);
    AssetComponent::UnLoadPackageNoHandlerAssets("Main");
    EXPECT_EQ(info->UnLoadHandler.size(), 1u);
    EXPECT_TRUE(info->AllAssetLoadHandler.empty());
    AssetComponent::UnLoadPackageAssets("Main");
    EXPECT_TRUE(info->UnLoadHandler.empty());

    engine::ScopedLogCapture log;
    AssetComponent::UnLoadByPath("Assets/Res/Deep/Deep.bytes");
    EXPECT_TRUE(log->Contains("卸载没有找到这个资源的Handler: Assets/Res/Deep/Deep.bytes"));
    AssetComponent::UnLoadPackageAssets("Nope");
    EXPECT_TRUE(log->Contains("没有找到这个初始化的分包: Nope"));
    setUp();
    AssetComponent::UnInitialize("Nope");
    EXPECT_TRUE(log->Contains("找不到要取消初始化的分包: Nope"));
    AssetComponent::UnInitialize("Main");
    EXPECT_FALSE(Info("Main"));
    EXPECT_TRUE(AssetComponent::PreUnLoadPool.empty());
    EXPECT_EQ(Record("Main", "common"), nullptr);
}

TEST_F(UnloadCycleTest, ASynchronousLoadAfterTheCreationStartedTakesTheBundleFromTheRequest) {
    auto record = Record("Main", "Assets/Res/Common/Shared.txt");
    task::CompletionSource<void> loaded;
    record->LoadAssetBundleAsync(loaded, "Main");
    // Hand the record its bytes at once, so that its creation is under way before the frame.
    std::ifstream in(root_ / "hotfix" / "Main" / "common.ab", std::ios::binary);
    record->LoadDataFinish(Bytes((std::istreambuf_iterator<char>(in)), {}));
    engine::ScopedLogCapture log;
    LoadHandlerRef h;
    auto asset = AssetComponent::Load(h, "Assets/Res/Common/Shared.txt");
    EXPECT_TRUE(
        log->Contains("同步加载了正在异步加载的资源, "
                      "打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: "
                      "Assets/Res/Common/Shared.txt\nAssetBundle包名: common.ab"));
    EXPECT_EQ(Text(asset), "shared text");
    EXPECT_EQ(record->State(), LoadState::Loading);
    EXPECT_EQ(record->WaiterCount(), 1u);
    Await(loaded.GetTask());
    EXPECT_EQ(record->State(), LoadState::Finish);
    EXPECT_EQ(record->RefCount(), 2);
    // The record's own read arrives later and is dropped: still the one bundle.
    auto bundle = record->Bundle();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(record->Bundle(), bundle);
}

TEST_F(UnloadCycleTest, FrameTimersCountTheTicksFrameTime) {
    std::vector<int> done;
    auto t = TimeAwaitHelper::AwaitTime(0.05f);
    t.OnCompleted([&] {
        done.push_back(engine::Time::frameCount());
        // Started by a completion: first counted in the next tick.
        TimeAwaitHelper::AwaitTime(0.0f).OnCompleted(
            [&] { done.push_back(-engine::Time::frameCount()); });
    });
    const int start = engine::Time::frameCount();
    for (int i = 0; i < 4; ++i) Frame(0.02f);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0], start + 3);
    EXPECT_EQ(done[1], -(start + 4));
    EXPECT_EQ(TimeAwaitHelper::RunningCount(), 0u);
    EXPECT_GE(TimeAwaitHelper::IdleCount(), 1u);
    // A paused game does not advance a timer.
    bool paused = false;
    TimeAwaitHelper::AwaitTime(0.01f).OnCompleted([&] { paused = true; });
    for (int i = 0; i < 3; ++i) Frame(0.0f);
    EXPECT_FALSE(paused);
    Frame(0.02f);
    EXPECT_TRUE(paused);
}

}  // namespace
}  // namespace Tarqo::testing
