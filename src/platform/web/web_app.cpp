#include "platform/web/web_app.h"

#include <emscripten.h>
#include <emscripten/console.h>

#include <cmath>
#include <memory>
#include <optional>

#include "platform/content.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/scene_renderer.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/prefs.h"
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
        if (!options_.inputPath.empty()) {
            std::string error;
            script_ = InputScript::Load(options_.inputPath, error);
            if (!script_) return Fail(error);
        }
        storage_ = std::make_unique<WebStorage>(options_.dataDir);
        return true;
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
        if (script_) {
            // The recorded pointer replaces the canvas's, frame for frame, on the headless
            // tool's screen size, so the run sees exactly the input it was recorded with.
            InputState canvasInput;
            canvas_->PollInput(canvasInput);
        } else {
            canvas_->PollInput(input);
        }
        if (canvas_->Hidden() != paused_) {
            paused_ = canvas_->Hidden();
            world_.ApplicationPause(paused_);
            WebAudioDevice::SetPaused(paused_);
            PersistSaves();
        }
        const double now = emscripten_get_now();
        if (paused_) {
            lastMs_ = now;  // no catch-up burst on resume
            return;
        }

        double dt = WebAppOptions::kFixedFrameSeconds;
        if (script_) {
            input.BeginFrame();
            script_->Apply(static_cast<double>(frames_ + 1) * dt, input);
        } else if (lastMs_) {
            dt = (now - *lastMs_) / 1000.0;
        }
        lastMs_ = now;

        world_.Frame(static_cast<float>(dt));
        if (hooks_.afterFrame) hooks_.afterFrame(world_);
        sceneRenderer_.Build(world_, frame_);
        const glm::ivec2 size = canvas_->Size();
        renderer_->Render(frame_, size.x, size.y);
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
    std::optional<InputScript> script_;
    SceneRenderer sceneRenderer_;
    RenderFrame frame_;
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

}  // namespace

void PublishToPage(const std::string& key, const std::string& jsonText) {
    sr_page_set(key.c_str(), jsonText.c_str());
}

void RunWebApp(WebAppOptions options, WebAppHooks hooks) {
    ForwardLogToConsole();
    // The browser owns the loop from here: main() returns and the app, with its world, lives as
    // long as the page.
    static std::unique_ptr<WebApp> app;
    app = std::make_unique<WebApp>(std::move(options), std::move(hooks));
    if (!app->Start()) return;
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebApp*>(self)->SafeTick(); },
                                 app.get(), 0, EM_FALSE);
}

}  // namespace sr
