/*
 * Checks the Socket.IO codec in both directions: Encoder turns packets into text frames, Decoder
 * turns frames into packets, and Parser turns an event's JSON payload into a named event. Most
 * tests run tables of inputs and expected results. Failures are expected as SocketIOException with
 * an exact message, except that a payload that is not JSON is only logged and the packet still
 * comes back without it.
 */
#include <gtest/gtest.h>

#include "platform/engine/debug.h"
#include "socketio/Ack.h"
#include "socketio/Decoder.h"
#include "socketio/Encoder.h"
#include "socketio/Parser.h"
#include "socketio/SocketIOException.h"

namespace {

using namespace Quarn::Net;
using json::JSONObject;

// The codec error's message, or "" when the call did not throw one.
template <typename F>
std::string CodecError(F f, runtime::ExceptionPtr* inner = nullptr) {
    // Only a ManagedError is caught; any other exception escapes and fails the test. The type
    // checks live here so that every failure test also verifies what was thrown.
    try {
        f();
    } catch (const runtime::ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "Quarn.Net.SocketIOException");
        EXPECT_TRUE(e.exception()->IsA("System.Exception"));
        // Handed out so a test can check that the underlying cause was kept.
        if (inner) *inner = e.exception()->InnerException();
        return e.exception()->Message();
    }
    return "";
}

// A null payload means the packet has no JSON at all, which differs from the text "null", a
// payload holding a JSON null.
Packet Message(SocketPacketType type, std::string nsp, int id, const char* payload,
               int attachments = 0) {
    return Packet(EnginePacketType::MESSAGE, type, attachments, std::move(nsp), id,
                  payload ? std::optional(JSONObject::Parse(payload)) : std::nullopt);
}

// A frame is the engine digit, the socket digit, the attachment count with "-" for binary types,
// the namespace with ",", the id, then the payload. So "42/chat,7[1]" is message, event, /chat, id
// 7, [1]. The namespace "/" or an empty one is left out, as are an id of -1 and a JSON null, while
// id 0 is written.
TEST(Encoder, WritesTheFrameLayout) {
    struct Case {
        Packet packet;
        const char* frame;
    } cases[] = {
        {Packet(EnginePacketType::PING), "2"},
        {Packet(EnginePacketType::PONG), "3"},
        {Packet(EnginePacketType::CLOSE), "1"},
        {Message(SocketPacketType::EVENT, "/", -1, "[1]"), "42[1]"},
        {Message(SocketPacketType::EVENT, "/", 7, "[1]"), "427[1]"},
        {Message(SocketPacketType::EVENT, "/chat", 7, "[1]"), "42/chat,7[1]"},
        {Message(SocketPacketType::EVENT, "", 0, "[\"a\"]"), "420[\"a\"]"},
        {Message(SocketPacketType::BINARY_EVENT, "/", -1, "[\"b\"]", 2), "452-[\"b\"]"},
        {Message(SocketPacketType::DISCONNECT, "/", -1, "null"), "41"},
        {Message(SocketPacketType::CONNECT, "/", -1, nullptr), "40"},
        // Only the type is written for the other Engine.IO types.
        {Packet(EnginePacketType::OPEN, SocketPacketType::EVENT, 0, "/x", 3,
                JSONObject::Parse("{}")),
         "0"},
    };
    Encoder encoder;
    for (const auto& c : cases) EXPECT_EQ(encoder.Encode(c.packet), c.frame) << c.frame;
}

// The message carries the whole packet as text, and nothing after the colon for a null packet. A
// namespace holding a comma is refused: "/a,1" would give "42/a,1,[1]", which reads back as
// namespace /a with id 1.
TEST(Encoder, FailsWithThePacketText) {
    Encoder encoder;
    EXPECT_EQ(CodecError([&] { (void)encoder.Encode(nullptr); }), "Packet encoding failed: ");
    // Built from the engine type alone, so the socket type stays UNKNOWN, which a MESSAGE frame
    // cannot express.
    Packet unknown(EnginePacketType::MESSAGE);
    runtime::ExceptionPtr inner;
    EXPECT_EQ(
        CodecError([&] { (void)encoder.Encode(unknown); }, &inner),
        "Packet encoding failed: [Packet: enginePacketType=MESSAGE, socketPacketType=UNKNOWN, "
        "attachments=-1, nsp=/, id=-1, json=]");
    ASSERT_TRUE(inner);
    // A namespace with a "," would shift the id and payload of the frame.
    EXPECT_NE(CodecError([&] {
                  (void)encoder.Encode(Message(SocketPacketType::EVENT, "/a,1", -1, "[1]"));
              }),
              "");
}

