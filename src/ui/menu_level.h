// Where the player stands in the level sequence. MenuLevel labels the start menu's row of five
// badges with the block of five levels holding the current one and colours each as passed,
// current or locked. LevelProgress_Circle is a level indicator with a fill that eases toward a
// target and the numbers of this level and the next; one instance survives scene loads.
#pragma once

#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace sr {

class MenuLevel : public Component {
  public:
    std::vector<Ref<UiImage>> Levels_img;  // the badges, left to right
    std::vector<Ref<Text>> Levels_txt;     // their numbers, at least as many
    Color PassedlvlCol{1.0f};
    Color CurrentlvlCol{1.0f};
    Color LockedLevelCol{1.0f};

    void SetLevelNum(int LvlNum);
};

class LevelProgress_Circle : public Component {
  public:
    static inline Ref<LevelProgress_Circle> instance;  // the one surviving instance
    bool isTestNum = false;
    int testLevel = 1;
    Ref<UiImage> fillImage;
    Ref<Text> num1_text;  // this level
    Ref<Text> num2_text;  // the next
    Color defaultColor{1.0f};
    float moveSpeed = 0.1f;  // kept for content; the easing factor is the constant 0.1
    float perc_virtual = 0.0f;

    void Awake() override { MakeSingleton(); }
    void Update() override { Fill_move(); }

    void MakeSingleton();
    void RefreshAll(int levelNum);
    void RefreshAll(int levelNum, const Color& fillColor);
    void Fill_Change(float perc);
    // One step of the easing: a tenth of the remaining gap per frame, whatever the frame rate.
    void Fill_move();
};

}  // namespace sr
