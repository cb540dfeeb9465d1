// Engine assets: text assets, textures, sprites, shaders and render textures, and the full-screen
// copy between render textures. Assets are engine objects outside every scene; Destroy marks them
// dead. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class TextAsset : public Object {
public:
    TextAsset() = default;
    explicit TextAsset(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit TextAsset(std::string text) : bytes_(text.begin(), text.end()) {}
    std::string TypeName() const override { return "TextAsset"; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class Texture : public Object {
public:
    int width = 0;
    int height = 0;
    std::string TypeName() const override { return "Texture"; }
};

// Pixels as RGBA bytes, row by row.
class Texture2D : public Texture {
public:
    Texture2D() = default;
    Texture2D(int w, int h)
        : pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        width = w;
        height = h;
    }
    std::string TypeName() const override { return "Texture2D"; }
    std::vector<uint8_t> pixels;
};

class RenderTexture : public Texture {
public:
    RenderTexture(int w, int h)
        : pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        width = w;
        height = h;
    }
    std::string TypeName() const override { return "RenderTexture"; }
    std::vector<uint8_t> pixels;
};

class Sprite : public Object {
public:
    std::string TypeName() const override { return "Sprite"; }
    std::shared_ptr<Texture2D> texture;
    Rect rect;
};

class Shader : public Object {
public:
    std::string TypeName() const override { return "Shader"; }
    std::string source;
};

class Graphics {
public:
    // Copies source into destination (the overlapping rows and columns; null source clears).
    static void Blit(const std::shared_ptr<RenderTexture>& source,
                     const std::shared_ptr<RenderTexture>& destination);
    // Copies done so far (for tests of image forwarding).
    static int blitCount();
};

}  // namespace engine
