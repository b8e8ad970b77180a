#include "sim/result_panel.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/input_script.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "services/ads/quorvel_ad_manager.h"
#include "ui/gem_ui.h"
#include "ui/prize_panel.h"
#include "ui/ui_manager.h"

namespace sr {

namespace {

// Longer than any clip, flight or video the panels play (a video is five seconds).
constexpr double kSettleSeconds = 15.0;
constexpr const char* kRateReveal = "UI/RateUs/Card/Reveal";
constexpr const char* kRateClose = "UI/RateUs/Card/Reveal/CloseBtn";
// The simulated networks load on the wall clock; a player waits this long for a video at most.
constexpr std::chrono::seconds kVideoWait{10};

class PanelPlayer {
  public:
    PanelPlayer(World& world, double dt) : world_(world), dt_(dt) {}

    [[nodiscard]] bool Shown(const std::string& path) const {
        return UiSystem::Of(world_).FindByPath(path) != nullptr;
    }

    // Whether the Animation of the shown object at `path` is playing a clip.
    [[nodiscard]] bool Playing(const std::string& path) const {
        SceneObject* o = UiSystem::Of(world_).FindByPath(path);
        auto* anim = o ? o->GetComponent<Animation>() : nullptr;
        return anim && anim->IsPlaying();
    }

    // A tap at the control's centre, pressed and released within one frame; false when the
    // control is not on screen.
    bool Tap(const std::string& path) {
        if (!UiSystem::Of(world_).ScreenPointOf(path)) return false;
        InputRow row;
        row.phase = PointerPhase::Click;
        row.target = path;
        Frame({row});
        Frame({});
        return true;
    }

    // Frames until nothing the panel set going is still under way: no gem in flight, no clip of
    // an open panel playing, no video on screen.
    void Settle() {
        const auto frames = static_cast<int>(std::ceil(kSettleSeconds / dt_));
        for (int i = 0; i < frames && Busy(); ++i) Frame({});
    }

    // Game time passing with nothing tapped.
    void Wait(double seconds) {
        const auto frames = static_cast<int>(std::ceil(seconds / dt_));
        for (int i = 0; i < frames; ++i) Frame({});
    }

    // Frames until `done` holds, at most `seconds` of them.
    template <class Fn>
    void FramesUntil(Fn&& done, double seconds) {
        const auto frames = static_cast<int>(std::ceil(seconds / dt_));
        for (int i = 0; i < frames && !done(); ++i) Frame({});
    }

    // Frames at the pace of a real screen until `done` holds, at most kVideoWait: the simulated
    // networks load and pay on the wall clock, so a player waits for them like this.
    template <class Fn>
    void WaitPaced(Fn&& done) {
        const auto until = std::chrono::steady_clock::now() + kVideoWait;
        while (!done() && std::chrono::steady_clock::now() < until) {
            Frame({});
            std::this_thread::sleep_for(std::chrono::duration<double>(dt_));
        }
    }

    // Taps a control that plays a rewarded video once one is ready, watches it, and waits for
    // its pay-out to take the control off the screen.
    void TapForVideo(const std::string& button) {
        WaitPaced([] { return QuorvelAdManager::IsRewardedAdReady(); });
        if (!Tap(button) || !Shown("Ad Overlay")) return;
        Settle();
        WaitPaced([this, &button] { return !Shown(button); });
    }

    void Frame(const std::vector<InputRow>& rows) {
        playback_.Apply(rows, world_.Input(), [this](const std::string& path) {
            return UiSystem::Of(world_).ScreenPointOf(path);
        });
        world_.Frame(static_cast<float>(dt_));
    }

  private:
    [[nodiscard]] bool Busy() const {
        for (Gem_UI* gem : world_.FindObjectsOfType<Gem_UI>())
            if (gem->Object().ActiveInHierarchy()) return true;
        if (Shown("Ad Overlay")) return true;
        for (const char* panel : {"UI/WinPanel", "UI/LosePanel", "UI/PrizePanel"})
            if (SceneObject* o = UiSystem::Of(world_).FindByPath(panel))
                if (auto* anim = o->GetComponent<Animation>(); anim && anim->IsPlaying())
                    return true;
        return false;
    }

    World& world_;
    double dt_;
    PointerPlayback playback_;
};

// The rating prompt stands over the win panel at the levels it asks at; this player does not
// rate: it waits for the close button to come and taps it, and the win panel opens.
void CloseRatingPrompt(PanelPlayer& p) {
    if (!p.Shown("UI/RateUs")) return;
    // Tapped once its reveal has played: it pops in from nothing.
    p.FramesUntil([&p] { return p.Shown(kRateClose) && !p.Playing(kRateReveal); }, kSettleSeconds);
    p.Tap(kRateClose);
    p.Settle();
}

void MoveOnFromWin(PanelPlayer& p) {
    if (p.Tap("UI/WinPanel/PrizeBtn")) {
        p.Settle();
        // Three boxes, their gems home, then the finish control, which comes in 2.5 s after
        // the third opening.
        for (int i = 0; i < PrizePanel::kOpensPerFill; ++i)
            p.Tap("UI/PrizePanel/Card/Boxes/Box" + std::to_string(i) + "/Tap");
        p.Settle();
        p.Wait(3.0);
        p.Tap("UI/PrizePanel/ContinueBtn");
        return;
    }
    p.Tap("UI/WinPanel/NextBtn");
}

}  // namespace

const std::vector<std::string>& AfterRunNames() {
    static const std::vector<std::string> names{"none", "next", "restart", "double"};
    return names;
}

std::optional<AfterRun> AfterRunNamed(std::string_view name) {
    if (name == "none") return AfterRun::None;
    if (name == "next") return AfterRun::Next;
    if (name == "restart") return AfterRun::Restart;
    if (name == "double") return AfterRun::Double;
    return std::nullopt;
}

void FillWallet(RunReport& report) {
    if (UIManager* ui = UIManager::Instance.Get()) report.gemBalance = ui->CurrentGemNum;
    report.gemSaved = Prefs::GetInt(UIManager::GEMKEY, 0);
}

void PlayResultPanel(World& world, AfterRun after, double dt, RunReport& report) {
    if (after != AfterRun::None && report.outcome != "timeout") {
        PanelPlayer p(world, dt);
        p.Settle();
        const bool won = report.outcome == "win";
        if (won) CloseRatingPrompt(p);
        if (won && after == AfterRun::Double) {
            // Watched through, the video pays by hiding the button and bursting the gems again.
            p.TapForVideo("UI/WinPanel/DoubleRewardBtn");
            p.Settle();
        }
        if (won && (after == AfterRun::Next || after == AfterRun::Double)) MoveOnFromWin(p);
        if (!won && after == AfterRun::Restart) p.Tap("UI/LosePanel/RestartBtn");
        if (!won && after == AfterRun::Next) {
            // Watched through, the video moves on, which takes the button away with the scene.
            p.TapForVideo("UI/LosePanel/SkipBtn");
        }
        // A way out loads its scene at the start of the next frame; the new wallet shows the
        // saved balance.
        p.Frame({});
    }
    FillWallet(report);
}

}  // namespace sr
