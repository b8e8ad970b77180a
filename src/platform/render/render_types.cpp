// Render data: textures, materials, camera maths, particle simulation, trails, registration.
#include <cmath>

#include "platform/log.h"
#include "platform/render.h"

namespace sr {

std::shared_ptr<const Image> Texture::Pixels() const {
    if (image_) return image_;
    std::optional<Image> decoded = LoadImage(AssetDatabase::Get().Resolve(path_).string());
    if (!decoded) decoded = Image{1, 1, {255, 255, 255, 255}};  // LoadImage logged why
    image_ = std::make_shared<const Image>(std::move(*decoded));
    return image_;
}

void ReadValue(const Json& j, std::shared_ptr<Texture>& out, ReadContext& ctx) {
    ReadAssetPath(j, out, ctx, "texture");
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors.find(property);
    return it == colors.end() ? Color(1.0f) : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    Vector3 eye = t.Position();
    return glm::lookAtLH(eye, eye + t.Forward(), t.Up());
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world, int screenWidth, int screenHeight) const {
    float aspect = static_cast<float>(screenWidth) / static_cast<float>(std::max(1, screenHeight));
    Vector4 clip = ProjectionMatrix(aspect) * ViewMatrix() * Vector4(world, 1.0f);
    float w = clip.w == 0.0f ? 1e-6f : clip.w;
    Vector3 ndc = Vector3(clip) / w;
    return Vector3((ndc.x * 0.5f + 0.5f) * static_cast<float>(screenWidth),
                   (ndc.y * 0.5f + 0.5f) * static_cast<float>(screenHeight), clip.w);
}

// --- particles -------------------------------------------------------------------------------

namespace {
float NextUnit(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
}  // namespace

void ParticleSystem::Awake() {
    seed_ = 0x9E3779B9u ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) >> 4);
    if (seed_ == 0) seed_ = 1;
    if (playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
    playing_ = true;
    ++playCount_;
    elapsed_ = 0.0f;
    emitDebt_ = 0.0f;
    if (burstCount > 0) Emit(burstCount);
    if (withChildren)
        for (Transform* child : GetTransform().Children())
            for (auto* ps : child->Object().GetComponentsInChildren<ParticleSystem>(true))
                ps->Play(false);
}

void ParticleSystem::Stop(bool withChildren) {
    playing_ = false;
    if (withChildren)
        for (Transform* child : GetTransform().Children())
            for (auto* ps : child->Object().GetComponentsInChildren<ParticleSystem>(true))
                ps->Stop(false);
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (Transform* child : GetTransform().Children())
            for (auto* ps : child->Object().GetComponentsInChildren<ParticleSystem>(true))
                ps->Clear(false);
}

void ParticleSystem::Emit(int count) {
    Vector3 origin = GetTransform().Position();
    for (int i = 0; i < count; ++i) {
        float a = NextUnit(seed_) * 6.2831853f;
        float up = 1.0f - spread * NextUnit(seed_);
        float side = std::sqrt(std::max(0.0f, 1.0f - up * up));
        Vector3 dir(std::cos(a) * side, up, std::sin(a) * side);
        Color c = startColor;
        if (!palette.empty())
            c = palette[static_cast<std::size_t>(
                NextUnit(seed_) * static_cast<float>(palette.size() - 1) + 0.5f)];
        particles_.push_back(
            Particle{origin + dir * shapeRadius * sizeScale,
                     dir * startSpeed * (0.6f + 0.4f * NextUnit(seed_)) * sizeScale, c,
                     startSize * sizeScale, 0.0f, startLifetime});
    }
}

void ParticleSystem::Update() {
    float dt = GetWorld().Time().deltaTime;
    if (playing_) {
        elapsed_ += dt;
        emitDebt_ += rateOverTime * dt;
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        if (n > 0) Emit(std::min(n, 200));
        if (!looping && elapsed_ >= duration) playing_ = false;
    }
    Vector3 g(0.0f, -9.81f * gravityModifier, 0.0f);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void TrailRenderer::LateUpdate() {
    double now = GetWorld().Time().time;
    std::erase_if(points_, [&](const Point& p) { return now - p.born > time; });
    if (!emitting) return;
    Vector3 here = GetTransform().Position();
    if (points_.empty() || glm::length(points_.back().position - here) > 0.05f)
        points_.push_back({here, now});
}

RenderSettings& RenderSettings::Of(World& world) {
    if (auto* s = world.GetSystem<RenderSettings>()) return *s;
    return world.AddSystem(std::make_unique<RenderSettings>());
}

// --- registration ----------------------------------------------------------------------------

namespace {
void ReadColors(Material& m, const Json& j, ReadContext& ctx, const std::string& key) {
    Color c;
    ReadValue(j, c, ctx);
    m.colors[key] = c;
}
}  // namespace

namespace {
void ReadScale(const Json& j, float& out, ReadContext& ctx) {
    ReadValue(j, out, ctx);
    if (!(out >= 0.5f && out <= 2.0f)) ctx.Fail("expected a scale from 0.5 to 2");
}
}  // namespace

void ReadValue(const Json& j, CharacterFigure& out, ReadContext& ctx) {
    using H = CharacterFigure::Headwear;
    static const std::pair<const char*, H> kHeadwear[] = {
        {"none", H::None},     {"hair", H::Hair},     {"ponytail", H::Ponytail},
        {"mohawk", H::Mohawk}, {"helmet", H::Helmet}, {"hardhat", H::HardHat},
        {"cap", H::Cap},       {"tophat", H::TopHat}, {"beanie", H::Beanie},
        {"crown", H::Crown}};
    auto headwear = [&](const Json& v) {
        std::string name;
        ReadValue(v, name, ctx);
        for (const auto& [text, kind] : kHeadwear)
            if (name == text) {
                out.headwear = kind;
                return;
            }
        ctx.Fail("unknown headwear '" + name +
                 "' (none, hair, ponytail, mohawk, helmet, hardhat, cap, tophat, beanie, crown)");
    };
    auto optionalColor = [&](std::optional<Color>& target) {
        return [&](const Json& v) {
            Color c;
            ReadValue(v, c, ctx);
            target = c;
        };
    };
    ReadRecord(j, ctx, "a figure",
               {{"headwear", headwear},
                {"hairColor", Into(out.hairColor, ctx)},
                {"hatColor", optionalColor(out.hatColor)},
                {"top", optionalColor(out.top)},
                {"legs", Into(out.legs, ctx)},
                {"shoes", Into(out.shoes, ctx)},
                {"jacket", Into(out.jacket, ctx)},
                {"boots", Into(out.boots, ctx)},
                {"gloves", Into(out.gloves, ctx)},
                {"visor", Into(out.visor, ctx)},
                {"beard", Into(out.beard, ctx)},
                {"girth", [&](const Json& v) { ReadScale(v, out.girth, ctx); }},
                {"head", [&](const Json& v) { ReadScale(v, out.head, ctx); }},
                {"legLength", [&](const Json& v) { ReadScale(v, out.legLength, ctx); }}});
}

void RegisterRenderTypes() {
    auto& r = TypeRegistry::Get();
    AssetDatabase::Get().RegisterLoader<Texture>(
        [](const std::string& path) -> std::shared_ptr<Texture> {
            const std::string file = AssetDatabase::Get().Resolve(path).string();
            if (!std::filesystem::is_regular_file(file))
                throw ContentError(path, "", "texture file not found");
            std::string why;
            if (!ReadImageSize(file, why)) throw ContentError(path, "", "texture " + why);
            return std::make_shared<Texture>(path);
        });
    r.Register<Mesh>("Mesh", [](TypeBuilder<Mesh>& t) {
        t.Field("primitive", &Mesh::primitive);
        t.FieldFn("segments", [](Mesh& m, const Json& j, ReadContext& ctx) {
            ReadValue(j, m.segments, ctx);
            if (m.segments < 3 || m.segments > Mesh::kMaxSegments)
                ctx.Fail("segments must be in 3.." + std::to_string(Mesh::kMaxSegments));
        });
        t.FieldFn("size", [](Mesh& m, const Json& j, ReadContext& ctx) {
            ReadValue(j, m.size, ctx);
            if (m.size.x <= 0 || m.size.y <= 0 || m.size.z <= 0) ctx.Fail("sizes must be positive");
        });
        t.FieldFn("look", [](Mesh& m, const Json& j, ReadContext& ctx) {
            std::string look;
            ReadValue(j, look, ctx);
            if (look == "plain")
                m.look = CharacterLook::Plain;
            else if (look == "casual")
                m.look = CharacterLook::Casual;
            else if (look == "rider")
                m.look = CharacterLook::Rider;
            else
                ctx.Fail("unknown look '" + look + "' (plain, casual or rider)");
        });
        t.FieldFn("skinSlot", [](Mesh& m, const Json& j, ReadContext& ctx) {
            ReadValue(j, m.skinSlot, ctx);
            if (m.skinSlot != 0 && m.skinSlot != 1) ctx.Fail("skinSlot must be 0 or 1");
        });
        t.FieldFn("figure", [](Mesh& m, const Json& j, ReadContext& ctx) {
            m.figure.emplace();
            ReadValue(j, *m.figure, ctx);
        });
    });
    r.Register<Material>("Material", [](TypeBuilder<Material>& t) {
        for (const char* key : {"_Color", "_SColor", "_EmissionColor"})
            t.FieldFn(key, [k = std::string(key)](Material& m, const Json& j, ReadContext& ctx) {
                ReadColors(m, j, ctx, k);
            });
        t.FieldFn("_MainTex", [](Material& m, const Json& j, ReadContext& ctx) {
            ReadValue(j, m.textures["_MainTex"], ctx);
        });
        t.Field("transparent", &Material::transparent).Field("unlit", &Material::unlit);
        t.FieldFn("tiling", [](Material& m, const Json& j, ReadContext& ctx) {
            ReadValue(j, m.tiling, ctx);
            if (m.tiling < 0) ctx.Fail("tiling is 0 (mesh coordinates) or a positive size");
        });
    });
    r.Register<MeshRenderer>("MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
        t.Field("mesh", &MeshRenderer::mesh)
            .Field("materials", &MeshRenderer::materials)
            .Field("castShadow", &MeshRenderer::castShadow);
    });
    r.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    r.Inherit<SkinnedMeshRenderer, MeshRenderer>();
    r.Register<Camera>("Camera", [](TypeBuilder<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClip", &Camera::nearClip)
            .Field("farClip", &Camera::farClip)
            .Field("backgroundColor", &Camera::backgroundColor);
    });
    r.Register<Light>("Light", [](TypeBuilder<Light>& t) {
        t.Field("color", &Light::color)
            .Field("intensity", &Light::intensity)
            .Field("ambient", &Light::ambient);
    });
    r.Register<ParticleSystem>("ParticleSystem", [](TypeBuilder<ParticleSystem>& t) {
        t.Field("duration", &ParticleSystem::duration)
            .Field("looping", &ParticleSystem::looping)
            .Field("playOnAwake", &ParticleSystem::playOnAwake)
            .Field("startLifetime", &ParticleSystem::startLifetime)
            .Field("startSpeed", &ParticleSystem::startSpeed)
            .Field("startSize", &ParticleSystem::startSize)
            .Field("startColor", &ParticleSystem::startColor)
            .Field("palette", &ParticleSystem::palette)
            .Field("rateOverTime", &ParticleSystem::rateOverTime)
            .Field("burstCount", &ParticleSystem::burstCount)
            .Field("gravityModifier", &ParticleSystem::gravityModifier)
            .Field("shapeRadius", &ParticleSystem::shapeRadius)
            .Field("spread", &ParticleSystem::spread);
    });
    r.Register<SceneSky>("SceneSky",
                         [](TypeBuilder<SceneSky>& t) { t.Field("skybox", &SceneSky::skybox); });
    r.Register<TrailRenderer>("TrailRenderer", [](TypeBuilder<TrailRenderer>& t) {
        t.Field("startColor", &TrailRenderer::startColor)
            .Field("endColor", &TrailRenderer::endColor)
            .Field("time", &TrailRenderer::time)
            .Field("width", &TrailRenderer::width)
            .Field("emitting", &TrailRenderer::emitting);
    });
}

}  // namespace sr
