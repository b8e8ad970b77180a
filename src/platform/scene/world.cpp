// The world: object ownership, activation and the lifecycle handlers, the frame loop, timed
// calls, routines and deferred destroys.
//
// [SECTION] Construction              - ownership and teardown
// [SECTION] Objects                   - creation, going live, queries
// [SECTION] Activation                - wake and enable in execution order; enable and active
// [SECTION] Destroys                  - deferred to the end of the frame
// [SECTION] Timed calls and routines
// [SECTION] The frame                 - starts, fixed steps, per-frame passes, pause and quit
// [SECTION] Contact handlers          - trigger and collision enters from physics
// [SECTION] Scenes                    - the build list, loads and unloads
#include <algorithm>

#include "platform/log.h"
#include "platform/scene.h"

namespace sr {
namespace {

// Drives objects and components from creation to release on one frame clock. Going live sets the
// flags of a whole tree, then wakes and enables its components in execution order; woken
// components queue until a merge puts them in the sorted pass lists and RunStarts calls Start.
// Destroying marks and disables first, and RunDestroys frees later, because the lists hold raw
// pointers that must be swept before their targets go. Handlers can call back into the world, so
// the loops around them work on references, copies or indexes.
constexpr double kTimeEpsilon = 1e-7;

// The lower executionOrder goes first and the sequence breaks ties, so order -10 with sequence 7
// comes before order 0 with sequence 3, while two components of order 0 go by sequence.
bool ExecutionBefore(const Component* a, const Component* b, std::uint64_t sa, std::uint64_t sb) {
    int oa = a->Type().executionOrder, ob = b->Type().executionOrder;
    return oa != ob ? oa < ob : sa < sb;
}

// Sets no flag: it only lists the object and its descendants, each parent before its children.
// Both Destroy and DestroyNow take this list before any handler runs, so later re-parenting does
// not change what they cover.
void MarkLive(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* child : o.GetTransform().Children()) MarkLive(child->Object(), out);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Construction
// ---------------------------------------------------------------------------------------------

World::World() = default;

World::~World() {
    // Tear down without handlers: routines and timed calls first, then the objects.
    for (auto& system : systems_) system->WorldClosing(*this);
    routines_.clear();
    newRoutines_.clear();
    timedCalls_.clear();
    components_.clear();
    newComponents_.clear();
    updaters_.clear();
    returningUpdaters_.clear();
    fixedUpdaters_.clear();
    lateUpdaters_.clear();
    // Transforms link to each other by raw pointer. All links are cut before any object is freed,
    // so the order in which the objects go does not matter.
    for (auto& o : objects_) {
        o->transform_.parent_ = nullptr;
        o->transform_.children_.clear();
    }
    objects_.clear();
    systems_.clear();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Objects
// ---------------------------------------------------------------------------------------------

SceneObject& World::NewObject(std::string name) {
    // The object is owned from here on but not live: Find, ObjectCount and RootObjects pass over
    // it until GoLive.
    objects_.push_back(std::make_shared<SceneObject>(*this, std::move(name)));
    return *objects_.back();
}

// The parent is set before GoLive, which reads the parent's active state. The object has no
// components yet; those added afterwards wake inside AddComponent if the object is active.
SceneObject& World::CreateObject(std::string name, Transform* parent) {
    SceneObject& o = NewObject(std::move(name));
    if (parent) o.GetTransform().SetParent(parent, false);
    GoLive({&o});
    return o;
}

void World::GoLive(const std::vector<SceneObject*>& roots) {
    // One walk marks every object live and finds what activates; no handler runs before the
    // walk is over. Every root activates together so creation handlers run in execution order
    // across them.
    std::vector<Component*> activated;
    std::vector<std::pair<SceneObject*, bool>> stack;  // with its parent's active state
    for (SceneObject* root : roots) {
        Transform* parent = root->GetTransform().Parent();
        stack.emplace_back(root, parent ? parent->Object().activeInHierarchy_ : true);
        while (!stack.empty()) {
            auto [o, parentActive] = stack.back();
            stack.pop_back();
            o->live_ = true;
            bool now = o->activeSelf_ && parentActive && !o->destroyed_;
            o->activeInHierarchy_ = now;
            if (now)
                for (auto& c : o->components_) activated.push_back(c.get());
            auto& children = o->GetTransform().Children();
            // Pushed in reverse so that they pop in child order: for children A and B, B is pushed
            // first, and A with its whole subtree is visited before B.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.emplace_back(&(*it)->Object(), now);
        }
    }
    // Components that came through OnComponentAdded have a number already and keep it, so their
    // order stays that of adding; zero means none was given.
    for (Component* c : activated)
        if (c->sequence_ == 0) c->sequence_ = ++sequence_;
    ActivateInOrder(activated);
}

// Drops the objects from index mark onward that never went live, without running a handler.
// Objects that did go live in that range stay. The mark must still lie within objects_.
void World::DiscardUnbornSince(std::size_t mark) {
    for (std::size_t i = mark; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (o->live_) continue;
        // The parent may be a live object that stays, so it must not keep a pointer to this child.
        if (Transform* p = o->transform_.parent_) {
            auto& siblings = p->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform_),
                           siblings.end());
        }
        o->transform_.parent_ = nullptr;
        o->transform_.children_.clear();
        o->destroyed_ = true;
        o->pendingFree_ = true;
    }
    // Has to come before the erase below, since the test reads the owner through the transform.
    std::erase_if(movedTransforms_, [](Transform* t) { return t->owner_->pendingFree_; });
    auto first = objects_.begin() + static_cast<std::ptrdiff_t>(mark);
    objects_.erase(std::remove_if(first, objects_.end(),
                                  [](const std::shared_ptr<SceneObject>& o) { return !o->live_; }),
                   objects_.end());
}

// Scans in creation order and returns the first match, so of two active objects with the same name
// the older one wins. Inactive objects are not found; no match gives null.
SceneObject* World::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->live_ && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

// Inactive objects count. A destroyed one stops counting as soon as it is marked, though its
// memory stays until the sweep.
std::size_t World::ObjectCount() const {
    std::size_t n = 0;
    for (auto& o : objects_)
        if (o->live_ && !o->destroyed_) ++n;
    return n;
}

std::vector<SceneObject*> World::RootObjects() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->live_ && !o->destroyed_ && !o->transform_.parent_) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Activation
// ---------------------------------------------------------------------------------------------

