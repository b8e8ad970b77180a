// The panel after a won run: the run's gems times the finish step's multiplier, burst into
// flying gems that pay the wallet, a rewarded video that pays the same total once more, the
// rating prompt when it is due, and on every fifth level the way to the prize panel.
//
// Its clips drive it: "WinPanel_FadeIn" ends by calling OnFade, and "WinPanel_Open" calls
// PopGems and PlayConfetti from its events.
#pragma once

#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/pool/pooled_template.h"
#include "ui/gem_ui.h"

namespace sr {

class RateUs;

class WinPanel : public Component {
  public:
    Ref<SceneObject> PrizeBtn;         // shown on prize levels only
    Ref<SceneObject> NextBtn;          // hidden on prize levels
    Ref<SceneObject> DoubleRewardBtn;  // hidden on prize levels and once used
    Ref<Transform> GemPopPoint;        // the burst starts at its local position
    Ref<Text> Multiplier_txt;
    Ref<Text> CollectedGemNum_txt;
    PooledTemplate<Gem_UI> GemTemplate;
    Ref<RateUs> _RateUs;
    float GemExplosionRadious = 300.0f;  // interface units
    int TotalgemCount = 0;               // run gems x multiplier
    Ref<Animation> Anim;                 // the panel's own

    // A prize level ends every block of five: levels 5, 10, 15, ...
    [[nodiscard]] static bool IsPrizeLevel(int level) { return (level - 1) % 5 == 4; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    void Init(int RoundGems, int Multiplier);
    void OnFade();
    void OnRateFinished();
    void PopGems();
    void PlayConfetti();
    void DoubleReward();
    void OnADFinish();
};

}  // namespace sr
