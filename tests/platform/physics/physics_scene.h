// Helpers for physics tests: a component that records the enters it receives, one that moves
// its object every fixed step (as the run controller moves the player), and a scene runner.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/prefs.h"

namespace sr::test {

struct RecordedEnter {
    std::string other;  // the other collider's object name
    bool trigger = false;
    std::uint64_t step = 0;
    Vector3 normal{0.0f};  // first contact's normal (collisions only)
    float separation = 0.0f;
    std::size_t contacts = 0;
    bool thisIsSelf = false;  // the contact's thisCollider is on the receiving object
};

class ContactRecorder : public Component {
  public:
    bool deactivateOther = false;  // deactivates the other object on a trigger enter
    std::vector<RecordedEnter> enters;

    void OnTriggerEnter(Collider& other) override {
        enters.push_back({other.Object().Name(), true, GetWorld().Time().fixedStepCount});
        if (deactivateOther) other.Object().SetActive(false);
    }
    void OnCollisionEnter(const Collision& c) override {
        const ContactPoint& p = c.GetContact(0);
        bool self = p.thisCollider &&
                    (&p.thisCollider->Object() == &Object() ||
                     p.thisCollider->AttachedRigidbody() == Object().GetComponent<Rigidbody>());
        enters.push_back({c.gameObject->Name(), false, GetWorld().Time().fixedStepCount, p.normal,
                          p.separation, c.ContactCount(), self});
    }
    [[nodiscard]] std::size_t Count(const std::string& other) const {
        std::size_t n = 0;
        for (auto& e : enters) n += e.other == other;
        return n;
    }
};

class Mover : public Component {
  public:
    Vector3 velocity{0.0f};
    void FixedUpdate() override {
        GetTransform().Translate(velocity * GetWorld().Time().fixedDeltaTime);
    }
};

inline void RegisterPhysicsTestTypes() {
    RegisterPhysicsTypes();
    auto& r = TypeRegistry::Get();
    r.Register<ContactRecorder>("ContactRecorder", [](TypeBuilder<ContactRecorder>& t) {
        t.Field("deactivateOther", &ContactRecorder::deactivateOther);
    });
    r.Register<Mover>("Mover",
                      [](TypeBuilder<Mover>& t) { t.Field("velocity", &Mover::velocity); });
}

inline std::string PhysicsFixture(const std::string& name) {
    return std::string(STACKRUN_SOURCE_DIR) + "/tests/platform/physics/fixtures/" + name;
}

// A world playing one fixture scene headless at the fixed step.
class PhysicsScene {
  public:
    explicit PhysicsScene(const std::string& fixture) {
        RegisterPhysicsTestTypes();
        Prefs::OpenInMemory();
        std::string error;
        loaded = world.LoadSceneNow(PhysicsFixture(fixture), &error);
        EXPECT_TRUE(loaded) << error;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Frame(0.02f);
    }
    void Seconds(float s) { Steps(static_cast<int>(s / 0.02f + 0.5f)); }
    SceneObject& Get(std::string_view name) {
        SceneObject* o = world.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    template <class T>
    T& Component(std::string_view name) {
        T* c = Get(name).GetComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    PhysicsWorld& Physics() { return PhysicsWorld::Of(world); }

    World world;
    bool loaded = false;
};

}  // namespace sr::test
