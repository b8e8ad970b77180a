// [SECTION] set-up and tear-down   [SECTION] caches   [SECTION] frame   [SECTION] passes
#include "platform/desktop/gl_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/desktop/gl_shaders.h"
#include "platform/log.h"
#include "platform/render.h"

namespace sr {
namespace {

// Ours, not the driver's: attribute slots 4..9 carry one mesh instance.
constexpr GLuint kInstanceModel = 4;
// A matrix attribute takes one slot per column, so the model fills 4 to 7 and the colour starts at
// 8.
constexpr GLuint kInstanceColor = 8;
constexpr GLuint kInstanceShade = 9;
// The highest instance slot. MeshFor enables every slot from kInstanceModel up to this one, so the
// instance slots must stay contiguous.
constexpr GLuint kInstanceTiling = 10;

// With a buffer bound, GL reads these pointer parameters as byte offsets into it; this only makes
// the cast.
const void* Offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// The threshold is on the squared length, so vectors shorter than about 1e-6 give the fallback
// instead of a division by almost zero.
Vector3 SafeNormalize(const Vector3& v, const Vector3& fallback) {
    const float length2 = glm::dot(v, v);
    return length2 > 1e-12f ? v / std::sqrt(length2) : fallback;
}

}  // namespace

// [SECTION] set-up and tear-down

std::unique_ptr<GlRenderer> GlRenderer::Create(GlProfile profile) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    if (!renderer->Init(profile)) return nullptr;
    return renderer;
}

bool GlRenderer::Init(GlProfile profile) {
    std::string missing;
    if (!gl_.Load(missing)) {
        Log::Error("renderer: the OpenGL driver lacks " + missing);
        return false;
    }
    // Set before the first BuildProgram call, which puts it in front of each shader body: GLSL
    // wants the version line first, and ES fragment shaders have no default float precision.
    versionHeader_ = profile == GlProfile::Es30
                         ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                         : "#version 330 core\n";

    // All five are built before the results are tested, so one run logs the errors of every broken
    // program.
    toon_.id = BuildProgram(shaders::kToonVertex, shaders::kToonFragment);
    sky_.id = BuildProgram(shaders::kSkyVertex, shaders::kSkyFragment);
    quad_.id = BuildProgram(shaders::kQuadVertex, shaders::kQuadFragment);
    color_.id = BuildProgram(shaders::kColorVertex, shaders::kColorFragment);
    ui_.id = BuildProgram(shaders::kUiVertex, shaders::kUiFragment);
    if (toon_.id == 0 || sky_.id == 0 || quad_.id == 0 || color_.id == 0 || ui_.id == 0)
        return false;
    uiScreen_ = gl_.GetUniformLocation(ui_.id, "uScreen");
    uiTexture_ = gl_.GetUniformLocation(ui_.id, "uTexture");
    uiTarget_ = gl_.GetUniformLocation(ui_.id, "uTarget");
    for (Program* p : {&toon_, &quad_, &color_})
        p->viewProjection = gl_.GetUniformLocation(p->id, "uViewProjection");
    toonTexture_ = gl_.GetUniformLocation(toon_.id, "uMainTex");
    toonToLight_ = gl_.GetUniformLocation(toon_.id, "uToLight");
    toonLightColor_ = gl_.GetUniformLocation(toon_.id, "uLightColor");
    skyInverse_ = gl_.GetUniformLocation(sky_.id, "uInverseViewProjection");
    skyTop_ = gl_.GetUniformLocation(sky_.id, "uTop");
    skyBottom_ = gl_.GetUniformLocation(sky_.id, "uBottom");
    quadAxisX_ = gl_.GetUniformLocation(quad_.id, "uAxisX");
    quadAxisY_ = gl_.GetUniformLocation(quad_.id, "uAxisY");
    quadSolid_ = gl_.GetUniformLocation(quad_.id, "uSolidRadius");

    // Holds no attributes. DrawSky binds it because a core profile context refuses to draw without
    // a vertex array.
    gl_.GenVertexArrays(1, &emptyVertexArray_);
    gl_.GenBuffers(1, &instanceBuffer_);

    // A single white texel, handed out wherever an image is missing or unusable, so the draw code
    // has a texture to bind in those cases too.
    const uint8_t white[4] = {255, 255, 255, 255};
    gl_.GenTextures(1, &whiteTexture_);
    gl_.BindTexture(GL_TEXTURE_2D, whiteTexture_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Quads: four shared corners plus one centre-radius-colour record per instance.
    const float corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    // A vertex array records, for each attribute, the buffer bound when its pointer is set. That
    // lets the corners come from one buffer and the instance records from another, and lets
    // DrawQuads bind only the array.
    gl_.GenVertexArrays(1, &quadArray_);
    gl_.BindVertexArray(quadArray_);
    gl_.GenBuffers(1, &quadCornerBuffer_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, quadCornerBuffer_);
    gl_.BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), Offset(0));
    gl_.GenBuffers(1, &quadInstanceBuffer_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, quadInstanceBuffer_);
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(QuadInstance),
                            Offset(offsetof(QuadInstance, centreRadius)));
    // A divisor of 1 advances the attribute once per instance, so all four corners of a quad see
    // the same record.
    gl_.VertexAttribDivisor(1, 1);
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadInstance),
                            Offset(offsetof(QuadInstance, color)));
    gl_.VertexAttribDivisor(2, 1);

    gl_.GenVertexArrays(1, &trailArray_);
    gl_.BindVertexArray(trailArray_);
    gl_.GenBuffers(1, &trailVertexBuffer_);
    gl_.GenBuffers(1, &trailIndexBuffer_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, trailVertexBuffer_);
    // The index buffer binding is stored in the bound vertex array, so trailArray_ has to be bound
    // already at this point.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, trailIndexBuffer_);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                            Offset(offsetof(ColorVertex, position)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                            Offset(offsetof(ColorVertex, color)));

    gl_.GenVertexArrays(1, &uiArray_);
    gl_.BindVertexArray(uiArray_);
    gl_.GenBuffers(1, &uiVertexBuffer_);
    gl_.GenBuffers(1, &uiIndexBuffer_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer_);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer_);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            Offset(offsetof(UiVertex, position)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            Offset(offsetof(UiVertex, uv)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            Offset(offsetof(UiVertex, color)));
    // Unbound so that a later index buffer bind cannot change uiArray_.
    gl_.BindVertexArray(0);
    // An error recorded by any of the set-up calls above surfaces here and makes Create return
    // null.
    return gl_.GetError() == GL_NO_ERROR;
}

