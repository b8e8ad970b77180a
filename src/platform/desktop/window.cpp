#include "platform/desktop/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

// Every program with a window loads the GL driver, and with it LLVM, whose thread-locals glibc
// allocates on the heap at their first use. The sanitizer runtime guesses the size of such a
// block from the 16 bytes before it whenever the block starts 16 bytes into a page, and under
// AddressSanitizer those bytes are the allocator's own chunk header: the leak check at exit then
// scans a made-up range and dies ("Tracer caught signal 11") after every test has passed,
// whenever the heap happens to put the block there. Not tracking dynamic thread-locals avoids
// the guess; they are still reached through the thread's block list, and only code loaded after
// start (the driver) has any. ASAN_OPTIONS still overrides it.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

namespace sr {
namespace {

void SetContextAttributes(GlProfile profile) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    if (profile == GlProfile::Es30) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
}

std::string KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace

void Window::SdlWindowDeleter::operator()(SDL_Window* window) const {
    SDL_DestroyWindow(window);
}

namespace {

// Sanitized builds keep every library loaded so far (the GL driver SDL has just opened above
// all) loaded until the process ends. Unloaded when the window closes, the driver's allocations
// still alive at exit would show in the leak check as "unknown module"; loaded, they carry the
// library's name, which tests/lsan.supp names.
void KeepLibrariesForTheLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                (void)dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("window: cannot start video: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Window> self(new Window());
    self->videoStarted_ = true;

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    std::string failures;
    for (GlProfile profile : {GlProfile::Core33, GlProfile::Es30}) {
        if (options.profile != GlProfile::Auto && options.profile != profile) continue;
        // The window is made again per attempt: some drivers fix the pixel format with it.
        SetContextAttributes(profile);
        self->window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                             SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                             flags));
        if (!self->window_) {
            failures += std::string(" window: ") + SDL_GetError() + ";";
            continue;
        }
        self->context_ = SDL_GL_CreateContext(self->window_.get());
        if (self->context_ != nullptr) {
            self->profile_ = profile;
            break;
        }
        failures += std::string(profile == GlProfile::Es30 ? " ES 3.0: " : " GL 3.3 core: ") +
                    SDL_GetError() + ";";
        self->window_.reset();
    }
    if (self->context_ == nullptr) {
        Log::Error("window: no OpenGL context:" + failures);
        return nullptr;
    }
    KeepLibrariesForTheLeakCheck();

    using GetStringFn = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlVersion = 0x1F02;
    if (getString != nullptr && getString(kGlVersion) != nullptr)
        self->glVersion_ = reinterpret_cast<const char*>(getString(kGlVersion));

    self->SetVsync(options.vsync);
    if (options.fullscreen) self->SetFullscreen(true);
    return self;
}

Window::~Window() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    window_.reset();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_.get());
}

void Window::SetFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(window_.get(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) ==
        0) {
        fullscreen_ = fullscreen;
    } else {
        Log::Error(std::string("window: cannot change fullscreen: ") + SDL_GetError());
    }
}

void Window::SetVsync(bool vsync) {
    // Not every driver can sync (the offscreen one cannot); the game runs either way.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_.get(), &w, &h);
    return {w, h};
}

glm::vec2 Window::MouseToPixels(int x, int y) const {
    // Mouse positions come in window points from the top-left; the game wants drawable pixels
    // from the bottom-left, which differ on high-density screens.
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window_.get(), &windowW, &windowH);
    const glm::ivec2 drawable = DrawableSize();
    const float sx = static_cast<float>(drawable.x) / static_cast<float>(std::max(1, windowW));
    const float sy = static_cast<float>(drawable.y) / static_cast<float>(std::max(1, windowH));
    return {static_cast<float>(x) * sx,
            static_cast<float>(drawable.y - 1) - static_cast<float>(y) * sy};
}

void Window::PressPointer(InputState& input, const glm::vec2& position) {
    input.pointerPosition = position;
    if (input.pointerHeld) return;
    input.pointerDown = true;
    input.pointerHeld = true;
}

void Window::ReleasePointer(InputState& input, const glm::vec2& position) {
    input.pointerPosition = position;
    if (!input.pointerHeld) return;
    input.pointerUp = true;
    // A press and release inside one frame still shows as held for that frame.
    if (input.pointerDown) {
        releaseNextFrame_ = true;
    } else {
        input.pointerHeld = false;
    }
}

WindowEvents Window::PollEvents(InputState& input) {
    input.BeginFrame();
    if (releaseNextFrame_) {
        input.pointerHeld = false;
        releaseNextFrame_ = false;
    }
    WindowEvents events;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event, input, events);

    const glm::ivec2 size = DrawableSize();
    if (size.x != input.screenWidth || size.y != input.screenHeight) events.resized = true;
    input.screenWidth = size.x;
    input.screenHeight = size.y;

    const bool paused = !focused_ || minimised_;
    events.pauseChanged = paused != paused_;
    events.paused = paused_ = paused;
    return events;
}

void Window::HandleEvent(const SDL_Event& event, InputState& input, WindowEvents& events) {
    switch (event.type) {
        case SDL_QUIT:
            events.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    events.quit = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimised_ = false;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat == 0) input.keysPressed.insert(KeyName(event.key.keysym.sym));
            break;
        // Touches arrive twice, also as emulated mouse events; those are left to the finger
        // handlers below.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                PressPointer(input, MouseToPixels(event.button.x, event.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                ReleasePointer(input, MouseToPixels(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && !primaryFinger_)
                input.pointerPosition = MouseToPixels(event.motion.x, event.motion.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.type == SDL_FINGERDOWN && !primaryFinger_ && !input.pointerHeld)
                primaryFinger_ = event.tfinger.fingerId;
            if (!primaryFinger_ || *primaryFinger_ != event.tfinger.fingerId) break;
            const glm::ivec2 size = DrawableSize();
            const glm::vec2 position(event.tfinger.x * static_cast<float>(size.x - 1),
                                     (1.0f - event.tfinger.y) * static_cast<float>(size.y - 1));
            if (event.type == SDL_FINGERDOWN) {
                PressPointer(input, position);
            } else if (event.type == SDL_FINGERUP) {
                ReleasePointer(input, position);
                primaryFinger_.reset();
            } else {
                input.pointerPosition = position;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace sr
