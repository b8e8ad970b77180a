// UIManager: the start menu's first touch, the wallet, the result panels and the selected
// character's mesh.
#include "ui/ui_manager.h"

#include "level/game_manager.h"
#include "platform/prefs.h"
#include "platform/trace.h"
#include "run/player_controller.h"
#include "shop/shop_menu.h"

namespace sr {

void UIManager::Awake() {
    Instance = SelfRefAs<UIManager>();
    CurrentGemNum = Prefs::GetInt(GEMKEY, 0);
}

void UIManager::Start() {
    RoundCollectedGems = 0;
}

void UIManager::Update() {
    const bool touched = GetWorld().Input().pointerDown;
    if (!HasStartedGames && touched) OnScreenTouch();
    // Until the result panels carry their own buttons, a touch on an open panel takes its way
    // out: the next level after a win, the same level again after a loss.
    if (touched && IsWinPanelOpen) LoadNextLevel();
    if (touched && IsLosePanelOpen) RestartScene();
}

void UIManager::AddGem(int Amount, bool AddToRound) {
    CurrentGemNum += Amount;
    if (AddToRound) RoundCollectedGems += Amount;
}

void UIManager::AddGemSaved(int Amount, bool AddToRound) {
    AddGem(Amount, AddToRound);
    Prefs::SetInt(GEMKEY, CurrentGemNum);
}

bool UIManager::UseGem(int GemNum) {
    if (CurrentGemNum < GemNum) return false;
    CurrentGemNum -= GemNum;
    Prefs::SetInt(GEMKEY, CurrentGemNum);
    return true;
}

int UIManager::GemNum() {
    return Prefs::GetInt(GEMKEY, 0);
}

void UIManager::CollectGem(const Vector3& /*GemWorldPos*/) {
    // Credited at once until the flying icon carries it to the wallet.
    AddGem(1, true);
}

void UIManager::OnScreenTouch() {
    if (HasStartedGames) return;
    HasStartedGames = true;
    if (PlayerController::Instance) PlayerController::Instance->SpeedMultiplier = 1.0f;
    if (StartMenu) StartMenu->SetActive(false);
    if (GameMenu) GameMenu->SetActive(true);
}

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
    IsProgressFinished = true;
}

void UIManager::OpenWinPanel(int Multiplier, float Delay) {
    // Gems still in flight are credited to the run later but are not part of the win total.
    WinMultiplier = Multiplier;
    WinRoundGems = RoundCollectedGems;
    Invoke("_OpenWinPanel", Delay);
}

void UIManager::_OpenWinPanel() {
    Trace::Event("panel_opened", {{"panel", "win"}});
    IsWinPanelOpen = true;
    if (LevelBar) LevelBar->SetActive(false);
}

void UIManager::OpenLosePanel() {
    Trace::Event("panel_opened", {{"panel", "lose"}});
    IsLosePanelOpen = true;
    if (LevelBar) LevelBar->SetActive(false);
    if (LosePanel) LosePanel->SetActive(true);
}

void UIManager::RestartScene() {
    // The run's gems were credited as they arrived, so this stores them a second time.
    CurrentGemNum += RoundCollectedGems;
    Prefs::SetInt(GEMKEY, CurrentGemNum);
    GetWorld().LoadScene(GetWorld().ActiveSceneIndex());
}

void UIManager::LoadNextLevel() {
    Prefs::SetInt(GEMKEY, CurrentGemNum);
    if (GameManager::Instance) GameManager::Instance->LoadNextLevel();
}

std::shared_ptr<Mesh> UIManager::GetPlayerMesh() const {
    if (CharacterMeshes.empty()) return nullptr;
    const int index = Prefs::GetInt(ShopMenu::CurrentItemKey, 0);
    // A saved position outside the list shows the first character rather than nothing.
    if (index < 0 || index >= static_cast<int>(CharacterMeshes.size()))
        return CharacterMeshes.front();
    return CharacterMeshes[index];
}

}  // namespace sr
