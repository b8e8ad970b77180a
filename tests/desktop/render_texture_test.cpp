// A second camera drawing into a render texture that an interface image shows, as the shop's
// preview does: each camera draws only its own layers, the picture lands the right way up in
// the image, its see-through background shows the screen behind, and a texture no image
// shows is not drawn at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "desktop_test_env.h"
#include "platform/desktop/app_loop.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/interface_pass.h"
#include "platform/desktop/window.h"
#include "platform/engine_types.h"
#include "platform/prefs.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui.h"

namespace sr {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

// The screen's camera draws layer 0 (a red box in the middle); the stage camera draws layer 12
// (green above, blue below, where the screen's camera would see them too) into the texture,
// which a 100x100 pixel image shows in the screen's lower-left corner.
constexpr const char* kScene = R"({ "type": "Scene", "objects": [
  { "name": "Main", "position": [0, 0, -10], "components": [
      { "type": "Camera", "cullingMask": [0], "backgroundColor": "#3080ff" } ] },
  { "name": "Red", "components": [
      { "type": "MeshRenderer", "mesh": "meshes/box.json", "materials": ["materials/red.json"] } ] },
  { "name": "Stage", "layer": 12, "children": [
      { "name": "Eye", "layer": 12, "position": [0, 0, -6], "components": [
          { "type": "Camera", "cullingMask": [12], "clearFlags": "SolidColor",
            "backgroundColor": "#00000000", "targetTexture": "textures/preview.json" } ] },
      { "name": "Green", "layer": 12, "position": [0, 1.5, 0], "components": [
          { "type": "MeshRenderer", "mesh": "meshes/box.json",
            "materials": ["materials/green.json"] } ] },
      { "name": "Blue", "layer": 12, "position": [0, -1.5, 0], "components": [
          { "type": "MeshRenderer", "mesh": "meshes/box.json",
            "materials": ["materials/blue.json"] } ] } ] },
  { "name": "UI", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Preview", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "sizeDelta": [400, 400] },
          { "type": "RawImage", "texture": "textures/preview.json" } ] } ] }
] })";

class RenderTextureTest : public testing::TestWithParam<GlProfile> {
  protected:
    void SetUp() override {
        testing_env::UseOffscreenVideoUnlessChosen();
        RegisterEngineTypes();
        AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) +
                                            "/tests/desktop/fixtures/content");
        AssetDatabase::Get().Clear();
        Prefs::OpenInMemory();
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        options.profile = GetParam();
        window = Window::Open(options);
        ASSERT_TRUE(window);
        renderer = GlRenderer::Create(window->Profile());
        ASSERT_TRUE(renderer);
        world.Input().screenWidth = kWidth;
        world.Input().screenHeight = kHeight;
        const std::string path =
            testing::TempDir() + "render_texture_" + std::to_string(::getpid()) + ".json";
        std::ofstream(path) << kScene;
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(path, &error)) << error;
    }
    void TearDown() override {
        renderer.reset();
        AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/content");
        AssetDatabase::Get().Clear();
    }

    // One desktop frame: the screen, the cameras the interface needs, the interface.
    Image Draw(const std::string& name) {
        world.Frame(1.0f / 60.0f);
        scene.Build(world, frame);
        renderer->Render(frame, kWidth, kHeight);
        UiSystem::Of(world).BuildDrawList(list);
        RenderTextureCameras(world, list, scene, scratch, *renderer);
        renderer->RenderUi(list);
        Image image = renderer->ReadPixels();
        if (const char* dir = std::getenv("STACKRUN_RENDER_PNG_DIR"))
            WritePng(std::string(dir) + "/" + name + "_" +
                         std::to_string(static_cast<int>(GetParam())) + ".png",
                     image);
        return image;
    }

    World world;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    SceneRenderer scene;
    RenderFrame frame, scratch;
    UiDrawList list;
};

bool IsRed(const Color& c) {
    return c.x > 0.8f && c.y < 0.25f && c.z < 0.25f;
}
bool IsGreen(const Color& c) {
    return c.y > 0.7f && c.x < 0.25f && c.z < 0.4f;
}
bool IsBlue(const Color& c) {
    return c.z > 0.8f && c.x < 0.25f && c.y < 0.4f;
}
bool IsSky(const Color& c) {
    return c.z > 0.6f && c.z > c.x + 0.2f && !IsBlue(c);
}

TEST_P(RenderTextureTest, TheStageCameraDrawsItsLayersIntoTheImageTheRightWayUp) {
    const Image image = Draw("render_texture");
    // The screen: the red box in the middle; the stage's boxes, on the stage's layer, are not
    // drawn where the screen's camera would see them.
    EXPECT_TRUE(IsRed(image.At(kWidth / 2, kHeight / 2)));
    EXPECT_TRUE(IsSky(image.At(kWidth / 2, 177)));
    EXPECT_TRUE(IsSky(image.At(kWidth / 2, 303)));

    // The image, rows 380..479 from the top: green above, blue below, and between them the
    // see-through background shows the screen's sky, not the red box the stage camera skips.
    EXPECT_TRUE(IsGreen(image.At(50, 408)));
    EXPECT_TRUE(IsBlue(image.At(50, 452)));
    EXPECT_TRUE(IsSky(image.At(50, 430)));
    EXPECT_FALSE(IsGreen(image.At(150, 408))) << "the picture stays inside its image";
}

TEST_P(RenderTextureTest, NothingIsDrawnIntoATextureNoImageShows) {
    Draw("render_texture");
    const int withPreview = renderer->Stats().drawCalls;
    UiSystem::Of(world).FindByPath("UI/Preview")->SetActive(false);
    const Image image = Draw("render_texture_hidden");
    EXPECT_FALSE(IsGreen(image.At(50, 408)));
    EXPECT_TRUE(list.Targets().empty());
    // The stage's boxes and its cleared background cost the draws of one more camera.
    EXPECT_LT(renderer->Stats().drawCalls, withPreview);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RenderTextureTest,
                         testing::Values(GlProfile::Core33, GlProfile::Es30),
                         [](const testing::TestParamInfo<GlProfile>& info) {
                             return std::string(info.param == GlProfile::Es30 ? "Es30" : "Core33");
                         });

}  // namespace
}  // namespace sr