GlRenderer::~GlRenderer() {
    if (gl_.DeleteBuffers == nullptr) return;  // never loaded: nothing was made
    for (auto& [key, mesh] : meshes_) {
        gl_.DeleteVertexArrays(1, &mesh.vertexArray);
        gl_.DeleteBuffers(1, &mesh.vertexBuffer);
        gl_.DeleteBuffers(1, &mesh.indexBuffer);
    }
    for (auto& [key, texture] : textures_) gl_.DeleteTextures(1, &texture.texture);
    for (auto& [key, target] : targets_) Release(target);
    // GL ignores the name 0 when deleting, so objects that Init never got to make need no test of
    // their own.
    const GLuint buffers[] = {instanceBuffer_,    quadCornerBuffer_, quadInstanceBuffer_,
                              trailVertexBuffer_, trailIndexBuffer_, uiVertexBuffer_,
                              uiIndexBuffer_};
    gl_.DeleteBuffers(7, buffers);
    const GLuint arrays[] = {emptyVertexArray_, quadArray_, trailArray_, uiArray_};
    gl_.DeleteVertexArrays(4, arrays);
    gl_.DeleteTextures(1, &whiteTexture_);
    for (const Program* p : {&toon_, &sky_, &quad_, &color_, &ui_})
        if (p->id != 0) gl_.DeleteProgram(p->id);
}

// Compiles both stages, links them and returns the program, or 0 after logging the driver's
// message. No shader object outlives the call on its own, whichever way it ends.
GLuint GlRenderer::BuildProgram(const char* vertexBody, const char* fragmentBody) {
    auto compile = [&](GLenum kind, const char* body) -> GLuint {
        const GLuint shader = gl_.CreateShader(kind);
        const char* parts[2] = {versionHeader_.c_str(), body};
        // The null length array tells GL that both strings end at their terminator.
        gl_.ShaderSource(shader, 2, parts, nullptr);
        gl_.CompileShader(shader);
        GLint ok = 0;
        gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == 0) {
            char log[1024] = {};
            gl_.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
            Log::Error(std::string("renderer: shader does not compile: ") + log);
            gl_.DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    // Both stages are compiled even when the first fails, so both logs appear.
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexBody);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentBody);
    if (vs == 0 || fs == 0) {
        if (vs != 0) gl_.DeleteShader(vs);
        if (fs != 0) gl_.DeleteShader(fs);
        return 0;
    }
    const GLuint program = gl_.CreateProgram();
    gl_.AttachShader(program, vs);
    gl_.AttachShader(program, fs);
    gl_.LinkProgram(program);
    // An attached shader is only marked for deletion and goes away with its program, so this is
    // fine before the link result is read.
    gl_.DeleteShader(vs);
    gl_.DeleteShader(fs);
    GLint ok = 0;
    gl_.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        gl_.GetProgramInfoLog(program, sizeof(log), nullptr, log);
        Log::Error(std::string("renderer: shader program does not link: ") + log);
        gl_.DeleteProgram(program);
        return 0;
    }
    return program;
}

