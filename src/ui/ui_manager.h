// The level scene's interface hub and the owner of the gem wallet. It lives on the root of the
// screen-space interface (origin at the screen centre, one unit per pixel), which is also the
// parent of every flying gem. It shows the start menu until the first touch and then the in-game
// menu, keeps the progress bar and its pointer in step with the run, credits and spends gems,
// opens the result and shop panels, and carries out restart, next level and skip.
//
// The wallet: CurrentGemNum is the shown balance (started from the saved "Gem") and
// RoundCollectedGems what was credited to this run. The store is written only on a successful
// UseGem, AddGemSaved, RestartScene, LoadNextLevel and when the prize panel closes.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/pool/pooled_template.h"
#include "ui/gem_ui.h"

namespace sr {

class CharactersData;
class MenuLevel;
class WinPanel;

class UIManager : public Component {
  public:
    static inline Ref<UIManager> Instance;  // the live manager of the level scene

    Ref<MenuLevel> menuLevel;             // the start menu's level badges
    Ref<Transform> GemIcon;               // the wallet icon; flying gems end at its local position
    Ref<SceneObject> StartMenu;           // shown until the first touch
    Ref<SceneObject> GameMenu;            // shown from the first touch
    Ref<SceneObject> CharacterShopPanel;  // the character shop
    Ref<WinPanel> winPanel;
    Ref<SceneObject> PrizePanel;
    Ref<SceneObject> LosePanel;
    std::shared_ptr<CharactersData> Characters;  // the catalogue, by shop position
    Ref<SceneObject> shopMenu;                   // opened by OpenShopPanel
    Ref<Animation> Anim;                         // the wallet's "Collect" clip
    Ref<Text> GemNum_txt;                        // shows CurrentGemNum
    Ref<Text> LevelNum_txt;                      // shows the level number
    Ref<Text> NextLevelNum_txt;                  // the next level's number, at the bar's other end
    PooledTemplate<Gem_UI> GemTemplate;          // the flying gem
    Ref<UiImage> LevelProgressBar;               // filled: the progress
    Ref<SceneObject> LevelBar;   // the progress bar's group; hidden by a result panel
    Ref<Transform> FinishStep;   // the end of the track; empty: no progress updates
    Ref<RectTransform> Pointer;  // a marker moved along the bar by its anchors
    static constexpr std::string_view GEMKEY = "Gem";  // int, the saved wallet
    int CurrentGemNum = 0;                             // the shown balance
    int RoundCollectedGems = 0;                        // gems credited to this run
    bool HasStartedGames = false;
    Ref<Camera> Cam;           // projects world points to the screen
    float LevelLength = 0.0f;  // distance to FinishStep when it was set

    // What the run came to, for the headless tool's report.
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
    [[nodiscard]] Vector3 GemCollectPoint() const;
    void CollectGem(const Vector3& GemWorldPos);

    // --- run and panels
    void SetFinishStep(Ref<Transform> Step);
    void FinishProgressBar();
    void ReachedEnd();
    [[nodiscard]] float CalculateDistance() const;
    void OpenWinPanel(int Multiplier, float Delay);
    void _OpenWinPanel();
    void OpenLosePanel();
    [[nodiscard]] std::shared_ptr<Mesh> GetPlayerMesh() const;
    void OpenPrizePanel(bool Open);

    // --- bound to controls
    void OnScreenTouch();
    void RestartScene();
    void LoadNextLevel();
    void SkipLevel();
    void OnSkipADFinished();
    void OpenShopPanel(bool Active);
    void OpenCharacterShop(bool Open);
    void NextGColor();
    void NextSkyboxColor();

  private:
    void ShowGems();
};

}  // namespace sr
