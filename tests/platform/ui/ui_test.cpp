// The interface layer headless: layout against any screen, pointer events topmost first,
// bindings checked at load, fills kept in range, interface clips, the draw list and the overlay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "platform/animation.h"
#include "platform/engine_types.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/ui/font_atlas.h"

namespace sr {
namespace {

// Records what its bound operations were called with.
class UiProbe : public Component, public IOverlayDrawer {
  public:
    // Holds one entry per operation, in the order the bindings ran; nothing clears it, so a test
    // that acts twice sees both runs.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Open(bool v) { calls.push_back(std::string("Open(") + (v ? "true" : "false") + ")"); }
    void Count(int v) { calls.push_back("Count(" + std::to_string(v) + ")"); }
    // std::to_string writes a float with six decimals, so an argument of 2 is recorded as
    // "2.000000".
    void Speed(float v) { calls.push_back("Speed(" + std::to_string(v) + ")"); }
    void Say(const std::string& v) { calls.push_back("Say(" + v + ")"); }
    // Hands the overlay one label of fixed text. Its 16 characters include 3 spaces, and the draw
    // list test counts on the 13 glyphs that remain.
    void OnGUI(UiSystem& ui) override {
        OverlayLabel label;
        label.rect = {0, 0, 200, 38};
        label.fontSize = 38;
        label.text = "16.7 ms (60 fps)";
        ui.Label(label);
    }
};

// Each test's SetUp calls this, but the static's initializer runs once per process, so the type is
// registered a single time. The names given to Call are the ones scene bindings must use, and each
// member's parameter type decides which argument a binding may pass.
void RegisterProbe() {
    static bool done = [] {
        TypeRegistry::Get().Register<UiProbe>("UiProbe", [](TypeBuilder<UiProbe>& t) {
            t.Call("Ping", &UiProbe::Ping)
                .Call("Open", &UiProbe::Open)
                .Call("Count", &UiProbe::Count)
                .Call("Speed", &UiProbe::Speed)
                .Call("Say", &UiProbe::Say);
        });
        return true;
    }();
    (void)done;
}

// Gives each test its own World, because the framework builds a new fixture object per test. The
// type registry, asset database and preferences are shared by the whole process, so SetUp puts the
// last two back to a known state.
class UiTest : public ::testing::Test {
  protected:
    // The types must be registered before a test loads a scene, since scenes name components by
    // their registered names. Clearing the asset database keeps assets loaded by an earlier test,
    // such as a font with its atlas already made, out of this one.
    void SetUp() override {
        RegisterEngineTypes();
        RegisterProbe();
        AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/content");
        AssetDatabase::Get().Clear();
        Prefs::OpenInMemory();
        // This is the canvas reference size, so the scale is 1 and authored units equal pixels
        // until a test changes the screen.
        world.Input().screenWidth = 1080;
        world.Input().screenHeight = 1920;
    }

    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's files. The stream is a temporary, closed at the end of its statement, so the
    // content is on disk before the path is returned. A later call with the same name replaces the
    // file.
    static std::string Write(const std::string& name, const std::string& json) {
        std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
        std::ofstream(path) << json;
        return path;
    }

    // Takes the scene's objects as comma-separated JSON without the enclosing brackets. It returns
    // void because ASSERT_TRUE needs that. The frame run at the end lets the layout place the
    // elements before the test reads them.
    void Load(const std::string& objects) {
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(
            Write("ui.json", R"({"type": "Scene", "objects": [)" + objects + "]}"), &error))
            << error;
        world.Frame(1.0f / 60.0f);
    }
    // Counterpart of Load for content that must be refused; it gives back the message for the test
    // to search. It uses EXPECT_FALSE because an ASSERT cannot be used in a function that returns
    // a value, and it runs no frame.
    std::string LoadError(const std::string& objects) {
        std::string error;
        EXPECT_FALSE(world.LoadSceneNow(
            Write("bad_ui.json", R"({"type": "Scene", "objects": [)" + objects + "]}"), &error));
        return error;
    }

