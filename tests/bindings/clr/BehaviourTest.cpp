// Behaviours written in C# run through the engine calls the host serves for them: routines,
// delayed and repeated calls, messages, components, copies, exceptions, the class binding and
// the helpers, all from the compiled test program in a playing domain.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "BindingsFixture.h"
#include "host/adaptors/ExceptionAdapter.h"
#include "host/startup/SceneTypes.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/runtime/exception.h"
#include "services/binding/ClassBind.h"

namespace bindings_test {
namespace {

using namespace std::chrono_literals;

// Yields -1 when the object does not unbox as int32, so a missing or wrongly typed field fails the
// comparison with a real count and shows up as an ordinary test failure.
int IntOf(const runtime::Object& o) {
    return runtime::Unbox<int32_t>(o).value_or(-1);
}

class BehaviourTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Quarn::Core::RegisterSystemSceneTypes();
        // Loom is reached through static calls, so its state would carry over from one test to the
        // next. It is reset before Initialize here and again in TearDown, ahead of the base
        // fixture's own tear-down.
        Quarn::Core::Loom::ResetForTests();
        Quarn::Core::Loom::Initialize();
    }
    void TearDown() override {
        Quarn::Core::Loom::ResetForTests();
        ProgramTest::TearDown();
    }
    // Frames until done holds; delayed calls wait for real time, so frames go on until then. The
    // bound only ends a broken run.
    bool FramesUntil(const std::function<bool()>& done) {
        const auto bound = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            // The bound is looked at only after done() has failed, so a condition that already
            // holds costs no frame. A false result makes the caller's ASSERT_TRUE end the test.
            if (std::chrono::steady_clock::now() > bound) return false;
            // Each frame is told that 16 ms went by, but the loop merely yields between frames, so
            // many of them can pass in 16 real milliseconds. The number of frames says nothing
            // about the real time spent.
            engine::Engine::Tick(0.016f);
            std::this_thread::yield();
        }
        return true;
    }
    std::string Text(const char* method, const std::vector<runtime::Object>& args = {}) {
        return runtime::TextOf(Run("Family", method, args));
    }
    // A fatal gtest assertion needs a void function, so a result that is not an array of two is
    // reported as an empty vector instead. Callers must assert the size before they index.
    std::vector<interp::InstancePtr> Workers(const std::shared_ptr<engine::SceneObject>& root,
                                             const std::shared_ptr<engine::SceneObject>& child) {
        auto made = std::dynamic_pointer_cast<const interp::ManagedArray>(
            Run("Family", "Make", {engine::ToManaged(root), engine::ToManaged(child)}));
        if (!made || made->Length() != 2) return {};
        return {interp::AsInstance(made->Get(0)), interp::AsInstance(made->Get(1))};
    }
};

TEST_F(BehaviourTest, RoutinesDelayedAndRepeatedCallsRunAndStopByName) {
    auto root = engine::SceneObject::Create("Root");
    auto child = engine::SceneObject::Create("Child");
    auto workers = Workers(root, child);
    ASSERT_EQ(workers.size(), 2u);
    auto w = workers[0];
    domain->Invoke(*w->Type()->GetMethod("Begin", 0), w, {});
    auto field = [&](const char* name) { return IntOf(w->GetField(name)); };
    ASSERT_TRUE(FramesUntil([&] {
        // An empty optional is not equal to true, so a field that holds no bool counts as not
        // done. The repeating counters use >= because they go on rising while the slowest of the
        // four conditions is awaited.
        return runtime::Unbox<bool>(w->GetField("stepsDone")) == true && field("once") == 1 &&
               field("ticks") >= 3 && field("named") >= 3;
    }));
    EXPECT_EQ(field("steps"), 3);
    domain->Invoke(*w->Type()->GetMethod("Halt", 0), w, {});
    engine::Engine::Tick(0.016f);  // a call queued before the cancel still runs
    // Read after the extra frame, so that a last queued call is already in these counts and the
    // comparisons below can ask for equality.
    const int named = field("named"), ticks = field("ticks");
    // A repeated call of another method shows that time went on meanwhile (the calls of one
    // interpreted method share one entry, whichever instance started them).
    domain->Invoke(*w->Type()->GetMethod("Pulse", 0), w, {});
    ASSERT_TRUE(FramesUntil([&] { return field("beats") >= 3; }));
    EXPECT_EQ(field("named"), named);
    EXPECT_EQ(field("ticks"), ticks);
    EXPECT_EQ(field("once"), 1);
}

TEST_F(BehaviourTest, MessagesGoUpwardsAndAreBroadcastDownwards) {
    auto root = engine::SceneObject::Create("Root");
    auto child = engine::SceneObject::Create("Child");
    auto workers = Workers(root, child);
    ASSERT_EQ(workers.size(), 2u);
    Run("Family", "Tell", {engine::ToManaged(root), engine::ToManaged(child)});
    // Comparing the whole text checks number and order together: a message that is lost, delivered
    // twice or heard in the other order gives a different string.
    for (const auto& w : workers) EXPECT_EQ(runtime::TextOf(w->GetField("heard")), "up;down;");
}

TEST_F(BehaviourTest, ComponentsAreAddedGotAndFoundAsTheirInstances) {
    auto root = engine::SceneObject::Create("Root");
    auto child = engine::SceneObject::Create("Child");
    ASSERT_EQ(Workers(root, child).size(), 2u);
    EXPECT_EQ(Text("Components", {engine::ToManaged(root), engine::ToManaged(child)}),
              "True 1 True 1 1 2 True");
}

