// The screen-space interface: canvases, rectangle transforms, images, text labels, buttons,
// pointer events and an immediate-mode overlay. Headless-safe: layout, hit tests and events run
// without a window; the desktop renderer draws what BuildDrawList produces.
//
// [SECTION] Assets       - Sprite (a texture or a region of one, optionally nine-sliced), Font
// [SECTION] Layout       - Canvas, RectTransform, CanvasGroup
// [SECTION] Graphics     - Graphic, Image (simple, sliced, filled), RawImage, Text
// [SECTION] Events       - pointer events, OperationBinding, Button, EventTrigger
// [SECTION] Overlay      - immediate-mode labels drawn over everything (IOverlayDrawer)
// [SECTION] UiSystem     - the per-world service: layout, event dispatch, hit tests, drawing
//
// Coordinates. A canvas's local space has its origin at the screen centre, +y up and one unit
// per screen pixel, so a screen point (pixels from the bottom-left corner) minus half the screen
// size is a point of the canvas. Layouts are authored for the canvas's reference resolution
// (1080x1920 portrait by default): anchored positions, sizes, font sizes and slice borders are in
// reference units and the layout multiplies them by the canvas scale (screen over reference,
// between width and height by `matchWidthOrHeight`) when it places an element. Transforms
// themselves always hold screen pixels, so code that moves an element's transform (a flying
// icon, a marker under the finger) works in pixels, and the layout takes such a move over as
// the element's new anchored position.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui/ui_draw_list.h"

namespace sr {

class FontAtlas;
class UiSystem;

// ---------------------------------------------------------------------------------------------
// [SECTION] Assets
// ---------------------------------------------------------------------------------------------

// A picture for images.
//     { "type": "Sprite", "texture": "textures/ui/panel.png", "rect": [0, 0, 128, 128],
//       "border": [40, 40, 40, 40] }
// `rect` is a region of the texture in pixels (x, y from the top-left, width, height); all zero
// means the whole texture. `border` (left, bottom, right, top, in the texture's pixels) marks the
// edges a sliced image keeps unstretched.
class Sprite : public Asset {
  public:
    std::shared_ptr<Texture> texture;
    Vector4 rect{0.0f};
    Vector4 border{0.0f};

    // The region in texture pixels, resolving "whole texture" (decodes the texture).
    [[nodiscard]] Vector4 PixelRect() const;
};

// A TrueType font, rasterised on demand into a glyph atlas at the pixel sizes it is drawn at.
//     { "type": "Font", "file": "fonts/Lato-Black.ttf" }
class Font : public Asset {
  public:
    Font();
    ~Font() override;
    std::string file;  // path under content/
    // Checks the file (see CheckFontFile) and keeps it for the atlas; false with `error` set.
    bool Open(const std::string& path, std::string& error);
    // The glyph atlas; reads the file on first use, so a run that draws no text never reads it
    // (a file that can no longer be read then is logged once and draws nothing).
    [[nodiscard]] FontAtlas& Atlas() const;

