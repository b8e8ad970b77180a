// Toast and ToastAnimation: showing a message of a kind, the loading form, the connection
// check, and the timer that hides the panel.
#include "ui/toast.h"

#include <array>

#include "platform/device.h"
#include "platform/log.h"

namespace sr {

namespace {

// Messages go in through SetData, which restarts the timer, activates the panel and picks the text
// for the kind; LoadingActivation and CheckConnection use it too. ToastAnimation counts game time
// from the stamp SetData leaves in it and deactivates its own object. The names below are indexed
// by the numeric value of ToastEnum and serve both the log and the reading of content, so their
// order must follow the enum.
constexpr std::array<std::string_view, 18> kToastNames = {
    "noConnection", "done",           "failed",   "loading",         "shopDone",     "shopFailed",
    "shopCancel",   "rewardRecieved", "rateDone", "rateSelectStars", "shopTryAgain", "adMaxReached",
    "lowEnergy",    "lowResource",    "lowGem",   "lowCoin",         "adNotReady",   "tryTomorrow"};

// The search resumes behind the inserted text, so a replacement that itself contains the token is
// not expanded again. The token must not be empty, since an empty one matches at every position.
std::string ReplaceAll(std::string text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

float Now(const Component& c) {
    return static_cast<float>(c.GetWorld().Time().time);
}

}  // namespace

std::string_view ToastName(Toast::ToastEnum kind) {
    // A negative value becomes a huge unsigned one, so the single upper bound below covers both
    // ends.
    const auto i = static_cast<std::size_t>(kind);
    return i < kToastNames.size() ? kToastNames[i] : std::string_view("?");
}

void ReadValue(const Json& j, Toast::ToastEnum& out, ReadContext& ctx) {
    // By name ("adNotReady") or by its stored number.
    if (j.is_string()) {
        // The match is exact, case included, and the index found is the enum value: "lowGem"
        // stands at 14 and gives ToastEnum 14.
        for (std::size_t i = 0; i < kToastNames.size(); ++i)
            if (j.get<std::string>() == kToastNames[i]) {
                out = static_cast<Toast::ToastEnum>(i);
                return;
            }
        ctx.Fail("unknown toast kind '" + j.get<std::string>() + "'");
    }
    int v = 0;
    ReadValue(j, v, ctx);
    // Eighteen names accept 0 to 17; a new kind needs its name in the table as well.
    if (v < 0 || v >= static_cast<int>(kToastNames.size()))
        ctx.Fail("a toast kind is 0.." + std::to_string(kToastNames.size() - 1));
    out = static_cast<Toast::ToastEnum>(v);
}

void ReadValue(const Json& j, Toast::ToastClass& out, ReadContext& ctx) {
    ReadRecord(j, ctx, "a toast text",
               {{"type", Into(out.type, ctx)}, {"msg", Into(out.msg, ctx)}});
}

void Toast::Awake() {
    // The first toast stays live while its object exists; later ones remove themselves.
    if (!instance || instance->Object().IsDestroyed()) {
        instance = SelfRefAs<Toast>();
    } else if (instance.Get() != this) {
        GetWorld().Destroy(Object());
    }
}

void Toast::SetData(ToastEnum toastInfo, std::string replace) {
    // Stamped here as well as in OnEnable, so a message that arrives while the panel is already up
    // gets its full time. With a duration of 5, messages at 10 s and 13 s keep the panel until
    // just past 18 s.
    if (ToastAnimation* timer = toastAnimation_script.Get()) timer->timeToast_start = Now(*this);
    if (toastObject) toastObject->SetActive(true);
    if (toastAnimator) toastAnimator->SetBool("isMsg", true);

    const ToastClass* entry = nullptr;
    for (const ToastClass& t : toasList)
        if (t.type == toastInfo) {
            entry = &t;
            break;
        }
    std::string text;
    // Loading ignores any authored entry: isMsg goes false and the text stays empty, which also
    // clears the previous message.
    if (toastInfo == ToastEnum::loading) {
        if (toastAnimator) toastAnimator->SetBool("isMsg", false);
    } else if (entry) {
        text = entry->msg;
    } else {
        text = toast_emptyText;
        Log::Error(">>> ERROR : toast text NOT found type:" + std::string(ToastName(toastInfo)));
    }
    // The fallback text is filled in too. With the default empty value the token is simply
    // removed.
    if (contentText) contentText->text = ReplaceAll(text, "_1_", replace);
    currentToast = toastInfo;
    if (toastAnimator) toastAnimator->Play("Toast_idle");
    const bool isMsg = toastAnimator && toastAnimator->GetBool("isMsg");
    Log::Info(">>> toastInfo: " + std::string(ToastName(toastInfo)) + "  " +
              (isMsg ? "True" : "False"));
}

// Switching off does not look at currentToast, so it also hides a different message that has taken
// the place of the loading one.
void Toast::LoadingActivation(bool isActive) {
    if (isActive)
        SetData(ToastEnum::loading);
    else
        ObjectDeactive();
}

void Toast::ObjectDeactive() {
    if (toastObject) toastObject->SetActive(false);
}

bool Toast::CheckConnection(bool showToast) {
    const bool reachable = Device::InternetReachability() != NetworkReachability::NotReachable;
    // The flag decides only whether a message appears; the result is the same either way.
    if (!reachable && showToast) SetData(ToastEnum::noConnection);
    return reachable;
}

void ToastAnimation::OnEnable() {
    timeToast_start = Now(*this);
}

void ToastAnimation::Update() {
    if (Now(*this) - timeToast_start > timeToast_duration) Object().SetActive(false);
}

void ToastAnimation::SetTimer() {
    timeToast_start = Now(*this);
}

void ToastAnimation::ObjectDeactive() {
    Object().SetActive(false);
}

}  // namespace sr
