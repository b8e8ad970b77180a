// ShopBtn: the lock and the selection frame of one character button.
#include "shop/shop_btn.h"

#include "shop/shop_check.h"
#include "shop/shop_menu.h"

namespace sr {

// Switches a character button between lock and icon and between its two frames, and hands a click
// to the shop menu, which keeps track of the selection. SetIcon must come before SetLock(false),
// which puts Icon in the image.
void ShopBtn::Choose() {
    if (ShopMenu::Instance) ShopMenu::Instance->SelectItem(*this);
}

void ShopBtn::SetLock(bool IsLocked) {
    Img->sprite = IsLocked ? LockIcon : Icon;
    button->interactable = !IsLocked;
    // Unlocking resets the frame, so mark the button after this call.
    if (!IsLocked) SetSelection(false);
}

void ShopBtn::SetSelection(bool IsSelected) {
    Border->sprite = IsSelected ? SelectedImg : DeSelectedImg;
}

void ShopBtn::Check(const ShopBtn& b, ReadContext& ctx) {
    RequireSet(ctx, "Img", b.Img);
    RequireSet(ctx, "Border", b.Border);
    RequireSet(ctx, "button", b.button);
    RequireSet(ctx, "LockIcon", b.LockIcon);
    RequireSet(ctx, "SelectedImg", b.SelectedImg);
    RequireSet(ctx, "DeSelectedImg", b.DeSelectedImg);
}

}  // namespace sr
