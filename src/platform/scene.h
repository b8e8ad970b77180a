// The scene runtime: scene objects with transforms, components and their lifecycle, timed
// calls by name, routines, game time, scenes and templates.
//
// [SECTION] Routines     - C++20 coroutines resumed by the world (next frame, fixed step, seconds)
// [SECTION] Transform    - hierarchy and local/world pose
// [SECTION] Component    - base of every behaviour, with the lifecycle handlers
// [SECTION] SceneObject  - name, tag, layer, active flag, components
// [SECTION] World        - owns the objects and runs the frame
//
// Everything here runs on the main thread. Objects are owned by the World; everything else
// holds Refs (destroy-aware) or plain pointers for the duration of a call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>
#include "platform/compat/coroutine.h"

#include "platform/handle.h"
#include "platform/input.h"
#include "platform/math.h"

namespace sr {

class World;
class SceneObject;
class Component;
class Collider;
struct Collision;
class TypeInfo;
class Template;

// ---------------------------------------------------------------------------------------------
// [SECTION] Routines
// ---------------------------------------------------------------------------------------------

// What a suspended routine waits for.
enum class RoutineWait { None, NextFrame, NextFixedStep, Seconds };

struct NextFrame {};
struct NextFixedStep {};
struct WaitSeconds {
    float seconds = 0.0f;
};

// A routine is a coroutine returning Routine; start it with Component::StartRoutine. It runs at
// once up to its first co_await, then the world resumes it when what it waits for has come.
class Routine {
  public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        float seconds = 0.0f;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }

        std::suspend_always await_transform(NextFrame) {
            wait = RoutineWait::NextFrame;
            return {};
        }
        std::suspend_always await_transform(NextFixedStep) {
            wait = RoutineWait::NextFixedStep;
            return {};
        }
        std::suspend_always await_transform(WaitSeconds w) {
            wait = RoutineWait::Seconds;
            seconds = w.seconds;
            return {};
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Release();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Release(); }

    // Runs the routine to its next suspension; returns false once it has finished.
    bool Resume() {
        if (!handle_ || handle_.done()) return false;
        handle_.promise().wait = RoutineWait::None;
        handle_.resume();
        return !handle_.done();
    }
    [[nodiscard]] bool Done() const { return !handle_ || handle_.done(); }
    [[nodiscard]] RoutineWait Wait() const {
        return handle_ ? handle_.promise().wait : RoutineWait::None;
    }
    [[nodiscard]] float WaitSecondsValue() const {
        return handle_ ? handle_.promise().seconds : 0.0f;
    }

