// Value assignment of the class binding: every configured field produces a value from its text,
// a scene object, a component or a hot-update asset, and the value goes to the member of that
// name on the entry's interpreted instance. Each field fails on its own.
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bundles/AssetMgr.h"
#include "host/core/Log.h"
#include "platform/engine/assets.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/number_text.h"
#include "services/binding/ClassBind.h"

namespace Quarn::Core {

namespace {

constexpr std::string_view kThis = "${this}";
constexpr const char* kNullReference = "Object reference not set to an instance of an object.";

// A field or property of the bound class (or its base), as the binding assigns it.
struct Member {
    const interp::Field* field = nullptr;
    const interp::Property* property = nullptr;
    std::string typeName;
};

std::optional<Member> FindMember(const interp::ITypePtr& type, const std::string& name) {
    auto il = std::dynamic_pointer_cast<const interp::ILType>(type);
    if (!type) return std::nullopt;
    if (const auto* f = type->GetField(name)) return Member{f, nullptr, f->typeName};
    if (il) {
        if (const auto* p = il->GetProperty(name)) return Member{nullptr, p, p->typeName};
    }
    return std::nullopt;
}

interp::InstancePtr HotInstanceOfEntry(const ClassData& data) {
    auto* adaptor = dynamic_cast<interp::IAdaptor*>(data.ClrInstance.get());
    return adaptor ? adaptor->HotInstance() : nullptr;
}

void Assign(const Member& m, const interp::InstancePtr& instance, const runtime::Object& value) {
    if (!instance) runtime::Throw("System.NullReferenceException", kNullReference);
    if (m.property) {
        if (!m.property->setter) {
            runtime::Throw("System.ArgumentException", "Property set method not found.");
        }
        auto domain = instance->Type()->Domain();
        if (!domain) runtime::Throw("System.NullReferenceException", kNullReference);
        domain->Invoke(*m.property->setter, m.property->setter->IsStatic() ? nullptr : instance,
                       {value});
        return;
    }
    const auto& f = *m.field;
    if (f.set) {  // a field of a host base type
        f.set(f.isStatic ? nullptr : runtime::Object(instance), value);
        return;
    }
    if (f.isStatic) {
        auto* owner = dynamic_cast<const interp::ILType*>(f.declaringType);
        if (!owner) runtime::Throw("System.NullReferenceException", kNullReference);
        owner->StaticInstance()->SetField(f.index, value);
        return;
    }
    instance->SetField(f.index, value);
}

template <typename T>
T ParseAs(const std::string& text) {
    return runtime::Parse<T>(text);
}

// The parsed number for a numeric member type; nullopt for every other type.
std::optional<runtime::Object> ParseNumber(const std::string& typeName, const std::string& text) {
    if (typeName == "System.SByte") return runtime::Box(int32_t{ParseAs<int8_t>(text)});
    if (typeName == "System.Byte") return runtime::Box(int32_t{ParseAs<uint8_t>(text)});
    if (typeName == "System.Int16") return runtime::Box(int32_t{ParseAs<int16_t>(text)});
    if (typeName == "System.UInt16") return runtime::Box(int32_t{ParseAs<uint16_t>(text)});
    if (typeName == "System.Int32") return runtime::Box(ParseAs<int32_t>(text));
    if (typeName == "System.UInt32") return runtime::Box(int64_t{ParseAs<uint32_t>(text)});
    if (typeName == "System.Int64") return runtime::Box(ParseAs<int64_t>(text));
    if (typeName == "System.UInt64") return runtime::Box(ParseAs<uint64_t>(text));
    if (typeName == "System.Single") return runtime::Box(ParseAs<float>(text));
    if (typeName == "System.Decimal") {
        return interp::BoxValue(ParseAs<runtime::Decimal>(text), "System.Decimal");
    }
    if (typeName == "System.Double") return runtime::Box(ParseAs<double>(text));
    return std::nullopt;
}

// The engine's name of a host component type ("engine.Transform" -> "Transform").
std::string ComponentTypeName(const std::string& typeName) {
    if (typeName.starts_with(engine::kTypeNamePrefix)) {
        return typeName.substr(engine::kTypeNamePrefix.size());
    }
    return typeName;
}

bool Alive(const std::shared_ptr<engine::SceneObject>& go) {
    return go && engine::Object::IsAlive(go.get());
}

std::optional<runtime::Object> ReadNumberValue(const ClassData& classData,
                                               const ClassField& field) {
    if (auto m = FindMember(classData.ClassType, field.fieldName)) {
        return ParseNumber(m->typeName, field.value);
    }
    return std::nullopt;
}

// Compared without case; the field keeps its text lowered.
runtime::Object ReadBoolValue(ClassField& field) {
    for (auto& c : field.value) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return runtime::Box(field.value == "true");
}

// The first interpreted component on the object that the member's type accepts.
std::optional<runtime::Object> HotComponentOf(const engine::SceneObject& go,
                                              const interp::IType& memberType) {
    for (const auto& c : go.GetComponents()) {
        auto* adaptor = dynamic_cast<interp::IAdaptor*>(c.get());
        auto hot = adaptor ? adaptor->HotInstance() : nullptr;
        if (hot && hot->Type()->CanAssignTo(memberType)) return runtime::Object(hot);
    }
    return std::nullopt;
}

// A sprite over the whole texture, as a sprite member expects.
std::shared_ptr<engine::Object> SpriteOver(const std::shared_ptr<engine::Object>& asset,
                                           const engine::Texture2D& texture) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->texture = std::static_pointer_cast<engine::Texture2D>(asset);
    sprite->rect = {0, 0, static_cast<float>(texture.width()),
                    static_cast<float>(texture.height())};
    sprite->pivot = {0.5f, 0.5f};
    sprite->pixelsPerUnit = 100.0f;
    return sprite;
}

runtime::Object ReadResourceValue(const ClassData& classData, const ClassField& field) {
    auto asset = ClassBind::ResourceLoader()(field.value);
    auto m = FindMember(classData.ClassType, field.fieldName);
    auto* texture = asset ? dynamic_cast<engine::Texture2D*>(asset.get()) : nullptr;
    // Exactly a texture: a texture subtype keeps its own form.
    if (m && m->typeName == engine::ManagedTypeName("Sprite") && texture &&
        typeid(*texture) == typeid(engine::Texture2D)) {
        asset = SpriteOver(asset, *texture);
    }
    return asset ? engine::ToManaged(asset) : runtime::Object();
}

void ReportReadFailure(const std::string& entryName, const ClassField& field) {
    auto error = runtime::FromCurrentException();
    Log::PrintError(runtime::Box(entryName + "." + field.fieldName + "获取值" + field.value +
                                 "出错：" + (error ? error->Message() : std::string()) +
                                 "，已跳过," + (error ? error->StackTrace() : std::string())));
}

// A failed assignment is logged and skipped; the entry still counts as bound.
void AssignFieldValue(const ClassData& classData, const ClassField& field,
                      const interp::InstancePtr& instance, const runtime::Object& value,
                      const std::string& entryName) {
    try {
        auto m = FindMember(classData.ClassType, field.fieldName);
        if (!m) runtime::Throw("System.NullReferenceException", kNullReference);
        Assign(*m, instance, value);
    } catch (...) {
        auto error = runtime::FromCurrentException();
        Log::PrintError(runtime::Box(entryName + "." + field.fieldName + "赋值出错：" +
                                     (error ? error->Message() : std::string()) + "，已跳过"));
    }
}

}  // namespace

