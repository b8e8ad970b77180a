// The preference store file: any bytes on disk load (or are reported, moved aside and replaced
// by defaults); what loads saves and loads again to the same entries.
#include <fstream>

#include "fuzz_support.h"
#include "platform/log.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sr::Log::SetEcho(false, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = sr::fuzz::ScratchDir() / "store";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "prefs.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    sr::PreferenceStore looked =
        sr::PreferenceStore::Open(dir, sr::PreferenceStore::Access::ReadOnly);
    sr::PreferenceStore store = sr::PreferenceStore::Open(dir);
    FUZZ_CHECK(looked.All() == store.All());
    FUZZ_CHECK(looked.LoadError() == store.LoadError());
    if (!store.LoadError().empty()) {
        // Moved aside, never lost: the bytes are in the one copy beside the fresh file.
        FUZZ_CHECK(store.All().empty());
        FUZZ_CHECK(!fs::exists(dir / "prefs.json"));
        std::size_t copies = 0;
        for (auto& entry : fs::directory_iterator(dir)) {
            FUZZ_CHECK(entry.path().filename().string().starts_with("prefs.json.corrupt-"));
            ++copies;
        }
        FUZZ_CHECK(copies == 1);
    }
    // Whatever loaded saves, and the saved file loads to the same entries.
    store.SetInt("FuzzSaved", 1);
    FUZZ_CHECK(store.Save());
    sr::PreferenceStore reopened = sr::PreferenceStore::Open(dir);
    FUZZ_CHECK(reopened.LoadError().empty());
    FUZZ_CHECK(reopened.All() == store.All());
    return 0;
}
