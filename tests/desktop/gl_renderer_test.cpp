#include "platform/desktop/gl_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "desktop_test_env.h"
#include "platform/log.h"

namespace sr {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

Quaternion LookAt(const Vector3& from, const Vector3& to) {
    return glm::quatLookAtLH(glm::normalize(to - from), kUp);
}

Matrix4 Placed(const Vector3& position) {
    return glm::translate(Matrix4(1.0f), position);
}

// A small level-like picture: ground, three boxes sharing one mesh, a gem, a blob shadow in
// front of the middle box, a trail and a particle up in the sky.
struct DemoScene {
    std::shared_ptr<const MeshData> box = std::make_shared<MeshData>(MakeBox());
    std::shared_ptr<const MeshData> ground = std::make_shared<MeshData>(MakePlane({12.0f, 40.0f}));
    std::shared_ptr<const MeshData> gem = std::make_shared<MeshData>(MakeGem(0.4f, 0.8f));
    RenderFrame frame;

    static constexpr Color kRed{0.95f, 0.20f, 0.25f, 1.0f};
    static constexpr Color kMagenta{1.0f, 0.1f, 0.9f, 1.0f};
    static constexpr Vector3 kBoxTop{0.0f, 1.0f, 0.0f};
    static constexpr Vector3 kShadowAt{0.0f, 0.0f, -1.6f};
    static constexpr Vector3 kBareGround{1.6f, 0.0f, -1.6f};
    static constexpr Vector3 kParticleAt{0.0f, 4.5f, 6.0f};

    DemoScene() {
        frame.camera.position = {0.0f, 6.0f, -7.0f};
        frame.camera.rotation = LookAt(frame.camera.position, {0.0f, 1.0f, 0.0f});
        frame.items.push_back(
            {ground, Placed({0, 0, 8}), {0.45f, 0.85f, 0.35f, 1}, {0.3f, 0.6f, 0.3f, 1}, {}});
        frame.items.push_back({box, Placed({0, 0.5f, 0}), kRed, {0.6f, 0.1f, 0.25f, 1}, {}});
        frame.items.push_back(
            {box, Placed({-1.8f, 0.5f, 2}), {0.2f, 0.5f, 1.0f, 1}, {0.15f, 0.25f, 0.7f, 1}, {}});
        frame.items.push_back(
            {box, Placed({1.8f, 0.5f, 2}), {1.0f, 0.85f, 0.1f, 1}, {0.85f, 0.45f, 0.1f, 1}, {}});
        frame.items.push_back(
            {gem, Placed({1.3f, 0.9f, -1.0f}), {0.2f, 0.95f, 1.0f, 1}, {0.1f, 0.5f, 0.8f, 1}, {}});
        frame.shadows.push_back({kShadowAt, 0.6f, 0.4f});
        const Vector3 trail[] = {{-1.5f, 1.2f, -0.5f}, {-1.6f, 1.3f, 0.5f}, {-1.8f, 1.5f, 1.5f}};
        frame.AddTrail(trail, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.9f, 0.2f, 0.0f}, 0.3f, 0.05f);
        frame.particles.push_back({kParticleAt, 0.8f, kMagenta});
    }

    [[nodiscard]] glm::ivec2 PixelOf(const Vector3& world) const {
        const Vector3 p = WorldToScreenPoint(frame.camera, kWidth, kHeight, world);
        return {static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y)};  // rows from the top
    }
};

const char* ProfileName(GlProfile profile) {
    return profile == GlProfile::Es30 ? "Es30" : "Core33";
}

class GlRendererTest : public testing::TestWithParam<GlProfile> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testing_env::OpenOffscreenGl(gl, kWidth, kHeight, GetParam()));
        renderer = gl.renderer.get();
    }

    Image Draw(const RenderFrame& frame) {
        renderer->Render(frame, kWidth, kHeight);
        return renderer->ReadPixels();
    }

    static void Keep(const Image& image, const std::string& name) {
        testing_env::KeepPng(image, name);
    }

    testing_env::OffscreenGl gl;
    GlRenderer* renderer = nullptr;
};

float Brightness(const Color& c) {
    return (c.x + c.y + c.z) / 3.0f;
}

