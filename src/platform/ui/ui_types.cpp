// The interface's assets and components: what content may set on them, the properties clips
// may animate, and the reading of bindings, which checks each named operation at load time.
#include <cmath>

#include "platform/animation.h"
#include "platform/log.h"
#include "platform/text_parse.h"
#include "platform/ui.h"
#include "platform/ui/font_atlas.h"

namespace sr {

// --- assets and small members ----------------------------------------------------------------

Vector4 Sprite::PixelRect() const {
    // A sprite's own rect counts only when its width (z) and height (w) are both positive. With
    // either at zero or below, x and y are ignored as well and the whole texture is used.
    if (rect.z > 0.0f && rect.w > 0.0f) return rect;
    auto pixels = texture ? texture->Pixels() : nullptr;
    // Without a texture, or while it has no pixels, the answer is a 1 by 1 rectangle, so the width
    // and height are still above zero.
    if (!pixels) return Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    return Vector4(0.0f, 0.0f, pixels->width, pixels->height);
}

// The atlas object exists from the start, empty, so Atlas() can return a reference even for a font
// that was never opened.
Font::Font() : atlas_(std::make_unique<FontAtlas>()) {}
// Destroying atlas_ needs FontAtlas as a complete type, which this source file gets from
// font_atlas.h.
Font::~Font() = default;

// Checks only the font's header and tables; the full read waits for the first Atlas() call. When
// the check fails, path_ and read_ keep their values, so a font opened earlier stays in use.
bool Font::Open(const std::string& path, std::string& error) {
    if (!CheckFontFile(path, error)) return false;
    path_ = path;
    // Cleared so that the next Atlas() call loads the new path, even when an earlier file was
    // already read.
    read_ = false;
    return true;
}

// Const to its callers, yet the first call after a successful Open() does the file reading.
// Without a path nothing is read and the empty atlas comes back.
FontAtlas& Font::Atlas() const {
    if (!read_ && !path_.empty()) {
        // Set before loading, so a file that fails is tried and logged once rather than on each
        // call. The caller still gets an atlas then, and can ask its Valid().
        read_ = true;
        std::string error;
        if (!atlas_->Load(path_, error)) Log::Error("font " + path_ + ": " + error);
    }
    return *atlas_;
}

void UiImage::SetFillAmount(float amount) {
    // NaN is caught first because comparisons with it are false, so a clamp cannot be relied on to
    // bring it into range. It becomes 0; other values end up between 0 and 1.
    fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

namespace {

// --- enumerations by name --------------------------------------------------------------------

template <class E, std::size_t N>
void ReadNamed(const Json& j, E& out, ReadContext& ctx, const char* const (&names)[N]) {
    // The match is exact, including case, and the position in the table becomes the enum value:
    // "Sliced" in kImageTypes is index 1, so it yields the enumerator with value 1.
    if (j.is_string()) {
        for (std::size_t i = 0; i < N; ++i)
            if (j.get<std::string>() == names[i]) {
                out = static_cast<E>(i);
                return;
            }
    }
    // Reached for a value that is no string as well as for an unknown name, with `out` untouched.
    // For the image types the message ends in "Simple", "Sliced", "Filled", each in quotes.
    std::string list;
    for (std::size_t i = 0; i < N; ++i) list += (i ? ", \"" : "\"") + std::string(names[i]) + "\"";
    ctx.Fail("expected one of " + list);
}

// In these four tables the order is the meaning, since ReadNamed casts the index. A name inserted
// or moved without the same change in its enum would make content load as the wrong value.
constexpr const char* kScreenMatchModes[] = {"MatchWidthOrHeight", "Expand", "Shrink"};
constexpr const char* kImageTypes[] = {"Simple", "Sliced", "Filled"};
constexpr const char* kFillMethods[] = {"Horizontal", "Vertical", "Radial360"};
constexpr const char* kAnchors[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                    "LowerLeft",  "LowerCenter",  "LowerRight"};

}  // namespace

void ReadValue(const Json& j, Canvas::ScreenMatchMode& out, ReadContext& ctx) {
    ReadNamed(j, out, ctx, kScreenMatchModes);
}
void ReadValue(const Json& j, UiImage::Type& out, ReadContext& ctx) {
    ReadNamed(j, out, ctx, kImageTypes);
}
void ReadValue(const Json& j, UiImage::FillMethod& out, ReadContext& ctx) {
    ReadNamed(j, out, ctx, kFillMethods);
}
void ReadValue(const Json& j, TextAnchor& out, ReadContext& ctx) {
    ReadNamed(j, out, ctx, kAnchors);
}

// --- bindings --------------------------------------------------------------------------------

namespace {

// Strips spaces and tabs only; a string of nothing else gives "". For " Open " the first kept
// index is 1 and the last is 4, so 4 - 1 + 1 = 4 characters are taken.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// "Name", "Name()" or "Name(argument)".
void ParseCall(const std::string& call, OperationBinding& out, ReadContext& ctx) {
    // The first parenthesis splits name from argument, so further ones belong to the argument.
    const auto open = call.find('(');
    out.operation = Trim(call.substr(0, open));
    out.hasArgument = false;
    if (out.operation.empty()) ctx.Fail("a call names an operation, as in \"Name(argument)\"");
    // A bare name is a complete call without an argument.
    if (open == std::string::npos) return;
    // The very last character must be the parenthesis: even a space after it is refused.
    if (call.back() != ')') ctx.Fail("a call ends with ')': \"" + call + "\"");
    // For "Open(3)" the parenthesis is at 4 and the size is 7, so one character from index 5 is
    // taken. Blanks between the parentheses trim to nothing and count as no argument.
    const std::string arg = Trim(call.substr(open + 1, call.size() - open - 2));
    if (arg.empty()) return;
    out.hasArgument = true;
    CallArgument& a = out.argument;
    // Quotes are still part of `arg` here, so "true" in quotes falls through to the string case
    // and only the bare word is a bool.
    if (arg == "true" || arg == "false") {
        a.kind = CallArgument::Kind::Bool;
        a.boolValue = arg == "true";
    } else if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') {
        a.kind = CallArgument::Kind::String;
        // Drops just the outer quotes; backslashes inside stay as written. A pair of quotes with
        // nothing between them is an empty string, which still counts as an argument.
        a.stringValue = arg.substr(1, arg.size() - 2);
    } else if (auto n = ParseNumber(arg); n && std::isfinite(*n)) {
        const bool whole = arg.find_first_of(".eE") == std::string::npos;
        // The spelling decides first: 3 is an int, while 3.0 and 1e3 are floats. A whole number
        // outside the 32-bit range, such as 3000000000, also becomes a float, because casting it
        // to int would be undefined.
        if (whole && *n >= -2147483648.0 && *n <= 2147483647.0) {
            a.kind = CallArgument::Kind::Int;
            a.intValue = static_cast<int>(*n);
        } else {
            a.kind = CallArgument::Kind::Float;
        }
        // Filled in for ints too, so the binding reader can turn an Int into a Float by changing
        // the kind alone.
        a.floatValue = static_cast<float>(*n);
    } else {
        ctx.Fail("cannot read the argument '" + arg +
                 "': use true, false, a number or a \"quoted string\"");
    }
}

const char* KindName(CallArgument::Kind kind) {
    switch (kind) {
        case CallArgument::Kind::Bool:
            return "a bool";
        case CallArgument::Kind::Int:
            return "an int";
        case CallArgument::Kind::Float:
            return "a float";
        case CallArgument::Kind::String:
            return "a string";
    }
    return "?";
}

}  // namespace

// Resolves the operation while loading, so a misspelt name or wrong argument fails there and not
// at the click. The binding ends up pointing at a component, not at the object named in the
// content.
void ReadValue(const Json& j, OperationBinding& out, ReadContext& ctx) {
    Ref<SceneObject> target;
    std::string call;
    ReadRecord(j, ctx, "a binding ({\"target\": path, \"call\": \"Name(argument)\"})",
               {{"target", Into(target, ctx)}, {"call", Into(call, ctx)}});
    // The target is dereferenced further down, so this relies on Fail not returning.
    if (!target) ctx.Fail("a binding needs a \"target\" object");
    if (call.empty()) ctx.Fail("a binding needs a \"call\"");
    PathScope scope(ctx, "call");
    ParseCall(call, out, ctx);
    std::string offered;
    // Components are tried in order and the first one that knows the name decides. If its argument
    // does not fit, reading fails instead of trying a later component with the same operation.
    for (auto& c : target->Components()) {
        const TypeInfo& type = c->Type();
        // Tried before the argument form, so a type offering both under one name gets the form the
        // call was written in.
        if (!out.hasArgument && type.FindOperation(out.operation)) {
            out.target = c->SelfRef();
            return;
        }
        if (auto* op = type.FindArgumentOperation(out.operation)) {
            if (!out.hasArgument)
                ctx.Fail(type.name + "." + out.operation + " takes " + KindName(op->kind));
            // A whole number serves an operation that takes a float.
            if (op->kind == CallArgument::Kind::Float &&
                out.argument.kind == CallArgument::Kind::Int)
                out.argument.kind = CallArgument::Kind::Float;
            // Only int to float is converted, above. An operation taking an int refuses 2.0, since
            // that was read as a float.
            if (op->kind != out.argument.kind)
                ctx.Fail(type.name + "." + out.operation + " takes " + KindName(op->kind) +
                         ", not " + KindName(out.argument.kind));
            out.target = c->SelfRef();
            return;
        }
        // Reached only when the call has an argument and this type has no form that accepts one.
        if (type.FindOperation(out.operation))
            ctx.Fail(type.name + "." + out.operation + " takes no argument");
        // Gathers the type names passed over, for the failure message after the loop.
        offered += (offered.empty() ? "" : ", ") + type.name;
    }
    ctx.Fail("no operation '" + out.operation + "' on '" + target->Name() +
             "' (components: " + (offered.empty() ? "none" : offered) + ")");
}

// --- registration ----------------------------------------------------------------------------

namespace {

// T must derive from Graphic. The casts turn pointers to Graphic's members into pointers to T's
// members, the form the builder for T is given.
template <class T>
void GraphicFields(TypeBuilder<T>& t) {
    t.Field("color", static_cast<Color T::*>(&Graphic::color))
        .Field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
}

// `values` is how many numbers a key carries; `apply` receives them in a Vector4 and should read
// no more components than that.
template <class F>
void AnimateComponent(const std::string& name, int values, F apply) {
    RegisterAnimatedProperty(name, {values, apply});
}

// A rectangle transform's value, set through its setter so the layout places the element again.
void RectValue(TypeBuilder<RectTransform>& t, const std::string& name,
               const Vector2& (RectTransform::*get)() const,
               void (*set)(RectTransform&, const Vector2&)) {
    // Starts from the current value and hands the result to the setter, never writing the member
    // directly.
    t.FieldFn(name, [get, set](RectTransform& rt, const Json& j, ReadContext& ctx) {
        Vector2 v = (rt.*get)();
        ReadValue(j, v, ctx);
        set(rt, v);
    });
}

}  // namespace

void RegisterUiTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<Sprite>("Sprite", [](TypeBuilder<Sprite>& t) {
        t.Field("texture", &Sprite::texture)
            .Field("rect", &Sprite::rect)
            .Field("border", &Sprite::border);
    });
    r.Register<Font>("Font", [](TypeBuilder<Font>& t) {
        // `file` keeps the path as content wrote it, which is also what the error shows; Open()
        // gets the resolved one.
        t.FieldFn("file", [](Font& f, const Json& j, ReadContext& ctx) {
            ReadValue(j, f.file, ctx);
            std::string error;
            if (!f.Open(AssetDatabase::Get().Resolve(f.file).string(), error))
                ctx.Fail(f.file + ": " + error);
        });
    });
    r.Register<Canvas>("Canvas", [](TypeBuilder<Canvas>& t) {
        t.Field("sortingOrder", &Canvas::sortingOrder)
            .Field("referenceResolution", &Canvas::referenceResolution)
            .Field("screenMatchMode", &Canvas::screenMatchMode)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Field("defaultFont", &Canvas::defaultFont)
            .Order(-1000);  // lays out and hands out pointer events before other updates
    });
    r.Register<RectTransform>("RectTransform", [](TypeBuilder<RectTransform>& t) {
        // Both anchors share one setter, so each field passes the other's current value along.
        // Content may therefore give either one alone, or both in either order.
        RectValue(t, "anchorMin", &RectTransform::AnchorMin,
                  [](RectTransform& rt, const Vector2& v) { rt.SetAnchors(v, rt.AnchorMax()); });
        RectValue(t, "anchorMax", &RectTransform::AnchorMax,
                  [](RectTransform& rt, const Vector2& v) { rt.SetAnchors(rt.AnchorMin(), v); });
        RectValue(t, "pivot", &RectTransform::Pivot,
                  [](RectTransform& rt, const Vector2& v) { rt.SetPivot(v); });
        RectValue(t, "anchoredPosition", &RectTransform::AnchoredPosition,
                  [](RectTransform& rt, const Vector2& v) { rt.SetAnchoredPosition(v); });
        RectValue(t, "sizeDelta", &RectTransform::SizeDelta,
                  [](RectTransform& rt, const Vector2& v) { rt.SetSizeDelta(v); });
    });
    r.Register<CanvasGroup>("CanvasGroup", [](TypeBuilder<CanvasGroup>& t) {
        t.Field("alpha", &CanvasGroup::alpha)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .Field("interactable", &CanvasGroup::interactable);
    });
    r.Register<UiImage>("Image", [](TypeBuilder<UiImage>& t) {
        GraphicFields(t);
        t.Field("sprite", &UiImage::sprite)
            .Field("imageType", &UiImage::type)
            .Field("fillMethod", &UiImage::fillMethod)
            .Field("fillOrigin", &UiImage::fillOrigin)
            .Field("fillClockwise", &UiImage::fillClockwise)
            .Field("preserveAspect", &UiImage::preserveAspect)
            .FieldFn("fillAmount", [](UiImage& image, const Json& j, ReadContext& ctx) {
                // Goes through the setter for its clamp: 1.5 in content is stored as 1.
                float f = 1.0f;
                ReadValue(j, f, ctx);
                image.SetFillAmount(f);
            });
    });
    r.Register<RawImage>("RawImage", [](TypeBuilder<RawImage>& t) {
        GraphicFields(t);
        t.Field("texture", &RawImage::texture);
    });
    r.Register<Text>("Text", [](TypeBuilder<Text>& t) {
        GraphicFields(t);
        t.Field("text", &Text::text)
            .Field("font", &Text::font)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Field("wrap", &Text::wrap)
            .Field("lineSpacing", &Text::lineSpacing)
            .Field("shadowColor", &Text::shadowColor)
            .Field("shadowOffset", &Text::shadowOffset)
            .Field("outlineColor", &Text::outlineColor)
            .Field("outlineWidth", &Text::outlineWidth);
    });
    r.Register<Button>("Button", [](TypeBuilder<Button>& t) {
        t.Field("interactable", &Button::interactable)
            .Field("normalColor", &Button::normalColor)
            .Field("pressedColor", &Button::pressedColor)
            .Field("disabledColor", &Button::disabledColor)
            .Field("pressedScale", &Button::pressedScale)
            .Field("onClick", &Button::onClick)
            .Call("Click", &Button::Click)
            .Check([](Button& button, ReadContext& ctx) {
                // Bound to its own click, a button would call itself until the stack ran out.
                for (const OperationBinding& b : button.onClick)
                    if (b.target.Get() == &button && b.operation == "Click")
                        ctx.Fail(
                            "onClick calls this button's own Click (the first component on the "
                            "target object with that operation): give the button an object of "
                            "its own");
            });
    });
    r.Register<EventTrigger>("EventTrigger", [](TypeBuilder<EventTrigger>& t) {
        t.Field("PointerDown", &EventTrigger::PointerDown)
            .Field("PointerUp", &EventTrigger::PointerUp)
            .Field("PointerClick", &EventTrigger::PointerClick)
            .Field("BeginDrag", &EventTrigger::BeginDrag)
            .Field("Drag", &EventTrigger::Drag)
            .Field("EndDrag", &EventTrigger::EndDrag);
    });

