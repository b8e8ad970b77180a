// The character catalogue: an authored data asset mapping a character index to the body mesh
// the track and the preview wear and to the icon on its shop button.
//     { "type": "CharactersData", "Characters": [
//         { "CharMesh": "meshes/characters/boy.json", "CharSprite": "sprites/icons/boy.json" } ] }
// Every entry needs both; a load without them is a content error, so lookups trust the index.
#pragma once

#include <memory>
#include <vector>

#include "platform/content.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace sr {

// One character of the catalogue.
struct CharPack {
    std::shared_ptr<Mesh> CharMesh;      // its name decides the material order
    std::shared_ptr<Sprite> CharSprite;  // the icon on its shop button
};
void ReadValue(const Json& j, CharPack& out, ReadContext& ctx);

class CharactersData : public Asset {
  public:
    std::vector<CharPack> Characters;  // indexed by character index

    [[nodiscard]] const std::shared_ptr<Sprite>& GetIcon(int index) const {
        return Characters[index].CharSprite;
    }
    [[nodiscard]] const std::shared_ptr<Mesh>& GetMesh(int index) const {
        return Characters[index].CharMesh;
    }
    [[nodiscard]] int Count() const { return static_cast<int>(Characters.size()); }

    // The load-time rule: every entry names a mesh and an icon.
    static void Check(const CharactersData& data, ReadContext& ctx);
};

}  // namespace sr
