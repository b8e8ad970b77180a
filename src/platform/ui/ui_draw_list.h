// The interface's draw list: textured, coloured triangles in screen pixels (origin bottom-left),
// in drawing order, grouped into batches that share a texture. Plain data, built headless by
// UiSystem::BuildDrawList and drawn by the desktop renderer in one pass over the 3D scene.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/render/image.h"

namespace sr {

class RenderTexture;

struct UiVertex {
    Vector2 position{0.0f};  // screen pixels, origin bottom-left
    Vector2 uv{0.0f};        // texture coordinates, (0, 0) the top-left texel
    Color color{1.0f};       // straight alpha, multiplied with the texture
};

struct UiBatch {
    std::shared_ptr<const Image> texture;  // empty: plain colour
    std::uint64_t textureVersion = 0;      // a texture whose pixels change bumps its version
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    // Set instead of `texture`: a camera's picture, which lives on the graphics card only.
    std::shared_ptr<const RenderTexture> target;
};

struct UiDrawList {
    int width = 0, height = 0;  // the screen the list was built for
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiBatch> batches;

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
    // Appends a quad given by its four corners in order bottom-left, bottom-right, top-right,
    // top-left with the matching texture coordinates.
    void AddQuad(const std::shared_ptr<const Image>& texture, std::uint64_t version,
                 const Vector2 corners[4], const Vector2 uvs[4], const Color& color);
    // A quad showing a render texture; uvs as for images, (0, 0) its top-left.
    void AddQuad(const std::shared_ptr<const RenderTexture>& target, const Vector2 corners[4],
                 const Vector2 uvs[4], const Color& color);
    // The render textures the list shows, each once, for the cameras that must draw them.
    [[nodiscard]] std::vector<std::shared_ptr<const RenderTexture>> Targets() const;
    // Appends a triangle fan around corners[0].
    void AddFan(const std::shared_ptr<const Image>& texture, std::uint64_t version,
                const std::vector<Vector2>& corners, const std::vector<Vector2>& uvs,
                const Color& color);

  private:
    void Extend(const std::shared_ptr<const Image>& texture, std::uint64_t version,
                std::uint32_t indexCount,
                const std::shared_ptr<const RenderTexture>& target = nullptr);
};

}  // namespace sr
