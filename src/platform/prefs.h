// The platform's key-value preference store: 32-bit integers and strings by case-sensitive key.
//
// PreferenceStore is the value type that does the work; it lives in memory and, when opened on a
// data directory, persists to `prefs.json` there. Prefs is the engine's documented singleton
// facade over one store, the way the game reaches it. All calls are made from the main thread.
//
// Saving replaces the file atomically (write a temp file of a fresh name beside it, fsync,
// rename, fsync the directory), so a crash mid-save leaves either the old or the new file, never
// a torn one. A file that does not parse is reported, moved aside and never overwritten; a file
// that cannot be read (no permission, an I/O error) is reported and left alone, and the store
// then refuses to save over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace sr {

class World;

class PreferenceStore {
  public:
    // A key holds one value, of one kind.
    using Value = std::variant<std::int32_t, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;

    static constexpr std::string_view kFileName = "prefs.json";
    // Saves write `prefs.json.tmp-<random>`, created exclusively, then rename it over the file.
    static constexpr std::string_view kTempSuffix = ".tmp";
    static constexpr std::string_view kCorruptSuffix = ".corrupt-";

    // ReadOnly never changes the folder: nothing is moved aside or removed, and Save() refuses.
    enum class Access { ReadWrite, ReadOnly };

    // An empty store that lives only in memory; Save() does nothing.
    PreferenceStore() = default;

    // Loads `dir/prefs.json` (a missing file or directory is a fresh start). A file that does not
    // parse is logged with its path, renamed to `prefs.json.corrupt-<time>` and the store starts
    // empty; a file that cannot be read is logged and kept, and saving is refused. Temp files
    // left by interrupted saves are removed.
    [[nodiscard]] static PreferenceStore Open(const std::filesystem::path& dir,
                                              Access access = Access::ReadWrite);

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

    // Why the file could not be loaded (the logged reason); empty when it loaded or was absent.
    [[nodiscard]] const std::string& LoadError() const { return loadError_; }

  private:
    Entries entries_;
    std::filesystem::path file_;
    bool dirty_ = false;
    // Set when saving would overwrite a file we could not read or move aside, and for read-only
    // stores: the reason Save() gives.
    std::string saveBlocked_;
    std::string loadError_;
};

// The engine's preference singleton. Starts as an empty in-memory store until Open is called.
class Prefs {
  public:
    // Flushes the current store, then loads the one in `dir`.
    static void Open(const std::filesystem::path& dir,
                     PreferenceStore::Access access = PreferenceStore::Access::ReadWrite);
    // Replaces the store with an empty in-memory one, dropping unsaved changes (for tests).
    static void OpenInMemory();

    [[nodiscard]] static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static bool SetInt(std::string_view key, std::int32_t value);
    [[nodiscard]] static std::string GetString(std::string_view key,
                                               std::string_view defaultValue = "");
    static bool SetString(std::string_view key, std::string_view value);
    [[nodiscard]] static bool HasKey(std::string_view key);
    static void DeleteAll();

    // Saves if anything changed. Returns false only when a needed save failed.
    static bool Flush();
    // Gives `world` the preference system, which calls Flush at the end of every frame and on
    // pause and quit (AttachEngineServices does this for the apps).
    static void Attach(World& world);

    [[nodiscard]] static const PreferenceStore& Store();

    // $XDG_DATA_HOME/stackrun, else $HOME/.local/share/stackrun, else ./stackrun-data.
    [[nodiscard]] static std::filesystem::path DefaultDataDir();
};

}  // namespace sr
