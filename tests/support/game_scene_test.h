// The common base of tests that play game scenes headless: engine and game types registered,
// a content root, an in-memory preference store, the audio and vibration recorders cleared, and
// frame helpers at a fixed 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "game/game_types.h"
#include "platform/audio.h"
#include "platform/engine_types.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/pool/pool.h"
#include "services/vibration/vibration.h"
#include "ui/setting.h"

namespace sr::test {

class GameSceneTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    // `contentRoot` is relative to the source tree ("content", "tests/run/fixtures/content").
    explicit GameSceneTest(std::string contentRoot = "content")
        : contentRoot_(std::move(contentRoot)) {}

    void SetUp() override {
        RegisterEngineTypes();
        RegisterGameTypes();
        AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/" + contentRoot_);
        AssetDatabase::Get().Clear();
        Prefs::OpenInMemory();
        Audio::Reset();
        Vibration::ClearRecorded();
        Pool::InitPool(world);
        Physics::Attach(world);
        // As a fresh install's settings read it in every level scene: vibration on.
        Setting::IsVibrating = true;
    }

    // A scene file of the test's own, written beside its other temporary files. The process id
    // keeps it apart from the same test running at the same time in another process (ctest -j,
    // another build directory), which would otherwise overwrite it while it is being read.
    static std::string WriteScene(const std::string& name, const std::string& json) {
        std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
        std::ofstream(path) << json;
        return path;
    }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }
    void Seconds(float seconds, float dt = kFrame) {
        Frames(static_cast<int>(seconds / dt + 0.5f), dt);
    }
    // Runs frames until `done` holds or `seconds` pass; true if it came to hold.
    template <class Fn>
    bool RunUntil(Fn&& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            world.Frame(kFrame);
        }
        return done();
    }

    // Frames until `done` holds, for services that answer from a thread of their own in
    // wall-clock time: each frame gives them a moment. False after 20 s without it.
    template <class Fn>
    bool FramesUntil(Fn&& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            world.Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A tap on an interface control as a player would make it: at its centre on screen.
    void Click(const std::string& path) {
        auto at = UiSystem::Of(world).ScreenPointOf(path);
        ASSERT_TRUE(at) << path;
        Press(at->x, at->y);
        Release();
    }
    // Whether the element at `path` is active, so on screen.
    bool Shown(const std::string& path) { return UiSystem::Of(world).FindByPath(path) != nullptr; }

    // A pointer press in pixels, held until Release.
    void Press(float x, float y = 480.0f) {
        world.Input().pointerDown = true;
        world.Input().pointerHeld = true;
        world.Input().pointerPosition = {x, y};
        world.Frame(kFrame);
    }
    void DragTo(float x, float y = 480.0f, float dt = kFrame) {
        world.Input().pointerPosition = {x, y};
        world.Frame(dt);
    }
    void Release() {
        world.Input().pointerHeld = false;
        world.Input().pointerUp = true;
        world.Frame(kFrame);
    }
    // The first touch: starts the run without steering.
    void StartRun() {
        Press(270.0f);
        Release();
    }

    template <class T>
    T* Find(const std::string& name) {
        SceneObject* o = world.Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }

    World world;

  private:
    std::string contentRoot_;
};

}  // namespace sr::test
