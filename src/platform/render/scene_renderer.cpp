/*
 * Turns a world into a RenderFrame in two steps: Gather sorts the components into scratch lists,
 * then Fill copies the camera, sky and light and turns the lists into draw data. Fill relies on
 * Gather having just run on the same world, because the lists hold raw pointers that do not keep
 * components alive. Meshes go through AddRenderer, which branches to characters or cached
 * primitives and then adds a blob shadow if wanted.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace sr {
namespace {

// Faces turned from the light when a material gives no "_SColor".
Color DefaultShade(const Color& c) {
    // Blue is darkened less than red and green, so the shaded side looks cooler: white becomes
    // 0.62, 0.62, 0.72. Alpha is kept.
    return Color(c.x * 0.62f, c.y * 0.62f, c.z * 0.72f, c.w);
}

Color ShadeOf(const Material& m, const Color& lit) {
    auto it = m.colors.find("_SColor");
    return it == m.colors.end() ? DefaultShade(lit) : it->second;
}

// Marks a Mesh asset whose primitive cannot be drawn, so the error is logged once.
struct Undrawable {};

constexpr float kShadowLift = 0.02f;       // above the ground, clear of its surface
constexpr float kShadowFadeHeight = 8.0f;  // shadows fade out with height above the ground
// Starts the probe a little above the pivot, so an object whose pivot lies exactly on the ground
// still finds it.
constexpr float kShadowProbeUp = 0.05f;

}  // namespace

std::shared_ptr<const MeshData> SceneRenderer::MeshDataFor(Mesh& mesh) {
    if (mesh.primitive == "character") return nullptr;
    // The cache is not compared with the mesh's settings, so changing primitive, size or segments
    // after the first draw has no effect while it is set.
    if (mesh.rendererCache) return std::static_pointer_cast<const MeshData>(mesh.rendererCache);
    std::optional<MeshData> data = MakePrimitive(mesh.primitive, mesh.size, mesh.segments);
    if (!data) {
        Log::Error("mesh " + mesh.AssetPath() + ": unknown primitive '" + mesh.primitive + "'");
        // An empty mesh is cached like a real one, so the error is not logged again on the next
        // frame. AddRenderer skips it because it has no indices.
        data = MeshData{};
    }
    data->name = mesh.name;
    auto shared = std::make_shared<const MeshData>(std::move(*data));
    mesh.rendererCache = std::const_pointer_cast<MeshData>(shared);
    return shared;
}

Camera* SceneRenderer::Gather(World& world) {
    Camera* screen = nullptr;
    light_ = nullptr;
    renderers_.clear();
    particleSystems_.clear();
    trails_.clear();
    // The first active camera without a target texture and the first active light win; later ones
    // are ignored. Renderers and trails are collected even when disabled, as Fill tests that
    // itself.
    world.ForEachComponent([&](Component& c) {
        if (auto* r = dynamic_cast<MeshRenderer*>(&c))
            renderers_.push_back(r);
        else if (auto* ps = dynamic_cast<ParticleSystem*>(&c))
            particleSystems_.push_back(ps);
        else if (auto* trail = dynamic_cast<TrailRenderer*>(&c))
            trails_.push_back(trail);
        else if (auto* cam = dynamic_cast<Camera*>(&c);
                 cam && !screen && !cam->targetTexture && cam->IsActiveAndEnabled())
            screen = cam;
        else if (auto* l = dynamic_cast<Light*>(&c); l && !light_ && l->IsActiveAndEnabled())
            light_ = l;
    });
    return screen;
}

void SceneRenderer::Build(World& world, RenderFrame& frame) {
    Fill(world, Gather(world), frame);
}

void SceneRenderer::Build(World& world, const Camera& camera, RenderFrame& frame) {
    // The screen camera it returns is not needed, but the call still has to fill the lists and the
    // light.
    Gather(world);
    Fill(world, &camera, frame);
}

std::vector<Camera*> SceneRenderer::TextureCameras(World& world) {
    std::vector<Camera*> cameras;
    world.ForEachComponent([&](Component& c) {
        if (auto* cam = dynamic_cast<Camera*>(&c);
            cam && cam->targetTexture && cam->IsActiveAndEnabled())
            cameras.push_back(cam);
    });
    return cameras;
}

void SceneRenderer::Fill(World& world, const Camera* camera, RenderFrame& frame) {
    frame.Clear();
    // Clear leaves this flag alone, so a frame last used with a solid background would otherwise
    // stay without a sky.
    frame.drawSky = true;
    if (camera) {
        const Transform& t = camera->GetTransform();
        frame.camera.position = t.Position();
        frame.camera.rotation = t.Rotation();
        frame.camera.fieldOfView = camera->fieldOfView;
        frame.camera.nearClip = camera->nearClip;
        frame.camera.farClip = camera->farClip;
        // Without a sky material the camera's background fades to a pale horizon.
        frame.sky.top = camera->backgroundColor;
        // Blends 60% towards white: a channel of 0.2 becomes 0.2 * 0.4 + 0.6 = 0.68.
        frame.sky.bottom = glm::mix(camera->backgroundColor, Color(1.0f), 0.6f);
        frame.drawSky = camera->clearFlags == Camera::ClearFlags::Skybox;
        frame.background = camera->backgroundColor;
    }

    if (const auto& sky = RenderSettings::Of(world).skybox; sky && frame.drawSky) {
        frame.sky.top = sky->GetColor("_Color");
        // A sky material with no second colour gives a flat sky rather than a gradient.
        frame.sky.bottom =
            sky->colors.contains("_SColor") ? sky->GetColor("_SColor") : frame.sky.top;
    }

    // Resets to the default first, so a world without a light does not keep the one from the
    // previous frame.
    frame.light = DirectionalLight{};
    if (light_) {
        frame.light.direction = light_->GetTransform().Forward();
        frame.light.color = light_->color;
        frame.light.intensity = light_->intensity;
    }
    if (!camera) return;
    auto seen = [&](const Component& c) { return camera->Draws(c.Object().Layer()); };

    for (MeshRenderer* r : renderers_)
        if (r->Enabled() && r->mesh && seen(*r)) AddRenderer(world, *r, frame);

    for (ParticleSystem* ps : particleSystems_) {
        if (!seen(*ps)) continue;
        for (const ParticleSystem::Particle& p : ps->Particles()) {
            // A particle with no lifetime counts as fully aged, which makes its alpha 0 and drops
            // it below. Halfway through life, alpha is scaled by 0.75 and size by 0.8.
            float life = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            Color c = p.color;
            c.w *= 1.0f - life * life;  // fade out towards the end of its life
            float size = p.size * (1.0f - 0.4f * life);
            if (c.w > 0.01f && size > 0.0f) frame.particles.push_back({p.position, size, c});
        }
    }

    for (TrailRenderer* trail : trails_) {
        if (!trail->Enabled() || !seen(*trail)) continue;
        const auto& points = trail->Points();
        trailPoints_.clear();
        // Head first: the emitter now, then the points from newest to oldest.
        trailPoints_.push_back(trail->GetTransform().Position());
        // Skips points that nearly coincide with the last one kept, as the newest often does with
        // the emitter; a segment of no length has no direction for the ribbon.
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            if (glm::length(it->position - trailPoints_.back()) > 1e-4f)
                trailPoints_.push_back(it->position);
        if (trailPoints_.size() < 2) continue;
        frame.AddTrail(trailPoints_, trail->startColor, trail->endColor, trail->width, 0.0f, kUp);
    }
}

void SceneRenderer::AddRenderer(World& world, MeshRenderer& renderer, RenderFrame& frame) {
    Mesh& mesh = *renderer.mesh;
    // Any skinned renderer is drawn as a procedural character, whatever primitive its mesh names.
    if (mesh.primitive == "character" || dynamic_cast<SkinnedMeshRenderer*>(&renderer)) {
        AddCharacter(renderer, mesh, frame);
    } else {
        auto data = MeshDataFor(mesh);
        // Returning here also skips the shadow, so a mesh with nothing to draw casts none.
        if (!data || data->indices.empty()) return;
        DrawItem item;
        item.mesh = std::move(data);
        item.model = renderer.GetTransform().LocalToWorldMatrix();
        if (const auto& m = renderer.SharedMaterial()) {
            item.color = m->MainColor();
            item.shadeColor = ShadeOf(*m, item.color);
            if (auto texture = m->GetTexture("_MainTex")) item.texture = texture->Pixels();
            // An alpha just under 1 from rounding still counts as opaque, while 254/255 (about
            // 0.996) does not.
            item.transparent = m->transparent || item.color.w < 0.999f;
            item.unlit = m->unlit;
            item.textureTiling = m->tiling;
        } else {
            item.shadeColor = DefaultShade(item.color);
        }
        frame.items.push_back(std::move(item));
    }
    if (renderer.castShadow) AddShadow(world, renderer, mesh, frame);
}

void SceneRenderer::AddCharacter(MeshRenderer& renderer, const Mesh& mesh, RenderFrame& frame) {
    CharacterColors colors;
    const auto& mats = renderer.materials;
    // Yields null for a missing or empty slot, in which case the default character colours stay.
    auto slot = [&](std::size_t i) -> const Material* {
        return i < mats.size() && mats[i] ? mats[i].get() : nullptr;
    };
    if (const Material* m = slot(mesh.skinSlot == 0 ? 1 : 0)) {
        colors.clothes = m->MainColor();
        colors.clothesShade = ShadeOf(*m, colors.clothes);
    }
    if (const Material* m = slot(mesh.skinSlot == 0 ? 0 : 1)) {
        colors.skin = m->MainColor();
        colors.skinShade = ShadeOf(*m, colors.skin);
    }
    // A disabled animator is a ragdoll: it tumbles in the falling pose.
    CharacterMotion motion = CharacterMotion::Fall;
    // World time drives the pose unless an active animator is found on the object or above it,
    // whose state time then replaces it.
    float seconds = static_cast<float>(renderer.GetWorld().Time().time);
    if (auto* animator = renderer.Object().GetComponentInParent<Animator>();
        animator && animator->IsActiveAndEnabled()) {
        motion = MotionForState(animator->CurrentState());
        seconds = animator->StateTime();
    }
    // A "character" mesh stands on its pivot; any other body mesh is centred on it.
    Matrix4 root = renderer.GetTransform().LocalToWorldMatrix();
    // Applied in the mesh's local space, so the renderer's scale and rotation carry over: a size.y
    // of 2 lowers the feet by 1 local unit.
    if (mesh.primitive != "character")
        root = glm::translate(root, Vector3(0.0f, -0.5f * mesh.size.y, 0.0f));
    const CharacterFigure figure =
        mesh.figure ? *mesh.figure : CharacterModel::FigureFor(mesh.look);
    characters_.Append(frame, root, mesh.size.y, figure, PoseAt(motion, seconds), colors);
}

void SceneRenderer::AddShadow(World& world, MeshRenderer& renderer, const Mesh& mesh,
                              RenderFrame& frame) {
    const Transform& t = renderer.GetTransform();
    const Vector3 scale = t.LossyScale();
    const Vector3 centre = t.Position();
    // Uses the wider of the two horizontal extents, with abs so that a mirrored scale still gives
    // a positive radius.
    const float footprint =
        std::max(std::abs(mesh.size.x * scale.x), std::abs(mesh.size.z * scale.z));
    // The ground is the first static surface below: bodies (the boxes of a stack, the
    // character) and the object's own colliders are looked through.
    auto hits = Physics::RaycastAll(world, centre + kUp * kShadowProbeUp, -kUp, 50.0f, kAllLayers,
                                    QueryTriggers::Ignore);
    // The first hit that is not skipped is taken as the ground, which relies on the hits being
    // ordered nearest first.
    for (const RaycastHit& hit : hits) {
        const Transform& hitTransform = hit.collider->GetTransform();
        if (hit.AttachedRigidbody() || &hitTransform == &t || hitTransform.IsChildOf(t)) continue;
        const float height = centre.y - hit.point.y;
        // At a height of 4 the fade is 0.5, giving a radius of 0.4675 footprints and an opacity of
        // 0.175. From 8 units up there is no shadow at all.
        const float fade = std::clamp(1.0f - height / kShadowFadeHeight, 0.0f, 1.0f);
        if (fade <= 0.0f) return;
        frame.shadows.push_back({hit.point + kUp * kShadowLift,
                                 0.55f * footprint * (0.7f + 0.3f * fade), 0.35f * fade});
        return;
    }
}

}  // namespace sr