    // What clips may animate on interface objects (values after the key's time).
    AnimateComponent("anchoredPosition", 2, [](SceneObject& o, const Vector4& v) {
        // Measured from the anchor point in canvas units: at a canvas scale of 2, a value of (10,
        // 0) places the pivot 20 pixels to the right. Objects without a RectTransform are skipped.
        if (auto* rt = o.GetComponent<RectTransform>()) rt->SetAnchoredPosition(Vector2(v));
    });
    AnimateComponent("sizeDelta", 2, [](SceneObject& o, const Vector4& v) {
        // Added to the span between the anchors, so it may be negative: a 100 pixel span with -20
        // at scale 2 gives 100 - 40 = 60 pixels.
        if (auto* rt = o.GetComponent<RectTransform>()) rt->SetSizeDelta(Vector2(v));
    });
    AnimateComponent("color", 4, [](SceneObject& o, const Vector4& v) {
        // Replaces all four components, so this track overwrites the alpha too.
        if (auto* g = o.GetComponent<Graphic>()) g->color = v;
    });
    // A group's alpha when the object has one, else its graphic's.
    AnimateComponent("alpha", 1, [](SceneObject& o, const Vector4& v) {
        // With a group present the graphic's own alpha is left as it was, and the fade reaches the
        // graphics below the group as well.
        if (auto* group = o.GetComponent<CanvasGroup>())
            group->alpha = v.x;
        else if (auto* g = o.GetComponent<Graphic>())
            g->color.w = v.x;
    });
    AnimateComponent("fill", 1, [](SceneObject& o, const Vector4& v) {
        // The setter clamps, so a curve that overshoots 0 or 1 stops at the end of the range.
        if (auto* image = o.GetComponent<UiImage>()) image->SetFillAmount(v.x);
    });
}

}  // namespace sr
