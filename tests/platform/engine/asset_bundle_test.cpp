// The bundle container and engine asset bundles: creation, asset loads, unload.
#include "platform/engine/asset_bundle.h"
#include "platform/engine/scene_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/asset_bundle_format.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"

namespace engine {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(BundleFormat, WriteThenReadGivesTheEntriesBack) {
    std::vector<BundleAssetEntry> in = {
        {BundleAssetKind::Text, "Assets/a.txt", Bytes("hello")},
        {BundleAssetKind::Bytes, "Assets/b.bytes", {0, 1, 2, 255}},
        {BundleAssetKind::Scene, "Assets/Scenes/S.scene", Bytes("{}")},
        {BundleAssetKind::Texture, "Assets/t.png", {}},
    };
    auto out = BundleFormat::Read(BundleFormat::Write(in));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ((*out)[i].kind, in[i].kind);
        EXPECT_EQ((*out)[i].name, in[i].name);
        EXPECT_EQ((*out)[i].data, in[i].data);
    }
}

TEST(BundleFormat, RejectsDamagedContainers) {
    auto good = BundleFormat::Write(
        {{BundleAssetKind::Text, "a", Bytes("xyz")}, {BundleAssetKind::Text, "b", Bytes("q")}});
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(BundleFormat::Read(cut)) << n;
    }
    auto trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(BundleFormat::Read(trailing));
    auto badMagic = good;
    badMagic[0] = 'X';
    EXPECT_FALSE(BundleFormat::Read(badMagic));
    auto badKind = good;
    badKind[12] = 9;
    std::string why;
    EXPECT_FALSE(BundleFormat::Read(badKind, &why));
    EXPECT_EQ(why, "unknown asset kind");
    auto dup =
        BundleFormat::Write({{BundleAssetKind::Text, "a", {}}, {BundleAssetKind::Text, "a", {}}});
    EXPECT_FALSE(BundleFormat::Read(dup, &why));
    EXPECT_EQ(why, "duplicate asset name");
    // A forged count far beyond the data is refused before anything is reserved.
    auto forged = good;
    forged[8] = forged[9] = forged[10] = forged[11] = 0xFF;
    EXPECT_FALSE(BundleFormat::Read(forged));
}

class AssetBundleTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override {
        AssetBundle::UnloadAllAssetBundles(true);
        Engine::Reset();
    }
    static std::vector<uint8_t> Sample() {
        std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    0,    4,    0, 0, 0, 2};
        return BundleFormat::Write({
            {BundleAssetKind::Text, "Assets/Res/Hello.txt", Bytes("\xEF\xBB\xBFhi")},
            {BundleAssetKind::Bytes, "Assets/Res/Data.bytes", {1, 2, 3}},
            {BundleAssetKind::Shader, "Assets/Res/Unlit.shader", Bytes("shader src")},
            {BundleAssetKind::Texture, "Assets/Res/Icon.png", png},
            {BundleAssetKind::Template, "Assets/Res/Cube.template", Bytes("{\"name\":\"Cube\"}")},
            {BundleAssetKind::Scene, "Assets/Scenes/Level.scene", Bytes("{\"objects\":[]}")},
        });
    }
};

TEST_F(AssetBundleTest, LoadsAssetsByPathNameAndTypeSynchronously) {
    auto bundle = AssetBundle::LoadFromMemory(Sample());
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadAsset<TextAsset>("Assets/Res/Hello.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hi");
    EXPECT_EQ(text->name(), "Hello");
    // Same object by case-folded path and by file name, with or without extension.
    EXPECT_EQ(bundle->LoadAsset("assets/res/hello.txt"), text);
    EXPECT_EQ(bundle->LoadAsset("Hello"), text);
    EXPECT_EQ(bundle->LoadAsset("Hello.txt"), text);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Data")->bytes(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(bundle->LoadAsset<Shader>("Unlit")->source(), "shader src");
    auto icon = bundle->LoadAsset<Texture2D>("Icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width(), 4);
    EXPECT_EQ(icon->height(), 2);
    // A template loads as a template object, outside every scene.
    auto cube = bundle->LoadAsset<SceneObject>("Cube");
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->name(), "Cube");
    EXPECT_TRUE(cube->isTemplate());
    // Wrong type, unknown names and scenes give null.
    EXPECT_FALSE(bundle->LoadAsset<Shader>("Hello"));
    EXPECT_FALSE(bundle->LoadAsset("Nope"));
    EXPECT_FALSE(bundle->LoadAsset("Assets/Scenes/Level.scene"));
    EXPECT_EQ(bundle->GetAllScenePaths(), (std::vector<std::string>{"Assets/Scenes/Level.scene"}));
    EXPECT_TRUE(bundle->isStreamedSceneAssetBundle());
}

