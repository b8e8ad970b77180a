// WebStorage: a folder of the Emscripten file system kept in the browser's IndexedDB, where the
// preference store keeps saved progress.
//
// The store's own atomic replace (temp file, rename) runs in memory, where it cannot be seen half
// done; the folder then goes to IndexedDB in one transaction, which the browser commits whole or
// not at all, so a closed tab or a crash leaves the old progress or the new one. One copy is in
// flight at a time; a save made meanwhile is copied when it ends. If the stored folder cannot be
// read, the game runs from defaults and stores nothing, so it never writes over progress it could
// not see. Failures are logged as errors (the browser's console).
#pragma once

#include <filesystem>
#include <optional>

namespace sr {

class WebStorage {
  public:
    enum class State { Loading, Ready, Unavailable };

    // Mounts `dir` and starts reading it back from IndexedDB.
    explicit WebStorage(std::filesystem::path dir);

    [[nodiscard]] State GetState() const;
    [[nodiscard]] const std::filesystem::path& Dir() const { return dir_; }

    // Copies the folder to IndexedDB now (when it could be read).
    void Persist();
    // Copies it when `file` changed since the last call: the store replaces its file on every
    // save, so this follows every save without the store knowing about the browser.
    void PersistIfChanged(const std::filesystem::path& file);

  private:
    std::filesystem::path dir_;
    std::optional<std::filesystem::file_time_type> lastWrite_;
};

}  // namespace sr
