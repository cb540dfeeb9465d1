// Engine assets beside the bundle assets of asset_bundle.h (text assets, textures, shaders,
// templates): sprites and render textures, and the full-screen copy between render textures.
// Assets are engine objects outside every scene; Destroy marks them dead. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/asset_bundle.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

// Rendering targets: RGBA bytes, row by row.
class RenderTexture : public Object {
public:
    RenderTexture(int w, int h)
        : width(w),
          height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {}
    int width = 0;
    int height = 0;
    std::string TypeName() const override { return "RenderTexture"; }
    std::vector<uint8_t> pixels;
};

class Sprite : public Object {
public:
    std::string TypeName() const override { return "Sprite"; }
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    // Normalised within rect; (0.5, 0.5) is the centre.
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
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
