// What the game hands the renderer: textures, meshes, materials, renderers, the camera, the
// light, the sky, particle systems and trails. Everything here is plain data that works
// headless; the desktop backend (src/platform/desktop) draws it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/image.h"
#include "platform/scene.h"

namespace sr {

// --- assets ----------------------------------------------------------------------------------

// A PNG under content/. Pixels are decoded on first use, so headless runs never pay for them.
class Texture {
  public:
    explicit Texture(std::string contentPath) : path_(std::move(contentPath)) {}
    [[nodiscard]] const std::string& Path() const { return path_; }
    // Decodes the file (once); an unreadable file gives a 1x1 white image and a logged error.
    [[nodiscard]] std::shared_ptr<const Image> Pixels() const;

  private:
    std::string path_;
    mutable std::shared_ptr<const Image> image_;
};
void ReadValue(const Json& j, std::shared_ptr<Texture>& out, ReadContext& ctx);

// How a character body looks: what it wears on its head, its build and the colours of the
// parts its materials do not dress. The renderer's first two materials give the clothes and
// the skin; `top`, when set, gives the shirt (or jacket) a colour of its own instead.
//     "figure": { "headwear": "cap", "hatColor": "#d83a3a", "girth": 1.2, "legLength": 0.9 }
struct CharacterFigure {
    enum class Headwear {
        None,
        Hair,
        Ponytail,
        Mohawk,
        Helmet,
        HardHat,
        Cap,
        TopHat,
        Beanie,
        Crown
    };
    Headwear headwear = Headwear::None;
    Color hairColor{0.38f, 0.22f, 0.10f, 1.0f};  // hair, ponytail, mohawk and beard
    std::optional<Color> hatColor;               // helmets and hats; absent: the clothes colour
    std::optional<Color> top;                    // the shirt; absent: the clothes material
    Color legs{0.20f, 0.26f, 0.48f, 1.0f};
    Color shoes{0.97f, 0.97f, 0.97f, 1.0f};
    bool jacket = false;  // a thicker coat over the torso
    bool boots = false;
    bool gloves = false;
    bool visor = false;  // covers the eyes
    bool beard = false;
    float girth = 1.0f;      // torso and hip width
    float head = 1.0f;       // head size
    float legLength = 1.0f;  // leg length; the figure is scaled to the mesh's height all the same
};
void ReadValue(const Json& j, CharacterFigure& out, ReadContext& ctx);

// A mesh: a procedural primitive ("box", "plane", "ramp", "cylinder", "gem", "sphere",
// "capsule") or a named character body built by the renderer.
//     { "type": "Mesh", "primitive": "box", "size": [1, 1, 1] }
// The part set of a character drawn from parts (see render/character_model.h): plain, casual
// (hair, shirt, sneakers) or rider (helmet and visor, jacket, boots).
enum class CharacterLook { Plain, Casual, Rider };

class Mesh : public Asset {
  public:
    // Round primitives are cut into this many segments around at most.
    static constexpr int kMaxSegments = 256;

    std::string primitive = "box";
    Vector3 size{1.0f};
    int segments = 16;
    // Characters (primitive "character", and the body of every skinned renderer): the look,
    // and which of the renderer's first two materials is the skin (the other is the clothes).
    CharacterLook look = CharacterLook::Plain;
    int skinSlot = 1;
    // The look in detail (headwear, build, colours); when given it replaces `look`.
    std::optional<CharacterFigure> figure;
    std::shared_ptr<void> rendererCache;  // owned by the desktop renderer
};

// Colours and textures by shader property name: "_Color" (main colour), "_SColor" (the toon
// shade colour), "_MainTex". Shared by reference: changing one changes every user.
//     { "type": "Material", "_Color": "#ffcc33", "_SColor": "#aa6600", "_MainTex": "textures/a.png"
//     }
class Material : public Asset {
  public:
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
    bool transparent = false;
    bool unlit = false;
    float tiling = 0.0f;  // world units per texture repeat; 0 uses the mesh's coordinates

    [[nodiscard]] Color GetColor(std::string_view property) const;
    void SetColor(const std::string& property, const Color& c) { colors[property] = c; }
    [[nodiscard]] std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> t) {
        textures[property] = std::move(t);
    }
    [[nodiscard]] Color MainColor() const { return GetColor("_Color"); }
};

// A picture a camera draws into instead of the screen, for an interface image to show (the
// shop's turning preview). The pixels live on the graphics card only: headless it is just its
// size, and nothing draws into it unless an image on screen shows it.
//     { "type": "RenderTexture", "width": 512, "height": 512 }
class RenderTexture : public Asset {
  public:
    static constexpr int kMaxSize = 2048;
    int width = 256;
    int height = 256;
    std::shared_ptr<void> rendererCache;  // owned by the desktop renderer
};