    // Finds a component by the object names from the root, joined with slashes. Null means either
    // that no object has that path or that the object lacks the component.
    template <class T>
    T* At(const std::string& path) {
        SceneObject* o = UiSystem::Of(world).FindByPath(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    // Presses and releases at one point, in screen pixels from the bottom-left. Press and release
    // need a frame each, so that the interface sees them as separate events. Two frames have
    // therefore passed when this returns.
    void Tap(Vector2 at) {
        InputState& in = world.Input();
        in.pointerPosition = at;
        in.pointerDown = in.pointerHeld = true;
        world.Frame(1.0f / 60.0f);
        in.pointerHeld = false;
        in.pointerUp = true;
        world.Frame(1.0f / 60.0f);
    }

    World world;
};

// A canvas with a probe, a top bar pinned to the top edge and a full-screen backdrop.
constexpr const char* kLayoutScene = R"(
  { "name": "UI", "components": [ { "type": "Canvas", "defaultFont": "fonts/lato_black.json" },
                                  { "type": "UiProbe" } ],
    "children": [
      { "name": "Backdrop", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "Image", "raycastTarget": false } ] },
      { "name": "TopBar", "components": [
          { "type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
            "anchoredPosition": [0, -100], "sizeDelta": [400, 200] } ],
        "children": [
          { "name": "Icon", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                "anchoredPosition": [50, 0], "sizeDelta": [80, 80] } ] } ] } ] }
)";

// Local positions are measured between pivots. On 1080x1920 the bar hangs 100 below the top edge,
// so 960 - 100 = 860. The icon's anchor is the middle of the bar's left edge, (-200, -100) from
// the bar's top-centre pivot, and 50 to the right of it gives (-150, -100). In landscape the width
// and height ratios, 1920/1080 and 1080/1920, are reciprocals, so an even blend of them is 1.
TEST_F(UiTest, LayoutKeepsAuthoredPlacesOnEveryScreenShape) {
    struct Case {
        int width, height;
        Vector2 topBar;  // local position in the canvas, pixels
        Vector2 topBarSize;
        Vector2 icon;  // in the top bar's space
    };
    // 1080x1920 is the reference; half of it scales by 0.5; landscape 1920x1080 by 1.
    const Case cases[] = {
        {1080, 1920, {0, 860}, {400, 200}, {-150, -100}},
        {540, 960, {0, 430}, {200, 100}, {-75, -50}},
        {1920, 1080, {0, 440}, {400, 200}, {-150, -100}},
    };
    // The scene is loaded once and the screen resized afterwards, so the second and third cases
    // also prove that a change of screen size places everything again.
    Load(kLayoutScene);
    for (const Case& c : cases) {
        world.Input().screenWidth = c.width;
        world.Input().screenHeight = c.height;
        world.Frame(1.0f / 60.0f);
        auto* bar = At<RectTransform>("UI/TopBar");
        auto* icon = At<RectTransform>("UI/TopBar/Icon");
        auto* backdrop = At<RectTransform>("UI/Backdrop");
        ASSERT_TRUE(bar && icon && backdrop);
        // Exact comparison works here because the scales are 1 and 0.5, which floats hold without
        // rounding.
        EXPECT_EQ(Vector2(bar->GetTransform().LocalPosition()), c.topBar) << c.width;
        EXPECT_EQ(bar->Rect().size, c.topBarSize) << c.width;
        EXPECT_EQ(Vector2(icon->GetTransform().LocalPosition()), c.icon) << c.width;
        // Anchors spanning the whole parent with a zero sizeDelta make the backdrop as large as
        // the canvas, whatever the scale.
        EXPECT_EQ(backdrop->Rect().size, Vector2(c.width, c.height));
        // The canvas's own space: origin at the screen centre, one unit per pixel.
        EXPECT_EQ(UiSystem::Of(world).ScreenCentre(*bar),
                  Vector2(c.width / 2, c.height - bar->Rect().size.y / 2 -
                                           100.0f * bar->Rect().size.x / 400.0f));
    }
}

