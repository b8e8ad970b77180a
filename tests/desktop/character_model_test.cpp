/*
 * Checks how characters are chosen, posed and turned into draw items, without opening a window or
 * drawing anything. Mesh names and animator states are mapped through tables, and the rest builds
 * a character into a RenderFrame and examines where its parts sit and how they are coloured. Those
 * tests share one helper that poses a character at a given time, so a motion is tested by
 * comparing the parts from two moments or two poses.
 */
#include "platform/desktop/character_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sr {
namespace {

TEST(CharacterModelTest, MeshNamesPickLookAndMaterialOrder) {
    struct Case {
        const char* name;
        CharacterLook look;
        bool skinFirst;
    };
    // The same look appears with skinFirst both on and off, so the two fields have to be derived
    // separately. An unknown name falls back to Plain.
    const Case cases[] = {
        {"boy", CharacterLook::Boy, true},
        {"motorcyclist", CharacterLook::Motorcyclist, true},
        {"character_0", CharacterLook::Boy, false},
        {"character_1", CharacterLook::Motorcyclist, false},
        {"knight", CharacterLook::Plain, false},
        {"Boy", CharacterLook::Plain, false},  // names are exact
    };
    for (const Case& c : cases) {
        CharacterStyle s = StyleForMeshName(c.name);
        EXPECT_EQ(s.look, c.look) << c.name;
        EXPECT_EQ(s.skinFirst, c.skinFirst) << c.name;
    }
}

TEST(CharacterModelTest, AnimatorStatesPickPoses) {
    struct Case {
        const char* state;
        CharacterMotion motion;
    };
    // The empty state and the unknown "Wave" both fall back to Idle rather than failing.
    const Case cases[] = {
        {"Run", CharacterMotion::Run},        {"Idle", CharacterMotion::Idle},
        {"Fall", CharacterMotion::Fall},      {"Dance_1", CharacterMotion::Dance1},
        {"Dance_2", CharacterMotion::Dance2}, {"", CharacterMotion::Idle},
        {"Wave", CharacterMotion::Idle},
    };
    for (const Case& c : cases) EXPECT_EQ(MotionForState(c.state), c.motion) << c.state;
}

// The fourth column of the model matrix holds the translation, so this is where the part's own
// origin lands.
Vector3 Origin(const DrawItem& item) {
    return Vector3(item.model[3]);
}

// The character is placed with an identity matrix, so the origins returned are relative to the
// character itself and can be compared directly with its height.
std::vector<DrawItem> Parts(CharacterLook look, CharacterMotion motion, float seconds,
                            float height = 1.6f) {
    CharacterModel model;
    RenderFrame frame;
    model.Append(frame, Matrix4(1.0f), height, look, PoseAt(motion, seconds), CharacterColors{});
    return frame.items;
}

TEST(CharacterModelTest, EveryLookAddsItsPartsWithinItsHeight) {
    for (CharacterLook look :
         {CharacterLook::Plain, CharacterLook::Boy, CharacterLook::Motorcyclist}) {
        auto parts = Parts(look, CharacterMotion::Idle, 0.0f, 2.0f);
        EXPECT_EQ(static_cast<int>(parts.size()), CharacterModel::PartCount(look));
        for (const DrawItem& p : parts) {
            EXPECT_TRUE(p.mesh && !p.mesh->indices.empty());
            // Only part origins are bounded here, from 0 to the height of 2; the mesh around an
            // origin may reach further.
            EXPECT_GE(Origin(p).y, 0.0f);
            EXPECT_LE(Origin(p).y, 2.0f);
        }
    }
}

TEST(CharacterModelTest, TheTwoLooksAreDrawnDifferently) {
    auto boy = Parts(CharacterLook::Boy, CharacterMotion::Idle, 0.0f);
    auto rider = Parts(CharacterLook::Motorcyclist, CharacterMotion::Idle, 0.0f);
    // Sorting and removing duplicates leaves the set of colours in use, so a different part order
    // or count alone does not make the looks differ.
    auto colorsOf = [](const std::vector<DrawItem>& parts) {
        std::vector<std::array<float, 4>> out;
        for (const auto& p : parts) out.push_back({p.color.x, p.color.y, p.color.z, p.color.w});
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    EXPECT_NE(colorsOf(boy), colorsOf(rider));
}

TEST(CharacterModelTest, RunningFeetAlternate) {
    // The two lowest parts are the feet; a half stride later they have swapped.
    auto feetZ = [](float t) {
        auto parts = Parts(CharacterLook::Boy, CharacterMotion::Run, t);
        std::sort(parts.begin(), parts.end(),
                  [](const DrawItem& a, const DrawItem& b) { return Origin(a).y < Origin(b).y; });
        float a = Origin(parts[0]).z, b = Origin(parts[1]).z;
        // Returned as the smaller and then the larger z, since the sort by height does not tell
        // which foot is which.
        return std::pair(std::min(a, b), std::max(a, b));
    };
    // The two times are 1/3 second apart, which is the half stride, so a full stride takes 2/3
    // second and 1/6 second is a quarter of the way through it.
    auto first = Parts(CharacterLook::Boy, CharacterMotion::Run, 1.0f / 6.0f);
    auto later = Parts(CharacterLook::Boy, CharacterMotion::Run, 0.5f);
    auto [backA, frontA] = feetZ(1.0f / 6.0f);
    EXPECT_LT(backA, -0.1f);
    EXPECT_GT(frontA, 0.1f);
    // Same part, opposite side of the body a half stride later.
    ASSERT_EQ(first.size(), later.size());
    // A negative product means the two z values have opposite signs. Using the same index both
    // times relies on parts being added in a fixed order.
    EXPECT_LT(Origin(first[2]).z * Origin(later[2]).z, 0.0f);
}

TEST(CharacterModelTest, FallingAndDancingRaiseTheHandsAboveTheHead) {
    // Gives the height of the highest part origin, whichever part that is. Idle is measured at the
    // same moment and body height, so the difference comes from the pose alone.
    auto top = [](CharacterMotion motion) {
        float highest = 0.0f;
        for (const DrawItem& p : Parts(CharacterLook::Boy, motion, 0.3f))
            highest = std::max(highest, Origin(p).y);
        return highest;
    };
    const float idle = top(CharacterMotion::Idle);
    EXPECT_GT(top(CharacterMotion::Fall), idle + 0.05f);
    EXPECT_GT(top(CharacterMotion::Dance1), idle + 0.05f);
}

}  // namespace
}  // namespace sr
