// Handlers that change the world while the world is calling them: activation, destroys,
// re-parenting and new components in the middle of a pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/prefs.h"
#include "probe.h"

namespace sr::test {
namespace {

// A probe whose handlers run a test-supplied action after journalling.
class Meddler : public Probe {
  public:
    // Each may stay empty, in which case the handler only journals. The wrappers test them first
    // because calling an empty std::function throws.
    std::function<void(Meddler&)> onAwake, onDisable, onDestroy, onCall;
    void Awake() override {
        // Journalled before the action runs, so the entry is there even when the action
        // deactivates or destroys the object.
        Probe::Awake();
        if (onAwake) onAwake(*this);
    }
    void OnDisable() override {
        Probe::OnDisable();
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Probe::OnDestroy();
        if (onDestroy) onDestroy(*this);
    }
    void Call() {
        if (onCall) onCall(*this);
    }
};

// Set before a Meddler wakes, so its Awake can act.
std::function<void(Meddler&)>& NextAwake() {
    // One slot shared by all tests. Adding a component to a live object wakes it before
    // AddComponent returns, so setting onAwake on the returned pointer would come too late.
    static std::function<void(Meddler&)> next;
    return next;
}

class WakingMeddler : public Meddler {
  public:
    // Label and action are set in the constructor, ahead of Awake, so even the first entry reads
    // "m.Awake". The action is a copy: changing the slot later does not affect a component already
    // built.
    WakingMeddler() {
        label = "m";
        onAwake = NextAwake();
    }
};

class WorldHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterProbeTypes();
        auto& r = TypeRegistry::Get();
        r.Register<Meddler>("Meddler",
                            [](TypeBuilder<Meddler>& t) { t.Call("Call", &Meddler::Call); });
        r.Inherit<Meddler, Probe>();
        r.Register<WakingMeddler>("WakingMeddler");
        r.Inherit<WakingMeddler, Meddler>();
        Prefs::OpenInMemory();
        AssetDatabase::Get().SetContentRoot(FixturePath("content"));
        Journal().clear();
        // The slot is static, so an action left by one test would run in the next test's Awake.
        NextAwake() = {};
    }
    void TearDown() override { NextAwake() = {}; }
    // Matches whole entries, label and handler together, as in "m.Awake".
    static int Count(const std::string& entry) {
        return static_cast<int>(std::count(Journal().begin(), Journal().end(), entry));
    }
    World world;
};

// --- an Awake that hides or destroys its own object

enum class WakeBy { ActivatingParent, ActivatingItself, AddingToLiveObject };
enum class AwakeDoes { Deactivate, Destroy };
struct HideCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    WakeBy wake;
    AwakeDoes action;
};

class AwakeHidesItsObjectTest : public WorldHandlerTest,
                                public ::testing::WithParamInterface<HideCase> {};