// On a screen narrower or wider than the reference, "Expand" keeps the whole 1080x1920 layout on
// screen (a tall phone gets the extra room above and below), where the blend would cut its sides.
TEST(CanvasScale, ExpandKeepsTheWholeReferenceOnScreenOfAnyShape) {
    using Mode = Canvas::ScreenMatchMode;
    struct Case {
        Mode mode;
        int width, height;
        // Pixels per canvas unit.
        float scale;
    };
    // Expand takes the smaller of the two ratios to the reference and Shrink the larger. For
    // 1080x2340 they are 1080/1080 = 1 and 2340/1920 = 1.21875.
    const Case cases[] = {
        {Mode::Expand, 1080, 2340, 1.0f},      // tall phone: by the width
        {Mode::Expand, 1920, 1080, 0.5625f},   // landscape: by the height
        {Mode::Expand, 540, 960, 0.5f},        // the reference's own shape
        {Mode::Shrink, 1080, 2340, 1.21875f},  // covers the screen: by the height
        {Mode::Shrink, 1920, 1080, 1920.0f / 1080.0f},
        {Mode::MatchWidthOrHeight, 1920, 1080, 1.0f},
    };
    for (const Case& c : cases) {
        // The canvas belongs to no world; the scale follows from its own fields and the size
        // passed in, and the 1080x1920 reference is its default.
        Canvas canvas;
        canvas.screenMatchMode = c.mode;
        const float scale = canvas.ScaleFactor(c.width, c.height);
        EXPECT_NEAR(scale, c.scale, 1e-5f) << c.width << "x" << c.height;
        // Dividing the screen by the scale gives its size in canvas units. Landscape shows
        // 1920/0.5625 = 3413.3 by 1080/0.5625 = 1920, so the reference fits. The small margin
        // allows for float rounding.
        if (c.mode == Mode::Expand) {
            EXPECT_GE(c.width / scale, 1080.0f - 1e-2f);
            EXPECT_GE(c.height / scale, 1920.0f - 1e-2f);
        }
    }
}

// A position written straight to the transform must survive the next layout, which takes it over
// into the anchored position instead of putting the old place back.
TEST_F(UiTest, ATransformMovedByCodeStaysWhereItWasPut) {
    Load(kLayoutScene);
    auto* icon = At<RectTransform>("UI/TopBar/Icon");
    icon->GetTransform().SetLocalPosition({10, 20, 0});
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(Vector2(icon->GetTransform().LocalPosition()), Vector2(10, 20));
    EXPECT_EQ(icon->AnchoredPosition(), Vector2(210, 120));  // from the anchor at the bar's left
    // ... and moves with its anchors from there when the screen changes.
    world.Input().screenWidth = 540;
    world.Input().screenHeight = 960;
    world.Frame(1.0f / 60.0f);
    // The anchored position (210, 120) scales by 0.5 to (105, 60), and the anchor is now at (-100,
    // -50) from the bar's pivot, which gives (5, 10).
    EXPECT_EQ(Vector2(icon->GetTransform().LocalPosition()), Vector2(5, 10));
}

