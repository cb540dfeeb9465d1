// Feeds arbitrary frame texts through the decoder and, for the packets it gives, the event parser
// and the encoder. Failures must be SocketIOException, never a crash; a decoded packet must
// encode to a frame that decodes to the same header fields.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/engine/debug.h"
#include "socketio/Decoder.h"
#include "socketio/Encoder.h"
#include "socketio/Parser.h"
#include "socketio/SocketIOException.h"

namespace {

bool IsCodecError(const runtime::ManagedError& e) {
    return e.exception() && e.exception()->TypeName() == Quarn::Net::SocketIOException::kTypeName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::ScopedLogCapture* quiet = new engine::ScopedLogCapture();
    (*quiet)->Clear();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Quarn::Net::Decoder decoder;
    Quarn::Net::Encoder encoder;
    Quarn::Net::Parser parser;
    Quarn::Net::Packet p;
    try {
        p = decoder.Decode(text);
    } catch (const runtime::ManagedError& e) {
        if (!IsCodecError(e)) std::abort();
        return 0;
    }
    if (p.json) {
        try {
            (void)parser.Parse(*p.json);
        } catch (const runtime::ManagedError& e) {
            if (!IsCodecError(e)) std::abort();
        }
    }
    // Round trip only for payloads a sender writes (a bare number after the type would be read
    // back as an id, and "null" is never written).
    const bool framedPayload =
        !p.json || p.json->kind() == json::Kind::Array || p.json->kind() == json::Kind::Object;
    if (framedPayload && p.enginePacketType == Quarn::Net::EnginePacketType::MESSAGE &&
        p.socketPacketType != Quarn::Net::SocketPacketType::UNKNOWN &&
        p.socketPacketType != Quarn::Net::SocketPacketType::BINARY_EVENT &&
        p.socketPacketType != Quarn::Net::SocketPacketType::BINARY_ACK) {
        std::string frame;
        try {
            frame = encoder.Encode(p);
        } catch (const runtime::ManagedError& e) {
            if (!IsCodecError(e)) std::abort();
            return 0;
        }
        const Quarn::Net::Packet again = decoder.Decode(frame);
        if (again.socketPacketType != p.socketPacketType || again.nsp != p.nsp ||
            again.id != p.id || again.json.has_value() != p.json.has_value()) {
            std::abort();
        }
    }
    return 0;
}
