/*
 * Collects pointer events between frames and hands them to the game once a frame. The browser
 * calls the static handlers, which turn CSS positions into drawable pixels and append them to
 * pending_ or overwrite hover_; PollInput replays the queue in arrival order, then empties both.
 * Resize sets size_ and cssSize_ together and ToPixels scales by their quotient, so a position
 * uses the size known when its event came. Visibility skips the queue and reaches the handler at
 * once.
 */
#include "platform/web/web_canvas.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace sr {
namespace {

// clang-format off
// The canvas's top-left corner in the page's client coordinates (CSS pixels).
EM_JS(void, sr_canvas_origin, (const char* selector, double* x, double* y), {
    var canvas = document.querySelector(UTF8ToString(selector));
    var rect = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0};
    HEAPF64[x >> 3] = rect.left;
    HEAPF64[y >> 3] = rect.top;
});
// clang-format on

}  // namespace

std::unique_ptr<WebCanvas> WebCanvas::Open(const std::string& selector) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;  // WebGL 2 = OpenGL ES 3.0, what the renderer's shaders need
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    // The constructor is private, so make_unique cannot call it. The failure return below runs the
    // destructor too, which leaves the context alone unless its handle is positive.
    std::unique_ptr<WebCanvas> canvas(new WebCanvas());
    canvas->selector_ = selector;
    canvas->context_ = emscripten_webgl_create_context(selector.c_str(), &attributes);
    if (canvas->context_ <= 0) {
        Log::Error("web: this browser cannot make a WebGL 2 context on " + selector + " (error " +
                   std::to_string(canvas->context_) + ")");
        return nullptr;
    }
    emscripten_webgl_make_context_current(canvas->context_);
    // The callbacks keep a raw pointer to this object, so it has to stay at its heap address until
    // the destructor takes them off.
    canvas->Listen();
    canvas->Resize();
    // The event reports changes only: without this query a page opened in a background tab would
    // count as visible.
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        canvas->hidden_ = visibility.hidden != 0;
    return canvas;
}

WebCanvas::~WebCanvas() {
    // Clears all handlers set through Emscripten's HTML5 API, not just this canvas's, so none is
    // called with a dangling pointer.
    emscripten_html5_remove_all_event_listeners();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebCanvas::Listen() {
    const char* canvas = selector_.c_str();
    // Touches on the canvas only; mouse on the whole window, so a drag that leaves the canvas
    // still ends with the button.
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, &WebCanvas::OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, &WebCanvas::OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, &WebCanvas::OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, &WebCanvas::OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, &WebCanvas::OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                      &WebCanvas::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                    &WebCanvas::OnMouse);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, &WebCanvas::OnVisibility);
}

void WebCanvas::Resize() {
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size(selector_.c_str(), &cssW, &cssH);
    // A collapsed element measures 0; the floor of 1 keeps ToPixels from dividing by zero.
    cssSize_ = {std::max(cssW, 1.0), std::max(cssH, 1.0)};
    const double ratio = emscripten_get_device_pixel_ratio();
    // A canvas of 390 x 844 CSS pixels at ratio 3 becomes 1170 x 2532.
    const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(cssSize_.x * ratio))),
                          std::max(1, static_cast<int>(std::lround(cssSize_.y * ratio))));
    // Setting a canvas's size clears its drawing buffer even when the value is the same, so it is
    // done on a change only.
    if (size != size_) {
        emscripten_set_canvas_element_size(selector_.c_str(), size.x, size.y);
        size_ = size;
    }
}

glm::vec2 WebCanvas::ToPixels(double cssX, double cssY) const {
    const double sx = static_cast<double>(size_.x) / cssSize_.x;
    const double sy = static_cast<double>(size_.y) / cssSize_.y;
    // Flips y: with 800 rows over 400 CSS pixels, cssY 0 gives 799, the top row, and cssY 100
    // gives 599.
    return {static_cast<float>(cssX * sx),
            static_cast<float>(static_cast<double>(size_.y - 1) - cssY * sy)};
}

void WebCanvas::Queue(PointerPhase phase, glm::vec2 position) {
    pending_.push_back(InputRow{0.0, position, phase});
}

void WebCanvas::PollInput(InputState& input) {
    input.BeginFrame();
    Resize();
    input.screenWidth = size_.x;
    input.screenHeight = size_.y;
    playback_.Apply(pending_, input);
    pending_.clear();
    // Comes after the replay, when pointerHeld is up to date, so a hovering mouse cannot move a
    // pointer that is pressed.
    if (hover_ && !input.pointerHeld) input.pointerPosition = *hover_;
    hover_.reset();
}

EM_BOOL WebCanvas::OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    auto& canvas = *static_cast<WebCanvas*>(self);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        // The list also holds fingers that are down but had no part in this event.
        if (!touch.isChanged) continue;
        const glm::vec2 position = canvas.ToPixels(touch.targetX, touch.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // A finger that lands while another one (or the mouse) steers is not the pointer.
            if (canvas.primaryTouch_ || canvas.mouseDown_) continue;
            canvas.primaryTouch_ = touch.identifier;
            canvas.Queue(PointerPhase::Down, position);
            continue;
        }
        // A second finger does not take over when the first lifts: its moves are dropped here
        // until a new touch start sets primaryTouch_.
        if (!canvas.primaryTouch_ || *canvas.primaryTouch_ != touch.identifier) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            canvas.Queue(PointerPhase::Held, position);
        } else {  // end or cancel
            // A cancelled touch must end the press as well, or primaryTouch_ would stay set and
            // block later touches and clicks.
            canvas.Queue(PointerPhase::Up, position);
            canvas.primaryTouch_.reset();
        }
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events from the drag
}

EM_BOOL WebCanvas::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto& canvas = *static_cast<WebCanvas*>(self);
    double left = 0.0, top = 0.0;
    // Window events carry client coordinates, and scrolling or layout can move the canvas, so its
    // origin is read afresh: clientX 250 with left 50 is 200 on the canvas.
    sr_canvas_origin(canvas.selector_.c_str(), &left, &top);
    const glm::vec2 position = canvas.ToPixels(event->clientX - left, event->clientY - top);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (event->button != 0 || canvas.primaryTouch_ || canvas.mouseDown_) return EM_FALSE;
            canvas.mouseDown_ = true;
            canvas.Queue(PointerPhase::Down, position);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (canvas.mouseDown_)
                canvas.Queue(PointerPhase::Held, position);
            else if (!canvas.primaryTouch_)
                canvas.hover_ = position;
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // A release whose press began outside the canvas, or was ignored because a finger
            // steered, has no Down to match and is dropped.
            if (event->button != 0 || !canvas.mouseDown_) return EM_FALSE;
            canvas.mouseDown_ = false;
            canvas.Queue(PointerPhase::Up, position);
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL WebCanvas::OnVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* event,
                                void* self) {
    auto& canvas = *static_cast<WebCanvas*>(self);
    const bool hidden = event->hidden != 0;
    // Repeats of the known state stop here, so the handler hears transitions only; hidden_ is
    // stored first, so Hidden() already agrees inside it.
    if (hidden == canvas.hidden_) return EM_FALSE;
    canvas.hidden_ = hidden;
    if (canvas.visibilityHandler_) canvas.visibilityHandler_(hidden);
    return EM_FALSE;
}

}  // namespace sr
