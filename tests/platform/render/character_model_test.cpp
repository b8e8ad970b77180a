/*
 * Checks how a character gets from mesh content and an animator state to the parts drawn on
 * screen. The first tests cover the inputs: JSON fields that choose look and skin slot, and state
 * names that choose a motion. The later ones pose a fresh CharacterModel, append it to an empty
 * RenderFrame and inspect the resulting draw items. They compare part counts, colours and the
 * positions in the model matrices, so no window or image is needed. The type registry and the
 * asset database are shared by the whole process, so tests that use them set them up first.
 */
#include "platform/render/character_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/engine_types.h"

#include "platform/engine_types.h"

namespace sr {
namespace {

// A mesh's look and skin slot come from content, checked when it loads.
TEST(CharacterModelTest, MeshContentPicksLookAndSkinSlot) {
    // Find can only return types that are registered, so this comes before the lookup.
    RegisterEngineTypes();
    const TypeInfo* mesh = TypeRegistry::Get().Find("Mesh");
    ASSERT_NE(mesh, nullptr);
    struct Case {
        const char* json;
        CharacterLook look;
        int skinSlot;
        const char* error;  // part of the load error, or nullptr
    };
    // Omitted fields keep the defaults, Plain and slot 1. Look names are case-sensitive, so
    // "Casual" is rejected while "casual" is accepted. In the rows with an error, the look and
    // slot columns are not compared.
    const Case cases[] = {
        {R"({})", CharacterLook::Plain, 1, nullptr},
        {R"({"look": "casual", "skinSlot": 0})", CharacterLook::Casual, 0, nullptr},
        {R"({"look": "rider"})", CharacterLook::Rider, 1, nullptr},
        {R"({"look": "Casual"})", CharacterLook::Plain, 1, "/look: unknown look 'Casual'"},
        {R"({"look": 1})", CharacterLook::Plain, 1, "/look"},
        {R"({"skinSlot": 2})", CharacterLook::Plain, 1, "/skinSlot: skinSlot must be 0 or 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Mesh m;
        ReadContext ctx("meshes/m.json", nullptr);
        std::string error;
        try {
            // The parsed object needs a name of its own, because items() only refers to it while
            // the loop runs.
            const Json fields = Json::parse(c.json);
            for (auto& [key, value] : fields.items()) {
                PathScope scope(ctx, key);
                // Calls the registered reader for the key, with the key on the path, so errors
                // name the field. A key without a reader makes at() throw something other than
                // ContentError, which fails the test.
                mesh->fields.at(key)(&m, value, ctx);
            }
        } catch (const ContentError& e) {
            error = e.what();
        }
        if (c.error) {
            EXPECT_NE(error.find(std::string("meshes/m.json: ") + c.error), std::string::npos)
                << error;
            // After an error the mesh may be partly filled, so its fields are not looked at.
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(m.look, c.look);
        EXPECT_EQ(m.skinSlot, c.skinSlot);
    }
}

TEST(CharacterModelTest, AnimatorStatesPickPoses) {
    struct Case {
        const char* state;
        CharacterMotion motion;
    };
    // An empty or unknown state name falls back to Idle.
    const Case cases[] = {
        {"Run", CharacterMotion::Run},        {"Idle", CharacterMotion::Idle},
        {"Fall", CharacterMotion::Fall},      {"Dance_1", CharacterMotion::Dance1},
        {"Dance_2", CharacterMotion::Dance2}, {"", CharacterMotion::Idle},
        {"Wave", CharacterMotion::Idle},
    };
    for (const Case& c : cases) EXPECT_EQ(MotionForState(c.state), c.motion) << c.state;
}

// The fourth column of the matrix holds the translation, which is where the part's own origin ends
// up.
Vector3 Origin(const DrawItem& item) {
    return Vector3(item.model[3]);
}

// Draws one character with an identity matrix, so part origins are relative to the character
// itself. Model and frame are new on each call, so the result holds the parts of this pose only.
std::vector<DrawItem> Parts(CharacterLook look, CharacterMotion motion, float seconds,
                            float height = 1.6f) {
    CharacterModel model;
    RenderFrame frame;
    model.Append(frame, Matrix4(1.0f), height, look, PoseAt(motion, seconds), CharacterColors{});
    return frame.items;
}

TEST(CharacterModelTest, EveryLookAddsItsPartsWithinItsHeight) {
    for (CharacterLook look : {CharacterLook::Plain, CharacterLook::Casual, CharacterLook::Rider}) {
        auto parts = Parts(look, CharacterMotion::Idle, 0.0f, 2.0f);
        // PartCount has to agree with what Append really adds; a part added to one and not the
        // other fails here.
        EXPECT_EQ(static_cast<int>(parts.size()), CharacterModel::PartCount(look));
        for (const DrawItem& p : parts) {
            EXPECT_TRUE(p.mesh && !p.mesh->indices.empty());
            // Bounds the origin of each part, not its full extent.
            EXPECT_GE(Origin(p).y, 0.0f);
            EXPECT_LE(Origin(p).y, 2.0f);
        }
    }
}

TEST(CharacterModelTest, TheTwoLooksAreDrawnDifferently) {
    auto boy = Parts(CharacterLook::Casual, CharacterMotion::Idle, 0.0f);
    auto rider = Parts(CharacterLook::Rider, CharacterMotion::Idle, 0.0f);
    // Sorting and removing duplicates leaves the set of colours used. Looks that differ only in
    // shape, order or number of parts would therefore count as equal.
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
        auto parts = Parts(CharacterLook::Casual, CharacterMotion::Run, t);
        std::sort(parts.begin(), parts.end(),
                  [](const DrawItem& a, const DrawItem& b) { return Origin(a).y < Origin(b).y; });
        float a = Origin(parts[0]).z, b = Origin(parts[1]).z;
        return std::pair(std::min(a, b), std::max(a, b));
    };
    auto first = Parts(CharacterLook::Casual, CharacterMotion::Run, 1.0f / 6.0f);
    auto later = Parts(CharacterLook::Casual, CharacterMotion::Run, 0.5f);
    auto [backA, frontA] = feetZ(1.0f / 6.0f);
    EXPECT_LT(backA, -0.1f);
    EXPECT_GT(frontA, 0.1f);
    // Same part, opposite side of the body a half stride later.
    ASSERT_EQ(first.size(), later.size());
    // A negative product means the two z values have opposite signs. It uses the unsorted lists,
    // so it relies on Append adding parts in the same order for both times.
    EXPECT_LT(Origin(first[2]).z * Origin(later[2]).z, 0.0f);
}

TEST(CharacterModelTest, FallingAndDancingRaiseTheHandsAboveTheHead) {
    // Takes the highest part origin, whichever part it belongs to. Height and time are the same
    // for each motion, so only the pose can change the result.
    auto top = [](CharacterMotion motion) {
        float highest = 0.0f;
        for (const DrawItem& p : Parts(CharacterLook::Casual, motion, 0.3f))
            highest = std::max(highest, Origin(p).y);
        return highest;
    };
    const float idle = top(CharacterMotion::Idle);
    EXPECT_GT(top(CharacterMotion::Fall), idle + 0.05f);
    EXPECT_GT(top(CharacterMotion::Dance1), idle + 0.05f);
}

TEST(CharacterModelTest, EveryHeadwearAddsItsPartsAndStaysNearItsHeight) {
    using H = CharacterFigure::Headwear;
    for (H headwear : {H::None, H::Hair, H::Ponytail, H::Mohawk, H::Helmet, H::HardHat, H::Cap,
                       H::TopHat, H::Beanie, H::Crown}) {
        // The three builds also switch the extras: 0.6 adds a visor, 1.8 adds a beard and 1.0 has
        // neither. Each headwear is thus counted with and without them.
        for (float build : {0.6f, 1.0f, 1.8f}) {
            CharacterFigure figure;
            figure.headwear = headwear;
            figure.girth = figure.head = figure.legLength = build;
            figure.beard = build > 1.0f;
            figure.visor = build < 1.0f;
            CharacterModel model;
            RenderFrame frame;
            model.Append(frame, Matrix4(1.0f), 1.6f, figure, PoseAt(CharacterMotion::Idle, 0.0f),
                         CharacterColors{});
            SCOPED_TRACE(static_cast<int>(headwear));
            EXPECT_EQ(static_cast<int>(frame.items.size()), CharacterModel::PartCount(figure));
            for (const DrawItem& p : frame.items) {
                EXPECT_GE(Origin(p).y, 0.0f);
                // The limit is 1.6 * 1.25 = 2.0, and it holds for the largest build as well.
                EXPECT_LE(Origin(p).y, 1.6f * 1.25f);  // a top hat rises above the head
            }
        }
    }
}

// The shop's nine characters, as content describes them, differ on the track: in their parts,
// their colours or their proportions.
TEST(CharacterModelTest, TheShopsCharactersAreDrawnDifferently) {
    RegisterEngineTypes();
    // Empties the shared database first, so the meshes are loaded from the content root set next.
    AssetDatabase::Get().Clear();
    AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/content");
    const std::filesystem::path dir =
        std::string(STACKRUN_SOURCE_DIR) + "/content/meshes/characters";
    // One entry per distinct character. Two characters with equal part lists collapse into one,
    // which makes the set smaller than the count.
    std::set<std::vector<std::array<float, 5>>> looks;
    int count = 0;
    // Every entry in the folder is loaded as a mesh and must have a figure, so any other file
    // placed there fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        auto mesh = AssetDatabase::Get().Load<Mesh>("meshes/characters/" +
                                                    entry.path().filename().string());
        ASSERT_TRUE(mesh->figure) << mesh->name;
        CharacterModel model;
        RenderFrame frame;
        model.Append(frame, Matrix4(1.0f), mesh->size.y, *mesh->figure,
                     PoseAt(CharacterMotion::Idle, 0.0f), CharacterColors{});
        std::vector<std::array<float, 5>> parts;
        // Each part is reduced to red, green, blue, its height and the first matrix element, which
        // carries width. Alpha and the sideways position are ignored.
        for (const DrawItem& p : frame.items)
            parts.push_back({p.color.x, p.color.y, p.color.z, Origin(p).y, p.model[0][0]});
        // Sorted, so characters do not count as different merely because their parts were added in
        // another order.
        std::sort(parts.begin(), parts.end());
        looks.insert(parts);
        ++count;
    }
    AssetDatabase::Get().Clear();
    // Adding or removing a character file means changing this number too.
    EXPECT_EQ(count, 9);
    EXPECT_EQ(static_cast<int>(looks.size()), count);
}

}  // namespace
}  // namespace sr
