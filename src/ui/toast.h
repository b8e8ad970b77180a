// Toast messages: a short text that slides onto the screen over the game and goes away by
// itself. One live Toast owns the panel; anything in the game asks it for a message of a kind,
// whose text comes from an authored list, with "_1_" replaced by a value. The panel's own
// ToastAnimation hides it a fixed time after the last message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace sr {

class ToastAnimation;

class Toast : public Component {
  public:
    // Stored as a 32-bit integer; kinds nothing raises stay so the list can carry their texts.
    enum class ToastEnum {
        noConnection = 0,
        done = 1,
        failed = 2,
        loading = 3,
        shopDone = 4,
        shopFailed = 5,
        shopCancel = 6,
        rewardRecieved = 7,
        rateDone = 8,
        rateSelectStars = 9,
        shopTryAgain = 10,
        adMaxReached = 11,
        lowEnergy = 12,
        lowResource = 13,
        lowGem = 14,
        lowCoin = 15,
        adNotReady = 16,
        tryTomorrow = 17,
    };
    // One authored text.
    struct ToastClass {
        ToastEnum type = ToastEnum::noConnection;
        std::string msg;
    };

    Ref<ToastAnimation> toastAnimation_script;  // the timer on the toast panel
    Ref<Text> contentText;
    std::vector<ToastClass> toasList;  // first match of a kind wins
    std::string toast_emptyText;       // shown for a kind the list lacks
    Ref<SceneObject> toastObject;      // the panel
    Ref<Animator> toastAnimator;       // "isMsg" and the state "Toast_idle"
    ToastEnum currentToast = ToastEnum::noConnection;
    static inline Ref<Toast> instance;  // the live toast

    void Awake() override;

    void SetData(ToastEnum toastInfo, std::string replace = "");
    void LoadingActivation(bool isActive);
    void ObjectDeactive();
    bool CheckConnection(bool showToast);
};

[[nodiscard]] std::string_view ToastName(Toast::ToastEnum kind);
using ToastEnum = Toast::ToastEnum;

// The display timer of the toast panel; hides its own object once a message has been up longer
// than `timeToast_duration` seconds of game time.
class ToastAnimation : public Component {
  public:
    float timeToast_start = 0.0f;
    float timeToast_duration = 5.0f;

    void OnEnable() override;
    void Update() override;
    void SetTimer();
    void ObjectDeactive();
};

void ReadValue(const Json& j, Toast::ToastEnum& out, ReadContext& ctx);
void ReadValue(const Json& j, Toast::ToastClass& out, ReadContext& ctx);

}  // namespace sr