// [SECTION] caches

const GlRenderer::GpuMesh* GlRenderer::MeshFor(const std::shared_ptr<const MeshData>& mesh) {
    auto [it, inserted] = meshes_.try_emplace(mesh.get());
    GpuMesh& gpu = it->second;
    // An expired entry at this address belonged to a released mesh now reused by a new one.
    if (!inserted && !gpu.source.expired()) return &gpu;
    // An entry taken over from a released mesh keeps its GL names, and the uploads below replace
    // their contents.
    if (gpu.vertexArray == 0) {
        gl_.GenVertexArrays(1, &gpu.vertexArray);
        gl_.GenBuffers(1, &gpu.vertexBuffer);
        gl_.GenBuffers(1, &gpu.indexBuffer);
    }
    // Recorded before the index check, so a rejected mesh counts as cached and its error is logged
    // once rather than every frame.
    gpu.source = mesh;
    gpu.indexCount = static_cast<GLsizei>(mesh->indices.size());
    const size_t vertexCount = mesh->vertices.size();
    if (std::any_of(mesh->indices.begin(), mesh->indices.end(),
                    [&](uint32_t i) { return i >= vertexCount; })) {
        // Drawing it would make the driver read past the vertex buffer.
        Log::Error("renderer: mesh \"" + mesh->name + "\" has indices past its " +
                   std::to_string(vertexCount) + " vertices; not drawn");
        // A count of 0 makes DrawMeshes pass over the group.
        gpu.indexCount = 0;
        return &gpu;
    }
    gl_.BindVertexArray(gpu.vertexArray);
    gl_.BindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    gl_.BufferData(GL_ARRAY_BUFFER, mesh->vertices.size() * sizeof(Vertex), mesh->vertices.data(),
                   GL_STATIC_DRAW);
    // The vertex array bound above remembers this index buffer, so the draw call needs no bind of
    // its own.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, mesh->indices.size() * sizeof(uint32_t),
                   mesh->indices.data(), GL_STATIC_DRAW);
    const struct {
        GLuint slot;
        GLint size;
        size_t offset;
    } attributes[] = {{0, 3, offsetof(Vertex, position)},
                      {1, 3, offsetof(Vertex, normal)},
                      {2, 2, offsetof(Vertex, uv)},
                      {3, 4, offsetof(Vertex, color)}};
    for (const auto& a : attributes) {
        gl_.EnableVertexAttribArray(a.slot);
        gl_.VertexAttribPointer(a.slot, a.size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                Offset(a.offset));
    }
    // Instance attributes read the start of the shared instance buffer; each group of
    // instances is uploaded there before its draw. Fixed offsets matter: software drivers
    // compile a vertex-fetch variant per distinct offset, and those variants are never freed.
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // One slot per matrix column: column 2 goes to slot 6 and starts two Vector4s after the start
    // of model.
    for (GLuint column = 0; column < 4; ++column)
        gl_.VertexAttribPointer(kInstanceModel + column, 4, GL_FLOAT, GL_FALSE,
                                sizeof(MeshInstance),
                                Offset(offsetof(MeshInstance, model) + column * sizeof(Vector4)));
    gl_.VertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            Offset(offsetof(MeshInstance, color)));
    gl_.VertexAttribPointer(kInstanceShade, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            Offset(offsetof(MeshInstance, shade)));
    gl_.VertexAttribPointer(kInstanceTiling, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            Offset(offsetof(MeshInstance, tiling)));
    // Instance data advances once per instance, while slots 0 to 3 advance once per vertex.
    for (GLuint slot = kInstanceModel; slot <= kInstanceTiling; ++slot) {
        gl_.EnableVertexAttribArray(slot);
        gl_.VertexAttribDivisor(slot, 1);
    }
    return &gpu;
}

// Returns the GL texture for a mesh's image, uploading it on first use with repeat wrapping so
// that tiled coordinates work. No image, or an unusable one, gives the white texture.
GLuint GlRenderer::TextureFor(const std::shared_ptr<const Image>& image) {
    if (!image) return whiteTexture_;
    auto [it, inserted] = textures_.try_emplace(image.get());
    GpuTexture& gpu = it->second;
    if (!inserted && !gpu.source.expired()) return gpu.texture != 0 ? gpu.texture : whiteTexture_;
    gpu.source = image;
    // Four bytes per pixel: a 64x32 image needs 8192. The cast comes first so that the product is
    // computed in size_t. Without this check the upload would read past the end of a short pixel
    // array.
    const bool valid = !image->Empty() &&
                       image->rgba.size() >= static_cast<size_t>(image->width) * image->height * 4;
    if (!valid) {
        Log::Error("renderer: texture has no pixels or too few for its size; drawn white");
        if (gpu.texture != 0) gl_.DeleteTextures(1, &gpu.texture);
        // A zero name beside a live source marks the image as known to be bad, so later calls
        // return white without logging again.
        gpu.texture = 0;
        return whiteTexture_;
    }
    return Upload(gpu, *image, GL_REPEAT);
}

