// The protocol-buffer serialiser as the host uses it: reads one message of a given type from a
// stream. How a type is read is registered per type name (host types and interpreted types alike,
// the interpreted ones under their full interpreted name); the wire decoding lives in the
// registered readers.
//
// Type and stream objects: interpreted code hands the serialiser a type and a stream as objects;
// TypeObject / StreamObject make them and TypeOf / StreamOf read them back (the type object is
// the runtime library's System.Type, interp::TypeObject).
//
// Threads: the reader table is locked; readers run outside the lock.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/object.h"
#include "platform/runtime/stream.h"

namespace serial {

// Forward to interp::TypeObject / interp::TypeOf.
runtime::Object TypeObject(interp::ITypePtr type);
// Null when the object is no type object.
interp::ITypePtr TypeOf(const runtime::Object& obj);
runtime::Object StreamObject(std::shared_ptr<runtime::Stream> stream);
// Null when the object is no stream object.
std::shared_ptr<runtime::Stream> StreamOf(const runtime::Object& obj);

class Serializer {
public:
    // Reads one message from the stream's position; errors are thrown.
    using Reader =
        std::function<runtime::Object(const interp::IType& type, runtime::Stream& source)>;

    // A later reader for the same name replaces the earlier one.
    static void RegisterReader(std::string typeName, Reader reader);
    // Forgets every reader and recorded type (tests).
    static void UnregisterAll();

    // The interpreter hook: records every type loaded in the domain under its full name (a later
    // domain's type replaces an earlier one of the same name), so that readers can find
    // interpreted types by name.
    static void RegisterTypes(interp::AppDomain& domain);
    // The recorded type of that name; null when none.
    static interp::ITypePtr FindType(std::string_view fullName);

    // The message of the type read from the source. A type without a reader is
    // System.InvalidOperationException; an unreadable source (disposed, write-only) is
    // System.NotSupportedException.
    static runtime::Object Deserialize(const interp::IType& type, runtime::Stream& source);
};

}  // namespace serial