// The layout places again only what changed since it last ran: each change below comes after
// quiet frames and must reach the element it moves, also through a plain object without a
// rectangle and down to children whose parent rectangle moved.
TEST_F(UiTest, LayoutFollowsEveryKindOfChangeAfterQuietFrames) {
    // The raw string starts with a comma because it continues the object list of the layout scene
    // with a second canvas.
    const std::string scene = std::string(kLayoutScene) + R"(,
      { "name": "Side", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Holder", "children": [
              { "name": "Badge", "components": [ { "type": "RectTransform" } ] } ] } ] })";
    // Looks the element up at each call, since every case loads the scene anew and a pointer kept
    // from an earlier case would belong to the scene before it.
    auto rect = [this](const char* path) { return At<RectTransform>(path); };
    struct Case {
        const char* change;
        const char* path;  // the element to look at afterwards
        Vector2 local;     // its local position, pixels
        Vector2 rectMin;   // its rectangle's corner in its own space
        // Run after the quiet frames, not when the table is built, so its path lookups find the
        // scene of the current case.
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"a parent's size moves a child on its edge",
         "UI/TopBar/Icon",
         {-250, -100},
         {-40, -40},
         [&] {
             // The bar's left edge moves from -200 to -300, and the icon stays 50 inside it, at
             // -250.
             rect("UI/TopBar")->SetSizeDelta({600, 200});
         }},
        {"an anchored position moves the element",
         "UI/TopBar",
         {0, 660},
         {-200, -200},
         [&] {
             // The canvas's top edge is at 960, so the bar's pivot lands at 960 - 300 = 660, while
             // its rectangle about that pivot is unchanged.
             rect("UI/TopBar")->SetAnchoredPosition({0, -300});
         }},
        {"a pivot moves the rectangle about its anchored point",
         "UI/TopBar/Icon",
         {-150, -100},
         {0, -40},
         [&] {
             // The anchored point stays put; the 80 wide rectangle now starts at the pivot instead
             // of 40 to its left.
             rect("UI/TopBar/Icon")->SetPivot({0, 0.5f});
         }},
        {"anchors stretch the element",
         "UI/TopBar/Icon",
         {50, -100},
         {-240, -140},
         [&] {
             // With spread anchors sizeDelta is added to the parent's size: 400 + 80 = 480 by 200
             // + 80 = 280, hence a corner at (-240, -140). The offset of 50 now counts from the
             // bar's centre.
             rect("UI/TopBar/Icon")->SetAnchors({0, 0}, {1, 1});
         }},
        {"a plain object in between moves its children's frame",
         "Side/Holder/Badge",
         {-100, 0},
         {-50, -50},
         [&] {
             // The holder has no rectangle, so the badge is still laid out against the canvas. It
             // must stay at the canvas's centre, which is -100 in the holder's frame once that has
             // moved 100 to the right.
             SceneObject* holder = UiSystem::Of(world).FindByPath("Side/Holder");
             holder->GetTransform().SetLocalPosition({100, 0, 0});
         }},
        {"a re-parented element is placed in its new parent",
         "UI/Backdrop/Icon",
         {-490, 0},
         {-40, -40},
         [&] {
             // The anchor is now the backdrop's left edge, 540 left of its centre, so the icon
             // lands at -540 + 50 = -490.
             Transform& backdrop = rect("UI/Backdrop")->GetTransform();
             rect("UI/TopBar/Icon")->GetTransform().SetParent(&backdrop, false);
         }},
        {"an element made at run time is placed",
         "UI/TopBar/Made",
         {200, -200},
         {-10, -10},
         [&] {
             // Anchored to the bar's bottom-right corner, which lies at (200, -200) from the bar's
             // top-centre pivot.
             SceneObject& made = world.CreateObject("Made", &rect("UI/TopBar")->GetTransform());
             auto* rt = made.AddComponent<RectTransform>();
             rt->SetAnchors({1, 0}, {1, 0});
             rt->SetSizeDelta({20, 20});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Load(scene);
        // Lets the layout settle, so that the frame after the change has to notice it by itself
        // and gets no help from the work that follows a load.
        for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);
        c.apply();
        world.Frame(1.0f / 60.0f);
        // Looked up after the change, because the re-parented and the newly made element do not
        // exist under these paths before it.
        auto* rt = rect(c.path);
        ASSERT_TRUE(rt);
        EXPECT_EQ(Vector2(rt->GetTransform().LocalPosition()), c.local);
        EXPECT_EQ(rt->Rect().min, c.rectMin);
    }
}

// Two buttons overlapping in the middle, a decoration over both that takes no pointer, a
// group that lets the pointer through, and a second canvas drawn above the first.
constexpr const char* kButtonsScene = R"J(
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "UiProbe" } ],
    "children": [
      { "name": "Back", "components": [
          { "type": "RectTransform", "sizeDelta": [600, 600] }, { "type": "Image" },
          { "type": "Button", "onClick": [ { "target": "UI", "call": "Open(true)" } ] } ] },
      { "name": "Front", "components": [
          { "type": "RectTransform", "anchoredPosition": [200, 0], "sizeDelta": [400, 400] },
          { "type": "Image" },
          { "type": "Button", "onClick": [ { "target": "UI", "call": "Count(-7)" },
                                           { "target": "UI", "call": "Say(\"hi there\")" } ] } ] },
      { "name": "Sparkle", "components": [
          { "type": "RectTransform", "sizeDelta": [1080, 1920] },
          { "type": "Image", "raycastTarget": false } ] },
      { "name": "Glass", "components": [
          { "type": "RectTransform", "sizeDelta": [1080, 1920] },
          { "type": "CanvasGroup", "blocksRaycasts": false } ],
        "children": [ { "name": "Pane", "components": [
          { "type": "RectTransform", "sizeDelta": [1080, 1920] }, { "type": "Image" } ] } ] },
      { "name": "Off", "active": false, "components": [
          { "type": "RectTransform", "sizeDelta": [1080, 1920] }, { "type": "Image" } ] } ] },
  { "name": "Top", "components": [ { "type": "Canvas", "sortingOrder": 5 } ],
    "children": [ { "name": "Corner", "components": [
        { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
          "sizeDelta": [100, 100] },
        { "type": "Image" },
        { "type": "Button", "onClick": [ { "target": "UI", "call": "Speed(2)" } ] } ] } ] }
)J";

