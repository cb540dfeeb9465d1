// The start-up part of the surface: the start-up component and its settings, the frame
// statistics, the AES helpers, the protected types' random generator, and the class binding
// with its entries.
#include <span>

#include "bindings/clr/CLRBindings.h"
#include "bindings/clr/Values.h"
#include "host/core/CryptoMgr.h"
#include "host/core/GameStats.h"
#include "host/core/InitQuarn.h"
#include "protected_values/QnRandom.h"
#include "services/binding/ClassBind.h"

namespace Quarn::Bindings {

namespace {

const std::string kVoid = "System.Void", kString = "System.String", kBool = "System.Boolean",
                  kInt = "System.Int32", kBytes = "System.Byte[]";
const std::string kScript = engine::ManagedTypeName("ScriptBehaviour");

TypeSpec GameStatsType() {
    using Quarn::Core::GameStats;
    TypeSpec s{.name = "Quarn.Core.GameStats", .baseName = kScript};
    s.Get(
        "FPS", "System.Single", [](Call&) { return Ret(GameStats::FPS()); }, true);
    s.Get(
        "TotalFrames", "System.Int64", [](Call&) { return Ret(GameStats::TotalFrames()); }, true);
    return s;
}

std::vector<TypeSpec> InitQuarnTypes() {
    std::vector<TypeSpec> out;
    out.push_back(TypeSpec{.name = "InitQuarn/InterpreterJitFlag", .options = {.isEnum = true}});
    TypeSpec s{.name = "InitQuarn", .baseName = kScript};
    s.Get(
        "Instance", "InitQuarn", [](Call&) { return Ret::Engine(InitQuarn::Instance()); }, true);
    s.Get(
        "Success", kBool, [](Call&) { return Ret(InitQuarn::Success); }, true);
    // The scene settings, as fields of the component.
    auto field = [&s](const char* name, const std::string& type, auto get, auto set) {
        s.Field(
            name, type,
            [get](const runtime::Object& owner) -> runtime::Object {
                auto c = std::dynamic_pointer_cast<InitQuarn>(engine::FromManaged(owner));
                if (!c) Call::ThrowDead();
                return get(*c);
            },
            [set](const runtime::Object& owner, const runtime::Object& value) {
                auto c = std::dynamic_pointer_cast<InitQuarn>(engine::FromManaged(owner));
                if (!c) Call::ThrowDead();
                set(*c, value);
            });
    };
    field(
        "key", kString, [](InitQuarn& c) { return runtime::Box(c.key); },
        [](InitQuarn& c, const runtime::Object& v) { c.key = runtime::TextOf(v); });
    field(
        "useJIT", "InitQuarn/InterpreterJitFlag",
        [](InitQuarn& c) { return runtime::Box(static_cast<int32_t>(c.useJIT)); },
        [](InitQuarn& c, const runtime::Object& v) { c.useJIT = static_cast<int>(LongOf(v)); });
    field(
        "usePdb", kBool, [](InitQuarn& c) { return runtime::Box(c.usePdb); },
        [](InitQuarn& c, const runtime::Object& v) { c.usePdb = LongOf(v) != 0; });
    out.push_back(std::move(s));
    return out;
}

std::vector<uint8_t> BytesArg(const Call& c, size_t i) {
    auto* a = dynamic_cast<const interp::ManagedArray*>(c.Arg(i).get());
    if (!a) Call::ThrowDead();
    return std::vector<uint8_t>(a->Bytes(), a->Bytes() + a->Length());
}

Ret Bytes(const std::optional<std::vector<uint8_t>>& b) {
    return b ? Ret(ByteArray(*b)) : Ret(nullptr);
}

// Failures are logged by the helpers and answered with null, as the host's callers see them.
TypeSpec CryptoMgrType() {
    using Quarn::Core::CryptoMgr;
    TypeSpec s{.name = "Quarn.Core.CryptoMgr"};
    s.Static("EncryptStr", {kString, kString}, kString,
             [](Call& c) { return Ret::Text(CryptoMgr::EncryptStr(c.Str(0), c.Str(1))); });
    s.Static("DecryptStr", {kString, kString}, kString,
             [](Call& c) { return Ret::Text(CryptoMgr::DecryptStr(c.Str(0), c.Str(1))); });
    s.Static("AesEncrypt", {kBytes, kString}, kBytes,
             [](Call& c) { return Bytes(CryptoMgr::AesEncrypt(BytesArg(c, 0), c.Str(1))); });
    s.Static("AesDecrypt", {kBytes, kString}, kBytes,
             [](Call& c) { return Bytes(CryptoMgr::AesDecrypt(BytesArg(c, 0), c.Str(1))); });
    s.Static("AesEncryptWithNoPadding", {kBytes, kString}, kBytes, [](Call& c) {
        return Bytes(CryptoMgr::AesEncryptWithNoPadding(BytesArg(c, 0), c.Str(1)));
    });
    s.Static("AesDecryptWithNoPadding", {kBytes, kString}, kBytes, [](Call& c) {
        return Bytes(CryptoMgr::AesDecryptWithNoPadding(BytesArg(c, 0), c.Str(1)));
    });
    return s;
}

TypeSpec QnRandomType() {
    using Quarn::AntiCheat::QnRandom;
    TypeSpec s{.name = "Quarn.AntiCheat.QnRandom"};
    s.Static("RandomNum", {kInt}, kInt, [](Call& c) { return Ret(QnRandom::RandomNum(c.Int(0))); });
    s.Static("RandomNum", {"System.Int64"}, kInt,
             [](Call& c) { return Ret(QnRandom::RandomNum(c.Long(0))); });
    s.Static("RandomNum", {"System.UInt32"}, kInt,
             [](Call& c) { return Ret(QnRandom::RandomNum(static_cast<uint32_t>(c.Long(0)))); });
    s.Static("RandomNum", {"System.UInt64"}, kInt,
             [](Call& c) { return Ret(QnRandom::RandomNum(static_cast<uint64_t>(c.Long(0)))); });
    s.Static("RandomNum", {"System.Single"}, kInt,
             [](Call& c) { return Ret(QnRandom::RandomNum(c.Float(0))); });
    return s;
}

// --- class binding
// ---------------------------------------------------------------------------------

using Quarn::Core::ClassBind;
using Quarn::Core::ClassData;
using Quarn::Core::ClassField;

const std::string kData = "Quarn.Core.ClassData", kField = "Quarn.Core.ClassField",
                  kFieldList = "Quarn.Core.FieldList",
                  kFieldType = "Quarn.Core.ClassField/FieldType";

class DataObject final : public runtime::IObject {
public:
    explicit DataObject(std::shared_ptr<ClassData> d) : data(std::move(d)) {}
    std::string TypeName() const override { return kData; }
    std::string ToString() const override { return kData; }
    std::shared_ptr<ClassData> data;
};

// A field value of its own (made by interpreted code), or one held in an entry's list.
class FieldObject final : public runtime::IObject {
public:
    explicit FieldObject(std::shared_ptr<ClassField> f) : own(std::move(f)) {}
    FieldObject(std::shared_ptr<ClassData> d, size_t i) : owner(std::move(d)), index(i) {}
    std::string TypeName() const override { return kField; }
    std::string ToString() const override { return kField; }
    ClassField& Get() const {
        if (own) return *own;
        if (index >= owner->fields.size()) Call::ThrowDead();
        return owner->fields[index];
    }
    std::shared_ptr<ClassField> own;
    std::shared_ptr<ClassData> owner;
    size_t index = 0;
};

class ListObject final : public runtime::IObject {
public:
    explicit ListObject(std::shared_ptr<ClassData> d) : owner(std::move(d)) {}
    std::string TypeName() const override { return kFieldList; }
    std::string ToString() const override { return kFieldList; }
    std::shared_ptr<ClassData> owner;
};

template <class O>
const O& Owner(const runtime::Object& o) {
    auto* t = dynamic_cast<const O*>(o.get());
    if (!t) Call::ThrowDead();
    return *t;
}

std::shared_ptr<ClassData> DataArg(const Call& c, size_t i) {
    return Owner<DataObject>(c.Arg(i)).data;
}

std::vector<TypeSpec> ClassFieldTypes() {
    std::vector<TypeSpec> out;
    out.push_back(TypeSpec{.name = kFieldType, .options = {.isEnum = true}});
    TypeSpec s{.name = kField};
    s.Ctor({}, [](Call&) {
        return Ret(std::make_shared<FieldObject>(std::make_shared<ClassField>()));
    });
    auto get = [](const runtime::Object& o) -> ClassField& { return Owner<FieldObject>(o).Get(); };
    s.Field(
        "fieldType", kFieldType,
        [get](const runtime::Object& o) -> runtime::Object {
            return runtime::Box(static_cast<int32_t>(get(o).fieldType));
        },
        [get](const runtime::Object& o, const runtime::Object& v) {
            get(o).fieldType = static_cast<ClassField::FieldType>(LongOf(v));
        });
    s.Field(
        "fieldName", kString,
        [get](const runtime::Object& o) -> runtime::Object {
            return runtime::Box(get(o).fieldName);
        },
        [get](const runtime::Object& o, const runtime::Object& v) {
            get(o).fieldName = runtime::TextOf(v);
        });
    s.Field(
        "value", kString,
        [get](const runtime::Object& o) -> runtime::Object { return runtime::Box(get(o).value); },
        [get](const runtime::Object& o, const runtime::Object& v) {
            get(o).value = runtime::TextOf(v);
        });
    s.Field(
        "sceneObject", engine::ManagedTypeName("SceneObject"),
        [get](const runtime::Object& o) -> runtime::Object {
            return engine::ToManaged(get(o).sceneObject);
        },
        [get](const runtime::Object& o, const runtime::Object& v) {
            get(o).sceneObject =
                std::dynamic_pointer_cast<engine::SceneObject>(engine::FromManaged(v));
        });
    out.push_back(std::move(s));

    TypeSpec list{.name = kFieldList};
    auto owner = [](const Call& c) { return c.SelfAs<ListObject>()->owner; };
    list.Get("Count", kInt,
             [owner](Call& c) { return Ret(static_cast<int32_t>(owner(c)->fields.size())); });
    list.Method("get_Item", {kInt}, kField, [owner](Call& c) {
        auto data = owner(c);
        auto i = c.Int(0);
        if (i < 0 || static_cast<size_t>(i) >= data->fields.size()) {
            runtime::Throw("System.ArgumentOutOfRangeException", "index");
        }
        return Ret(std::make_shared<FieldObject>(data, static_cast<size_t>(i)));
    });
    list.Method("Add", {kField}, kVoid, [owner](Call& c) {
        owner(c)->fields.push_back(Owner<FieldObject>(c.Arg(0)).Get());
        return Ret();
    });
    out.push_back(std::move(list));
    return out;
}

TypeSpec ClassDataType() {
    TypeSpec s{.name = kData};
    s.Ctor({},
           [](Call&) { return Ret(std::make_shared<DataObject>(std::make_shared<ClassData>())); });
    auto data = [](const runtime::Object& o) { return Owner<DataObject>(o).data; };
    s.Field(
        "classNamespace", kString,
        [data](const runtime::Object& o) -> runtime::Object {
            return runtime::Box(data(o)->classNamespace);
        },
        [data](const runtime::Object& o, const runtime::Object& v) {
            data(o)->classNamespace = runtime::TextOf(v);
        });
    s.Field(
        "className", kString,
        [data](const runtime::Object& o) -> runtime::Object {
            return runtime::Box(data(o)->className);
        },
        [data](const runtime::Object& o, const runtime::Object& v) {
            data(o)->className = runtime::TextOf(v);
        });
    s.Field(
        "activeAfter", kBool,
        [data](const runtime::Object& o) -> runtime::Object {
            return runtime::Box(data(o)->activeAfter);
        },
        [data](const runtime::Object& o, const runtime::Object& v) {
            data(o)->activeAfter = LongOf(v) != 0;
        });
    s.Field(
        "fields", kFieldList,
        [data](const runtime::Object& o) -> runtime::Object {
            return std::make_shared<ListObject>(data(o));
        },
        [data](const runtime::Object& o, const runtime::Object& v) {
            data(o)->fields = v ? Owner<ListObject>(v).owner->fields : Quarn::Core::FieldList{};
        });
    auto self = [](const Call& c) { return c.SelfAs<DataObject>()->data; };
    s.Get("BoundData", kBool, [self](Call& c) { return Ret(self(c)->BoundData); });
    s.Get("Added", kBool, [self](Call& c) { return Ret(self(c)->Added); });
    s.Get("Activated", kBool, [self](Call& c) { return Ret(self(c)->Activated); });
    return s;
}

TypeSpec ClassBindType() {
    TypeSpec s{.name = "Quarn.Core.ClassBind", .baseName = kScript};
    s.Method("AddClass", {kData}, "System.Object", [](Call& c) {
        auto instance = c.SelfEngine<ClassBind>()->AddClass(*DataArg(c, 0));
        return Ret(runtime::Object(instance));
    });
    s.Method("Active", {kData}, kVoid, [](Call& c) {
        c.SelfEngine<ClassBind>()->Active(*DataArg(c, 0));
        return Ret();
    });
    return s;
}

}  // namespace

void DescribeHost(std::vector<TypeSpec>& out) {
    out.push_back(GameStatsType());
    out.push_back(EngineAlias("Quarn.Core.GameStats", "Quarn.Core.GameStats"));
    for (auto& t : InitQuarnTypes()) out.push_back(std::move(t));
    out.push_back(EngineAlias("InitQuarn", "InitQuarn"));
    out.push_back(CryptoMgrType());
    out.push_back(QnRandomType());
    for (auto& t : ClassFieldTypes()) out.push_back(std::move(t));
    out.push_back(ClassDataType());
    out.push_back(ClassBindType());
    out.push_back(EngineAlias("Quarn.Core.ClassBind", "Quarn.Core.ClassBind"));
}

}  // namespace Quarn::Bindings
