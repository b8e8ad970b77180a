/*
 * Queues hand-built SDL events and checks what the window's PollEvents makes of them, both in the
 * InputState it fills and in the WindowEvents it returns. The Push helpers only add to SDL's
 * queue, so nothing reaches `input` until the next Poll; each Poll stands for one frame. A test
 * hands the same `input` to each of its polls, which lets held state carry over while press and
 * release flags last one frame.
 */
#include "platform/desktop/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "desktop_test_env.h"

namespace sr {
namespace {

class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // SDL picks its video driver when the video subsystem starts, so this choice has to come
        // before the window is opened.
        testing_env::UseOffscreenVideoUnlessChosen();
        WindowOptions options;
        options.hidden = true;
        window = Window::Open(options);
        ASSERT_TRUE(window);
        Poll();  // drain whatever opening the window queued
    }

    WindowEvents Poll() { return window->PollEvents(input); }

    // Positions are window pixels from the top left. `which` tells a real mouse (0 here) from the
    // mouse events SDL makes out of touches (SDL_TOUCH_MOUSEID).
    static void PushMouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void PushMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    // Finger positions are fractions of the window, 0 to 1 from the top left, not pixels.
    static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void PushKey(SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    static void PushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<Window> window;
    InputState input;
};

TEST_F(WindowTest, OpensPortraitWithAContext) {
    EXPECT_EQ(window->DrawableSize(), glm::ivec2(540, 960));
    // `input` is given only to PollEvents, so the poll in SetUp has already filled in the screen
    // size.
    EXPECT_EQ(input.screenWidth, 540);
    EXPECT_EQ(input.screenHeight, 960);
    EXPECT_FALSE(window->GlVersion().empty());
}

TEST_F(WindowTest, MousePointerIsMeasuredFromTheBottomLeft) {
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Poll();
    EXPECT_TRUE(input.pointerDown);
    EXPECT_TRUE(input.pointerHeld);
    // Rows are flipped against the last one: 959 - 20 = 939, so the bottom row, 959, becomes 0.
    EXPECT_EQ(input.pointerPosition, glm::vec2(10.0f, 939.0f));

    PushMotion(30, 40);
    Poll();
    EXPECT_FALSE(input.pointerDown);
    EXPECT_TRUE(input.pointerHeld);
    EXPECT_EQ(input.pointerPosition, glm::vec2(30.0f, 919.0f));

    PushMouse(SDL_MOUSEBUTTONUP, 30, 959);
    Poll();
    EXPECT_TRUE(input.pointerUp);
    EXPECT_FALSE(input.pointerHeld);
    EXPECT_EQ(input.pointerPosition, glm::vec2(30.0f, 0.0f));

    Poll();
    EXPECT_FALSE(input.pointerUp);
}

TEST_F(WindowTest, APressAndReleaseInOneFrameIsSeenForThatFrame) {
    PushMouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    PushMouse(SDL_MOUSEBUTTONUP, 5, 5);
    Poll();
    EXPECT_TRUE(input.pointerDown);
    // Held stays true for this frame although the button is already up, so code that looks only at
    // held still sees a quick tap.
    EXPECT_TRUE(input.pointerHeld);
    EXPECT_TRUE(input.pointerUp);
    Poll();
    EXPECT_FALSE(input.pointerDown);
    EXPECT_FALSE(input.pointerHeld);
    EXPECT_FALSE(input.pointerUp);
}

TEST_F(WindowTest, FirstTouchIsThePointerAndItsMouseEchoIsIgnored) {
    PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    PushMouse(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID);  // SDL's echo of the touch
    PushFinger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);                    // a second finger
    Poll();
    EXPECT_TRUE(input.pointerDown);
    // 0.75 is 1 - 0.25, the flipped height. The result, (269.5, 719.25), differs from the echo's
    // (270, 719), so the exact comparison would also catch the echo moving the pointer.
    EXPECT_EQ(input.pointerPosition, glm::vec2(0.5f * 539.0f, 0.75f * 959.0f));

    PushFinger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
    PushFinger(SDL_FINGERUP, 8, 0.1f, 0.1f);
    PushMouse(SDL_MOUSEBUTTONUP, 270, 240, SDL_TOUCH_MOUSEID);
    Poll();
    EXPECT_TRUE(input.pointerHeld);
    EXPECT_FALSE(input.pointerUp);
    EXPECT_EQ(input.pointerPosition, glm::vec2(0.5f * 539.0f, 0.75f * 959.0f));

    PushFinger(SDL_FINGERUP, 7, 0.0f, 1.0f);
    Poll();
    EXPECT_TRUE(input.pointerUp);
    EXPECT_FALSE(input.pointerHeld);
    EXPECT_EQ(input.pointerPosition, glm::vec2(0.0f, 0.0f));
}

TEST_F(WindowTest, KeysArriveByLowerCaseNameOncePerPress) {
    PushKey(SDLK_SPACE);
    PushKey(SDLK_r);
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_f, /*repeat=*/true);
    Poll();
    EXPECT_TRUE(input.KeyPressed("space"));
    EXPECT_TRUE(input.KeyPressed("r"));
    EXPECT_TRUE(input.KeyPressed("escape"));
    EXPECT_FALSE(input.KeyPressed("f"));
    Poll();
    EXPECT_TRUE(input.keysPressed.empty());
}

TEST_F(WindowTest, PauseFollowsFocusAndMinimiseAsOneState) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvents events = Poll();
    EXPECT_TRUE(events.pauseChanged);
    EXPECT_TRUE(events.paused);

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // Focus and minimising are separate reasons to pause; regaining focus removes only the first.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // still minimised: stays paused
    events = Poll();
    EXPECT_FALSE(events.pauseChanged);
    EXPECT_TRUE(events.paused);

    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    events = Poll();
    EXPECT_TRUE(events.pauseChanged);
    EXPECT_FALSE(events.paused);

    // Lost and regained within one frame: no pause at all.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // The change is judged on the state after the whole queue is read, not event by event.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(Poll().pauseChanged);
}

TEST_F(WindowTest, CloseAndQuitAreReported) {
    EXPECT_FALSE(Poll().quit);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // A close event pushed by hand does not make SDL add its own SDL_QUIT, so the window event
    // alone must raise quit.
    EXPECT_TRUE(Poll().quit);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(Poll().quit);
}

}  // namespace
}  // namespace sr