TEST_P(GlRendererTest, DrawsSkyGroundBoxesAndEffectsWhereTheyBelong) {
    const DemoScene scene;
    const glm::ivec2 boxTop = scene.PixelOf(DemoScene::kBoxTop);
    ASSERT_NEAR(boxTop.x, kWidth / 2, 1);  // the camera looks at the red box
    ASSERT_NEAR(boxTop.y, kHeight / 2, 1);
    const Image image = Draw(scene.frame);
    Keep(image, std::string("demo_") + ProfileName(GetParam()));
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);

    // Not blank and not one flat colour.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
    EXPECT_GT(colours.size(), 50u);

    // The lit top of the red box, at the centre of the screen, shows its main colour.
    const Color top = image.At(boxTop.x, boxTop.y);
    EXPECT_NEAR(top.x, DemoScene::kRed.x, 0.08f);
    EXPECT_NEAR(top.y, DemoScene::kRed.y, 0.08f);
    EXPECT_NEAR(top.z, DemoScene::kRed.z, 0.08f);

    // Sky above: bright and blue; the top row is bluer than the horizon's colour.
    const Color sky = image.At(10, 2);
    EXPECT_GT(sky.z, sky.x);
    EXPECT_GT(Brightness(sky), 0.5f);

    // The blob shadow darkens the ground it lies on.
    const glm::ivec2 shadow = scene.PixelOf(DemoScene::kShadowAt);
    const glm::ivec2 bare = scene.PixelOf(DemoScene::kBareGround);
    EXPECT_LT(Brightness(image.At(shadow.x, shadow.y)),
              0.8f * Brightness(image.At(bare.x, bare.y)));

    // The particle faces the camera, full colour at its centre.
    const glm::ivec2 particle = scene.PixelOf(DemoScene::kParticleAt);
    const Color spark = image.At(particle.x, particle.y);
    EXPECT_NEAR(spark.x, DemoScene::kMagenta.x, 0.08f);
    EXPECT_NEAR(spark.y, DemoScene::kMagenta.y, 0.08f);
    EXPECT_NEAR(spark.z, DemoScene::kMagenta.z, 0.08f);

    // Boxes sharing a mesh are one instanced draw: ground, boxes, gem, sky, shadows, trail,
    // particles.
    EXPECT_EQ(renderer->Stats().drawCalls, 7);
    EXPECT_EQ(renderer->Stats().meshInstances, 5);
}

TEST_P(GlRendererTest, TextureIsMultipliedIntoTheMainColour) {
    DemoScene scene;
    auto blue = std::make_shared<Image>(Image{1, 1, {40, 90, 255, 255}});
    scene.frame.items[1].color = Color(1.0f);
    scene.frame.items[1].texture = blue;
    const glm::ivec2 boxTop = scene.PixelOf(DemoScene::kBoxTop);
    const Color top = Draw(scene.frame).At(boxTop.x, boxTop.y);
    EXPECT_NEAR(top.x, 40 / 255.0f, 0.06f);
    EXPECT_NEAR(top.y, 90 / 255.0f, 0.06f);
    EXPECT_NEAR(top.z, 1.0f, 0.06f);
    EXPECT_EQ(renderer->Stats().cachedTextures, 1);
}

TEST_P(GlRendererTest, WorldTiledTexturesRepeatAcrossAStretchedFace) {
    // A two-texel texture, dark then light: along one row of the ground, the mesh's own
    // coordinates stretch it once over the whole 12-unit plane; tiled by the world, it repeats
    // every unit.
    auto stripes = std::make_shared<Image>(Image{2, 1, {0, 0, 0, 255, 255, 255, 255, 255}});
    auto transitions = [&](float tiling) {
        DemoScene scene;
        scene.frame.items.resize(1);  // the ground alone
        scene.frame.shadows.clear();
        scene.frame.trails.clear();
        scene.frame.particles.clear();
        DrawItem& ground = scene.frame.items[0];
        ground.color = Color(1.0f);
        ground.unlit = true;
        ground.texture = stripes;
        ground.textureTiling = tiling;
        const Image image = Draw(scene.frame);
        Keep(image, std::string("tiling_") + std::to_string(static_cast<int>(tiling)) + "_" +
                        ProfileName(GetParam()));
        int count = 0;
        bool wasLight = Brightness(image.At(0, kHeight - 10)) > 0.5f;
        for (int x = 1; x < kWidth; ++x) {
            const bool light = Brightness(image.At(x, kHeight - 10)) > 0.5f;
            count += light != wasLight;
            wasLight = light;
        }
        return count;
    };
    EXPECT_LE(transitions(0.0f), 2);
    EXPECT_GE(transitions(1.0f), 6);
}

TEST_P(GlRendererTest, UnlitItemsIgnoreTheLightThatShadesLitOnes) {
    DemoScene scene;
    scene.frame.light.direction = {0.0f, 1.0f, 0.0f};  // from below: box tops are in shadow
    const glm::ivec2 boxTop = scene.PixelOf(DemoScene::kBoxTop);
    const Color shade = scene.frame.items[1].shadeColor;
    const Color lit = Draw(scene.frame).At(boxTop.x, boxTop.y);
    EXPECT_NEAR(lit.x, shade.x, 0.03f);
    EXPECT_NEAR(lit.z, shade.z, 0.03f);
    scene.frame.items[1].unlit = true;
    const Color unlit = Draw(scene.frame).At(boxTop.x, boxTop.y);
    EXPECT_NEAR(unlit.x, DemoScene::kRed.x, 0.03f);
    EXPECT_NEAR(unlit.y, DemoScene::kRed.y, 0.03f);
    EXPECT_NEAR(unlit.z, DemoScene::kRed.z, 0.03f);
}

