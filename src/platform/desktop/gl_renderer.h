// Draws a RenderFrame with OpenGL 3.3 core or OpenGL ES 3.0 in one pass: opaque meshes
// (instanced, grouped by mesh and texture), the sky behind them, then blob shadows, transparent
// meshes (far to near), trails and particles blended on top. Meshes and textures are uploaded on
// first use and cached by the identity of their shared data; entries whose data has been released
// are freed. Working buffers are kept between frames, so a steady frame allocates nothing.
// RenderToTexture draws another camera's frame the same way into a framebuffer object whose
// colour texture the interface can show. RenderUi then draws the interface over the result in
// one pass, batch by batch.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/desktop/gl_api.h"
#include "platform/desktop/window.h"
#include "platform/render/image.h"
#include "platform/render/render_frame.h"
#include "platform/ui/ui_draw_list.h"

namespace sr {

class RenderTexture;

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int cachedMeshes = 0;
    int cachedTextures = 0;
};

class GlRenderer {
  public:
    // Needs the window's context current; `profile` picks the shader language header.
    // Failures (missing functions, shaders that do not build) are logged and give nothing.
    static std::unique_ptr<GlRenderer> Create(GlProfile profile);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws the frame into the back buffer of the current context, `width` x `height` pixels.
    void Render(const RenderFrame& frame, int width, int height);
    // Draws the frame into a render texture: its framebuffer is made on first use and made
    // again when the size changes; the back buffer keeps what Render drew. False, logged once
    // per texture, when the driver cannot make it. Call after Render, before RenderUi.
    bool RenderToTexture(const RenderFrame& frame,
                         const std::shared_ptr<const RenderTexture>& target);
    // Draws the interface over what Render drew (same size); the list's pixels are the
    // back buffer's. A batch showing a render texture that was never drawn draws nothing.
    void RenderUi(const UiDrawList& list);

    // The back buffer as drawn by the last Render, top row first (call before swapping).
    [[nodiscard]] Image ReadPixels() const;

    [[nodiscard]] const RenderStats& Stats() const { return stats_; }

  private:
    struct GpuMesh {
        std::weak_ptr<const MeshData> source;
        GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<const Image> source;
        GLuint texture = 0;
        std::uint64_t version = 0;
    };
    struct GpuTarget {
        std::weak_ptr<const RenderTexture> source;
        GLuint framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        bool failed = false;  // the driver refused it; reported once
    };
    struct Program {
        GLuint id = 0;
        GLint viewProjection = -1;
    };
    struct MeshInstance {
        Matrix4 model;
        Color color;
        Color shade;
        Vector4 tiling;  // x: world units per texture repeat, 0 for mesh coordinates
    };
    struct QuadInstance {
        Vector4 centreRadius;
        Color color;
    };
    struct ColorVertex {
        Vector3 position;
        Color color;
    };

    GlRenderer() = default;
    bool Init(GlProfile profile);
    // Clears the bound framebuffer and draws every pass of the frame into it.
    void DrawFrame(const RenderFrame& frame, int width, int height);
    GpuTarget* TargetFor(const std::shared_ptr<const RenderTexture>& target);
    void Release(GpuTarget& target);
    GLuint BuildProgram(const char* vertexBody, const char* fragmentBody);
    const GpuMesh* MeshFor(const std::shared_ptr<const MeshData>& mesh);
    GLuint TextureFor(const std::shared_ptr<const Image>& image);
    // Interface textures: edges clamped, uploaded again whenever their version changes.
    GLuint UiTextureFor(const std::shared_ptr<const Image>& image, std::uint64_t version);
    GLuint Upload(GpuTexture& gpu, const Image& image, GLint wrap);
    void ReleaseStale();
    // Orders the items (opaque grouped by mesh and texture, then transparent far to near) and
    // uploads their instances; returns how many of them are opaque.
    size_t PrepareMeshes(const RenderFrame& frame);
    void DrawMeshes(const RenderFrame& frame, size_t begin, size_t end,
                    const Matrix4& viewProjection);
    void DrawSky(const RenderFrame& frame, const Matrix4& viewProjection);
    void DrawQuads(const std::vector<QuadInstance>& quads, const Vector3& axisX,
                   const Vector3& axisY, float solidRadius, const Matrix4& viewProjection);
    void DrawTrails(const RenderFrame& frame, const Matrix4& viewProjection);
    // Uploads `bytes` into `buffer`, growing it (and `capacity`) only when it is too small.
    void Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes);

    GlApi gl_;
    std::string versionHeader_;
    Program toon_, sky_, quad_, color_, ui_;
    GLint uiScreen_ = -1, uiTexture_ = -1, uiTarget_ = -1;
    GLuint uiArray_ = 0, uiVertexBuffer_ = 0, uiIndexBuffer_ = 0;
    size_t uiVertexCapacity_ = 0, uiIndexCapacity_ = 0;
    GLint toonTexture_ = -1, toonToLight_ = -1, toonLightColor_ = -1;
    GLint skyInverse_ = -1, skyTop_ = -1, skyBottom_ = -1;
    GLint quadAxisX_ = -1, quadAxisY_ = -1, quadSolid_ = -1;

    GLuint emptyVertexArray_ = 0;  // the sky's triangle comes from gl_VertexID alone
    GLuint whiteTexture_ = 0;
    GLuint instanceBuffer_ = 0, quadCornerBuffer_ = 0, quadInstanceBuffer_ = 0, quadArray_ = 0;
    GLuint trailArray_ = 0, trailVertexBuffer_ = 0, trailIndexBuffer_ = 0;
    size_t instanceCapacity_ = 0, quadCapacity_ = 0, trailVertexCapacity_ = 0,
           trailIndexCapacity_ = 0;

    std::unordered_map<const MeshData*, GpuMesh> meshes_;
    std::unordered_map<const Image*, GpuTexture> textures_;
    std::unordered_map<const RenderTexture*, GpuTarget> targets_;
    uint64_t frameCount_ = 0;

    // Per-frame scratch, kept for its capacity.
    std::vector<uint32_t> order_;
    std::vector<std::pair<float, uint32_t>> farToNear_;
    std::vector<MeshInstance> instances_;
    std::vector<QuadInstance> quads_;
    std::vector<ColorVertex> trailVertices_;
    std::vector<uint32_t> trailIndices_;
    mutable std::vector<uint8_t> readBuffer_;
    int width_ = 0, height_ = 0;
    RenderStats stats_;
};

}  // namespace sr