void World::OnComponentAdded(Component& c) {
    // Numbered when added, even on an object that is not live yet, so ties follow the order of
    // adding and not of waking. For such an object GoLive does the waking later.
    c.sequence_ = ++sequence_;
    SceneObject& o = *c.object_;
    if (o.live_) WakeAndEnable(c);
}

void World::WakeComponent(Component& c) {
    // Set before Awake, so that a handler which enables or activates this component again cannot
    // wake it twice. Queuing also comes first, and the start queue holds a reference because the
    // component may be gone by the time RunStarts reads it.
    c.awoken_ = true;
    newComponents_.push_back(&c);
    pendingStarts_.push_back(c.SelfRef());
    c.Awake();
}

void World::EnableComponent(Component& c) {
    c.enabledCalled_ = true;
    // RunStarts took this component off the queue because it was inactive or disabled. Enabling
    // queues it again, so that it still gets its Start.
    if (c.startWaits_) {
        c.startWaits_ = false;
        pendingStarts_.push_back(c.SelfRef());
    }
    c.OnEnable();
}

void World::DisableComponent(Component& c) {
    // Pairs each OnDisable with an earlier OnEnable. Disabling, deactivating and destroying all
    // come through here, and clearing the flag before the handler keeps them from calling it
    // twice.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

// Can be called repeatedly, as a flag guards each step. A disabled component on an active object
// still gets Awake; its OnEnable waits until it is enabled.
void World::WakeAndEnable(Component& c) {
    if (c.destroyed_ || !c.object_->activeInHierarchy_) return;
    if (!c.awoken_) WakeComponent(c);
    // Awake may have deactivated or destroyed its own object: no enable then.
    if (c.enabled_ && !c.enabledCalled_ && !c.destroyed_ && c.object_->activeInHierarchy_)
        EnableComponent(c);
}

void World::ActivateInOrder(std::vector<Component*>& components) {
    auto before = [](Component* a, Component* b) {
        return ExecutionBefore(a, b, a->sequence_, b->sequence_);
    };
    // Most activations come in order already (one type order, creation order).
    if (!std::is_sorted(components.begin(), components.end(), before))
        std::stable_sort(components.begin(), components.end(), before);
    // Creation handlers may destroy or deactivate others: hold references and re-check.
    std::vector<Ref<Component>> refs;
    refs.reserve(components.size());
    for (Component* c : components) refs.push_back(c->SelfRef());
    for (auto& r : refs)
        if (Component* c = r.Get()) WakeAndEnable(*c);
}

void World::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    // On an inactive or unborn object only the flag changes; WakeAndEnable reads it when the
    // object becomes active.
    if (c.destroyed_ || !c.object_->live_ || !c.object_->activeInHierarchy_) return;
    if (enabled)
        WakeAndEnable(c);
    else
        DisableComponent(c);
}

