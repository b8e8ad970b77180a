// The rewarded ad's full-screen card drawn by the GL renderer over the game, with its countdown
// and close control.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../desktop_test_env.h"
#include "platform/ads/ad_overlay.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/window.h"
#include "platform/engine_types.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace sr {
namespace {

// The GL surface, the world's screen size and each render share these two numbers. They have to
// agree, or the pixel probes and the press on the close control would miss.
constexpr int kWidth = 270;
constexpr int kHeight = 480;

TEST(AdOverlayRender, TheCardCoversTheGameAndCountsDownToTheReward) {
    testing_env::OffscreenGl gl;
    // A fatal failure inside a helper only leaves the helper, so this wrapper is needed to stop
    // the test before it uses a renderer that was not set up.
    ASSERT_NO_FATAL_FAILURE(testing_env::OpenOffscreenGl(gl, kWidth, kHeight));
    RegisterEngineTypes();
    AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/content");
    AssetDatabase::Get().Clear();
    Prefs::OpenInMemory();
    GlRenderer* renderer = gl.renderer.get();
    World world;
    world.Input().screenWidth = kWidth;
    world.Input().screenHeight = kHeight;

    ads::AdOverlayPresenter presenter(world, ads::AdViewer::Player, "templates/ad_overlay.json");
    std::optional<ads::AdOutcome> outcome;
    presenter.Present({"Test ad", "Stack higher. Run further.", 5.0f},
                      [&](ads::AdOutcome o) { outcome = o; });
    ASSERT_TRUE(presenter.Showing());
    ads::AdOverlay* overlay = world.FindObjectOfType<ads::AdOverlay>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(world.Time().timeScale, 0.0f);  // the game stands still under the ad

    auto draw = [&](const char* name) {
        world.Frame(1.0f / 60.0f);
        RenderFrame frame;
        frame.sky.top = frame.sky.bottom = Color(0.2f, 0.6f, 0.3f, 1.0f);  // the game, green
        renderer->Render(frame, kWidth, kHeight);
        UiDrawList list;
        UiSystem::Of(world).BuildDrawList(list);
        renderer->RenderUi(list);
        Image image = renderer->ReadPixels();
        testing_env::KeepPng(image, std::string("ad_overlay_") + name);
        return image;
    };
    Image playing = draw("playing");
    auto isCard = [](Color c) { return c.x > 0.9f && c.y > 0.55f && c.y < 0.8f && c.z < 0.2f; };
    // The undimmed game has a green level of 0.6, so it fails this test, and its red of 0.2 fails
    // the card test. Neither probe can pass by hitting the bare background.
    auto isDim = [](Color c) { return c.x < 0.15f && c.y < 0.15f && c.z < 0.2f; };
    EXPECT_TRUE(isCard(playing.At(kWidth / 2, kHeight / 2 + 100)));
    EXPECT_TRUE(isDim(playing.At(4, kHeight / 2)));  // the game is dimmed out at the edges
    EXPECT_EQ(overlay->Countdown->text, "Reward in 5");
    EXPECT_EQ(overlay->Network->text, "Test ad");

    // 305 frames of 1/60 second make about 5.08 seconds, a little past the 5 second ad, so
    // rounding cannot leave the countdown just short. It gets there although timeScale is 0, so it
    // cannot depend on scaled time.
    for (int i = 0; i < 5 * 60 + 5; ++i) world.Frame(1.0f / 60.0f);
    draw("earned");
    EXPECT_EQ(overlay->Countdown->text, "Reward earned!");
    EXPECT_FALSE(outcome.has_value());  // the player closes it; it never closes itself

    // The close control, found and pressed the way a finger would.
    std::optional<Vector2> close = UiSystem::Of(world).ScreenPointOf("Ad Overlay/Close");
    ASSERT_TRUE(close.has_value());
    world.Input().pointerPosition = *close;
    world.Input().pointerDown = world.Input().pointerHeld = true;
    world.Frame(1.0f / 60.0f);
    // The press and the release need a frame each, with BeginFrame between them as at the start of
    // a new input frame.
    world.Input().BeginFrame();
    world.Input().pointerHeld = false;
    world.Input().pointerUp = true;
    world.Frame(1.0f / 60.0f);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, ads::AdOutcome::WatchedThrough);
    EXPECT_EQ(world.Time().timeScale, 1.0f);
    // The outcome and the time scale are checked right after the release, while Showing is checked
    // only after one more frame.
    world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(presenter.Showing());
}

}  // namespace
}  // namespace sr
