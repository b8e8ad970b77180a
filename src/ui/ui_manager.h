// The level scene's interface hub and the owner of the gem wallet: the start menu until the
// first touch, gem credits, the win and lose panels, and the selected character's mesh.
//
// The wallet: CurrentGemNum is the shown balance (started from the saved "Gem"), and
// RoundCollectedGems counts what was credited to the current run.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"

namespace sr {

class UIManager : public Component {
  public:
    static inline Ref<UIManager> Instance;             // the live manager of the level scene
    static constexpr std::string_view GEMKEY = "Gem";  // int, the saved wallet

    Ref<SceneObject> StartMenu;  // shown until the first touch
    Ref<SceneObject> GameMenu;   // shown from the first touch
    Ref<SceneObject> LosePanel;
    Ref<SceneObject> LevelBar;  // hidden when a result panel opens
    Ref<Transform> FinishStep;  // the end of the track for the progress bar; empty: no end
    // The character meshes by shop position, until the character catalogue asset exists.
    std::vector<std::shared_ptr<Mesh>> CharacterMeshes;

    int CurrentGemNum = 0;       // the shown balance
    int RoundCollectedGems = 0;  // gems credited to this run
    bool HasStartedGames = false;
    float LevelLength = 0.0f;  // distance to FinishStep when it was set

    // What the result panels were asked for (the panels themselves come with their own types).
    int WinMultiplier = 0;
    int WinRoundGems = 0;
    bool IsWinPanelOpen = false;
    bool IsLosePanelOpen = false;
    bool IsProgressFinished = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    // --- wallet
    void AddGem(int Amount, bool AddToRound);
    void AddGemSaved(int Amount, bool AddToRound);
    bool UseGem(int GemNum);
    [[nodiscard]] bool HasGem(int GemNum) const { return CurrentGemNum >= GemNum; }
    [[nodiscard]] static int GemNum();  // the saved balance; may lag behind CurrentGemNum
    void CollectGem(const Vector3& GemWorldPos);

    // --- run and panels
    void OnScreenTouch();
    void SetFinishStep(Ref<Transform> Step);
    [[nodiscard]] float CalculateDistance() const;
    void FinishProgressBar();
    void OpenWinPanel(int Multiplier, float Delay);
    void _OpenWinPanel();
    void OpenLosePanel();
    // --- ways out of the result panels
    void RestartScene();
    void LoadNextLevel();
    [[nodiscard]] std::shared_ptr<Mesh> GetPlayerMesh() const;
};

}  // namespace sr
