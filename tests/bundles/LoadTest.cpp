// Asset and scene loads by path: cached and per-call, synchronous and asynchronous, with
// dependencies, groups and typed twins.
#include "platform/engine/debug.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "tests/bundles/BundleTestFixture.h"

namespace Tarqo::testing {
namespace {

class LoadTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        Install("Main");
        ASSERT_TRUE(Init("Main"));
    }
};

TEST_F(LoadTest, SynchronousCachedLoadTakesTheAssetsBundleAndItsDependencies) {
    auto asset = AssetComponent::Load("Assets/Res/UI/Title.txt");
    EXPECT_EQ(Text(asset), "title text");
    for (const char* key : {"Assets/Res/UI/Title.txt", "common", "deep"}) {
        auto r = Record("Main", key);
        EXPECT_EQ(r->State(), LoadState::Finish) << key;
        EXPECT_EQ(r->RefCount(), 1) << key;
    }
    // The same handler serves every later cached load of the path.
    EXPECT_EQ(AssetComponent::Load("Assets/Res/UI/Title.txt"), asset);
    EXPECT_EQ(Record("Main", "common")->RefCount(), 1);
    EXPECT_EQ(Info("Main")->AllAssetLoadHandler.size(), 1u);
}

TEST_F(LoadTest, TwoCachedAsyncLoadsShareOneReadAndCompleteInCallOrder) {
    std::vector<int> order;
    auto first = AssetComponent::LoadAsync("Assets/Res/Common/Shared.txt");
    auto second = AssetComponent::LoadAsync("Assets/Res/Common/Shared.txt");
    first.OnCompleted([&] { order.push_back(1); });
    second.OnCompleted([&] { order.push_back(2); });
    EXPECT_EQ(Record("Main", "Assets/Res/Common/Shared.txt")->State(), LoadState::Loading);
    auto b = Await(second);
    auto a = first.GetResult();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(a, b);
    EXPECT_EQ(Text(a), "shared text");
    EXPECT_EQ(Record("Main", "Assets/Res/Common/Shared.txt")->RefCount(), 1);
}

TEST_F(LoadTest, SynchronousLoadDuringACachedAsyncLoadForcesItToFinish) {
    auto pending = AssetComponent::LoadAsync("Assets/Res/UI/Title.txt");
    EXPECT_EQ(Record("Main", "common")->State(), LoadState::Loading);
    auto now = AssetComponent::Load("Assets/Res/UI/Title.txt");
    EXPECT_EQ(Text(now), "title text");
    EXPECT_EQ(Record("Main", "common")->State(), LoadState::Finish);
    EXPECT_EQ(Text(Await(pending)), "title text");
    EXPECT_EQ(Record("Main", "common")->RefCount(), 1);
    EXPECT_EQ(Record("Main", "common")->WaiterCount(), 0u);
}

TEST_F(LoadTest, ACachedLoadBetweenBundleAndAssetWaitsForTheAssetInsteadOfNothing) {
    auto starter = AssetComponent::LoadAsync("Assets/Res/Common/Shared.txt");
    auto handler = Info("Main")->AllAssetLoadHandler.at("Assets/Res/Common/Shared.txt");
    EXPECT_TRUE(Until([&] { return handler->LoadState == LoadState::Finish; }));
    ASSERT_EQ(handler->LoadState, LoadState::Finish);
    ASSERT_FALSE(starter.IsCompleted()) << "the asset request is still out";
    auto late = AssetComponent::LoadAsync("Assets/Res/Common/Shared.txt");
    EXPECT_FALSE(late.IsCompleted());
    auto now = AssetComponent::Load("Assets/Res/Common/Shared.txt");
    EXPECT_EQ(Text(now), "shared text");
    EXPECT_EQ(Await(late), now);
    EXPECT_EQ(Await(starter), now);
    EXPECT_EQ(
        Text(Await(Info("Main")->LoadAsync<engine::TextAsset>("Assets/Res/Common/Shared.txt"))),
        "shared text");
}

TEST_F(LoadTest, PerCallLoadsHaveTheirOwnHandlersAndShareRecords) {
    LoadHandlerRef h1, h2;
    auto a1 = AssetComponent::Load(h1, "Assets/Res/UI/Title.txt");
    auto a2 = AssetComponent::Load(h2, "Assets/Res/UI/Title.txt");
    ASSERT_TRUE(h1 && h2);
    EXPECT_NE(h1->UniqueId, h2->UniqueId);
    EXPECT_EQ(Record("Main", "common")->RefCount(), 2);
    AssetComponent::UnLoad(h1);
    EXPECT_EQ(Record("Main", "common")->RefCount(), 1);
    EXPECT_TRUE(engine::Object::IsAlive(a2));
    EXPECT_EQ(Text(a2), "title text");
}

