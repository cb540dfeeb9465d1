// The test program's calls reach the engine through the bindings: what it creates, finds, moves,
// logs and computes is checked on the engine side, frame by frame where behaviours run.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "BindingsFixture.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/serial/serializer.h"

namespace bindings_test {
namespace {

// Null when the value does not map back to a scene object, which is why callers assert the result
// before they use it.
std::shared_ptr<engine::SceneObject> ObjectOf(const runtime::Object& o) {
    return std::dynamic_pointer_cast<engine::SceneObject>(engine::FromManaged(o));
}

runtime::Object StaticField(interp::AppDomain& domain, const std::string& type,
                            const std::string& field) {
    // Only interpreted types have the static instance read here. An unknown name or a host type
    // fails the cast and gives null instead of a field value.
    auto t = std::dynamic_pointer_cast<interp::ILType>(domain.GetType(type));
    return t ? t->StaticInstance()->GetField(field) : nullptr;
}

int IntOf(const runtime::Object& o) {
    return runtime::Unbox<int32_t>(o).value_or(-1);
}

// Keeps "no bool at all" apart from false: an empty optional equals neither true nor false, so a
// call that returns something else fails both kinds of check.
std::optional<bool> BoolOf(const runtime::Object& o) {
    return runtime::Unbox<bool>(o);
}

TEST_F(ProgramTest, SceneObjectMadeByTheProgramIsFoundAndLosesItsLifeWhenDestroyed) {
    auto found = ObjectOf(Run("Scenes", "MakeAndFind", {runtime::Box("Player")}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found, engine::SceneObject::Find("Player"));
    EXPECT_EQ(found->tag, "Hero");
    // Asked once before the destruction too, so that the true below can only come from
    // DestroyImmediate and not from a method that always says true.
    EXPECT_EQ(BoolOf(Run("Scenes", "IsGone", {engine::ToManaged(found)})), false);
    // The local pointer keeps the host object in memory after this, so the second call hands over
    // a destroyed object and not a null pointer.
    engine::Object::DestroyImmediate(found);
    // A destroyed object compares equal to null in interpreted code.
    EXPECT_EQ(BoolOf(Run("Scenes", "IsGone", {engine::ToManaged(found)})), true);
}

TEST_F(ProgramTest, TransformsMoveAndNestThroughTheBoundMembers) {
    auto parent = engine::SceneObject::Create("Parent");
    auto child = engine::SceneObject::Create("Child");
    Run("Scenes", "Move",
        {engine::ToManaged(parent), runtime::Box(1.0f), runtime::Box(2.0f), runtime::Box(3.0f)});
    // (1, 2, 3) + one * 2, with the vector arithmetic in the binder.
    EXPECT_EQ(parent->transform()->position(), (engine::Vector3{3, 4, 5}));
    auto adopted = Run("Scenes", "Adopt", {engine::ToManaged(parent), engine::ToManaged(child)});
    // The transform the program returns must map back to the very host object, not to an equal
    // copy.
    EXPECT_EQ(engine::FromManaged(adopted), child->transform());
    EXPECT_EQ(child->parent(), parent);
}

TEST_F(ProgramTest, VectorsAndRotationsAreComputedOnTheHost) {
    auto length = runtime::Unbox<float>(
        Run("Scenes", "Length", {runtime::Box(3.0f), runtime::Box(4.0f), runtime::Box(0.0f)}));
    // The square root of 9 + 16 + 0 is exactly 5, so no tolerance is needed here.
    EXPECT_EQ(length, 5.0f);
    auto turned =
        Run("Scenes", "Turn",
            {runtime::Box(90.0f), runtime::Box(1.0f), runtime::Box(0.0f), runtime::Box(0.0f)});
    const auto* v = interp::UnboxValue<engine::Vector3>(turned);
    ASSERT_TRUE(v);
    // A quarter turn takes (1, 0, 0) to (0, 0, -1). The sine and cosine of 90 degrees are not
    // exact in float, hence the small tolerance.
    EXPECT_NEAR(v->x, 0.0f, 1e-5f);
    EXPECT_NEAR(v->z, -1.0f, 1e-5f);
    // One field of a local value changed in place.
    auto lowered =
        Run("Scenes", "Lowered", {runtime::Box(1.0f), runtime::Box(2.0f), runtime::Box(3.0f)});
    const auto* l = interp::UnboxValue<engine::Vector3>(lowered);
    ASSERT_TRUE(l);
    // Only y goes down, from 2 to 1. x and z keep their values, which shows that the write touched
    // one field and not the whole vector.
    EXPECT_EQ(*l, (engine::Vector3{1, 1, 3}));
    // Elements of a new array and default values are zero vectors, not null.
    auto path = Run("Scenes", "Path", {runtime::Box(2.0f)});
    const auto* p = interp::UnboxValue<engine::Vector3>(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (engine::Vector3{1, 2, 0}));
}

TEST_F(ProgramTest, ConsoleAndFrameworkLogLinesReachTheEngineLog) {
    engine::ScopedLogCapture log;
    Run("Output", "Write", {runtime::Box("ready")});
    auto infos = log->Texts(engine::LogType::Log);
    auto warnings = log->Texts(engine::LogType::Warning);
    // Exactly one line of each kind is expected, so a line logged by two routes at once fails
    // here. The assertion is fatal because the first elements are read next.
    ASSERT_EQ(infos.size(), 1u);
    ASSERT_EQ(warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(infos[0].rfind("ready", 0), 0u) << infos[0];
    EXPECT_NE(warnings[0].find("[Quarn Warnning]</color> ready"), std::string::npos) << warnings[0];
    // The logging redirections won over the bound console: the interpreted stack follows.
    EXPECT_NE(infos[0].find("ApiGame.Output.Write"), std::string::npos) << infos[0];
}

TEST_F(ProgramTest, AnInterpretedBehaviourAddedByTheProgramRunsEachFrame) {
    auto root = engine::SceneObject::Create("Root");
    auto holder = engine::SceneObject::Create("Holder");
    // The mover sits one level below the root, so FindMover has to go down the tree to reach it.
    holder->transform()->SetParent(root->transform());
    auto mover = interp::AsInstance(Run("Scenes", "AddMover", {engine::ToManaged(holder)}));
    ASSERT_TRUE(mover);
    EXPECT_EQ(mover->Type()->FullName(), "ApiGame.Mover");
    // Found again through the tree from the root, as the same instance.
    EXPECT_EQ(interp::AsInstance(Run("Scenes", "FindMover", {engine::ToManaged(root)})), mover);
    // Registered in the frame it woke: starts in the next late step, updates from the one after.
    for (int frame = 0; frame < 5; ++frame) engine::Engine::Tick(0.02f);
    EXPECT_EQ(BoolOf(mover->GetField("started")), true);
    int updates = IntOf(mover->GetField("updates"));
    // A lower bound, as the first of the five frames go into waking and starting. The exact rate
    // of one update per frame is checked further down, once the behaviour is running.
    EXPECT_GE(updates, 3);
    // The height equals the number of updates, so each update moved the holder by exactly one unit
    // and none was lost on the way to the engine's transform.
    EXPECT_EQ(holder->transform()->localPosition.y, static_cast<float>(updates));
    engine::Engine::Tick(0.02f);
    EXPECT_EQ(IntOf(mover->GetField("updates")), updates + 1);
}

TEST_F(ProgramTest, ABehaviourHandingItselfToAnObjectParameterPassesItsInterpretedInstance) {
    // This fixture does not set Loom up, so the test does it for itself, and resets it at the end
    // to leave nothing queued for later tests.
    Quarn::Core::Loom::ResetForTests();
    Quarn::Core::Loom::Initialize();
    auto holder = engine::SceneObject::Create("Holder");
    auto mover = interp::AsInstance(Run("Scenes", "AddMover", {engine::ToManaged(holder)}));
    ASSERT_TRUE(mover);
    auto type = mover->Type();
    auto call = [&](const char* method) {
        return domain->Invoke(*type->GetMethod(method, 0), mover, {});
    };
    EXPECT_EQ(runtime::TextOf(call("Checks")), "True True False True True");
    for (int frame = 0; frame < 4; ++frame) engine::Engine::Tick(0.02f);
    // The queued work got the behaviour, not its component.
    EXPECT_EQ(interp::AsInstance(mover->GetField("queued")), mover);
    int updates = IntOf(mover->GetField("updates"));
    // Updates must have been running before StopUpdates is called; otherwise the unchanged count
    // afterwards would prove nothing.
    EXPECT_GE(updates, 1);
    call("StopUpdates");
    engine::Engine::Tick(0.02f);
    EXPECT_EQ(IntOf(mover->GetField("updates")), updates);
    Quarn::Core::Loom::ResetForTests();
}

TEST_F(ProgramTest, BindableValueCallsItsSubscribersOnceForARealChange) {
    EXPECT_EQ(IntOf(Run("Values", "Bind", {runtime::Box(1), runtime::Box(7)})), 7);
    EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Values", "seen")), 7);
    // The value goes from 1 to 7, so the subscriber that also takes the old value must have been
    // given 1.
    EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Values", "oldSeen")), 1);
}

TEST_F(ProgramTest, BindableHolderCallsTheDelegatesItsFieldsHoldWhenTheValueChanges) {
    auto holder = Run("Values", "Make", {runtime::Box(3)});
    ASSERT_TRUE(holder);
    auto type = domain->GetType(holder->TypeName());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->FullName(), "Quarn.Core.BindableProperty`1<System.Int32>");
    // Subscribed from the host side, the way a delegate field is assigned.
    auto values = domain->GetType("ApiGame.Values");
    // Builds a delegate over a static method of the program, hence the null target. The parameter
    // types have to be those of the field it is put into: one int for OnChange, two for
    // OnChangeWithOldVal.
    auto subscriber = [&](const char* method, std::vector<std::string> params) {
        interp::DelegateSignature sig;
        sig.parameterTypes = params;
        return std::make_shared<interp::Delegate>(sig, domain, values->GetMethod(method), nullptr,
                                                  sig.TypeName());
    };
    type->GetField("OnChange")->set(holder, subscriber("OnScore", {"System.Int32"}));
    type->GetField("OnChangeWithOldVal")
        ->set(holder, subscriber("OnScoreWithOld", {"System.Int32", "System.Int32"}));
    // The conversion and the text read the stored value; the same value again calls nobody.
    EXPECT_EQ(IntOf(Run("Values", "Assign", {holder, runtime::Box(9)})), 9);
    EXPECT_EQ(holder->ToString(), "9");
    EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Values", "seen")), 9);
    EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Values", "oldSeen")), 3);
    auto* seen = std::dynamic_pointer_cast<interp::ILType>(values)->StaticInstance().get();
    // The recorded value is cleared to 0 first. Left at 9, another notification with 9 would go
    // unseen; now any call would turn the 0 into 9.
    seen->SetField("seen", runtime::Box(0));
    Run("Values", "Assign", {holder, runtime::Box(9)});
    EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Values", "seen")), 0);
}

TEST_F(ProgramTest, HoldersOfAnyReferenceTypeAreMadeWhenNamed) {
    auto go = engine::SceneObject::Create("Tracked");
    EXPECT_EQ(ObjectOf(Run("Values", "Track", {engine::ToManaged(go)})), go);
}

TEST_F(ProgramTest, ProtectedNumbersComputeThroughTheirOperators) {
    // (5 + 3) + 5 * 3, the long made by its constructor in a local
    EXPECT_EQ(IntOf(Run("Values", "Guarded", {runtime::Box(5), runtime::Box(3)})), 23);
}

TEST_F(ProgramTest, ProtectedDecimalsComputeWithTheirScalesAndRaiseTheRuntimesErrors) {
    // Results are compared as text because the scale counts: 2.20 keeps its trailing zero, which a
    // numeric comparison would not notice. The last two words stand for the errors the program
    // caught.
    EXPECT_EQ(runtime::TextOf(Run("Values", "GuardedDecimal")),
              "12.75 2.20 2.5 2.5 1.5 0.25 True False 0 True -0.5 True divide overflow");
}

TEST_F(ProgramTest, WidgetsTakeTextAndClickListeners) {
    auto go = engine::SceneObject::Create("Panel");
    auto label = Run("Scenes", "AddLabel", {engine::ToManaged(go), runtime::Box("Score")});
    auto text = go->GetComponent<engine::Text>();
    ASSERT_TRUE(text);
    EXPECT_EQ(engine::FromManaged(label), text);
    EXPECT_EQ(text->text, "Score");

    auto buttonObject = engine::SceneObject::Create("Press");
    Run("Clicks", "MakeButton", {engine::ToManaged(buttonObject)});
    auto button = buttonObject->GetComponent<engine::Button>();
    ASSERT_TRUE(button);
    button->Press();
    button->Press();
    EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Clicks", "count")), 2);
    Run("Clicks", "Stop", {engine::ToManaged(button)});
    // The count stays at 2 after this third press, so Stop really took the listener off the
    // button.
    button->Press();
    EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Clicks", "count")), 2);
}

TEST_F(ProgramTest, AnAwaitedDelayResumesTheMethodInALaterFrame) {
    auto task = Run("Waits", "After", {runtime::Box(int32_t{1})});
    ASSERT_TRUE(task);
    // The method has run up to its await and handed back the unfinished task, so the step after
    // the delay is still to come.
    EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Waits", "step")), 1);
    auto type = domain->GetType(task->TypeName());
    ASSERT_TRUE(type);
    auto completed = [&] {
        return BoolOf(domain->Invoke(*type->GetMethod("get_IsCompleted", 0), task, {})) == true;
    };
    // The timer posts the completion to the main thread; a frame runs it. The bound only ends a
    // broken run.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Sleeps until something is posted or the remaining time is used up. In the second case it
    // returns false, the loop ends and the assertion on completed() reports it.
    while (!completed() && engine::Engine::mainThreadContext()->WaitForPosted(
                               bound - std::chrono::steady_clock::now())) {
        // Checked before the frame: the completion has been posted by now, but the method must not
        // go on until Tick runs it on the main thread.
        EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Waits", "step")), 1);
        engine::Engine::Tick(0.001f);
    }
    ASSERT_TRUE(completed());
    EXPECT_EQ(IntOf(StaticField(*domain, "ApiGame.Waits", "step")), 2);
    // Asked for only after completion. In .NET, reading Result on an unfinished task blocks the
    // caller, and here the caller is the thread that has to run the rest of the method.
    EXPECT_EQ(IntOf(domain->Invoke(*type->GetMethod("get_Result", 0), task, {})), 2);
}

TEST_F(ProgramTest, InterpretedClassesAreReadFromJsonAndRoundTripThroughTheBinaryForm) {
    EXPECT_EQ(runtime::TextOf(Run("Storage", "Round")), "4 north 0.25 | 4 north 0.25 True");
}

TEST_F(ProgramTest, AMessageTheProgramWritesIsReadBackAsItsInterpretedClassByBothReads) {
    // The host's reader of the program's class: field 1 a varint, field 2 a length-delimited text.
    serial::Serializer::RegisterReader("ApiGame.Saved", [this](const interp::IType& type,
                                                               runtime::Stream& source) {
        // One read of up to 256 bytes, then cut to the number that arrived. The messages of the
        // cases below are far shorter than that.
        std::vector<uint8_t> bytes(256);
        bytes.resize(static_cast<size_t>(source.ReadFully(bytes, 0, 256)));
        size_t at = 0;
        // Seven bits per byte, lowest group first, and a set high bit means that another byte
        // follows. 300 arrives as 0xAC 0x02: 0x2C gives 44, then 2 shifted by 7 adds 256.
        auto varint = [&] {
            uint64_t v = 0;
            for (int shift = 0; at < bytes.size(); shift += 7) {
                uint8_t b = bytes[at++];
                v |= uint64_t{b & 0x7Fu} << shift;
                if (!(b & 0x80)) break;
            }
            return v;
        };
        auto saved = domain->Instantiate(static_cast<const interp::ILType&>(type));
        while (at < bytes.size()) {
            uint64_t tag = varint();
            // A tag is the field number shifted left by three plus the wire type: 0x08 is field 1
            // as a varint, 0x12 is field 2 with a length in front.
            if (tag == 0x08) {
                saved->SetField("level", runtime::Box(static_cast<int32_t>(varint())));
            } else if (tag == 0x12) {
                size_t n = varint();
                saved->SetField(
                    "name", runtime::Box(std::string(bytes.begin() + at, bytes.begin() + at + n)));
                // The text is not read through varint(), so the position has to be moved past it
                // by hand to stand on the next tag.
                at += n;
            }
        }
        return runtime::Object(saved);
    });
    const std::tuple<int, const char*, const char*> cases[] = {
        {4, "north", "4 north | 4 north True True"},
        {300, "", "300  | 300  True True"},  // a two-byte varint, an empty text
    };
    for (const auto& [level, name, expected] : cases) {
        EXPECT_EQ(
            runtime::TextOf(Run("Storage", "Proto", {runtime::Box(level), runtime::Box(name)})),
            expected);
    }
    // The reader captures this fixture and the registry is reached through static calls, so it
    // must be taken out before the fixture is gone.
    serial::Serializer::UnregisterAll();
}

TEST_F(ProgramTest, NullablesOfEveryPrimitiveAndEnumReadTheirValueOrDefault) {
    // What the same program prints on the reference runtime.
    const std::pair<const char*, const char*> cases[] = {
        {"Values",
         "True q -5 250 -300 65000 -7 4000000000 -1099511627776 18446744073709551615 1.5 -2.25 "
         "Light On UInt32 Byte 4000000000 True"},
        {"Lifted", "10 260 7 3 98 False True False True True"},
        {"Defaults", "0 False 0 False 0 False Off 0 False 12 On 0 3 False 5 True"},
    };
    for (const auto& [method, expected] : cases) {
        // The method name is added to the message because all cases share this one assertion.
        EXPECT_EQ(runtime::TextOf(Run("Nullables", method)), expected) << method;
    }
}

}  // namespace
}  // namespace bindings_test
