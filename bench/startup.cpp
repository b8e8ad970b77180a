// startup: the headless tool's start of the demo, from a fresh world to its first frame: the
// game set up, the scene and its templates loaded, one frame run. "Cold" reads every asset from
// disk; "warm" finds them in the asset cache, as a reload does. Goal: under 10 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "game/game_setup.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace {

std::unique_ptr<sr::World> LoadDemo() {
    auto world = std::make_unique<sr::World>();
    sr::GameOptions options;
    options.openPrefs = false;
    sr::Prefs::OpenInMemory();
    std::string error;
    if (!sr::SetupGame(*world, options, &error)) throw std::runtime_error(error);
    if (!world->LoadSceneNow("scenes/demo.json", &error)) throw std::runtime_error(error);
    world->Frame(1.0f / 60.0f);
    return world;
}

// The world's teardown (which joins the service threads) is not part of the start.
void Measure(benchmark::State& state, bool cold) {
    sr::Log::SetEcho(false, true);
    LoadDemo().reset();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            sr::AssetDatabase::Get().Clear();
            state.ResumeTiming();
        }
        auto world = LoadDemo();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}

void BM_DemoToFirstFrameCold(benchmark::State& state) {
    Measure(state, true);
}
void BM_DemoToFirstFrameWarm(benchmark::State& state) {
    Measure(state, false);
}
BENCHMARK(BM_DemoToFirstFrameCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoToFirstFrameWarm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
