// The platform's key-value preference store: 32-bit integers and strings by case-sensitive key.
//
// PreferenceStore is the value type that does the work; it lives in memory and, when opened on a
// data directory, persists to `prefs.json` there. Prefs is the engine's documented singleton
// facade over one store, the way the game reaches it. All calls are made from the main thread.
//
// Saving replaces the file atomically (write a temp file beside it, fsync, rename, fsync the
// directory), so a crash mid-save leaves either the old or the new file, never a torn one.
// A file that cannot be read or parsed is reported, moved aside and never overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace sr {

class PreferenceStore {
  public:
    // A key holds one value, of one kind.
    using Value = std::variant<std::int32_t, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;

    static constexpr std::string_view kFileName = "prefs.json";
    static constexpr std::string_view kTempSuffix = ".tmp";
    static constexpr std::string_view kCorruptSuffix = ".corrupt-";

    // An empty store that lives only in memory; Save() does nothing.
    PreferenceStore() = default;

    // Loads `dir/prefs.json` (a missing file or directory is a fresh start). A corrupt or
    // unreadable file is logged with its path, renamed to `prefs.json.corrupt-<time>` and the
    // store starts empty. A temp file left by an interrupted save is removed.
    [[nodiscard]] static PreferenceStore Open(const std::filesystem::path& dir);

    [[nodiscard]] std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    bool SetInt(std::string_view key, std::int32_t value);
    [[nodiscard]] std::string GetString(std::string_view key,
                                        std::string_view defaultValue = "") const;
    bool SetString(std::string_view key, std::string_view value);
    [[nodiscard]] bool HasKey(std::string_view key) const;
    void DeleteAll();

    [[nodiscard]] const Entries& All() const { return entries_; }

    // Whether something changed since the last load or successful save.
    [[nodiscard]] bool Dirty() const { return dirty_; }

    // Writes the store to its file. True on success and for an in-memory store; on failure the
    // error is logged with the path and the store stays dirty.
    bool Save();

    // The file this store persists to; empty for an in-memory store.
    [[nodiscard]] const std::filesystem::path& FilePath() const { return file_; }

    // The on-disk text: {"version":1,"ints":{...},"strings":{...}} on one line.
    [[nodiscard]] std::string ToFileText() const;

  private:
    Entries entries_;
    std::filesystem::path file_;
    bool dirty_ = false;
    // Set when a bad file could not be moved aside: saving would overwrite it, so we refuse.
    bool saveBlocked_ = false;
};

// The engine's preference singleton. Starts as an empty in-memory store until Open is called.
class Prefs {
  public:
    // Flushes the current store, then loads the one in `dir`.
    static void Open(const std::filesystem::path& dir);
    // Replaces the store with an empty in-memory one, dropping unsaved changes (for tests).
    static void OpenInMemory();

    [[nodiscard]] static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static bool SetInt(std::string_view key, std::int32_t value);
    [[nodiscard]] static std::string GetString(std::string_view key,
                                               std::string_view defaultValue = "");
    static bool SetString(std::string_view key, std::string_view value);
    [[nodiscard]] static bool HasKey(std::string_view key);
    static void DeleteAll();

    // Saves if anything changed; the engine calls it at the end of every frame and on pause/quit.
    // Returns false only when a needed save failed.
    static bool Flush();

    [[nodiscard]] static const PreferenceStore& Store();

    // $XDG_DATA_HOME/stackrun, else $HOME/.local/share/stackrun, else ./stackrun-data.
    [[nodiscard]] static std::filesystem::path DefaultDataDir();
};

}  // namespace sr
