// PreferenceStore: values by kind, the file round trip, interrupted saves, corrupt and
// unreadable files, and what may lie in the folder beside the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "platform/prefs.h"

namespace sr {
namespace {

namespace fs = std::filesystem;

// A fresh data directory per test, removed afterwards.
class PreferenceStoreFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name together make the folder unique, so test processes
        // running side by side do not share files.
        dir_ = fs::temp_directory_path() /
               ("stackrun-prefs-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run never reaches TearDown and its process id can come round again, so
        // leftovers are cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path File() const { return dir_ / "prefs.json"; }
    fs::path Temp() const { return dir_ / "prefs.json.tmp"; }

    // Binary mode keeps the bytes exactly as given. The unnamed stream is destroyed at the end of
    // the statement, which closes the file, so a store opened right after the call sees the full
    // text. An existing file is truncated.
    void Write(const fs::path& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened gives an empty string rather than a failure.
    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Matches the start of the name, so "prefs.json.tmp" finds that exact name as well as names
    // with a suffix. Directory order is unspecified, so callers sort the result or expect a single
    // entry.
    std::vector<fs::path> Starting(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        return found;
    }
    std::vector<fs::path> CorruptCopies() const { return Starting("prefs.json.corrupt-"); }

    fs::path dir_;
};

TEST(PreferenceStoreTest, KeysHoldOneValueOfOneKind) {
    PreferenceStore store;
    EXPECT_EQ(store.GetInt("Gem"), 0);
    EXPECT_EQ(store.GetInt("Gem", 7), 7);
    EXPECT_EQ(store.GetString("LastPlay", "none"), "none");
    // Asking for a value with a default must not create the key.
    EXPECT_FALSE(store.HasKey("Gem"));

    EXPECT_TRUE(store.SetInt("Gem", -5));
    EXPECT_EQ(store.GetInt("Gem"), -5);
    EXPECT_FALSE(store.HasKey("gem"));  // keys are case-sensitive

    // Writing the other kind replaces the value; the old kind then reads as the default.
    EXPECT_TRUE(store.SetString("Gem", "many"));
    EXPECT_EQ(store.GetString("Gem"), "many");
    EXPECT_EQ(store.GetInt("Gem", 3), 3);
    store.SetInt("Gem", 2);
    EXPECT_EQ(store.GetString("Gem", "d"), "d");
    // Three writes to the same key, int then string then int, leave one entry.
    EXPECT_EQ(store.All().size(), 1u);
}

TEST(PreferenceStoreTest, DirtyOnlyWhenSomethingChanges) {
    PreferenceStore store;
    EXPECT_FALSE(store.Dirty());
    store.SetInt("CurrentLevel", 1);
    EXPECT_TRUE(store.Dirty());
    EXPECT_TRUE(store.Save());  // in memory: nothing to write, still succeeds
    EXPECT_FALSE(store.Dirty());
    // Setting the value already held is not a change, so the store stays clean after the save
    // above.
    store.SetInt("CurrentLevel", 1);
    EXPECT_FALSE(store.Dirty());
    store.DeleteAll();
    EXPECT_TRUE(store.Dirty());
    EXPECT_FALSE(store.HasKey("CurrentLevel"));
}

TEST(PreferenceStoreTest, RefusesTextTheFileCannotHold) {
    LogCapture log;
    PreferenceStore store;
    // The bytes 0xff and 0xfe never occur in UTF-8, which JSON text requires. The value is refused
    // when it is set, with one logged error and no key left behind, instead of failing later in
    // Save. The two bytes c3 a9 below are valid UTF-8 for one accented letter and pass.
    EXPECT_FALSE(store.SetString("LastPlay", "\xff\xfe"));
    EXPECT_FALSE(store.HasKey("LastPlay"));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(store.SetString("Name", "caf\xc3\xa9"));
}

TEST_F(PreferenceStoreFileTest, MissingFileStartsEmpty) {
    LogCapture log;
    PreferenceStore store = PreferenceStore::Open(dir_ / "not-yet-created");
    EXPECT_TRUE(store.All().empty());
    // A missing file is the normal first start, so nothing may be logged.
    EXPECT_TRUE(log.Errors().empty());
    store.SetInt("Gem", 1);
    EXPECT_TRUE(store.Save());  // creates the directory
    EXPECT_TRUE(fs::exists(dir_ / "not-yet-created" / "prefs.json"));
}

TEST_F(PreferenceStoreFileTest, RoundTripsThroughTheFile) {
    {
        PreferenceStore store = PreferenceStore::Open(dir_);
        store.SetInt("CurrentLevel", 12);
        // Both ends of the 32-bit range must survive. One more than the maximum, 2147483648, is
        // treated as a corrupt file in the cases further down.
        store.SetInt("Min", INT32_MIN);
        store.SetInt("Max", INT32_MAX);
        store.SetString("PCubes", "AQAAAAACAAAA");
        // Quotes, a newline and a backslash all need escaping in JSON, so this value catches a
        // lost or doubled escape.
        store.SetString("Quote", "a \"b\"\n\\ c");
        store.SetString("Empty", "");
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.Dirty());
    }
    EXPECT_FALSE(fs::exists(Temp()));
    PreferenceStore loaded = PreferenceStore::Open(dir_);
    EXPECT_EQ(loaded.GetInt("CurrentLevel"), 12);
    EXPECT_EQ(loaded.GetInt("Min"), INT32_MIN);
    EXPECT_EQ(loaded.GetInt("Max"), INT32_MAX);
    EXPECT_EQ(loaded.GetString("PCubes"), "AQAAAAACAAAA");
    EXPECT_EQ(loaded.GetString("Quote"), "a \"b\"\n\\ c");
    // HasKey shows that an empty string is stored as a value and not dropped as if it were
    // missing.
    EXPECT_TRUE(loaded.HasKey("Empty"));
    // Filling the store from disk does not count as a change.
    EXPECT_FALSE(loaded.Dirty());
    EXPECT_EQ(loaded.All().size(), 6u);
}

TEST_F(PreferenceStoreFileTest, EraseAllPersists) {
    PreferenceStore store = PreferenceStore::Open(dir_);
    store.SetInt("Gem", 40);
    ASSERT_TRUE(store.Save());
    store.DeleteAll();
    ASSERT_TRUE(store.Save());
    // Opening a new store reads the disk again, so a deletion that stayed in memory would show up
    // here as the old Gem of 40.
    EXPECT_TRUE(PreferenceStore::Open(dir_).All().empty());
}

TEST_F(PreferenceStoreFileTest, InterruptedSaveLeavesTheOldFileLoadable) {
    PreferenceStore store = PreferenceStore::Open(dir_);
    store.SetInt("Gem", 40);
    ASSERT_TRUE(store.Save());
    const std::string saved = Read(File());

    // A crash after writing the new file but before the rename leaves a complete or partial
    // temp file beside the old one.
    for (const std::string& temp :
         {std::string("{\"version\":1,\"ints\":{\"Gem\":9"), PreferenceStore().ToFileText()}) {
        // The first text breaks off inside a number. The second is the complete text of an empty
        // store and would load without error, so reading 40 below proves that the main file wins
        // even over a well-formed temp file.
        Write(Temp(), temp);
        LogCapture log;
        PreferenceStore reopened = PreferenceStore::Open(dir_);
        EXPECT_EQ(reopened.GetInt("Gem"), 40);
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(Read(File()), saved);
        // A read-write Open clears the leftover temp file; the read-only test further down expects
        // it to stay.
        EXPECT_FALSE(fs::exists(Temp()));
        EXPECT_TRUE(CorruptCopies().empty());
    }
}

TEST_F(PreferenceStoreFileTest, CorruptFileIsMovedAsideAndReported) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text fails for its own reason: 2147483648 is one above INT32_MAX, and the key "A"
    // appears under both kinds although a key may hold only one. The binary case passes its
    // length, 10, because its first byte is zero and a plain C string would end there.
    const Case cases[] = {
        {"truncated JSON", "{\"version\":1,\"ints\":{\"Gem\":4"},
        {"not an object", "[1,2,3]"},
        {"no version", "{\"ints\":{}}"},
        {"future version", "{\"version\":2,\"ints\":{}}"},
        {"int out of range", "{\"version\":1,\"ints\":{\"Gem\":2147483648}}"},
        {"int of wrong type", "{\"version\":1,\"ints\":{\"Gem\":\"4\"}}"},
        {"string of wrong type", "{\"version\":1,\"strings\":{\"LastPlay\":5}}"},
        {"key of both kinds", "{\"version\":1,\"ints\":{\"A\":1},\"strings\":{\"A\":\"x\"}}"},
        {"binary junk", std::string("\x00\xff\x13garbage", 10)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs an empty folder, or the copy made by the previous case would be counted
        // too.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Write(File(), c.text);

        LogCapture log;
        PreferenceStore store = PreferenceStore::Open(dir_);
        EXPECT_TRUE(store.All().empty());
        // ASSERT leaves the test on failure, which protects the index into the errors below.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(File().string()), std::string::npos) << log.Errors()[0];

        const auto copies = CorruptCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(Read(copies[0]), c.text);
        // One message carries both paths, the original and the copy, so a reader of the log can
        // find the moved data.
        EXPECT_NE(log.Errors()[0].find(copies[0].string()), std::string::npos);
        EXPECT_FALSE(fs::exists(File()));

        // The fresh store saves normally and leaves the moved copy alone.
        store.SetInt("Gem", 1);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(PreferenceStore::Open(dir_).GetInt("Gem"), 1);
        EXPECT_EQ(Read(copies[0]), c.text);
    }
}

TEST_F(PreferenceStoreFileTest, SecondCorruptFileNeverReplacesTheFirstCopy) {
    Write(File(), "first bad");
    LogCapture log;
    (void)PreferenceStore::Open(dir_);
    // The first Open moved the bad file away, so this write creates a new file at the same path.
    // The second copy therefore needs a name of its own.
    Write(File(), "second bad");
    (void)PreferenceStore::Open(dir_);

    auto copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> texts = {Read(copies[0]), Read(copies[1])};
    // Directory order is unspecified, so the texts are sorted before they are compared.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first bad", "second bad"}));
}

TEST_F(PreferenceStoreFileTest, UnreadablePathIsMovedAside) {
    fs::create_directories(File());  // a directory where the file should be
    LogCapture log;
    PreferenceStore store = PreferenceStore::Open(dir_);
    EXPECT_TRUE(store.All().empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(File().string()), std::string::npos);
    // The directory itself is moved aside, which frees the path for the file that Save writes
    // next.
    EXPECT_EQ(CorruptCopies().size(), 1u);
    store.SetInt("Gem", 3);
    EXPECT_TRUE(store.Save());
}

TEST_F(PreferenceStoreFileTest, ReadOnlyOpenReportsABadFileAndChangesNothing) {
    // The same truncated text is moved aside by a read-write Open. Here it must stay in place and
    // only be reported, through the log and LoadError.
    Write(File(), "{\"version\":1,\"ints\":{\"Gem\":4");
    Write(Temp(), "left by a crash");
    LogCapture log;
    PreferenceStore store = PreferenceStore::Open(dir_, PreferenceStore::Access::ReadOnly);
    EXPECT_TRUE(store.All().empty());
    EXPECT_EQ(store.LoadError(), "not valid JSON");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(File().string()), std::string::npos);
    EXPECT_EQ(Read(File()), "{\"version\":1,\"ints\":{\"Gem\":4");
    EXPECT_TRUE(fs::exists(Temp()));
    EXPECT_TRUE(CorruptCopies().empty());
    store.SetInt("Gem", 1);
    // Save refuses even though a value was just set, and the bad file keeps its bytes.
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(Read(File()), "{\"version\":1,\"ints\":{\"Gem\":4");
}

// Root reads every file whatever its mode, so the unreadable case runs as an unprivileged user.
// The child reports through its exit status: 0 when the store behaved, else the failed check.
template <class Check>
int RunUnprivileged(Check check) {
    // Permission checks already apply to a user other than root, so the check runs in this process
    // and its code is returned directly.
    if (::geteuid() != 0) return check();
    // The child works on a copy of this process's memory, so a test failure recorded there would
    // never reach the parent. Only the exit status does.
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user id is no longer root, the process may not change its
        // group. Code 100 means that dropping the rights failed. _exit skips the exit handlers and
        // buffered output inherited from the parent.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 101 stands for a child that did not exit normally, for example one ended by a signal. Checks
    // should return codes below 100 to stay distinguishable.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(PreferenceStoreFileTest, UnreadableFileIsReportedAndKeptNotMovedAside) {
    const std::string saved = "{\"version\":1,\"ints\":{\"Gem\":40}}\n";
    Write(File(), saved);
    ::chmod(File().c_str(), 0);
    ::chmod(dir_.c_str(), 0777);  // so moving it aside would have been possible
    for (auto access : {PreferenceStore::Access::ReadWrite, PreferenceStore::Access::ReadOnly}) {
        SCOPED_TRACE(access == PreferenceStore::Access::ReadOnly ? "read-only" : "read-write");
        // The lambda returns a number for each failed condition instead of using test macros,
        // since it may run in the forked child. LogCapture is created inside it so that it belongs
        // to the process that opens the store.
        int failed = RunUnprivileged([&] {
            LogCapture log;
            PreferenceStore store = PreferenceStore::Open(dir_, access);
            if (!store.All().empty()) return 1;
            if (log.Errors().size() != 1) return 2;
            if (log.Errors()[0].find("Cannot read preference file " + File().string()) ==
                std::string::npos)
                return 3;
            if (store.LoadError().find("Permission denied") == std::string::npos) return 4;
            store.SetInt("Gem", 1);
            if (store.Save()) return 5;  // saving would replace progress it never saw
            return 0;
        });
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(Read(File()), saved);
        EXPECT_TRUE(CorruptCopies().empty());
        // The refused saves must not leave temp files behind either.
        EXPECT_TRUE(Starting("prefs.json.tmp").empty());
    }
}

TEST_F(PreferenceStoreFileTest, SavesNeverFollowOrReuseWhatLiesAtATempPath) {
    // A link planted at the old fixed temp name, and a directory there, as a crash or another
    // program might leave them.
    const fs::path victim = dir_ / "victim.txt";
    Write(victim, "keep me");
    // Opening this path for writing would go through the link and overwrite victim.txt.
    fs::create_symlink(victim, Temp());
    PreferenceStore store = PreferenceStore::Open(dir_);
    // symlink_status looks at the link itself. A plain exists would follow it and report the
    // victim, which is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Temp())));  // the link itself was removed
    // A directory with something in it cannot be deleted by a plain remove, so it stays in the way
    // of every save below.
    fs::create_directories(Temp() / "inside");
    fs::create_symlink(victim, dir_ / "prefs.json.tmp-000000000000");

    for (int value : {1, 2, 3}) {
        store.SetInt("Gem", value);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(PreferenceStore::Open(dir_).GetInt("Gem"), value);
    }
    EXPECT_EQ(Read(victim), "keep me");
    EXPECT_TRUE(fs::is_directory(Temp() / "inside"));  // left for whoever made it
    // Only the directory is left: the suffixed link is gone, and the three saves left no temp
    // files of their own.
    EXPECT_EQ(Starting("prefs.json.tmp").size(), 1u);
}

TEST_F(PreferenceStoreFileTest, FailedSaveIsReportedAndStaysDirty) {
    const fs::path blocked = dir_ / "file-not-dir";
    // A regular file stands where the data folder should be, so no folder can be created there and
    // no prefs.json inside it.
    Write(blocked, "x");
    PreferenceStore store = PreferenceStore::Open(blocked);
    store.SetInt("Gem", 3);
    // Capturing starts after Open, so only errors logged by Save are counted.
    LogCapture log;
    EXPECT_FALSE(store.Save());
    // Staying dirty keeps the change pending, so a later save can try again.
    EXPECT_TRUE(store.Dirty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find((blocked / "prefs.json").string()), std::string::npos);
}

}  // namespace
}  // namespace sr