// Parts missing from a frame take defaults: namespace "/", id -1 and no payload. Digits after the
// types are the id even when nothing follows, so "421" is an event with id 1. A digit that stands
// for no known type, as in "9" or "48", decodes to UNKNOWN instead of failing.
TEST(Decoder, ReadsTheFrameLayout) {
    struct Case {
        const char* frame;
        EnginePacketType engine;
        SocketPacketType socket;
        const char* nsp;
        int id;
        const char* json;  // nullptr: no payload
    } cases[] = {
        {"2", EnginePacketType::PING, SocketPacketType::UNKNOWN, "/", -1, nullptr},
        {"40", EnginePacketType::MESSAGE, SocketPacketType::CONNECT, "/", -1, nullptr},
        {"43123[1]", EnginePacketType::MESSAGE, SocketPacketType::ACK, "/", 123, "[1]"},
        {"42/chat,5[1]", EnginePacketType::MESSAGE, SocketPacketType::EVENT, "/chat", 5, "[1]"},
        {"40/chat,", EnginePacketType::MESSAGE, SocketPacketType::CONNECT, "/chat", -1, nullptr},
        {"421", EnginePacketType::MESSAGE, SocketPacketType::EVENT, "/", 1, nullptr},
        {"42[\"a\",{\"b\":\"c\"}]", EnginePacketType::MESSAGE, SocketPacketType::EVENT, "/", -1,
         "[\"a\",{\"b\":\"c\"}]"},
        {"0{\"sid\":\"s1\"}", EnginePacketType::OPEN, SocketPacketType::UNKNOWN, "/", -1,
         "{\"sid\":\"s1\"}"},
        {"44\"refused\"", EnginePacketType::MESSAGE, SocketPacketType::ERROR, "/", -1,
         "\"refused\""},
        {"9", EnginePacketType::UNKNOWN, SocketPacketType::UNKNOWN, "/", -1, nullptr},
        {"48", EnginePacketType::MESSAGE, SocketPacketType::UNKNOWN, "/", -1, nullptr},
        {"42999999999[1]", EnginePacketType::MESSAGE, SocketPacketType::EVENT, "/", 999999999,
         "[1]"},
    };
    Decoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        Packet p = decoder.Decode(c.frame);
        EXPECT_EQ(p.enginePacketType, c.engine);
        EXPECT_EQ(p.socketPacketType, c.socket);
        EXPECT_EQ(p.nsp, c.nsp);
        EXPECT_EQ(p.id, c.id);
        // Asserted, not just expected, because the JSON is dereferenced below.
        ASSERT_EQ(p.json.has_value(), c.json != nullptr);
        if (c.json) {
            EXPECT_EQ(p.json->ToString(), c.json);
        }
    }
}

// Frames that break the layout throw: "4" lacks its socket type, "42/chat" never ends its
// namespace with a comma, and the id 12345678901 does not fit a 32-bit int, whose largest value is
// 2147483647.
TEST(Decoder, BadFramesFailWithTheFrameText) {
    Decoder decoder;
    for (const char* frame :
         {"", "x", "4", "4x", "42/chat", "42/chat[1]", "4212345678901[1]", "-1"}) {
        runtime::ExceptionPtr inner;
        EXPECT_EQ(CodecError([&] { (void)decoder.Decode(frame); }, &inner),
                  std::string("Packet decoding failed: ") + frame);
        EXPECT_TRUE(inner) << frame;
    }
}

