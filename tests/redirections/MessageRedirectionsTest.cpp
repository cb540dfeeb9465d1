#include "redirections/MessageRedirections.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/core/InitQuarn.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"
#include "services/core/Tools.h"
#include "tests/support/hot_adaptor.h"
#include "tests/support/playing_domain.h"
#include "tests/support/slot_calls.h"
#include "tests/support/thrown.h"

namespace {

using interp::Slot;
namespace Messages = Quarn::Core::MessageRedirections;

using testsupport::ThrownType;

// Everything that received a message, in order.
std::vector<std::string> g_received;

// A native script: records the messages the engine delivers to it.
class NativeScript : public engine::ScriptBehaviour {
public:
    std::string TypeName() const override { return "NativeScript"; }
    bool ReceiveMessage(std::string_view name, const engine::MessageArgs& args) override {
        if (name != "Hit") return false;
        std::string text = "native " + sceneObject()->name() + " Hit";
        if (!args.empty()) {
            if (auto* v = std::get_if<runtime::Object>(&args[0]))
                text += "(" + runtime::TextOf(*v) + ")";
        }
        g_received.push_back(text);
        return true;
    }
};

// Host scene object and component types whose message methods are redirected, and interpreted
// scripts: Game.Listener records its "Hit" and "Hit(value)"; Game.Faulty throws from "Hit".
class MessageRedirectionTest : public testsupport::PlayingDomainTest<> {
protected:
    MessageRedirectionTest() : PlayingDomainTest({.playing = false, .lifeCycle = false}) {}
    void SetUp() override {
        PlayingDomainTest::SetUp();
        Quarn::Core::Tools::ResetForTests();
        g_received.clear();
        const std::string text = "System.String", object = "System.Object",
                          options = engine::ManagedTypeName("SendOptions");
        for (const char* typeName : {"SceneObject", "Component"}) {
            auto type = interp::HostType::Create(engine::ManagedTypeName(typeName));
            for (const char* name : {"SendMessage", "SendMessageUpwards", "BroadcastMessage"}) {
                std::vector<std::vector<std::string>> forms{
                    {text}, {text, object}, {text, options}, {text, object, options}};
                for (size_t f = 0; f < forms.size(); ++f) {
                    std::vector<interp::Parameter> ps;
                    for (const auto& p : forms[f]) ps.push_back({"p", p});
                    methods[std::string(typeName) + "." + name + "_" + std::to_string(f + 1)] =
                        type->AddMethod({.name = name, .parameters = ps});
                }
            }
            domain->RegisterHostType(type);
        }
        // Interpreted behaviours have the engine's behaviour as base.
        const std::string behaviour = engine::ManagedTypeName("ScriptBehaviour");
        auto record = [](const char* what) {
            return interp::MakeBody([what](interp::Invocation& call) -> runtime::Object {
                auto self = call.ThisInstance();
                std::string line =
                    std::string(what) + " " + runtime::TextOf(self->GetField("tag")) + " Hit";
                if (!call.Args().empty()) line += "(" + runtime::TextOf(call.Arg(0)) + ")";
                g_received.push_back(line);
                return nullptr;
            });
        };
        domain->DefineTypes(
            "Game", {interp::TypeBuilder("Game", "Listener")
                         .Base(behaviour)
                         .Field("tag", "System.String")
                         .Method("Hit", {}, "System.Void", false, record("hot"))
                         .Method("Hit", {"System.Object"}, "System.Void", false, record("hot")),
                     interp::TypeBuilder("Game", "Faulty")
                         .Base(behaviour)
                         .Method("Hit", {}, "System.Void", false,
                                 interp::MakeBody([](interp::Invocation&) -> runtime::Object {
                                     runtime::Throw("System.InvalidOperationException",
                                                    "broken script");
                                 })),
                     interp::TypeBuilder("Game", "Data"),
                     interp::TypeBuilder("Game", "Caller").Method("Run", {}, "System.Void", true)});
        EXPECT_EQ(Messages::Register(*domain), 24);
        EXPECT_EQ(Messages::Register(*domain), 0);  // the first handler stays
    }
    void TearDown() override {
        made.Release();
        Quarn::Core::Tools::ResetForTests();
        PlayingDomainTest::TearDown();
    }

