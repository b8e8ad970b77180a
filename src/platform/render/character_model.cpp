// Character parts and poses. The skeleton is laid out for a figure kNominalHeight tall and
// scaled to the mesh's height, so every character shares one set of part meshes.
#include "platform/render/character_model.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_data.h"

namespace sr {
namespace {

// Chooses a motion from a state name, turns a motion and a time into joint angles, and appends one
// draw item per body part to a frame. The result of MotionForState suits PoseAt, whose pose Append
// applies along a chain of matrices: body, then legs and spine, then arms and head, so a part
// follows its parent. The constructor builds the meshes once, and Append only places, scales and
// colours them. PartCount gives the number of items Append adds for a figure, so the two must
// change together.
[[maybe_unused]] constexpr float kNominalHeight = 1.1f;
constexpr float kTau = 6.2831853f;

constexpr Color kEye{0.10f, 0.08f, 0.12f, 1.0f};
constexpr Color kLeather{0.16f, 0.16f, 0.19f, 1.0f};
constexpr Color kLeatherShade{0.07f, 0.07f, 0.10f, 1.0f};
constexpr Color kVisor{0.15f, 0.20f, 0.30f, 1.0f};
constexpr Color kVisorShade{0.05f, 0.08f, 0.15f, 1.0f};

std::shared_ptr<const MeshData> Share(MeshData data) {
    return std::make_shared<const MeshData>(std::move(data));
}

// These helpers multiply on the right: a step works in the axes of the matrix it is given, and in
// a nested call the outermost step reaches the vertices first.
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

// Only the text is folded to lower case, and only A to Z, so the prefix must be passed in lower
// case. "Running" matches "run"; a text shorter than the prefix does not match.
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
    // Tested first and by exact case, because the prefix test below would claim it: "Dance_2"
    // gives Dance2, while "dance_2" gives Dance1.
    if (state == "Dance_2") return CharacterMotion::Dance2;
    if (StartsWithNoCase(state, "dance")) return CharacterMotion::Dance1;
    if (StartsWithNoCase(state, "run")) return CharacterMotion::Run;
    if (StartsWithNoCase(state, "fall") || StartsWithNoCase(state, "jump") ||
        StartsWithNoCase(state, "air"))
        return CharacterMotion::Fall;
    return CharacterMotion::Idle;
}

// Angles are in degrees and bob is in the figure's units; index 0 is the left side and 1 the
// right. The pose depends on the arguments alone, with nothing kept between calls. Joints a motion
// does not set keep the defaults of CharacterPose.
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
            // One and a half strides per unit of t. The arm and leg of one side swing against each
            // other: at s = 1 the left leg is at 40 and the left arm at -45. The absolute value
            // lifts the body twice in a stride.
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
            // The beat runs twice as fast as s, so the arms pump twice for one full twist of the
            // body: at beat = 1 the left arm is at 110 and the right at 50.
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

// sphere_, box_ and cylinder_ are one unit across, so the factors Append scales them by are sizes
// in the figure's units. The other meshes already carry their own size.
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
      boot_(Share(MakeBox({0.12f, 0.14f, 0.19f}))),
      sphere_(Share(MakeSphere(0.5f, 16, 10))),
      box_(Share(MakeBox(Vector3(1.0f)))),
      cylinder_(Share(MakeCylinder(0.5f, 1.0f, 20))) {}

CharacterFigure CharacterModel::FigureFor(CharacterLook look) {
    CharacterFigure f;
    switch (look) {
        case CharacterLook::Casual:
            f.headwear = CharacterFigure::Headwear::Hair;
            break;
        case CharacterLook::Rider:
            f.headwear = CharacterFigure::Headwear::Helmet;
            f.visor = f.jacket = f.boots = f.gloves = true;
            f.legs = f.shoes = kLeather;
            break;
        case CharacterLook::Plain:
            break;
    }
    return f;
}

namespace {

using Headwear = CharacterFigure::Headwear;

// A count must equal the number of add and addTone calls Append makes for that headwear: a crown
// is a band and four knobs, 5; a top hat is brim, tube and band, 3.
int HeadwearParts(Headwear h) {
    switch (h) {
        case Headwear::None:
            return 0;
        case Headwear::Hair:
        case Headwear::Helmet:
            return 1;
        case Headwear::Ponytail:
        case Headwear::HardHat:
        case Headwear::Cap:
        case Headwear::Beanie:
            return 2;
        case Headwear::TopHat:
        case Headwear::Mohawk:
            return 3;
        case Headwear::Crown:
            return 5;
    }
    return 0;
}

// A darker tone of a colour for the side turned from the light.
Color Shade(const Color& c) {
    // Blue is cut less than red and green, which cools the shade: white becomes (0.6, 0.6, 0.7).
    // Alpha is kept.
    return Color(c.x * 0.6f, c.y * 0.6f, c.z * 0.7f, c.w);
}

Matrix4 Scale(const Matrix4& m, float x, float y, float z) {
    return glm::scale(m, Vector3(x, y, z));
}

constexpr Color kGold{1.0f, 0.80f, 0.22f, 1.0f};
constexpr Color kJewel{0.90f, 0.12f, 0.25f, 1.0f};
constexpr Color kHatBand{0.80f, 0.15f, 0.15f, 1.0f};

}  // namespace

int CharacterModel::PartCount(const CharacterFigure& figure) {
    // pelvis, torso, head, 2 legs, 2 shoes, 2 arms, 2 hands, then the figure's extras
    constexpr int kBase = 11;
    // A visor is one part in place of two eyes. The Rider look has 11 + 1 helmet + 1 visor = 13
    // parts, the Casual look 11 + 1 hair + 2 eyes = 14.
    return kBase + HeadwearParts(figure.headwear) + (figure.visor ? 1 : 2) + (figure.beard ? 1 : 0);
}

void CharacterModel::Append(RenderFrame& frame, const Matrix4& root, float height,
                            const CharacterFigure& figure, const CharacterPose& pose,
                            const CharacterColors& colors) const {
    auto add = [&](const MeshRef& mesh, const Matrix4& model, const Color& color,
                   const Color& shade) {
        DrawItem item;
        item.mesh = mesh;
        item.model = model;
        item.color = color;
        item.shadeColor = shade;
        frame.items.push_back(std::move(item));
    };
    auto addTone = [&](const MeshRef& mesh, const Matrix4& model, const Color& color) {
        add(mesh, model, color, Shade(color));
    };
    const float legs = figure.legLength;
    const float girth = figure.girth;
    const float headScale = figure.head;
    const Color legShade = Shade(figure.legs);
    const Color handColor = figure.gloves ? kLeather : colors.skin;
    const Color handShade = figure.gloves ? kLeatherShade : colors.skinShade;

    // Heights in the nominal figure's units: hips, then the spine above them; the whole
    // figure is scaled so that the top of its head meets `height`.
    const float hip = 0.46f * legs;
    // The neck is 0.39 above the hip: 0.06 to the spine and 0.33 along it. The head's centre is
    // 0.12 higher and its radius 0.125, hence 0.245 times the head size. Default proportions give
    // 0.46 + 0.39 + 0.245 = 1.095. Hats are not counted and may rise above `height`.
    const float top = hip + 0.39f + 0.245f * headScale;
    Matrix4 body = glm::scale(root, Vector3(height / top));
    body = RotateZ(Translate(body, 0.0f, pose.bob, 0.0f), pose.sway);
    add(pelvis_, Scale(Translate(body, 0.0f, hip + 0.02f, 0.0f), girth, 1.0f, girth), figure.legs,
        legShade);

    for (int side = 0; side < 2; ++side) {
        const float dir = side == 0 ? -1.0f : 1.0f;  // left, right
        Matrix4 leg = Translate(body, dir * 0.075f * girth, hip, 0.0f);
        // Limbs hang down from their joint, so the minus sign makes a positive swing go towards
        // +z, the side the face is on. dir mirrors the spread so that both legs open outwards.
        leg = RotateZ(RotateX(leg, -pose.legSwing[side]), dir * pose.legSpread[side]);
        add(limb_, Scale(Translate(leg, 0.0f, -0.21f * legs, 0.0f), 1.0f, legs, 1.0f), figure.legs,
            legShade);
        if (figure.boots)
            addTone(boot_, Translate(leg, 0.0f, -0.40f * legs, 0.03f), figure.shoes);
        else
            addTone(shoe_, Translate(leg, 0.0f, -0.43f * legs, 0.035f), figure.shoes);
    }

    // Torso, arms and head build on this matrix, so twist and lean carry them along while the
    // pelvis and legs stay as they are.
    Matrix4 spine =
        RotateX(RotateY(Translate(body, 0.0f, hip + 0.06f, 0.0f), pose.twist), pose.lean);
    const Color shirt = figure.top ? *figure.top : colors.clothes;
    const Color shirtShade = figure.top ? Shade(*figure.top) : colors.clothesShade;
    // Depth follows girth by half: a girth of 1.2 makes the torso 20% wider but only 10% deeper.
    add(figure.jacket ? jacket_ : torso_,
        Scale(Translate(spine, 0.0f, 0.15f, 0.0f), girth, 1.0f, 0.5f + 0.5f * girth), shirt,
        shirtShade);

    for (int side = 0; side < 2; ++side) {
        const float dir = side == 0 ? -1.0f : 1.0f;
        Matrix4 arm = Translate(spine, dir * (figure.jacket ? 0.185f : 0.17f) * girth, 0.26f, 0.0f);
        arm = RotateZ(RotateX(arm, -pose.armSwing[side]), dir * pose.armRaise[side]);
        add(arm_, Translate(arm, 0.0f, -0.15f, 0.0f), shirt, shirtShade);
        add(hand_, Translate(arm, 0.0f, -0.31f, 0.0f), handColor, handShade);
    }

    // The nod turns about the neck before the head is lifted by its scaled offset, so a bigger
    // head still rests on the neck. Nod adds to the spine's lean: in Run, 10 and -6 leave the head
    // tilted 4 degrees forward.
    Matrix4 head = Translate(RotateX(Translate(spine, 0.0f, 0.33f, 0.0f), pose.headNod), 0.0f,
                             0.12f * headScale, 0.0f);
    // Headwear and face parts below are placed in the units of an unscaled head, and this makes
    // them grow with it.
    head = glm::scale(head, Vector3(headScale));
    add(head_, head, colors.skin, colors.skinShade);

    const Color hat = figure.hatColor ? *figure.hatColor : colors.clothes;
    const Color hatShade = figure.hatColor ? Shade(*figure.hatColor) : colors.clothesShade;
    const Color& hair = figure.hairColor;
    switch (figure.headwear) {
        case Headwear::None:
            break;
        case Headwear::Hair:
            // The hair sphere is a little larger than the head, 0.132 against 0.125, but moved up
            // and back, so its front ends at 0.107 and leaves the face clear.
            addTone(hair_, Translate(head, 0.0f, 0.03f, -0.025f), hair);
            break;
        case Headwear::Ponytail:
            addTone(hair_, Translate(head, 0.0f, 0.03f, -0.025f), hair);
            addTone(sphere_,
                    Scale(RotateX(Translate(head, 0.0f, 0.0f, -0.15f), -25.0f), 0.09f, 0.2f, 0.09f),
                    hair);
            break;
        case Headwear::Mohawk:
            for (int i = 0; i < 3; ++i)
                addTone(box_,
                        Scale(Translate(head, 0.0f, 0.13f - 0.01f * i, 0.07f - 0.08f * i), 0.035f,
                              0.09f, 0.075f),
                        hair);
            break;
        case Headwear::Helmet:
            add(helmet_, Translate(head, 0.0f, 0.02f, -0.01f), hat, hatShade);
            break;
        case Headwear::HardHat:
            add(helmet_, Scale(Translate(head, 0.0f, 0.05f, 0.0f), 1.0f, 0.8f, 1.0f), hat,
                hatShade);
            add(cylinder_, Scale(Translate(head, 0.0f, 0.045f, 0.02f), 0.36f, 0.018f, 0.38f), hat,
                hatShade);
            break;
        case Headwear::Cap:
            add(sphere_, Scale(Translate(head, 0.0f, 0.06f, -0.005f), 0.27f, 0.18f, 0.27f), hat,
                hatShade);
            add(box_, Scale(Translate(head, 0.0f, 0.065f, 0.15f), 0.2f, 0.018f, 0.14f), hat,
                hatShade);
            break;
        case Headwear::TopHat:
            add(cylinder_, Scale(Translate(head, 0.0f, 0.1f, 0.0f), 0.34f, 0.02f, 0.34f), hat,
                hatShade);
            add(cylinder_, Scale(Translate(head, 0.0f, 0.23f, 0.0f), 0.21f, 0.26f, 0.21f), hat,
                hatShade);
            // Slightly wider than the tube, 0.215 against 0.21, so the band shows on the outside.
            addTone(cylinder_, Scale(Translate(head, 0.0f, 0.14f, 0.0f), 0.215f, 0.05f, 0.215f),
                    kHatBand);
            break;
        case Headwear::Beanie:
            add(sphere_, Scale(Translate(head, 0.0f, 0.05f, -0.005f), 0.275f, 0.23f, 0.275f), hat,
                hatShade);
            addTone(sphere_, Scale(Translate(head, 0.0f, 0.175f, 0.0f), 0.08f, 0.08f, 0.08f),
                    Color(1.0f));
            break;
        case Headwear::Crown: {
            const Color gold = figure.hatColor ? *figure.hatColor : kGold;
            addTone(cylinder_, Scale(Translate(head, 0.0f, 0.14f, 0.0f), 0.2f, 0.09f, 0.2f), gold);
            for (int i = 0; i < 4; ++i) {
                // The knobs stand at 45, 135, 225 and 315 degrees from the front, so the first,
                // the jewel, is at the front on the +x side.
                const float a = kTau * (0.125f + 0.25f * i);
                addTone(sphere_,
                        Scale(Translate(head, 0.09f * std::sin(a), 0.2f, 0.09f * std::cos(a)),
                              0.045f, 0.045f, 0.045f),
                        i == 0 ? kJewel : gold);
            }
            break;
        }
    }
    if (figure.visor) {
        add(visor_, Translate(head, 0.0f, 0.0f, 0.13f), kVisor, kVisorShade);
    } else {
        for (float dir : {-1.0f, 1.0f})
            add(eye_, Translate(head, dir * 0.045f, 0.015f, 0.113f), kEye, kEye);
    }
    // The beard takes the hair colour even when a hat or nothing covers the head.
    if (figure.beard)
        addTone(sphere_, Scale(Translate(head, 0.0f, -0.07f, 0.075f), 0.19f, 0.13f, 0.11f), hair);
}

}  // namespace sr
