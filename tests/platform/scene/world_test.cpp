// The frame loop and lifecycle contract that every component relies on.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log.h"
#include "platform/prefs.h"
#include "probe.h"

namespace sr::test {
namespace {

// Steps a World by hand, one Frame at a time, and checks what components may rely on: handler
// order, fixed steps, routines, timed calls, deferred destruction, scene loads, template
// references and re-parenting. Each test starts with registered probe types, in-memory
// preferences, the fixture content root and an empty journal. It then acts on the world and reads
// back the journal or a probe's counters. Much of the contract is about timing, so many tests
// check once right after a call and again after the next frame, as with Destroy and LoadScene.
class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterProbeTypes();
        Prefs::OpenInMemory();
        AssetDatabase::Get().SetContentRoot(FixturePath("content"));
        Journal().clear();
    }
    // Position of the first exact match, or -1 if there is none, so ">= 0" means the handler has
    // run and "-1" that it has not.
    static std::ptrdiff_t IndexOf(const std::string& entry) {
        auto& j = Journal();
        auto it = std::find(j.begin(), j.end(), entry);
        return it == j.end() ? -1 : it - j.begin();
    }
    World world;
};

TEST_F(WorldTest, SceneLoadRunsEveryCreationHandlerBeforeAnyStartInExecutionOrder) {
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(FixturePath("lifecycle.json"), &error)) << error;
    world.Frame(1.0f / 60.0f);

    auto& j = Journal();
    // The start values are the neutral ones: the scan overwrites lastAwake as it moves on and
    // lowers firstStart from the journal's size. Awakes at 0 and 2 with a first Start at 4 would
    // give 2 < 4.
    std::ptrdiff_t lastAwake = -1, firstStart = static_cast<std::ptrdiff_t>(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (j[i].ends_with(".Awake")) lastAwake = static_cast<std::ptrdiff_t>(i);
        if (j[i].ends_with(".Start"))
            firstStart = std::min(firstStart, static_cast<std::ptrdiff_t>(i));
    }
    EXPECT_LT(lastAwake, firstStart);
    EXPECT_EQ(j.front(), "B.Awake") << "the early type wakes first";
    // Index 1 comes straight after B.Awake at 0, so a component is enabled before the next one
    // wakes; the world does not wake them all first.
    EXPECT_EQ(IndexOf("B.OnEnable"), 1) << "enable follows its own creation";
    EXPECT_LT(IndexOf("B.Start"), IndexOf("A.Start"));
    EXPECT_LT(IndexOf("A.Start"), IndexOf("A.Update"));
    EXPECT_EQ(IndexOf("Sleeper.Awake"), -1) << "inactive objects are not created yet";

    EXPECT_EQ(world.Find("Sleeper"), nullptr) << "inactive objects are not found";
    // Passing true includes inactive objects, the only way to reach Sleeper while Find cannot see
    // it.
    auto sleeper = world.FindObjectsOfType<Probe>(true);
    auto it = std::find_if(sleeper.begin(), sleeper.end(),
                           [](Probe* p) { return p->label == "Sleeper"; });
    ASSERT_NE(it, sleeper.end());
    (*it)->Object().SetActive(true);
    EXPECT_GE(IndexOf("Sleeper.Awake"), 0) << "activation creates it";
    EXPECT_EQ(IndexOf("Sleeper.Start"), -1) << "start waits for the next frame";
    world.Frame(1.0f / 60.0f);
    EXPECT_GE(IndexOf("Sleeper.Start"), 0);
}

