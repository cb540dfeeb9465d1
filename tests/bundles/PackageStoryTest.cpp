// One package from the package builder through its whole life: registered from its manifests
// read through file addresses, assets and a scene loaded by path with their dependencies,
// released, and unloaded by the cycle.
#include "platform/engine/debug.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "tests/bundles/BundleTestFixture.h"

namespace Tarqo::testing {
namespace {

TEST_F(BundleTest, APackagesLifeFromRegistrationToTheUnloadCycle) {
    Install("Enc");
    AssetComponentConfig::DefaultBundlePackageName = "Enc";
    ASSERT_TRUE(Init("Enc", "k3y!"));
    auto info = AssetComponent::GetBundleRuntimeInfo(std::string("Enc"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->Encrypt);

    // Synchronous and asynchronous loads by path, through the package record too.
    LoadHandlerRef syncHandler, asyncHandler;
    auto title = info->Load(syncHandler, "Assets/Res/UI/Title.txt", false);
    EXPECT_EQ(Text(title), "title text");
    auto shared = Await(info->LoadAsync(asyncHandler, "Assets/Res/Common/Shared.txt", false));
    EXPECT_EQ(Text(shared), "shared text");
    EXPECT_EQ(Record("Enc", "common")->RefCount(), 1);  // Title's dependency
    EXPECT_EQ(Record("Enc", "Assets/Res/Common/Shared.txt")->RefCount(), 1);

    std::shared_ptr<LoadSceneHandler> sceneHandler;
    Await(info->LoadSceneAsync(sceneHandler, "Assets/Scenes/Level.scene"));
    auto scene = engine::SceneManager::LoadScene("Assets/Scenes/Level.scene");
    ASSERT_TRUE(scene.IsValid());
    EXPECT_EQ(scene.GetRootSceneObjects()[0]->name(), "LevelRoot");
    EXPECT_EQ(Record("Enc", "common")->RefCount(), 2);  // and the scene's

    // Everything released: five bundles wait for the cycle.
    AssetComponent::UnLoad(syncHandler);
    AssetComponent::UnLoad(asyncHandler);
    AssetComponent::UnLoad(sceneHandler);
    EXPECT_EQ(AssetComponent::PreUnLoadPool.size(), 5u);
    for (int i = 0; i < 10; ++i) Frame(0.5f);  // first cycle: moved to the true-unload pool
    EXPECT_EQ(AssetComponent::TrueUnLoadPool.size(), 5u);
    EXPECT_TRUE(engine::Object::IsAlive(title));
    for (int i = 0; i < 10; ++i) Frame(0.5f);  // second cycle: unloaded with their assets
    EXPECT_TRUE(AssetComponent::PreUnLoadPool.empty());
    EXPECT_FALSE(engine::Object::IsAlive(title));
    EXPECT_FALSE(engine::Object::IsAlive(shared));
    for (const auto& [key, record] : info->LoadFileDic)
        EXPECT_EQ(record->State(), LoadState::NoLoad) << key;
    EXPECT_FALSE(engine::AssetBundle::FindLoadedScene("Level"));

    AssetComponent::UnInitializeAll();
    engine::ScopedLogCapture log;
    EXPECT_FALSE(AssetComponent::GetBundleRuntimeInfo(std::string("Enc")));
    EXPECT_TRUE(log->Contains("初始化的分包里没有这个分包: Enc"));
}

}  // namespace
}  // namespace Tarqo::testing
