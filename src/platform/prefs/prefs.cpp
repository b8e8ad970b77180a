// Prefs: the engine's singleton facade over one PreferenceStore, plus the default data directory.
#include <cstdlib>

#include "platform/prefs.h"

namespace sr {
namespace {

// Forwards static preference calls to one process-wide store, which is created on first use and is
// memory-only until Open replaces it. Setters change that store in memory, and Flush is what
// carries the changes to disk. Open and OpenInMemory swap the whole store, so values read earlier
// through Store() may change under the same reference.
PreferenceStore& Current() {
    static PreferenceStore store;
    return store;
}

}  // namespace

void Prefs::Open(const std::filesystem::path& dir, PreferenceStore::Access access) {
    // Pending changes go out first, because the assignment drops the old store's entries.
    Flush();
    Current() = PreferenceStore::Open(dir, access);
}

void Prefs::OpenInMemory() {
    Current() = PreferenceStore();
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Current().GetInt(key, defaultValue);
}

bool Prefs::SetInt(std::string_view key, std::int32_t value) {
    return Current().SetInt(key, value);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Current().GetString(key, defaultValue);
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    return Current().SetString(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    return Current().HasKey(key);
}

void Prefs::DeleteAll() {
    Current().DeleteAll();
}

bool Prefs::Flush() {
    // An unchanged store returns true without touching the disk, which keeps a flush per frame
    // cheap.
    return !Current().Dirty() || Current().Save();
}

const PreferenceStore& Prefs::Store() {
    return Current();
}

std::filesystem::path Prefs::DefaultDataDir() {
    // Relative XDG paths are invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "stackrun";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "stackrun";
    return std::filesystem::path("stackrun-data");
}

}  // namespace sr
