// Where the hot-update assembly and its symbol file lie, and reading them: in the editor the
// plain files under the project's hidden assembly folder (paths relative to the working folder,
// the project root), at run time the text assets of the default bundle package. Missing or stale
// files are thrown to the caller (System.IO.FileNotFoundException,
// System.InvalidOperationException). Main thread only (the asset reads use the bundle manager).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Core {

class DllMgr {
public:
    // How close in time the editor symbol file must have been written to its assembly.
    static constexpr int kPdbFreshSeconds = 30;

    static std::string GetDllInEditorPath(std::string_view name);
    static std::string GetDllInRuntimePath(std::string_view name);
    static std::string GetPdbInEditorPath(std::string_view name);
    static std::string GetPdbInRuntimePath(std::string_view name);

    // The assembly's bytes: encrypted at run time, plain in the editor.
    static std::vector<uint8_t> GetDllBytes(const std::string& name, bool editor);
    // The symbol file's bytes (plain in both places).
    static std::vector<uint8_t> GetPdbBytes(const std::string& name, bool editor);
    // Replaces bytes by their AES-ECB/PKCS7 encryption with the key (the encrypted-assembly
    // format); the key must have exactly 16 characters.
    static void SimulateEncryption(std::vector<uint8_t>& bytes, std::string_view key);
};

}  // namespace Quarn::Core
