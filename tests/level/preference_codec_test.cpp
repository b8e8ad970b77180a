// PreferenceCodec: the stored bytes of booleans and integer arrays, and unusable stored values.
#include "level/preference_codec.h"

#include <gtest/gtest.h>

#include "level/preference_keys.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace sr {
namespace {

using Array = std::vector<std::int32_t>;

// Opens the in-memory store before and after each test, since the absent-key tests need a store
// with no keys and no pending write.
class PreferenceCodecTest : public ::testing::Test {
  protected:
    void SetUp() override { Prefs::OpenInMemory(); }
    void TearDown() override { Prefs::OpenInMemory(); }
};

TEST_F(PreferenceCodecTest, ArraysStoreTheDocumentedText) {
    struct Case {
        Array array;
        const char* text;
    };
    // The text is base64 of a tag byte 1 followed by four little-endian bytes per element. {0, 2}
    // makes 1 + 8 = 9 bytes, which fill 12 characters without padding; an empty array is the tag
    // alone.
    const Case cases[] = {
        {{0}, "AQAAAAA="},
        {{0, 2}, "AQAAAAACAAAA"},
        {{}, "AQ=="},
        {{-1}, "Af////8="},  // 01 FF FF FF FF
        {{INT32_MIN, INT32_MAX, 0x01020304}, "AQAAAID///9/BAMCAQ=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(PreferenceCodec::SetIntArray(keys::CubeShopMenu::PurchasedKeys, c.array));
        EXPECT_EQ(Prefs::GetString(keys::CubeShopMenu::PurchasedKeys), c.text);
        EXPECT_EQ(PreferenceCodec::GetIntArray(keys::CubeShopMenu::PurchasedKeys, 0, 1), c.array);
    }
}

// 256 comes out as 00 01 00 00, which pins the byte order; -1 alone would read the same either way
// round.
TEST_F(PreferenceCodecTest, NegativeElementIsStoredAsAllOnesLittleEndian) {
    const auto bytes = PreferenceCodec::FromBase64(PreferenceCodec::EncodeIntArray({-1, 256}));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes,
              (std::vector<std::uint8_t>{1, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00}));
}

// The default is a value and a count: 7 and 3 give {7, 7, 7}, and a count of 0 gives an empty
// array. Reading must neither create the key nor mark the store as changed.
TEST_F(PreferenceCodecTest, AbsentArrayGivesTheDefaultWithoutWriting) {
    EXPECT_EQ(PreferenceCodec::GetIntArray("PCharacters", 0, 1), Array{0});
    EXPECT_EQ(PreferenceCodec::GetIntArray("PCharacters", 7, 3), (Array{7, 7, 7}));
    EXPECT_EQ(PreferenceCodec::GetIntArray("PCharacters", 7, 0), Array{});
    EXPECT_FALSE(Prefs::HasKey("PCharacters"));
    EXPECT_FALSE(Prefs::Store().Dirty());
}

// Two messages are told apart: bytes that do not decode to a tag plus whole elements are corrupt,
// while a tag other than 1 names the wrong type. 01 00 00 00 leaves three bytes after the tag,
// which is not a whole element.
TEST_F(PreferenceCodecTest, UnusableArrayLogsAndReadsEmpty) {
    struct Case {
        const char* what;
        std::string stored;
        std::string error;
    };
    const std::string corrupt = "Corrupt preference file for PCubes";
    const Case cases[] = {
        {"four bytes 01 00 00 00", PreferenceCodec::ToBase64({1, 0, 0, 0}), corrupt},
        {"tag 2", PreferenceCodec::ToBase64({2, 0, 0, 0, 0}), "PCubes is not a Int32 array"},
        {"tag 2 alone", PreferenceCodec::ToBase64({2}), "PCubes is not a Int32 array"},
        {"no bytes", "", corrupt},
        {"bad character", "AQAA*AA=", corrupt},
        {"bad length", "AQAAAAA", corrupt},
        {"padding inside", "AQ==AQ==", corrupt},
        {"line break", "AQAA\nAAA=", corrupt},
        {"plain words", "hello world!", corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::SetString("PCubes", c.stored);
        LogCapture log;
        // An unusable value reads as empty and not as the default {0}, which is kept for an absent
        // key.
        EXPECT_EQ(PreferenceCodec::GetIntArray("PCubes", 0, 1), Array{});
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error});
    }
}

// A value of another type under the key gives the same corrupt error as undecodable text.
TEST_F(PreferenceCodecTest, ArrayKeyHoldingAnIntegerReadsAsCorrupt) {
    Prefs::SetInt("PCubes", 3);
    LogCapture log;
    EXPECT_EQ(PreferenceCodec::GetIntArray("PCubes", 0, 1), Array{});
    EXPECT_TRUE(log.HasError("Corrupt preference file for PCubes"));
}

// The tag alone is a valid array of no elements, so it reads empty without an error, even though
// an absent key would give {0} here.
TEST_F(PreferenceCodecTest, EmptyArrayIsNotTheDefault) {
    Prefs::SetString("PCubes", "AQ==");
    LogCapture log;
    EXPECT_EQ(PreferenceCodec::GetIntArray("PCubes", 0, 1), Array{});
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PreferenceCodecTest, BooleansAreOneAndZeroAndOnlyOneIsTrue) {
    EXPECT_FALSE(PreferenceCodec::GetBool(keys::IsRateDoneKey, false));
    EXPECT_TRUE(PreferenceCodec::GetBool(keys::IsRateDoneKey, true));
    EXPECT_FALSE(Prefs::HasKey(keys::IsRateDoneKey));

    EXPECT_TRUE(PreferenceCodec::SetBool(keys::IsRateDoneKey, true));
    EXPECT_EQ(Prefs::GetInt(keys::IsRateDoneKey), 1);
    EXPECT_TRUE(PreferenceCodec::GetBool(keys::IsRateDoneKey, false));
    EXPECT_TRUE(PreferenceCodec::SetBool(keys::IsRateDoneKey, false));
    EXPECT_EQ(Prefs::GetInt(keys::IsRateDoneKey), 0);

    // The default passed is true, so a false result shows that a present key overrides it and that
    // values other than 1 count as false.
    for (std::int32_t stored : {0, 2, 5, -1}) {
        Prefs::SetInt(keys::IsRateDoneKey, stored);
        EXPECT_FALSE(PreferenceCodec::GetBool(keys::IsRateDoneKey, true)) << stored;
    }
}

// The last pair covers + and /, the two symbols that the letters and digits leave out. Empty text
// must decode to an empty byte list, not to a failure; it is the array reader that rejects having
// no bytes.
TEST(Base64Test, MatchesTheStandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [plain, text] : vectors) {
        const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(PreferenceCodec::ToBase64(bytes), text);
        EXPECT_EQ(PreferenceCodec::FromBase64(text), bytes) << text;
    }
}

}  // namespace
}  // namespace sr
