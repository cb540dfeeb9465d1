#include "host/core/DllMgr.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetMgr.h"
#include "host/core/ConstMgr.h"
#include "host/core/CryptoMgr.h"
#include "host/core/FileMgr.h"
#include "host/core/KeyText.h"
#include "platform/engine/asset_bundle.h"
#include "platform/runtime/exception.h"

namespace Quarn::Core {

namespace {

namespace fs = std::filesystem;

std::string WithSuffix(std::string text, std::string_view suffix) {
    if (!std::string_view(text).ends_with(suffix)) text += suffix;
    return text;
}

// The folder constants end with "/", so joining is concatenation.
std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

// The bytes of a text asset of the default package; null when there is none.
std::shared_ptr<engine::TextAsset> LoadTextAsset(const std::string& path) {
    auto asset = AssetMgr::Load(
        path, std::optional<std::string>(Tarqo::AssetComponentConfig::DefaultBundlePackageName));
    return std::dynamic_pointer_cast<engine::TextAsset>(asset);
}

bool IsFreshFor(const std::string& pdb, const std::string& dll) {
    std::error_code e1, e2;
    auto pdbTime = fs::last_write_time(pdb, e1);
    auto dllTime = fs::last_write_time(dll, e2);
    if (e1 || e2) return false;
    auto diff = pdbTime > dllTime ? pdbTime - dllTime : dllTime - pdbTime;
    return diff <= std::chrono::seconds(DllMgr::kPdbFreshSeconds);
}

}  // namespace

std::string DllMgr::GetDllInEditorPath(std::string_view name) {
    return Join(ConstMgr::DLLSourceFolder, WithSuffix(std::string(name), ConstMgr::DLLExtension));
}

std::string DllMgr::GetDllInRuntimePath(std::string_view name) {
    return Join(ConstMgr::DLLBytesFolder, WithSuffix(std::string(name), ConstMgr::BytesExtension));
}

std::string DllMgr::GetPdbInEditorPath(std::string_view name) {
    return Join(ConstMgr::PdbSourceFolder, WithSuffix(std::string(name), ConstMgr::PdbExtension));
}

std::string DllMgr::GetPdbInRuntimePath(std::string_view name) {
    auto file =
        WithSuffix(WithSuffix(std::string(name), ConstMgr::PdbExtension), ConstMgr::BytesExtension);
    return Join(ConstMgr::PdbBytesFolder, file);
}

std::vector<uint8_t> DllMgr::GetDllBytes(const std::string& name, bool editor) {
    std::string path;
    if (editor) {
        path = GetDllInEditorPath(name);
        if (FileMgr::HasFile(path)) {
            if (auto bytes = FileMgr::FileToByte(path)) return std::move(*bytes);
        }
    } else {
        path = GetDllInRuntimePath(name);
        if (auto text = LoadTextAsset(path)) return text->bytes();
    }
    runtime::Throw("System.IO.FileNotFoundException", "DLL not found in: " + path);
}

std::vector<uint8_t> DllMgr::GetPdbBytes(const std::string& name, bool editor) {
    if (editor) {
        auto path = GetPdbInEditorPath(name);
        if (FileMgr::HasFile(path) && IsFreshFor(path, GetDllInEditorPath(name))) {
            if (auto bytes = FileMgr::FileToByte(path)) return std::move(*bytes);
        }
        runtime::Throw("System.InvalidOperationException", "Pdb is invalid");
    }
    auto path = GetPdbInRuntimePath(name);
    if (auto text = LoadTextAsset(path)) return text->bytes();
    runtime::Throw("System.IO.FileNotFoundException", "Pdb not found in: " + path);
}

void DllMgr::SimulateEncryption(std::vector<uint8_t>& bytes, std::string_view key) {
    if (detail::KeyTextLength(key) != 16) {
        runtime::Throw("System.InvalidOperationException", "key to encrypt has to be length of 16");
    }
    auto encrypted = CryptoMgr::AesEncrypt(bytes, key);
    // A 16-character key whose UTF-8 form is no AES key size cannot encrypt; say so instead of
    // handing on bytes that no key decrypts.
    if (!encrypted) {
        runtime::Throw("System.InvalidOperationException", "key to encrypt is not a valid AES key");
    }
    bytes = std::move(*encrypted);
}

}  // namespace Quarn::Core