    // A scene object with a native script and an interpreted script of the type.
    std::shared_ptr<engine::SceneObject> Make(const std::string& name,
                                              const std::shared_ptr<engine::SceneObject>& parent,
                                              const std::string& type = "Game.Listener") {
        auto go = engine::SceneObject::Create(name);
        if (parent) go->transform()->SetParent(parent->transform());
        go->AddComponent<NativeScript>();
        auto instance = domain->Instantiate(type);
        if (type == "Game.Listener") instance->SetField("tag", runtime::Box(name));
        made.Add(go, instance);
        return go;
    }

    // Calls the redirected method from an interpreted method, as interpreted code would; checks
    // that exactly the operands are popped.
    void Send(const std::string& method, const runtime::Object& receiver, const char* name,
              const runtime::Object& value = nullptr,
              engine::SendOptions options = engine::SendOptions::ReceiverOptional) {
        testsupport::RunInterpreted(*domain, "Game.Caller", "Run", [&](interp::Interpreter& intp) {
            const auto& m = *methods.at(method);
            testsupport::SlotCall call(intp);
            call.Object(receiver).Object(runtime::Box(std::string(name)));
            if (m.ParameterCount() == 3 || m.Parameters().back().typeName == "System.Object") {
                call.Object(value);
            }
            if (m.Parameters().back().typeName != "System.Object" && m.ParameterCount() > 1) {
                call.Int(static_cast<int>(options));
            }
            call.NoResult(m, method);
        });
    }