TEST_F(LoadTest, PerCallAsyncLoadCallsCompletedBeforeTheAwaiterResumes) {
    std::vector<std::string> order;
    LoadHandlerRef handler;
    auto task = AssetComponent::LoadAsync(handler, "Assets/Res/Deep/Deep.bytes");
    ASSERT_TRUE(handler);
    handler->Completed([&](LoadHandler& h) { order.push_back("completed " + h.AssetPath); });
    task.OnCompleted([&] { order.push_back("resumed"); });
    auto asset = Await(task);
    EXPECT_EQ(order, (std::vector<std::string>{"completed Assets/Res/Deep/Deep.bytes", "resumed"}));
    auto bytes = std::dynamic_pointer_cast<engine::TextAsset>(asset);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->bytes().size(), 10u);
    // Subscribing once the asset is there runs at once.
    int late = 0;
    handler->Completed([&](LoadHandler&) { ++late; });
    EXPECT_EQ(late, 1);
}

TEST_F(LoadTest, GroupsWinOverFilesAndTheFirstMatchingKeyWins) {
    // A.txt also has a FileLogs record (ui.ab), but its path lies in the first group.
    EXPECT_EQ(Text(AssetComponent::Load("Assets/Res/Group/A.txt")), "group a");
    EXPECT_EQ(Record("Main", "Assets/Res/Group/")->RefCount(), 1);
    EXPECT_EQ(Record("Main", "Assets/Res/UI/Title.txt")->State(), LoadState::NoLoad);
    // The subfolder belongs to the first key in GroupLogs order, not to its own group.
    EXPECT_EQ(Text(AssetComponent::Load("Assets/Res/Group/Sub/B.txt")), "group b");
    EXPECT_EQ(Record("Main", "Assets/Res/Group/")->RefCount(), 2);
    EXPECT_EQ(Record("Main", "Assets/Res/Group/Sub/")->State(), LoadState::NoLoad);
    EXPECT_EQ(Record("Main", "common")->RefCount(), 2);
}

TEST_F(LoadTest, UnknownPathsAndPackagesLoadNothingAndSayWhy) {
    engine::ScopedLogCapture log;
    EXPECT_FALSE(AssetComponent::Load("Assets/None.txt"));
    EXPECT_TRUE(log->Contains("没有找到资源: Assets/None.txt"));
    EXPECT_FALSE(Await(AssetComponent::LoadAsync("Assets/None2.txt")));
    LoadHandlerRef h;
    EXPECT_FALSE(AssetComponent::Load(h, "Assets/Res/UI/Title.txt", "Nope"));
    EXPECT_FALSE(h);
    EXPECT_TRUE(log->Contains("Nope分包没有初始化"));
    std::shared_ptr<LoadSceneHandler> scene;
    auto done = AssetComponent::LoadSceneAsync(scene, "Assets/Scenes/Level.scene", "Nope");
    EXPECT_TRUE(done.IsCompleted());
    EXPECT_TRUE(scene);
    EXPECT_TRUE(AssetComponent::LoadShaderAsync("Unlit", "Nope").IsCompleted());
}

TEST_F(LoadTest, TypedLoadsAndTheTypeMismatchOfACachedLoad) {
    LoadHandlerRef h;
    const uint32_t before = HandlerIdHelper::GetUniqueId();
    auto typed = AssetComponent::Load<engine::TextAsset>(h, "Assets/Res/UI/Title.txt");
    EXPECT_EQ(h.id(), before + 1);  // exactly one handler id per call
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->text(), "title text");
    EXPECT_FALSE(AssetComponent::Load<engine::Shader>(h, "Assets/Res/UI/Title.txt"));
    auto viaTask =
        Await(AssetComponent::LoadAsync<engine::TextAsset>(h, "Assets/Res/Common/Shared.txt"));
    ASSERT_TRUE(viaTask);
    EXPECT_EQ(viaTask->text(), "shared text");

    ASSERT_TRUE(AssetComponent::Load("Assets/Res/Common/Shared.txt"));
    try {
        AssetComponent::Load<engine::Shader>("Assets/Res/Common/Shared.txt");
        ADD_FAILURE() << "expected a type mismatch";
    } catch (const runtime::ManagedError& e) {
        EXPECT_TRUE(e.exception()->IsA("System.InvalidCastException"));
    }
}