TEST_P(AwakeHidesItsObjectTest, NoEnableOnAnInactiveObjectAndEnableDisablePair) {
    const HideCase& hc = GetParam();
    // The action is captured by value, because the function is stored in a static slot and copied
    // into the component.
    NextAwake() = [action = hc.action](Meddler& m) {
        if (action == AwakeDoes::Deactivate)
            m.Object().SetActive(false);
        else
            m.GetWorld().Destroy(m.Object());
    };
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& o = world.CreateObject("o", &parent.GetTransform());
    // Taken before anything wakes. In the Destroy cases the object is gone after the first frame,
    // and only this reference can tell.
    Ref<SceneObject> ref = o.SelfRef();
    switch (hc.wake) {
        case WakeBy::ActivatingParent:
            parent.SetActive(false);
            // Added while the parent is off, so Awake is held back until the activation below and
            // runs in the middle of it.
            o.AddComponent<WakingMeddler>();
            parent.SetActive(true);
            break;
        case WakeBy::ActivatingItself:
            o.SetActive(false);
            o.AddComponent<WakingMeddler>();
            o.SetActive(true);
            break;
        case WakeBy::AddingToLiveObject:
            // The object is already active, so Awake runs inside this call, and the handler hides
            // the object before the component is even returned.
            o.AddComponent<WakingMeddler>();
            break;
    }
    EXPECT_EQ(Count("m.Awake"), 1);
    EXPECT_EQ(Count("m.OnEnable"), 0) << "its object is no longer active";
    world.Frame(0.02f);
    // After a Deactivate the object still exists and is switched on normally here. After a Destroy
    // the reference is empty and this is skipped.
    if (ref) ref->SetActive(true);
    world.Frame(0.02f);
    world.Destroy(parent);
    world.Frame(0.02f);
    // Compares the two counts instead of fixing a number: a destroyed object may have zero of
    // each, while a reactivated one must get a disable for its enable when the parent is
    // destroyed.
    EXPECT_EQ(Count("m.OnEnable"), Count("m.OnDisable"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AwakeHidesItsObjectTest,
    ::testing::Values(HideCase{"parent_on_self_off", WakeBy::ActivatingParent,
                               AwakeDoes::Deactivate},
                      HideCase{"parent_on_self_gone", WakeBy::ActivatingParent, AwakeDoes::Destroy},
                      HideCase{"self_on_self_off", WakeBy::ActivatingItself, AwakeDoes::Deactivate},
                      HideCase{"self_on_self_gone", WakeBy::ActivatingItself, AwakeDoes::Destroy},
                      HideCase{"added_self_off", WakeBy::AddingToLiveObject, AwakeDoes::Deactivate},
                      HideCase{"added_self_gone", WakeBy::AddingToLiveObject, AwakeDoes::Destroy}),
    [](const auto& info) { return std::string(info.param.name); });

// --- components added while their object is being destroyed

TEST_F(WorldHandlerTest, ComponentsAddedByDisableAndDestroyHandlersDoNotBreakTheDestroy) {
    for (bool unload : {false, true}) {
        SCOPED_TRACE(unload ? "scene unload" : "destroy");
        Journal().clear();
        SceneObject& o = world.CreateObject("o");
        auto add = [](Meddler& m) {
            // Eight additions per handler call can make component storage grow while the destroy
            // is walking it, which would break a walk that held on to iterators or references.
            for (int i = 0; i < 8; ++i) m.Object().AddComponent<Probe>()->label = "late";
        };
        for (const char* label : {"a", "b"}) {
            auto* m = o.AddComponent<Meddler>();
            m->label = label;
            m->onDisable = add;
            m->onDestroy = add;
        }
        Ref<SceneObject> ref = o.SelfRef();
        world.Frame(0.02f);
        if (unload) {
            std::string error;
            // Loading unloads the old scene within the call, so the checks need no frame. The
            // Destroy branch is deferred and has to run one.
            ASSERT_TRUE(world.LoadSceneNow(FixturePath("lifecycle.json"), &error)) << error;
        } else {
            world.Destroy(o);
            world.Frame(0.02f);
        }
        EXPECT_FALSE(ref);
        EXPECT_EQ(Count("a.OnDestroy"), 1);
        EXPECT_EQ(Count("b.OnDestroy"), 1);
        EXPECT_EQ(Count("late.Awake"), 0) << "a dying object wakes nothing";
    }
}

// --- objects moved out of a dying hierarchy

enum class MoveIn { DisableOnDestroy, DestroyHandler, GameplayBeforeFrameEnd, DisableOnUnload };
struct MoveCase {
    const char* name;
    MoveIn when;
};

class MovedOutOfDoomedTreeTest : public WorldHandlerTest,
                                 public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovedOutOfDoomedTreeTest, ChildGoesWithItsTreeAndLeavesNoStaleLink) {
    const MoveCase& mc = GetParam();
    SceneObject& holder = world.CreateObject("holder");
    // Keeps the holder through the unload case. The child belongs to the old scene and must still
    // go, even though it is hung under an object that stays.
    world.DontDestroyOnLoad(holder);
    Ref<SceneObject> holderRef = holder.SelfRef();
    SceneObject& doomed = world.CreateObject("doomed");
    SceneObject& child = world.CreateObject("child", &doomed.GetTransform());
    auto* m = child.AddComponent<Meddler>();
    m->label = "child";
    // Keeps the world pose while re-parenting. The holder is captured by reference and has to
    // outlive the handler, which it does: it is destroyed only at the end of the test.
    auto moveOut = [&holder](Meddler& self) {
        self.GetTransform().SetParent(&holder.GetTransform(), true);
    };
    // The same handler serves both cases; they differ in whether Destroy or a scene load triggers
    // the disable.
    if (mc.when == MoveIn::DisableOnDestroy || mc.when == MoveIn::DisableOnUnload)
        m->onDisable = moveOut;
    if (mc.when == MoveIn::DestroyHandler) m->onDestroy = moveOut;
    Ref<SceneObject> childRef = child.SelfRef();
    world.Frame(0.02f);

    if (mc.when == MoveIn::DisableOnUnload) {
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(FixturePath("lifecycle.json"), &error)) << error;
    } else {
        world.Destroy(doomed);
        // Destroy has only marked the tree at this point, so m is still valid and the child can be
        // moved before the frame that removes it.
        if (mc.when == MoveIn::GameplayBeforeFrameEnd) moveOut(*m);
        world.Frame(0.02f);
    }
    EXPECT_FALSE(childRef) << "destroyed with the tree it was in";
    EXPECT_EQ(Count("child.OnDestroy"), 1);
    ASSERT_TRUE(holderRef);
    // A link left behind would point at freed memory, so the list must be empty and not merely
    // hold a dead entry.
    EXPECT_TRUE(holder.GetTransform().Children().empty());
    // The holder's hierarchy is still walkable.
    EXPECT_EQ(holder.GetComponentsInChildren<Probe>(true).size(), 0u);
    // Destroying the holder walks its children once more, which would touch the moved child again
    // if it were still linked.
    world.Destroy(holder);
    world.Frame(0.02f);
    EXPECT_FALSE(holderRef);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovedOutOfDoomedTreeTest,
    ::testing::Values(MoveCase{"in_disable", MoveIn::DisableOnDestroy},
                      MoveCase{"in_destroy", MoveIn::DestroyHandler},
                      MoveCase{"before_frame_end", MoveIn::GameplayBeforeFrameEnd},
                      MoveCase{"in_disable_on_unload", MoveIn::DisableOnUnload}),
    [](const auto& info) { return std::string(info.param.name); });

