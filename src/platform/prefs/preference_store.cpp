// PreferenceStore: the in-memory map, its JSON file form, loading with corrupt-file recovery and
// the atomic save (exclusive temp file + fsync + rename + directory fsync).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <system_error>

#include "platform/log.h"
#include "platform/prefs.h"

namespace sr {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Turns a preference file into typed key/value entries and back, and keeps the previous contents
// in place if a save is interrupted. Open clears leftover temp files, reads and parses the file,
// and returns a filled or an empty store; where the file must stay untouched it sets saveBlocked_,
// which Save checks before writing. The setters change only memory and raise dirty_. Save then
// writes the whole map to a temp file, flushes it and renames it over the old one, and dirty_
// drops only once the directory is flushed as well, or at once for a store without a path.
constexpr int kFormatVersion = 1;

// The JSON writer rejects invalid UTF-8, so such text never enters the store.
bool IsValidUtf8(std::string_view text) {
    // Each pass decodes one character: the lead byte gives the number of continuation bytes, and
    // each of those adds six bits. Empty text is valid.
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it: a lone 0xC3 at i = 0 has extra = 1 and size 1, so 1 >= 1.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (cc & 0x3F);
        }
        // Indexed by the number of continuation bytes, this rejects overlong forms: C0 AF decodes
        // to 0x2F, below the 0x80 that a two-byte sequence must reach. Surrogates and values above
        // 0x10FFFF are refused as well.
        constexpr std::uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < kMinForLength[extra] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool FitsInt32(const Json& value) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // The parser stores non-negative integers as unsigned, so they are compared unsigned first; a
    // value above the int64 range would otherwise turn negative in the signed read below.
    // 3000000000 fails here, and 1.0 fails the next check because it is a float.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::uint64_t{kMax};
    if (!value.is_number_integer()) return false;
    auto v = value.get<std::int64_t>();
    return v >= kMin && v <= kMax;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Parses the file text; on failure returns nothing and says why.
std::optional<PreferenceStore::Entries> ParseFile(const std::string& text, std::string& why) {
    // With exceptions off, a syntax error gives a discarded value instead of a throw. The result
    // is all or nothing: one bad entry rejects the whole file, so a caller never gets a partial
    // map.
    Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        why = "not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        why = "top level is not an object";
        return std::nullopt;
    }
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() ||
        version->get<std::int64_t>() != kFormatVersion) {
        why = "missing or unsupported \"version\"";
        return std::nullopt;
    }
    PreferenceStore::Entries entries;
    // A missing section counts as empty, so a file holding just a valid "version" gives an empty
    // store.
    if (auto ints = doc.find("ints"); ints != doc.end()) {
        if (!ints->is_object()) {
            why = "\"ints\" is not an object";
            return std::nullopt;
        }
        for (auto& [key, value] : ints->items()) {
            if (!FitsInt32(value)) {
                why = "\"ints\"." + key + " is not a 32-bit integer";
                return std::nullopt;
            }
            entries.emplace(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
        }
    }
    if (auto strings = doc.find("strings"); strings != doc.end()) {
        if (!strings->is_object()) {
            why = "\"strings\" is not an object";
            return std::nullopt;
        }
        for (auto& [key, value] : strings->items()) {
            if (!value.is_string()) {
                why = "\"strings\"." + key + " is not a string";
                return std::nullopt;
            }
            // Both sections fill one map, so a failed emplace means that "ints" already holds this
            // key.
            if (!entries.emplace(key, value.get<std::string>()).second) {
                why = "key \"" + key + "\" is both an integer and a string";
                return std::nullopt;
            }
        }
    }
    return entries;
}

// What reading the store file gave: its text, or why not. A path that is not a regular file
// (a directory, a dangling link) is as bad as text that does not parse; a file we may not or
// cannot read is not known to be bad at all.
struct FileRead {
    enum class Kind { Text, NotAFile, Unreadable } kind;
    std::string text;  // the contents, or why they could not be read
};

FileRead ReadFile(const fs::path& path) {
    std::error_code ec;
    // This check follows links, so a link to a regular file is accepted while a dangling one is
    // not.
    if (!fs::is_regular_file(path, ec)) return {FileRead::Kind::NotAFile, "not a regular file"};
    // O_NONBLOCK keeps the open from hanging if the path has become a FIFO since the check above;
    // it has no effect on reading a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {FileRead::Kind::Unreadable, ErrnoText()};
    std::string text;
    char buffer[1 << 14];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // The text is taken before close(), which may change errno.
            std::string why = ErrnoText();
            ::close(fd);
            return {FileRead::Kind::Unreadable, why};
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {FileRead::Kind::Text, std::move(text)};
}