void World::ObjectLayerChanged(SceneObject& object) {
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->ObjectLayerChanged(*this, object);
}

void World::SetObjectActive(SceneObject& object, bool active) {
    object.activeSelf_ = active;
    // Before going live only the object's own flag is recorded, and GoLive works out the rest.
    if (!object.live_) return;
    Transform* parent = object.GetTransform().Parent();
    bool parentActive = parent ? parent->Object().activeInHierarchy_ : true;

    std::vector<Component*> turnedOn, turnedOff;
    std::vector<std::pair<SceneObject*, bool>> stack{{&object, parentActive}};
    while (!stack.empty()) {
        auto [o, pa] = stack.back();
        stack.pop_back();
        // An object is active only if it and all its ancestors are: a child with its own flag set
        // stays inactive under an inactive parent, and turns on with that parent without its own
        // flag changing.
        bool now = o->activeSelf_ && pa && !o->destroyed_ && o->live_;
        if (now != o->activeInHierarchy_) {
            o->activeInHierarchy_ = now;
            for (auto& c : o->components_) (now ? turnedOn : turnedOff).push_back(c.get());
        }
        for (Transform* child : o->GetTransform().Children())
            stack.push_back({&child->Object(), now});
    }
    // Runs after the walk, so handlers see the final state of the whole tree. Only turnedOn is
    // sorted; OnDisable goes in walk order, parent before child and later siblings first.
    for (Component* c : turnedOff) {
        ++c->routineEpoch_;  // deactivation stops routines, not timed calls
        DisableComponent(*c);
    }
    ActivateInOrder(turnedOn);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Destroys
// ---------------------------------------------------------------------------------------------

void World::Destroy(SceneObject& object) {
    if (object.destroyed_) return;
    std::vector<SceneObject*> all;
    MarkLive(object, all);
    // The whole tree is marked before any handler runs, so an OnDisable that looks at a relative
    // already sees it as destroyed.
    for (SceneObject* o : all) o->destroyed_ = true;
    if (!object.live_) return;
    // The object's own flag is passed unchanged. It is the destroyed_ mark that makes the walk
    // turn every object of the tree off.
    SetObjectActive(object, object.activeSelf_);  // inactive at once
    // Every object marked here goes at the end of the frame, even one re-parented out of this
    // tree meanwhile; otherwise it would stay destroyed but never freed.
    for (SceneObject* o : all) pendingDestroys_.push_back(o->SelfRef());
}

void World::Destroy(Component& component) {
    if (component.destroyed_) return;
    component.destroyed_ = true;
    sweepDue_ = true;
    ++component.routineEpoch_;
    DisableComponent(component);
    // OnDisable has run by now if it was due, but OnDestroy and the removal from the object wait
    // for RunDestroys, so a pass that still lists this component does not hold a dangling pointer.
    pendingComponentDestroys_.push_back(component.SelfRef());
}

void World::DontDestroyOnLoad(SceneObject& object) {
    // The flag goes on the root because UnloadScene looks at roots only; keeping a child therefore
    // keeps its whole tree.
    object.GetTransform().Root().Object().keepAcrossLoads_ = true;
}

void World::DestroyNow(SceneObject& object) {
    if (object.pendingFree_) return;  // went with an ancestor
    std::vector<SceneObject*> all;
    MarkLive(object, all);
    for (SceneObject* o : all) {
        o->destroyed_ = true;
        o->pendingFree_ = true;
        sweepDue_ = true;
        // A tree that came through Destroy is inactive already. This block serves objects that get
        // here still active, such as the roots UnloadScene passes straight in.
        if (o->activeInHierarchy_) {
            o->activeInHierarchy_ = false;
            // A copy: handlers may add components to the object.
            auto components = o->components_;
            for (auto& c : components) {
                ++c->routineEpoch_;
                DisableComponent(*c);
            }
        }
    }
    // A second pass, so that the OnDisable calls for the whole tree come before its first
    // OnDestroy.
    for (SceneObject* o : all) {
        auto components = o->components_;
        for (auto& c : components) {
            // A component destroyed on its own beforehand is in pendingComponentDestroys_, and
            // RunDestroys calls its OnDestroy; calling it here as well would run it twice. One
            // that never woke gets no OnDestroy.
            bool wasAwake = c->awoken_ && !c->destroyed_;
            c->destroyed_ = true;
            if (wasAwake) c->OnDestroy();
        }
    }
    // Handlers may have re-parented: unlink every freed object from a parent that stays, and
    // take along objects moved under a freed one, so no live transform points at freed memory.
    for (SceneObject* o : all) {
        Transform* p = o->transform_.parent_;
        if (p && !p->owner_->pendingFree_) {
            auto& siblings = p->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform_),
                           siblings.end());
            o->transform_.parent_ = nullptr;
        }
        // A copy, because the nested DestroyNow runs handlers that can change the child list.
        auto children = o->transform_.children_;
        for (Transform* child : children)
            if (!child->owner_->pendingFree_) DestroyNow(*child->owner_);
    }
}

