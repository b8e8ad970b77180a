// Generating a level: the level generator laying a 200-slot track, once with the shipped track
// pieces (the cost a long level pays at scene start) and once with bare pieces of one object and
// a snap point (the choosing and chaining alone).
#include <benchmark/benchmark.h>

#include <memory>

#include "game/game_types.h"
#include "level/game_manager.h"
#include "platform/engine_types.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace sr {
namespace {

constexpr int kSlots = 200;
constexpr int kCopies = 8;  // every group's templates repeated, so no group runs dry early

struct Authored {
    std::vector<MapSegment> groups;
    std::shared_ptr<Template> safeZone, checkPoint, finishLine;
};

// The generated scene's groups, safe zone, gate and finish, read as the scene authors them.
Authored ShippedPieces() {
    RegisterEngineTypes();
    RegisterGameTypes();
    AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/content");
    Json scene = AssetDatabase::Get().ReadJson("scenes/generated.json");
    Json gm;
    for (auto& o : scene["objects"])
        if (o.contains("overrides"))
            gm = o["overrides"]["GameManager"]["components"]["GameManager"];
    World scratch;
    ReadContext ctx("scenes/generated.json", &scratch);
    Authored a;
    ReadValue(gm["Segments"], a.groups, ctx);
    ReadValue(gm["SafeZone"], a.safeZone, ctx);
    ReadValue(gm["CheckPoint"], a.checkPoint, ctx);
    ReadValue(gm["FinishLine"], a.finishLine, ctx);
    for (MapSegment& g : a.groups) {
        const auto one = g.Platforms;
        for (int c = 1; c < kCopies; ++c)
            g.Platforms.insert(g.Platforms.end(), one.begin(), one.end());
        g.HasLimit = false;
    }
    return a;
}

// The same groups, chances and counts with every piece a bare object and its snap point.
Authored BarePieces(const Authored& shipped) {
    auto bare = std::make_shared<Template>();
    bare->name = "bare";
    bare->object = {{"name", "bare"},
                    {"children", {{{"name", "snap point"}, {"position", {0, 0, 16}}}}}};
    Authored a = shipped;
    for (MapSegment& g : a.groups)
        for (auto& t : g.Platforms) t = bare;
    a.safeZone = a.checkPoint = a.finishLine = bare;
    return a;
}

void Generate(benchmark::State& state, const Authored& authored) {
    Prefs::OpenInMemory();
    Log::SetEcho(false, true);
    int seed = 0;
    double pieces = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        Physics::Attach(*world);
        SceneObject& o = world->CreateObject("GameManager");
        o.SetActive(false);
        auto* gm = o.AddComponent<GameManager>();
        gm->MinMaxTileAmount = {kSlots, kSlots + 1};
        gm->Segments = authored.groups;
        gm->SafeZone = authored.safeZone;
        gm->CheckPoint = authored.checkPoint;
        gm->FinishLine = authored.finishLine;
        gm->CurrentSnapPoint = world->CreateObject("TrackStart").TransformRef();
        state.ResumeTiming();

        gm->GenerateLevel(seed++);

        state.PauseTiming();
        pieces += static_cast<double>(gm->Generated.pieces.size());
        world.reset();
        state.ResumeTiming();
    }
    Log::SetEcho(true, true);
    state.counters["pieces"] = pieces / static_cast<double>(state.iterations());
}

void BM_Generate200SlotsOfTrackPieces(benchmark::State& state) {
    Generate(state, ShippedPieces());
}
BENCHMARK(BM_Generate200SlotsOfTrackPieces)->Unit(benchmark::kMillisecond);

void BM_Generate200SlotsOfBarePieces(benchmark::State& state) {
    Generate(state, BarePieces(ShippedPieces()));
}
BENCHMARK(BM_Generate200SlotsOfBarePieces)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sr
BENCHMARK_MAIN();