std::string TimestampForFileName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// Moves a bad file to a fresh name beside it; an existing file is never replaced.
std::optional<fs::path> MoveAside(const fs::path& path) {
    // The first try uses the plain timestamp and later ones add a counter, so two bad files in the
    // same second end in, for example, "20300102-030405" and "20300102-030405-1".
    std::string base =
        path.string() + std::string(PreferenceStore::kCorruptSuffix) + TimestampForFileName();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path target =
            attempt == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(attempt));
        // link() fails when the target exists, so a racing file is never overwritten.
        if (::link(path.c_str(), target.c_str()) == 0) {
            // Between link() and unlink() the file has both names. If the old name cannot be
            // removed, the new one is dropped again, so a failure leaves the file where it was.
            if (::unlink(path.c_str()) == 0) return target;
            ::unlink(target.c_str());
            return std::nullopt;
        }
        if (errno == EEXIST) continue;
        // Hard links not possible here (a directory, or a file system without them).
        std::error_code ec;
        // rename() would replace an existing file without an error, so the target is checked first
        // on this path.
        if (fs::exists(target, ec)) continue;
        fs::rename(path, target, ec);
        if (!ec) return target;
        return std::nullopt;
    }
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write() may take only part of the data: if 60 of 100 bytes go out, data moves on by 60
        // and the loop sends the other 40.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FsyncDirectory(const fs::path& dir) {
    // An empty path is what parent_path() gives for a bare file name, and it means the current
    // directory.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Temp files are `prefs.json.tmp-<12 hex digits>`; a bare `prefs.json.tmp` is an older save's.
bool IsTempName(const std::string& fileName) {
    const std::string prefix =
        std::string(PreferenceStore::kFileName) + std::string(PreferenceStore::kTempSuffix);
    // The character after the prefix must be '-' or absent, so "prefs.json.tmpfile" is not taken
    // for a temp file.
    return fileName.starts_with(prefix) &&
           (fileName.size() == prefix.size() || fileName[prefix.size()] == '-');
}

// Removes temp files of interrupted saves. Only files and links are removed (a link is removed,
// never followed); anything else by that name is left for its owner.
void RemoveLeftoverTemps(const fs::path& dir) {
    std::error_code ec;
    // An error from opening or advancing the iterator ends the clean-up quietly; leftovers do not
    // stop the store from loading.
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!IsTempName(it->path().filename().string())) continue;
        std::error_code sec;
        auto status = it->symlink_status(sec);
        if (sec || (!fs::is_regular_file(status) && !fs::is_symlink(status))) continue;
        if (::unlink(it->path().c_str()) == 0)
            Log::Info("Removed unfinished preference save " + it->path().string());
    }
}

// Creates a temp file of a fresh name beside `file`, exclusively: an existing file, link or
// directory of that name is never opened, followed or truncated. Returns the descriptor or -1.
int CreateTemp(const fs::path& file, fs::path& temp) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        // Two 24-bit draws give the 12 hex digits; with the dash and the terminator that is 14 of
        // the 16 bytes.
        std::snprintf(suffix, sizeof suffix, "-%06x%06x", random() & 0xFFFFFFu,
                      random() & 0xFFFFFFu);
        temp = file.string() + std::string(PreferenceStore::kTempSuffix) + suffix;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name collision is worth another try. Other errors go straight back with errno
        // intact for the caller's message.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    // Set again so that the caller reports the collision after the last attempt.
    errno = EEXIST;
    return -1;
}

}  // namespace

PreferenceStore PreferenceStore::Open(const fs::path& dir, Access access) {
    PreferenceStore store;
    store.file_ = dir / kFileName;
    const bool readOnly = access == Access::ReadOnly;
    // A read-only store can still be changed in memory; the reason set here makes Save refuse.
    if (readOnly) store.saveBlocked_ = "the store was opened read-only";
    std::error_code ec;

    // A temp file is only ever complete once renamed; a leftover one is an interrupted save.
    if (!readOnly && fs::is_directory(dir, ec)) RemoveLeftoverTemps(dir);

    // symlink_status does not follow links, so a dangling link counts as present and goes through
    // the recovery below. With nothing there, the store starts empty and without a load error.
    if (!fs::exists(fs::symlink_status(store.file_, ec))) return store;

    const std::string file = store.file_.string();
    FileRead read = ReadFile(store.file_);
    // An unreadable file may hold good preferences, so it is neither moved nor overwritten, and
    // saving stays blocked for the life of this store.
    if (read.kind == FileRead::Kind::Unreadable) {
        store.loadError_ = "cannot read it: " + read.text;
        Log::Error("Cannot read preference file " + file + " (" + read.text +
                   "); left it as it is" +
                   (readOnly ? "" : ", so preferences will not be saved this session"));
        store.saveBlocked_ = "cannot read it, so saving would lose what it holds";
        return store;
    }
    // For a path that is not a regular file this is already the reason; for text, ParseFile
    // replaces it when it fails.
    std::string why = read.text;
    if (read.kind == FileRead::Kind::Text) {
        if (auto entries = ParseFile(read.text, why)) {
            store.entries_ = std::move(*entries);
            return store;
        }
    }
    store.loadError_ = why;

    if (readOnly) {
        Log::Error("Corrupt preference file " + file + " (" + why + "); left it as it is");
    } else if (auto aside = MoveAside(store.file_)) {
        Log::Error("Corrupt preference file " + file + " (" + why + "); moved it to " +
                   aside->string() + " and started from defaults");
    } else {
        Log::Error("Corrupt preference file " + file + " (" + why +
                   "); could not move it aside, so preferences will not be saved");
        store.saveBlocked_ = "it is corrupt and could not be moved aside";
    }
    return store;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    // A key that holds a string gives the default, just as a missing key does; nothing is
    // converted.
    if (auto* value = std::get_if<std::int32_t>(&it->second)) return *value;
    return defaultValue;
}

