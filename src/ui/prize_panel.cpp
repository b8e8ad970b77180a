// PrizePanel and Prize: booking an opening, drawing the prize, the six gems, the refills and
// the way out.
#include "ui/prize_panel.h"

#include <string>

#include "platform/random.h"
#include "services/ads/quorvel_ad_manager.h"
#include "ui/ui_manager.h"

namespace sr {

namespace {

// Half the screen in whole pixels: screen points minus these are interface points.
Vector3 HalfScreen(World& world) {
    // The halves are taken on integers: a height of 1081 gives 540, not 540.5.
    const InputState& in = world.Input();
    return Vector3(static_cast<float>(in.screenWidth / 2), static_cast<float>(in.screenHeight / 2),
                   0.0f);
}

// An interface element's position in screen pixels (its "world" position in a screen-space
// interface): where its pivot sits on the screen.
Vector3 ScreenPosition(World& world, const Transform& t) {
    const Vector3 local = t.Position();  // the canvas's space: origin at the screen centre
    const InputState& in = world.Input();
    // On a screen 1080 wide, a local x of -100 becomes 440.
    return Vector3(local.x + 0.5f * static_cast<float>(in.screenWidth),
                   local.y + 0.5f * static_cast<float>(in.screenHeight), local.z);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PrizePanel

void PrizePanel::Awake() {
    // Boxes reach the panel through this reference; Prize::Click ignores taps while it is empty.
    Instance = SelfRefAs<PrizePanel>();
}

void PrizePanel::OnEnable() {
    // addNum is left alone, so enabling the panel again does not give back used refills.
    BoxLeft = kOpensPerFill;
}

// Books one opening and tells the caller whether it got one. The count drops at the tap, not when
// the box's clip ends, so quick taps on several boxes cannot exceed the fill.
bool PrizePanel::SelectBox() {
    if (BoxLeft <= 0) return false;
    --BoxLeft;
    // The method is named by a string, so a rename has to reach this line too.
    if (BoxLeft == 0) Invoke("ShowFinishBtn", 2.5f);
    return true;
}

// The draw's upper bound is exclusive: 1 to 4 times 25. The whole prize is returned at once, while
// the gems credit their shares only as they land.
int PrizePanel::OpenPrize(const std::vector<Vector3>& Pos) {
    // 1.
    const int prize = Random::Range(1, 5) * 25;
    // 2.
    const Vector3 End = ScreenPosition(GetWorld(), *GemCollectPoint) - HalfScreen(GetWorld());
    // 3. Five equal shares and the rest on the sixth, so the gems carry the prize exactly.
    const int share = prize / kGemsPerBox;
    for (int i = 0; i < kGemsPerBox; ++i) {
        // A short Pos still launches all six gems, the missing ones from the origin, so the shares
        // still add up.
        const Vector3 Start = i < static_cast<int>(Pos.size()) ? Pos[i] : Vector3(0.0f);
        // A control point halfway between the ends makes the curve a straight line.
        const Vector3 Mid = (Start + End) * 0.5f;
        // For a prize of 25 the share is 4 and the last gem carries 25 - 20 = 5; for 100 they are
        // 16 and 20.
        const int amount = i == kGemsPerBox - 1 ? prize - (kGemsPerBox - 1) * share : share;
        Gem_UI::Create(
            GemPref, Start, Mid, End, amount,
            [](int a, bool addToRound) {
                // Looked up on arrival, not captured at launch, so a gem that lands without a
                // manager credits nothing.
                if (UIManager* ui = UIManager::Instance.Get()) ui->AddGem(a, addToRound);
            },
            0.0f);
    }
    // 4.
    return prize;
}

void PrizePanel::ShowFinishBtn() {
    Anim->Play("FinishBtn_pop");
}

void PrizePanel::WatchAD() {
    // The callback holds a reference that is tested first, because the panel may be gone by the
    // time the video ends.
    QuorvelAdManager::ShowRewardedAd([self = SelfRefAs<PrizePanel>()] {
        if (self) self->OnADFinished();
    });
}

void PrizePanel::OnADFinished() {
    ResetPanel();
}

void PrizePanel::ResetPanel() {
    // 1.
    BoxLeft = kOpensPerFill;
    addNum += 1;
    // 2.
    Anim->Play("PrizePanel_Idle");
    // 3.
    for (const Ref<Prize>& box : Boxes) box->ResetBox();
    // 4.
    if (addNum >= kRefills) {
        // addNum was raised above, so the second refill already retires the video control, while
        // its own three openings remain to be used.
        Continue_txt->text = "Continue";
        AdBtn->SetActive(false);
    }
}

void PrizePanel::Close() {
    if (UIManager::Instance) UIManager::Instance->OpenPrizePanel(false);
}

// ---------------------------------------------------------------------------------------------
// Prize

void Prize::Click() {
    // SelectBox comes last because it spends an opening: a tap on a box already open must stop
    // before it.
    if (IsSelected || !PrizePanel::Instance || !PrizePanel::Instance->SelectBox()) return;
    IsSelected = true;
    Anim->Play("Prize_Open");
}

void Prize::Open() {
    World& world = GetWorld();
    // 1.
    std::vector<Vector3> Pos(PrizePanel::kGemsPerBox, Vector3(0.0f));
    // 2. Entries beyond LocalPos stay at the interface root's origin.
    const Vector3 half = HalfScreen(world);
    const Vector3 box = ScreenPosition(world, GetTransform());
    for (std::size_t i = 0; i < LocalPos.size() && i < Pos.size(); ++i) {
        // On a screen 1080 wide, a box at local x 100 sits at pixel 640; an offset of 20 makes
        // 660, and less half the screen the gem starts at 120.
        const Vector3 p = box + LocalPos[i];
        Pos[i] = Vector3(p.x - half.x, p.y - half.y, p.z);
    }
    // 3.
    if (PrizePanel::Instance)
        GemAmount_txt->text = std::to_string(PrizePanel::Instance->OpenPrize(Pos));
}

void Prize::ResetBox() {
    Anim->Play("Prize_Idle");
    IsSelected = false;
}

// ---------------------------------------------------------------------------------------------
// load-time checks

void PrizePanel::Check(const PrizePanel& panel, ReadContext& ctx) {
    auto require = [&ctx](const char* field, bool set) {
        if (set) return;
        // The scope ends with the lambda, so one field's name does not stay on the path for the
        // next check.
        PathScope scope(ctx, field);
        ctx.Fail(std::string(field) + " must be set");
    };
    require("GemPref", static_cast<bool>(panel.GemPref));
    require("GemCollectPoint", static_cast<bool>(panel.GemCollectPoint));
    require("Continue_txt", static_cast<bool>(panel.Continue_txt));
    require("Anim", static_cast<bool>(panel.Anim));
    require("AdBtn", static_cast<bool>(panel.AdBtn));
    PathScope boxes(ctx, "Boxes");
    if (panel.Boxes.empty()) ctx.Fail("the panel needs at least one prize box");
    for (std::size_t i = 0; i < panel.Boxes.size(); ++i)
        if (!panel.Boxes[i]) {
            // ResetPanel calls each box without a null test, so an empty entry has to be refused
            // here.
            PathScope entry(ctx, i);
            ctx.Fail("every entry of Boxes must be set");
        }
}

void Prize::Check(const Prize& box, ReadContext& ctx) {
    if (!box.Anim) {
        PathScope scope(ctx, "Anim");
        ctx.Fail("Anim must be set (the box's clips \"Prize_Open\" and \"Prize_Idle\")");
    }
    if (!box.GemAmount_txt) {
        PathScope scope(ctx, "GemAmount_txt");
        ctx.Fail("GemAmount_txt must be set");
    }
    // Prize::Open reads no more than six offsets, so further ones would have no effect.
    if (box.LocalPos.size() > PrizePanel::kGemsPerBox) {
        PathScope scope(ctx, "LocalPos");
        ctx.Fail("a box launches six gems, so it has at most six start offsets, not " +
                 std::to_string(box.LocalPos.size()));
    }
}

}  // namespace sr