// A component woken but off when starts run starts in the first frame after it is on again,
// once, before its first update; switched off again before that frame, it waits on.
TEST_F(WorldTest, AWokenComponentThatWasOffStartsOnceWhenItIsOnAgain) {
    struct Case {
        // Serves both as the object's name and as the trace shown on failure.
        const char* how;
        void (*off)(Probe&);
        void (*on)(Probe&);
    };
    const Case cases[] = {
        {"component disabled", [](Probe& p) { p.SetEnabled(false); },
         [](Probe& p) { p.SetEnabled(true); }},
        {"object deactivated", [](Probe& p) { p.Object().SetActive(false); },
         [](Probe& p) { p.Object().SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Both cases use the label P, so entries of the first would be counted in the second.
        Journal().clear();
        SceneObject& o = world.CreateObject(c.how);
        auto* probe = o.AddComponent<Probe>();
        // The object is live, so Awake has already run under the default label; only entries made
        // from here on begin with "P.".
        probe->label = "P";
        c.off(*probe);
        for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);
        // On and off with no frame between: the short time on must not leave a start queued for a
        // component that is off again.
        c.on(*probe);
        c.off(*probe);
        world.Frame(1.0f / 60.0f);
        EXPECT_EQ(IndexOf("P.Start"), -1) << "off again before the frame";
        c.on(*probe);
        EXPECT_EQ(IndexOf("P.Start"), -1) << "start waits for the next frame";
        world.Frame(1.0f / 60.0f);
        // The second frame shows that Start does not repeat, and brings the updates to 2.
        world.Frame(1.0f / 60.0f);
        EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "P.Start"), 1);
        EXPECT_LT(IndexOf("P.Start"), IndexOf("P.Update"));
        EXPECT_EQ(probe->updates, 2);
    }
}

struct StepCase {
    // Expected steps are the total game time over a 0.02 s step: 60 frames of 1/60 s make 1 s and
    // 50 steps, and 10 frames of 0.01 s make 0.1 s and 5 steps, one every other frame.
    float frameSeconds;
    int frames;
    std::uint64_t fixedSteps;
};

class FixedStepTest : public WorldTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedStepTest, NumberOfFixedStepsFollowsGameTime) {
    auto [dt, frames, steps] = GetParam();
    SceneObject& o = world.CreateObject("o");
    auto* probe = o.AddComponent<Probe>();
    for (int i = 0; i < frames; ++i) world.Frame(dt);
    EXPECT_EQ(world.Time().fixedStepCount, steps);
    // An upper bound only: the probe must not see more steps than the world counted, but the exact
    // number is asserted on the world's own clock.
    EXPECT_LE(static_cast<std::uint64_t>(probe->fixedSteps), steps);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FixedStepTest,
                         ::testing::Values(StepCase{1.0f / 60.0f, 60, 50}, StepCase{0.02f, 10, 10},
                                           StepCase{0.01f, 10, 5}, StepCase{1.0f / 30.0f, 3, 5},
                                           // a long frame is clamped to 1/3 s: 16 steps, then 17
                                           StepCase{2.0f, 2, 33}),
                         [](const auto& info) {
                             // The index keeps names apart when step counts repeat: two cases
                             // expect 5 steps and become case2_5steps and case3_5steps.
                             return "case" + std::to_string(info.index) + "_" +
                                    std::to_string(info.param.fixedSteps) + "steps";
                         });

// Frame passes visit only the types that override their handler; an override inherited from
// a base counts.
struct OnlyUpdates : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
struct InheritsUpdate : OnlyUpdates {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};
// Checked at compile time. The empty handlers of Component itself must not count, or each type
// would be visited in each pass.
static_assert(FrameHandlersOf<Component>() == 0);
static_assert(FrameHandlersOf<OnlyUpdates>() == kHandlesUpdate);
// InheritsUpdate declares only FixedUpdate, so the update bit can come only from its base.
static_assert(FrameHandlersOf<InheritsUpdate>() == (kHandlesUpdate | kHandlesFixedUpdate));

TEST_F(WorldTest, EachFramePassReachesTheComponentsThatHandleItInOrder) {
    // These types are not part of the fixture's registration and must be registered before
    // AddComponent.
    TypeRegistry::Get().Register<OnlyUpdates>("OnlyUpdates");
    TypeRegistry::Get().Register<InheritsUpdate>("InheritsUpdate");
    SceneObject& o = world.CreateObject("o");
    auto* updater = o.AddComponent<OnlyUpdates>();
    auto* both = o.AddComponent<InheritsUpdate>();
    auto* probe = o.AddComponent<Probe>();
    world.Frame(0.02f);
    world.Frame(0.02f);
    EXPECT_EQ(updater->updates, 2);
    EXPECT_EQ(both->updates, 2);
    EXPECT_EQ(both->steps, 2);
    // A disabled component leaves every pass; enabled again, it is back in its place.
    both->SetEnabled(false);
    world.Frame(0.02f);
    both->SetEnabled(true);
    world.Frame(0.02f);
    // Four frames ran and it was disabled for the third: 2 + 0 + 1 = 3. A frame of 0.02 s holds
    // one fixed step, so its steps come to the same number, while the others reach 4.
    EXPECT_EQ(both->updates, 3);
    EXPECT_EQ(both->steps, 3);
    EXPECT_EQ(updater->updates, 4);
    EXPECT_EQ(probe->updates, 4);
}