// Back covers x from 240 to 840 and Front from 540 to 940, so 740 hits both and 300 just Back. The
// full-screen Sparkle, Pane and Off lie over every tested point, and must not show up in any
// result.
TEST_F(UiTest, PointerHitsTheTopmostRaycastTargetThroughDecorationsAndOpenGroups) {
    Load(kButtonsScene);
    UiSystem& ui = UiSystem::Of(world);
    // Keeps the order of RaycastAll, topmost first, so the comparisons check the order as well as
    // the hits.
    auto names = [&](Vector2 p) {
        std::vector<std::string> out;
        for (Graphic* g : ui.RaycastAll(p)) out.push_back(g->Object().Name());
        return out;
    };
    // Screen pixels from the bottom-left; the centre is (540, 960).
    EXPECT_EQ(names({740, 960}), (std::vector<std::string>{"Front", "Back"}));
    EXPECT_EQ(names({300, 960}), (std::vector<std::string>{"Back"}));
    EXPECT_EQ(names({1075, 1915}), (std::vector<std::string>{"Corner"}));
    EXPECT_TRUE(names({20, 20}).empty());

    auto* probe = At<UiProbe>("UI");
    Tap({740, 960});  // where both overlap: only the front one clicks
    Tap({300, 960});
    Tap({1075, 1915});
    // Front's two bindings run in the order written, and the quotes round a text argument are not
    // part of it. Speed(2) shows that a whole number is accepted where a float is wanted.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Count(-7)", "Say(hi there)", "Open(true)",
                                                      "Speed(2.000000)"}));
}

TEST_F(UiTest, AClickNeedsPressAndReleaseOnTheSameInteractableControl) {
    Load(kButtonsScene);
    auto* probe = At<UiProbe>("UI");
    InputState& in = world.Input();
    // Pressed on Back, released over Front: no click.
    in.pointerPosition = {300, 960};
    // Only Back lies under this point, so the press belongs to Back until the release, wherever
    // the pointer goes meanwhile.
    in.pointerDown = in.pointerHeld = true;
    world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(At<Button>("UI/Back")->Pressed());
    in.pointerPosition = {740, 960};
    world.Frame(1.0f / 60.0f);
    in.pointerHeld = false;
    in.pointerUp = true;
    world.Frame(1.0f / 60.0f);
    // Releasing elsewhere must still end the pressed state, and Front must not click either, as
    // the press did not begin on it.
    EXPECT_FALSE(At<Button>("UI/Back")->Pressed());
    EXPECT_TRUE(probe->calls.empty());

    // The same tap on the same spot clicks Back while it is interactable, so the silence here
    // comes from this flag.
    At<Button>("UI/Back")->interactable = false;
    Tap({300, 960});
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(UiTest, BindingsAreCheckedWhenTheSceneLoads) {
    struct Case {
        const char* call;
        // A part of the message to search for, so the rest of the wording may change.
        const char* message;
    };
    const Case cases[] = {
        {"Opne(true)", "no operation 'Opne' on 'UI' (components: Canvas, UiProbe, Button)"},
        {"Open", "UiProbe.Open takes a bool"},
        {"Open(3)", "UiProbe.Open takes a bool, not an int"},
        {"Ping(1)", "UiProbe.Ping takes no argument"},
        {"Say(hello)", "cannot read the argument 'hello'"},
        {"Count(2", "a call ends with ')'"},
    };
    for (const Case& c : cases) {
        const std::string error = LoadError(
            std::string(
                R"J({ "name": "UI", "components": [ { "type": "Canvas" }, { "type": "UiProbe" },
              { "type": "Button", "onClick": [ { "target": "UI", "call": ")J") +
            c.call + R"J(" } ] } ] })J");
        // The path leads to the binding itself: the button is the third component, index 2, and
        // the fault lies in the call of its first onClick entry.
        EXPECT_NE(error.find("/objects/0/components/2/onClick/0/call: "), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    EXPECT_NE(LoadError(R"({ "name": "UI", "components": [ { "type": "Button",
                 "onClick": [ { "target": "Nowhere", "call": "Ping" } ] } ] })")
                  .find("/onClick/0/target"),
              std::string::npos);
    // Bound to its own click, a button would call itself until the stack ran out.
    const std::string ownClick = LoadError(R"({ "name": "UI", "components": [
        { "type": "Canvas" },
        { "type": "Button", "onClick": [ { "target": "UI", "call": "Click" } ] } ] })");
    // Here the path stops at the button, because the complaint concerns the button and its binding
    // together, not the text of one call.
    EXPECT_NE(ownClick.find("/objects/0/components/1: onClick calls this button's own Click"),
              std::string::npos)
        << ownClick;
}

