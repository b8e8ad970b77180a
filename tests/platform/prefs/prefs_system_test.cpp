// The preference system of a world: changes reach the disk at the end of the frame that made
// them, and on pause and quit; a world without it leaves saving to the caller.
#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/scene.h"
#include "support/scratch_dir.h"

namespace sr {
namespace {

bool Saved(const test::ScratchDir& dir, std::int32_t gems) {
    return PreferenceStore::Open(dir.Path()).All().count("Gem") &&
           std::get<std::int32_t>(PreferenceStore::Open(dir.Path()).All().at("Gem")) == gems;
}

TEST(PrefsSystem, SavesAtTheEndOfTheFrameAndOnPauseAndQuit) {
    test::ScratchDir dir("prefs-system");
    Prefs::Open(dir.Made());
    World world;
    Prefs::Attach(world);
    Prefs::Attach(world);  // once is enough; a second changes nothing

    Prefs::SetInt("Gem", 3);
    EXPECT_FALSE(Saved(dir, 3));
    world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(Saved(dir, 3));

    Prefs::SetInt("Gem", 4);
    world.ApplicationPause(true);
    EXPECT_TRUE(Saved(dir, 4));
    Prefs::SetInt("Gem", 5);
    world.ApplicationQuit();
    EXPECT_TRUE(Saved(dir, 5));

    World bare;  // no preference system: frames do not save
    Prefs::SetInt("Gem", 6);
    bare.Frame(1.0f / 60.0f);
    EXPECT_TRUE(Saved(dir, 5));
    Prefs::OpenInMemory();
}

}  // namespace
}  // namespace sr
