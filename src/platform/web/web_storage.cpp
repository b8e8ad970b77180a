/*
 * Mounts an IDBFS folder and copies it both ways: syncfs(true) fills it from the browser at start,
 * syncfs(false) writes it back. Both finish later, in callbacks, so their progress lives in a
 * JavaScript object on Module that the C++ side polls through GetState. Saved files can be read
 * only once that says Ready, and a Persist before then does nothing.
 */
#include "platform/web/web_storage.h"

#include <emscripten.h>

namespace sr {
namespace {

// clang-format off
// Module.stackrunStorage.state: 0 loading, 1 ready, -1 unavailable; busy/again serialise copies
// (the browser test also waits on busy before it reloads the page).
EM_JS(void, sr_storage_mount, (const char* path), {
    var dir = UTF8ToString(path);
    var storage = Module["stackrunStorage"] = {state: 0, busy: false, again: false};
    try {
        FS.mkdirTree(dir);
        FS.mount(IDBFS, {}, dir);
    } catch (e) {
        console.error("saved progress: cannot mount " + dir + " (" + e + "); progress is not kept");
        storage.state = -1;
        return;
    }
    FS.syncfs(true, function(error) {
        if (error) {
            console.error("saved progress: cannot read the browser's store (" + error +
                          "); playing from defaults without saving, so nothing stored is lost");
            storage.state = -1;
        } else {
            storage.state = 1;
        }
    });
});

EM_JS(int, sr_storage_state, (), { return Module["stackrunStorage"].state; });

// Copying while still loading would put a folder not yet filled over the stored one, hence the
// state check.
EM_JS(void, sr_storage_persist, (), {
    var storage = Module["stackrunStorage"];
    if (storage.state != 1) return;
    if (storage.busy) {
        // A flag, not a count: three saves during one copy lead to a single further copy, which
        // takes the folder as it is by then.
        storage.again = true;
        return;
    }
    storage.busy = true;
    var copy = function() {
        FS.syncfs(false, function(error) {
            if (error) console.error("saved progress: cannot write the browser's store: " + error);
            if (storage.again) {
                storage.again = false;
                copy();
            } else {
                storage.busy = false;
            }
        });
    };
    copy();
});
// clang-format on

}  // namespace

WebStorage::WebStorage(std::filesystem::path dir) : dir_(std::move(dir)) {
    sr_storage_mount(dir_.c_str());
}

WebStorage::State WebStorage::GetState() const {
    switch (sr_storage_state()) {
        case 0:
            return State::Loading;
        case 1:
            return State::Ready;
        default:
            return State::Unavailable;
    }
}

void WebStorage::Persist() {
    sr_storage_persist();
}

void WebStorage::PersistIfChanged(const std::filesystem::path& file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec) return;  // nothing saved yet
    // On the first call lastWrite_ is empty, so an existing file is copied even if nothing has
    // changed since loading.
    if (lastWrite_ && *lastWrite_ == written) return;
    lastWrite_ = written;
    Persist();
}

}  // namespace sr
