// scaling: the cost of one fixed step of the generated run as the world grows where the player
// is not. Tracks of 15, 60 and 240 pieces (goal: 240 within 1.25x of 15); 0, 500 and 2000 loose
// boxes resting beside a 60-piece track (goal: 2000 within 1.5x of 0); stacks of 5 to 200 boxes
// (goal: linear in the height, and every box still in the column at the end). Each measures 400
// steps after 100 untimed ones; the loose-box cases (none included, so all time the same
// stretch of the run) after 250: the boxes rest from the start and fall asleep once they have
// rested for Bullet's two seconds (by about step 170), so the timed steps see them resting, not
// the last of their settling.
// 500 steps at 10 units/s stay on the shortest track (15 pieces of 7 units), so every case
// measures running on the track, never a fall past its end.
#include <benchmark/benchmark.h>

#include <map>

#include "runner_track.h"

namespace {

constexpr int kWarmSteps = 100;
constexpr int kWarmStepsLoose = 250;
constexpr int kTimedSteps = 400;

void Measure(benchmark::State& state, int pieces, int loose, int stack, int warmSteps) {
    bool column = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto track = std::make_unique<sr::bench::RunnerTrack>(pieces, loose, stack);
        for (int i = 0; i < warmSteps; ++i) track->Step();
        state.ResumeTiming();
        for (int i = 0; i < kTimedSteps; ++i) track->Step();
        state.PauseTiming();
        column = column && track->Player().CurrentStackNum == stack && track->ColumnIntact();
        track.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_step"] =
        benchmark::Counter(kTimedSteps * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
    state.counters["column_intact"] = column ? 1 : 0;
}

void BM_TrackPieces(benchmark::State& s) {
    Measure(s, static_cast<int>(s.range(0)), 0, 5, kWarmSteps);
}
// Every count, none included, times the same stretch of the run.
void BM_RestingLooseBoxes(benchmark::State& s) {
    Measure(s, 60, static_cast<int>(s.range(0)), 5, kWarmStepsLoose);
}
void BM_StackHeight(benchmark::State& s) {
    Measure(s, 60, 0, static_cast<int>(s.range(0)), kWarmSteps);
}
BENCHMARK(BM_TrackPieces)->Arg(15)->Arg(60)->Arg(240)->Iterations(5);
BENCHMARK(BM_RestingLooseBoxes)->Arg(0)->Arg(500)->Arg(2000)->Iterations(3);
BENCHMARK(BM_StackHeight)->Arg(5)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Iterations(3);

// Prints the ratios the goals are stated in after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perStep_[r.run_name.function_name + "/" + r.run_name.args] =
                    r.cpu_accumulated_time / static_cast<double>(r.iterations) / kTimedSteps;
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        Ratio("track 240 / 15 pieces", "BM_TrackPieces/240", "BM_TrackPieces/15", 1.25);
        Ratio("2000 / 0 loose boxes", "BM_RestingLooseBoxes/2000", "BM_RestingLooseBoxes/0", 1.5);
        for (const char* h : {"5", "25", "50", "100", "200"}) {
            const std::string key = std::string("BM_StackHeight/") + h;
            if (perStep_.count(key))
                std::printf("stack %3s: %.1f us per step\n", h, perStep_[key] * 1e6);
        }
    }

  private:
    void Ratio(const char* label, const std::string& big, const std::string& small, double goal) {
        if (!perStep_.count(big) || !perStep_.count(small)) return;
        std::printf("%s = %.3f (goal <= %.2f): %.1f us against %.1f us per step\n", label,
                    perStep_[big] / perStep_[small], goal, perStep_[big] * 1e6,
                    perStep_[small] * 1e6);
    }
    std::map<std::string, double> perStep_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
