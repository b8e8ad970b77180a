// One fixed physics step of a busy track: 200 dynamic boxes (40 columns of 5) resting on 500
// static tiles, with 50 trigger pick-ups overlapping some of the columns. Measured through our
// layer (pose sync, step, write-back, enter events) and with the same bodies in plain Bullet,
// configured alike (no sleeping, static bounds not refreshed every step), so the ratio is what
// the layer itself costs. Goal: ours / plain at most 1.3.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/physics.h"
#include "platform/prefs.h"

namespace {

using sr::Vector3;

constexpr int kTilesX = 20, kTilesZ = 25;  // 500 static tiles
constexpr int kColumns = 40, kColumnHeight = 5;
constexpr int kTriggers = 50;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 100;

Vector3 TilePosition(int i) {
    return {static_cast<float>(i % kTilesX) * 2.0f - 19.0f, -0.5f,
            static_cast<float>(i / kTilesX) * 2.0f - 24.0f};
}
Vector3 ColumnBase(int c) {
    return {static_cast<float>(c % 8) * 4.0f - 14.0f, 0.5f,
            static_cast<float>(c / 8) * 8.0f - 16.0f};
}
Vector3 TriggerPosition(int t) {
    // Half of them sit on a column's bottom box, half stand alone on the track.
    if (t % 2 == 0) return ColumnBase(t / 2) + Vector3(0.6f, 0.0f, 0.0f);
    return {static_cast<float>(t % 10) * 3.0f - 15.0f, 0.5f, 20.0f};
}

// --- through our layer ---------------------------------------------------------------------

struct OurScene {
    sr::World world;
    sr::PhysicsWorld* physics = nullptr;

    OurScene() {
        sr::RegisterPhysicsTypes();
        sr::Prefs::OpenInMemory();
        physics = &sr::PhysicsWorld::Of(world);
        for (int i = 0; i < kTilesX * kTilesZ; ++i) {
            auto& o = world.CreateObject("Tile");
            o.GetTransform().SetPosition(TilePosition(i));
            o.AddComponent<sr::BoxCollider>()->SetSize({1.9f, 1.0f, 1.9f});
        }
        for (int c = 0; c < kColumns; ++c)
            for (int k = 0; k < kColumnHeight; ++k) {
                auto& o = world.CreateObject("Box");
                o.GetTransform().SetPosition(ColumnBase(c) + Vector3(0.0f, float(k), 0.0f));
                o.AddComponent<sr::BoxCollider>();
                o.AddComponent<sr::Rigidbody>()->SetConstraints(
                    sr::RigidbodyConstraints::FreezeRotation);
            }
        for (int t = 0; t < kTriggers; ++t) {
            auto& o = world.CreateObject("Gem");
            o.GetTransform().SetPosition(TriggerPosition(t));
            auto* s = o.AddComponent<sr::SphereCollider>();
            s->SetIsTrigger(true);
            s->SetRadius(0.3f);
        }
        for (int i = 0; i < kSettleSteps; ++i) physics->FixedStep(world, kStep);
    }
};

void BM_OurLayerStep(benchmark::State& state) {
    OurScene scene;
    for (auto _ : state) scene.physics->FixedStep(scene.world, kStep);
}
BENCHMARK(BM_OurLayerStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// --- plain Bullet --------------------------------------------------------------------------

struct PlainScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    static btTransform At(const Vector3& p) {
        return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
    }

    PlainScene() {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        dynamics.setForceUpdateAllAabbs(false);
        auto tile = std::make_unique<btBoxShape>(btVector3(0.95f, 0.5f, 0.95f));
        auto box = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        auto gem = std::make_unique<btSphereShape>(0.3f);
        for (int i = 0; i < kTilesX * kTilesZ; ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(tile.get());
            o->setWorldTransform(At(TilePosition(i)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            o->setFriction(0.6f);
            o->forceActivationState(ISLAND_SLEEPING);
            dynamics.addCollisionObject(
                o.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            objects.push_back(std::move(o));
        }
        btVector3 inertia(0, 0, 0);
        box->calculateLocalInertia(1.0f, inertia);
        for (int c = 0; c < kColumns; ++c)
            for (int k = 0; k < kColumnHeight; ++k) {
                btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, box.get(), inertia);
                info.m_startWorldTransform = At(ColumnBase(c) + Vector3(0.0f, float(k), 0.0f));
                info.m_friction = 0.6f;
                info.m_angularDamping = 0.05f;
                auto b = std::make_unique<btRigidBody>(info);
                b->forceActivationState(DISABLE_DEACTIVATION);
                b->setAngularFactor(btVector3(0, 0, 0));
                dynamics.addRigidBody(b.get());
                objects.push_back(std::move(b));
            }
        for (int t = 0; t < kTriggers; ++t) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(gem.get());
            o->setWorldTransform(At(TriggerPosition(t)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o->forceActivationState(ISLAND_SLEEPING);
            dynamics.addCollisionObject(
                o.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            objects.push_back(std::move(o));
        }
        shapes.push_back(std::move(tile));
        shapes.push_back(std::move(box));
        shapes.push_back(std::move(gem));
        for (int i = 0; i < kSettleSteps; ++i) dynamics.stepSimulation(kStep, 0, kStep);
    }
    ~PlainScene() {
        for (auto& o : objects) dynamics.removeCollisionObject(o.get());
    }
};

void BM_PlainBulletStep(benchmark::State& state) {
    PlainScene scene;
    for (auto _ : state) scene.dynamics.stepSimulation(kStep, 0, kStep);
}
BENCHMARK(BM_PlainBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Prints the ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            double perStep = r.real_accumulated_time / static_cast<double>(r.iterations);
            if (r.run_name.function_name == "BM_OurLayerStep") ours_ = perStep;
            if (r.run_name.function_name == "BM_PlainBulletStep") plain_ = perStep;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (ours_ > 0 && plain_ > 0)
            std::printf("ours / plain = %.3f (goal <= 1.3): ours %.1f us, plain %.1f us per step\n",
                        ours_ / plain_, ours_ * 1e6, plain_ * 1e6);
    }

  private:
    double ours_ = 0, plain_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
