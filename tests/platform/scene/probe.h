// A component that records its handlers into a shared journal, for lifecycle tests.
#pragma once

#include <string>
#include <vector>

#include "platform/scene.h"

namespace sr::test {

// Gathers what components did, in the order they did it, as "label.Handler" strings in one
// process-wide list that tests compare. A Probe appends to it from its handlers and keeps counters
// beside it. The function-local static outlives each test, so fixtures clear it before they begin.
// RegisterProbeTypes must have run before a Probe can be added to an object.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class Probe : public Component {
  public:
    std::string label = "probe";
    int fixedSteps = 0;
    int updates = 0;
    int calls = 0;
    Ref<SceneObject> other;
    Ref<Transform> otherTransform;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Only the first update is journalled, which keeps long runs readable; the counter still
        // rises on each one.
        if (updates++ == 0) Note("Update");
    }
    void FixedUpdate() override {
        if (fixedSteps++ == 0) Note("FixedUpdate");
    }
    void OnDestroy() override { Note("OnDestroy"); }
    void Ping() {
        ++calls;
        Note("Ping");
    }

    // Counts before it waits, so starting it gives 1 and three fixed steps later it stands at 4.
    // The counter must outlive the routine.
    Routine CountFixedSteps(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFixedStep{};
        }
    }
    Routine CountFrames(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFrame{};
        }
    }

  private:
    void Note(const char* what) { Journal().push_back(label + "." + what); }
};

// A second type with an earlier execution order.
class EarlyProbe : public Probe {};

inline void RegisterProbeTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<Probe>("Probe", [](TypeBuilder<Probe>& t) {
        t.Field("label", &Probe::label)
            .Field("other", &Probe::other)
            .Field("otherTransform", &Probe::otherTransform)
            .Call("Ping", &Probe::Ping);
    });
    r.Register<EarlyProbe>("EarlyProbe", [](TypeBuilder<EarlyProbe>& t) { t.Order(-100); });
    r.Inherit<EarlyProbe, Probe>();
}

inline std::string FixturePath(const std::string& name) {
    return std::string(STACKRUN_SOURCE_DIR) + "/tests/platform/scene/fixtures/" + name;
}

}  // namespace sr::test