void World::RunDestroys() {
    // OnDestroy handlers may destroy more; keep going until nothing is pending.
    while (!pendingDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        std::vector<Ref<SceneObject>> objects;
        // Swapped out so that handlers can queue more destroys without disturbing this loop; the
        // next round picks those up.
        objects.swap(pendingDestroys_);
        for (auto& r : objects)
            if (SceneObject* o = r.Get()) DestroyNow(*o);
        std::vector<Ref<Component>> comps;
        comps.swap(pendingComponentDestroys_);
        for (auto& r : comps)
            if (Component* c = r.Get())
                if (c->awoken_) c->OnDestroy();
        // Drop every destroyed component from the lists before anything is freed.
        SweepDestroyed();
        for (auto& r : comps)
            if (Component* c = r.Get()) {
                auto& list = c->object_->components_;
                std::erase_if(list,
                              [c](const std::shared_ptr<Component>& p) { return p.get() == c; });
            }
    }
    // UnloadScene calls DestroyNow directly, so both queues can be empty here and the loop never
    // entered; this sweep then frees those objects.
    SweepDestroyed();
}

void World::SweepDestroyed() {
    // Nothing destroyed since the last sweep: the lists hold nothing to drop.
    if (!sweepDue_) return;
    sweepDue_ = false;
    auto destroyed = [](Component* c) { return c->destroyed_; };
    std::erase_if(components_, destroyed);
    std::erase_if(updaters_, destroyed);
    std::erase_if(fixedUpdaters_, destroyed);
    std::erase_if(lateUpdaters_, destroyed);
    std::erase_if(newComponents_, [](Component* c) { return c->destroyed_; });
    std::erase_if(returningUpdaters_, destroyed);
    std::erase_if(movedTransforms_, [](Transform* t) { return t->owner_->pendingFree_; });
    // Must be last: the tests above read through raw pointers into the objects and components that
    // are released here.
    std::erase_if(objects_, [](const std::shared_ptr<SceneObject>& o) { return o->pendingFree_; });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Timed calls and routines
// ---------------------------------------------------------------------------------------------

void World::Schedule(Component& component, std::string name, float delay) {
    if (!component.Type().FindOperation(name)) {
        Log::Error("Invoke: '" + name + "' is not an operation of " + component.Type().name);
        return;
    }
    // At time 2.0 a delay of 0.5 is due at 2.5, and a delay of -1 counts as 0 and is due at 2.0.
    // The frame number keeps even that one from running before the next frame.
    timedCalls_.push_back(TimedCall{component.SelfRef(), std::move(name),
                                    time_.time + std::max(0.0f, delay), time_.frameCount,
                                    ++sequence_});
}

// An empty name matches every call of the component. In dueCalls_ the target is emptied and the
// entry left in place, because RunTimedCalls is walking that list by index.
void World::Unschedule(const Component& component, std::string_view name) {
    auto matches = [&](const TimedCall& t) {
        return t.target.Get() == &component && (name.empty() || t.name == name);
    };
    std::erase_if(timedCalls_, matches);
    // A call already due in the running pass has not run yet: cancel it too.
    for (auto& t : dueCalls_)
        if (matches(t)) t.target.Reset();
}

// Looks in dueCalls_ too, so a call still to come in the running pass counts. The call now running
// does not, since its target was emptied before it began.
bool World::IsScheduled(const Component& component, std::string_view name) const {
    for (const auto* list : {&timedCalls_, &dueCalls_})
        for (auto& t : *list)
            if (t.target.Get() == &component && (name.empty() || t.name == name)) return true;
    return false;
}

void World::RunTimedCalls() {
    std::vector<TimedCall>& due = dueCalls_;
    std::erase_if(timedCalls_, [&](TimedCall& t) {
        if (!t.target) return true;
        // A call scheduled earlier in this same frame waits, whatever its delay. The epsilon lets
        // a call due at 2.5 run when summed frame times reach only 2.49999999.
        if (t.frameScheduled < time_.frameCount && t.due <= time_.time + kTimeEpsilon) {
            due.push_back(std::move(t));
            return true;
        }
        return false;
    });
    // One long frame can make several calls due: 1.2 runs before 1.4 whichever was scheduled
    // first, and equal times go in scheduling order.
    std::stable_sort(due.begin(), due.end(), [](const TimedCall& a, const TimedCall& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    // By index with a target emptied once run: calls may cancel later ones of this pass.
    for (std::size_t i = 0; i < due.size(); ++i) {
        Component* c = due[i].target.Get();
        due[i].target.Reset();
        // Only destruction stops a timed call here; a disabled component or an inactive object
        // still gets it.
        if (!c || c->destroyed_ || c->object_->destroyed_) continue;
        if (auto* op = c->Type().FindOperation(due[i].name)) (*op)(*c);
    }
    due.clear();
}

void World::AddRoutine(Component& component, Routine routine) {
    // The object has to be active, but the component's own enabled flag is not looked at, here or
    // in ResumeRoutines.
    if (component.destroyed_ || !component.object_->activeInHierarchy_) {
        Log::Error("StartRoutine: " + component.Type().name + " on '" + component.object_->name_ +
                   "' is inactive; the routine was not started");
        return;
    }
    // The epoch before the first step: a StopAllRoutines or deactivation during that step
    // stops this routine too.
    const std::uint64_t epoch = component.routineEpoch_;
    // The first step runs inside this call, and a routine that finishes in it is never stored.
    if (!routine.Resume()) return;
    if (component.routineEpoch_ != epoch) return;
    RunningRoutine r{component.SelfRef(), epoch, std::move(routine)};
    r.due = time_.time + r.routine.WaitSecondsValue();
    r.frameSuspended = time_.frameCount;
    r.fixedSuspended = time_.fixedStepCount;
    // Kept apart from routines_, because this can be called from a step that ResumeRoutines is
    // running, and growing that list would invalidate its loop.
    newRoutines_.push_back(std::move(r));
}

// Called with NextFixedStep it resumes only routines waiting for a fixed step; called with
// NextFrame it handles both frame waits and waits in seconds.
void World::ResumeRoutines(RoutineWait kind) {
    for (auto& r : newRoutines_) routines_.push_back(std::move(r));
    newRoutines_.clear();
    for (auto& r : routines_) {
        Component* owner = r.owner.Get();
        if (!owner || owner->destroyed_ || owner->routineEpoch_ != r.epoch ||
            !owner->object_->activeInHierarchy_) {
            // The emptied routine keeps its place until the erase after the loop, so the iteration
            // is not disturbed.
            r.routine = Routine();
            continue;
        }
        // A frame wait begun in frame 10 is ready in frame 11 at the earliest. A wait in seconds
        // has no such check, so one of zero seconds begun in Update can resume later in that same
        // frame.
        RoutineWait wait = r.routine.Wait();
        bool ready = false;
        if (kind == RoutineWait::NextFixedStep)
            ready = wait == RoutineWait::NextFixedStep && r.fixedSuspended < time_.fixedStepCount;
        else if (wait == RoutineWait::NextFrame)
            ready = r.frameSuspended < time_.frameCount;
        else if (wait == RoutineWait::Seconds)
            ready = r.due <= time_.time + kTimeEpsilon;
        if (!ready) continue;
        if (!r.routine.Resume()) {
            r.routine = Routine();
            continue;
        }
        // All three marks are renewed, since the next wait may be of another kind than the last.
        r.frameSuspended = time_.frameCount;
        r.fixedSuspended = time_.fixedStepCount;
        r.due = time_.time + r.routine.WaitSecondsValue();
    }
    std::erase_if(routines_, [](const RunningRoutine& r) { return r.routine.Done(); });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The frame
// ---------------------------------------------------------------------------------------------

void World::MergeNewComponents() {
    if (newComponents_.empty()) return;
    auto before = [](Component* a, Component* b) {
        return ExecutionBefore(a, b, a->sequence_, b->sequence_);
    };
    std::vector<Component*> batch;
    batch.reserve(newComponents_.size());
    for (Component* c : newComponents_)
        if (!c->inLists_) {
            c->inLists_ = true;
            batch.push_back(c);
        }
    newComponents_.clear();
    std::stable_sort(batch.begin(), batch.end(), before);
    // Each list keeps execution order; a pass over a handler's list visits only its types.
    auto merge = [&](std::vector<Component*>& list, std::uint32_t handler) {
        const std::size_t mid = list.size();
        for (Component* c : batch)
            if (handler == 0 || (c->Type().frameHandlers & handler)) list.push_back(c);
        // Only the batch was sorted; both halves are in order, so merging is enough. Orders 0, 0,
        // 5 joined by -1, 0 give -1, 0, 0, 0, 5, with the sequence settling the zeros.
        std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(mid),
                           list.end(), before);
    };
    merge(components_, 0);
    merge(fixedUpdaters_, kHandlesFixedUpdate);
    merge(lateUpdaters_, kHandlesLateUpdate);
    // Those that left the per-frame pass before their first one join it when wanted again.
    std::erase_if(batch, [](Component* c) {
        // Trims the batch itself, which the lists above had to see whole; that is why the merge
        // into updaters_ comes last and needs no handler filter.
        if (!(c->Type().frameHandlers & kHandlesUpdate)) return true;
        if (c->updateIdle_) return true;
        c->inUpdaters_ = true;
        return false;
    });
    merge(updaters_, 0);
}

void World::SetUpdateWanted(Component& c, bool wanted) {
    // May be called from inside an Update pass, so updaters_ is not touched here. Flags and
    // returningUpdaters_ record the wish, and MergeReturningUpdaters applies it before the next
    // pass.
    if (c.updateIdle_ == !wanted) return;
    c.updateIdle_ = !wanted;
    if (!wanted) {
        idleUpdaters_ = idleUpdaters_ || c.inUpdaters_;
        return;
    }
    // Still listed (it left and came back between two passes), or not merged yet.
    if (c.inUpdaters_ || !c.inLists_) return;
    if (c.Type().frameHandlers & kHandlesUpdate) returningUpdaters_.push_back(&c);
}

void World::MergeReturningUpdaters() {
    if (idleUpdaters_) {
        idleUpdaters_ = false;
        std::erase_if(updaters_, [](Component* c) {
            // One that left and came back between two passes is no longer idle, so it keeps its
            // place.
            if (!c->updateIdle_) return false;
            c->inUpdaters_ = false;
            return true;
        });
    }
    if (returningUpdaters_.empty()) return;
    auto before = [](Component* a, Component* b) {
        return ExecutionBefore(a, b, a->sequence_, b->sequence_);
    };
    const std::size_t mid = updaters_.size();
    // Leaving and returning twice before a merge lists a component twice; inUpdaters_ lets only
    // the first entry through.
    for (Component* c : returningUpdaters_)
        if (!c->destroyed_ && !c->updateIdle_ && !c->inUpdaters_) {
            c->inUpdaters_ = true;
            updaters_.push_back(c);
        }
    returningUpdaters_.clear();
    std::stable_sort(updaters_.begin() + static_cast<std::ptrdiff_t>(mid), updaters_.end(), before);
    std::inplace_merge(updaters_.begin(), updaters_.begin() + static_cast<std::ptrdiff_t>(mid),
                       updaters_.end(), before);
}

// Merges first and reads the length afterwards, so components waiting at that point take part.
// Each one is tested when its turn comes: if an earlier handler in the pass disables, deactivates
// or destroys it, it is skipped.
template <class Fn>
void World::ForEachRunning(const std::vector<Component*>& list, Fn&& fn) {
    MergeNewComponents();
    // Indexing: handlers may append new components, which wait for the next pass.
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (c->destroyed_ || !c->started_ || !c->enabled_ || !c->object_->activeInHierarchy_)
            continue;
        fn(*c);
    }
}

void World::RunStarts() {
    if (pendingStarts_.empty()) return;
    std::vector<Ref<Component>> pending;
    // Components woken by a Start handler go into the emptied queue and wait for the next
    // RunStarts.
    pending.swap(pendingStarts_);
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Ref<Component>& a, const Ref<Component>& b) {
                         Component* ca = a.Get();
                         Component* cb = b.Get();
                         // Empty references sort to the front and count as equal to each other,
                         // which keeps the ordering consistent as the sort requires.
                         if (!ca || !cb) return cb != nullptr && ca == nullptr;
                         return ExecutionBefore(ca, cb, ca->sequence_, cb->sequence_);
                     });
    for (auto& r : pending) {
        Component* c = r.Get();
        if (!c || c->destroyed_ || c->started_) continue;
        if (!c->IsActiveAndEnabled()) {
            // Starts when first enabled; until then it waits outside the queue, so a hidden
            // panel's components are not sorted again every frame.
            c->startWaits_ = true;
            continue;
        }
        // ForEachRunning skips components without this flag, so Start comes before the first
        // FixedUpdate, Update or LateUpdate, which can follow in the same frame.
        c->started_ = true;
        c->Start();
    }
}

