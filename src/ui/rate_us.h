// The rating prompt: after chosen won levels, before the win panel opens, a row of stars asks
// the player for a rating. Four stars or more open the game's store page and never ask again;
// one to three thank the player and close (a later level asks again); submitting with no star
// makes the stars flash twice to show where to tap. The win panel asks RateUs_IsRateTime when it
// has faded in and waits for CloseCallBack when the prompt shows.
//
// The component sits on the prompt's panel, so showing the prompt is activating its own object.
// Stars light from the left: star i (from 0) is lit while starCount > i.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "ui/rate_us_store.h"

namespace sr {

class RateUsStar;

class RateUs : public Component {
  public:
    enum class StarBtnEnum : std::int32_t { Enter = 0, Exit = 1, Click = 2, Down = 3 };

    std::vector<Ref<UiImage>> starImages;  // left to right
    int starCount = 0;                     // the current rating, in stars
    Color color_selectd{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    Color color_notSelcted{0.5f, 0.5f, 0.5f, 1.0f};
    std::function<void()> CloseCallBack;   // run when the prompt closes
    Ref<Animation> CloseAnim;              // its first clip reveals the close button
    std::shared_ptr<StoreSettings> Store;  // where the store page is

    // "isRateDone", a boolean in the store's integer encoding (absent reads false).
    [[nodiscard]] static bool isRateDone();
    static void SetIsRateDone(bool done);

    void Start() override;
    void Update() override;
    void OnDisable() override;

    bool RateUs_IsRateTime(int currentLevel);
    [[nodiscard]] bool RateUs_Availability(int currentLevel, bool isPlayerClick) const;
    void SetCallback(std::function<void()> CallBack) { CloseCallBack = std::move(CallBack); }
    void RateUs_ActiveMenu(bool isActive);
    void RateStar_Click(StarBtnEnum starBtnCondition, int starNum);
    void RateStar_ChangeColor();
    void Btn_Submit();
    void Rate();
    void Rated();
    void BackMenu();
    void Menu_Close();
    void ShowCloseBtn();
    Routine RateColorWave();

  private:
    // The pointer's enter and leave over the stars: the star under it, followed every frame the
    // pointer moves or goes down (a mouse hovers; a finger only enters by sliding on).
    void TrackHover();
    Ref<RateUsStar> hovered_;
    Vector2 lastPointer_{-1.0f, -1.0f};
};

// One star of the row; it reacts to the pointer going down on it, entering and leaving it.
class RateUsStar : public Component, public IPointerHandler {
  public:
    Ref<RateUs> rateUs_script;
    int starNum = 0;  // the rating this star stands for: its position + 1

    void OnPointerDown();
    void OnPointerEnter();
    void OnPointerExit();

    [[nodiscard]] bool HandlesPointer(PointerEventKind kind) const override {
        return kind == PointerEventKind::Down;
    }
    void OnPointerEvent(PointerEventKind kind, const PointerEventData& data) override;
};

}  // namespace sr
