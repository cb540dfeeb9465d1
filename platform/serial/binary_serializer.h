// The binary serialiser as interpreted code reaches it: the host type "serial.BinarySerializer"
// with Serialize(System.Object) -> System.Byte[] and Deserialize<T>(System.Byte[]) -> T.
//
// Format: a value is a kind byte and its body; an object is its type's full name and its instance
// fields in layout order. Booleans, 32- and 64-bit integers, floats, doubles and strings are
// written as such (little-endian, strings as a 32-bit length and UTF-8); interpreted instances
// nest; any other value is System.Runtime.Serialization.SerializationException. Reading makes
// the instance without running its constructor and finds its type among the recorded ones, so
// interpreted types round-trip; a truncated or unknown input is a SerializationException.
//
// Main thread (the domain's registration); reads and writes run on the calling thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/object.h"

namespace serial {

inline constexpr std::string_view kBinarySerializerTypeName = "serial.BinarySerializer";

class BinarySerializer {
public:
    static std::vector<uint8_t> Serialize(const runtime::Object& value);
    static runtime::Object Deserialize(const std::vector<uint8_t>& bytes);

    // The interpreter hook: records the domain's loaded types by name, registers the host type
    // in the domain and redirects its two entry points (the domain keeps the first redirection of
    // a method, so a second call adds nothing).
    static void InstallInterpreterHook(interp::AppDomain& domain);
    // The recorded type of that name; null when none.
    static interp::ITypePtr FindType(std::string_view fullName);
    // Forgets the recorded types (tests).
    static void ForgetTypes();
};

}  // namespace serial
