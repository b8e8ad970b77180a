// peer_physics_step: the physics layer against plain Bullet on the same bodies. Static ground
// 80x1x80; 200 dynamic unit boxes in 40 columns of 5 on an 8x5 grid 3 units apart, 1.0005 apart
// vertically, free to rotate; 50 unit box triggers (40 around each column's 4th and 5th box, 10
// along the track); 500 static unit boxes at x = +-3, z = 20..519, y 0.5 to 2.5. Each iteration
// builds the scene untimed and times 3000 steps of 0.02 s from the first, once with every body
// kept awake and once with sleeping allowed. Ours includes pose sync, write-back and enter
// events. Goals: awake at most 1.1x plain Bullet, sleeping at most 1.3x plain Bullet sleeping.
// Times are CPU times of the process, so a busy machine does not skew the ratios.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/prefs.h"

namespace {

using sr::Vector3;

constexpr int kSteps = 3000;
constexpr float kStep = 0.02f;
constexpr int kColumns = 40, kColumnHeight = 5;
constexpr float kBoxPitch = 1.0005f;
constexpr int kColumnTriggers = 40, kTrackTriggers = 10;
constexpr int kStatics = 500;

Vector3 BoxPosition(int column, int k) {
    return {static_cast<float>(column % 8) * 3.0f - 10.5f, 0.5f + static_cast<float>(k) * kBoxPitch,
            static_cast<float>(column / 8) * 3.0f - 6.0f};
}
Vector3 TriggerPosition(int t) {
    if (t < kColumnTriggers) {
        Vector3 p = BoxPosition(t, 3);
        return {p.x, p.y + 0.5f * kBoxPitch, p.z};  // between the 4th and the 5th box
    }
    return {0.0f, 0.5f, 25.0f + 50.0f * static_cast<float>(t - kColumnTriggers)};
}
Vector3 StaticPosition(int i) {
    return {i % 2 == 0 ? -3.0f : 3.0f, 0.5f + static_cast<float>(i % 3),
            20.0f + static_cast<float>(i)};
}

// --- through our layer ---------------------------------------------------------------------

struct OurScene {
    sr::World world;
    sr::PhysicsWorld* physics = nullptr;

    explicit OurScene(bool sleeping) {
        sr::RegisterPhysicsTypes();
        sr::Prefs::OpenInMemory();
        physics = &sr::PhysicsWorld::Of(world);
        physics->SetSleepingAllowed(sleeping);
        auto& ground = world.CreateObject("Ground");
        ground.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<sr::BoxCollider>()->SetSize({80.0f, 1.0f, 80.0f});
        for (int c = 0; c < kColumns; ++c)
            for (int k = 0; k < kColumnHeight; ++k) {
                auto& o = world.CreateObject("Box");
                o.GetTransform().SetPosition(BoxPosition(c, k));
                o.AddComponent<sr::BoxCollider>();
                o.AddComponent<sr::Rigidbody>();
            }
        for (int t = 0; t < kColumnTriggers + kTrackTriggers; ++t) {
            auto& o = world.CreateObject("Trigger");
            o.GetTransform().SetPosition(TriggerPosition(t));
            o.AddComponent<sr::BoxCollider>()->SetIsTrigger(true);
        }
        for (int i = 0; i < kStatics; ++i) {
            auto& o = world.CreateObject("Static");
            o.GetTransform().SetPosition(StaticPosition(i));
            o.AddComponent<sr::BoxCollider>();
        }
        physics->SyncTransforms();  // builds the Bullet objects before the clock starts
    }
    void Step() { physics->FixedStep(world, kStep); }
};

// --- plain Bullet, configured as our layer configures it -------------------------------------

struct PlainScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape ground{btVector3(40.0f, 0.5f, 40.0f)};
    btBoxShape unit{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    static btTransform At(const Vector3& p) {
        return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
    }
    void AddFixed(btCollisionShape& shape, const Vector3& at, int flags) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setWorldTransform(At(at));
        o->setCollisionFlags(flags);
        o->setFriction(0.6f);
        o->forceActivationState(ISLAND_SLEEPING);
        dynamics.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }

    explicit PlainScene(bool sleeping) {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        dynamics.setForceUpdateAllAabbs(false);
        broadphase.setVelocityPrediction(1.0f);  // the layer's leaf lookahead
        AddFixed(ground, {0.0f, -0.5f, 0.0f}, btCollisionObject::CF_STATIC_OBJECT);
        btVector3 inertia(0, 0, 0);
        unit.calculateLocalInertia(1.0f, inertia);
        for (int c = 0; c < kColumns; ++c)
            for (int k = 0; k < kColumnHeight; ++k) {
                btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &unit, inertia);
                info.m_startWorldTransform = At(BoxPosition(c, k));
                info.m_friction = 0.6f;
                info.m_angularDamping = 0.05f;
                auto b = std::make_unique<btRigidBody>(info);
                b->setSleepingThresholds(0.2f, 0.25f);
                b->forceActivationState(sleeping ? ACTIVE_TAG : DISABLE_DEACTIVATION);
                dynamics.addRigidBody(b.get());
                objects.push_back(std::move(b));
            }
        for (int t = 0; t < kColumnTriggers + kTrackTriggers; ++t)
            AddFixed(
                unit, TriggerPosition(t),
                btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        for (int i = 0; i < kStatics; ++i)
            AddFixed(unit, StaticPosition(i), btCollisionObject::CF_STATIC_OBJECT);
    }
    ~PlainScene() {
        for (auto& o : objects) dynamics.removeCollisionObject(o.get());
    }
    void Step() { dynamics.stepSimulation(kStep, 0, kStep); }
};

template <class Scene>
void RunSteps(benchmark::State& state, bool sleeping) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(sleeping);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) scene->Step();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

void BM_OursAwake(benchmark::State& s) {
    RunSteps<OurScene>(s, false);
}
void BM_PlainAwake(benchmark::State& s) {
    RunSteps<PlainScene>(s, false);
}
void BM_OursSleeping(benchmark::State& s) {
    RunSteps<OurScene>(s, true);
}
void BM_PlainSleeping(benchmark::State& s) {
    RunSteps<PlainScene>(s, true);
}
BENCHMARK(BM_OursAwake)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainAwake)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OursSleeping)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainSleeping)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the two ratios after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perRun_[r.run_name.function_name] =
                    r.cpu_accumulated_time / static_cast<double>(r.iterations);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        Ratio("awake", "BM_OursAwake", "BM_PlainAwake", 1.1);
        Ratio("sleeping allowed", "BM_OursSleeping", "BM_PlainSleeping", 1.3);
    }

  private:
    void Ratio(const char* label, const std::string& ours, const std::string& plain, double goal) {
        if (!perRun_.count(ours) || !perRun_.count(plain)) return;
        const double o = perRun_[ours], p = perRun_[plain];
        std::printf(
            "%s: ours / plain Bullet = %.3f (goal <= %.1f); %.1f us against %.1f us per step\n",
            label, o / p, goal, o / kSteps * 1e6, p / kSteps * 1e6);
    }
    std::map<std::string, double> perRun_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
