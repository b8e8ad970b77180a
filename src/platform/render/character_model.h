// Characters built from parts (pelvis, torso, head, arms, legs, hands, shoes and a look's
// extras) on a small skeleton, posed procedurally from the rig's animator state so the game
// needs no skinned assets: "Run", "Idle", "Fall", "Dance_1" and "Dance_2" each have a
// clip-like looping pose. A Mesh whose primitive is "character", and the body of every skinned
// renderer, is drawn this way; the mesh's `look` picks the part set, `skinSlot` which of the
// renderer's first two materials is the skin, and size.y the height.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/render.h"
#include "platform/render/render_frame.h"

namespace sr {

enum class CharacterMotion { Idle, Run, Fall, Dance1, Dance2 };

// The pose family an animator state name selects ("Run", "Dance_2", ...; unknown: Idle).
[[nodiscard]] CharacterMotion MotionForState(std::string_view stateName);

// Joint angles in degrees and offsets in body heights; what the poses animate.
struct CharacterPose {
    float bob = 0.0f;                  // pelvis height offset
    float lean = 0.0f;                 // torso pitch, positive leans forward
    float twist = 0.0f;                // upper body yaw
    float sway = 0.0f;                 // whole-body roll
    float armSwing[2] = {0.0f, 0.0f};  // left, right: positive swings forward
    float armRaise[2] = {8.0f, 8.0f};  // sideways away from the body
    float legSwing[2] = {0.0f, 0.0f};
    float legSpread[2] = {0.0f, 0.0f};
    float headNod = 0.0f;
};

[[nodiscard]] CharacterPose PoseAt(CharacterMotion motion, float seconds);

struct CharacterColors {
    Color clothes{0.24f, 0.48f, 1.0f, 1.0f};  // shirt, or jacket and helmet
    Color clothesShade{0.1f, 0.24f, 0.63f, 1.0f};
    Color skin{1.0f, 0.82f, 0.66f, 1.0f};
    Color skinShade{0.75f, 0.56f, 0.44f, 1.0f};
};

class CharacterModel {
  public:
    CharacterModel();

    // The figure a look stands for when its mesh describes none.
    [[nodiscard]] static CharacterFigure FigureFor(CharacterLook look);

    // Appends the parts of one character to `frame`: `root` places the feet (the rig's pivot)
    // and faces +z, `height` is the standing height in world units (headwear may rise above).
    void Append(RenderFrame& frame, const Matrix4& root, float height,
                const CharacterFigure& figure, const CharacterPose& pose,
                const CharacterColors& colors) const;
    void Append(RenderFrame& frame, const Matrix4& root, float height, CharacterLook look,
                const CharacterPose& pose, const CharacterColors& colors) const {
        Append(frame, root, height, FigureFor(look), pose, colors);
    }

    // Parts one character adds, for tests and budgets.
    [[nodiscard]] static int PartCount(const CharacterFigure& figure);
    [[nodiscard]] static int PartCount(CharacterLook look) { return PartCount(FigureFor(look)); }

  private:
    using MeshRef = std::shared_ptr<const MeshData>;
    MeshRef pelvis_, torso_, jacket_, head_, hair_, helmet_, visor_, eye_, limb_, arm_, hand_,
        shoe_, boot_;
    MeshRef sphere_, box_, cylinder_;  // unit shapes, scaled per part
};

}  // namespace sr