  private:
    mutable std::unique_ptr<FontAtlas> atlas_;
    std::string path_;           // the file as opened
    mutable bool read_ = false;  // the atlas has read it
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Layout
// ---------------------------------------------------------------------------------------------

// An axis-aligned rectangle in an element's local space.
struct UiRect {
    Vector2 min{0.0f};
    Vector2 size{0.0f};
    [[nodiscard]] Vector2 Max() const { return min + size; }
    [[nodiscard]] Vector2 Centre() const { return min + size * 0.5f; }
    [[nodiscard]] bool Contains(const Vector2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

// The root of a screen-space interface. Every element below it is laid out against the screen.
class Canvas : public Component {
  public:
    int sortingOrder = 0;  // higher canvases draw over lower ones
    // How the reference rectangle meets a screen of another shape: blended between width and
    // height, or "Expand" (all of it always on screen, the extra room on the longer side) or
    // "Shrink" (it always covers the screen, cut on the longer side).
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    Vector2 referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;    // 0 scales with the width, 1 with the height
    std::shared_ptr<Font> defaultFont;  // for labels without a font and the overlay

    // Screen pixels per reference unit for a screen of this size.
    [[nodiscard]] float ScaleFactor(int screenWidth, int screenHeight) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

  private:
    friend class UiSystem;
    // The screen of the last layout and the subtree stamp it left (UiSystem::LayoutCanvas).
    int laidOutWidth_ = -1, laidOutHeight_ = -1;
    float laidOutScale_ = 0.0f;
    std::uint64_t seenSubtree_ = 0;
};

// Where an element sits in its parent's rectangle. Anchors are fractions of the parent's
// rectangle (min = max pins a point, min < max stretches); the pivot is the fraction of the
// element's own rectangle that sits at the anchored position. The values change through the
// setters, so the layout knows which elements to place again.
class RectTransform : public Component {
  public:
    [[nodiscard]] const Vector2& AnchorMin() const { return anchorMin_; }
    [[nodiscard]] const Vector2& AnchorMax() const { return anchorMax_; }
    [[nodiscard]] const Vector2& Pivot() const { return pivot_; }
    // Reference units from the anchor point.
    [[nodiscard]] const Vector2& AnchoredPosition() const { return anchoredPosition_; }
    // Reference units added to the anchors' span.
    [[nodiscard]] const Vector2& SizeDelta() const { return sizeDelta_; }
    void SetAnchors(const Vector2& min, const Vector2& max) {
        Set(anchorMin_, min);
        Set(anchorMax_, max);
    }
    void SetPivot(const Vector2& pivot) { Set(pivot_, pivot); }
    void SetAnchoredPosition(const Vector2& position) { Set(anchoredPosition_, position); }
    void SetSizeDelta(const Vector2& size) { Set(sizeDelta_, size); }

    // The rectangle laid out last, in the element's own local space (pixels).
    [[nodiscard]] const UiRect& Rect() const { return rect_; }

    void Awake() override;

  private:
    friend class UiSystem;
    void Set(Vector2& field, const Vector2& value) {
        if (field == value) return;
        field = value;
        MarkForLayout();
    }
    void MarkForLayout() {
        dirty_ = true;
        GetTransform().NoteChange();
    }

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0.0f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    // What the last layout made and what it was made from.
    UiRect rect_;
    Vector2 anchorPoint_{0.0f};  // the anchored position's origin in the parent, pixels
    Vector2 placed_{0.0f};       // the local position the last layout set
    float scale_ = 1.0f;
    bool laidOut_ = false;
    bool dirty_ = true;              // a value above changed since
    UiRect parentRect_;              // the parent's rectangle then
    std::uint64_t poseStamp_ = 0;    // the transform's change stamp then
    std::uint64_t seenSubtree_ = 0;  // the transform's subtree stamp after its children
};

// Fades a whole subtree and can make it ignore the pointer.
class CanvasGroup : public Component {
  public:
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Graphics
// ---------------------------------------------------------------------------------------------

// Something drawn in a rectangle; raycast targets receive the pointer. A Button on the same
// object tints it, and CanvasGroups above it fade it.
class Graphic : public Component {
  public:
    Color color{1.0f};
    bool raycastTarget = true;
};

class UiImage : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::shared_ptr<Sprite> sprite;  // empty: a plain coloured rectangle
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
    // 2 top, 3 left, where the fill starts.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    [[nodiscard]] float FillAmount() const { return fillAmount_; }
    // Kept within 0 to 1 (NaN reads as 0).
    void SetFillAmount(float amount);

  private:
    float fillAmount_ = 1.0f;
};

// Shows what a camera draws into a render texture (the shop's preview), stretched over its
// rectangle. Headless it is laid out and hit-tested like any graphic; nothing draws the
// texture unless an image like this one is on screen.
class RawImage : public Graphic {
  public:
    std::shared_ptr<RenderTexture> texture;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A label in UTF-8. Lines break at '\n' and, with `wrap`, at spaces that would overflow.
class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }
    std::string text;
    std::shared_ptr<Font> font;  // empty: the canvas's default font
    float fontSize = 48.0f;      // reference units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;
    float lineSpacing = 1.0f;
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};   // alpha 0: no shadow
    Vector2 shadowOffset{0.0f, -4.0f};           // reference units
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};  // alpha 0: no outline
    float outlineWidth = 0.0f;                   // reference units
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Events
// ---------------------------------------------------------------------------------------------

enum class PointerEventKind { Down, Up, Click, BeginDrag, Drag, EndDrag };

struct PointerEventData {
    Vector2 position{0.0f};       // screen pixels, origin bottom-left
    Vector2 pressPosition{0.0f};  // where the press began
    Vector2 delta{0.0f};          // movement since the last frame
};

// Implemented by components that take pointer events. An event goes to the topmost raycast
// target under the pointer, then up its parents to the first object with a handler for it.
class IPointerHandler {
  public:
    virtual ~IPointerHandler() = default;
    [[nodiscard]] virtual bool HandlesPointer(PointerEventKind kind) const = 0;
    virtual void OnPointerEvent(PointerEventKind kind, const PointerEventData& data) = 0;
};

// An operation of a component, by name, with at most one argument, bound in content:
//     { "target": "UI", "call": "OpenShopPanel(true)" }
// The target is an object path of the same file; the call names an operation of one of its
// components. Arguments are true/false, integers, numbers and "quoted strings". An unknown
// operation, or an argument the operation does not take, is a load error.
struct OperationBinding {
    Ref<Component> target;
    std::string operation;
    bool hasArgument = false;
    CallArgument argument;

