/*
 * Reads a frame from left to right: engine type digit, socket type digit for a MESSAGE, then
 * optional namespace, id and JSON payload. One index links the steps, so an absent part does not
 * disturb the next. Decode wraps what a step throws in a SocketIOException, while a payload that
 * fails to parse is only logged.
 */
#include "socketio/Decoder.h"

#include <string>

#include "platform/engine/debug.h"
#include "platform/runtime/exception.h"
#include "socketio/SocketIOException.h"

namespace Quarn::Net {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int TypeDigit(std::string_view t, size_t at, int highest) {
    if (at >= t.size()) runtime::Throw("System.IndexOutOfRangeException", "the frame ends early");
    if (!IsDigit(t[at])) {
        runtime::Throw("System.FormatException",
                       "the packet type at " + std::to_string(at) + " is not a digit");
    }
    const int v = t[at] - '0';
    // A digit above the highest becomes -1, the UNKNOWN value of both enums, so engine type 7 does
    // not fail the frame.
    return v <= highest ? v : -1;
}

Packet DecodeFrame(std::string_view t) {
    Packet p;
    p.enginePacketType =
        static_cast<EnginePacketType>(TypeDigit(t, 0, static_cast<int>(EnginePacketType::NOOP)));
    // c is the index of the last consumed character. In 42/chat,17["ev"] it moves from 1 to the
    // comma at 7, then to the last id digit at 9, and the payload starts at 10.
    size_t c = 0;
    if (p.enginePacketType == EnginePacketType::MESSAGE) {
        p.socketPacketType = static_cast<SocketPacketType>(
            TypeDigit(t, 1, static_cast<int>(SocketPacketType::CONTROL)));
        c = 1;
    }
    if (t.size() <= 2) return p;

    if (c + 1 < t.size() && t[c + 1] == '/') {
        const size_t comma = t.find(',', c + 1);
        if (comma == std::string_view::npos) {
            runtime::Throw("System.IndexOutOfRangeException", "the namespace has no \",\"");
        }
        p.nsp = std::string(t.substr(c + 1, comma - c - 1));
        c = comma;
    }
    if (c + 1 < t.size() && IsDigit(t[c + 1])) {
        size_t end = c + 1;
        while (end < t.size() && IsDigit(t[end])) ++end;
        // Nine digits give at most 999999999, which fits a 32-bit int, so stoi cannot overflow.
        if (end - (c + 1) > Decoder::kMaxIdDigits) {
            runtime::Throw("System.OverflowException", "the acknowledgement id is too long");
        }
        p.id = std::stoi(std::string(t.substr(c + 1, end - c - 1)));
        c = end - 1;
    }
    // c stays below t.size(), so the unsigned subtraction cannot wrap; a single leftover character
    // is ignored.
    if (t.size() - (c + 1) >= 2) {
        try {
            p.json = json::JSONObject::Parse(t.substr(c + 1));
        } catch (...) {
            engine::Debug::LogException(runtime::FromCurrentException());
        }
    }
    return p;
}

}  // namespace

Packet Decoder::Decode(std::string_view text) const {
    try {
        if (text.empty()) runtime::Throw("System.ArgumentException", "the frame is empty");
        return DecodeFrame(text);
    } catch (...) {
        SocketIOException::Raise("Packet decoding failed: " + std::string(text),
                                 runtime::FromCurrentException());
    }
}

}  // namespace Quarn::Net
