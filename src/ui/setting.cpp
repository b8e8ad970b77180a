// Setting, JoyStickGuide and FPSDisplay.
#include "ui/setting.h"

#include <cmath>
#include <cstdio>

#include "platform/prefs.h"

namespace sr {

// --- Setting ---------------------------------------------------------------------------------

void Setting::Awake() {
    IsOpen = false;
    // Vibration is on by default: a missing entry reads as 1, and a stored value other than 1
    // reads as off.
    IsVibrating = Prefs::GetInt(VibrationKey, 1) == 1;
    ShowIcon();
}

void Setting::ShowIcon() {
    if (VibrationIcon) VibrationIcon->sprite = IsVibrating ? VibrateOn : VibrateOff;
}

void Setting::OnGearClick() {
    const bool wasOpen = IsOpen;
    IsOpen = !IsOpen;
    // The clip follows the state being left, so the first tap after Awake plays "Setting_Open".
    if (Anim) Anim->Play(wasOpen ? "Setting_Close" : "Setting_Open");
}

void Setting::OnVibrateClick() {
    IsVibrating = !IsVibrating;
    // Written at the tap, in the 1 or 0 form that Awake reads back.
    Prefs::SetInt(VibrationKey, IsVibrating ? 1 : 0);
    ShowIcon();
}

// --- JoyStickGuide ---------------------------------------------------------------------------

void JoyStickGuide::Mouse_Down() {
    const Vector2 p = GetWorld().Input().pointerPosition;
    // Both pads start at the press point; Mouse_Hold then moves only the current one, so the
    // distance between them shows the drag.
    mousePos_start = mousePos_current = Vector3(p, 0.0f);
    MousePas_Placement();
}

void JoyStickGuide::Mouse_Hold() {
    mousePos_current = Vector3(GetWorld().Input().pointerPosition, 0.0f);
    MousePas_Placement();
}

void JoyStickGuide::MousePas_Placement() {
    const InputState& in = GetWorld().Input();
    // Halved in whole pixels before the conversion, as the screen's centre pixel is.
    const Vector3 centre(static_cast<float>(in.screenWidth / 2),
                         static_cast<float>(in.screenHeight / 2), 0.0f);
    // On a 1080 by 1920 screen a press at (640, 960) lands at (100, 0), measured from the centre.
    if (mousePad_start) mousePad_start->SetLocalPosition(mousePos_start - centre);
    if (mousePad_current) mousePad_current->SetLocalPosition(mousePos_current - centre);
}

// --- FPSDisplay ------------------------------------------------------------------------------

void FPSDisplay::Update() {
    const float frame = GetWorld().Time().unscaledDeltaTime;
    // A running average that moves a tenth of the way to each new frame time: after steady 10 ms
    // frames, one of 100 ms lifts it to 19 ms. Unscaled time keeps it independent of the game's
    // time scale.
    deltaTime += (frame - deltaTime) * 0.1f;
    if (!toggleKey.empty() && GetWorld().Input().KeyPressed(toggleKey)) visible = !visible;
}

std::string FPSDisplay::Format(float deltaTime) {
    const double ms = static_cast<double>(deltaTime) * 1000.0;
    // A time of zero reads as 0 fps instead of dividing by zero; 0.02 seconds gives "20.0 ms (50
    // fps)".
    const double fps = deltaTime > 0.0f ? 1.0 / static_cast<double>(deltaTime) : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", ms, fps);
    return text;
}

void FPSDisplay::OnGUI(UiSystem& ui) {
    if (!visible) return;
    // 1.
    const InputState& in = GetWorld().Input();
    const int w = in.screenWidth, h = in.screenHeight;
    // 2.
    const int size = h * 2 / 100;
    // 3., 4.
    OverlayLabel label;
    // The strip is as tall as its text, two percent of the screen height. Multiplying before the
    // integer division keeps precision: 1080 gives 21, where dividing first would give 20.
    label.rect = Vector4(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(size));
    label.alignment = TextAnchor::UpperLeft;
    label.fontSize = size;
    label.color = Color(0.0f, 0.0f, 0.5f, 1.0f);
    label.text = Format(deltaTime);
    ui.Label(label);
}

}  // namespace sr
