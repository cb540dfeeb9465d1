/*
 * Turns an object graph into a tagged byte sequence and back, and offers both operations to
 * interpreted code. Write and Reader mirror each other: a kind byte comes first, then the payload,
 * and an instance stores its type name, field count and field values recursively. Reading an
 * instance needs its type in a process-wide, mutex-guarded table, so InstallInterpreterHook must
 * have run for the domain that defines it. The same hook redirects the two script-visible methods
 * to the native code.
 */
#include "platform/serial/binary_serializer.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/exception.h"

namespace serial {

namespace {

constexpr const char* kError = "System.Runtime.Serialization.SerializationException";

// These numbers are the first byte of each stored value, so changing one makes existing data
// unreadable.
enum Kind : uint8_t {
    Null = 0,
    Bool = 1,
    Int32 = 2,
    Int64 = 3,
    Single = 4,
    Double = 5,
    Text = 6,
    Object = 7
};

struct Types {
    std::mutex lock;
    // The transparent comparator lets FindType search with a string_view without building a
    // std::string.
    std::map<std::string, interp::ITypePtr, std::less<>> byName;
};
Types& TheTypes() {
    static Types types;
    return types;
}

// Copies the value's memory as it is, so multi-byte numbers are stored in the byte order of the
// machine, and Reader::Get expects the same order.
template <class T>
void Put(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// The length prefix counts bytes, not characters, and no terminator follows: "ab" takes 4 + 2
// bytes.
void PutText(std::vector<uint8_t>& out, const std::string& text) {
    Put<int32_t>(out, static_cast<int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void Write(std::vector<uint8_t>& out, const runtime::Object& value, int depth) {
    // The root has depth 0 and each field level adds one, so depth 64 is still written and 65
    // throws. A cycle ends here too, as visited objects are not tracked; an object referenced
    // twice is written twice.
    if (depth > 64) runtime::Throw(kError, "The object graph is too deep or has a cycle.");
    if (!value) return out.push_back(Null);
    // Unbox matches exact types, so at most one of these probes succeeds and their order does not
    // affect the result. An int32_t 5 becomes the byte 2 followed by four bytes of value. A boxed
    // uint64_t matches none of them.
    if (auto b = runtime::Unbox<bool>(value)) return out.push_back(Bool), Put<uint8_t>(out, *b);
    if (auto i = runtime::Unbox<int32_t>(value)) return out.push_back(Int32), Put(out, *i);
    if (auto l = runtime::Unbox<int64_t>(value)) return out.push_back(Int64), Put(out, *l);
    if (auto f = runtime::Unbox<float>(value)) return out.push_back(Single), Put(out, *f);
    if (auto d = runtime::Unbox<double>(value)) return out.push_back(Double), Put(out, *d);
    if (auto s = runtime::Unbox<std::string>(value)) return out.push_back(Text), PutText(out, *s);
    auto instance = interp::AsInstance(value);
    if (!instance) runtime::Throw(kError, "Type " + value->TypeName() + " is not serializable.");
    out.push_back(Object);
    PutText(out, instance->Type()->FullName());
    Put<int32_t>(out, instance->FieldCount());
    // Fields are stored by index without names, so the reading side must have them in the same
    // order.
    for (int i = 0; i < instance->FieldCount(); ++i) Write(out, instance->GetField(i), depth + 1);
}

// Walks the bytes with a cursor that never passes their end, which keeps the subtractions in Get
// and ReadText from wrapping. It holds a reference, so the vector must outlive the reader.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    runtime::Object Value(int depth) {
        if (depth > 64) Fail();
        switch (Get<uint8_t>()) {
            case Null:
                return nullptr;
            case Bool:
                return runtime::Box(Get<uint8_t>() != 0);
            case Int32:
                return runtime::Box(Get<int32_t>());
            case Int64:
                return runtime::Box(Get<int64_t>());
            case Single:
                return runtime::Box(Get<float>());
            case Double:
                return runtime::Box(Get<double>());
            case Text:
                return runtime::Box(ReadText());
            case Object:
                // Leaves the switch for the instance code below; the other cases return or throw.
                break;
            default:
                Fail();
        }
        std::string name = ReadText();
        // The cast gives null both for an unknown name and for a registered type that is not an
        // ILType, so both end in the same exception.
        auto type = std::dynamic_pointer_cast<interp::ILType>(BinarySerializer::FindType(name));
        if (!type) runtime::Throw(kError, "Unable to find type " + name + ".");
        auto instance = type->Instantiate();
        int count = Get<int32_t>();
        // Values are assigned by index, so the counts must agree before the first field is set.
        if (count != instance->FieldCount())
            runtime::Throw(kError, "The layout of " + name + " has changed.");
        for (int i = 0; i < count; ++i) instance->SetField(i, Value(depth + 1));
        return instance;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    [[noreturn]] static void Fail() {
        runtime::Throw(kError, "The input stream is not a valid binary format.");
    }
    template <class T>
    T Get() {
        if (bytes_.size() - at_ < sizeof(T)) Fail();
        T value;
        // memcpy is used because the cursor can stand at an address that is not aligned for T.
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    std::string ReadText() {
        auto size = Get<int32_t>();
        if (size < 0 || bytes_.size() - at_ < static_cast<size_t>(size)) Fail();
        std::string text(reinterpret_cast<const char*>(bytes_.data() + at_),
                         static_cast<size_t>(size));
        at_ += static_cast<size_t>(size);
        return text;
    }

    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

std::vector<uint8_t> BytesOf(const runtime::Object& value) {
    auto array = std::dynamic_pointer_cast<const interp::ManagedArray>(value);
    if (!array) runtime::Throw("System.ArgumentNullException", "Value cannot be null.");
    // A byte array keeps its elements unboxed; an element read back is a byte box, not an int.
    if (array->IsPrimitive() && array->ElementSize() == 1) {
        return std::vector<uint8_t>(array->Bytes(), array->Bytes() + array->Length());
    }
    std::vector<uint8_t> bytes(array->Length());
    // Reached for arrays that do not expose raw bytes; each element must unbox as a byte, or the
    // whole conversion throws.
    for (size_t i = 0; i < bytes.size(); ++i) {
        interp::Slot slot;
        if (!interp::UnboxToSlot(interp::ValueKind::Byte, array->Get(i), slot)) {
            runtime::Throw("System.InvalidCastException", "the array holds no bytes");
        }
        bytes[i] = static_cast<uint8_t>(slot.value);
    }
    return bytes;
}

runtime::Object ByteArray(const std::vector<uint8_t>& bytes) {
    auto array = std::make_shared<interp::ManagedArray>("System.Byte", bytes.size());
    // Box has no overload for a byte, so each one is handed to Set as an int32_t box.
    for (size_t i = 0; i < bytes.size(); ++i) array->Set(i, runtime::Box(int32_t{bytes[i]}));
    return array;
}

}  // namespace

std::vector<uint8_t> BinarySerializer::Serialize(const runtime::Object& value) {
    std::vector<uint8_t> out;
    Write(out, value, 0);
    return out;
}

runtime::Object BinarySerializer::Deserialize(const std::vector<uint8_t>& bytes) {
    Reader reader(bytes);
    auto value = reader.Value(0);
    // The bytes must hold exactly one value; anything left over is rejected rather than ignored.
    if (!reader.AtEnd()) runtime::Throw(kError, "The input stream has data after its object.");
    return value;
}

void BinarySerializer::InstallInterpreterHook(interp::AppDomain& domain) {
    {
        Types& t = TheTypes();
        std::lock_guard lock(t.lock);
        for (const auto& type : domain.LoadedTypes()) {
            // A later install replaces an entry of the same name, so lookups find the type from
            // the domain installed last.
            t.byName.insert_or_assign(type->FullName(), type);
        }
    }
    auto type =
        std::dynamic_pointer_cast<interp::HostType>(domain.GetType(kBinarySerializerTypeName));
    interp::IMethodPtr serialize =
        type ? type->GetDeclaredMethod("Serialize", {"System.Object"}, 0) : nullptr;
    interp::IMethodPtr deserialize =
        type ? type->GetDeclaredMethod("Deserialize", {"System.Byte[]"}, 1) : nullptr;
    // An existing host type is reused only if it declares both methods; otherwise a new one with
    // both is created and registered, so the redirections below always have a method to attach to.
    if (!serialize || !deserialize) {
        type = interp::HostType::Create(std::string(kBinarySerializerTypeName));
        serialize = type->AddMethod({.name = "Serialize",
                                     .parameters = {{"graph", "System.Object"}},
                                     .returnType = "System.Byte[]",
                                     .isStatic = true});
        deserialize = type->AddMethod({.name = "Deserialize",
                                       .parameters = {{"bytes", "System.Byte[]"}},
                                       .returnType = "T",
                                       .isStatic = true,
                                       .genericParameterCount = 1});
        domain.RegisterHostType(type);
    }
    domain.RegisterCLRMethodRedirection(
        serialize, [](interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                      const interp::IMethod&, bool) {
            // esp points one past the top of the stack, so the single argument is at esp - 1. It
            // is read into an owning reference before its slot is freed, and the result then takes
            // over that slot.
            interp::Slot* operand = esp - 1;
            runtime::Object graph = intp.ToObject(operand);
            intp.Free(operand);
            return intp.PushObject(operand, ByteArray(Serialize(graph)));
        });
    domain.RegisterCLRMethodRedirection(
        deserialize, [](interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                        const interp::IMethod&, bool) {
            interp::Slot* operand = esp - 1;
            runtime::Object bytes = intp.ToObject(operand);
            intp.Free(operand);
            // The type of the result comes from the data; the generic argument is not consulted.
            return intp.PushObject(operand, Deserialize(BytesOf(bytes)));
        });
}

// Returns an owning pointer, so the type stays valid for the caller even if ForgetTypes runs
// afterwards.
interp::ITypePtr BinarySerializer::FindType(std::string_view fullName) {
    Types& t = TheTypes();
    std::lock_guard lock(t.lock);
    auto it = t.byName.find(fullName);
    return it == t.byName.end() ? nullptr : it->second;
}

// Drops the table's references to the types. Until the hook is installed again, reading an
// instance throws, while null, primitives and text still load.
void BinarySerializer::ForgetTypes() {
    Types& t = TheTypes();
    std::lock_guard lock(t.lock);
    t.byName.clear();
}

}  // namespace serial
