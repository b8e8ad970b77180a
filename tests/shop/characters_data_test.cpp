// The character catalogue: entries read by index, and a catalogue the shop cannot work with
// refused at load with the file and the JSON path of the fault.
#include "shop/characters_data.h"

#include "support/game_scene_test.h"

namespace sr::test {
namespace {

class CharactersDataTest : public GameSceneTest {
  protected:
    CharactersDataTest() : GameSceneTest("tests/shop/fixtures/content") {}
};

TEST_F(CharactersDataTest, IndexesGiveEachCharactersMeshAndIcon) {
    auto data = AssetDatabase::Get().Load<CharactersData>("shop/characters.json");
    // Asserted first, because the lines below read indexes 0 and 1.
    ASSERT_EQ(data->Count(), 2);
    EXPECT_EQ(data->GetMesh(0)->name, "boy");
    EXPECT_EQ(data->GetMesh(1)->name, "skater");
    EXPECT_EQ(data->GetIcon(1)->texture->Path(), "textures/icon.png");
    // Must stop the test when null, since the next line dereferences the figure.
    ASSERT_TRUE(data->GetMesh(1)->figure);
    EXPECT_EQ(data->GetMesh(1)->figure->headwear, CharacterFigure::Headwear::Cap);
}

TEST_F(CharactersDataTest, AnUnusableCatalogueIsALoadError) {
    struct Case {
        const char* file;
        const char* error;
    };
    // Each expected text holds the file, the JSON path and the reason. The icon case faults entry
    // 1, so its path must carry the index of the faulty entry.
    const Case cases[] = {
        {"shop/empty.json", "shop/empty.json: /Characters: the catalogue has no characters"},
        {"shop/no_mesh.json",
         "shop/no_mesh.json: /Characters/0/CharMesh: every character needs a body mesh"},
        {"shop/no_icon.json",
         "shop/no_icon.json: /Characters/1/CharSprite: every character needs a shop icon"},
        {"shop/unknown_key.json", "shop/unknown_key.json: /Characters/0/Price: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            (void)AssetDatabase::Get().Load<CharactersData>(c.file);
            // Reached only when the load did not throw. It records a failure without leaving the
            // loop, so the remaining files are still tried.
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            // rfind with position 0 can match only at the start, so a result of 0 means the
            // message begins with the expected text; anything may follow it.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace sr::test