bool PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    if (!IsValidUtf8(key)) {
        Log::Error("Preference key is not valid UTF-8; write refused");
        return false;
    }
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), value);
        // dirty_ is raised only when the stored value really changes, so setting 5 over 5 causes
        // no write. Setting an integer over a string replaces both the type and the value.
        dirty_ = true;
    } else if (auto* old = std::get_if<std::int32_t>(&it->second); !old || *old != value) {
        it->second = value;
        dirty_ = true;
    }
    return true;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::string(defaultValue);
    if (auto* value = std::get_if<std::string>(&it->second)) return *value;
    return std::string(defaultValue);
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
        // The key is put in the message only when it is valid text itself.
        Log::Error("Preference " + std::string(IsValidUtf8(key) ? key : "key") +
                   " is not valid UTF-8; write refused");
        return false;
    }
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), std::string(value));
        dirty_ = true;
    } else if (auto* old = std::get_if<std::string>(&it->second); !old || *old != value) {
        it->second = std::string(value);
        dirty_ = true;
    }
    return true;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return entries_.contains(key);
}

void PreferenceStore::DeleteAll() {
    // Clearing an already empty store leaves nothing to write. Otherwise the file keeps its old
    // contents until the next Save.
    if (!entries_.empty()) dirty_ = true;
    entries_.clear();
}

std::string PreferenceStore::ToFileText() const {
    // Entries are split by type, so {Level: 3, Name: "x"} becomes
    // {"ints":{"Level":3},"strings":{"Name":"x"},"version":1}. ParseFile reads the same layout
    // back.
    Json ints = Json::object();
    Json strings = Json::object();
    for (const auto& [key, value] : entries_) {
        if (auto* i = std::get_if<std::int32_t>(&value))
            ints[key] = *i;
        else
            strings[key] = std::get<std::string>(value);
    }
    Json doc = {{"version", kFormatVersion}, {"ints", ints}, {"strings", strings}};
    return doc.dump();
}

bool PreferenceStore::Save() {
    // A store without a path lives in memory only, so a save has nothing to do and succeeds.
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    // The failure paths from here on leave dirty_ as it was, so a later flush tries again.
    if (!saveBlocked_.empty()) {
        Log::Error("Not saving preferences to " + file_.string() + ": " + saveBlocked_);
        return false;
    }

    const fs::path dir = file_.parent_path();
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (ec) {
        Log::Error("Could not save preferences to " + file_.string() +
                   ": cannot create directory: " + ec.message());
        return false;
    }

    const std::string text = ToFileText() + "\n";
    fs::path temp;
    auto fail = [&](const std::string& step) {
        // errno is turned into text before unlink() can change it.
        std::string reason = ErrnoText();
        ::unlink(temp.c_str());
        Log::Error("Could not save preferences to " + file_.string() + ": " + step + ": " + reason);
        return false;
    };

    // The temp file sits in the same directory as the target, because rename() cannot cross file
    // systems.
    int fd = CreateTemp(file_, temp);
    if (fd < 0) {
        std::string reason = ErrnoText();
        Log::Error("Could not save preferences to " + file_.string() +
                   ": cannot create a temp file beside it: " + reason);
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name
    // pointing at an incomplete file.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("cannot write " + temp.string());
    }
    // close() can still report a delayed write error, so it is checked before the old file is
    // replaced.
    if (::close(fd) != 0) return fail("cannot write " + temp.string());
    if (::rename(temp.c_str(), file_.c_str()) != 0) return fail("cannot rename temp file");
    // The rename is durable only once the directory entry is on disk.
    if (!FsyncDirectory(dir)) {
        Log::Error("Could not flush directory " + dir.string() + ": " + ErrnoText());
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace sr
