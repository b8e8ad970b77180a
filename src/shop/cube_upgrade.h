// The two upgrades, each driving its own small panel: a value label ("x " and the value), a gem
// button with the next level's price (or "Max"), and a video button shown instead when the
// next level exists and the saved wallet cannot pay for it.
//
// CubeUpgrade: at stored level L a run starts with L + 1 boxes; buying a level also adds a box
// to the stack at once. It offers a next level while L + 1 < the cost table's length (so its
// last entry is never charged). GemUpgrade: at stored level L the offline bonus is multiplied
// by L + 1; it offers a next level while L < the table's length.
#pragma once

#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace sr {

// The fields and panel both upgrades share; each says how far it goes and what a level does.
class UpgradePanel : public Component {
  public:
    Ref<Text> GemNum;              // the next level's price, or "Max"
    Ref<Text> CurrentLevel_txt;    // "x " and the stored level + 1
    Ref<SceneObject> AdBtn;        // shown when the next level exists but is not affordable
    Ref<SceneObject> GemBtn;       // shown otherwise
    std::vector<int> UpgradeCost;  // UpgradeCost[L]: gems from stored level L to L + 1
    int CurrentLevel = 0;          // the stored level as last read or written here

    void Start() override { UpdateUpgradeBtn(); }
    void UpdateUpgradeBtn();
    void Upgrade();

    static void Check(const UpgradePanel& panel, ReadContext& ctx);

  protected:
    [[nodiscard]] virtual std::string_view Key() const = 0;
    [[nodiscard]] virtual bool NextLevelOffered() const = 0;
    virtual void Upgraded() {}
    // The gem button: buys the next level if it is offered and the wallet pays.
    void BuyWithGems();
};

class CubeUpgrade : public UpgradePanel {
  public:
    static constexpr std::string_view CurrentUpgradeKey = "CubeUP";  // int, upgrades bought

    // Boxes a run starts with: the stored level ("CubeUP", absent 0) + 1, read on every call.
    [[nodiscard]] static int currentLevel();

    void GemUpgrade() { BuyWithGems(); }
    void AdUpgrade();
    void OnAdFinish() { Upgrade(); }

  protected:
    [[nodiscard]] std::string_view Key() const override { return CurrentUpgradeKey; }
    [[nodiscard]] bool NextLevelOffered() const override;
    void Upgraded() override;
};

class GemUpgrade : public UpgradePanel {
  public:
    static constexpr std::string_view CurrentUpgradeKey = "GemUp";  // int, upgrades bought

    // The offline bonus's multiplier: the stored level ("GemUp", absent 0) + 1.
    [[nodiscard]] static int GemMultiplier();

    void GemUpgradeType() { BuyWithGems(); }
    void AdUpgradeType();
    void OnADFinished() { Upgrade(); }

  protected:
    [[nodiscard]] std::string_view Key() const override { return CurrentUpgradeKey; }
    [[nodiscard]] bool NextLevelOffered() const override;
};

}  // namespace sr