TEST_F(LoadTest, ScenesLoadTheirBundlesForTheEngineSceneLoader) {
    engine::ScopedLogCapture log;
    auto sync = AssetComponent::LoadScene("Assets/Scenes/Level.scene");
    ASSERT_TRUE(sync);
    EXPECT_TRUE(log->Contains("场景依赖的资源没有找到对应的类: nowhere"));
    EXPECT_TRUE(engine::AssetBundle::FindLoadedScene("Assets/Scenes/Level.scene"));
    EXPECT_EQ(Record("Main", "common")->RefCount(), 1);
    AssetComponent::UnLoad(sync);
    AssetComponent::ForceUnLoadAll();
    EXPECT_FALSE(engine::AssetBundle::FindLoadedScene("Level"));

    std::shared_ptr<LoadSceneHandler> handler;
    auto done = AssetComponent::LoadSceneAsync(handler, "Assets/Scenes/Level.scene");
    ASSERT_TRUE(handler);
    EXPECT_LT(handler->GetProgress(), 1.0f);
    Await(done);
    EXPECT_EQ(handler->GetProgress(), 1.0f);
    auto viaAwait = Await(AssetComponent::LoadSceneAsync(std::string("Assets/Scenes/Level.scene")));
    ASSERT_TRUE(viaAwait);
    EXPECT_TRUE(viaAwait->FileAssetBundle);
    EXPECT_EQ(Record("Main", "Assets/Scenes/Level.scene")->RefCount(), 2);
}

TEST_F(LoadTest, ABundledSceneOpensThroughTheEngineSceneLoadingSyncAndAsync) {
    AssetComponent::LoadScene("Assets/Scenes/Level.scene");
    auto scene = engine::SceneManager::LoadScene("Assets/Scenes/Level.scene");
    ASSERT_TRUE(scene.IsValid());
    ASSERT_EQ(scene.rootCount(), 1);
    EXPECT_EQ(scene.GetRootSceneObjects()[0]->name(), "LevelRoot");

    AssetComponent::UnLoadAllAssets();
    AssetComponent::ForceUnLoadAll();
    engine::ScopedLogCapture log;
    EXPECT_FALSE(engine::SceneManager::LoadSceneAsync("Level"));  // its bundle is gone

    std::shared_ptr<LoadSceneHandler> handler;
    Await(AssetComponent::LoadSceneAsync(handler, "Assets/Scenes/Level.scene"));
    auto op = engine::SceneManager::LoadSceneAsync("Level");
    ASSERT_TRUE(op);
    int loaded = 0;
    engine::SceneManager::sceneLoaded().Add([&](engine::Scene s, engine::SceneLoadMode) {
        ++loaded;
        EXPECT_EQ(s.GetRootSceneObjects()[0]->name(), "LevelRoot");
    });
    for (int i = 0; i < 20 && !op->isDone(); ++i) Frame(0.016f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(loaded, 1);
}

TEST_F(LoadTest, ShadersLoadFromThePackagesShaderBundle) {
    auto shader = AssetComponent::LoadShader("Unlit");
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->source(), "Shader \"Unlit\" {}");
    EXPECT_EQ(Await(AssetComponent::LoadShaderAsync("Unlit")), shader);
    EXPECT_FALSE(Await(AssetComponent::LoadShaderAsync("Missing")));
}

TEST_F(LoadTest, DevelopModeRefusesAssetLoadsButHandsOutAHandler) {
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Develop;
    engine::ScopedLogCapture log;
    LoadHandlerRef h;
    auto t = AssetComponent::LoadAsync(h, "Assets/Res/UI/Title.txt");
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_FALSE(t.GetResult());
    EXPECT_TRUE(h);
    EXPECT_TRUE(log->Contains(
        "加载资源: Assets/Res/UI/Title.txt 失败(资源加载Develop模式只能在编辑器下运行)"));
    EXPECT_TRUE(AssetComponent::LoadShaderAsync("Unlit").IsCompleted());
    EXPECT_FALSE(AssetComponent::LoadShader("Unlit"));
    AssetComponent::UnLoad(h);  // does nothing in Develop mode
    EXPECT_FALSE(h->UnloadFinish);
}

}  // namespace
}  // namespace Tarqo::testing
