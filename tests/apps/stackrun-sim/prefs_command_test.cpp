// The headless tool's `prefs` verb, run as the built tool against a scratch data directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/prefs.h"
#include "support/tool_process.h"

namespace sr {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own, named after the process and the test, so tests running
// at the same time do not share a store. Run starts a new process each time, so whatever one call
// leaves for the next has to pass through the files there.
class PrefsCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("stackrun-prefs-command-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left. The directory is not
        // created here; a test that needs it beforehand makes it itself.
        fs::remove_all(dir_);
    }
    void TearDown() override {
        Prefs::OpenInMemory();
        fs::remove_all(dir_);
    }

    struct Result {
        int status;
        std::string out;
        std::string err;
    };
    // Runs `prefs WORDS... --data-dir <scratch>`.
    Result Run(std::vector<std::string> words) {
        words.push_back("--data-dir");
        words.push_back(dir_.string());
        // The verb goes in front and the directory at the end, so {"get", "Gem"} becomes prefs get
        // Gem --data-dir followed by the path.
        words.insert(words.begin(), "prefs");
        test::ToolResult r = test::RunTool(words);
        return {r.status, r.out, r.err};
    }

    fs::path dir_;
};

// Reading the raw string with get pins the stored form itself. A changed encoding that still
// survived its own round trip would fail here.
TEST_F(PrefsCommandTest, IntArrayRoundTripUsesTheStoredEncoding) {
    EXPECT_EQ(Run({"set-int-array", "PCubes", "0", "2"}).status, 0);
    EXPECT_EQ(Run({"get", "PCubes"}).out, "AQAAAAACAAAA\n");
    EXPECT_EQ(Run({"get-int-array", "PCubes"}).out, "[0,2]\n");

    EXPECT_EQ(Run({"set-int-array", "PCharacters", "-1", "2147483647"}).status, 0);
    EXPECT_EQ(Run({"get-int-array", "PCharacters"}).out, "[-1,2147483647]\n");
    // An array of no elements is still stored as a value, so get finds the key instead of exiting
    // 1 as it does for an absent one.
    EXPECT_EQ(Run({"set-int-array", "PCharacters"}).status, 0);
    EXPECT_EQ(Run({"get", "PCharacters"}).out, "AQ==\n");
    EXPECT_EQ(Run({"get-int-array", "PCharacters"}).out, "[]\n");
}

