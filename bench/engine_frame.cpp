// Per-frame cost of the scene runtime, and the cost of instantiating templates.
#include <benchmark/benchmark.h>

#include "platform/prefs.h"
#include "platform/scene.h"

namespace sr {
namespace {

class Spinner : public Component {
  public:
    float speed = 90.0f;
    void Update() override { GetTransform().Rotate(kUp, speed * GetWorld().Time().deltaTime); }
};

void RegisterBenchTypes() {
    TypeRegistry::Get().Register<Spinner>(
        "Spinner", [](TypeBuilder<Spinner>& t) { t.Field("speed", &Spinner::speed); });
}

// A frame of a scene of 10,000 objects, each with one per-frame component.
void BM_FrameOf10000Objects(benchmark::State& state) {
    RegisterBenchTypes();
    Prefs::OpenInMemory();
    World world;
    for (int i = 0; i < 10000; ++i) {
        SceneObject& o = world.CreateObject("o" + std::to_string(i));
        o.AddComponent<Spinner>();
    }
    world.Frame(1.0f / 60.0f);
    for (auto _ : state) world.Frame(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_FrameOf10000Objects)->Unit(benchmark::kMillisecond);

// Instantiating 1,000 copies of a 10-object template (a root with nine children).
void BM_Instantiate1000CopiesOf10Objects(benchmark::State& state) {
    RegisterBenchTypes();
    Prefs::OpenInMemory();
    Template tmpl;
    Json children = Json::array();
    for (int i = 0; i < 9; ++i)
        children.push_back({{"name", "c" + std::to_string(i)},
                            {"position", {i, 0, 0}},
                            {"components", {{{"type", "Spinner"}, {"speed", i}}}}});
    tmpl.object = {
        {"name", "root"}, {"components", {{{"type", "Spinner"}}}}, {"children", children}};
    for (auto _ : state) {
        World world;
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(world.Instantiate(tmpl));
        state.PauseTiming();
        world.Frame(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate1000CopiesOf10Objects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
