#include "services/binding/ClassBindMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/InitQuarn.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/scene_manager.h"
#include "services/core/LifeCycleMgr.h"
#include "services/core/Tools.h"
#include "tests/support/playing_domain.h"

namespace {

using Quarn::Core::ClassBind;
using Quarn::Core::ClassBindMgr;
using Quarn::Core::ClassData;
using Quarn::Core::ClassField;
using Calls = std::vector<std::string>;

class ClassBindMgrTest : public testsupport::PlayingDomainTest<> {
protected:
    void SetUp() override {
        PlayingDomainTest::SetUp();
        auto item = interp::TypeBuilder("Game", "Item").Field("other", "Game.Item");
        // What an instance sees when it wakes: whether its value is assigned already.
        item.Method(
            "Awake", {}, "System.Void", false, interp::MakeBody([this](interp::Invocation& call) {
                auto self = call.ThisInstance();
                calls.push_back(self && self->GetField("other") ? "awake bound" : "awake unbound");
                return runtime::Object();
            }));
        domain->DefineTypes("Game", {item});
        ClassBind::RegisterSceneType();
    }
    void TearDown() override {
        if (auto mgr = ClassBindMgr::instance()) engine::Object::DestroyImmediate(mgr);
        for (auto& d : entries) {
            auto* a = dynamic_cast<interp::IAdaptor*>(d->ClrInstance.get());
            if (a && a->HotInstance()) a->HotInstance()->SetField("other", nullptr);
        }
        entries.clear();
        PlayingDomainTest::TearDown();
    }

    // An object with a ClassBind of one Game.Item entry whose "other" names an object's Item.
    std::shared_ptr<ClassBind> Holder(const std::string& name, const std::string& other) {
        auto bind = engine::SceneObject::Create(name)->AddComponent<ClassBind>();
        auto d = std::make_shared<ClassData>();
        d->classNamespace = "Game";
        d->className = "Item";
        d->fields.push_back(
            ClassField{ClassField::FieldType::EngineComponent, "other", other, nullptr});
        bind->scriptsToBind = {nullptr, d};
        entries.push_back(d);
        return bind;
    }
    Calls Take() { return std::exchange(calls, {}); }

    std::vector<std::shared_ptr<ClassData>> entries;
    Calls calls;
};

TEST_F(ClassBindMgrTest, PassesRunForAllComponentsBeforeTheNext) {
    // Each names the other's instance, so both must exist before either gets its value, and both
    // values are in place before either wakes.
    auto a = Holder("A", "B");
    auto b = Holder("B", "A");
    ClassBindMgr::Instantiate();
    auto mgr = ClassBindMgr::instance();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->sceneObject()->name(), "ClassBindMgr");
    EXPECT_EQ(Take(), (Calls{"awake bound", "awake bound"}));
    for (auto& d : entries) {
        EXPECT_TRUE(d->Added && d->BoundData && d->Activated);
    }
    EXPECT_EQ(ClassBindMgr::Cbs.size(), 2u);
    EXPECT_EQ(ClassBindMgr::LoadedScenes.count(engine::SceneManager::GetActiveScene()), 1u);

    // Once is enough; a second manager disappears without binding or subscribing.
    ClassBindMgr::Instantiate();
    EXPECT_EQ(ClassBindMgr::instance(), mgr);
    const auto listeners = engine::SceneManager::sceneLoaded().Count();
    Holder("C", "A");
    auto second = engine::SceneObject::Create("Another")->AddComponent<ClassBindMgr>();
    EXPECT_FALSE(engine::Object::IsAlive(second.get()));
    EXPECT_EQ(engine::SceneManager::sceneLoaded().Count(), listeners);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_FALSE(entries.back()->Added);
}

TEST_F(ClassBindMgrTest, AdditiveSceneIsSearchedAndBoundOnLoad) {
    ClassBindMgr::Instantiate();
    engine::SceneManager::AddScene("Assets/Scenes/Extra.scene", R"({"objects": [
        {"name": "Root", "children": [{"name": "Hidden", "active": false, "components": [
          {"type": "Quarn.Core.ClassBind", "fields": {"scriptsToBind": [
            {"classNamespace": "Game", "className": "Item"}]}}]}]}]})");
    auto scene = engine::SceneManager::LoadScene("Extra", engine::SceneLoadMode::Additive);
    ASSERT_TRUE(scene.IsValid());
    EXPECT_EQ(ClassBindMgr::LoadedScenes.count(scene), 1u);
    // Found on an inactive object and bound.
    ASSERT_EQ(ClassBindMgr::Cbs.size(), 1u);
    auto hidden = ClassBindMgr::Cbs[0]->sceneObject();
    EXPECT_EQ(hidden->name(), "Hidden");
    const auto& entry = *ClassBindMgr::Cbs[0]->scriptsToBind[0];
    EXPECT_TRUE(entry.Added && entry.Activated);

    engine::SceneManager::UnloadSceneAsync(scene);
    engine::Engine::Tick(0.02f);
    EXPECT_EQ(ClassBindMgr::LoadedScenes.count(scene), 0u);
    EXPECT_EQ(ClassBindMgr::LoadedScenes.size(), 1u);
}

TEST_F(ClassBindMgrTest, BindSelfBindsOnlyComponentsNotFoundBefore) {
    auto known = Holder("Known", "Known");
    known->scriptsToBind[1]->activeAfter = false;  // stays unwoken, so a second bind would show
    ClassBindMgr::Instantiate();
    Take();
    known->scriptsToBind[1]->BoundData = false;
    known->BindSelf();
    EXPECT_FALSE(known->scriptsToBind[1]->BoundData);

    auto later = Holder("Later", "Known");
    later->BindSelf();
    EXPECT_EQ(Take(), Calls{"awake bound"});
    EXPECT_TRUE(entries.back()->Activated);
    EXPECT_EQ(ClassBindMgr::Cbs.size(), 1u);  // not added
}

TEST_F(ClassBindMgrTest, DestroyingTheManagerForgetsItsScenesAndComponents) {
    Holder("A", "A");
    ClassBindMgr::Instantiate();
    const auto listeners = engine::SceneManager::sceneLoaded().Count();
    engine::Object::DestroyImmediate(ClassBindMgr::instance());
    EXPECT_EQ(ClassBindMgr::instance(), nullptr);
    EXPECT_TRUE(ClassBindMgr::LoadedScenes.empty());
    EXPECT_TRUE(ClassBindMgr::Cbs.empty());
    EXPECT_EQ(engine::SceneManager::sceneLoaded().Count(), listeners - 1);
}

TEST_F(ClassBindMgrTest, OutsidePlayTheSearchWalksTheActiveScene) {
    auto a = Holder("A", "A");
    auto child = Holder("Child", "A");
    child->sceneObject()->transform()->SetParent(a->sceneObject()->transform());
    child->sceneObject()->SetActive(false);
    engine::Application::isPlaying(false);
    auto found = Quarn::Core::Tools::FindObjectsOfTypeAll<ClassBind>();
    EXPECT_EQ(found, (std::vector<std::shared_ptr<ClassBind>>{a, child}));
    engine::Application::isPlaying(true);
    EXPECT_TRUE(Quarn::Core::Tools::FindObjectsOfTypeAll<ClassBind>().empty());  // no manager yet
}

}  // namespace
