// A game's C# talks to a real Socket.IO server through the client component it adds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "BindingsFixture.h"
#include "host/startup/SceneTypes.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "tests/support/node_peer.h"

namespace bindings_test {
namespace {

using namespace std::chrono_literals;

std::string Text(interp::AppDomain& domain, const char* field) {
    auto t = std::dynamic_pointer_cast<interp::ILType>(domain.GetType("ApiGame.Chat"));
    return t ? runtime::TextOf(t->StaticInstance()->GetField(field)) : std::string();
}

class SocketTest : public ProgramTest {
protected:
    // Frames until done holds; the bound only ends a broken run.
    bool FramesUntil(const std::function<bool()>& done) {
        const auto bound = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > bound) return false;
            engine::Engine::Tick(0.016f);
            std::this_thread::yield();
        }
        return true;
    }
};

TEST_F(SocketTest, TheGameConnectsEmitsInBothFormsHearsItsAnswersAndCloses) {
    Quarn::Core::RegisterSystemSceneTypes();
    testpeer::NodePeer peer({"socketio"});
    auto holder = engine::SceneObject::Create("Net");
    Run("Chat", "Open", {engine::ToManaged(holder), runtime::Box(peer.socketIoUrl())});
    // The component opens its socket once the engine has told it that the game runs; the
    // connect event under the game's own name starts the talk.
    ASSERT_TRUE(FramesUntil([&] {
        return Text(*domain, "sent").find("awaited") != std::string::npos &&
               Text(*domain, "acked").find("second") != std::string::npos &&
               Text(*domain, "heard").find("told") != std::string::npos &&
               Text(*domain, "sent").find("told") != std::string::npos;
    })) << Text(*domain, "heard")
        << " | " << Text(*domain, "acked") << " | " << Text(*domain, "sent");
    EXPECT_EQ(Text(*domain, "heard").rfind("joined;", 0), 0u);
    // No client before Connect; then the one for the URL, open when the connect event comes.
    EXPECT_EQ(Text(*domain, "client"), "True True True");
    // The server echoes each text and acknowledges with what it was given, in sending order.
    EXPECT_NE(Text(*domain, "heard").find("\"plain\";"), std::string::npos);
    EXPECT_NE(Text(*domain, "heard").find("\"told\";"), std::string::npos);
    EXPECT_EQ(Text(*domain, "acked"), "first [{\"n\":1}];second [{\"n\":2}];");
    // The completion of the send told by callback came on the main thread, as did the awaited one.
    EXPECT_NE(Text(*domain, "sent").find("told True;"), std::string::npos);
    EXPECT_NE(Text(*domain, "sent").find("awaited True;"), std::string::npos);
    auto tally = peer.WaitFor([](const json::JSONObject& l) {
        return l.Member("ev")->str() == "event" && l.Member("name")->str() == "tally" &&
               l.Member("ack")->b();
    });
    ASSERT_TRUE(tally);

    Run("Chat", "Close");
    EXPECT_TRUE(peer.WaitForEvent("disconnect"));
    EXPECT_EQ(runtime::Unbox<bool>(Run("Chat", "Connected")), false);
}

}  // namespace
}  // namespace bindings_test