// Reuses the entry's texture name if it has one, so a changed image replaces its old pixels under
// the same name.
GLuint GlRenderer::Upload(GpuTexture& gpu, const Image& image, GLint wrap) {
    if (gpu.texture == 0) gl_.GenTextures(1, &gpu.texture);
    gl_.BindTexture(GL_TEXTURE_2D, gpu.texture);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, image.rgba.data());
    // The minification filter below samples mipmaps, and a texture lacking them would count as
    // incomplete. They are rebuilt here because new level 0 pixels do not update the smaller
    // levels.
    gl_.GenerateMipmap(GL_TEXTURE_2D);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return gpu.texture;
}

// Like TextureFor, but also compares a version number, so an image whose pixels change while its
// address stays the same is uploaded again when the caller raises the version.
GLuint GlRenderer::UiTextureFor(const std::shared_ptr<const Image>& image, std::uint64_t version) {
    if (!image) return whiteTexture_;
    auto [it, inserted] = textures_.try_emplace(image.get());
    GpuTexture& gpu = it->second;
    if (!inserted && !gpu.source.expired() && gpu.version == version)
        return gpu.texture != 0 ? gpu.texture : whiteTexture_;
    gpu.source = image;
    gpu.version = version;
    const bool valid = !image->Empty() &&
                       image->rgba.size() >= static_cast<size_t>(image->width) * image->height * 4;
    if (!valid) return whiteTexture_;
    // Clamped so that filtering at an image's border does not blend in texels from the opposite
    // edge.
    return Upload(gpu, *image, GL_CLAMP_TO_EDGE);
}

// Frees the GL objects of meshes, images and render textures whose owners have let them go; the
// caches hold only weak references and so never keep one alive. Erasing invalidates pointers
// handed out by MeshFor and TargetFor, so this must not run in the middle of drawing.
void GlRenderer::ReleaseStale() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        GpuMesh& mesh = it->second;
        if (!mesh.source.expired()) {
            ++it;
            continue;
        }
        gl_.DeleteVertexArrays(1, &mesh.vertexArray);
        gl_.DeleteBuffers(1, &mesh.vertexBuffer);
        gl_.DeleteBuffers(1, &mesh.indexBuffer);
        it = meshes_.erase(it);
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.source.expired()) {
            ++it;
            continue;
        }
        if (it->second.texture != 0) gl_.DeleteTextures(1, &it->second.texture);
        it = textures_.erase(it);
    }
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (!it->second.source.expired()) {
            ++it;
            continue;
        }
        Release(it->second);
        it = targets_.erase(it);
    }
}

// Finds or builds the framebuffer for a render texture. An entry is reused while its source lives
// and its size is unchanged; a different size frees the old attachments and makes new ones.
// Returns null when the driver cannot draw into it.
GlRenderer::GpuTarget* GlRenderer::TargetFor(const std::shared_ptr<const RenderTexture>& target) {
    auto [it, inserted] = targets_.try_emplace(target.get());
    GpuTarget& gpu = it->second;
    const bool sameTexture = !inserted && !gpu.source.expired();
    // A failed target is not tried again on every call, which would repeat the error each frame.
    if (sameTexture && gpu.failed) return nullptr;
    if (sameTexture && gpu.width == target->width && gpu.height == target->height) return &gpu;
    Release(gpu);
    gpu.source = target;
    gpu.width = target->width;
    gpu.height = target->height;
    gl_.GenTextures(1, &gpu.color);
    gl_.BindTexture(GL_TEXTURE_2D, gpu.color);
    // Null data reserves the storage and leaves it undefined; DrawFrame clears it before drawing.
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gpu.width, gpu.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
    // Plain linear filtering, because this texture has no mipmaps and GL's default minification
    // filter expects them.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A renderbuffer is enough for depth, as it is only tested against and never sampled.
    gl_.GenRenderbuffers(1, &gpu.depth);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, gpu.width, gpu.height);
    gl_.GenFramebuffers(1, &gpu.framebuffer);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.color, 0);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
    const GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Back to the window's framebuffer before either return, so a failure cannot leave later draws
    // aimed at the wrong target.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("renderer: cannot draw into the render texture " + target->AssetPath() + " (" +
                   std::to_string(gpu.width) + "x" + std::to_string(gpu.height) +
                   "): framebuffer status " + std::to_string(status));
        Release(gpu);
        gpu.failed = true;
        return nullptr;
    }
    return &gpu;
}

