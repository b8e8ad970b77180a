// Registers the interface's components and records, under the names content uses.
#include "ui/ui_types.h"

#include "services/pool/pooled_behaviour.h"
#include "shop/characters_data.h"
#include "ui/gem_ui.h"
#include "ui/menu_level.h"
#include "ui/prize_panel.h"
#include "ui/rate_us.h"
#include "ui/rate_us_store.h"
#include "ui/setting.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"
#include "ui/win_panel.h"

namespace sr {

// Tells the shared type registry how to build and wire the interface components from content. Each
// block ties a component's name to its C++ type, its field names to member pointers, and the names
// of callable methods to the methods themselves. The strings are the contract with content: a C++
// member can be renamed freely, but changing its string breaks content that uses it. State that a
// component works out while running is mostly left unbound, so a new member needs an entry here
// only when content must set it or call it.
void RegisterUITypes() {
    // Held by reference, because registrations made on a copy would be lost when the function
    // returns.
    auto& r = TypeRegistry::Get();
    // The scene may leave these references empty, since UIManager tests each before use.
    // FinishStep and Cam are not bound: SetFinishStep supplies the first and Awake finds the
    // second. The balance is not bound either, as Awake reads it from the saved preferences.
    r.Register<UIManager>("UIManager", [](TypeBuilder<UIManager>& t) {
        // _OpenWinPanel is bound because OpenWinPanel hands that very string to Invoke for the
        // delayed opening, so the spelling must stay the same in both places. OnSkipADFinished
        // needs no entry, since SkipLevel reaches it through a lambda. OpenPrizePanel,
        // OpenShopPanel and OpenCharacterShop take a bool; the other calls take no argument.
        t.Field("menuLevel", &UIManager::menuLevel)
            .Field("GemIcon", &UIManager::GemIcon)
            .Field("StartMenu", &UIManager::StartMenu)
            .Field("GameMenu", &UIManager::GameMenu)
            .Field("CharacterShopPanel", &UIManager::CharacterShopPanel)
            .Field("winPanel", &UIManager::winPanel)
            .Field("PrizePanel", &UIManager::PrizePanel)
            .Field("LosePanel", &UIManager::LosePanel)
            .Field("Characters", &UIManager::Characters)
            .Field("shopMenu", &UIManager::shopMenu)
            .Field("Anim", &UIManager::Anim)
            .Field("GemNum_txt", &UIManager::GemNum_txt)
            .Field("LevelNum_txt", &UIManager::LevelNum_txt)
            .Field("NextLevelNum_txt", &UIManager::NextLevelNum_txt)
            .Field("GemTemplate", &UIManager::GemTemplate)
            .Field("LevelProgressBar", &UIManager::LevelProgressBar)
            .Field("LevelBar", &UIManager::LevelBar)
            .Field("Pointer", &UIManager::Pointer)
            .Call("OnScreenTouch", &UIManager::OnScreenTouch)
            .Call("FinishProgressBar", &UIManager::FinishProgressBar)
            .Call("ReachedEnd", &UIManager::ReachedEnd)
            .Call("_OpenWinPanel", &UIManager::_OpenWinPanel)
            .Call("OpenLosePanel", &UIManager::OpenLosePanel)
            .Call("OpenPrizePanel", &UIManager::OpenPrizePanel)
            .Call("RestartScene", &UIManager::RestartScene)
            .Call("LoadNextLevel", &UIManager::LoadNextLevel)
            .Call("SkipLevel", &UIManager::SkipLevel)
            .Call("OpenShopPanel", &UIManager::OpenShopPanel)
            .Call("OpenCharacterShop", &UIManager::OpenCharacterShop)
            .Call("NextGColor", &UIManager::NextGColor)
            .Call("NextSkyboxColor", &UIManager::NextSkyboxColor);
    });
    // Along with its fields and calls, this type gives the builder a Check function, as Prize
    // below does.
    r.Register<PrizePanel>("PrizePanel", [](TypeBuilder<PrizePanel>& t) {
        t.Field("GemPref", &PrizePanel::GemPref)
            .Field("GemCollectPoint", &PrizePanel::GemCollectPoint)
            .Field("Continue_txt", &PrizePanel::Continue_txt)
            .Field("Anim", &PrizePanel::Anim)
            .Field("Boxes", &PrizePanel::Boxes)
            .Field("AdBtn", &PrizePanel::AdBtn)
            .Call("WatchAD", &PrizePanel::WatchAD)
            .Call("OnADFinished", &PrizePanel::OnADFinished)
            .Call("ResetPanel", &PrizePanel::ResetPanel)
            .Call("ShowFinishBtn", &PrizePanel::ShowFinishBtn)
            .Call("Close", &PrizePanel::Close)
            .Check(&PrizePanel::Check);
    });
    r.Register<Prize>("Prize", [](TypeBuilder<Prize>& t) {
        t.Field("Anim", &Prize::Anim)
            .Field("LocalPos", &Prize::LocalPos)
            .Field("GemAmount_txt", &Prize::GemAmount_txt)
            .Call("Click", &Prize::Click)
            .Call("Open", &Prize::Open)
            .Call("ResetBox", &Prize::ResetBox)
            .Check(&Prize::Check);
    });
    // Fields only: UIManager::Start calls SetLevelNum directly through its menuLevel reference, so
    // no method has to be reachable by name.
    r.Register<MenuLevel>("MenuLevel", [](TypeBuilder<MenuLevel>& t) {
        t.Field("Levels_img", &MenuLevel::Levels_img)
            .Field("Levels_txt", &MenuLevel::Levels_txt)
            .Field("PassedlvlCol", &MenuLevel::PassedlvlCol)
            .Field("CurrentlvlCol", &MenuLevel::CurrentlvlCol)
            .Field("LockedLevelCol", &MenuLevel::LockedLevelCol);
    });
    // The strings repeat the members' exact case, as in Fill_move beside Fill_Change, and content
    // has to use the same form.
    r.Register<LevelProgress_Circle>(
        "LevelProgress_Circle", [](TypeBuilder<LevelProgress_Circle>& t) {
            t.Field("isTestNum", &LevelProgress_Circle::isTestNum)
                .Field("testLevel", &LevelProgress_Circle::testLevel)
                .Field("fillImage", &LevelProgress_Circle::fillImage)
                .Field("num1_text", &LevelProgress_Circle::num1_text)
                .Field("num2_text", &LevelProgress_Circle::num2_text)
                .Field("defaultColor", &LevelProgress_Circle::defaultColor)
                .Field("moveSpeed", &LevelProgress_Circle::moveSpeed)
                .Call("Fill_move", &LevelProgress_Circle::Fill_move)
                .Call("Fill_Change", &LevelProgress_Circle::Fill_Change);
        });
    // Only the flight's duration and curve are authored. The path, the amount and the arrival
    // callback differ for each gem, and UIManager::CollectGem passes them to Gem_UI::Create.
    r.Register<Gem_UI>("Gem_UI", [](TypeBuilder<Gem_UI>& t) {
        t.Field("MoveTime", &Gem_UI::MoveTime).Field("MoveCurve", &Gem_UI::MoveCurve);
    });
    // The registry works from what it is told and cannot see C++ base classes, so the link to the
    // pooled base is declared by hand.
    r.Inherit<Gem_UI, PooledBehaviour>();
    // Init is not bound, because UIManager::OpenWinPanel calls it directly with the gem count and
    // multiplier. That happens before the delay runs out, so the panel has its numbers by the time
    // _OpenWinPanel activates it.
    r.Register<WinPanel>("WinPanel", [](TypeBuilder<WinPanel>& t) {
        t.Field("PrizeBtn", &WinPanel::PrizeBtn)
            .Field("NextBtn", &WinPanel::NextBtn)
            .Field("DoubleRewardBtn", &WinPanel::DoubleRewardBtn)
            .Field("GemPopPoint", &WinPanel::GemPopPoint)
            .Field("Multiplier_txt", &WinPanel::Multiplier_txt)
            .Field("CollectedGemNum_txt", &WinPanel::CollectedGemNum_txt)
            .Field("GemTemplate", &WinPanel::GemTemplate)
            .Field("_RateUs", &WinPanel::_RateUs)
            .Field("GemExplosionRadious", &WinPanel::GemExplosionRadious)
            .Call("OnFade", &WinPanel::OnFade)
            .Call("OnRateFinished", &WinPanel::OnRateFinished)
            .Call("PopGems", &WinPanel::PopGems)
            .Call("PlayConfetti", &WinPanel::PlayConfetti)
            .Call("DoubleReward", &WinPanel::DoubleReward)
            .Call("OnADFinish", &WinPanel::OnADFinish);
    });
    // Required takes field names as plain strings that the compiler cannot match against the Field
    // entries, so renaming one of them means editing both places. The star count and the two
    // colours are bound but not in the required list.
    r.Register<RateUs>("RateUs", [](TypeBuilder<RateUs>& t) {
        t.Field("starImages", &RateUs::starImages)
            .Field("starCount", &RateUs::starCount)
            .Field("color_selectd", &RateUs::color_selectd)
            .Field("color_notSelcted", &RateUs::color_notSelcted)
            .Field("CloseAnim", &RateUs::CloseAnim)
            .Field("Store", &RateUs::Store)
            .Required({"starImages", "CloseAnim", "Store"})
            .Call("Btn_Submit", &RateUs::Btn_Submit)
            .Call("Rate", &RateUs::Rate)
            .Call("Rated", &RateUs::Rated)
            .Call("BackMenu", &RateUs::BackMenu)
            .Call("Menu_Close", &RateUs::Menu_Close)
            .Call("ShowCloseBtn", &RateUs::ShowCloseBtn)
            .Call("RateUs_ActiveMenu", &RateUs::RateUs_ActiveMenu);
    });
    // Both bound fields are required here, so a star has to state its number and the RateUs it
    // belongs to.
    r.Register<RateUsStar>("RateUsStar", [](TypeBuilder<RateUsStar>& t) {
        t.Field("rateUs_script", &RateUsStar::rateUs_script)
            .Field("starNum", &RateUsStar::starNum)
            .Required({"rateUs_script", "starNum"});
    });
    // The entries of toasList go through the ReadValue overloads in toast.cpp, so a type may be
    // written as "lowGem" or as 14. SetData and CheckConnection are not callable by name; instance
    // and currentToast are set by the code as it runs.
    r.Register<Toast>("Toast", [](TypeBuilder<Toast>& t) {
        t.Field("toastAnimation_script", &Toast::toastAnimation_script)
            .Field("contentText", &Toast::contentText)
            .Field("toasList", &Toast::toasList)
            .Field("toast_emptyText", &Toast::toast_emptyText)
            .Field("toastObject", &Toast::toastObject)
            .Field("toastAnimator", &Toast::toastAnimator)
            .Call("ObjectDeactive", &Toast::ObjectDeactive)
            .Call("LoadingActivation", &Toast::LoadingActivation);
    });
    // The start time is left out because OnEnable and Toast::SetData overwrite it. The duration is
    // in seconds of game time and starts from a default of 5.
    r.Register<ToastAnimation>("ToastAnimation", [](TypeBuilder<ToastAnimation>& t) {
        t.Field("timeToast_duration", &ToastAnimation::timeToast_duration)
            .Call("SetTimer", &ToastAnimation::SetTimer)
            .Call("ObjectDeactive", &ToastAnimation::ObjectDeactive);
    });
    // IsOpen and the static IsVibrating are not authored; the vibration choice persists under its
    // own preference key instead.
    r.Register<Setting>("Setting", [](TypeBuilder<Setting>& t) {
        t.Field("VibrationIcon", &Setting::VibrationIcon)
            .Field("VibrateOff", &Setting::VibrateOff)
            .Field("VibrateOn", &Setting::VibrateOn)
            .Field("Anim", &Setting::Anim)
            .Call("OnGearClick", &Setting::OnGearClick)
            .Call("OnVibrateClick", &Setting::OnVibrateClick);
    });
    // Mouse_Up has an empty body but stays bound, so a control that names it still finds a method.
    // The two pointer positions are running state and are not bound.
    r.Register<JoyStickGuide>("JoyStickGuide", [](TypeBuilder<JoyStickGuide>& t) {
        t.Field("mousePad_start", &JoyStickGuide::mousePad_start)
            .Field("mousePad_current", &JoyStickGuide::mousePad_current)
            .Call("Mouse_Down", &JoyStickGuide::Mouse_Down)
            .Call("Mouse_Hold", &JoyStickGuide::Mouse_Hold)
            .Call("Mouse_Up", &JoyStickGuide::Mouse_Up);
    });
    // The smoothed frame time is running state, so content sets only whether the counter starts
    // visible and which key toggles it. The defaults are hidden and "f3".
    r.Register<FPSDisplay>("FPSDisplay", [](TypeBuilder<FPSDisplay>& t) {
        t.Field("visible", &FPSDisplay::visible).Field("toggleKey", &FPSDisplay::toggleKey);
    });
    // The store settings have their own registration function; calling it here means a caller of
    // RegisterUITypes gets them as well.
    RegisterStoreSettings();
}

}  // namespace sr
