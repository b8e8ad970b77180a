// The per-level manager. When the level scene starts it reads the level number, puts up the
// level's theme (sky and ground), builds the track from the seed in a generated scene, applies
// the selected box skin, tells the UI manager where the track ends and credits the offline gem
// bonus. During the run it turns vibration requests into short haptic pulses; when the player
// moves on it advances the saved level and loads the next scene.
//
// It registers after the UI manager and the player controller, whose instances its start-up
// uses. The generator half (GenerateLevel, InstantiateSegment) lives in level_generator.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "level/map_segment.h"
#include "platform/clock.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace sr {

// What the last GenerateLevel did, for the headless tool and the tests.
struct GeneratedTrack {
    int seed = 0;
    int slots = 0;
    int divisor = 0;
    std::vector<int> checkpointSlots;  // platform slots placed before each checkpoint gate
    std::vector<std::string> pieces;   // template names in the order placed, gates included
    int noChance = 0;                  // slots left empty because no group took the draw
    float length = 0.0f;               // from the start anchor to the finish, anchor to anchor
    double milliseconds = 0.0;         // the time GenerateLevel took
};

class GameManager : public Component {
  public:
    static inline Ref<GameManager> Instance;  // the live manager of the level scene

    std::shared_ptr<Material> CubesMat;                            // shared by every box
    std::vector<std::shared_ptr<Material>> GroundMat;              // all get the theme's texture
    std::vector<std::shared_ptr<Material>> Skyboxes;               // one sky per theme
    std::vector<std::shared_ptr<Material>> CubesMatetrailPresets;  // one per box-skin position
    std::vector<Color> TrailColor;                                 // one per box-skin position
    std::vector<std::shared_ptr<Texture>> GroundTexture;           // one per theme

    static constexpr std::string_view LevelSeedKey = "SelectedSeed";     // int, track seed
    static constexpr std::string_view CurrentLevelKey = "CurrentLevel";  // int, level from 1
    static constexpr std::string_view LastPlayKey = "LastPlay";  // string, local time of last quit
    static constexpr int GemPerHour = 10;                        // offline gems per hour

    // --- the generator's data
    bool LevelGeneration = false;        // off: the scene is laid out by hand
    Vector2Int MinMaxTileAmount;         // the slot count is drawn from x inclusive to y exclusive
    std::vector<MapSegment> Segments;    // the groups, in the order a draw walks them
    std::shared_ptr<Template> SafeZone;  // first piece of every generated track
    std::shared_ptr<Template> FinishLine;  // last piece, with the staircase
    std::shared_ptr<Template> CheckPoint;  // the checkpoint gate piece

    int CurrentLevelIndex = 1;        // the level being played, counting from 1
    Ref<Transform> CurrentSnapPoint;  // the track's start anchor, then where the next piece goes
    int currentSkyboxIndex = 0;
    int currentgroundIndex = 0;
    GeneratedTrack Generated;

    void Awake() override;
    void OnApplicationQuit() override;

    // --- the track
    void GenerateLevel(int seed);
    void InstantiateSegment(const Template& Segment);

    // --- look
    void SetCubeTexture(const Material& TargetMaterial, const Color& TrailCol);
    void NextGroundColor();
    void NextSkyColor();

    // --- run and flow
    // One short haptic pulse when vibration is switched on.
    void Vibrate();
    void LoadNextLevel();
    void ClearPrefs();

    // The offline bonus for a quit at `lastPlay` seen at `now`: hours away x GemPerHour x the
    // gem upgrade's multiplier, rounded down; never negative (a clock set back pays nothing).
    [[nodiscard]] static int OfflineGems(const DateTime& lastPlay, const DateTime& now,
                                         int gemMultiplier);
    // Forgets that this run of the game has paid its offline bonus (tests; a fresh process).
    static void ResetOfflineBonusForTesting();

  private:
    void SetGroundTexture(int index);
    void GrantOfflineBonus();

    // The bonus is paid by the first level scene of a launch only: "LastPlay" is written at
    // quit, so every later scene of the same launch would otherwise pay the same hours again.
    static inline bool offlineBonusPaid = false;
};

}  // namespace sr
