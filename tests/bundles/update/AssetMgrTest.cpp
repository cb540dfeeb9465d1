// The asset facade over a package built by the package builder: loads by path, the release of
// the facade's own loads, scene loads with held activation, and the load-mode flag.
#include "bundles/AssetMgr.h"

#include "bundles/TimeAwaitHelper.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene_manager.h"
#include "tests/bundles/BundleTestFixture.h"
#include "tests/support/frame_pump.h"

namespace Tarqo::testing {
namespace {

using Quarn::Core::AssetMgr;

constexpr const char* kTitle = "Assets/Res/UI/Title.txt";

class AssetMgrTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        Install("Main");
        ASSERT_TRUE(Init("Main"));
    }
    void TearDown() override {
        AssetMgr::ForgetForTests();
        BundleTest::TearDown();
    }
    // Steps frames until done() holds, waiting between them for posted work.
    template <class F>
    static bool Until(F done) {
        return testsupport::PumpUntil([] { Frame(0.016f); }, done,
                                      [] { return Tarqo::TimeAwaitHelper::RunningCount() > 0; });
    }
};

TEST_F(AssetMgrTest, RuntimeModeIsFalseOnlyInDevelop) {
    struct Case {
        AssetLoadMode mode;
        bool runtime;
    } cases[] = {{AssetLoadMode::Develop, false},
                 {AssetLoadMode::Local, true},
                 {AssetLoadMode::Build, true}};
    for (const auto& c : cases) {
        AssetComponentConfig::AssetLoadMode = c.mode;
        EXPECT_EQ(AssetMgr::RuntimeMode(), c.runtime);
    }
}

TEST_F(AssetMgrTest, UnloadReleasesWhatTheFacadeLoaded) {
    EXPECT_EQ(Text(AssetMgr::Load(kTitle)), "title text");
    EXPECT_EQ(Text(Await(AssetMgr::LoadAsync(kTitle))), "title text");
    EXPECT_EQ(Text(AssetMgr::Load<engine::TextAsset>(kTitle, std::string("Main"))), "title text");
    auto record = Record("Main", kTitle);
    auto dependency = Record("Main", "common");
    EXPECT_EQ(record->RefCount(), 3);  // one handler per facade load
    EXPECT_EQ(Info("Main")->UnLoadHandler.size(), 3u);
    EXPECT_EQ(AssetMgr::HeldHandlerCount(), 3u);

    engine::ScopedLogCapture log;
    AssetMgr::Unload(kTitle);
    EXPECT_FALSE(log->Contains("卸载没有找到这个资源的Handler"));
    EXPECT_EQ(record->RefCount(), 0);
    EXPECT_EQ(dependency->RefCount(), 0);
    EXPECT_TRUE(Info("Main")->UnLoadHandler.empty());
    EXPECT_EQ(AssetMgr::HeldHandlerCount(), 0u);
    EXPECT_FALSE(AssetComponent::PreUnLoadPool.empty());
    AssetMgr::RemoveUnusedAssets();
    EXPECT_TRUE(AssetComponent::PreUnLoadPool.empty());
    EXPECT_EQ(record->State(), LoadState::NoLoad);
}

TEST_F(AssetMgrTest, UnloadAlsoReleasesTheBundleManagersCachedLoad) {
    AssetComponent::Load(kTitle);  // cached, handler-less
    AssetMgr::Load(kTitle);
    EXPECT_EQ(Record("Main", kTitle)->RefCount(), 2);
    engine::ScopedLogCapture log;
    AssetMgr::Unload(kTitle, std::string(""));  // empty: the default package
    EXPECT_EQ(Record("Main", kTitle)->RefCount(), 0);
    EXPECT_TRUE(Info("Main")->AllAssetLoadHandler.empty());
    EXPECT_FALSE(log->Contains("卸载没有找到这个资源的Handler"));
}

TEST_F(AssetMgrTest, UnloadOfWhatWasNeverLoadedIsReported) {
    engine::ScopedLogCapture log;
    AssetMgr::Unload("Assets/Res/Never.txt");
    EXPECT_TRUE(log->Contains("卸载没有找到这个资源的Handler: Assets/Res/Never.txt"));
}

TEST_F(AssetMgrTest, BulkReleaseBeforeUnloadIsHarmless) {
    AssetMgr::Load(kTitle);
    AssetComponent::UnLoadAllAssets();
    EXPECT_EQ(Record("Main", kTitle)->RefCount(), 0);
    engine::ScopedLogCapture log;
    AssetMgr::Unload(kTitle);
    EXPECT_EQ(Record("Main", kTitle)->RefCount(), 0);
    EXPECT_TRUE(log->Texts(engine::LogType::Error).empty());
}

TEST_F(AssetMgrTest, EmptyPackageNameIsAPackageForLoads) {
    engine::ScopedLogCapture log;
    EXPECT_FALSE(AssetMgr::Load(kTitle, std::string("")));
    EXPECT_TRUE(log->Contains("分包没有初始化"));
    EXPECT_EQ(AssetMgr::HeldHandlerCount(), 0u);
}

TEST_F(AssetMgrTest, SceneLoadWithNoCallbacksActivatesAndEmptiesThePools) {
    AssetMgr::Load(kTitle);
    AssetMgr::Unload(kTitle);
    ASSERT_FALSE(AssetComponent::PreUnLoadPool.empty());
    AssetMgr::LoadSceneAsync("Assets/Scenes/Level.scene");
    ASSERT_TRUE(Until([] {
        return engine::SceneManager::GetSceneByPath("Assets/Scenes/Level.scene").isLoaded();
    }));
    ASSERT_TRUE(Until([] { return AssetComponent::PreUnLoadPool.empty(); }));
    EXPECT_TRUE(AssetComponent::TrueUnLoadPool.empty());
}

TEST_F(AssetMgrTest, SceneLoadReportsProgressThenOneAndFinishesOnce) {
    std::vector<float> progress;
    int finished = 0;
    AssetMgr::LoadSceneAsync(
        "Assets/Scenes/Level.scene", false, std::nullopt, [&](float p) { progress.push_back(p); },
        [&](engine::AsyncOperation& op) {
            ++finished;
            EXPECT_TRUE(op.isDone());
            EXPECT_EQ(progress.back(), 1.0f);
        });
    ASSERT_TRUE(Until([&] { return finished == 1; }));
    ASSERT_FALSE(progress.empty());
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_LT(progress[i], 0.9f);
    EXPECT_EQ(progress.back(), 1.0f);
    for (int i = 0; i < 5; ++i) Frame(0.016f);
    EXPECT_EQ(finished, 1);
}

TEST_F(AssetMgrTest, SceneThatCannotLoadRunsNoCallback) {
    engine::ScopedLogCapture log;
    int calls = 0;
    AssetMgr::LoadSceneAsync(
        "Assets/Scenes/Missing.scene", false, std::nullopt, [&](float) { ++calls; },
        [&](engine::AsyncOperation&) { ++calls; });
    for (int i = 0; i < 20; ++i) Frame(0.016f);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace Tarqo::testing