ClassBind::ResourceLoaderFn& ClassBind::ResourceLoader() {
    static ResourceLoaderFn loader;
    if (!loader) loader = [](const std::string& path) { return AssetMgr::Load(path); };
    return loader;
}

std::shared_ptr<engine::SceneObject> ClassBind::FindSubSceneObject(const ClassField& field) {
    const auto slash = field.value.find('/');
    if (slash != std::string::npos) {
        try {
            auto parent = engine::SceneObject::Find(field.value.substr(0, slash));
            if (Alive(parent)) {
                if (auto child = parent->transform()->Find(field.value.substr(slash + 1))) {
                    if (auto go = child->sceneObject(); Alive(go)) return go;
                }
            }
        } catch (...) {
            // Reported below like any other miss.
        }
    }
    // A component on a root object has no parent to name.
    auto go = sceneObject();
    auto parent = go ? go->parent() : nullptr;
    const std::string where = parent ? parent->name() + "/" + ObjectName() : ObjectName();
    Log::PrintError(runtime::Box("自动绑定" + where + "出错：" + field.fieldName +
                                 "对象被隐藏或不存在，无法获取，已跳过"));
    return nullptr;
}

// By name, path, "${this}", or a child path below a named object.
std::shared_ptr<engine::SceneObject> ClassBind::FindFieldSceneObject(const ClassField& field) {
    if (Alive(field.sceneObject)) return field.sceneObject;
    if (field.value == kThis) return sceneObject();
    std::shared_ptr<engine::SceneObject> go;
    try {
        go = engine::SceneObject::Find(field.value);
    } catch (...) {
        go = nullptr;
    }
    if (!Alive(go)) go = FindSubSceneObject(field);
    return Alive(go) ? go : nullptr;
}