void GlRenderer::Release(GpuTarget& target) {
    if (target.framebuffer != 0) gl_.DeleteFramebuffers(1, &target.framebuffer);
    if (target.depth != 0) gl_.DeleteRenderbuffers(1, &target.depth);
    if (target.color != 0) gl_.DeleteTextures(1, &target.color);
    // Zeroed names make a second Release harmless, and a zero colour tells RenderUi that there is
    // nothing to show.
    target.framebuffer = target.depth = target.color = 0;
}

// Replaces a streaming buffer's contents, growing its capacity by at least double so that it
// settles quickly. From 1000 bytes, a request for 1200 gives 2000, and one for 5000 gives 5000.
// The buffer keeps its name, so attribute pointers set up earlier stay valid. It leaves the buffer
// bound, and an index buffer bind lands in whichever vertex array is current.
void GlRenderer::Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data,
                        size_t bytes) {
    gl_.BindBuffer(target, buffer);
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Fresh storage every frame, so the driver need not wait for the last frame's draws.
    gl_.BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    gl_.BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// [SECTION] frame

void GlRenderer::Render(const RenderFrame& frame, int width, int height) {
    ++frameCount_;
    stats_ = {};
    // A drawable of zero size becomes 1x1, which keeps the aspect ratio from dividing by zero.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawFrame(frame, width_, height_);
    // Sweeping every 120th frame, about every two seconds at 60 fps, spares the other frames the
    // walk over the caches. It runs after DrawFrame, when no cache pointer is in use.
    if (frameCount_ % 120 == 0) ReleaseStale();
    stats_.cachedMeshes = static_cast<int>(meshes_.size());
    stats_.cachedTextures = static_cast<int>(textures_.size());
}

// Draws a frame into a render texture and then restores the window's framebuffer and viewport, so
// it can run between Render and RenderUi. False means there was no target or it could not be
// built. Its draws add to the counters of the current frame.
bool GlRenderer::RenderToTexture(const RenderFrame& frame,
                                 const std::shared_ptr<const RenderTexture>& target) {
    GpuTarget* gpu = target ? TargetFor(target) : nullptr;
    if (!gpu) return false;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, gpu->framebuffer);
    DrawFrame(frame, gpu->width, gpu->height);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Viewport(0, 0, width_, height_);
    return true;
}

// Draws one frame into the bound framebuffer in a fixed order: opaque meshes, sky, shadows,
// transparent meshes, trails, particles. The opaque part writes depth; everything after it only
// tests depth, so blended things hide behind solid ones but not behind each other. It sets all the
// state it needs at the start, since other passes leave theirs changed.
void GlRenderer::DrawFrame(const RenderFrame& frame, int width, int height) {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Matrix4 viewProjection =
        ProjectionMatrix(frame.camera, aspect) * ViewMatrix(frame.camera);

    gl_.Viewport(0, 0, width, height);
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LESS);
    // Also needed for the clear below, because glClear leaves the depth buffer alone while depth
    // writes are off.
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    gl_.FrontFace(GL_CW);  // our meshes wind clockwise seen from the front
    if (frame.drawSky) {
        gl_.ClearColor(frame.sky.bottom.x, frame.sky.bottom.y, frame.sky.bottom.z, 1.0f);
    } else {
        // Premultiplied, like everything blended over it below.
        const Color& c = frame.background;
        // A background of (1, 0.5, 0) with alpha 0.5 is cleared to (0.5, 0.25, 0) with alpha 0.5.
        gl_.ClearColor(c.x * c.w, c.y * c.w, c.z * c.w, c.w);
    }
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Fills order_ and instances_ for both mesh passes: entries before opaqueCount are opaque, the
    // rest are transparent.
    const size_t opaqueCount = PrepareMeshes(frame);
    DrawMeshes(frame, 0, opaqueCount, viewProjection);
    if (frame.drawSky) DrawSky(frame, viewProjection);

    // As an example of the alpha rule below, a source alpha of 0.5 over a stored 0.5 gives 0.5 +
    // 0.5 * 0.5 = 0.75.
    gl_.Enable(GL_BLEND);
    // Colour blends by the source's alpha; alpha adds up, so a see-through background ends
    // up holding premultiplied colour that the interface can lay over anything.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.DepthMask(GL_FALSE);
    gl_.Disable(GL_CULL_FACE);

    quads_.clear();
    for (const BlobShadow& s : frame.shadows)
        quads_.push_back({Vector4(s.position, s.radius), Color(0.0f, 0.0f, 0.0f, s.opacity)});
    gl_.Enable(GL_POLYGON_OFFSET_FILL);
    gl_.PolygonOffset(-1.0f, -4.0f);  // lie on the ground without fighting it
    // The axes are world x and z, so the shadows lie flat on the ground plane.
    DrawQuads(quads_, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.35f, viewProjection);
    gl_.Disable(GL_POLYGON_OFFSET_FILL);

    gl_.Enable(GL_CULL_FACE);
    // Comes after the shadows, so see-through meshes blend over them. Culling is switched back on
    // just for this pass.
    DrawMeshes(frame, opaqueCount, order_.size(), viewProjection);
    gl_.Disable(GL_CULL_FACE);

    DrawTrails(frame, viewProjection);

    quads_.clear();
    // A particle's size is its full width while a quad record holds a radius, so a size of 2
    // becomes 1.
    for (const Particle& p : frame.particles)
        quads_.push_back({Vector4(p.position, p.size * 0.5f), p.color});
    // Turning the x and y axes by the camera's rotation makes each particle face the viewer.
    DrawQuads(quads_, frame.camera.rotation * Vector3(1.0f, 0.0f, 0.0f),
              frame.camera.rotation * Vector3(0.0f, 1.0f, 0.0f), 0.45f, viewProjection);

    // The blended passes turned depth writes off; later clears and draws expect them on.
    gl_.DepthMask(GL_TRUE);
    gl_.BindVertexArray(0);
    gl_.Flush();
}