// A component type nobody registered is a programming error that says so, not a nameless type.
TEST_F(WorldTest, AddingAnUnregisteredComponentTypeFailsLoudly) {
    struct NeverRegistered : Component {};
    SceneObject& o = world.CreateObject("O");
    EXPECT_THROW((void)o.AddComponent<NeverRegistered>(), std::logic_error);
    // The failure must come before the object is changed, leaving no half-added component behind.
    EXPECT_TRUE(o.Components().empty());
}

TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrameAndTheObjectIsInactiveAtOnce) {
    SceneObject& o = world.CreateObject("doomed");
    o.AddComponent<Probe>()->label = "d";
    world.CreateObject("child", &o.GetTransform());
    Ref<SceneObject> ref = o.SelfRef();
    world.Frame(0.02f);
    EXPECT_EQ(world.ObjectCount(), 2u);

    // Switches the object off within the call, which runs OnDisable; OnDestroy and the removal
    // wait for the next frame.
    world.Destroy(o);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    EXPECT_FALSE(o.ActiveInHierarchy());
    EXPECT_GE(IndexOf("d.OnDisable"), 0);
    EXPECT_EQ(IndexOf("d.OnDestroy"), -1);
    world.Frame(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_GE(IndexOf("d.OnDestroy"), 0);
    EXPECT_EQ(world.ObjectCount(), 0u) << "children go with their parent";
}

TEST_F(WorldTest, DeactivationStopsRoutinesButNotTimedCalls) {
    SceneObject& o = world.CreateObject("o");
    auto* probe = o.AddComponent<Probe>();
    int fixed = 0, frames = 0;
    probe->StartRoutine(probe->CountFixedSteps(&fixed));
    probe->StartRoutine(probe->CountFrames(&frames));
    EXPECT_EQ(fixed, 1) << "a routine runs at once up to its first wait";
    // Due at 0.1 s, but only 0.06 s pass before the object is switched off, so the call falls due
    // while it is inactive.
    probe->Invoke("Ping", 0.1f);
    for (int i = 0; i < 3; ++i) world.Frame(0.02f);
    EXPECT_EQ(fixed, 4) << "resumed once per fixed step";
    EXPECT_EQ(frames, 4) << "resumed once per frame";

    o.SetActive(false);
    for (int i = 0; i < 5; ++i) world.Frame(0.02f);
    EXPECT_EQ(fixed, 4);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(probe->calls, 1) << "the timed call still ran on the inactive object";
    o.SetActive(true);
    world.Frame(0.02f);
    // The stopped routine is gone for good, not paused; counting again would take a new
    // StartRoutine.
    EXPECT_EQ(fixed, 4) << "reactivation does not resume a stopped routine";
}

TEST_F(WorldTest, TimedCallsRunAtTheirOwnTimesAndZeroDelayWaitsForTheNextFrame) {
    SceneObject& o = world.CreateObject("o");
    auto* probe = o.AddComponent<Probe>();
    world.Frame(0.02f);
    probe->Invoke("Ping", 0.0f);
    // Scheduled together with the zero-delay call. Frames of 0.02 s bring the time to 0.02, 0.04
    // and 0.06, so this one first becomes due in the third.
    probe->Invoke("Ping", 0.05f);
    EXPECT_TRUE(probe->IsInvoking("Ping"));
    world.Frame(0.02f);
    EXPECT_EQ(probe->calls, 1);
    world.Frame(0.02f);
    EXPECT_EQ(probe->calls, 1);
    world.Frame(0.02f);  // 0.06 s after scheduling
    EXPECT_EQ(probe->calls, 2);

    probe->Invoke("Ping", 0.02f);
    probe->CancelInvoke("Ping");
    // The frame is longer than the cancelled delay, so a call still pending would have run.
    world.Frame(0.05f);
    EXPECT_EQ(probe->calls, 2);

    // Must exist before the bad call, as it collects the errors logged from here on.
    LogCapture log;
    probe->Invoke("NoSuchOperation", 0.0f);
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"Invoke: 'NoSuchOperation' is not an operation of Probe"});

    Ref<Component> ref = probe->SelfRef();
    // Due in the very frame that removes the component, so the pending call must neither run on
    // freed memory nor keep the component alive.
    probe->Invoke("Ping", 0.0f);
    world.Destroy(o);
    world.Frame(0.02f);
    world.Frame(0.02f);
    EXPECT_FALSE(ref) << "a timed call on a destroyed component is dropped";
}

