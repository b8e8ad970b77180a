// Reading plain JSON without the library's general parser: content is a few hundred small
// files of objects, arrays, short ASCII strings and numbers, and reading them is a good part of
// a cold start. Anything out of the ordinary gives up, so the library decides every such case.
#include "platform/scene/plain_json.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace sr {
namespace {

// A recursive reader with one cursor: at_ only moves forward, and is compared with end_ before it
// is read. It points into the caller's text, which must outlive it. Once a method returns false
// the whole read is abandoned, so neither the cursor nor a half-filled output is restored.
class PlainReader {
  public:
    explicit PlainReader(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    bool ReadAll(Json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return at_ == end_ && !badComment_;
    }

  private:
    // Whitespace and comments, which content files use: "// to the end of the line" and
    // "/* to the closing */". A broken one stops the reading where it is.
    void SkipSpace() {
        for (;;) {
            while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
                ++at_;
            if (at_ == end_ || *at_ != '/') return;
            if (end_ - at_ < 2 || (at_[1] != '/' && at_[1] != '*')) {
                // The cursor stays on the slash, which no value, key or separator can start with,
                // so the caller's next step fails too.
                badComment_ = true;
                return;
            }
            if (at_[1] == '/') {
                at_ += 2;
                while (at_ != end_ && *at_ != '\n' && *at_ != '\r') ++at_;
                // The line break itself is left for the whitespace loop of the next round.
                continue;
            }
            const std::string_view rest(at_ + 2, static_cast<std::size_t>(end_ - at_ - 2));
            const std::size_t close = rest.find("*/");
            if (close == std::string_view::npos) {
                badComment_ = true;
                at_ = end_;
                return;
            }
            at_ += 2 + close + 2;
        }
    }
    bool Take(char c) {
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }
    // The length is compared first, so a word cut off by the end of the text fails. What follows
    // the word is not looked at: "truex" passes here, and the caller then fails on the x.
    bool Word(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    // `depth` counts the arrays and objects around the value.
    bool Value(Json& out, int depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return Object(out, depth);
            case '[':
                return Array(out, depth);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                if (!Word("true")) return false;
                out = true;
                return true;
            case 'f':
                if (!Word("false")) return false;
                out = false;
                return true;
            case 'n':
                if (!Word("null")) return false;
                out = nullptr;
                return true;
            default:
                return Number(out);
        }
    }

    bool Object(Json& out, int depth) {
        // The outermost container has depth 0, so exactly kMaxJsonDepth containers may nest. The
        // limit also bounds the recursion between Value, Object and Array.
        if (depth >= ContentLimits::kMaxJsonDepth) return false;
        ++at_;
        // Set before any member is read, so "{}" gives an empty object rather than null.
        out = Json::object();
        SkipSpace();
        if (Take('}')) return true;
        for (;;) {
            std::string key;
            if (!String(key)) return false;
            SkipSpace();
            if (!Take(':')) return false;
            SkipSpace();
            // The member is read straight into its slot. A repeated key finds the same slot again
            // and overwrites it: {"a":1,"a":2} leaves 2.
            if (!Value(out[std::move(key)], depth + 1)) return false;
            SkipSpace();
            if (Take('}')) return true;
            if (!Take(',')) return false;
            // The next round insists on a key, so a comma before the closing brace fails.
            SkipSpace();
        }
    }

    bool Array(Json& out, int depth) {
        if (depth >= ContentLimits::kMaxJsonDepth) return false;
        ++at_;
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        SkipSpace();
        if (Take(']')) return true;
        for (;;) {
            // The reference to the new element stays valid because nothing is added to this array
            // until Value returns. After a trailing comma, as in "[1,]", Value meets the bracket,
            // tries it as a number and fails.
            if (!Value(items.emplace_back(), depth + 1)) return false;
            SkipSpace();
            if (Take(']')) return true;
            if (!Take(',')) return false;
            SkipSpace();
        }
    }

    // Copies unescaped stretches in one go. `run` marks the start of the stretch not yet copied;
    // an escape flushes it, adds the decoded character and starts a new one. For a\nb the appends
    // are "a", a line feed and "b".
    bool String(std::string& out) {
        if (!Take('"')) return false;
        const char* run = at_;
        for (;;) {
            if (at_ == end_) return false;
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') break;
            // Control characters are errors and other bytes need UTF-8 checks: the library's.
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') {
                ++at_;
                continue;
            }
            out.append(run, at_);
            // Text that ends right after a backslash has no escape letter to read.
            if (++at_ == end_) return false;
            switch (*at_) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                default:
                    return false;  // \u and errors
            }
            // The cursor is on the escape letter, so the next stretch begins one past it.
            run = ++at_;
        }
        out.append(run, at_);
        ++at_;
        return true;
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Walks the JSON number grammar first and converts afterwards, so forms strtod would accept
    // but JSON forbids, such as "0x10" or ".5", are not read as numbers.
    bool Number(Json& out) {
        const char* start = at_;
        const bool negative = Take('-');
        if (at_ == end_ || !Digit(*at_)) return false;
        const char* digits = at_;
        // A leading zero stands alone: "01" yields 0 here, and the leftover 1 makes the caller
        // fail.
        if (*at_ == '0')
            ++at_;
        else
            while (at_ != end_ && Digit(*at_)) ++at_;
        // Counts neither the minus sign nor any fraction or exponent digits.
        const std::size_t integerDigits = static_cast<std::size_t>(at_ - digits);
        bool integer = true;
        if (at_ != end_ && *at_ == '.') {
            integer = false;
            ++at_;
            if (at_ == end_ || !Digit(*at_)) return false;
            while (at_ != end_ && Digit(*at_)) ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            integer = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !Digit(*at_)) return false;
            while (at_ != end_ && Digit(*at_)) ++at_;
        }
        if (integer) {
            // 18 digits fit either integer type; longer ones may become floating point.
            if (integerDigits > 18) return false;
            std::uint64_t v = 0;
            for (const char* d = digits; d != at_; ++d)
                v = v * 10 + static_cast<std::uint64_t>(*d - '0');
            // The sign chooses the stored type: 5 is kept as unsigned, -5 as signed. With 18
            // digits at most, neither the sum nor the negation can overflow.
            if (negative)
                out = -static_cast<std::int64_t>(v);
            else
                out = v;
            return true;
        }
        // The same conversion the library makes, with the locale's decimal point as it does.
        std::string token(start, at_);
        // strtod expects the decimal point of the current C locale. Where that is a comma, "1.5"
        // must become "1,5", or the conversion would stop after the 1.
        const char point = *std::localeconv()->decimal_point;
        if (point != '.')
            for (char& c : token)
                if (c == '.') c = point;
        char* stop = nullptr;
        const double v = std::strtod(token.c_str(), &stop);
        // The whole token must be consumed, and a number too large for a double, such as 1e999,
        // comes back infinite and is refused.
        if (stop != token.c_str() + token.size() || !std::isfinite(v)) return false;
        out = v;
        return true;
    }

    const char* at_;
    const char* end_;
    // SkipSpace returns nothing, so it reports a broken comment here. Once set, it stays set until
    // ReadAll checks it.
    bool badComment_ = false;
};

}  // namespace

std::optional<Json> ReadPlainJson(std::string_view text) {
    Json out;
    if (!PlainReader(text).ReadAll(out)) return std::nullopt;
    return out;
}

}  // namespace sr