// Draws the interface over the finished scene, batch by batch in list order, since depth testing
// is off and later batches cover earlier ones. It uses the size stored by Render and adds to that
// frame's draw count.
void GlRenderer::RenderUi(const UiDrawList& list) {
    if (list.indices.empty()) return;
    gl_.Viewport(0, 0, width_, height_);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.DepthMask(GL_FALSE);
    gl_.Enable(GL_BLEND);
    gl_.UseProgram(ui_.id);
    // The list was laid out for its own screen size; scale it onto the drawable.
    const Vector4 screen(list.width > 0 ? list.width : width_,
                         list.height > 0 ? list.height : height_, 0.0f, 0.0f);
    gl_.Uniform4fv(uiScreen_, 1, &screen[0]);
    gl_.Uniform1i(uiTexture_, 0);
    gl_.ActiveTexture(GL_TEXTURE0);
    // Bound before the uploads, because the index buffer bind inside Upload is recorded in the
    // current vertex array.
    gl_.BindVertexArray(uiArray_);
    Upload(GL_ARRAY_BUFFER, uiVertexBuffer_, uiVertexCapacity_, list.vertices.data(),
           list.vertices.size() * sizeof(UiVertex));
    Upload(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer_, uiIndexCapacity_, list.indices.data(),
           list.indices.size() * sizeof(uint32_t));
    for (const UiBatch& batch : list.batches) {
        if (batch.indexCount == 0) continue;
        if (batch.target) {
            // Only looks the target up and never creates one, so RenderToTexture must have drawn
            // it beforehand for it to appear.
            auto it = targets_.find(batch.target.get());
            if (it == targets_.end() || it->second.color == 0 || it->second.source.expired())
                continue;  // never drawn: nothing to show
            gl_.BindTexture(GL_TEXTURE_2D, it->second.color);
            // A render texture already holds premultiplied colour, so its source factor is one;
            // multiplying by alpha again would darken see-through parts. Ordinary images take the
            // other branch.
            gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            gl_.Uniform1f(uiTarget_, 1.0f);
        } else {
            gl_.BindTexture(GL_TEXTURE_2D, UiTextureFor(batch.texture, batch.textureVersion));
            gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                  GL_ONE_MINUS_SRC_ALPHA);
            gl_.Uniform1f(uiTarget_, 0.0f);
        }
        // The offset is in bytes, so a batch starting at index 6 begins at byte 24.
        gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                         Offset(batch.firstIndex * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    gl_.BindVertexArray(0);
    gl_.DepthMask(GL_TRUE);
    gl_.Enable(GL_DEPTH_TEST);
    // Counted again, because batches may have uploaded new images since Render took its count.
    stats_.cachedTextures = static_cast<int>(textures_.size());
}

// Returns the bound framebuffer's pixels as an image with the top row first, at the size stored by
// Render. It must be called before the buffers are swapped, and it waits for the GPU to finish
// drawing.
Image GlRenderer::ReadPixels() const {
    Image image{width_, height_, {}};
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    readBuffer_.resize(rowBytes * height_);
    // Packs rows without padding, which matches the rowBytes used for the copy.
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer_.data());
    image.rgba.resize(readBuffer_.size());
    // GL's first row is the bottom one.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&image.rgba[static_cast<size_t>(y) * rowBytes],
                    &readBuffer_[static_cast<size_t>(height_ - 1 - y) * rowBytes], rowBytes);
    return image;
}

// [SECTION] passes