// Buttons that click each other run each binding once; the click that comes back stops there.
TEST_F(UiTest, ButtonsThatClickEachOtherRunOnce) {
    // The raw string needs its own delimiter, since a call such as Count(2) followed by a quote
    // would end a plain one.
    Load(R"J({ "name": "UI", "components": [ { "type": "Canvas" }, { "type": "UiProbe" } ],
      "children": [
        { "name": "A", "components": [ { "type": "Button", "onClick": [
            { "target": "UI/B", "call": "Click" }, { "target": "UI", "call": "Ping" } ] } ] },
        { "name": "B", "components": [ { "type": "Button", "onClick": [
            { "target": "UI/A", "call": "Click" }, { "target": "UI", "call": "Count(2)" } ] } ] }
      ] })J");
    // A's click first calls B's, which calls A's again; A is still running, so that call does
    // nothing. B goes on to Count(2), and control returns to A for Ping.
    At<Button>("UI/A")->Click();
    EXPECT_EQ(At<UiProbe>("UI")->calls, (std::vector<std::string>{"Count(2)", "Ping"}));
    At<Button>("UI/A")->Click();  // and the next click runs again
    EXPECT_EQ(At<UiProbe>("UI")->calls.size(), 4u);
}

// The move of 5 pixels sends nothing. The move to 530 passes the threshold and sends BeginDrag and
// the first Drag in one frame; the move to 560 sends the second Drag. On release PointerUp comes
// before EndDrag. The pad's image has alpha 0, so an invisible image still takes the pointer.
TEST_F(UiTest, DragEventsFollowTheFingerOncePastTheThreshold) {
    Load(R"J(
      { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "UiProbe" } ],
        "children": [ { "name": "Pad", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "Image", "color": [1, 1, 1, 0] },
          { "type": "EventTrigger", "PointerDown": [ { "target": "UI", "call": "Count(1)" } ],
            "BeginDrag": [ { "target": "UI", "call": "Count(2)" } ],
            "Drag": [ { "target": "UI", "call": "Count(3)" } ],
            "EndDrag": [ { "target": "UI", "call": "Count(4)" } ],
            "PointerUp": [ { "target": "UI", "call": "Count(5)" } ] } ] } ] })J");
    auto* probe = At<UiProbe>("UI");
    InputState& in = world.Input();
    in.pointerPosition = {500, 500};
    in.pointerDown = in.pointerHeld = true;
    world.Frame(1.0f / 60.0f);
    in.pointerPosition = {505, 500};  // under the threshold
    world.Frame(1.0f / 60.0f);
    in.pointerPosition = {530, 500};
    world.Frame(1.0f / 60.0f);
    world.Frame(1.0f / 60.0f);  // not moving: no drag event
    in.pointerPosition = {560, 500};
    world.Frame(1.0f / 60.0f);
    in.pointerHeld = false;
    in.pointerUp = true;
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Count(1)", "Count(2)", "Count(3)",
                                                      "Count(3)", "Count(5)", "Count(4)"}));
}

TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
    UiImage image;
    // NaN needs a case of its own: every ordered comparison with it is false, so a clamp made of
    // comparisons can let it through. It must read back as 0.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {std::nanf(""), 0.0f}, {1.0f, 1.0f}};
    for (auto [set, read] : cases) {
        image.SetFillAmount(set);
        EXPECT_EQ(image.FillAmount(), read) << set;
    }
    // The value from a scene file goes through the same limit as one set by code: 3 reads as 1.
    Load(R"({ "name": "UI", "components": [ { "type": "Canvas" } ], "children": [
              { "name": "Bar", "components": [ { "type": "RectTransform" },
                { "type": "Image", "imageType": "Filled", "fillAmount": 3 } ] } ] })");
    EXPECT_EQ(At<UiImage>("UI/Bar")->FillAmount(), 1.0f);
}

TEST_F(UiTest, ClipsAnimateInterfaceProperties) {
    Load(R"({ "name": "UI", "components": [ { "type": "Canvas" } ], "children": [
              { "name": "Badge", "components": [ { "type": "RectTransform" },
                { "type": "Image", "imageType": "Filled" }, { "type": "Animation" } ] } ] })");
    SceneObject* badge = UiSystem::Of(world).FindByPath("UI/Badge");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Pop";
    ReadContext ctx("clip.json", &world);
    // Each key is the time followed by the property's values: two for a position, one for alpha or
    // fill, four for a colour. The alpha curve must stay before the colour curve, because the
    // check on alpha below depends on the later one winning.
    for (const char* curve :
         {R"({"property": "anchoredPosition", "keys": [[0, 0, 0], [1, 100, 50]]})",
          R"({"property": "alpha", "keys": [[0, 0], [1, 1]]})",
          R"({"property": "fill", "keys": [[0, 0], [1, 2]]})",
          R"({"property": "color", "keys": [[0, 1, 0, 0, 1], [1, 0, 0, 1, 1]]})"}) {
        clip->curves.emplace_back();
        ReadValue(Json::parse(curve), clip->curves.back(), ctx);
    }
    auto* animation = badge->GetComponent<Animation>();
    animation->clips.push_back(clip);
    animation->Play("Pop");
    // Thirty frames of 1/60 s reach 0.5 s, halfway between the keys at 0 and 1.
    for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60.0f);
    auto* image = badge->GetComponent<UiImage>();
    auto* rt = badge->GetComponent<RectTransform>();
    EXPECT_NEAR(rt->AnchoredPosition().x, 50.0f, 1e-3f);
    // The element has moved on screen as well: its anchor is the screen's centre at 540, and the
    // scale is 1.
    EXPECT_NEAR(UiSystem::Of(world).ScreenCentre(*rt).x, 540.0f + 50.0f, 1e-3f);
    EXPECT_NEAR(image->color.w, 1.0f, 1e-3f);  // colour curve set alpha 1 after the alpha curve
    EXPECT_NEAR(image->color.x, 0.5f, 1e-3f);
    EXPECT_NEAR(image->FillAmount(), 1.0f, 1e-3f);  // 2 * 0.5, kept within 0..1

    AnimationClip::Curve bad;
    // A fill is a single number, but this key carries three values after its time.
    EXPECT_THROW(
        ReadValue(Json::parse(R"({"property": "fill", "keys": [[0, 0, 0, 0]]})"), bad, ctx),
        ContentError);
    try {
        // An unknown property must be refused with a message that lists the known ones, so the
        // search is for one of those names.
        ReadValue(Json::parse(R"({"property": "glow", "keys": []})"), bad, ctx);
        ADD_FAILURE();
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("\"anchoredPosition\""), std::string::npos);
    }
}