// --- timed calls cancelled by an earlier call of the same pass

TEST_F(WorldHandlerTest, TimedCallCancelledByAnEarlierCallOfTheSamePassDoesNotRun) {
    SceneObject& o = world.CreateObject("o");
    auto* canceller = o.AddComponent<Meddler>();
    auto* target = o.AddComponent<Probe>();
    // Runs from inside the pass that is working through the due calls, so the cancel has to reach
    // a call that is already due.
    canceller->onCall = [target](Meddler&) { target->CancelInvoke("Ping"); };
    world.Frame(0.02f);
    canceller->Invoke("Call", 0.01f);
    target->Invoke("Ping", 0.02f);
    EXPECT_TRUE(target->IsInvoking("Ping"));
    // One 0.05 s frame passes both due times, 0.01 and 0.02, so both calls fall in the same pass
    // and the earlier one cancels the later.
    world.Frame(0.05f);
    EXPECT_EQ(target->calls, 0) << "cancelled before its turn came";
    EXPECT_FALSE(target->IsInvoking("Ping"));
}

TEST_F(WorldHandlerTest, ObjectsMadeWhileASceneUnloadsGoWithIt) {
    SceneObject& o = world.CreateObject("old");
    auto* m = o.AddComponent<Meddler>();
    // The object is born after the unload has begun, so a list of objects fixed at the start would
    // miss it and leave it in the new scene.
    m->onDestroy = [](Meddler& self) { self.GetWorld().CreateObject("made while unloading"); };
    world.Frame(0.02f);
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(FixturePath("lifecycle.json"), &error)) << error;
    world.Frame(0.02f);
    EXPECT_EQ(world.Find("made while unloading"), nullptr);
    // Shows that the new scene's own objects were spared when the leftovers were removed.
    EXPECT_NE(world.Find("A"), nullptr);
}