void World::FixedStep() {
    ++time_.fixedStepCount;
    time_.inFixedStep = true;
    float frameDelta = time_.deltaTime;
    // Handlers that read deltaTime during a fixed step get the step's length; the frame's own
    // value is put back below for the passes that follow.
    time_.deltaTime = time_.fixedDeltaTime;
    ForEachRunning(fixedUpdaters_, [](Component& c) { c.FixedUpdate(); });
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->FixedStep(*this, time_.fixedDeltaTime);
    ResumeRoutines(RoutineWait::NextFixedStep);
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

void World::Frame(float frameSeconds) {
    ++time_.frameCount;
    // With a maximum of 0.1, a stall of 2 seconds counts as 0.1, which also limits how many fixed
    // steps the loop below has to catch up on. A negative value counts as 0.
    float unscaled = std::clamp(frameSeconds, 0.0f, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = unscaled;
    time_.unscaledTime += unscaled;
    // A time scale of 0 holds time still, so no new fixed step comes due, while Update still runs
    // with a deltaTime of 0.
    time_.deltaTime = unscaled * time_.timeScale;
    time_.time += time_.deltaTime;

    // Comes before RunStarts so that the components of a newly loaded scene get their Start in
    // this frame.
    ProcessPendingLoad();
    RunStarts();
    // With steps of 0.02, a fixedTime of 1.00 and a time of 1.05, this runs the steps for 1.02 and
    // 1.04 and leaves 1.06 to a later frame.
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + kTimeEpsilon) {
        time_.fixedTime += time_.fixedDeltaTime;
        FixedStep();
    }
    MergeNewComponents();
    MergeReturningUpdaters();
    ForEachRunning(updaters_, [](Component& c) {
        // An earlier Update in this pass may have switched this one off; it stays listed until the
        // next merge, so the flag is tested here.
        if (!c.updateIdle_) c.Update();
    });
    ResumeRoutines(RoutineWait::NextFrame);
    RunTimedCalls();
    ForEachRunning(lateUpdaters_, [](Component& c) { c.LateUpdate(); });
    // By index: a hook may attach another service.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render(*this);
    // After Render, so objects destroyed during the passes are still in memory while the systems
    // draw, and before EndFrame, which runs once they are released.
    RunDestroys();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame(*this);
    input_.BeginFrame();
}

// Reaches disabled components and inactive objects too, as long as the component has woken and is
// not destroyed.
void World::ApplicationPause(bool paused) {
    MergeNewComponents();
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->destroyed_) components_[i]->OnApplicationPause(paused);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->ApplicationPause(*this, paused);
}