TEST_F(UiTest, DrawListCarriesImagesFillsTextAndTheOverlay) {
    Load(
        R"({ "name": "UI", "components": [ { "type": "Canvas", "defaultFont": "fonts/lato_black.json" },
                                            { "type": "UiProbe" } ], "children": [
              { "name": "Half", "components": [ { "type": "RectTransform", "sizeDelta": [400, 100] },
                { "type": "Image", "imageType": "Filled", "fillAmount": 0.5 } ] },
              { "name": "Label", "components": [ { "type": "RectTransform", "sizeDelta": [600, 120] },
                { "type": "Text", "text": "120", "fontSize": 80 } ] } ] })");
    // Loading the font makes no atlas yet: a run that never draws pays nothing for it.
    FontAtlas& atlas = AssetDatabase::Get().Load<Font>("fonts/lato_black.json")->Atlas();
    EXPECT_FALSE(atlas.Pixels());
    UiDrawList list;
    UiSystem::Of(world).BuildDrawList(list);
    EXPECT_EQ(list.width, 1080);
    ASSERT_GE(list.vertices.size(), 4u);
    // The half-filled bar: 200 of its 400 pixels, from its left edge at 340.
    EXPECT_EQ(list.vertices[0].position, Vector2(340, 910));
    // The bar is 400 by 100 about the centre (540, 960), so it spans 340 to 740 and starts at y =
    // 910. Half filled, it ends at 340 + 200 = 540.
    EXPECT_EQ(list.vertices[1].position, Vector2(540, 910));
    // Then three glyphs and the overlay's label, all from the font's atlas.
    ASSERT_EQ(list.batches.size(), 2u);
    // An image without a sprite has no texture, which is why it cannot share a batch with the
    // glyphs.
    EXPECT_FALSE(list.batches[0].texture);
    ASSERT_TRUE(list.batches[1].texture);
    EXPECT_EQ(list.batches[1].texture, atlas.Pixels());
    // Each glyph is a quad of two triangles, so six indices, and spaces add none: 6 * (3 + 13) =
    // 96. Text and overlay share one batch because they use the same atlas.
    EXPECT_EQ(list.batches[1].indexCount, 6u * (3 + 13));  // "16.7 ms (60 fps)": 13 glyphs
    ASSERT_EQ(UiSystem::Of(world).Labels().size(), 1u);
    EXPECT_EQ(UiSystem::Of(world).Labels()[0].text, "16.7 ms (60 fps)");
}

TEST_F(UiTest, AFontFileThatIsNoFontFailsTheLoad) {
    EXPECT_TRUE(AssetDatabase::Get().Load<Font>("fonts/lato_black.json")->Atlas().Valid());
    // A font cut short, whose tables lie past its end, is refused before anything reads them.
    const std::string cut = ::testing::TempDir() + "cut_font.ttf";
    {
        std::ifstream whole(AssetDatabase::Get().Resolve("fonts/Lato-Black.ttf"), std::ios::binary);
        // The first 20000 bytes keep the table directory at the start of the font, but not all the
        // data it points to. The block closes both streams, so the cut file is complete before it
        // is opened.
        std::string bytes(20000, '\0');
        whole.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(cut, std::ios::binary) << bytes;
    }
    Font cutFont;
    std::string why;
    EXPECT_FALSE(cutFont.Open(cut, why));
    EXPECT_EQ(why, "not a TrueType font");
    Font font;
    ReadContext ctx("fonts/bad.json", nullptr);
    // Fetches the registered reader of the "file" field and calls it directly, so the errors can
    // be tested without writing a font description to disk.
    const auto& readFile = TypeRegistry::Get().Of<Font>().fields.at("file");
    // One file exists but holds plain text, the other does not exist; both must raise a
    // ContentError.
    for (const char* file : {"fonts/Lato-LICENSE.txt", "fonts/missing.ttf"}) {
        try {
            readFile(&font, Json(file), ctx);
            ADD_FAILURE() << file;
        } catch (const ContentError& e) {
            // rfind with position 0 matches at the very start, so this checks a prefix: the
            // content file, the JSON path, which is the root because the reader was called
            // directly, then the font file's name.
            EXPECT_EQ(std::string(e.what()).rfind("fonts/bad.json: /: " + std::string(file), 0), 0u)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace sr