TEST_F(WorldHandlerTest, StopAllRoutinesDuringARoutinesFirstStepStopsIt) {
    SceneObject& o = world.CreateObject("o");
    auto* probe = o.AddComponent<Probe>();
    int steps = 0;
    // Pointers are passed as parameters because a coroutine copies its parameters into its frame,
    // whereas lambda captures stay in the lambda object.
    auto routine = [](Probe* p, int* n) -> Routine {
        for (;;) {
            ++*n;
            // Reached while StartRoutine is still running the first step, so the stop must also
            // cover a routine that has not yet come to its first wait.
            p->StopAllRoutines();
            co_await NextFrame{};
        }
    };
    probe->StartRoutine(routine(probe, &steps));
    for (int i = 0; i < 3; ++i) world.Frame(0.02f);
    // The single step is the one made by StartRoutine. Had the stop missed the routine, three
    // frames would have brought it to 4.
    EXPECT_EQ(steps, 1);
}

// --- components leaving the per-frame pass and coming back

class Ticker : public Component {
  public:
    std::string label;
    std::function<void(Ticker&)> onUpdate;
    void Update() override {
        // The bare label is pushed before the action, so a ticker that leaves from its own handler
        // still appears in that frame's list.
        Journal().push_back(label);
        if (onUpdate) onUpdate(*this);
    }
};

TEST_F(WorldHandlerTest, UpdateLeftAndWantedAgainKeepsTheExecutionOrder) {
    TypeRegistry::Get().Register<Ticker>("Ticker");
    std::vector<Ticker*> t;
    for (const char* label : {"a", "b", "c"}) {
        // All are of one type, so only the order of creation decides the order of their updates.
        t.push_back(world.CreateObject(label).AddComponent<Ticker>());
        t.back()->label = label;
    }
    // Returns a copy of the journal for exactly one frame, unaffected by the clear in the next
    // call.
    auto frame = [this] {
        Journal().clear();
        world.Frame(0.02f);
        return Journal();
    };
    using Labels = std::vector<std::string>;
    EXPECT_EQ(frame(), (Labels{"a", "b", "c"}));
    t[1]->SetUpdateWanted(false);
    EXPECT_EQ(frame(), (Labels{"a", "c"}));
    EXPECT_EQ(frame(), (Labels{"a", "c"}));
    t[1]->SetUpdateWanted(true);
    // Back between a and c, not at the end: returning restores the old place.
    EXPECT_EQ(frame(), (Labels{"a", "b", "c"}));
    // Out and back between two passes, and out from its own handler.
    t[2]->SetUpdateWanted(false);
    t[2]->SetUpdateWanted(true);
    // Takes effect after the current call, so a is listed in the next frame and missing from the
    // one after.
    t[0]->onUpdate = [](Ticker& self) { self.SetUpdateWanted(false); };
    EXPECT_EQ(frame(), (Labels{"a", "b", "c"}));
    EXPECT_EQ(frame(), (Labels{"b", "c"}));
    // Called back by another handler during the pass: from the next pass on.
    t[2]->onUpdate = [&t](Ticker&) { t[0]->SetUpdateWanted(true); };
    // c asks for a after a's place in the order has passed, so this pass still shows b and c only.
    EXPECT_EQ(frame(), (Labels{"b", "c"}));
    // Left set, this handler would take a out again on its next update.
    t[0]->onUpdate = {};
    t[2]->onUpdate = {};
    EXPECT_EQ(frame(), (Labels{"a", "b", "c"}));
    // A new component that leaves before its first pass; a destroyed one waiting to come back.
    Ticker* late = world.CreateObject("d").AddComponent<Ticker>();
    late->label = "d";
    // Withdrawn before any pass has seen it, so it must not slip in as a new component.
    late->SetUpdateWanted(false);
    EXPECT_EQ(frame(), (Labels{"a", "b", "c"}));
    late->SetUpdateWanted(true);
    t[1]->SetUpdateWanted(false);
    EXPECT_EQ(frame(), (Labels{"a", "c", "d"}));
    t[1]->SetUpdateWanted(true);
    // b has asked to come back but is inactive from this call on, so the coming pass must skip it
    // although the object still exists.
    world.Destroy(t[1]->Object());
    EXPECT_EQ(frame(), (Labels{"a", "c", "d"}));
}

}  // namespace
}  // namespace sr::test
