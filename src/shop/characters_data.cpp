// CharactersData: reading the catalogue's entries and checking them once at load.
#include "shop/characters_data.h"

namespace sr {

// Reads a catalogue entry's mesh and icon from JSON and, in a separate check, reports an empty
// list or an entry lacking either, because GetMesh and GetIcon index the list without testing.
void ReadValue(const Json& j, CharPack& out, ReadContext& ctx) {
    ReadRecord(j, ctx, "a character",
               {{"CharMesh", Into(out.CharMesh, ctx)}, {"CharSprite", Into(out.CharSprite, ctx)}});
}

void CharactersData::Check(const CharactersData& data, ReadContext& ctx) {
    PathScope field(ctx, "Characters");
    if (data.Characters.empty()) ctx.Fail("the catalogue has no characters");
    for (std::size_t i = 0; i < data.Characters.size(); ++i) {
        // The scopes nest, so a missing mesh in the third entry is reported under Characters, 2,
        // CharMesh.
        PathScope entry(ctx, i);
        if (!data.Characters[i].CharMesh) {
            PathScope key(ctx, "CharMesh");
            ctx.Fail("every character needs a body mesh");
        }
        if (!data.Characters[i].CharSprite) {
            PathScope key(ctx, "CharSprite");
            ctx.Fail("every character needs a shop icon");
        }
    }
}

}  // namespace sr