std::optional<runtime::Object> ClassBind::ReadComponentValue(const ClassData& classData,
                                                             ClassField& field,
                                                             const std::string& entryName) {
    std::shared_ptr<engine::SceneObject> go;
    if (Alive(field.sceneObject)) {
        go = field.sceneObject;
    } else {
        if (auto dot = field.value.find('.'); dot != std::string::npos) field.value.resize(dot);
        go = FindFieldSceneObject(field);
    }
    if (!go) return std::nullopt;
    auto m = FindMember(classData.ClassType, field.fieldName);
    if (!m) {
        Log::PrintError(runtime::Box(entryName + "." + field.fieldName + "赋值出错：" +
                                     field.fieldName + "不存在"));
        Log::PrintError(runtime::Box(ObjectName()));
        return std::nullopt;
    }
    auto domain = classData.ClassType->Domain();
    auto memberType = domain ? domain->GetType(m->typeName) : nullptr;
    if (memberType && memberType->IsInterpreted()) return HotComponentOf(*go, *memberType);
    if (auto c = go->GetComponent(ComponentTypeName(m->typeName));
        c && engine::Object::IsAlive(c.get())) {
        return engine::ToManaged(c);
    }
    return std::nullopt;
}

std::optional<runtime::Object> ClassBind::ReadFieldValue(const ClassData& classData,
                                                         ClassField& field,
                                                         const std::string& entryName) {
    using Kind = ClassField::FieldType;
    switch (field.fieldType) {
        case Kind::Number:
            return ReadNumberValue(classData, field);
        case Kind::String:
            return runtime::Box(field.value);
        case Kind::Bool:
            return ReadBoolValue(field);
        case Kind::SceneObject:
            if (auto go = FindFieldSceneObject(field)) return engine::ToManaged(go);
            return std::nullopt;
        case Kind::EngineComponent:
            return ReadComponentValue(classData, field, entryName);
        case Kind::HotUpdateResource:
            return ReadResourceValue(classData, field);
        case Kind::NotSupported:
            break;
    }
    return std::nullopt;
}

void ClassBind::SetVal(ClassData& classData) {
    classData.BoundData = false;
    if (!classData.ClrInstance) return;  // AddClass has reported the missing class

    const std::string entryName = "自动绑定" + ObjectName() + "出错：" + classData.FullName();
    auto instance = HotInstanceOfEntry(classData);

    // A copy: the walk must not depend on the list while values are assigned.
    const std::vector<ClassField*> fields = [&] {
        std::vector<ClassField*> out;
        for (auto& f : classData.fields) out.push_back(&f);
        return out;
    }();

    for (ClassField* fieldPtr : fields) {
        ClassField& field = *fieldPtr;
        if (field.fieldType == ClassField::FieldType::NotSupported) continue;

        std::optional<runtime::Object> value;
        try {
            value = ReadFieldValue(classData, field, entryName);
        } catch (...) {
            ReportReadFailure(entryName, field);
            continue;
        }
        if (!value) continue;

        classData.BoundData = true;
        AssignFieldValue(classData, field, instance, *value, entryName);
    }
}

}  // namespace Quarn::Core
