// The interface drawn over the 3D scene by the GL renderer: a nine-sliced panel with rounded
// corners, a label whose glyphs land inside its rectangle, and a radial fill.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "desktop_test_env.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/window.h"
#include "platform/engine_types.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace sr {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

class UiRenderTest : public testing::TestWithParam<GlProfile> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testing_env::OpenOffscreenGl(gl, kWidth, kHeight, GetParam()));
        RegisterEngineTypes();
        AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/content");
        AssetDatabase::Get().Clear();
        Prefs::OpenInMemory();
        world.Input().screenWidth = kWidth;
        world.Input().screenHeight = kHeight;
    }

    Image Draw() {
        world.Frame(1.0f / 60.0f);
        RenderFrame frame;  // an empty 3D scene: the sky's pale clear colour
        frame.sky.top = frame.sky.bottom = Color(0.2f, 0.6f, 0.3f, 1.0f);
        gl.renderer->Render(frame, kWidth, kHeight);
        UiDrawList list;
        UiSystem::Of(world).BuildDrawList(list);
        gl.renderer->RenderUi(list);
        Image image = gl.renderer->ReadPixels();
        testing_env::KeepPng(image, "ui_" + std::to_string(static_cast<int>(GetParam())));
        return image;
    }

    testing_env::OffscreenGl gl;
    World world;
};

// Screen pixels are 1/4 of the 1080x1920 reference: the panel is 200x120 pixels in the middle.
constexpr const char* kScene = R"({ "type": "Scene", "objects": [
  { "name": "UI", "components": [ { "type": "Canvas", "defaultFont": "fonts/lato_black.json" } ],
    "children": [
      { "name": "Panel", "components": [
          { "type": "RectTransform", "sizeDelta": [800, 480] },
          { "type": "Image", "sprite": "sprites/ui/panel.json", "imageType": "Sliced",
            "color": "#203080" } ],
        "children": [ { "name": "Label", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "Text", "text": "888", "fontSize": 280, "color": "#ffffff" } ] } ] },
      { "name": "Dial", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "sizeDelta": [320, 320] },
          { "type": "Image", "sprite": "sprites/ui/circle.json", "imageType": "Filled",
            "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 0.25, "color": "#ff0000" } ] }
    ] } ] })";

TEST_P(UiRenderTest, PanelTextAndFillAreDrawnOverTheScene) {
    const std::string path =
        testing::TempDir() + "ui_render_" + std::to_string(::getpid()) + ".json";
    std::ofstream(path) << kScene;
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(path, &error)) << error;
    const Image image = Draw();

    auto isPanel = [](Color c) { return c.z > 0.4f && c.x < 0.2f && c.y < 0.25f; };
    auto isWhite = [](Color c) { return c.x > 0.9f && c.y > 0.9f && c.z > 0.9f; };
    // Panel from x 35..235, y 180..300 (top-left origin); its corners are rounded.
    EXPECT_TRUE(isPanel(image.At(45, 240)));
    EXPECT_TRUE(isPanel(image.At(135, 190)));
    EXPECT_FALSE(isPanel(image.At(36, 181)));
    EXPECT_FALSE(isPanel(image.At(30, 240)));
    // The digits: white pixels inside the panel, none outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (isWhite(image.At(x, y)))
                (x > 35 && x < 235 && y > 180 && y < 300 ? inside : outside)++;
    EXPECT_GT(inside, 800);
    EXPECT_EQ(outside, 0);
    // The quarter fill from the top, clockwise: the disc's upper-right quarter only.
    auto isRed = [](Color c) { return c.x > 0.8f && c.y < 0.2f && c.z < 0.2f; };
    EXPECT_TRUE(isRed(image.At(55, kHeight - 60)));
    EXPECT_FALSE(isRed(image.At(25, kHeight - 60)));
    EXPECT_FALSE(isRed(image.At(55, kHeight - 20)));
}

INSTANTIATE_TEST_SUITE_P(Profiles, UiRenderTest,
                         testing::Values(GlProfile::Core33, GlProfile::Es30),
                         [](const testing::TestParamInfo<GlProfile>& info) {
                             return std::string(info.param == GlProfile::Es30 ? "Es30" : "Core33");
                         });

}  // namespace
}  // namespace sr
