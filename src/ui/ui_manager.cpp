// UIManager: the wallet and its save moments, the progress bar, flying gems, the start, in-game,
// result and shop panels, and the ways out of a level.
#include "ui/ui_manager.h"

#include "level/game_manager.h"
#include "platform/prefs.h"
#include "run/player_controller.h"
#include "services/ads/quorvel_ad_manager.h"
#include "shop/characters_data.h"
#include "shop/shop_menu.h"
#include "ui/gem_ui.h"
#include "ui/menu_level.h"
#include "ui/win_panel.h"

namespace sr {

namespace {
int CurrentLevel() {
    return GameManager::Instance ? GameManager::Instance->CurrentLevelIndex : 1;
}
}  // namespace

void UIManager::Awake() {
    Instance = SelfRefAs<UIManager>();
    // The main camera: the one that draws the screen, not a stage drawing into a texture.
    for (Camera* camera : GetWorld().FindObjectsOfType<Camera>()) {
        if (camera->targetTexture || !camera->Enabled()) continue;
        Cam = camera->SelfRefAs<Camera>();
        break;
    }
    CurrentGemNum = Prefs::GetInt(GEMKEY, 0);
}

// After every creation handler, so after the game manager's start-up has set the finish step
// and perhaps credited the offline bonus.
void UIManager::Start() {
    // 1.
    if (LevelProgressBar) LevelProgressBar->SetFillAmount(0.0f);
    // 2.
    ShowGems();
    if (LevelNum_txt) LevelNum_txt->text = std::to_string(CurrentLevel());
    if (NextLevelNum_txt) NextLevelNum_txt->text = std::to_string(CurrentLevel() + 1);
    // 3.
    RoundCollectedGems = 0;
    // 4.
    if (menuLevel) menuLevel->SetLevelNum(CurrentLevel());
    // 5.
    if (FinishStep) LevelLength = CalculateDistance();
}

void UIManager::Update() {
    // A scene without a start menu (a bare test track) starts on the first touch anywhere; the
    // result panels' ways out are their own buttons.
    if (!StartMenu && !HasStartedGames && GetWorld().Input().pointerDown) OnScreenTouch();

    if (!FinishStep || FinishStep->Object().IsDestroyed()) return;
    // A track end under the character at the start counts as reached: a full bar.
    const float p = LevelLength > 0.0f ? 1.0f - CalculateDistance() / LevelLength : 1.0f;
    if (LevelProgressBar) LevelProgressBar->SetFillAmount(p);
    if (Pointer) Pointer->SetAnchors({p, 0.5f}, {p, 0.5f});
}

// --- wallet ----------------------------------------------------------------------------------

void UIManager::ShowGems() {
    if (GemNum_txt) GemNum_txt->text = std::to_string(CurrentGemNum);
}

void UIManager::AddGem(int Amount, bool AddToRound) {
    // 1.
    if (Anim) {
        if (Anim->IsPlaying()) Anim->Rewind("Collect");
        Anim->Play("Collect");
    }
    // 2.
    CurrentGemNum += Amount;
    if (AddToRound) RoundCollectedGems += Amount;
    // 3.
    ShowGems();
}

void UIManager::AddGemSaved(int Amount, bool AddToRound) {
    AddGem(Amount, AddToRound);
    Prefs::SetInt(GEMKEY, CurrentGemNum);
}

bool UIManager::UseGem(int GemNum) {
    if (CurrentGemNum < GemNum) return false;
    CurrentGemNum -= GemNum;
    Prefs::SetInt(GEMKEY, CurrentGemNum);
    ShowGems();
    return true;
}

int UIManager::GemNum() {
    return Prefs::GetInt(GEMKEY, 0);
}

Vector3 UIManager::GemCollectPoint() const {
    return GemIcon ? GemIcon->LocalPosition() : Vector3(0.0f);
}

void UIManager::CollectGem(const Vector3& GemWorldPos) {
    // A scene without an interface (a bare test track) credits the gem at once.
    if (!GemTemplate || !Cam) {
        AddGem(1, true);
        return;
    }
    const InputState& in = GetWorld().Input();
    // 1.
    const Vector3 s = Cam->WorldToScreenPoint(GemWorldPos, in.screenWidth, in.screenHeight);
    // 2. Whole pixels, as the screen's halves are.
    const int w = in.screenWidth / 2, h = in.screenHeight / 2;
    // 3.
    const Vector3 Start(s.x - static_cast<float>(w), s.y - static_cast<float>(h), s.z);
    const Vector3 End = GemCollectPoint();
    const Vector3 Mid = (Start + End) * 0.5f;
    // 4.
    Ref<UIManager> self = SelfRefAs<UIManager>();
    Gem_UI::Create(
        GemTemplate, Start, Mid, End, 1,
        [self](int amount, bool addToRound) {
            if (UIManager* ui = self.Get()) ui->AddGem(amount, addToRound);
        },
        0.0f);
}

// --- run and panels --------------------------------------------------------------------------

void UIManager::SetFinishStep(Ref<Transform> Step) {
    FinishStep = std::move(Step);
    LevelLength = CalculateDistance();
}

float UIManager::CalculateDistance() const {
    if (!FinishStep || !PlayerController::Instance) return 0.0f;
    Vector3 d = PlayerController::Instance->GetTransform().Position() - FinishStep->Position();
    d.y = 0.0f;
    return glm::length(d);
}

void UIManager::FinishProgressBar() {
    FinishStep = nullptr;
    IsProgressFinished = true;
    if (LevelProgressBar) LevelProgressBar->SetFillAmount(1.0f);
    if (Pointer) Pointer->SetAnchors({1.0f, 0.5f}, {1.0f, 0.5f});
}

void UIManager::ReachedEnd() {
    FinishStep = nullptr;
    if (LevelProgressBar) LevelProgressBar->SetFillAmount(1.0f);
}

void UIManager::OpenWinPanel(int Multiplier, float Delay) {
    // Gems still in flight are credited to the run on arrival but are not in the win total.
    WinMultiplier = Multiplier;
    WinRoundGems = RoundCollectedGems;
    if (winPanel) winPanel->Init(RoundCollectedGems, Multiplier);
    Invoke("_OpenWinPanel", Delay);
}

void UIManager::_OpenWinPanel() {
    IsWinPanelOpen = true;
    if (winPanel) winPanel->Object().SetActive(true);
    if (LevelBar) LevelBar->SetActive(false);
}

void UIManager::OpenLosePanel() {
    IsLosePanelOpen = true;
    if (LevelBar) LevelBar->SetActive(false);
    if (LosePanel) LosePanel->SetActive(true);
}

std::shared_ptr<Mesh> UIManager::GetPlayerMesh() const {
    if (!Characters || Characters->Count() == 0) return nullptr;
    // The saved shop position is the catalogue index: the shop keeps position i on character i.
    const int index = Prefs::GetInt(ShopMenu::CurrentItemKey, 0);
    // A saved position outside the catalogue shows the first character rather than nothing.
    if (index < 0 || index >= Characters->Count()) return Characters->GetMesh(0);
    return Characters->GetMesh(index);
}

void UIManager::OpenPrizePanel(bool Open) {
    if (Open) {
        if (PrizePanel) PrizePanel->SetActive(true);
        if (winPanel) winPanel->Object().SetActive(false);
        return;
    }
    if (PrizePanel) PrizePanel->SetActive(false);
    Prefs::SetInt(GEMKEY, CurrentGemNum);
    if (GameManager::Instance) GameManager::Instance->LoadNextLevel();
}

// --- bound to controls -----------------------------------------------------------------------

void UIManager::OnScreenTouch() {
    if (HasStartedGames) return;
    HasStartedGames = true;
    if (PlayerController::Instance) PlayerController::Instance->SpeedMultiplier = 1.0f;
    if (StartMenu) StartMenu->SetActive(false);
    if (GameMenu) GameMenu->SetActive(true);
}

void UIManager::RestartScene() {
    // The run's gems are already in CurrentGemNum (each was credited as it arrived), so the
    // balance is saved as it stands; adding RoundCollectedGems again would pay the run twice.
    Prefs::SetInt(GEMKEY, CurrentGemNum);
    World& world = GetWorld();
    if (world.ActiveSceneIndex() >= 0)
        world.LoadScene(world.ActiveSceneIndex());
    else
        world.LoadScenePath(world.ActiveScenePath());  // a scene opened by its file
}

void UIManager::LoadNextLevel() {
    Prefs::SetInt(GEMKEY, CurrentGemNum);
    if (GameManager::Instance) GameManager::Instance->LoadNextLevel();
}

void UIManager::SkipLevel() {
    Ref<UIManager> self = SelfRefAs<UIManager>();
    QuorvelAdManager::ShowRewardedAd([self] {
        if (UIManager* ui = self.Get()) ui->OnSkipADFinished();
    });
}

void UIManager::OnSkipADFinished() {
    LoadNextLevel();
}

void UIManager::OpenShopPanel(bool Active) {
    if (shopMenu) shopMenu->SetActive(Active);
}

void UIManager::OpenCharacterShop(bool Open) {
    if (CharacterShopPanel) CharacterShopPanel->SetActive(Open);
}

void UIManager::NextGColor() {
    if (GameManager::Instance) GameManager::Instance->NextGroundColor();
}

void UIManager::NextSkyboxColor() {
    if (GameManager::Instance) GameManager::Instance->NextSkyColor();
}

}  // namespace sr