  private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void Release() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Transform
// ---------------------------------------------------------------------------------------------

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] SceneObject& Object() const { return *owner_; }
    [[nodiscard]] Transform* Parent() const { return parent_; }
    [[nodiscard]] const std::vector<Transform*>& Children() const { return children_; }
    [[nodiscard]] Transform& Root();
    // A child (or deeper descendant with "a/b/c") by name; nullptr when absent.
    [[nodiscard]] Transform* Find(std::string_view path) const;
    [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;

    // Re-parents. keepWorldPose true keeps the world pose (the local values change), false keeps
    // the local values (the world pose changes). nullptr detaches to the scene root.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    void DetachFromParent() { SetParent(nullptr, true); }

    [[nodiscard]] const Vector3& LocalPosition() const { return localPosition_; }
    [[nodiscard]] const Quaternion& LocalRotation() const { return localRotation_; }
    [[nodiscard]] const Vector3& LocalScale() const { return localScale_; }
    // Setting the value a transform already has changes nothing (no new stamp, no move).
    void SetLocalPosition(const Vector3& p) {
        if (p == localPosition_) return;
        localPosition_ = p;
        Changed();
    }
    void SetLocalRotation(const Quaternion& q) {
        if (q == localRotation_) return;
        localRotation_ = q;
        Changed();
    }
    void SetLocalScale(const Vector3& s) {
        if (s == localScale_) return;
        localScale_ = s;
        Changed();
    }

    [[nodiscard]] Vector3 Position() const;
    [[nodiscard]] Quaternion Rotation() const;
    [[nodiscard]] Vector3 LossyScale() const;
    void SetPosition(const Vector3& world);
    void SetRotation(const Quaternion& world);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    [[nodiscard]] Vector3 Forward() const { return Rotation() * kForward; }
    [[nodiscard]] Vector3 Right() const { return Rotation() * kRight; }
    [[nodiscard]] Vector3 Up() const { return Rotation() * kUp; }

    // Rotates about an axis given in this transform's own frame (Space.Self).
    void Rotate(const Vector3& localAxis, float degrees);
    void Translate(const Vector3& worldOffset) { SetPosition(Position() + worldOffset); }

    [[nodiscard]] Vector3 TransformPoint(const Vector3& local) const;
    [[nodiscard]] Vector3 InverseTransformPoint(const Vector3& world) const;
    [[nodiscard]] Vector3 TransformDirection(const Vector3& local) const {
        return Rotation() * local;
    }
    [[nodiscard]] Matrix4 LocalToWorldMatrix() const;

    // Renewed from the world's counter by every change of the local pose or the parent. The
    // newest stamp on a transform's ancestor chain (ChainStamp) moves whenever its world pose
    // may have moved, so a watcher that keeps the value it last saw skips unmoved transforms by
    // comparing integers.
    [[nodiscard]] std::uint64_t ChangeStamp() const { return stamp_; }
    [[nodiscard]] std::uint64_t ChainStamp() const {
        std::uint64_t newest = stamp_;
        for (const Transform* t = parent_; t; t = t->parent_) newest = std::max(newest, t->stamp_);
        return newest;
    }
    // The newest stamp on this transform or anywhere below it: renewed by every change stamp
    // of the subtree and by NoteChange. A watcher of whole subtrees (the interface layout) that
    // keeps the value it last saw skips a subtree where nothing changed by comparing integers.
    [[nodiscard]] std::uint64_t SubtreeStamp() const { return subtreeStamp_; }
    // Renews the subtree stamps up to the root without moving anything: for what a component
    // keeps beside the pose that a subtree watcher follows (a rectangle transform's anchors).
    void NoteChange();

  private:
    friend class World;
    friend class SceneObject;
    void Changed();
    void RenewSubtreeStamps(std::uint64_t stamp);
    SceneObject* owner_;
    std::uint64_t stamp_ = 0;
    std::uint64_t subtreeStamp_ = 0;
    bool moveLogged_ = false;  // in the world's move log (World::TakeMovedTransforms)
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_ = IdentityRotation();
    Vector3 localScale_{1.0f};
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Component
// ---------------------------------------------------------------------------------------------

class Component {
  public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] SceneObject& Object() const { return *object_; }
    [[nodiscard]] Transform& GetTransform() const;
    [[nodiscard]] World& GetWorld() const;
    [[nodiscard]] const TypeInfo& Type() const { return *type_; }
    [[nodiscard]] Ref<Component> SelfRef() const { return Ref<Component>(weakSelf_); }
    template <class T>
    [[nodiscard]] Ref<T> SelfRefAs() const {
        return Ref<T>(std::static_pointer_cast<T>(weakSelf_.lock()));
    }

    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsActiveAndEnabled() const;
    [[nodiscard]] bool IsDestroyed() const { return destroyed_; }
    // When the component went live, counted per world: the same in every replay of a run.
    [[nodiscard]] std::uint64_t CreationOrder() const { return sequence_; }

    template <class T>
    [[nodiscard]] T* GetComponent() const;

    // A component whose per-frame handler has nothing to do for a while leaves the per-frame
    // pass (SetUpdateWanted(false)), so a crowd of idle ones costs a frame nothing; wanted
    // again, it comes back in its place in the execution order from the next pass on.
    void SetUpdateWanted(bool wanted);
    [[nodiscard]] bool UpdateWanted() const { return !updateIdle_; }

    // Timed calls of this component's registered operations, by name, in game time.
    void Invoke(std::string_view operation, float delaySeconds);
    void CancelInvoke(std::string_view operation);
    void CancelInvoke();
    [[nodiscard]] bool IsInvoking(std::string_view operation) const;

    // Routines stop when the object is deactivated or destroyed, or on StopAllRoutines.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Lifecycle handlers, called by the world in the documented order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

  private:
    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::weak_ptr<Component> weakSelf_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable yet
    bool destroyed_ = false;
    bool inLists_ = false;
    bool updateIdle_ = false;     // left the per-frame pass (SetUpdateWanted)
    bool inUpdaters_ = false;     // in World::updaters_
    bool startWaits_ = false;     // woken but not enabled when starts ran: queued again on enable
    std::uint64_t sequence_ = 0;  // creation order, ties execution order
    std::uint64_t routineEpoch_ = 0;  // bumped to stop every running routine
};