size_t GlRenderer::PrepareMeshes(const RenderFrame& frame) {
    const auto& items = frame.items;
    const Vector3 eye = frame.camera.position;
    const Vector3 forward = frame.camera.rotation * kForward;
    order_.clear();
    farToNear_.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        if (!items[i].mesh || items[i].mesh->indices.empty()) continue;
        if (items[i].transparent) {
            // The model matrix's last column is its position. Projecting the offset from the eye
            // onto the view direction gives depth along the view, not straight-line distance.
            farToNear_.emplace_back(glm::dot(Vector3(items[i].model[3]) - eye, forward), i);
        } else {
            order_.push_back(i);
        }
    }
    // Grouping by mesh and texture turns the opaque items into a few instanced draws.
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const DrawItem& x = items[a];
        const DrawItem& y = items[b];
        if (x.mesh.get() != y.mesh.get()) return x.mesh.get() < y.mesh.get();
        return x.texture.get() < y.texture.get();
    });
    const size_t opaqueCount = order_.size();
    // Farthest first, so that nearer surfaces blend over those behind them. The stable sort keeps
    // items of equal depth in the order they were listed, which avoids flicker between frames.
    std::stable_sort(farToNear_.begin(), farToNear_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, i] : farToNear_) order_.push_back(i);

    instances_.clear();
    for (uint32_t i : order_) {
        const DrawItem& item = items[i];
        // The fourth component of the shade colour carries the lit flag, 0 for unlit and 1 for
        // lit, which saves an attribute slot.
        instances_.push_back({item.model, item.color,
                              Color(Vector3(item.shadeColor), item.unlit ? 0.0f : 1.0f),
                              Vector4(item.textureTiling, 0.0f, 0.0f, 0.0f)});
    }
    return opaqueCount;
}

// Draws the range [begin, end) of order_, joining neighbours with the same mesh and texture into
// one instanced call. Transparent items merge only when they are already adjacent, so their
// far-to-near order is kept.
void GlRenderer::DrawMeshes(const RenderFrame& frame, size_t begin, size_t end,
                            const Matrix4& viewProjection) {
    if (begin == end) return;
    const auto& items = frame.items;
    gl_.UseProgram(toon_.id);
    gl_.UniformMatrix4fv(toon_.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    // The light's direction points away from it, hence the minus sign. A zero direction falls back
    // to light from straight above.
    const Vector3 toLight = -SafeNormalize(frame.light.direction, {0.0f, -1.0f, 0.0f});
    const Vector3 lightColor = Vector3(frame.light.color) * frame.light.intensity;
    gl_.Uniform3fv(toonToLight_, 1, &toLight[0]);
    gl_.Uniform3fv(toonLightColor_, 1, &lightColor[0]);
    gl_.Uniform1i(toonTexture_, 0);
    gl_.ActiveTexture(GL_TEXTURE0);

    GLuint boundTexture = 0;
    for (size_t start = begin; start < end;) {
        const DrawItem& first = items[order_[start]];
        size_t runEnd = start + 1;
        // For meshes A A A B the first run covers three items and the second one, making two draw
        // calls and four instances.
        while (runEnd < end && items[order_[runEnd]].mesh == first.mesh &&
               items[order_[runEnd]].texture == first.texture)
            ++runEnd;
        const GpuMesh* mesh = MeshFor(first.mesh);
        if (mesh->indexCount == 0) {
            start = runEnd;
            continue;
        }
        const GLuint texture = TextureFor(first.texture);
        if (texture != boundTexture) {
            gl_.BindTexture(GL_TEXTURE_2D, texture);
            boundTexture = texture;
        }
        // No base-instance draws in ES 3.0: the group goes to the start of the buffer.
        gl_.BindVertexArray(mesh->vertexArray);
        Upload(GL_ARRAY_BUFFER, instanceBuffer_, instanceCapacity_, &instances_[start],
               (runEnd - start) * sizeof(MeshInstance));
        gl_.DrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, Offset(0),
                                  static_cast<GLsizei>(runEnd - start));
        ++stats_.drawCalls;
        stats_.meshInstances += static_cast<int>(runEnd - start);
        start = runEnd;
    }
}

void GlRenderer::DrawSky(const RenderFrame& frame, const Matrix4& viewProjection) {
    // Drawn after the opaque meshes at the far plane, so it only fills what they left.
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_FALSE);
    gl_.Disable(GL_CULL_FACE);
    gl_.UseProgram(sky_.id);
    const Matrix4 inverse = glm::inverse(viewProjection);
    gl_.UniformMatrix4fv(skyInverse_, 1, GL_FALSE, &inverse[0][0]);
    gl_.Uniform4fv(skyTop_, 1, &frame.sky.top[0]);
    gl_.Uniform4fv(skyBottom_, 1, &frame.sky.bottom[0]);
    gl_.BindVertexArray(emptyVertexArray_);
    // Three vertices with no attributes; the shader has to work out their positions without vertex
    // data.
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    // Only the comparison is restored. Depth writes and culling stay off, which is the state
    // DrawFrame sets next anyway.
    gl_.DepthFunc(GL_LESS);
}

