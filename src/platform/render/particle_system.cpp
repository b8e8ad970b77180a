// Particle systems: emission, simulation and the play/stop/clear family.
#include <cmath>

#include "platform/render.h"

namespace sr {

namespace {
// Xorshift step: advances `s` in place and maps its low 24 bits, which a float holds exactly, to
// 0..1 with both ends included.
float NextUnit(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
}  // namespace

void ParticleSystem::Awake() {
    // From the creation order, not the address, so a replay draws the same particles.
    seed_ = 0x9E3779B9u ^ static_cast<std::uint32_t>(CreationOrder() * 0x85EBCA6Bu);
    // Zero is a fixed point of the shifts in NextUnit, so every draw would be 0.
    if (seed_ == 0) seed_ = 1;
    // Idle until played: nothing to emit or move.
    SetUpdateWanted(false);
    if (playOnAwake) Play(false);
}

// Restarts the clock and the emission debt but keeps live particles. Systems found below get
// false, so they do not descend again themselves.
void ParticleSystem::Play(bool withChildren) {
    playing_ = true;
    SetUpdateWanted(true);
    ++playCount_;
    elapsed_ = 0.0f;
    emitDebt_ = 0.0f;
    if (burstCount > 0) Emit(burstCount);
    if (withChildren)
        for (Transform* child : GetTransform().Children())
            for (auto* ps : child->Object().GetComponentsInChildren<ParticleSystem>(true))
                ps->Play(false);
}

// Ends emission only: Update keeps moving the live particles until they expire, then goes idle.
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
    // Emit also works on a stopped system, which needs updates for the new particles to move and
    // age.
    if (count > 0) SetUpdateWanted(true);
    Vector3 origin = GetTransform().Position();
    for (int i = 0; i < count; ++i) {
        float a = NextUnit(seed_) * 6.2831853f;
        // Spread 0 sends particles straight up, 1 covers the upper half and 2 the whole sphere.
        float up = 1.0f - spread * NextUnit(seed_);
        float side = std::sqrt(std::max(0.0f, 1.0f - up * up));
        Vector3 dir(std::cos(a) * side, up, std::sin(a) * side);
        Color c = startColor;
        // Rounds to the nearest index. With 3 entries a draw of 0.6 gives 0.6 * 2 + 0.5 = 1.7, so
        // entry 1; a draw of 1 gives 2.5, still the last entry.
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
        // Carries fractions between frames: at 10 per second and 0.016 s steps the debt grows by
        // 0.16, so the seventh update emits one and keeps 0.12.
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
    if (!playing_ && particles_.empty()) SetUpdateWanted(false);
}

}  // namespace sr
