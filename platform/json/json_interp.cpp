#include "platform/json/json_interp.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/json/json_mapper.h"
#include "platform/runtime/exception.h"

namespace json {

namespace {

[[noreturn]] void Refuse(const char* typeName, const std::string& message) {
    runtime::Throw(typeName, message);
}

runtime::Object ReadHost(const JSONObject& value, const interp::IType& type) {
    if (value.IsNull() && !type.IsPrimitive()) return nullptr;
    switch (type.Kind()) {
        case interp::ValueKind::Boolean:
            return runtime::Box(JsonMapper::Read<bool>(value));
        case interp::ValueKind::Char:
            return runtime::Box(static_cast<int32_t>(JsonMapper::Read<char16_t>(value)));
        case interp::ValueKind::SByte:
            return runtime::Box(static_cast<int32_t>(JsonMapper::Read<int8_t>(value)));
        case interp::ValueKind::Byte:
            return runtime::Box(static_cast<int32_t>(JsonMapper::Read<uint8_t>(value)));
        case interp::ValueKind::Int16:
            return runtime::Box(static_cast<int32_t>(JsonMapper::Read<int16_t>(value)));
        case interp::ValueKind::UInt16:
            return runtime::Box(static_cast<int32_t>(JsonMapper::Read<uint16_t>(value)));
        case interp::ValueKind::Int32:
            return runtime::Box(JsonMapper::Read<int32_t>(value));
        case interp::ValueKind::UInt32:
            return runtime::Box(static_cast<int64_t>(JsonMapper::Read<uint32_t>(value)));
        case interp::ValueKind::Int64:
            return runtime::Box(JsonMapper::Read<int64_t>(value));
        case interp::ValueKind::UInt64:
            return runtime::Box(JsonMapper::Read<uint64_t>(value));
        case interp::ValueKind::Single:
            return runtime::Box(JsonMapper::Read<float>(value));
        case interp::ValueKind::Double:
            return runtime::Box(JsonMapper::Read<double>(value));
        default:
            break;
    }
    if (type.FullName() == "System.String")
        return runtime::Box(JsonMapper::Read<std::string>(value));
    Refuse("System.NotSupportedException", "The JSON mapper can't read into " + type.FullName());
}

interp::ITypePtr TypeNamed(interp::AppDomain& domain, const std::string& name) {
    auto type = domain.GetType(name);
    if (!type) Refuse("System.TypeLoadException", "Unknown type " + name);
    return type;
}

runtime::Object ReadNamed(const JSONObject& value, const std::string& typeName,
                          interp::AppDomain& domain) {
    constexpr std::string_view kArray = "[]";
    if (typeName.size() > kArray.size() && typeName.ends_with(kArray)) {
        if (value.IsNull()) return nullptr;
        if (value.kind() != Kind::Array)
            Refuse("System.InvalidCastException", "Can't read a JSON " +
                                                      std::string(KindName(value.kind())) +
                                                      " value as " + typeName);
        std::string elementName = typeName.substr(0, typeName.size() - kArray.size());
        auto array = std::make_shared<interp::ManagedArray>(elementName, value.Count());
        for (size_t i = 0; i < value.Count(); ++i)
            array->Set(i, ReadNamed(value[i], elementName, domain));
        return array;
    }
    return ReadAs(value, *TypeNamed(domain, typeName), domain);
}

}  // namespace

runtime::Object ReadAs(const JSONObject& value, const interp::IType& type,
                       interp::AppDomain& domain) {
    if (!type.IsInterpreted()) return ReadHost(value, type);
    if (value.IsNull()) return nullptr;
    if (value.kind() != Kind::Object) {
        Refuse("System.InvalidCastException", "Can't read a JSON " +
                                                  std::string(KindName(value.kind())) +
                                                  " value as " + type.FullName());
    }
    auto instance = domain.Instantiate(static_cast<const interp::ILType&>(type));
    for (const auto& key : value.Keys()) {
        const interp::Field* field = type.GetField(key);
        if (!field || field->isStatic) continue;
        instance->SetField(field->index, ReadNamed(*value.Member(key), field->typeName, domain));
    }
    return instance;
}

void InstallInterpreterHook(interp::AppDomain& domain) {
    auto existing = domain.GetType(kMapperTypeName);
    auto mapper = std::dynamic_pointer_cast<interp::HostType>(existing);
    interp::IMethodPtr toObject =
        mapper ? mapper->GetDeclaredMethod("ToObject", {"System.String"}, 1) : nullptr;
    if (!toObject) {
        mapper = interp::HostType::Create(kMapperTypeName);
        toObject = mapper->AddMethod({.name = "ToObject",
                                      .parameters = {{"json", "System.String"}},
                                      .returnType = "T",
                                      .isStatic = true,
                                      .genericParameterCount = 1});
        domain.RegisterHostType(mapper);
    }
    domain.RegisterCLRMethodRedirection(toObject, [](interp::Interpreter& intp, interp::Slot* esp,
                                                     interp::ManagedObjects&,
                                                     const interp::IMethod& method, bool) {
        interp::Slot* text = esp - 1;
        runtime::Object json = intp.ToObject(text);
        intp.Free(text);
        const auto& args = method.GenericArguments();
        if (args.empty() || !args[0]) {
            Refuse("System.InvalidOperationException",
                   method.ToString() + " was called without its type argument");
        }
        if (!json)
            Refuse("System.ArgumentNullException", "Value cannot be null.\nParameter name: json");
        return intp.PushObject(
            text, ReadAs(JSONObject::Parse(runtime::TextOf(json)), *args[0], intp.Domain()));
    });
}

}  // namespace json