// ---------------------------------------------------------------------------------------------
// [SECTION] SceneObject
// ---------------------------------------------------------------------------------------------

class SceneObject : public std::enable_shared_from_this<SceneObject> {
  public:
    SceneObject(World& world, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    [[nodiscard]] World& GetWorld() const { return *world_; }
    [[nodiscard]] Transform& GetTransform() { return transform_; }
    [[nodiscard]] const Transform& GetTransform() const { return transform_; }
    [[nodiscard]] Ref<SceneObject> SelfRef() { return Ref<SceneObject>(weak_from_this()); }
    [[nodiscard]] Ref<Transform> TransformRef() {
        return Ref<Transform>(std::shared_ptr<Transform>(shared_from_this(), &transform_));
    }

    [[nodiscard]] const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    [[nodiscard]] int Layer() const { return layer_; }
    void SetLayer(int layer);  // the world's systems hear of a change (WorldSystem)

    [[nodiscard]] bool ActiveSelf() const { return activeSelf_; }
    [[nodiscard]] bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Where the world's physics keeps what it holds for this object's bodies and colliders
    // (0: nothing yet), so that it finds them without a look-up as it visits the objects below
    // every moved transform. Only the physics reads or sets it.
    [[nodiscard]] std::uint32_t PhysicsIndex() const { return physicsIndex_; }
    void SetPhysicsIndex(std::uint32_t index) { physicsIndex_ = index; }
    [[nodiscard]] bool IsDestroyed() const { return destroyed_; }

    // Adds a component; on an active, live object its creation and enable handlers run at once.
    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    [[nodiscard]] T* GetComponent() const;
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponents() const;
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] T* GetComponentInParent() const;
    [[nodiscard]] const std::vector<std::shared_ptr<Component>>& Components() const {
        return components_;
    }

  private:
    friend class World;
    friend class Component;
    friend class Transform;
    void RefreshActiveInHierarchy(bool parentActive);

    World* world_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when the object goes live
    bool live_ = false;               // built completely and handed to the lifecycle
    bool destroyed_ = false;
    bool pendingFree_ = false;  // handlers have run; freed at the next sweep
    bool keepAcrossLoads_ = false;
    std::uint32_t physicsIndex_ = 0;
    std::vector<std::shared_ptr<Component>> components_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] World
// ---------------------------------------------------------------------------------------------

