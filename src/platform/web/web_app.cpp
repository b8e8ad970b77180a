#include "platform/web/web_app.h"

#include <emscripten.h>
#include <emscripten/console.h>

#include <cmath>
#include <memory>
#include <optional>

#include "platform/content.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/interface_pass.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/web/web_audio_device.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_storage.h"

namespace sr {
namespace {

// clang-format off
EM_JS(void, sr_page_set, (const char* key, const char* json), {
    var page = Module["stackrun"] = Module["stackrun"] || {};
    page[UTF8ToString(key)] = JSON.parse(UTF8ToString(json));
});

// Shows a message over the canvas (the page's #status element), or hides it for empty text.
EM_JS(void, sr_page_status, (const char* text), {
    var status = document.getElementById("status");
    if (!status) return;
    status.textContent = UTF8ToString(text);
    status.hidden = status.textContent.length == 0;
});
// clang-format on

constexpr const char* kDefaultScene = "scenes/demo.json";
// Scripted runs step frames for this long per browser frame.
constexpr double kScriptedBudgetMs = 12.0;

enum class Stage { WaitingForStorage, Running, Stopped };

class WebApp {
  public:
    WebApp(WebAppOptions options, WebAppHooks hooks)
        : options_(std::move(options)), hooks_(std::move(hooks)) {}

    bool Start() {
        canvas_ = WebCanvas::Open(options_.canvas);
        if (!canvas_) return Fail("This browser cannot run the game: it has no WebGL 2.");
        renderer_ = GlRenderer::Create(GlProfile::Es30);
        if (!renderer_) return Fail("The game's renderer could not start (see the console).");
        storage_ = std::make_unique<WebStorage>(options_.dataDir);
        canvas_->OnVisibilityChange([this](bool hidden) {
            if (stage_ != Stage::Running) return;
            try {
                SetPaused(hidden);
            } catch (const std::exception& e) {
                Fail(std::string("the game stopped: ") + e.what());
            }
        });
        return true;
    }

    void ResumeLivePlay() {
        options_.scripted = false;
        lastMs_.reset();
    }

    // A frame that throws stops the game with the reason on the page instead of leaving a
    // frozen canvas and a bare exception pointer in the console.
    void SafeTick() {
        try {
            Tick();
        } catch (const std::exception& e) {
            Fail(std::string("the game stopped: ") + e.what());
        }
    }

  private:
    void Tick() {
        if (stage_ == Stage::WaitingForStorage) {
            if (storage_->GetState() == WebStorage::State::Loading) return;
            if (!Setup()) return;
            stage_ = Stage::Running;
        }
        if (stage_ != Stage::Running) return;

        InputState& input = world_.Input();
        if (options_.scripted) {
            InputState canvasInput;  // sized, but the run keeps its own pointer and screen
            canvas_->PollInput(canvasInput);
        } else {
            canvas_->PollInput(input);
        }
        if (canvas_->Hidden() != paused_) SetPaused(canvas_->Hidden());
        const double now = emscripten_get_now();
        if (paused_) {
            lastMs_ = now;  // no catch-up burst on resume
            return;
        }

        if (options_.scripted) {
            const auto dt = static_cast<float>(WebAppOptions::kFixedFrameSeconds);
            do {
                if (!Step(dt)) break;
            } while (emscripten_get_now() - now < kScriptedBudgetMs);
        } else {
            Step(lastMs_ ? static_cast<float>((now - *lastMs_) / 1000.0)
                         : static_cast<float>(WebAppOptions::kFixedFrameSeconds));
        }
        lastMs_ = now;
        if (hooks_.afterFrame) hooks_.afterFrame(world_);
        sceneRenderer_.Build(world_, frame_);
        const glm::ivec2 size = canvas_->Size();
        renderer_->Render(frame_, size.x, size.y);
        RenderInterface(world_, interface_, sceneRenderer_, textureFrame_, *renderer_);
        PersistSaves();

        ++frames_;
        if (frames_ == 1) {
            const double firstFrameMs = emscripten_get_now();
            sr_page_set("firstFrameMs", std::to_string(firstFrameMs).c_str());
            sr_page_status("");
            Log::Info("web: first frame after " + std::to_string(std::lround(firstFrameMs)) +
                      " ms");
        }
        if (frames_ % 30 == 1) sr_page_set("frames", std::to_string(frames_).c_str());
    }

    // The game pauses (and saves) the moment the page is hidden, the way a phone app does when
    // it goes to the background.
    void SetPaused(bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        world_.ApplicationPause(paused_);
        WebAudioDevice::SetPaused(paused_);
        PersistSaves();
        sr_page_set("paused", paused_ ? "true" : "false");
    }

    bool Setup() {
        std::string error;
        if (hooks_.setup && !hooks_.setup(world_, error)) return Fail(error);
        // A damaged store was moved aside while opening; keep that in the browser too.
        storage_->Persist();
        WebAudioDevice::Install();
        if (!options_.scene.empty()) {
            if (!world_.LoadSceneNow(options_.scene, &error)) return Fail(error);
        } else if (world_.SceneCount() > 0) {
            world_.LoadScene(0);
        } else if (!world_.LoadSceneNow(kDefaultScene, &error)) {
            return Fail(error);
        }
        return true;
    }

    bool Step(float dt) {
        if (hooks_.step) return hooks_.step(world_, dt);
        world_.Frame(dt);
        return true;
    }

    void PersistSaves() {
        const auto& file = Prefs::Store().FilePath();
        if (!file.empty()) storage_->PersistIfChanged(file);
    }

    bool Fail(const std::string& message) {
        Log::Error("web: " + message);
        sr_page_status(message.c_str());
        sr_page_set("error", Json(message).dump().c_str());
        stage_ = Stage::Stopped;
        emscripten_cancel_main_loop();
        return false;
    }

    World world_;
    WebAppOptions options_;
    WebAppHooks hooks_;
    std::unique_ptr<WebCanvas> canvas_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<WebStorage> storage_;
    SceneRenderer sceneRenderer_;
    RenderFrame frame_;
    RenderFrame textureFrame_;
    UiDrawList interface_;
    Stage stage_ = Stage::WaitingForStorage;
    bool paused_ = false;
    std::optional<double> lastMs_;
    std::uint64_t frames_ = 0;
};

void ForwardLogToConsole() {
    Log::SetEcho(false, false);
    Log::AddSink([](const LogLine& line) {
        if (line.level == LogLevel::Error)
            emscripten_console_error(line.text.c_str());
        else
            emscripten_console_log(line.text.c_str());
    });
}

// The one app of the page; the browser's loop and these calls reach it here.
std::unique_ptr<WebApp>& TheApp() {
    static std::unique_ptr<WebApp> app;
    return app;
}

}  // namespace

void ResumeLivePlay() {
    if (TheApp()) TheApp()->ResumeLivePlay();
}

void PublishToPage(const std::string& key, const std::string& jsonText) {
    sr_page_set(key.c_str(), jsonText.c_str());
}

void RunWebApp(WebAppOptions options, WebAppHooks hooks) {
    ForwardLogToConsole();
    // The browser owns the loop from here: main() returns and the app, with its world, lives as
    // long as the page.
    auto& app = TheApp();
    app = std::make_unique<WebApp>(std::move(options), std::move(hooks));
    if (!app->Start()) return;
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebApp*>(self)->SafeTick(); },
                                 app.get(), 0, EM_FALSE);
}

}  // namespace sr
