// The character shop: which character is selected and which are owned. The panel itself comes
// with the shop's own work; its saved keys live here already, beside the class that owns them.
#pragma once

#include <string_view>

#include "platform/scene.h"

namespace sr {

class ShopMenu : public Component {
  public:
    static constexpr std::string_view CurrentItemKey = "CurrentPlayerMesh";  // int, selected
    static constexpr std::string_view PurchasedKeys = "PCharacters";         // int array, owned
};

}  // namespace sr