TEST_F(AssetBundleTest, InvalidBytesGiveNoBundleWithAnError) {
    ScopedLogCapture log;
    EXPECT_FALSE(AssetBundle::LoadFromMemory(Bytes("not a bundle")));
    EXPECT_TRUE(log->Contains("Failed to read data for the AssetBundle"));
    auto request = AssetBundle::LoadFromMemoryAsync(Bytes("junk"));
    bool done = false;
    request->completed([&](AsyncOperation&) { done = true; });
    Engine::Tick(0.016f);
    EXPECT_TRUE(done);
    EXPECT_FALSE(request->assetBundle());
}

TEST_F(AssetBundleTest, AsyncCreationCompletesInTheFrameOrWhenForced) {
    auto request = AssetBundle::LoadFromMemoryAsync(Sample());
    int completions = 0;
    request->completed([&](AsyncOperation&) { ++completions; });
    EXPECT_FALSE(request->isDone());
    Engine::Tick(0.016f);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(request->assetBundle());

    // Reading the bundle early creates it at once; the event still comes in the frame.
    auto forced = AssetBundle::LoadFromMemoryAsync(Sample());
    int forcedCompletions = 0;
    forced->completed([&](AsyncOperation&) { ++forcedCompletions; });
    auto bundle = forced->assetBundle();
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(forced->isDone());
    EXPECT_EQ(forcedCompletions, 0);
    Engine::Tick(0.016f);
    EXPECT_EQ(forcedCompletions, 1);
    EXPECT_EQ(forced->assetBundle(), bundle);
}

TEST_F(AssetBundleTest, AsyncAssetLoadsUntypedAndTyped) {
    auto bundle = AssetBundle::LoadFromMemory(Sample());
    auto any = bundle->LoadAssetAsync("Hello");
    auto typed = bundle->LoadAssetAsync<Shader>("Unlit");
    auto mismatch = bundle->LoadAssetAsync<Shader>("Hello");
    int done = 0;
    for (auto& r : {any, typed, mismatch}) r->completed([&](AsyncOperation&) { ++done; });
    Engine::Tick(0.016f);
    EXPECT_EQ(done, 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<TextAsset>(any->asset()));
    EXPECT_TRUE(std::dynamic_pointer_cast<Shader>(typed->asset()));
    EXPECT_FALSE(mismatch->asset());
}

TEST_F(AssetBundleTest, UnloadWithAndWithoutItsAssets) {
    auto keep = AssetBundle::LoadFromMemory(Sample());
    auto kept = keep->LoadAsset("Hello");
    keep->Unload(false);
    EXPECT_TRUE(Object::IsAlive(kept));
    {
        ScopedLogCapture log;
        EXPECT_FALSE(keep->LoadAsset("Hello"));
        EXPECT_TRUE(log->Contains("unloaded"));
    }

    auto drop = AssetBundle::LoadFromMemory(Sample());
    auto dropped = drop->LoadAsset("Hello");
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
    drop->Unload(true);
    EXPECT_FALSE(Object::IsAlive(dropped));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, ScenesOfLoadedBundlesAreFoundByPathOrName) {
    EXPECT_FALSE(AssetBundle::FindLoadedScene("Level"));
    auto bundle = AssetBundle::LoadFromMemory(Sample());
    std::string path;
    auto doc = AssetBundle::FindLoadedScene("Level", &path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(*doc, "{\"objects\":[]}");
    EXPECT_EQ(path, "Assets/Scenes/Level.scene");
    EXPECT_TRUE(AssetBundle::FindLoadedScene("Assets/Scenes/Level.scene"));
    bundle->Unload(false);
    EXPECT_FALSE(AssetBundle::FindLoadedScene("Level"));
}

}  // namespace
}  // namespace engine
