// Character parts and poses. The skeleton is laid out for a figure kNominalHeight tall and
// scaled to the mesh's height, so every character shares one set of part meshes.
#include "platform/render/character_model.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_data.h"

namespace sr {
namespace {

constexpr float kNominalHeight = 1.1f;
constexpr float kTau = 6.2831853f;

constexpr Color kDenim{0.20f, 0.26f, 0.48f, 1.0f};
constexpr Color kDenimShade{0.11f, 0.13f, 0.30f, 1.0f};
constexpr Color kHair{0.38f, 0.22f, 0.10f, 1.0f};
constexpr Color kHairShade{0.22f, 0.11f, 0.06f, 1.0f};
constexpr Color kEye{0.10f, 0.08f, 0.12f, 1.0f};
constexpr Color kSneaker{0.97f, 0.97f, 0.97f, 1.0f};
constexpr Color kSneakerShade{0.70f, 0.72f, 0.82f, 1.0f};
constexpr Color kLeather{0.16f, 0.16f, 0.19f, 1.0f};
constexpr Color kLeatherShade{0.07f, 0.07f, 0.10f, 1.0f};
constexpr Color kVisor{0.15f, 0.20f, 0.30f, 1.0f};
constexpr Color kVisorShade{0.05f, 0.08f, 0.15f, 1.0f};

std::shared_ptr<const MeshData> Share(MeshData data) {
    return std::make_shared<const MeshData>(std::move(data));
}

Matrix4 Translate(const Matrix4& m, float x, float y, float z) {
    return glm::translate(m, Vector3(x, y, z));
}
Matrix4 RotateX(const Matrix4& m, float degrees) {
    return glm::rotate(m, glm::radians(degrees), Vector3(1, 0, 0));
}
Matrix4 RotateY(const Matrix4& m, float degrees) {
    return glm::rotate(m, glm::radians(degrees), Vector3(0, 1, 0));
}
Matrix4 RotateZ(const Matrix4& m, float degrees) {
    return glm::rotate(m, glm::radians(degrees), Vector3(0, 0, 1));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

CharacterMotion MotionForState(std::string_view state) {
    if (state == "Dance_2") return CharacterMotion::Dance2;
    if (StartsWithNoCase(state, "dance")) return CharacterMotion::Dance1;
    if (StartsWithNoCase(state, "run")) return CharacterMotion::Run;
    if (StartsWithNoCase(state, "fall") || StartsWithNoCase(state, "jump") ||
        StartsWithNoCase(state, "air"))
        return CharacterMotion::Fall;
    return CharacterMotion::Idle;
}

CharacterPose PoseAt(CharacterMotion motion, float t) {
    CharacterPose p;
    switch (motion) {
        case CharacterMotion::Idle: {
            float b = std::sin(kTau * 0.5f * t);
            p.bob = 0.006f * b;
            p.armRaise[0] = p.armRaise[1] = 7.0f + 2.0f * b;
            p.armSwing[0] = p.armSwing[1] = 3.0f * b;
            p.headNod = 2.0f * b;
            break;
        }
        case CharacterMotion::Run: {
            float s = std::sin(kTau * 1.5f * t);
            p.legSwing[0] = 40.0f * s;
            p.legSwing[1] = -40.0f * s;
            p.armSwing[0] = -45.0f * s;
            p.armSwing[1] = 45.0f * s;
            p.armRaise[0] = p.armRaise[1] = 10.0f;
            p.lean = 10.0f;
            p.bob = 0.025f * std::abs(s);
            p.twist = 6.0f * s;
            p.headNod = -6.0f;
            break;
        }
        case CharacterMotion::Fall: {
            float f = std::sin(kTau * 3.0f * t);
            p.armRaise[0] = 150.0f + 15.0f * f;
            p.armRaise[1] = 150.0f - 15.0f * f;
            p.legSwing[0] = 25.0f * f;
            p.legSwing[1] = -25.0f * f;
            p.legSpread[0] = p.legSpread[1] = 15.0f;
            p.lean = -10.0f;
            break;
        }
        case CharacterMotion::Dance1: {
            float b = std::sin(kTau * 2.0f * t);
            p.armRaise[0] = p.armRaise[1] = 160.0f + 15.0f * b;
            p.armSwing[0] = p.armSwing[1] = 10.0f;
            p.bob = 0.02f * std::abs(b);
            p.sway = 8.0f * std::sin(kTau * t);
            p.legSpread[0] = p.legSpread[1] = 8.0f + 4.0f * b;
            p.headNod = 6.0f * b;
            break;
        }
        case CharacterMotion::Dance2: {
            float s = std::sin(kTau * t);
            float beat = std::sin(2.0f * kTau * t);
            p.twist = 30.0f * s;
            p.armSwing[0] = 80.0f + 30.0f * beat;
            p.armSwing[1] = 80.0f - 30.0f * beat;
            p.armRaise[0] = p.armRaise[1] = 20.0f;
            p.legSwing[0] = 20.0f * s;
            p.legSwing[1] = -20.0f * s;
            p.bob = 0.02f * std::abs(beat);
            p.sway = -5.0f * s;
            break;
        }
    }
    return p;
}

CharacterModel::CharacterModel()
    : pelvis_(Share(MakeBox({0.24f, 0.12f, 0.16f}))),
      torso_(Share(MakeCapsule(0.13f, 0.36f, 16, 6))),
      jacket_(Share(MakeCapsule(0.145f, 0.37f, 16, 6))),
      head_(Share(MakeSphere(0.125f, 18, 12))),
      hair_(Share(MakeSphere(0.132f, 18, 12))),
      helmet_(Share(MakeSphere(0.155f, 18, 12))),
      visor_(Share(MakeBox({0.2f, 0.075f, 0.06f}))),
      eye_(Share(MakeSphere(0.022f, 8, 6))),
      limb_(Share(MakeCapsule(0.06f, 0.46f, 12, 4))),
      arm_(Share(MakeCapsule(0.045f, 0.34f, 12, 4))),
      hand_(Share(MakeSphere(0.055f, 10, 8))),
      shoe_(Share(MakeBox({0.11f, 0.07f, 0.19f}))),
      boot_(Share(MakeBox({0.12f, 0.14f, 0.19f}))) {}

int CharacterModel::PartCount(CharacterLook look) {
    // pelvis, torso, head, 2 legs, 2 shoes, 2 arms, 2 hands, then the look's extras
    constexpr int kBase = 11;
    switch (look) {
        case CharacterLook::Casual:
            return kBase + 3;  // hair, two eyes
        case CharacterLook::Rider:
            return kBase + 2;  // helmet, visor
        case CharacterLook::Plain:
            return kBase + 2;  // two eyes
    }
    return kBase;
}

void CharacterModel::Append(RenderFrame& frame, const Matrix4& root, float height,
                            CharacterLook look, const CharacterPose& pose,
                            const CharacterColors& colors) const {
    const bool rider = look == CharacterLook::Rider;
    auto add = [&](const MeshRef& mesh, const Matrix4& model, const Color& color,
                   const Color& shade) {
        DrawItem item;
        item.mesh = mesh;
        item.model = model;
        item.color = color;
        item.shadeColor = shade;
        frame.items.push_back(std::move(item));
    };
    // A rider wears leather trousers, the others jeans; the clothes colour is the top.
    const Color& legColor = rider ? kLeather : kDenim;
    const Color& legShade = rider ? kLeatherShade : kDenimShade;

    Matrix4 body = glm::scale(root, Vector3(height / kNominalHeight));
    body = RotateZ(Translate(body, 0.0f, pose.bob, 0.0f), pose.sway);
    add(pelvis_, Translate(body, 0.0f, 0.48f, 0.0f), legColor, legShade);

    for (int side = 0; side < 2; ++side) {
        const float dir = side == 0 ? -1.0f : 1.0f;  // left, right
        Matrix4 leg = Translate(body, dir * 0.075f, 0.46f, 0.0f);
        leg = RotateZ(RotateX(leg, -pose.legSwing[side]), dir * pose.legSpread[side]);
        add(limb_, Translate(leg, 0.0f, -0.21f, 0.0f), legColor, legShade);
        if (rider)
            add(boot_, Translate(leg, 0.0f, -0.40f, 0.03f), kLeather, kLeatherShade);
        else
            add(shoe_, Translate(leg, 0.0f, -0.43f, 0.035f), kSneaker, kSneakerShade);
    }

    Matrix4 spine = RotateX(RotateY(Translate(body, 0.0f, 0.52f, 0.0f), pose.twist), pose.lean);
    add(rider ? jacket_ : torso_, Translate(spine, 0.0f, 0.15f, 0.0f), colors.clothes,
        colors.clothesShade);

    for (int side = 0; side < 2; ++side) {
        const float dir = side == 0 ? -1.0f : 1.0f;
        Matrix4 arm = Translate(spine, dir * (rider ? 0.185f : 0.17f), 0.26f, 0.0f);
        arm = RotateZ(RotateX(arm, -pose.armSwing[side]), dir * pose.armRaise[side]);
        add(arm_, Translate(arm, 0.0f, -0.15f, 0.0f), colors.clothes, colors.clothesShade);
        add(hand_, Translate(arm, 0.0f, -0.31f, 0.0f), rider ? kLeather : colors.skin,
            rider ? kLeatherShade : colors.skinShade);
    }

    Matrix4 head =
        Translate(RotateX(Translate(spine, 0.0f, 0.33f, 0.0f), pose.headNod), 0.0f, 0.12f, 0.0f);
    add(head_, head, colors.skin, colors.skinShade);
    if (rider) {
        add(helmet_, Translate(head, 0.0f, 0.02f, -0.01f), colors.clothes, colors.clothesShade);
        add(visor_, Translate(head, 0.0f, 0.0f, 0.13f), kVisor, kVisorShade);
        return;
    }
    if (look == CharacterLook::Casual)
        add(hair_, Translate(head, 0.0f, 0.03f, -0.025f), kHair, kHairShade);
    for (float dir : {-1.0f, 1.0f})
        add(eye_, Translate(head, dir * 0.045f, 0.015f, 0.113f), kEye, kEye);
}

}  // namespace sr
