// Folder and extension constants of the hot-update assembly, and the shared empty arrays.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/runtime/object.h"

namespace Quarn::Core {

class ConstMgr {
public:
    static constexpr std::string_view DLLSourceFolder = "Assets/HotUpdateResources/Dll/Hidden~/";
    static constexpr std::string_view PdbSourceFolder = "Assets/HotUpdateResources/Dll/Hidden~/";
    static constexpr std::string_view DLLBytesFolder = "Assets/HotUpdateResources/Dll/";
    static constexpr std::string_view PdbBytesFolder = "Assets/HotUpdateResources/Dll/";
    static constexpr std::string_view MainHotDLLName = "HotUpdateScripts";
    static constexpr std::string_view DLLExtension = ".dll";
    static constexpr std::string_view PdbExtension = ".pdb";
    static constexpr std::string_view BytesExtension = ".bytes";
    static constexpr float Bytes2Mb = 1.0f / 1048576.0f;

    // The one shared empty byte array (absent symbol bytes) and the one shared empty argument
    // array of calls into interpreted code that pass no arguments. Never written.
    static const std::vector<uint8_t>& NullBytes();
    static const std::vector<runtime::Object>& NullObjects();
};

}  // namespace Quarn::Core