TEST_F(WorldTest, SceneReloadDiscardsEverythingButKeptObjects) {
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(FixturePath("lifecycle.json"), &error)) << error;
    // LoadScene takes an index into this list, so the list has to be set before scene 0 can be
    // asked for.
    world.SetBuildList({FixturePath("lifecycle.json")});
    world.Frame(0.02f);
    Ref<SceneObject> a = world.Find("A")->SelfRef();
    Ref<SceneObject> kept = world.Find("Kept")->SelfRef();
    // Counts the first "Kept" too. The reload makes the whole scene again beside the survivor,
    // hence one more than before.
    std::size_t before = world.ObjectCount();

    world.LoadScene(0);
    EXPECT_TRUE(a) << "loading waits for the next frame";
    world.Frame(0.02f);
    EXPECT_FALSE(a);
    EXPECT_TRUE(kept);
    EXPECT_EQ(world.ActiveSceneIndex(), 0);
    // The reload brings a second "Kept"; the first survived.
    EXPECT_EQ(world.ObjectCount(), before + 1);
}

TEST_F(WorldTest, InstantiatedTemplatesPointAtTheirOwnCopies) {
    auto tmpl = AssetDatabase::Get().Load<Template>("templates/pair.json");
    SceneObject* first = world.Instantiate(*tmpl);
    SceneObject* second = world.Instantiate(*tmpl, Vector3(5, 0, 0), IdentityRotation());
    // Guards the dereferences below; the test stops here if either copy failed.
    ASSERT_TRUE(first && second);
    auto* p1 = first->GetComponent<Probe>();
    auto* p2 = second->GetComponent<Probe>();
    Transform* c1 = first->GetTransform().Find("Child");
    Transform* c2 = second->GetTransform().Find("Child");
    ASSERT_TRUE(c1 && c2);
    // Each reference must lead to the child of its own copy. If references were kept as first
    // resolved, p2 would point into the first copy.
    EXPECT_EQ(p1->other.Get(), &c1->Object());
    EXPECT_EQ(p2->other.Get(), &c2->Object());
    EXPECT_EQ(p2->otherTransform.Get(), c2);
    // The reference also works upwards, from a child to the root that contains it.
    EXPECT_EQ(c2->Object().GetComponent<Probe>()->other.Get(), second);
    EXPECT_EQ(c2->Object().Tag(), "Inner");
    // Only the root was given a position; the child has x = 5 in the world through its parent.
    EXPECT_FLOAT_EQ(c2->Position().x, 5.0f);
}

TEST_F(WorldTest, TransformsReparentKeepingWorldOrLocalPose) {
    SceneObject& parent = world.CreateObject("parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetRotation(AngleAxis(90, kUp));
    SceneObject& child = world.CreateObject("child");
    child.GetTransform().SetPosition({0, 0, 1});

    // True keeps the world pose, so the local pose is recomputed and the child stays at (0,0,1)
    // although the parent is moved and turned.
    child.GetTransform().SetParent(&parent.GetTransform(), true);
    EXPECT_NEAR(glm::length(child.GetTransform().Position() - Vector3(0, 0, 1)), 0.0f, 1e-5f);
    // Detaching keeps the world pose as well, so the child's own values are (0,0,1) again. The
    // next call, with false, takes them over as local ones: turned to (1,0,0) and moved by 10,
    // they give (11,0,0).
    child.GetTransform().DetachFromParent();
    child.GetTransform().SetParent(&parent.GetTransform(), false);
    // Local (0,0,1) under a parent yawed right is one unit to the parent's right.
    EXPECT_NEAR(glm::length(child.GetTransform().Position() - Vector3(11, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(parent.GetTransform().Forward() - kRight), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace sr::test
