// Prefs: the singleton facade, Flush and the default data directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/prefs.h"

namespace sr {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
  public:
    // The old value is copied before the change because setenv may invalidate the pointer that
    // getenv returned. A null value clears the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that was unset before is unset again, not left as an empty string.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrefsTest, FlushSavesOnlyWhenDirtyAndReopenSeesIt) {
    const fs::path dir =
        fs::temp_directory_path() / ("stackrun-prefs-facade-" + std::to_string(::getpid()));
    fs::remove_all(dir);

    Prefs::Open(dir);
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));  // nothing changed, nothing written

    EXPECT_TRUE(Prefs::SetInt("CurrentLevel", 4));
    EXPECT_TRUE(Prefs::SetString("LastPlay", "2026-12-23 14:05:09"));
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_FALSE(Prefs::Store().Dirty());

    // Switching to memory drops the open store, so the values read after the next Open must come
    // from disk.
    Prefs::OpenInMemory();
    EXPECT_FALSE(Prefs::HasKey("CurrentLevel"));
    Prefs::Open(dir);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 4);
    EXPECT_EQ(Prefs::GetString("LastPlay"), "2026-12-23 14:05:09");

    // The test reset drops unsaved changes; opening another store flushes them first.
    Prefs::SetInt("Gem", 9);
    Prefs::OpenInMemory();
    Prefs::Open(dir);
    EXPECT_EQ(Prefs::GetInt("Gem"), 0);
    Prefs::SetInt("Gem", 9);
    // The same folder is opened again. The flush has to come before the read, or the file would
    // still give 0.
    Prefs::Open(dir);
    EXPECT_EQ(Prefs::GetInt("Gem"), 9);

    Prefs::DeleteAll();
    Prefs::Flush();
    Prefs::OpenInMemory();
    Prefs::Open(dir);
    EXPECT_FALSE(Prefs::HasKey("Gem"));

    // Leaves the folder before deleting it, so the shared store no longer points there when later
    // tests run.
    Prefs::OpenInMemory();
    fs::remove_all(dir);
}

TEST(PrefsTest, DefaultDataDirFollowsXdg) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(Prefs::DefaultDataDir(), fs::path("/data/xdg/stackrun"));
    }
    // Unset, empty and relative values all fall back to the folder under HOME. The cast gives the
    // list one element type, since nullptr and string literals do not deduce to a common one.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", unusable);
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(Prefs::DefaultDataDir(), fs::path("/home/player/.local/share/stackrun"));
    }
}

}  // namespace
}  // namespace sr