// Only tells components and systems; no object is destroyed here.
void World::ApplicationQuit() {
    MergeNewComponents();
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->destroyed_) components_[i]->OnApplicationQuit();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->ApplicationQuit(*this);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Contact handlers
// ---------------------------------------------------------------------------------------------

template <class Fn>
void World::DeliverContact(SceneObject& receiver, Fn&& handler) {
    // An earlier contact handler may have destroyed or deactivated the receiver, so its state is
    // read at delivery. Start is not required: a component that is awake and enabled can get a
    // contact before it.
    if (receiver.destroyed_ || !receiver.activeInHierarchy_) return;
    // References: a handler may destroy its object or other components of it.
    std::vector<Ref<Component>> refs;
    for (auto& c : receiver.components_) refs.push_back(c->SelfRef());
    for (auto& r : refs)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled() && c->awoken_) handler(*c);
}

void World::CallTriggerEnter(SceneObject& receiver, Collider& other) {
    DeliverContact(receiver, [&other](Component& c) { c.OnTriggerEnter(other); });
}

void World::CallCollisionEnter(SceneObject& receiver, const Collision& collision) {
    DeliverContact(receiver, [&collision](Component& c) { c.OnCollisionEnter(collision); });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Scenes
// ---------------------------------------------------------------------------------------------

void World::SetBuildList(std::vector<std::string> scenePaths) {
    buildList_ = std::move(scenePaths);
}

void World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("LoadScene: index " + std::to_string(buildIndex) +
                   " is not in the build list (" + std::to_string(SceneCount()) + " scenes)");
        return;
    }
    // Only noted here; the load runs at the top of the next Frame, not under the caller's feet.
    // The index and the path replace each other, so the last request wins.
    pendingLoadIndex_ = buildIndex;
    pendingLoadPath_.clear();
}

