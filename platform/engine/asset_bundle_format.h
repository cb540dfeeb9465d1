// The engine bundle container: a small file of named assets that apps/pack writes and the engine
// reads from memory. Layout (little-endian): "QNAB", u16 version (1), u16 0, u32 count, then per
// asset u8 kind, u32 name length, name bytes (UTF-8), u64 data length, data bytes. Names are
// unique and non-empty. Pure; callable from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class BundleAssetKind : uint8_t {
    Text = 1,   // a text asset (UTF-8 text)
    Bytes = 2,  // a text asset holding raw bytes (".bytes")
    Scene = 3,  // a scene document (JSON), loadable by the scene loader once the bundle is loaded
    Template = 4,  // a scene-object template (JSON)
    Shader = 5,    // shader source
    Texture = 6,   // encoded image bytes (PNG size is read from its header)
};

struct BundleAssetEntry {
    BundleAssetKind kind = BundleAssetKind::Bytes;
    std::string name;  // asset path as callers ask for it, e.g. "Assets/Res/a.txt"
    std::vector<uint8_t> data;
};

class BundleFormat {
public:
    static constexpr uint16_t kVersion = 1;
    static std::vector<uint8_t> Write(const std::vector<BundleAssetEntry>& entries);
    // nullopt (with a reason in *error when given) for anything that is not a whole, valid
    // container: wrong magic or version, truncated, unknown kind, empty or duplicate names,
    // trailing bytes.
    [[nodiscard]] static std::optional<std::vector<BundleAssetEntry>> Read(
        std::span<const uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace engine