TEST_F(PrefsCommandTest, CorruptArrayPrintsEmptyAndLogsTheKey) {
    // set-string puts a value under the key that get-int-array cannot read as an array. The result
    // looks like a stored empty array, with exit 0 and [], so the logged key is what tells the two
    // apart.
    Run({"set-string", "PCubes", "AQAAAA=="});
    const Result r = Run({"get-int-array", "PCubes"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[]\n");
    EXPECT_NE(r.err.find("Corrupt preference file for PCubes"), std::string::npos) << r.err;
}

TEST_F(PrefsCommandTest, DumpPrintsTheWholeStoreOnOneLine) {
    EXPECT_EQ(Run({"dump"}).out, "{}\n");
    Run({"set-int", "CurrentLevel", "12"});
    Run({"set-string", "LastPlay", "2026-12-23 14:05:09"});
    Run({"set-int", "Gem", "-3"});

    const Result r = Run({"dump"});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    // Comparing parsed values leaves key order and spacing free while still requiring numbers to
    // stay numbers and strings to stay strings.
    EXPECT_EQ(
        nlohmann::json::parse(r.out),
        (nlohmann::json{{"CurrentLevel", 12}, {"Gem", -3}, {"LastPlay", "2026-12-23 14:05:09"}}));
    EXPECT_EQ(Run({"get", "CurrentLevel"}).out, "12\n");

    // The data directory may come first too.
    test::ToolResult first = test::RunTool({"prefs", "--data-dir", dir_.string(), "get", "Gem"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "-3\n");
}

TEST_F(PrefsCommandTest, EraseAllEmptiesTheFile) {
    Run({"set-int", "Gem", "5"});
    EXPECT_EQ(Run({"erase-all"}).status, 0);
    EXPECT_EQ(Run({"dump"}).out, "{}\n");
    Prefs::OpenInMemory();
    // Opens the directory from the test process as well, so the check rests on what is on disk and
    // not just on what the tool prints.
    EXPECT_TRUE(PreferenceStore::Open(dir_).All().empty());
}

// A missing key exits 1, apart from the 2 for bad arguments, and prints nothing to standard
// output, so a script cannot take the error for a value.
TEST_F(PrefsCommandTest, AbsentKeyExitsOne) {
    for (const char* verb : {"get", "get-int-array"}) {
        const Result r = Run({verb, "Nope"});
        EXPECT_EQ(r.status, 1) << verb;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Nope"), std::string::npos);
    }
}

TEST_F(PrefsCommandTest, LookingAtACorruptStoreReportsItAndLeavesItForTheGame) {
    fs::create_directories(dir_);
    // The JSON breaks off after a key, as a half-written file would, so it cannot be parsed.
    const std::string bad = "{\"version\":1,\"ints\":{\"Gem\":";
    std::ofstream(dir_ / "prefs.json") << bad;
    for (std::vector<std::string> words :
         {std::vector<std::string>{"dump"}, {"get", "Gem"}, {"get-int-array", "PCubes"}}) {
        const Result r = Run(words);
        EXPECT_EQ(r.status, 1) << words[0];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("not valid JSON"), std::string::npos) << r.err;
        std::ifstream in(dir_ / "prefs.json");
        // Checked after each verb, byte for byte. The second and third verbs also find the same
        // bad file, which shows that the one before did not repair or move it.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bad);
    }
    // Writing starts over from defaults, keeping the bad file beside the new one.
    EXPECT_EQ(Run({"set-int", "Gem", "3"}).status, 0);
    EXPECT_EQ(Run({"get", "Gem"}).out, "3\n");
    std::size_t copies = 0;
    for (auto& entry : fs::directory_iterator(dir_))
        copies += entry.path().filename().string().starts_with("prefs.json.corrupt-");
    // One copy in all: the write set the bad file aside once, and the get after it made no second
    // copy.
    EXPECT_EQ(copies, 1u);
}

TEST_F(PrefsCommandTest, BadArgumentsExitTwoAndChangeNothing) {
    // A known value to begin with, so the dump at the end shows if any refused command wrote
    // something.
    Run({"set-int", "Gem", "5"});
    // The two long numbers lie one step outside the 32-bit range on either side. "4x", "+-5" and "
    // 5" would pass a lenient parser that skips blanks or stops at the first bad character, and
    // the byte 0xff is not valid UTF-8.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"get"},
        {"set-int", "Gem"},
        {"set-int", "Gem", "five"},
        {"set-int", "Gem", "2147483648"},
        {"set-int", "Gem", "-2147483649"},
        {"set-int", "Gem", "4x"},
        {"set-int", "Gem", "+-5"},
        {"set-int", "Gem", " 5"},
        {"set-int", "Gem", ""},
        {"set-int", "Gem", "1", "2"},
        {"set-string", "LastPlay"},
        {"set-int-array"},
        {"set-int-array", "PCubes", "0", "1.5"},
        {"get", "Gem", "extra"},
        {"dump", "extra"},
        {"set-string", "LastPlay", "\xff"},
    };
    for (const auto& words : bad) {
        std::string shown;
        for (auto& w : words) shown += w + " ";
        const Result r = Run(words);
        EXPECT_EQ(r.status, 2) << shown;
        // One line of the verb's own (the store may log why it refused a write first).
        std::size_t last = r.err.rfind('\n', r.err.size() - 2);
        // The search starts before the closing newline, so it finds the one that ends the previous
        // line. For "log\nprefs: x\n" that is index 3 and the last line starts at 4; with a single
        // line nothing is found and it starts at 0.
        last = last == std::string::npos ? 0 : last + 1;
        EXPECT_EQ(r.err.compare(last, 7, "prefs: "), 0) << r.err;
        // The first "prefs: " is also the one that opens the last line, so no earlier line carries
        // the prefix.
        EXPECT_EQ(r.err.find("prefs: "), last) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Calls the tool directly because Run would add a second --data-dir with a value, and the
    // missing value is the point here.
    EXPECT_EQ(test::RunTool({"prefs", "dump", "--data-dir"}).status, 2);

    EXPECT_EQ(Run({"dump"}).out, "{\"Gem\":5}\n");
}

TEST_F(PrefsCommandTest, HelpPrintsUsage) {
    const Result all = Run({"--help"});
    EXPECT_EQ(all.status, 0);
    EXPECT_NE(all.out.find("set-int-array"), std::string::npos);
    // Help wins over the missing KEY and VALUE, which would otherwise exit 2.
    const Result one = Run({"set-int", "--help"});
    EXPECT_EQ(one.status, 0);
    EXPECT_NE(one.out.find("set-int KEY VALUE"), std::string::npos);
    // Asking for help must not create a store.
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json"));
}

}  // namespace
}  // namespace sr
