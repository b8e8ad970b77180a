// The quick reader makes exactly what the JSON library makes of plain content, and leaves every
// other text, valid or not, to the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/plain_json.h"

namespace sr::test {
namespace {

// Equal as values and in every number's type (the library's == holds 1 and 1.0 equal).
bool Same(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !Same(*ia, *ib)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

Json Library(const std::string& text) {
    return Json::parse(text, nullptr, true, true);
}

TEST(PlainJsonTest, ReadsPlainContentAsTheLibraryDoes) {
    const std::string nested = std::string(ContentLimits::kMaxJsonDepth, '[') +
                               std::string(ContentLimits::kMaxJsonDepth, ']');
    const std::vector<std::string> texts{
        R"({"type": "Template", "object": {"name": "Box", "position": [0, -1.5, 2e3]}})",
        " \t\r\n[1, -1, 0, -0, 18, 1.0, 0.5, -0.25, 1E2, 1e-2, 2.5E+3, 123456789012345678]",
        "[-123456789012345678, 0.1, 3.4028235e38, 5e-324, 1.7976931348623157e308]",
        R"({"a": 1, "b": {"a": [true, false, null]}, "c": "", "d": {}, "e": []})",
        R"({"key": 1, "key": {"x": 2}, "other": 3, "key": [4]})",  // the last one wins
        R"(["\"quoted\" \\ \/ \b\f\n\r\t", "tab\tend"])",
        "[\"~ and \x7f\"]",
        "\"a lone string\"",
        "42",
        nested,
    };
    for (const std::string& text : texts) {
        std::optional<Json> plain = ReadPlainJson(text);
        ASSERT_TRUE(plain.has_value()) << text.substr(0, 80);
        EXPECT_TRUE(Same(*plain, Library(text))) << text.substr(0, 80) << "\n" << plain->dump();
    }
}

TEST(PlainJsonTest, LeavesEveryOtherTextToTheLibrary) {
    const std::vector<std::string> texts{
        // Valid, but beyond plain: escapes, other bytes, long integers, BOM.
        R"(["\u00e9"])",
        "[\"caf\xc3\xa9\"]",
        "[1234567890123456789]",
        "[-99999999999999999999]",
        "\xef\xbb\xbf[1]",
        // Not JSON at all.
        "",
        "   ",
        "[1,]",
        R"({"a" 1})",
        R"({"a": 1,})",
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[1e]",
        "[-]",
        "[tru]",
        "[truex]",
        "nul",
        "[1] 2",
        "[\"open",
        "[\"a\nb\"]",
        R"(["\x"])",
        "[1e400]",
        "[-1e400]",
        "{1: 2}",
        "[1] /* open",
        "[1] /*/",
        "[1 / 2]",
        "/ [1]",
        std::string(ContentLimits::kMaxJsonDepth + 1, '[') +
            std::string(ContentLimits::kMaxJsonDepth + 1, ']'),
    };
    for (const std::string& text : texts) EXPECT_FALSE(ReadPlainJson(text).has_value()) << text;
}

}  // namespace
}  // namespace sr::test
