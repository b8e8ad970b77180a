// A character button of the shop: its icon or the lock, its frame, and its click.
#pragma once

#include <memory>

#include "platform/scene.h"
#include "platform/ui.h"

namespace sr {

class ShopBtn : public Component {
  public:
    int TargetIndex = 0;  // the character index this button shows
    Ref<UiImage> Img;     // the icon when owned, the lock when locked
    Ref<UiImage> Border;  // the frame: selected or not
    Ref<Button> button;   // not interactive while locked
    std::shared_ptr<Sprite> LockIcon;
    std::shared_ptr<Sprite> SelectedImg;
    std::shared_ptr<Sprite> DeSelectedImg;
    std::shared_ptr<Sprite> Icon;  // filled in by the shop from the catalogue

    void Choose();
    void SetIcon(std::shared_ptr<Sprite> IconTarget) { Icon = std::move(IconTarget); }
    void SetLock(bool IsLocked);
    void SetSelection(bool IsSelected);

    // The load-time rule: the pictures and the control are set.
    static void Check(const ShopBtn& button, ReadContext& ctx);
};

}  // namespace sr
