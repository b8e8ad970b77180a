// The prize panel of every fifth level: closed prize boxes, three of which may be opened per
// fill. An opened box shows its prize (25, 50, 75 or 100 gems, drawn from the shared generator)
// and sends six flying gems from the box to the collect point that carry the prize exactly.
// After the third opening the finish control comes in; a rewarded video refills the panel
// (every box closes again and three more may be opened) twice at most, after which the video
// control is gone and the finish control reads "Continue". Closing saves the wallet and moves on.
//
// The panel's `Anim` and a box's `Anim` are clip players: the panel plays "PrizePanel_Idle"
// (the finish control away) and "FinishBtn_pop" (its entrance), a box "Prize_Idle" and
// "Prize_Open", whose closing event calls Prize.Open.
#pragma once

#include <vector>

#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/pool/pooled_template.h"
#include "ui/gem_ui.h"

namespace sr {

class Prize;

class PrizePanel : public Component {
  public:
    static constexpr int kOpensPerFill = 3;
    static constexpr int kGemsPerBox = 6;
    static constexpr int kRefills = 2;

    int BoxLeft = kOpensPerFill;  // openings left in this fill
    static inline Ref<PrizePanel> Instance;
    PooledTemplate<Gem_UI> GemPref;  // the flying gem
    Ref<Transform> GemCollectPoint;  // where the prize gems fly to
    Ref<Text> Continue_txt;          // the finish control's label
    Ref<Animation> Anim;             // "PrizePanel_Idle", "FinishBtn_pop"
    std::vector<Ref<Prize>> Boxes;
    Ref<SceneObject> AdBtn;  // the refill by video; hidden after the last refill
    int addNum = 0;          // refills so far

    void Awake() override;
    void OnEnable() override;

    [[nodiscard]] bool SelectBox();
    // Draws the prize, launches its six gems from `Pos` (interface points) and returns it.
    int OpenPrize(const std::vector<Vector3>& Pos);
    void WatchAD();
    void OnADFinished();
    void ResetPanel();
    void ShowFinishBtn();
    void Close();

    // The load-time rule: the gem, collect point, label, clips, boxes and video control are set.
    static void Check(const PrizePanel& panel, ReadContext& ctx);
};

class Prize : public Component {
  public:
    Ref<Animation> Anim;            // the box's own: "Prize_Open", "Prize_Idle"
    bool IsSelected = false;        // opened in this fill
    std::vector<Vector3> LocalPos;  // start offsets of the six gems, at most six
    Ref<Text> GemAmount_txt;        // the prize, once open

    void OnEnable() override { IsSelected = false; }

    void Click();
    void Open();
    void ResetBox();

    static void Check(const Prize& box, ReadContext& ctx);
};

}  // namespace sr
