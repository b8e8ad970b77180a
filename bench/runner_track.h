// A generated run for the whole-game benchmarks: `pieces` track pieces 7 units long (a floor
// 6x1x7; with probability 1/2 a side wall 1 to 3 units high at x = +-2.5; three gems on the
// centre line), the player running at 10 units per second with `stackBoxes` start boxes, and
// `looseBoxes` loose boxes resting on a plate beside the track. The layout comes from a fixed
// seed, so every run of a benchmark plays the same track.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "game/game_setup.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "run/player_controller.h"
#include "shop/cube_upgrade.h"

namespace sr::bench {

inline constexpr float kPieceLength = 7.0f;
inline constexpr float kRunSpeed = 10.0f;
inline constexpr float kFixedStep = 0.02f;

inline Json RunnerScene(int pieces, int looseBoxes) {
    std::mt19937 random(20261223u);
    Json objects = Json::array();
    for (int i = 0; i < pieces; ++i) {
        const float z = kPieceLength * static_cast<float>(i) + 0.5f * kPieceLength;
        Json children = Json::array();
        children.push_back({{"name", "Floor"},
                            {"layer", 8},
                            {"components",
                             {{{"type", "BoxCollider"},
                               {"size", {6, 1, kPieceLength}},
                               {"center", {0, -0.5, 0}}}}}});
        if (random() % 2 == 0) {
            const float height = static_cast<float>(1 + random() % 3);
            const float side = random() % 2 == 0 ? -2.5f : 2.5f;
            children.push_back(
                {{"name", "Wall"},
                 {"tag", "Wall"},
                 {"layer", 8},
                 {"position", {side, 0.5f * height, 0}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {1, height, kPieceLength}}}}}});
        }
        for (int g = 0; g < 3; ++g)
            children.push_back({{"template", "templates/gem.json"},
                                {"position", {0, 0, -2.0f + 2.0f * static_cast<float>(g)}}});
        objects.push_back({{"name", "Piece" + std::to_string(i)},
                           {"position", {0, 0, z}},
                           {"children", children}});
    }
    if (looseBoxes > 0) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(looseBoxes))));
        const float extent = 1.5f * static_cast<float>(side) + 2.0f;
        objects.push_back({{"name", "Yard"},
                           {"layer", 8},
                           {"position", {20.0f + 0.5f * extent, 0, 0.5f * extent}},
                           {"components",
                            {{{"type", "BoxCollider"},
                              {"size", {extent, 1, extent}},
                              {"center", {0, -0.5, 0}}}}}});
        for (int b = 0; b < looseBoxes; ++b)
            objects.push_back({{"template", "templates/loose_box.json"},
                               {"position",
                                {21.0f + 1.5f * static_cast<float>(b % side), 0,
                                 1.0f + 1.5f * static_cast<float>(b / side)}}});
    }
    objects.push_back({{"template", "templates/player.json"}});
    return {{"type", "Scene"}, {"objects", objects}};
}

// The scene loaded on a fresh world, the run started.
class RunnerTrack {
  public:
    RunnerTrack(int pieces, int looseBoxes, int stackBoxes) {
        static const bool quiet = [] {
            Log::SetEcho(false, true);
            return true;
        }();
        (void)quiet;
        Prefs::OpenInMemory();
        GameOptions options;
        options.openPrefs = false;
        std::string error;
        if (!SetupGame(world_, options, &error)) throw std::runtime_error(error);
        Prefs::SetInt(CubeUpgrade::CurrentUpgradeKey, stackBoxes - 1);
        path_ = std::filesystem::temp_directory_path() /
                ("stackrun_bench_" + std::to_string(::getpid()) + ".json");
        std::ofstream(path_) << RunnerScene(pieces, looseBoxes).dump();
        if (!world_.LoadSceneNow(path_.string(), &error)) throw std::runtime_error(error);
        world_.Frame(kFixedStep);
        player_ = PlayerController::Instance.Get();
        if (!player_) throw std::runtime_error("the runner scene has no player");
        player_->FrwdMoveSpeed = kRunSpeed;
        player_->StartMoving();
    }
    ~RunnerTrack() { std::filesystem::remove(path_); }

    // One frame of one fixed step.
    void Step() { world_.Frame(kFixedStep); }
    [[nodiscard]] PlayerController& Player() { return *player_; }
    [[nodiscard]] World& GetWorld() { return world_; }

    // Every stacked box straight above the one below it, about a box height apart.
    [[nodiscard]] bool ColumnIntact() const {
        float below = 0.0f;
        for (std::size_t i = 0; i < player_->BoxList.size(); ++i) {
            const Transform* box = player_->BoxList[i].Get();
            if (!box || box->Parent() != player_->Graphics.Get()) return false;
            const Vector3 p = box->LocalPosition();
            if (std::abs(p.x) > 0.01f || std::abs(p.z) > 0.01f) return false;
            if (i > 0 && std::abs(p.y - below - player_->BoxSize) > 0.05f) return false;
            below = p.y;
        }
        return true;
    }

  private:
    World world_;
    std::filesystem::path path_;
    PlayerController* player_ = nullptr;
};

}  // namespace sr::bench