// Draws all the quads in one instanced call, each a four-corner strip spanned by the two shared
// axes. Shadows and particles differ only in the axes, the solid radius and the records passed in.
void GlRenderer::DrawQuads(const std::vector<QuadInstance>& quads, const Vector3& axisX,
                           const Vector3& axisY, float solidRadius, const Matrix4& viewProjection) {
    if (quads.empty()) return;
    Upload(GL_ARRAY_BUFFER, quadInstanceBuffer_, quadCapacity_, quads.data(),
           quads.size() * sizeof(QuadInstance));
    gl_.UseProgram(quad_.id);
    gl_.UniformMatrix4fv(quad_.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    gl_.Uniform3fv(quadAxisX_, 1, &axisX[0]);
    gl_.Uniform3fv(quadAxisY_, 1, &axisY[0]);
    gl_.Uniform1f(quadSolid_, solidRadius);
    gl_.BindVertexArray(quadArray_);
    gl_.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quads.size()));
    ++stats_.drawCalls;
}

// Turns each trail's points into a ribbon, two vertices per point and two triangles per segment,
// and draws all ribbons together. DrawFrame has culling off here, so a ribbon shows from both
// sides.
void GlRenderer::DrawTrails(const RenderFrame& frame, const Matrix4& viewProjection) {
    trailVertices_.clear();
    trailIndices_.clear();
    const Vector3 eye = frame.camera.position;
    for (const Trail& trail : frame.trails) {
        const size_t n = trail.pointCount;
        // A ribbon needs two points, which also keeps n - 1 from being zero below. Trails whose
        // points run past the shared array are skipped.
        if (n < 2 || trail.firstPoint + n > frame.trailPoints.size()) continue;
        const Vector3* points = &frame.trailPoints[trail.firstPoint];
        float total = 0.0f;
        for (size_t i = 1; i < n; ++i) total += glm::length(points[i] - points[i - 1]);
        const uint32_t base = static_cast<uint32_t>(trailVertices_.size());
        const bool flat = glm::dot(trail.flatNormal, trail.flatNormal) > 0.0f;
        float along = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) along += glm::length(points[i] - points[i - 1]);
            // Width and colour follow the distance covered, not the point number: points at 0, 1
            // and 3 give t = 0, 1/3 and 1. If all points coincide, the length is 0 and the index
            // is used instead.
            const float t = total > 0.0f ? along / total : static_cast<float>(i) / (n - 1);
            // Inner points take the direction between their two neighbours, which smooths the
            // bends; the two ends use their single segment.
            const Vector3 tangent = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
            // A trail with a flat normal lies in the plane across that normal; without one it
            // turns its face to the camera at each point.
            const Vector3 across = flat ? trail.flatNormal : eye - points[i];
            // The cross product vanishes when the tangent is zero or parallel to across. The side
            // then comes from the up vector, and from kRight if that fails too, so no vertex
            // becomes NaN.
            const Vector3 side = SafeNormalize(glm::cross(tangent, across),
                                               SafeNormalize(glm::cross(tangent, kUp), kRight));
            const float halfWidth = 0.5f * glm::mix(trail.startWidth, trail.endWidth, t);
            const Color color = glm::mix(trail.startColor, trail.endColor, t);
            trailVertices_.push_back({points[i] + side * halfWidth, color});
            trailVertices_.push_back({points[i] - side * halfWidth, color});
        }
        for (uint32_t i = 0; i + 1 < n; ++i) {
            // Point i owns vertices a and a + 1. With base 10 and i = 0 the triangles are 10, 11,
            // 12 and 11, 13, 12.
            const uint32_t a = base + 2 * i;
            trailIndices_.insert(trailIndices_.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
    }
    if (trailIndices_.empty()) return;
    // Bound before the uploads, so the index buffer is attached to this array and not to whichever
    // one was bound last.
    gl_.BindVertexArray(trailArray_);
    Upload(GL_ARRAY_BUFFER, trailVertexBuffer_, trailVertexCapacity_, trailVertices_.data(),
           trailVertices_.size() * sizeof(ColorVertex));
    Upload(GL_ELEMENT_ARRAY_BUFFER, trailIndexBuffer_, trailIndexCapacity_, trailIndices_.data(),
           trailIndices_.size() * sizeof(uint32_t));
    gl_.UseProgram(color_.id);
    gl_.UniformMatrix4fv(color_.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(trailIndices_.size()), GL_UNSIGNED_INT,
                     Offset(0));
    ++stats_.drawCalls;
}

}  // namespace sr