// --- components ------------------------------------------------------------------------------

class MeshRenderer : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    bool castShadow = false;  // draws a blob shadow on the ground below

    [[nodiscard]] std::shared_ptr<Mesh> SharedMesh() const { return mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh = std::move(m); }
    [[nodiscard]] std::shared_ptr<Material> SharedMaterial() const {
        return materials.empty() ? nullptr : materials.front();
    }
};

// The character's body renderer: its mesh is swapped by the shop and its materials reordered.
class SkinnedMeshRenderer : public MeshRenderer {};

// The first enabled camera without a target texture draws the screen. A camera with a target
// draws into that texture, and only while an interface image on screen shows it. Each camera
// draws the objects whose layer is in its culling mask.
class Camera : public Component {
  public:
    enum class ClearFlags { Skybox, SolidColor };

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 500.0f;
    Color backgroundColor{0.5f, 0.75f, 1.0f, 1.0f};
    // Skybox: the scene's sky (or a gradient of the background colour) behind everything;
    // SolidColor: the background colour alone, its alpha kept in a target texture.
    ClearFlags clearFlags = ClearFlags::Skybox;
    LayerMask cullingMask{0xFFFFFFFFu};  // the layers whose objects it draws
    std::shared_ptr<RenderTexture> targetTexture;

    [[nodiscard]] bool Draws(int layer) const {
        return layer >= 0 && layer < 32 && cullingMask.Contains(layer);
    }

    // Pixel position (origin bottom-left) of a world point, z = distance along the view.
    [[nodiscard]] Vector3 WorldToScreenPoint(const Vector3& world, int screenWidth,
                                             int screenHeight) const;
    [[nodiscard]] Matrix4 ViewMatrix() const;
    [[nodiscard]] Matrix4 ProjectionMatrix(float aspect) const;
};

class Light : public Component {
  public:
    Color color{1.0f, 0.97f, 0.9f, 1.0f};
    float intensity = 1.0f;
    Color ambient{0.45f, 0.45f, 0.5f, 1.0f};
};

// A particle effect. The simulation is CPU-side and headless-safe; the desktop draws the
// particles as camera-facing quads.
class ParticleSystem : public Component {
  public:
    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = false;
    float startLifetime = 1.0f;
    float startSpeed = 3.0f;
    float startSize = 0.2f;
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Color> palette;  // when set, each particle takes one of these colours
    float rateOverTime = 20.0f;
    int burstCount = 0;  // particles emitted at once when played, at most kMaxBurst
    static constexpr int kMaxBurst = 10000;
    float gravityModifier = 0.0f;
    float shapeRadius = 0.2f;
    float spread = 1.0f;     // 0: straight up, 1: all directions of the upper half
    float sizeScale = 1.0f;  // set by pools that play effects at another size

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Clear(bool withChildren = true);
    [[nodiscard]] bool IsPlaying() const { return playing_; }
    [[nodiscard]] bool IsAlive() const { return playing_ || !particles_.empty(); }
    [[nodiscard]] int PlayCount() const { return playCount_; }

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        Color color;
        float size;
        float age;
        float lifetime;
    };
    [[nodiscard]] const std::vector<Particle>& Particles() const { return particles_; }

    void Awake() override;
    void Update() override;

  private:
    void Emit(int count);
    bool playing_ = false;
    int playCount_ = 0;
    float elapsed_ = 0.0f;
    float emitDebt_ = 0.0f;
    std::uint32_t seed_ = 12345;
    std::vector<Particle> particles_;
};

// A ribbon left behind a moving object.
class TrailRenderer : public Component {
  public:
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float time = 0.5f;  // seconds a point lives
    float width = 0.5f;
    bool emitting = true;

    struct Point {
        Vector3 position;
        double born;
    };
    [[nodiscard]] const std::vector<Point>& Points() const { return points_; }
    void Clear() { points_.clear(); }
    void LateUpdate() override;

  private:
    std::vector<Point> points_;
};

// The scene's sky: a material whose "_Color" is the top and "_SColor" the horizon colour.
class RenderSettings : public WorldSystem {
  public:
    std::shared_ptr<Material> skybox;
    static RenderSettings& Of(World& world);  // attaches one on first use
};

// Sets the scene's sky when its object is created, so a scene can name its own sky material.
class SceneSky : public Component {
  public:
    std::shared_ptr<Material> skybox;
    void Awake() override { RenderSettings::Of(GetWorld()).skybox = skybox; }
};

void RegisterRenderTypes();

}  // namespace sr
