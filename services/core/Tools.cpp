#include "services/core/Tools.h"

#include <chrono>
#include <cstdio>

#include "host/core/ConstMgr.h"
#include "host/core/DllMgr.h"
#include "host/core/InitQuarn.h"
#include "host/core/LoadInterpreter.h"
#include "host/core/Log.h"
#include "platform/engine/application.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/culture.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/stream.h"

namespace Quarn::Core {

namespace {

const std::string& BehaviourBaseName() {
    static const std::string name = engine::ManagedTypeName("ScriptBehaviour");
    return name;
}
const std::string& TransformName() {
    static const std::string name = engine::ManagedTypeName("Transform");
    return name;
}

bool HasBaseNamed(const interp::IType& type, std::string_view fullName, bool includeSelf) {
    const interp::IType* t = includeSelf ? &type : type.BaseType().get();
    for (int depth = 0; t && depth < 256; ++depth, t = t->BaseType().get()) {
        if (t->FullName() == fullName) return true;
    }
    return false;
}

interp::InstancePtr HotInstanceOfComponent(const std::shared_ptr<engine::Component>& c) {
    auto* adaptor = dynamic_cast<const interp::IAdaptor*>(c.get());
    return adaptor ? adaptor->HotInstance() : nullptr;
}
bool IsAdaptor(const std::shared_ptr<engine::Component>& c) {
    return dynamic_cast<const interp::IAdaptor*>(c.get()) != nullptr;
}

std::vector<std::shared_ptr<engine::Component>> AdaptorsOf(const engine::SceneObject& go) {
    std::vector<std::shared_ptr<engine::Component>> out;
    for (auto& c : go.GetComponents()) {
        if (IsAdaptor(c)) out.push_back(std::move(c));
    }
    return out;
}

interp::AppDomain& StartUpDomain() {
    if (!InitQuarn::Appdomain) {
        runtime::Throw("System.NullReferenceException",
                       "the interpreter domain has not been created yet");
    }
    return *InitQuarn::Appdomain;
}

// --- simple conversions -------------------------------------------------------------------------

runtime::Object DefaultOf(std::string_view typeName) {
    auto kind = interp::ValueKindOf(typeName);
    if (kind == interp::ValueKind::Object || kind == interp::ValueKind::Void) return nullptr;
    interp::Slot zero;
    zero.kind = interp::SlotKindOf(kind);
    return interp::BoxSlot(kind, zero);
}

template <typename T>
interp::Slot ParsedSlot(std::string_view text) {
    return interp::SlotOf(runtime::Parse<T>(text));
}

// The converter of a destination type converts from text only (as the runtime's number, bool,
// char and string converters do).
bool CanConvertFromText(std::string_view destination) {
    if (destination == "System.String") return true;
    auto kind = interp::ValueKindOf(destination);
    return kind != interp::ValueKind::Object && kind != interp::ValueKind::Void &&
           kind != interp::ValueKind::IntPtr && kind != interp::ValueKind::UIntPtr;
}

runtime::Object ConvertFromText(const std::string& text, std::string_view destination) {
    using K = interp::ValueKind;
    auto kind = interp::ValueKindOf(destination);
    interp::Slot slot;
    switch (kind) {
        case K::Boolean:
            return runtime::Box(runtime::ParseBoolean(text));
        case K::Char:
            slot = interp::Slot::Int(runtime::ParseChar(text));
            break;
        case K::SByte:
            slot = ParsedSlot<int8_t>(text);
            break;
        case K::Byte:
            slot = ParsedSlot<uint8_t>(text);
            break;
        case K::Int16:
            slot = ParsedSlot<int16_t>(text);
            break;
        case K::UInt16:
            slot = ParsedSlot<uint16_t>(text);
            break;
        case K::Int32:
            slot = ParsedSlot<int32_t>(text);
            break;
        case K::UInt32:
            slot = ParsedSlot<uint32_t>(text);
            break;
        case K::Int64:
            slot = ParsedSlot<int64_t>(text);
            break;
        case K::UInt64:
            slot = ParsedSlot<uint64_t>(text);
            break;
        case K::Single:
            slot = ParsedSlot<float>(text);
            break;
        case K::Double:
            slot = ParsedSlot<double>(text);
            break;
        case K::Object:
        case K::IntPtr:
        case K::UIntPtr:
        case K::Void:
            return runtime::Box(text);  // only System.String gets here
    }
    return interp::BoxSlot(kind, slot);
}

// Conversion by the value's own converter: to text only.
runtime::Object ConvertTo(const runtime::Object& value, std::string_view destination) {
    if (destination == "System.String") {
        auto text = value->ToStringIn(runtime::CultureInfo::CurrentCulture());
        return runtime::Box(text ? *text : value->ToString());
    }
    runtime::Throw(
        "System.NotSupportedException",
        "'" + value->TypeName() + "' is unable to convert to '" + std::string(destination) + "'.");
}

// The fixed-point text with two decimals in the current culture ("{0:f2}").
std::string FixedTwo(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    std::string text(buf);
    const auto& culture = runtime::CultureInfo::CurrentCulture();
    if (auto dot = text.find('.'); dot != std::string::npos) {
        text.replace(dot, 1, culture.numberDecimalSeparator);
    }
    if (!text.empty() && text[0] == '-') text.replace(0, 1, culture.negativeSign);
    return text;
}

}  // namespace

// --- scene objects and adaptors -----------------------------------------------------------------

std::shared_ptr<engine::SceneObject> Tools::GetSceneObject(const runtime::Object& obj) {
    if (!obj) return nullptr;
    if (auto instance = interp::AsInstance(obj)) return FindSceneObjectForHotClass(instance);
    return GetSceneObject(engine::FromManaged(obj));
}

std::shared_ptr<engine::SceneObject> Tools::GetSceneObject(
    const std::shared_ptr<engine::Object>& obj) {
    if (!obj) return nullptr;
    if (auto go = std::dynamic_pointer_cast<engine::SceneObject>(obj)) return go;
    if (auto c = std::dynamic_pointer_cast<engine::Component>(obj)) return c->sceneObject();
    return nullptr;
}

std::shared_ptr<engine::SceneObject> Tools::FindSceneObjectForHotClass(
    const interp::InstancePtr& instance) {
    if (!instance || !instance->Type()) return nullptr;
    // Only interpreted behaviours have a scene object: that of the adaptor standing for them.
    if (!HasBaseNamed(*instance->Type(), BehaviourBaseName(), false)) return nullptr;
    auto host = engine::FromManaged(instance->CLRInstance());
    auto c = std::dynamic_pointer_cast<engine::Component>(host);
    return c ? c->sceneObject() : nullptr;
}

std::vector<std::shared_ptr<engine::Component>> Tools::GetAllBehaviourAdapters() {
    std::vector<std::shared_ptr<engine::Component>> out;
    for (auto& b : engine::FindObjectsOfType<engine::Behaviour>()) {
        if (IsAdaptor(b)) out.push_back(b);
    }
    return out;
}

runtime::Object Tools::GetInstanceFromSceneObject(const interp::IType& fieldType,
                                                  const runtime::Object& obj) {
    if (!obj) runtime::Throw("System.NullReferenceException", "obj is null");
    if (auto instance = interp::AsInstance(obj)) {
        if (instance->Type().get() == &fieldType ||
            instance->Type()->FullName() == fieldType.FullName()) {
            return obj;
        }
    } else if (obj->TypeName() == fieldType.FullName()) {
        return obj;
    }
    auto go = GetSceneObject(engine::FromManaged(obj));
    if (!go) return nullptr;
    if (fieldType.FullName() == TransformName()) {
        if (auto t = go->GetComponent("Transform")) return engine::ToManaged(t);
        return engine::ToManaged(go->transform());
    }
    if (fieldType.IsInterpreted()) {
        for (auto& c : AdaptorsOf(*go)) {
            auto instance = HotInstanceOfComponent(c);
            if (instance && instance->Type()->CanAssignTo(fieldType)) return instance;
        }
        return nullptr;
    }
    std::string_view name = fieldType.FullName();
    if (name.starts_with(engine::kTypeNamePrefix))
        name.remove_prefix(engine::kTypeNamePrefix.size());
    return engine::ToManaged(go->GetComponent(name));
}

std::vector<interp::InstancePtr> Tools::GetHotComponent(const engine::SceneObject& go,
                                                        std::string_view typeName) {
    auto type = StartUpDomain().GetType(typeName);
    if (!type) return {};
    return GetHotComponent(AdaptorsOf(go), *type);
}

std::vector<interp::InstancePtr> Tools::GetHotComponent(const engine::SceneObject& go,
                                                        const interp::IType& type) {
    return GetHotComponent(AdaptorsOf(go), type);
}

std::vector<interp::InstancePtr> Tools::GetHotComponent(
    const std::vector<std::shared_ptr<engine::Component>>& adaptors, const interp::IType& type) {
    std::vector<interp::InstancePtr> out;
    for (const auto& c : adaptors) {
        auto instance = HotInstanceOfComponent(c);
        if (instance && instance->Type()->CanAssignTo(type)) out.push_back(std::move(instance));
    }
    return out;
}

std::vector<interp::InstancePtr> Tools::GetHotComponentInChildren(const engine::SceneObject& go,
                                                                  std::string_view typeName) {
    auto type = StartUpDomain().GetType(typeName);
    if (!type) return {};
    std::vector<std::shared_ptr<engine::Component>> adaptors;
    for (auto& c : go.GetComponentsInChildren<engine::Component>(true)) {
        if (IsAdaptor(c)) adaptors.push_back(std::move(c));
    }
    return GetHotComponent(adaptors, *type);
}

void Tools::DestroyHotComponent(const engine::SceneObject& go, const runtime::Object& hotObject) {
    for (auto& c : AdaptorsOf(go)) {
        auto instance = HotInstanceOfComponent(c);
        if (!instance) continue;
        if (instance == hotObject || instance->Equals(hotObject)) engine::Object::Destroy(c);
    }
}

// --- interpreted types and methods --------------------------------------------------------------

std::shared_ptr<interp::AppDomain> Tools::Domain() {
    if (engine::Application::isPlaying() && InitQuarn::Appdomain) return InitQuarn::Appdomain;
    _cacheDomain.reset();
    auto domain = interp::AppDomain::Create();
    _cacheDomain = domain;
    runtime::MemoryStream stream(DllMgr::GetDllBytes(std::string(InitQuarn::DllName), true), false);
    domain->LoadAssembly(stream);
    LoadInterpreter::InitializeInterpreter(*domain);
    return domain;
}

interp::ITypePtr Tools::GetHotType(std::string_view typeName) {
    auto type = Domain()->GetType(typeName);
    return type && type->IsInterpreted() ? type : nullptr;
}

std::shared_ptr<interp::ILType> Tools::GetHotILType(std::string_view typeName) {
    return std::dynamic_pointer_cast<interp::ILType>(GetHotType(typeName));
}

interp::InstancePtr Tools::GetHotInstance(std::string_view typeName) {
    return Domain()->Instantiate(typeName);
}

bool Tools::HasHotType(std::string_view typeName) {
    return Domain()->HasType(typeName);
}

bool Tools::IsQnBehaviourType(const interp::IType& type) {
    if (!GetHotType(kQnBehaviourType)) return false;
    // By name: outside play mode every lookup builds a new domain, whose base type object is
    // never the one the given type derives from.
    return HasBaseNamed(type, kQnBehaviourType, false);
}

bool Tools::IsQnBehaviourType(std::string_view typeName) {
    auto domain = Domain();
    auto type = domain->GetType(typeName);
    if (!type) {
        runtime::Throw("System.NullReferenceException",
                       "no interpreted type " + std::string(typeName));
    }
    auto base = domain->GetType(kQnBehaviourType);
    return base && type->CanAssignTo(*base);
}

runtime::Object Tools::InvokeHotMethod(std::string_view type, std::string_view method) {
    return StartUpDomain().Invoke(type, method, nullptr, ConstMgr::NullObjects());
}

runtime::Object Tools::InvokeHotMethod(std::string_view type, std::string_view method,
                                       const runtime::Object& instance,
                                       const std::vector<runtime::Object>& param) {
    return StartUpDomain().Invoke(type, method, instance, param);
}

std::optional<std::vector<interp::Parameter>> Tools::GetHotMethodParams(
    const interp::IType& type, std::string_view methodName) {
    auto methods = type.GetMethods(methodName);
    if (methods.empty()) return std::nullopt;
    if (methods.size() > 1) {
        runtime::Throw("System.Reflection.AmbiguousMatchException",
                       "Ambiguous match found for " + std::string(methodName));
    }
    return methods.front()->Parameters();
}

bool Tools::CanAssignTo(const runtime::Object& instance, const interp::IType* type) {
    if (!instance || !type) runtime::Throw("System.NullReferenceException", "argument is null");
    auto hot = interp::AsInstance(instance);
    if (!hot) {
        runtime::Throw("System.InvalidCastException",
                       instance->TypeName() + " is not an interpreted instance");
    }
    auto target = StartUpDomain().GetType(type->FullName());
    return target && hot->Type()->CanAssignTo(*target);
}

// --- values, sizes and text ---------------------------------------------------------------------

runtime::Object Tools::ConvertSimpleType(const runtime::Object& value,
                                         std::string_view destinationType) {
    if (!value) return nullptr;
    if (destinationType.empty()) {
        runtime::Throw("System.NullReferenceException", "destinationType is null");
    }
    if (value->TypeName() == destinationType) return value;
    auto text = runtime::Unbox<std::string>(value);
    if (text && text->empty()) return DefaultOf(destinationType);
    const std::string dest(destinationType);
    try {
        if (text && CanConvertFromText(destinationType)) return ConvertFromText(*text, dest);
        if (dest != "System.String") {
            Log::PrintError("无法转换成类型：'" + value->ToString() + "' ==> " + dest);
        }
        return ConvertTo(value, dest);
    } catch (const runtime::ManagedError& e) {
        Log::PrintError("类型转换出错：'" + value->ToString() + "' ==> " + dest + "\n" +
                        e.exception()->Message());
        return DefaultOf(destinationType);
    }
}

std::string Tools::GetDisplaySize(float downloadSpeed) {
    if (downloadSpeed >= 1048576.0f) return FixedTwo(downloadSpeed * (1.0f / 1048576.0f)) + "MB";
    if (downloadSpeed >= 1024.0f) return FixedTwo(downloadSpeed * (1.0f / 1024.0f)) + "KB";
    return FixedTwo(downloadSpeed) + "B";
}

void Tools::EnsureEndWith(std::string& source, std::string_view endWith) {
    if (!std::string_view(source).ends_with(endWith)) source += endWith;
}

int64_t Tools::TimeStamp() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace Quarn::Core