    void Invoke() const;
};
void ReadValue(const Json& j, OperationBinding& out, ReadContext& ctx);

// A control: tints the graphics of its object while pressed or disabled, shrinks a little
// under the finger (when drawn; its transform is left alone) and runs its bindings on a click.
class Button : public Component, public IPointerHandler {
  public:
    bool interactable = true;
    Color normalColor{1.0f};
    Color pressedColor{0.8f, 0.8f, 0.8f, 1.0f};
    Color disabledColor{0.62f, 0.62f, 0.62f, 0.75f};
    float pressedScale = 0.94f;
    std::vector<OperationBinding> onClick;

    // Runs the bindings as a click would (when interactable).
    void Click();
    [[nodiscard]] bool Pressed() const { return pressed_ && interactable; }
    [[nodiscard]] Color StateColor() const {
        return !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
    }

    void OnDisable() override { pressed_ = false; }
    [[nodiscard]] bool HandlesPointer(PointerEventKind kind) const override;
    void OnPointerEvent(PointerEventKind kind, const PointerEventData& data) override;

  private:
    bool pressed_ = false;
    bool clicking_ = false;
};

// Bindings for raw pointer events of its object.
class EventTrigger : public Component, public IPointerHandler {
  public:
    std::vector<OperationBinding> PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag;

    [[nodiscard]] bool HandlesPointer(PointerEventKind kind) const override;
    void OnPointerEvent(PointerEventKind kind, const PointerEventData& data) override;

  private:
    [[nodiscard]] const std::vector<OperationBinding>& For(PointerEventKind kind) const;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Overlay
// ---------------------------------------------------------------------------------------------

// One immediate-mode label: a screen rectangle in pixels from the top-left corner.
struct OverlayLabel {
    Vector4 rect{0.0f};  // x, y, width, height
    int fontSize = 16;   // pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color color{1.0f};
    std::string text;
};

// Components that draw immediate-mode labels whenever the overlay is drawn.
class IOverlayDrawer {
  public:
    virtual ~IOverlayDrawer() = default;
    virtual void OnGUI(UiSystem& ui) = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] UiSystem
// ---------------------------------------------------------------------------------------------

class UiSystem : public WorldSystem {
  public:
    // The world's interface service, attached on first use.
    static UiSystem& Of(World& world);
    explicit UiSystem(World& world) : world_(world) {}

    // Lays out every canvas for the current screen size: on a screen or scale of the last
    // layout, only the elements on whose transform or values something changed since, and the
    // elements below them whose parent rectangle moved.
    void Layout();
    // Once per frame (the first canvas's update): layout, then the frame's pointer events.
    void Tick();
    // The raycast targets under a screen point, topmost first.
    [[nodiscard]] std::vector<Graphic*> RaycastAll(const Vector2& screenPoint);
    // The screen point (pixels, bottom-left origin) at the centre of an element's rectangle.
    [[nodiscard]] Vector2 ScreenCentre(const RectTransform& element);
    // The enabled canvases of active objects, in no particular order (SortedCanvases sorts).
    [[nodiscard]] const std::vector<Canvas*>& Canvases() const { return canvases_; }
    // An active element by object path from a root object ("UI/WinPanel/NextBtn").
    [[nodiscard]] SceneObject* FindByPath(const std::string& path) const;
    // The screen centre of the active element at that path (input files' click rows).
    [[nodiscard]] std::optional<Vector2> ScreenPointOf(const std::string& path);

    // Immediate mode: a label for this overlay pass (only valid inside OnGUI).
    void Label(const OverlayLabel& label) { labels_.push_back(label); }
    [[nodiscard]] const std::vector<OverlayLabel>& Labels() const { return labels_; }

    // Fills `out` with every canvas (by sorting order) and then the overlay labels, for a
    // screen of the size in the world's input state.
    void BuildDrawList(UiDrawList& out);

  private:
    void BuildOnce(UiDrawList& out);
    friend class Canvas;
    void LayoutCanvas(Canvas& canvas, int width, int height);
    void LayoutChildren(Transform& parent, const UiRect& parentRect, float scale, bool parentMoved,
                        std::uint64_t seen);
    void Dispatch(PointerEventKind kind, SceneObject* from, const PointerEventData& data,
                  Ref<SceneObject>* handledBy = nullptr);
    SceneObject* FindHandler(SceneObject* from, PointerEventKind kind) const;

    World& world_;
    std::vector<Canvas*> canvases_;  // enabled canvases on active objects, by OnEnable
    std::uint64_t tickedFrame_ = ~std::uint64_t{0};
    std::vector<OverlayLabel> labels_;
    // The pointer's press.
    Ref<SceneObject> pressTarget_, clickTarget_, dragTarget_;
    Vector2 pressPosition_{0.0f}, lastPosition_{0.0f};
    bool pressing_ = false, dragging_ = false;
};

void RegisterUiTypes();

}  // namespace sr