struct TimeState {
    float deltaTime = 0.0f;          // game time of this frame (fixedDeltaTime inside a fixed step)
    float unscaledDeltaTime = 0.0f;  // frame time before scaling, clamped
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1.0f;
    double time = 0.0;  // game time since the world started
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    std::uint64_t frameCount = 0;
    std::uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

// An engine service stepped by the world (physics, rendering, ...). Each hook is optional.
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    virtual void FixedStep(World& /*world*/, float /*step*/) {}  // after the fixed-step handlers
    virtual void Render(World& /*world*/) {}                     // after the late handlers
    virtual void EndFrame(World& /*world*/) {}                   // after the frame's destroys
    virtual void SceneUnloaded(World& /*world*/) {}
    virtual void ObjectLayerChanged(World& /*world*/, SceneObject& /*object*/) {}
    // When the world is going away, before its objects are dropped (no handlers run then).
    virtual void WorldClosing(World& /*world*/) {}
    virtual void ApplicationPause(World& /*world*/, bool /*paused*/) {}  // after the components
    virtual void ApplicationQuit(World& /*world*/) {}                    // after the components
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects
    // A new object at the scene root (or under `parent`), live at once.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Builds a fresh copy of a template; its internal references point at the new copies.
    SceneObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
    SceneObject* Instantiate(const Template& tmpl, const Vector3& position,
                             const Quaternion& rotation, Transform* parent = nullptr);
    // Deferred to the end of the frame; the object is inactive at once.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DontDestroyOnLoad(SceneObject& object);