// The third frame nests 100,000 arrays. Its brackets balance, but it is dropped like the malformed
// ones, with one log entry and the packet's types intact.
TEST(Decoder, APayloadThatIsNotJSONIsLoggedAndDropped) {
    Decoder decoder;
    engine::ScopedLogCapture log;
    struct Case {
        std::string frame;
        EnginePacketType engine;
    } cases[] = {
        {"3probe", EnginePacketType::PONG},
        {"42[1,", EnginePacketType::MESSAGE},
        {"42" + std::string(100'000, '[') + std::string(100'000, ']'), EnginePacketType::MESSAGE}};
    for (const auto& c : cases) {
        // One capture serves all cases, so it is emptied before each for the count of one to hold.
        log->Clear();
        Packet p = decoder.Decode(c.frame);
        EXPECT_EQ(p.enginePacketType, c.engine);
        EXPECT_FALSE(p.json);
        auto entries = log->Entries();
        ASSERT_EQ(entries.size(), 1u) << c.frame.substr(0, 10);
        EXPECT_EQ(entries[0].type, engine::LogType::Exception);
    }
}

// Data is optional: a lone name gives an event with no data.
TEST(Parser, AcceptsANameWithObjectOrStringData) {
    Parser parser;
    auto one = parser.Parse(JSONObject::Parse(R"(["ev"])"));
    EXPECT_EQ(one.name, "ev");
    EXPECT_FALSE(one.data);
    auto obj = parser.Parse(JSONObject::Parse(R"(["ev",{"a":1}])"));
    EXPECT_EQ(obj.ToString(), R"([SocketIOEvent: name=ev, data={"a":1}])");
    EXPECT_EQ(parser.Parse(JSONObject::Parse(R"(["ev","text"])")).data->str(), "text");
}

// The count is checked before the types, so ["a",1,2] reports 3 parameters and not its numeric
// data. An object is refused by the same message even with an acceptable count: {"a":1} reports 1,
// though ["ev"] with one element passes.
TEST(Parser, RejectsOtherShapes) {
    struct Case {
        const char* payload;
        const char* message;
    } cases[] = {
        {R"(["a",1,2])", "Invalid number of parameters received: 3"},
        {"[]", "Invalid number of parameters received: 0"},
        {R"({"a":1})", "Invalid number of parameters received: 1"},
        {"[1]", "Invalid parameter type. NUMBER received while expecting STRING"},
        {R"([null,{}])", "Invalid parameter type. NULL received while expecting STRING"},
        {R"(["a",[1]])", "Invalid argument type. ARRAY received"},
        {R"(["a",3])", "Invalid argument type. NUMBER received"},
        {R"(["a",true])", "Invalid argument type. BOOL received"},
        {R"(["a",null])", "Invalid argument type. NULL received"},
    };
    Parser parser;
    for (const auto& c : cases) {
        EXPECT_EQ(CodecError([&] { (void)parser.Parse(JSONObject::Parse(c.payload)); }), c.message)
            << c.payload;
    }
}

TEST(Codec, RecordsWriteTheirTexts) {
    Packet p = Message(SocketPacketType::ACK, "/", 4, R"(["x"])");
    EXPECT_EQ(
        p.ToString(),
        R"([Packet: enginePacketType=MESSAGE, socketPacketType=ACK, attachments=0, nsp=/, id=4, json=["x"]])");
    EXPECT_EQ(SocketIOEvent("n").ToString(), "[SocketIOEvent: name=n, data=]");
    int called = 0;
    // The callback takes the first element of the array passed to Invoke, so [9] sets called to 9.
    Ack ack(3, [&](const JSONObject& v) { called = static_cast<int>(v[0].i()); });
    ack.Invoke(JSONObject::Parse("[9]"));
    EXPECT_EQ(called, 9);
    // The time differs between runs, so only the start of the text is compared: rfind with
    // position 0 can match nowhere else.
    EXPECT_EQ(ack.ToString().rfind("[Ack: packetId=3, time=", 0), 0u);
    EXPECT_EQ(SocketIOException("m").ToString(), "Quarn.Net.SocketIOException: m");
}

}  // namespace
