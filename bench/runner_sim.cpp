// runner_sim: a run through 60 generated pieces carrying 5 boxes, 2000 fixed steps of 0.02 s
// (40 s of game time) timed in the loop, the scene built untimed. Goal: at least 1000x real
// time.
#include <benchmark/benchmark.h>

#include "runner_track.h"

namespace {

constexpr int kSteps = 2000;

void BM_RunnerSim(benchmark::State& state) {
    int collected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto track = std::make_unique<sr::bench::RunnerTrack>(60, 0, 5);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) track->Step();
        state.PauseTiming();
        collected = track->Player().CurrentStackNum;
        track.reset();
        state.ResumeTiming();
    }
    const double gameSeconds = kSteps * sr::bench::kFixedStep;
    state.counters["x_real_time"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stack_at_end"] = collected;
}
BENCHMARK(BM_RunnerSim)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
