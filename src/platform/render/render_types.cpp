// Registers the render types (meshes, materials, textures, cameras, lights, renderers, particles,
// trails, the sky) under the names content uses.
#include <cmath>

#include "platform/render.h"

namespace sr {

namespace {
// Reads one color and stores it in the material's color map under the given key, replacing the
// entry if the key is already there. RegisterRenderTypes calls it once for each color key it
// registers.
void ReadColors(Material& m, const Json& j, ReadContext& ctx, const std::string& key) {
    Color c;
    ReadValue(j, c, ctx);
    m.colors[key] = c;
}
}  // namespace

namespace {
void ReadScale(const Json& j, float& out, ReadContext& ctx) {
    // The value is written to the caller's field before the range is checked, so a failing number
    // has already landed there.
    ReadValue(j, out, ctx);
    // The test asks whether the value lies inside the range and negates that, so a NaN fails too:
    // each comparison with it is false. Both ends count as valid: 0.5 and 2 pass, 0.49 fails.
    if (!(out >= 0.5f && out <= 2.0f)) ctx.Fail("expected a scale from 0.5 to 2");
}
}  // namespace

// Pairs each key of a figure with a small reader that writes straight into the output, then hands
// the table to ReadRecord. The Mesh field "figure" ends up here through overload resolution.
void ReadValue(const Json& j, CharacterFigure& out, ReadContext& ctx) {
    using H = CharacterFigure::Headwear;
    // Built once, on the first call. The failure message below repeats these names by hand, so a
    // new kind has to be added in both places.
    static const std::pair<const char*, H> kHeadwear[] = {
        {"none", H::None},     {"hair", H::Hair},     {"ponytail", H::Ponytail},
        {"mohawk", H::Mohawk}, {"helmet", H::Helmet}, {"hardhat", H::HardHat},
        {"cap", H::Cap},       {"tophat", H::TopHat}, {"beanie", H::Beanie},
        {"crown", H::Crown}};
    auto headwear = [&](const Json& v) {
        std::string name;
        ReadValue(v, name, ctx);
        // A linear search with an exact, case-sensitive match: "tophat" gives H::TopHat, while
        // "TopHat" runs through the whole table and reaches the failure.
        for (const auto& [text, kind] : kHeadwear)
            if (name == text) {
                out.headwear = kind;
                return;
            }
        ctx.Fail("unknown headwear '" + name +
                 "' (none, hair, ponytail, mohawk, helmet, hardhat, cap, tophat, beanie, crown)");
    };
    // Makes a reader for a color that may be unset. The target gets a value only once the reader
    // has run, so an unset color stays distinct from any real one. The reader holds a reference,
    // so the target must outlive it; here the targets are members of the output.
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

// Field binds a key directly to a member. FieldFn takes a reader instead, used where the value has
// to be checked, translated from a name or stored in a map.
void RegisterRenderTypes() {
    auto& r = TypeRegistry::Get();
    AssetDatabase::Get().RegisterLoader<Texture>(
        [](const std::string& path) -> std::shared_ptr<Texture> {
            const std::string file = AssetDatabase::Get().Resolve(path).string();
            std::string why;
            // An unreadable image fails here, at load, instead of when it is first drawn. The size
            // itself is not kept, and the error names the content path, not the resolved file.
            if (!ReadImageSize(file, why)) throw ContentError(path, "", "texture " + why);
            return std::make_shared<Texture>(path);
        });
    r.Register<Mesh>("Mesh", [](TypeBuilder<Mesh>& t) {
        t.Field("primitive", &Mesh::primitive);
        t.FieldFn("segments", [](Mesh& m, const Json& j, ReadContext& ctx) {
            ReadValue(j, m.segments, ctx);
            // Three is the fewest segments that close a polygon. Both limits are allowed, so 2
            // fails and 3 passes.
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
            // Names match exactly. An unknown one leaves the look as it was and reports the
            // failure.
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
            // The optional must hold a figure before ReadValue can fill it by reference. This also
            // drops any earlier figure, so the record is read over defaults.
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
            // Zero is a meaningful setting, not a missing one, so only negative values are
            // refused.
            if (m.tiling < 0) ctx.Fail("tiling is 0 (mesh coordinates) or a positive size");
        });
    });
    r.Register<MeshRenderer>("MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
        t.Field("mesh", &MeshRenderer::mesh)
            .Field("materials", &MeshRenderer::materials)
            .Field("castShadow", &MeshRenderer::castShadow);
    });
    r.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    // The skinned type registers no fields of its own. Both types are already registered when they
    // are linked here.
    r.Inherit<SkinnedMeshRenderer, MeshRenderer>();
    r.Register<RenderTexture>("RenderTexture", [](TypeBuilder<RenderTexture>& t) {
        using Size = int RenderTexture::*;
        // Pairing each key with a pointer to member lets one reader body serve both dimensions.
        for (const std::pair<const char*, Size>& size :
             {std::pair<const char*, Size>{"width", &RenderTexture::width},
              std::pair<const char*, Size>{"height", &RenderTexture::height}}) {
            // Copied out because the reader captures it by value; the pair belongs to a temporary
            // list that ends with the loop.
            const Size member = size.second;
            t.FieldFn(size.first, [member](RenderTexture& rt, const Json& j, ReadContext& ctx) {
                ReadValue(j, rt.*member, ctx);
                if (rt.*member < 1 || rt.*member > RenderTexture::kMaxSize)
                    ctx.Fail("expected a size in 1.." + std::to_string(RenderTexture::kMaxSize) +
                             " pixels");
            });
        }
    });
    r.Register<Camera>("Camera", [](TypeBuilder<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClip", &Camera::nearClip)
            .Field("farClip", &Camera::farClip)
            .Field("backgroundColor", &Camera::backgroundColor)
            .Field("targetTexture", &Camera::targetTexture)
            .Field("cullingMask", &Camera::cullingMask);
        t.FieldFn("clearFlags", [](Camera& c, const Json& j, ReadContext& ctx) {
            std::string flags;
            ReadValue(j, flags, ctx);
            if (flags == "Skybox")
                c.clearFlags = Camera::ClearFlags::Skybox;
            else if (flags == "SolidColor")
                c.clearFlags = Camera::ClearFlags::SolidColor;
            else
                ctx.Fail("expected \"Skybox\" or \"SolidColor\"");
        });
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
            .Field("gravityModifier", &ParticleSystem::gravityModifier)
            .Field("shapeRadius", &ParticleSystem::shapeRadius)
            .Field("spread", &ParticleSystem::spread);
        t.FieldFn("burstCount", [](ParticleSystem& p, const Json& j, ReadContext& ctx) {
            ReadValue(j, p.burstCount, ctx);
            // Zero is allowed, as is the maximum itself.
            if (p.burstCount < 0 || p.burstCount > ParticleSystem::kMaxBurst)
                ctx.Fail("burstCount must be in 0.." + std::to_string(ParticleSystem::kMaxBurst));
        });
    });
    r.Register<SceneSky>("SceneSky",
                         [](TypeBuilder<SceneSky>& t) { t.Field("skybox", &SceneSky::skybox); });
    r.Register<TrailRenderer>("TrailRenderer", [](TypeBuilder<TrailRenderer>& t) {
        // LateUpdate removes points older than the time before it looks at the emitting flag, so a
        // trail that stops emitting still fades out. With a time of 0.5, a point born at 2.0 is
        // kept at 2.5 and removed on a later frame.
        t.Field("startColor", &TrailRenderer::startColor)
            .Field("endColor", &TrailRenderer::endColor)
            .Field("time", &TrailRenderer::time)
            .Field("width", &TrailRenderer::width)
            .Field("emitting", &TrailRenderer::emitting);
    });
}

}  // namespace sr
