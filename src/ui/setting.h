// The settings gear and its one switch, vibration on or off. The switch persists as "Vibrate"
// (1 on, anything else off, absent on) and is published process-wide as Setting::IsVibrating,
// which the game manager reads before every haptic pulse.
#pragma once

#include <memory>
#include <string_view>

#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace sr {

class Setting : public Component {
  public:
    static constexpr std::string_view VibrationKey = "Vibrate";
    Ref<UiImage> VibrationIcon;
    std::shared_ptr<Sprite> VibrateOff;
    std::shared_ptr<Sprite> VibrateOn;
    Ref<Animation> Anim;  // "Setting_Open" and "Setting_Close"
    bool IsOpen = false;
    static inline bool IsVibrating = false;  // false until the first settings component

    void Awake() override;
    void OnGearClick();
    void OnVibrateClick();

  private:
    void ShowIcon();
};

// Two markers under the finger while the player drags to steer: where the press began and where
// the finger is now. It only draws; steering is the run controller's.
class JoyStickGuide : public Component {
  public:
    Vector3 mousePos_start{0.0f};  // pixels from the bottom-left
    Vector3 mousePos_current{0.0f};
    Ref<Transform> mousePad_start;  // under a layer centred on the screen, one unit per pixel
    Ref<Transform> mousePad_current;

    void Mouse_Down();
    void Mouse_Hold();
    void Mouse_Up() {}
    void MousePas_Placement();
};

// The frame counter in the top-left corner: smoothed frame time and rate. Off until its key
// (F3 on the desktop) turns it on.
class FPSDisplay : public Component, public IOverlayDrawer {
  public:
    float deltaTime = 0.0f;
    bool visible = false;
    std::string toggleKey = "f3";

    void Update() override;
    void OnGUI(UiSystem& ui) override;
    // "{0:0.0} ms ({1:0.} fps)" of the smoothed frame time.
    [[nodiscard]] static std::string Format(float deltaTime);
};

}  // namespace sr