TEST_P(GlRendererTest, TransparentItemsBlendOverWhatIsBehindThemWhateverTheirOrder) {
    DemoScene scene;
    // A half-clear blue pane between the camera and the red box, listed before everything.
    DrawItem pane{scene.box,
                  glm::scale(Placed({0.0f, 2.5f, -2.5f}), Vector3(1.5f)),
                  {0.1f, 0.3f, 1.0f, 0.5f},
                  {0.1f, 0.3f, 1.0f, 0.5f},
                  {},
                  true,
                  true};
    scene.frame.items.insert(scene.frame.items.begin(), pane);
    const glm::ivec2 boxTop = scene.PixelOf(DemoScene::kBoxTop);
    const Color mixed = Draw(scene.frame).At(boxTop.x, boxTop.y);
    EXPECT_NEAR(mixed.x, 0.5f * (0.1f + DemoScene::kRed.x), 0.06f);
    EXPECT_NEAR(mixed.z, 0.5f * (1.0f + DemoScene::kRed.z), 0.06f);
}

// One slot of storage for a mesh, so the next mesh made is certain to land at the address of
// the one released before it, as the heap may do with meshes made by `new`. The control block
// stays on the heap, as with shared_ptr(new MeshData).
alignas(MeshData) std::array<std::byte, sizeof(MeshData)> meshSlot;

std::shared_ptr<const MeshData> MeshInSlot(MeshData mesh) {
    return std::shared_ptr<const MeshData>(new (meshSlot.data()) MeshData(std::move(mesh)),
                                           [](const MeshData* m) { m->~MeshData(); });
}

TEST_P(GlRendererTest, AMeshMadeWhereAReleasedOneLivedIsUploadedAfresh) {
    DemoScene scene;
    const glm::ivec2 boxTop = scene.PixelOf(DemoScene::kBoxTop);
    std::shared_ptr<const MeshData> first = MeshInSlot(MakeBox());
    const MeshData* firstAddress = first.get();
    scene.frame.items[1].mesh = first;
    EXPECT_NEAR(Draw(scene.frame).At(boxTop.x, boxTop.y).x, DemoScene::kRed.x, 0.08f);

    scene.frame.items[1].mesh.reset();
    first.reset();
    // A tiny box: if the stale upload of the big one were drawn, the centre would stay red.
    std::shared_ptr<const MeshData> second = MeshInSlot(MakeBox(Vector3(0.05f)));
    ASSERT_EQ(second.get(), firstAddress);
    scene.frame.items[1].mesh = second;
    const Color centre = Draw(scene.frame).At(boxTop.x, boxTop.y);
    EXPECT_LT(centre.x, 0.7f) << "the released box was drawn again";
}

TEST_P(GlRendererTest, AMeshWithIndicesPastItsVerticesIsSkippedWithAnError) {
    DemoScene scene;
    auto broken = std::make_shared<MeshData>(MakeBox());
    broken->name = "BrokenBox";
    broken->indices.back() = 100000;
    scene.frame.items[1].mesh = broken;
    LogCapture log;
    const Image image = Draw(scene.frame);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("BrokenBox"), std::string::npos);
    const glm::ivec2 boxTop = scene.PixelOf(DemoScene::kBoxTop);
    EXPECT_LT(image.At(boxTop.x, boxTop.y).x, 0.7f);  // not drawn; the rest still is
    EXPECT_EQ(renderer->Stats().meshInstances, 4);
    Draw(scene.frame);
    EXPECT_EQ(log.Errors().size(), 1u) << "reported once, not every frame";
}

INSTANTIATE_TEST_SUITE_P(Profiles, GlRendererTest,
                         testing::Values(GlProfile::Core33, GlProfile::Es30),
                         [](const auto& info) { return std::string(ProfileName(info.param)); });

// The same shaders under both version headers must give the same picture.
TEST(GlRendererProfiles, CoreAndEsDrawTheSamePicture) {
    const DemoScene scene;
    std::vector<Image> images;
    for (GlProfile profile : {GlProfile::Core33, GlProfile::Es30}) {
        testing_env::OffscreenGl gl;
        ASSERT_NO_FATAL_FAILURE(testing_env::OpenOffscreenGl(gl, kWidth, kHeight, profile));
        gl.renderer->Render(scene.frame, kWidth, kHeight);
        images.push_back(gl.renderer->ReadPixels());
    }
    ASSERT_EQ(images[0].rgba.size(), images[1].rgba.size());
    int worst = 0;
    for (size_t i = 0; i < images[0].rgba.size(); ++i)
        worst = std::max(worst, std::abs(images[0].rgba[i] - images[1].rgba[i]));
    EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace sr
