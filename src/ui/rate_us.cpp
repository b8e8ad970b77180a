// RateUs and RateUsStar: when to ask, the stars' colours and the wave, the three outcomes of a
// submission and the store page.
#include "ui/rate_us.h"

#include <string>

#include "level/preference_codec.h"
#include "level/preference_keys.h"
#include "platform/device.h"
#include "platform/log.h"
#include "ui/toast.h"

namespace sr {

namespace {

constexpr float kCloseButtonDelay = 3.0f;
constexpr float kWaveStarSeconds = 0.08f;
constexpr float kWavePauseSeconds = 0.4f;
constexpr int kWavePasses = 2;
constexpr int kStoreRating = 4;  // this many stars or more go to the store

void ShowToast(ToastEnum kind) {
    if (Toast* toast = Toast::instance.Get())
        toast->SetData(kind, "");
    else
        Log::Info(">>> Toast " + std::string(ToastName(kind)));  // no interface to tell through
}

// Every level up to 10, the even ones up to 20, then every third.
bool IsRatingLevel(int level) {
    // After level 10 the asking levels are 12, 14, 16, 18 and 20, then 23, 26, 29 and so on.
    if (level <= 10) return true;
    if (level <= 20) return level % 2 == 0;
    return (level - 20) % 3 == 0;
}

}  // namespace

bool RateUs::isRateDone() {
    return PreferenceCodec::GetBool(keys::IsRateDoneKey, false);
}

void RateUs::SetIsRateDone(bool done) {
    PreferenceCodec::SetBool(keys::IsRateDoneKey, done);
}

// Paints the row from starCount before any tap, and holds the close button's clip back for three
// seconds.
void RateUs::Start() {
    RateStar_ChangeColor();
    Invoke("ShowCloseBtn", kCloseButtonDelay);
}

void RateUs::Update() {
    TrackHover();
}

void RateUs::OnDisable() {
    // Forgetting the star and the pointer's place makes TrackHover look afresh when the prompt
    // opens again; otherwise a resting pointer would match the old position and the star under it
    // would get no enter.
    hovered_ = {};
    lastPointer_ = Vector2(-1.0f);
}

// Decides and shows in one call: the prompt's own object is switched by the answer, which also
// tells the caller whether to wait for the close callback.
bool RateUs::RateUs_IsRateTime(int currentLevel) {
    const bool available = RateUs_Availability(currentLevel, false);
    Object().SetActive(available);
    return available;
}

bool RateUs::RateUs_Availability(int currentLevel, bool isPlayerClick) const {
    const bool done = isRateDone();
    Log::Info(std::string(">> rateUs. isDone:") + (done ? "True" : "False") + "  ");
    // A request by the player passes both tests, so the prompt can be opened after a finished
    // rating and at any level.
    if (done && !isPlayerClick) return false;
    return isPlayerClick || IsRatingLevel(currentLevel);
}

void RateUs::RateUs_ActiveMenu(bool isActive) {
    // The callback runs while the prompt's object has not yet been deactivated, and it stays set
    // afterwards.
    if (!isActive && CloseCallBack) CloseCallBack();
    Object().SetActive(isActive);
}

void RateUs::RateStar_Click(StarBtnEnum starBtnCondition, int starNum) {
    // Leaving a star keeps the last count, so the row stays lit.
    if (starBtnCondition != StarBtnEnum::Exit) starCount = starNum;
    RateStar_ChangeColor();
}

void RateUs::RateStar_ChangeColor() {
    for (std::size_t i = 0; i < starImages.size(); ++i)
        if (UiImage* star = starImages[i].Get())
            star->color = static_cast<int>(i) < starCount ? color_selectd : color_notSelcted;
}

// Only the store branch sets the done flag. The branch for no stars leaves the prompt open, since
// the wave runs on its stars and the player still has to choose.
void RateUs::Btn_Submit() {
    Log::Info(std::to_string(starCount));
    if (starCount >= kStoreRating) {
        Rate();
        Log::Info(">>> RateUs - Toast Rate Done. star: " + std::to_string(starCount));
    } else if (starCount <= 0) {
        Log::Info(">>> RateUs - didant Rate. star: " + std::to_string(starCount));
        ShowToast(ToastEnum::rateSelectStars);
        StartRoutine(RateColorWave());
    } else {
        ShowToast(ToastEnum::rateDone);
        BackMenu();
    }
}

void RateUs::Rate() {
    Log::Info(">>> Rate_FullStar");
    // Stored before the address is built, so the prompt counts as answered whether or not a page
    // opens.
    SetIsRateDone(true);
    // Only an https address on a well-formed host with a well-formed identifier is opened; the
    // settings were checked when they loaded, so this refuses only what bypassed them.
    std::optional<std::string> url;
    // Missing settings leave url empty and end like malformed ones: an error is logged, and
    // BackMenu still closes the prompt, so whoever waits for the callback can go on.
    if (Store) url = StoreListingUrl(Store->host, Store->packageId);
    if (url)
        Device::OpenURL(*url);
    else
        Log::Error(">>> RateUs: no store page to open (settings/store.json)");
    BackMenu();
}

void RateUs::Rated() {
    SetIsRateDone(true);
}

void RateUs::BackMenu() {
    Log::Info(">>> RateUs - backMenu");
    RateUs_ActiveMenu(false);
}

void RateUs::Menu_Close() {
    RateUs_ActiveMenu(false);
}

void RateUs::ShowCloseBtn() {
    Animation* anim = CloseAnim.Get();
    // Without a player or a first clip there is no name to play, and the call does nothing.
    if (!anim || anim->clips.empty() || !anim->clips.front()) return;
    anim->Play(anim->clips.front()->name);
}

// Lights the stars from the left, then restores the row. With five stars a pass waits 4 * 0.08 +
// 0.4 = 0.72 seconds, so both passes take about 1.44.
Routine RateUs::RateColorWave() {
    for (int pass = 0; pass < kWavePasses; ++pass) {
        for (std::size_t i = 0; i < starImages.size(); ++i) {
            if (UiImage* star = starImages[i].Get()) star->color = color_selectd;
            if (i + 1 < starImages.size()) co_await WaitSeconds{kWaveStarSeconds};
        }
        co_await WaitSeconds{kWavePauseSeconds};
        // Repainted from starCount, not from saved colours, so a choice made during the wave
        // shows.
        RateStar_ChangeColor();
    }
}

void RateUs::TrackHover() {
    const InputState& input = GetWorld().Input();
    // A resting pointer costs no raycast, but a press is looked up even where the pointer has not
    // moved.
    if (input.pointerPosition == lastPointer_ && !input.pointerDown) return;
    lastPointer_ = input.pointerPosition;
    // Only the topmost element counts, so anything drawn over the stars hides them.
    RateUsStar* over = nullptr;
    std::vector<Graphic*> hits = UiSystem::Of(GetWorld()).RaycastAll(input.pointerPosition);
    if (!hits.empty()) over = hits.front()->Object().GetComponent<RateUsStar>();
    if (over == hovered_.Get()) return;
    // Exit comes before enter, so when the pointer slides between stars the new star's count is
    // painted last.
    if (RateUsStar* left = hovered_.Get()) left->OnPointerExit();
    hovered_ = over ? over->SelfRefAs<RateUsStar>() : Ref<RateUsStar>();
    if (over) over->OnPointerEnter();
}

void RateUsStar::OnPointerDown() {
    RateUs* rate = rateUs_script.Get();
    if (!rate) return;
    // Set before submitting, because Btn_Submit picks its outcome from the count; one tap both
    // chooses and submits.
    rate->starCount = starNum;
    rate->RateStar_ChangeColor();
    rate->Btn_Submit();
}

void RateUsStar::OnPointerEnter() {
    RateUs* rate = rateUs_script.Get();
    if (!rate) return;
    rate->starCount = starNum;
    rate->RateStar_ChangeColor();
}

void RateUsStar::OnPointerExit() {
    if (RateUs* rate = rateUs_script.Get()) rate->RateStar_ChangeColor();
}

void RateUsStar::OnPointerEvent(PointerEventKind kind, const PointerEventData& /*data*/) {
    // Enter and exit do not come this way; TrackHover calls them directly.
    if (kind == PointerEventKind::Down) OnPointerDown();
}

}  // namespace sr