    [[nodiscard]] SceneObject* Find(std::string_view name) const;  // active objects only
    template <class T>
    [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Visits every component of the live objects (active ones unless includeInactive), in
    // object order: one pass where a caller looks for several types at once.
    template <class Fn>
    void ForEachComponent(Fn&& fn, bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const;
    [[nodiscard]] std::size_t ObjectCount() const;  // live, not destroyed
    [[nodiscard]] std::vector<SceneObject*> RootObjects() const;

    // --- time and input
    [[nodiscard]] const TimeState& Time() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale; }
    [[nodiscard]] InputState& Input() { return input_; }
    [[nodiscard]] const InputState& Input() const { return input_; }
    int targetFrameRate = -1;

    // --- scenes: a build list of scene files under content/ (index 0 is the boot scene)
    void SetBuildList(std::vector<std::string> scenePaths);
    [[nodiscard]] int SceneCount() const { return static_cast<int>(buildList_.size()); }
    [[nodiscard]] int ActiveSceneIndex() const { return activeSceneIndex_; }
    [[nodiscard]] const std::string& ActiveScenePath() const { return activeScenePath_; }
    void LoadScene(int buildIndex);               // deferred to the start of the next frame
    void LoadScenePath(std::string contentPath);  // deferred, for tools and the reload key
    // Loads now, replacing the current scene. On a content error nothing of the new scene is
    // left and the current scene keeps running; the error names the file and JSON path.
    bool LoadSceneNow(const std::string& contentPath, std::string* error);

    // --- transform change stamps (Transform::ChangeStamp): the newest one handed out
    [[nodiscard]] std::uint64_t LastTransformStamp() const { return transformStamp_; }
    std::uint64_t NextTransformStamp() { return ++transformStamp_; }
    // The move log, for a system that follows transforms (physics): once switched on, every
    // transform whose local pose or parent changes is listed once until the next take, so the
    // system visits what moved (and the subtrees below) rather than everything. A transform
    // leaves the log when its object is freed.
    void LogTransformMoves() { logMoves_ = true; }
    void TakeMovedTransforms(std::vector<Transform*>& out) {
        out.clear();
        out.swap(movedTransforms_);
        for (Transform* t : out) t->moveLogged_ = false;
    }
    void TransformMoved(Transform& t) {
        if (!logMoves_ || t.moveLogged_) return;
        t.moveLogged_ = true;
        movedTransforms_.push_back(&t);
    }

    // --- the frame
    void Frame(float frameSeconds);
    void ApplicationPause(bool paused);
    void ApplicationQuit();

    // --- services
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    [[nodiscard]] T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // --- used by the content loader and components; not for gameplay code
    SceneObject& NewObject(std::string name);  // not live yet
    void GoLive(const std::vector<SceneObject*>& roots);
    [[nodiscard]] std::size_t UnbornMark() const { return objects_.size(); }
    void DiscardUnbornSince(std::size_t mark);  // objects made since `mark` that never went live
    void Schedule(Component& component, std::string name, float delay);
    void Unschedule(const Component& component, std::string_view name);
    [[nodiscard]] bool IsScheduled(const Component& component, std::string_view name) const;
    void AddRoutine(Component& component, Routine routine);
    void OnComponentAdded(Component& component);
    void SetComponentEnabled(Component& component, bool enabled);
    void SetUpdateWanted(Component& component, bool wanted);  // Component::SetUpdateWanted
    void SetObjectActive(SceneObject& object, bool active);
    void ObjectLayerChanged(SceneObject& object);  // SceneObject::SetLayer
    void CallTriggerEnter(SceneObject& receiver, Collider& other);
    void CallCollisionEnter(SceneObject& receiver, const Collision& collision);

  private:
    struct TimedCall {
        Ref<Component> target;
        std::string name;
        double due;
        std::uint64_t frameScheduled;
        std::uint64_t sequence;
    };
    struct RunningRoutine {
        Ref<Component> owner;
        std::uint64_t epoch;
        Routine routine;
        double due = 0.0;
        std::uint64_t frameSuspended = 0;
        std::uint64_t fixedSuspended = 0;
    };

    void ProcessPendingLoad();
    void RunStarts();
    void FixedStep();
    void RunTimedCalls();
    void ResumeRoutines(RoutineWait kind);
    void RunDestroys();
    void MergeNewComponents();
    void MergeReturningUpdaters();
    void WakeComponent(Component& c);
    void EnableComponent(Component& c);
    // Wakes (once) and enables a component of an active object, unless a handler of the same
    // activation destroyed or deactivated it first.
    void WakeAndEnable(Component& c);
    // The tail of every activation: WakeAndEnable in execution order.
    void ActivateInOrder(std::vector<Component*>& components);
    template <class Fn>
    void DeliverContact(SceneObject& receiver, Fn&& handler);
    void DisableComponent(Component& c);
    void DestroyNow(SceneObject& object);
    void SweepDestroyed();
    void UnloadScene();
    template <class Fn>
    void ForEachRunning(const std::vector<Component*>& list, Fn&& fn);

    TimeState time_;
    InputState input_;
    std::vector<std::shared_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;     // live, ordered by execution order then creation
    std::vector<Component*> newComponents_;  // woken this frame, merged before each pass
    // The components of components_ whose type has each per-frame handler, in the same order.
    std::vector<Component*> updaters_, fixedUpdaters_, lateUpdaters_;
    std::vector<Component*> returningUpdaters_;  // wanted again, merged before the next pass
    bool idleUpdaters_ = false;                  // updaters_ holds some that left the pass
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<SceneObject>> pendingDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    std::vector<TimedCall> timedCalls_;
    std::vector<TimedCall> dueCalls_;  // this pass's calls; cancelling empties their target
    std::vector<RunningRoutine> routines_;
    std::vector<RunningRoutine> newRoutines_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::vector<std::string> buildList_;
    int activeSceneIndex_ = -1;
    std::string activeScenePath_;
    int pendingLoadIndex_ = -1;
    std::string pendingLoadPath_;
    std::uint64_t sequence_ = 0;
    std::uint64_t transformStamp_ = 0;
    bool sweepDue_ = false;  // a component or object was destroyed since the last sweep
    bool logMoves_ = false;
    std::vector<Transform*> movedTransforms_;
};

// ---------------------------------------------------------------------------------------------
// Template definitions
// ---------------------------------------------------------------------------------------------

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children_)
        if (auto* t = child->Object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_ && live_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children_)
        for (T* t : child->Object().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (auto* c = t->Object().GetComponent<T>()) return c;
    return nullptr;
}

template <class Fn>
void World::ForEachComponent(Fn&& fn, bool includeInactive) const {
    for (auto& o : objects_) {
        if (!o->live_ || o->destroyed_) continue;
        if (!includeInactive && !o->activeInHierarchy_) continue;
        for (auto& c : o->components_)
            if (!c->destroyed_) fn(*c);
    }
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachComponent(
        [&](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
        },
        includeInactive);
    return out;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

}  // namespace sr

// Reflection and assets complete the runtime; every includer of scene.h gets both.
#include "platform/content.h"
