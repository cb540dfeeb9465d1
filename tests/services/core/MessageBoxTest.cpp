// The dialog box: showing, answering, pooling, closing and disposing boxes built from the
// "MessageBox" template.
#include "services/core/MessageBox.h"

#include <gtest/gtest.h>

#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"

namespace {

// Boxes are kept in static state shared by the whole process, so the fixture empties it on both
// sides of each test. Without that, a box hidden by one test could be handed out by the next, and
// the counts would be off.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Boxes go first because their scene objects belong to the engine that is reset next. The
        // template is registered after the reset, and a failed registration stops the test here
        // since no box could be built.
        MessageBox::Dispose();
        engine::Engine::Reset();
        ASSERT_TRUE(MessageBox::RegisterTemplate());
    }
    void TearDown() override {
        MessageBox::Dispose();
        engine::Engine::Reset();
    }
    static std::string TextAt(const std::shared_ptr<MessageBox>& box, const char* path) {
        auto t = box->sceneObject()->transform()->Find(path);
        return t ? t->sceneObject()->GetComponent<engine::Text>()->text : "<none>";
    }
    // Presses the button as a user would, so the answer runs through the box's own button wiring
    // instead of a direct call to Answer.
    static void Click(const std::shared_ptr<MessageBox>& box, const char* button) {
        box->sceneObject()
            ->transform()
            ->Find(button)
            ->sceneObject()
            ->GetComponent<engine::Button>()
            ->Press();
    }
};

TEST_F(MessageBoxTest, ShowsTheFourTexts) {
    auto box = MessageBox::Show("Note", "Are you sure to clear the cache?", "Yes", "No");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->sceneObject()->name(), "Note");
    EXPECT_EQ(TextAt(box, "Title"), "Note");
    EXPECT_EQ(TextAt(box, "Content/Text"), "Are you sure to clear the cache?");
    EXPECT_EQ(TextAt(box, "Buttons/Ok/Text"), "Yes");
    EXPECT_EQ(TextAt(box, "Buttons/No/Text"), "No");
    // MoveNext answers true while the box is shown, which is what lets a coroutine wait on it.
    EXPECT_TRUE(box->MoveNext());
    EXPECT_FALSE(box->isOk());
}

TEST_F(MessageBoxTest, AnsweredBoxIsHiddenBeforeItsCallbackAndReusedNext) {
    auto first = MessageBox::Show("A", "a");
    auto second = MessageBox::Show("B", "b");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(MessageBox::ShownCount(), 2u);
    std::vector<MessageBox::EventId> answers;
    // The checks inside the callback pin the order of an answer: result stored, box hidden and
    // moved to the hidden pool, then the callback called.
    first->onComplete = [&](MessageBox::EventId id) {
        answers.push_back(id);
        EXPECT_TRUE(first->isOk());
        EXPECT_FALSE(first->MoveNext());
        EXPECT_FALSE(first->sceneObject()->activeSelf());
        EXPECT_EQ(MessageBox::HiddenCount(), 1u);
    };
    Click(first, "Buttons/Ok");
    EXPECT_EQ(answers, (std::vector<MessageBox::EventId>{MessageBox::EventId::Ok}));
    EXPECT_FALSE(first->onComplete);  // cleared after the answer

    auto third = MessageBox::Show("C", "c", "Back", "Exit");
    EXPECT_EQ(third, first);  // the hidden box again
    EXPECT_EQ(TextAt(third, "Title"), "C");
    EXPECT_EQ(TextAt(third, "Buttons/No/Text"), "Exit");
    EXPECT_EQ(third->sceneObject()->name(), "A");  // keeps the name it was created with
    EXPECT_TRUE(third->sceneObject()->activeSelf());
    EXPECT_FALSE(third->isOk());
    // Two again: the first answer left one box shown and one hidden, and the third Show took the
    // hidden one instead of adding a box.
    EXPECT_EQ(MessageBox::ShownCount(), 2u);
    EXPECT_TRUE(second->MoveNext());

    Click(second, "Buttons/No");
    EXPECT_FALSE(second->isOk());
}

