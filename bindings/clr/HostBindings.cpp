// The start-up part of the surface: the start-up component and its settings, the frame
// statistics, the AES helpers and the protected types' random generator.
#include <span>

#include "bindings/clr/CLRBindings.h"
#include "bindings/clr/Values.h"
#include "host/core/CryptoMgr.h"
#include "host/core/GameStats.h"
#include "host/core/InitQuarn.h"
#include "protected_values/QnRandom.h"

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
    s.Static("RandomNum", {"System.UInt32"}, kInt, [](Call& c) {
        return Ret(QnRandom::RandomNum(static_cast<uint32_t>(c.Long(0))));
    });
    s.Static("RandomNum", {"System.UInt64"}, kInt, [](Call& c) {
        return Ret(QnRandom::RandomNum(static_cast<uint64_t>(c.Long(0))));
    });
    s.Static("RandomNum", {"System.Single"}, kInt,
             [](Call& c) { return Ret(QnRandom::RandomNum(c.Float(0))); });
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
}

}  // namespace Quarn::Bindings