    std::map<std::string, interp::IMethodPtr> methods;
    testsupport::HotAdaptors made;
};

using Lines = std::vector<std::string>;

TEST_F(MessageRedirectionTest, EachKindReachesInterpretedThenNativeScriptsInItsOrder) {
    auto root = Make("root", nullptr);
    auto child = Make("child", root);
    auto leaf = Make("leaf", child);
    auto other = Make("other", root);
    struct Case {
        std::string method;
        std::shared_ptr<engine::SceneObject> target;
        Lines expected;
    };
    std::vector<Case> cases{
        {"SendMessage_1", child, {"hot child Hit", "native child Hit"}},
        {"SendMessage_2", child, {"hot child Hit(v)", "hot child Hit", "native child Hit(v)"}},
        {"SendMessage_3", child, {"hot child Hit", "native child Hit"}},
        {"SendMessage_4", child, {"hot child Hit(v)", "hot child Hit", "native child Hit(v)"}},
        {"SendMessageUpwards_1",
         leaf,
         {"hot leaf Hit", "native leaf Hit", "native child Hit", "native root Hit", "hot child Hit",
          "hot root Hit"}},
        {"SendMessageUpwards_4",
         leaf,
         {"hot leaf Hit(v)", "hot leaf Hit", "native leaf Hit(v)", "native child Hit(v)",
          "native root Hit(v)", "hot child Hit(v)", "hot child Hit", "hot root Hit(v)",
          "hot root Hit"}},
        {"SendMessageUpwards_2", root, {"hot root Hit(v)", "hot root Hit", "native root Hit(v)"}},
        {"BroadcastMessage_3",
         root,
         {"hot root Hit", "native root Hit", "native child Hit", "native leaf Hit",
          "native other Hit", "hot child Hit", "hot leaf Hit", "hot other Hit"}},
        {"BroadcastMessage_2",
         child,
         {"hot child Hit(v)", "hot child Hit", "native child Hit(v)", "native leaf Hit(v)",
          "hot leaf Hit(v)", "hot leaf Hit"}},
    };
    for (const auto& c : cases) {
        for (const char* owner : {"SceneObject.", "Component."}) {
            g_received.clear();
            engine::ScopedLogCapture capture;
            Send(owner + c.method, engine::ToManaged(c.target), "Hit", runtime::Box("v"));
            EXPECT_EQ(g_received, c.expected) << owner << c.method;
            auto warnings = capture->Texts(engine::LogType::Warning);
            ASSERT_EQ(warnings.size(), 1u) << c.method;
            std::string prefix = c.method.starts_with("SendMessageUpwards")
                                     ? std::string(Messages::kSendMessageUpwardsPrefix)
                                 : c.method.starts_with("Broadcast")
                                     ? std::string(Messages::kBroadcastMessagePrefix)
                                     : std::string(Messages::kSendMessagePrefix);
            EXPECT_EQ(warnings[0], prefix + "Hit" + std::string(Messages::kWarningSuffix));
        }
    }
    EXPECT_EQ(std::string(Messages::kSendMessagePrefix),
              "SendMessage方法被重定向了，会尝试调用热更+本地脚本的'");
    EXPECT_EQ(std::string(Messages::kWarningSuffix), "'方法，如果本地没对应，会报错，可忽略");
}

TEST_F(MessageRedirectionTest, TheReceiverMayBeAComponentOrTheInterpretedScript) {
    auto go = Make("thing", nullptr);
    auto adaptor = made.back();
    Send("Component.SendMessage_1", engine::ToManaged(go->transform()), "Hit");
    Send("Component.SendMessage_1", adaptor->instance, "Hit");
    EXPECT_EQ(g_received,
              (Lines{"hot thing Hit", "native thing Hit", "hot thing Hit", "native thing Hit"}));

    // The handler on a stack built by hand, outside interpreted code.
    g_received.clear();
    auto& intp = domain->CurrentInterpreter();
    Slot* base = intp.Esp();
    Slot* esp = intp.PushObject(base, engine::ToManaged(adaptor), true);
    esp = intp.PushObject(esp, runtime::Box("Hit"), true);
    esp = intp.PushObject(esp, runtime::Box(7), true);
    EXPECT_EQ(Messages::SendMessage_2(intp, esp, intp.Objects(),
                                      *methods.at("Component.SendMessage_2"), false),
              base);
    EXPECT_TRUE(intp.Objects().empty());
    EXPECT_EQ(g_received, (Lines{"hot thing Hit(7)", "hot thing Hit", "native thing Hit(7)"}));
}

TEST_F(MessageRedirectionTest, ReceiversWithoutTargetDoNothingQuietly) {
    Make("thing", nullptr);
    engine::ScopedLogCapture capture;
    for (const runtime::Object& receiver :
         {runtime::Object(), runtime::Box("a text"), runtime::Box(3)}) {
        Send("SceneObject.SendMessage_4", receiver, "Hit", runtime::Box("v"));
    }
    EXPECT_TRUE(g_received.empty());
    EXPECT_TRUE(capture->Entries().empty());
}

TEST_F(MessageRedirectionTest, AnInstanceWithoutSceneObjectOrADestroyedTargetIsANullReference) {
    auto data = domain->Instantiate("Game.Data");
    auto gone = Make("gone", nullptr);
    engine::Object::DestroyImmediate(gone);
    for (const runtime::Object& receiver : {runtime::Object(data), engine::ToManaged(gone)}) {
        engine::ScopedLogCapture capture;
        EXPECT_EQ(ThrownType([&] { Send("SceneObject.SendMessage_1", receiver, "Hit"); }),
                  "System.NullReferenceException");
        EXPECT_EQ(capture->Texts(engine::LogType::Warning).size(), 1u);
    }
    EXPECT_TRUE(g_received.empty());
}

TEST_F(MessageRedirectionTest, ObjectsWhoseOwnFlagIsOffGetNoHotDelivery) {
    auto root = Make("root", nullptr);
    auto child = Make("child", root);
    auto leaf = Make("leaf", child);
    child->SetActive(false);
    // The leaf is inactive in the hierarchy but its own flag is on: it still gets the message.
    Send("SceneObject.BroadcastMessage_1", engine::ToManaged(root), "Hit");
    EXPECT_EQ(g_received, (Lines{"hot root Hit", "native root Hit", "hot leaf Hit"}));
    g_received.clear();
    Send("SceneObject.SendMessage_1", engine::ToManaged(child), "Hit");
    EXPECT_TRUE(g_received.empty());
}

TEST_F(MessageRedirectionTest, TheTargetsErrorsReachTheCallerOthersAreLogged) {
    auto root = Make("root", nullptr);
    auto faulty = Make("faulty", root, "Game.Faulty");
    auto after = Make("after", root);
    {
        engine::ScopedLogCapture capture;
        EXPECT_EQ(ThrownType(
                      [&] { Send("SceneObject.SendMessage_1", engine::ToManaged(faulty), "Hit"); }),
                  "System.InvalidOperationException");
        EXPECT_TRUE(g_received.empty());  // no engine delivery after the failure
    }
    engine::ScopedLogCapture capture;
    Send("SceneObject.BroadcastMessage_1", engine::ToManaged(root), "Hit");
    EXPECT_EQ(g_received, (Lines{"hot root Hit", "native root Hit", "native faulty Hit",
                                 "native after Hit", "hot after Hit"}));
    auto errors = capture->Texts(engine::LogType::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken script"), std::string::npos);
}

}  // namespace