TEST_F(BehaviourTest, ACopiedObjectCarriesACopyOfItsInterpretedBehaviour) {
    auto go = engine::SceneObject::Create("Original");
    auto mover = interp::AsInstance(Run("Scenes", "AddMover", {engine::ToManaged(go)}));
    ASSERT_TRUE(mover);
    for (int frame = 0; frame < 4; ++frame) engine::Engine::Tick(0.02f);
    const int updates = IntOf(mover->GetField("updates"));
    // The count must be above zero before the copy is made: at zero, a copied field could not be
    // told from that of a newly made instance.
    ASSERT_GT(updates, 0);
    auto copy = interp::AsInstance(Run("Family", "Clone", {engine::ToManaged(go)}));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, mover);
    EXPECT_EQ(copy->Type(), mover->Type());
    EXPECT_EQ(IntOf(copy->GetField("updates")), updates);
    // The copy wakes and runs on its own from then on.
    for (int frame = 0; frame < 4; ++frame) engine::Engine::Tick(0.02f);
    EXPECT_GT(IntOf(copy->GetField("updates")), updates);
}

TEST_F(BehaviourTest, AnInterpretedExceptionKeepsItsOwnMessage) {
    EXPECT_EQ(Text("Errors"), "game: bad");
    // Host code that catches it reaches the interpreted members through the adaptor.
    try {
        Run("Family", "Fail");
        // Without this line a Fail that returned normally would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "no exception";
    } catch (const runtime::ManagedError& e) {
        auto adaptor = std::dynamic_pointer_cast<const ExceptionAdapter::Adaptor>(e.exception());
        ASSERT_TRUE(adaptor) << (e.exception() ? e.exception()->TypeName() : "null");
        EXPECT_EQ(adaptor->Message(), "game: worse");
        EXPECT_EQ(adaptor->HotInstance()->Type()->FullName(), "ApiGame.GameError");
    }
}

TEST_F(BehaviourTest, AClassOfAHostBehaviourWithItsOwnAdaptorIsBoundThroughThatAdaptor) {
    auto holder = engine::SceneObject::Create("Holder");
    EXPECT_EQ(Text("Bind", {engine::ToManaged(holder)}), "True 2 True True");
}

TEST_F(BehaviourTest, BoundValuesReachPropertiesThroughTheirSetters) {
    using Quarn::Core::ClassField;
    using Kind = ClassField::FieldType;
    auto go = engine::SceneObject::Create("Scored");
    auto bind = go->AddComponent<Quarn::Core::ClassBind>();
    Quarn::Core::ClassData data;
    data.classNamespace = "ApiGame";
    data.className = "Scored";
    // Every value is handed over as text, and the kind says how it is to be read. Number serves
    // both an int and a float property: "7" comes back as 7 and "0.5" as 0.5f.
    auto field = [](Kind kind, const char* name, const char* value) {
        ClassField f;
        f.fieldType = kind;
        f.fieldName = name;
        f.value = value;
        return f;
    };
    data.fields = {field(Kind::Number, "Score", "7"), field(Kind::Number, "Ratio", "0.5"),
                   field(Kind::Bool, "Flag", "True"), field(Kind::String, "Title", "x")};
    auto instance = bind->AddClass(data);
    ASSERT_TRUE(instance);
    engine::ScopedLogCapture log;
    bind->SetVal(data);
    // Title cannot be set, yet the data still counts as bound: one skipped field does not fail the
    // whole call.
    EXPECT_TRUE(data.BoundData);
    auto get = [&](const char* property) {
        return domain->Invoke(*instance->Type()->GetMethod(std::string("get_") + property, 0),
                              instance, {});
    };
    // The setter ran (its own side effect), a private setter counts, a missing one is reported
    // and skipped.
    EXPECT_EQ(runtime::TextOf(instance->GetField("log")), "score 7;");
    EXPECT_EQ(IntOf(get("Score")), 7);
    EXPECT_EQ(runtime::Unbox<float>(get("Ratio")), 0.5f);
    EXPECT_EQ(runtime::Unbox<bool>(get("Flag")), true);
    // The expected line is Chinese and says that assigning Scored.Title went wrong and was
    // skipped. It must match to the character, full-width punctuation included.
    EXPECT_TRUE(log->Contains("Scored.Title赋值出错：Property set method not found.，已跳过"));
}

TEST_F(BehaviourTest, TheHelpersAnswerInterpretedCode) {
    EXPECT_EQ(Text("Helpers"), "True False True True False 42 2.00KB game: bad secret 3 True");
}

TEST_F(BehaviourTest, TheTypeAndAdaptorLookupsAnswerInterpretedCode) {
    auto root = engine::SceneObject::Create("Root");
    EXPECT_EQ(runtime::TextOf(Run("Family", "Lookups", {engine::ToManaged(root)})),
              "1 ApiGame.Worker Worker True True 0:root:True 1:child:True True");
}

TEST_F(BehaviourTest, AByRefTextIsWrittenBackWhereverItLives) {
    // The first four results show the slash being added only where it is lacking: "a" becomes "a/"
    // while "b/" stays as it is. The fifth carries an x in front of the text, and the last word is
    // the same for every start.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "a/ a/ a/ a/ xa/ refused"},
        {"b/", "b/ b/ b/ b/ xb/ refused"},
        {"", "/ / / / x/ refused"},
    };
    for (const auto& [start, expected] : cases) {
        EXPECT_EQ(runtime::TextOf(Run("Family", "Paths", {runtime::Box(start)})), expected)
            << start;
    }
}

}  // namespace
}  // namespace bindings_test