void World::LoadScenePath(std::string contentPath) {
    pendingLoadIndex_ = -1;
    pendingLoadPath_ = std::move(contentPath);
}

void World::ProcessPendingLoad() {
    if (pendingLoadIndex_ < 0 && pendingLoadPath_.empty()) return;
    std::string path = pendingLoadIndex_ >= 0
                           ? buildList_[static_cast<std::size_t>(pendingLoadIndex_)]
                           : pendingLoadPath_;
    // Cleared before the load, so that a request made by a handler during it is kept for the next
    // frame and not wiped.
    pendingLoadIndex_ = -1;
    pendingLoadPath_.clear();
    std::string error;
    if (!LoadSceneNow(path, &error)) Log::Error(error);
}

void World::UnloadScene() {
    // Handlers of the old scene may create objects while it goes; those belong to the old
    // scene too. A few rounds catch them without looping forever on a handler that always
    // creates another.
    for (int round = 0; round < 8; ++round) {
        std::vector<Ref<SceneObject>> doomed;
        // Roots are enough, since DestroyNow takes their descendants along.
        for (auto& o : objects_)
            if (o->live_ && !o->destroyed_ && !o->transform_.parent_ && !o->keepAcrossLoads_)
                doomed.push_back(o->SelfRef());
        if (doomed.empty()) break;
        for (auto& r : doomed)
            if (SceneObject* o = r.Get()) {
                // A handler of an earlier root may have destroyed this one; it is then in
                // pendingDestroys_, and the RunDestroys below finishes it.
                if (o->destroyed_) continue;
                DestroyNow(*o);
            }
        RunDestroys();
    }
    // Systems are told last, when the destroyed objects have already left objects_.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneUnloaded(*this);
}

}  // namespace sr
