/*
 * Shows level progress in two ways: a row of badges relabelled and recoloured on request, and a
 * circle whose fill follows a stored target. RefreshAll writes the numbers and empties the fill,
 * Fill_Change stores the target, and Fill_move closes the gap from Update.
 */
#include "ui/menu_level.h"

namespace sr {

void MenuLevel::SetLevelNum(int LvlNum) {
    const int n = static_cast<int>(Levels_img.size());
    // Guards the modulo below, which would divide by zero without badges.
    if (n == 0) return;
    // 1.
    const int block = (LvlNum - 1) / 5;
    // 2.
    for (int i = 0; i < n && i < static_cast<int>(Levels_txt.size()); ++i)
        if (Text* label = Levels_txt[i].Get()) label->text = std::to_string(block * 5 + i + 1);
    // 3.
    int pos = LvlNum % n;
    // The last badge's level leaves remainder 0: with five badges, level 10 gives pos 5, so four
    // badges read as passed and the fifth as current.
    if (pos == 0 && LvlNum > 1) pos = n;
    // 4.
    for (int i = 0; i < n; ++i) {
        UiImage* badge = Levels_img[i].Get();
        if (!badge) continue;
        badge->color = i < pos - 1 ? PassedlvlCol : i == pos - 1 ? CurrentlvlCol : LockedLevelCol;
    }
}

void LevelProgress_Circle::MakeSingleton() {
    if (!instance || instance->Object().IsDestroyed()) {
        instance = SelfRefAs<LevelProgress_Circle>();
    } else if (instance.Get() != this) {
        GetWorld().Destroy(Object());
    }
    GetWorld().DontDestroyOnLoad(Object());
}

void LevelProgress_Circle::RefreshAll(int levelNum) {
    const int n = isTestNum ? testLevel : levelNum;
    if (num1_text) num1_text->text = std::to_string(n);
    if (num2_text) num2_text->text = std::to_string(n + 1);
    if (fillImage) fillImage->SetFillAmount(0.0f);
    perc_virtual = 0.0f;
}

void LevelProgress_Circle::RefreshAll(int levelNum, const Color& /*fillColor*/) {
    RefreshAll(levelNum);
}

void LevelProgress_Circle::Fill_Change(float perc) {
    perc_virtual = perc;
}

void LevelProgress_Circle::Fill_move() {
    if (!fillImage) return;
    const float fill = fillImage->FillAmount();
    // With a target of 1 an empty fill goes 0.1, 0.19, 0.271 and so on.
    fillImage->SetFillAmount(fill + (perc_virtual - fill) * 0.1f);
}

}  // namespace sr