TEST_F(MessageBoxTest, CallbackThatShowsAgainKeepsItsNewCallback) {
    auto box = MessageBox::Show("Error", "Cannot get server information", "Back", "Exit");
    int retries = 0;
    // Runs twice. The first click raises retries to 1, gets the same box back and sets ask again;
    // the second raises it to 2 and sets nothing. This works only if the box is hidden and its old
    // callback cleared before the call, as clearing afterwards would wipe the new one.
    std::function<void(MessageBox::EventId)> ask = [&](MessageBox::EventId) {
        ++retries;
        auto again = MessageBox::Show("Error", "Cannot get server information", "Back", "Exit");
        EXPECT_EQ(again, box);
        if (retries < 2) again->onComplete = ask;
    };
    box->onComplete = ask;
    Click(box, "Buttons/Ok");
    ASSERT_TRUE(box->onComplete);
    Click(box, "Buttons/Ok");
    EXPECT_EQ(retries, 2);
}

TEST_F(MessageBoxTest, CloseAllHidesWithoutAnswering) {
    auto a = MessageBox::Show("A", "a");
    auto b = MessageBox::Show("B", "b");
    int calls = 0;
    a->onComplete = [&](MessageBox::EventId) { ++calls; };
    MessageBox::CloseAll();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(a->MoveNext());
    EXPECT_FALSE(b->MoveNext());
    EXPECT_EQ(MessageBox::ShownCount(), 0u);
    EXPECT_EQ(MessageBox::HiddenCount(), 2u);
    EXPECT_TRUE(a->onComplete);  // kept
}

TEST_F(MessageBoxTest, DisposeDestroysEveryBoxAndShowBuildsAnew) {
    MessageBox::Dispose();  // nothing to do
    auto a = MessageBox::Show("A", "a");
    auto b = MessageBox::Show("B", "b");
    // Leaves one box hidden and one shown, so Dispose has to cover both pools.
    a->Close();
    // The objects are fetched before Dispose, so their liveness can still be asked for afterwards.
    auto objectA = a->sceneObject();
    auto objectB = b->sceneObject();
    MessageBox::Dispose();
    EXPECT_FALSE(engine::Object::IsAlive(objectA));
    EXPECT_FALSE(engine::Object::IsAlive(objectB));
    EXPECT_EQ(MessageBox::ShownCount() + MessageBox::HiddenCount(), 0u);
    auto c = MessageBox::Show("C", "c");
    ASSERT_TRUE(c);
    // The test still holds a, so a new box cannot share its address and the comparison is
    // meaningful.
    EXPECT_NE(c, a);
    EXPECT_TRUE(engine::Object::IsAlive(c->sceneObject()));
}

TEST_F(MessageBoxTest, HiddenBoxWhoseObjectsWereDestroyedIsNotReused) {
    auto a = MessageBox::Show("A", "a");
    a->Close();
    engine::Object::DestroyImmediate(a->sceneObject());  // as a scene unload would
    auto b = MessageBox::Show("B", "b");
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    EXPECT_EQ(TextAt(b, "Title"), "B");
}

}  // namespace

namespace {

// Gives the test a behaviour to start a coroutine on.
class Waiter final : public engine::ScriptBehaviour {
public:
    std::string TypeName() const override { return "Waiter"; }
};

TEST_F(MessageBoxTest, ARoutineWaitingOnABoxResumesOnceItIsHidden) {
    // Closing without an answer and answering must both release the waiting routine.
    for (bool answer : {false, true}) {
        auto box = MessageBox::Show("Note", "Wait", "Yes", "No");
        auto waiter = engine::SceneObject::Create("Waiter")->AddComponent<Waiter>();
        int steps = 0;
        // The first step raises steps to 1 and yields the box; the next, which comes only once the
        // wait is over, raises it to 2 and ends the routine.
        waiter->StartCoroutine(engine::MakeEnumerator([&](runtime::Object& current) {
            if (steps++ > 0) return false;
            current = box;
            return true;
        }));
        for (int i = 0; i < 3; ++i) engine::Engine::Tick(0.1f);
        EXPECT_EQ(steps, 1);  // still waiting on the shown box
        if (answer) {
            box->Answer(MessageBox::EventId::Ok);
        } else {
            MessageBox::CloseAll();
        }
        engine::Engine::Tick(0.1f);
        engine::Engine::Tick(0.1f);
        EXPECT_EQ(steps, 2) << answer;
    }
}

}  // namespace
