#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/core/InitQuarn.h"
#include "platform/engine/application.h"
#include "platform/engine/assets.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/number_text.h"
#include "services/binding/ClassBind.h"
#include "tests/support/playing_domain.h"

namespace {

using Quarn::Core::ClassBind;
using Quarn::Core::ClassData;
using Quarn::Core::ClassField;
using Kind = ClassField::FieldType;
using Texts = std::vector<std::string>;

// Errors as the framework log writes them.
std::string Err(const std::string& text) {
    return "<color=#db4259>[Quarn Error]</color> " + text;
}

class SetValTest : public testsupport::PlayingDomainTest<> {
protected:
    void SetUp() override {
        PlayingDomainTest::SetUp();
        auto stats = interp::TypeBuilder("Game", "Stats");
        for (auto [name, type] : std::vector<std::pair<std::string, std::string>>{
                 {"b", "System.Byte"},
                 {"i", "System.Int32"},
                 {"u", "System.UInt32"},
                 {"l", "System.Int64"},
                 {"f", "System.Single"},
                 {"d", "System.Double"},
                 {"m", "System.Decimal"},
                 {"mode", "Game.Mode"},
                 {"text", "System.String"},
                 {"flag", "System.Boolean"},
                 {"target", engine::ManagedTypeName("SceneObject")},
                 {"place", engine::ManagedTypeName("Transform")},
                 {"peer", "Game.Peer"},
                 {"icon", engine::ManagedTypeName("Sprite")},
                 {"raw", engine::ManagedTypeName("Object")}}) {
            stats.Field(name, type);
        }
        auto mode = interp::TypeBuilder("Game", "Mode").ValueType();
        auto peer = interp::TypeBuilder("Game", "Peer");
        auto subPeer = interp::TypeBuilder("Game", "SubPeer").Base("Game.Peer");
        auto other = interp::TypeBuilder("Game", "Other");
        domain->DefineTypes("Game", {stats, mode, peer, subPeer, other});
    }
    void TearDown() override {
        // A member holding its own scene object closes a cycle through the adaptor.
        for (auto& d : entries) {
            for (const char* f : {"target", "place", "peer", "icon", "raw"}) {
                Hot(*d)->SetField(f, nullptr);
            }
        }
        entries.clear();
        ClassBind::ResourceLoader() = nullptr;
        PlayingDomainTest::TearDown();
    }

    // A bound Game.Stats entry on a new object named "Holder".
    std::shared_ptr<ClassData> Bound(std::vector<ClassField> fields,
                                     std::shared_ptr<engine::SceneObject> go = nullptr) {
        if (!go) go = engine::SceneObject::Create("Holder");
        bind = go->AddComponent<ClassBind>();
        auto d = std::make_shared<ClassData>();
        d->classNamespace = "Game";
        d->className = "Stats";
        d->fields = FieldsOf(std::move(fields));
        EXPECT_NE(bind->AddClass(*d), nullptr);
        entries.push_back(d);
        return d;
    }
    static Quarn::Core::FieldList FieldsOf(std::vector<ClassField> fields) {
        Quarn::Core::FieldList out;
        for (auto& f : fields) out.push_back(std::move(f));
        return out;
    }
    static interp::InstancePtr Hot(const ClassData& d) {
        return dynamic_cast<interp::IAdaptor*>(d.ClrInstance.get())->HotInstance();
    }
    static std::string Text(const ClassData& d, const char* field) {
        return runtime::TextOf(Hot(d)->GetField(field));
    }
    static std::shared_ptr<engine::Object> Engine(const ClassData& d, const char* field) {
        return engine::FromManaged(Hot(d)->GetField(field));
    }

