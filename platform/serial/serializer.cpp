/*
 * Keeps a process-wide, mutex-guarded store with two tables keyed by full type name: readers,
 * which decode messages, and types recorded from domains. Deserialize picks the reader for a type
 * and hands it the stream, so that reader has to be registered first. The free functions wrap
 * types and streams as objects and unwrap them again.
 */
#include "platform/serial/serializer.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/interp/corlib/corlib.h"
#include "platform/runtime/exception.h"

namespace serial {

namespace {

constexpr const char* kStreamName = "System.IO.Stream";

struct Readers {
    std::mutex lock;
    std::map<std::string, Serializer::Reader, std::less<>> byName;
    // std::less<> lets FindType search with a string_view without building a std::string.
    std::map<std::string, interp::ITypePtr, std::less<>> types;
};

Readers& TheReaders() {
    static Readers readers;
    return readers;
}

}  // namespace

runtime::Object TypeObject(interp::ITypePtr type) {
    return interp::TypeObject(std::move(type));
}

interp::ITypePtr TypeOf(const runtime::Object& obj) {
    return interp::TypeOf(obj);
}

runtime::Object StreamObject(std::shared_ptr<runtime::Stream> stream) {
    if (!stream) return nullptr;
    return interp::BoxValue(std::move(stream), kStreamName);
}

std::shared_ptr<runtime::Stream> StreamOf(const runtime::Object& obj) {
    // Matches what StreamObject boxed; anything else falls through to the lookup below.
    if (const auto* stream = interp::UnboxValue<std::shared_ptr<runtime::Stream>>(obj)) {
        return *stream;
    }
    return interp::StreamOf(obj);  // a stream interpreted code made
}

void Serializer::RegisterReader(std::string typeName, Reader reader) {
    Readers& r = TheReaders();
    std::lock_guard lock(r.lock);
    r.byName.insert_or_assign(std::move(typeName), std::move(reader));
}

void Serializer::UnregisterAll() {
    Readers& r = TheReaders();
    std::lock_guard lock(r.lock);
    r.byName.clear();
    r.types.clear();
}

void Serializer::RegisterTypes(interp::AppDomain& domain) {
    Readers& r = TheReaders();
    std::lock_guard lock(r.lock);
    for (const auto& type : domain.LoadedTypes()) r.types.insert_or_assign(type->FullName(), type);
}

interp::ITypePtr Serializer::FindType(std::string_view fullName) {
    Readers& r = TheReaders();
    std::lock_guard lock(r.lock);
    auto it = r.types.find(fullName);
    return it == r.types.end() ? nullptr : it->second;
}

runtime::Object Serializer::Deserialize(const interp::IType& type, runtime::Stream& source) {
    // Copied out under the lock and called after its release: the mutex is not recursive, so a
    // reader that calls FindType or a nested Deserialize would otherwise lock it twice.
    Reader reader;
    {
        Readers& r = TheReaders();
        std::lock_guard lock(r.lock);
        auto it = r.byName.find(type.FullName());
        if (it != r.byName.end()) reader = it->second;
    }
    if (!reader) {
        runtime::Throw("System.InvalidOperationException",
                       "Type is not expected, and no contract can be inferred: " + type.FullName());
    }
    // Checked after the reader lookup, so a type without a reader is reported first, even on an
    // unreadable stream.
    if (!source.CanRead())
        runtime::Throw("System.NotSupportedException", "Stream does not support reading.");
    return reader(type, source);
}

}  // namespace serial