    std::shared_ptr<ClassBind> bind;
    std::vector<std::shared_ptr<ClassData>> entries;
};

TEST_F(SetValTest, NumbersParseByMemberTypeAndABadFieldSkipsOnlyItself) {
    engine::ScopedLogCapture log;
    auto d = Bound({{Kind::Number, "i", "abc", nullptr},
                    {Kind::Number, "b", "300", nullptr},
                    {Kind::Number, "mode", "1", nullptr},
                    {Kind::Number, "missing", "1", nullptr},
                    {Kind::NotSupported, "text", "never", nullptr},
                    {Kind::String, "i", "not a number", nullptr},
                    {Kind::String, "missing", "x", nullptr},
                    {Kind::Number, "b", "200", nullptr},
                    {Kind::Number, "i", "-42", nullptr},
                    {Kind::Number, "u", "4000000000", nullptr},
                    {Kind::Number, "l", "-9000000000", nullptr},
                    {Kind::Number, "f", "1.5", nullptr},
                    {Kind::Number, "d", "2.25", nullptr},
                    {Kind::Number, "m", "1.50", nullptr},
                    {Kind::Number, "u", "-1", nullptr}});
    auto before = Hot(*d)->GetField("mode");
    bind->SetVal(*d);
    EXPECT_TRUE(d->BoundData);
    EXPECT_EQ(Text(*d, "b"), "200");
    EXPECT_EQ(Text(*d, "i"), "-42");
    EXPECT_EQ(Text(*d, "u"), "4000000000");  // the later bad text leaves it alone
    EXPECT_EQ(Text(*d, "l"), "-9000000000");
    EXPECT_EQ(Text(*d, "f"), "1.5");
    EXPECT_EQ(Text(*d, "d"), "2.25");
    const auto* m = interp::UnboxValue<runtime::Decimal>(Hot(*d)->GetField("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ToString(), "1.50");
    EXPECT_EQ(Hot(*d)->GetField("mode"), before);
    EXPECT_EQ(Hot(*d)->GetField("text"), nullptr);

    // Texts that do not parse and values that cannot be set are reported; the enum and the
    // missing member are silently not numbers.
    auto errors = log->Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 5u);
    for (auto [i, head] : std::vector<std::pair<int, std::string>>{
             {0, "i获取值abc出错："},
             {1, "b获取值300出错："},
             {2, "i赋值出错："},
             {3, "missing赋值出错：Object reference not set to an instance of an object.，已跳过"},
             {4, "u获取值-1出错："}}) {
        EXPECT_NE(errors[i].find("自动绑定Holder出错：Game.Stats." + head), std::string::npos)
            << errors[i];
    }
    EXPECT_NE(errors[0].find("，已跳过,"), std::string::npos) << errors[0];
}

TEST_F(SetValTest, FlagsAreTrueOnlyForTrueInAnyCase) {
    struct Case {
        const char* text;
        bool expected;
        const char* kept;
    };
    for (const Case& c :
         {Case{"TRUE", true, "true"}, Case{"tRuE", true, "true"}, Case{"False", false, "false"},
          Case{"", false, ""}, Case{"yes", false, "yes"}, Case{" true", false, " true"}}) {
        auto d = Bound({{Kind::Bool, "flag", c.text, nullptr}});
        bind->SetVal(*d);
        EXPECT_TRUE(d->BoundData) << c.text;
        EXPECT_EQ(runtime::Unbox<bool>(Hot(*d)->GetField("flag")), c.expected) << c.text;
        EXPECT_EQ(d->fields[0].value, c.kept);
    }
}

TEST_F(SetValTest, SceneObjectsBySelfNamePathAndHiddenChild) {
    auto root = engine::SceneObject::Create("Root");
    auto mid = engine::SceneObject::Create("Mid");
    mid->transform()->SetParent(root->transform());
    auto leaf = engine::SceneObject::Create("Leaf");
    leaf->transform()->SetParent(mid->transform());
    leaf->SetActive(false);
    auto chosen = engine::SceneObject::Create("Chosen");

    auto self = engine::SceneObject::Create("Holder");
    auto d = Bound({{Kind::SceneObject, "target", "${this}", nullptr}}, self);
    bind->SetVal(*d);
    EXPECT_EQ(Engine(*d, "target"), self);

    d = Bound({{Kind::SceneObject, "target", "Mid", nullptr}});
    bind->SetVal(*d);
    EXPECT_EQ(Engine(*d, "target"), mid);

    d = Bound({{Kind::SceneObject, "target", "Root/Mid/Leaf", nullptr}});
    bind->SetVal(*d);
    EXPECT_EQ(Engine(*d, "target"), leaf);

    d = Bound({{Kind::SceneObject, "target", "Nowhere", chosen}});
    bind->SetVal(*d);
    EXPECT_EQ(Engine(*d, "target"), chosen);
}

TEST_F(SetValTest, MissingSceneObjectIsReportedWithItsParentAndSkipped) {
    auto parent = engine::SceneObject::Create("Panel");
    auto holder = engine::SceneObject::Create("Holder");
    holder->transform()->SetParent(parent->transform());
    struct Case {
        std::shared_ptr<engine::SceneObject> on;
        const char* value;
        const char* where;
    };
    for (const Case& c :
         {Case{holder, "Nowhere", "Panel/Holder"}, Case{holder, "Panel/Nothing", "Panel/Holder"},
          Case{nullptr, "Ghost/Child", "Holder"}}) {
        engine::ScopedLogCapture log;
        auto d = Bound({{Kind::SceneObject, "target", c.value, nullptr},
                        {Kind::EngineComponent, "place", c.value, nullptr},
                        {Kind::String, "text", "after", nullptr}},
                       c.on);
        bind->SetVal(*d);
        EXPECT_EQ(Hot(*d)->GetField("target"), nullptr);
        EXPECT_EQ(Hot(*d)->GetField("place"), nullptr);
        EXPECT_EQ(Text(*d, "text"), "after");
        const std::string head = std::string("自动绑定") + c.where + "出错：";
        EXPECT_EQ(log->Texts(engine::LogType::Error),
                  (Texts{Err(head + "target对象被隐藏或不存在，无法获取，已跳过"),
                         Err(head + "place对象被隐藏或不存在，无法获取，已跳过")}));
    }
}

TEST_F(SetValTest, ComponentsOfHostAndInterpretedTypes) {
    auto target = engine::SceneObject::Create("Target");
    auto peers = target->AddComponent<ClassBind>();
    ClassData otherEntry, subEntry;
    otherEntry.classNamespace = subEntry.classNamespace = "Game";
    otherEntry.className = "Other";
    subEntry.className = "SubPeer";
    ASSERT_NE(peers->AddClass(otherEntry), nullptr);
    auto subPeer = peers->AddClass(subEntry);
    ASSERT_NE(subPeer, nullptr);

    engine::ScopedLogCapture log;
    auto d = Bound({{Kind::EngineComponent, "place", "Target.Transform", nullptr},
                    {Kind::EngineComponent, "peer", "Target", nullptr},
                    {Kind::EngineComponent, "nothing", "Target", nullptr}});
    bind->SetVal(*d);
    EXPECT_EQ(Engine(*d, "place"), target->transform());
    EXPECT_EQ(d->fields[0].value, "Target");
    // The first adaptor whose instance fits the member's type, a subtype here.
    EXPECT_EQ(interp::AsInstance(Hot(*d)->GetField("peer")), subPeer);
    EXPECT_EQ(log->Texts(engine::LogType::Error),
              (Texts{Err("自动绑定Holder出错：Game.Stats.nothing赋值出错：nothing不存在"),
                     Err("Holder")}));

    // A scene object chosen in the editor wins over the text, which then stays as it is.
    auto elsewhere = engine::SceneObject::Create("Elsewhere");
    d = Bound({{Kind::EngineComponent, "place", "Target.Transform", elsewhere},
               {Kind::EngineComponent, "peer", "Elsewhere", nullptr}});
    bind->SetVal(*d);
    EXPECT_EQ(Engine(*d, "place"), elsewhere->transform());
    EXPECT_EQ(d->fields[0].value, "Target.Transform");
    EXPECT_EQ(Hot(*d)->GetField("peer"), nullptr);
}

TEST_F(SetValTest, HotUpdateAssetsAndSpritesFromTextures) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                'I',  'H', 'D', 'R', 0,    0,    0,    64,   0, 0, 0, 32};
    auto texture = std::make_shared<engine::Texture2D>("icon", png);
    std::vector<std::string> asked;
    ClassBind::ResourceLoader() = [&](const std::string& path) -> std::shared_ptr<engine::Object> {
        asked.push_back(path);
        return path == "UI/icon.png" ? texture : nullptr;
    };
    auto d = Bound({{Kind::HotUpdateResource, "icon", "UI/icon.png", nullptr},
                    {Kind::HotUpdateResource, "raw", "UI/icon.png", nullptr}});
    bind->SetVal(*d);
    EXPECT_EQ(asked, (Texts{"UI/icon.png", "UI/icon.png"}));
    auto sprite = std::dynamic_pointer_cast<engine::Sprite>(Engine(*d, "icon"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture, texture);
    EXPECT_EQ(sprite->rect, (engine::Rect{0, 0, 64, 32}));
    EXPECT_EQ(sprite->pivot, (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(sprite->pixelsPerUnit, 100.0f);
    EXPECT_EQ(Engine(*d, "raw"), texture);  // only sprite members get a sprite

    // A missing asset is still a value: the member is cleared and the entry counts as bound.
    d->fields = FieldsOf({{Kind::HotUpdateResource, "icon", "UI/missing.png", nullptr}});
    bind->SetVal(*d);
    EXPECT_TRUE(d->BoundData);
    EXPECT_EQ(Hot(*d)->GetField("icon"), nullptr);
}

TEST_F(SetValTest, EntryWithoutInstanceOrValuesStaysUnbound) {
    engine::ScopedLogCapture log;
    auto holder = engine::SceneObject::Create("Holder")->AddComponent<ClassBind>();
    ClassData missing;
    missing.className = "Missing";
    missing.BoundData = true;
    missing.fields = FieldsOf({{Kind::String, "text", "x", nullptr}});
    holder->SetVal(missing);
    EXPECT_FALSE(missing.BoundData);
    EXPECT_TRUE(log->Texts(engine::LogType::Error).empty());

    auto d =
        Bound({{Kind::NotSupported, "text", "x", nullptr}, {Kind::Number, "mode", "1", nullptr}});
    d->BoundData = true;
    bind->SetVal(*d);
    EXPECT_FALSE(d->BoundData);
}

}  // namespace
