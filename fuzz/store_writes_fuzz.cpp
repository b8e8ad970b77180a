// Store writes then reload: a sequence of sets, erases, saves and reopens read from the input
// always reloads to what was last saved, compared against a plain map kept beside it.
#include <map>

#include "fuzz_support.h"
#include "platform/log.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sr::Log::SetEcho(false, false);
    return 0;
}

namespace {

// Reads the input as a stream of small values.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    [[nodiscard]] bool More() const { return at_ < size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int32_t Int() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return static_cast<std::int32_t>(v);
    }
    // Up to 15 bytes of text, any bytes (invalid UTF-8 included).
    std::string Text() {
        std::string s;
        for (int n = Byte() & 15; n > 0 && More(); --n) s.push_back(static_cast<char>(Byte()));
        return s;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = sr::fuzz::ScratchDir() / "writes";
    fs::remove_all(dir);

    sr::PreferenceStore store = sr::PreferenceStore::Open(dir);
    sr::PreferenceStore::Entries model, saved;
    Reader in(data, size);
    while (in.More()) {
        switch (in.Byte() % 6) {
            case 0: {
                std::string key = in.Text();
                std::int32_t value = in.Int();
                if (store.SetInt(key, value)) model[key] = value;
                break;
            }
            case 1: {
                std::string key = in.Text(), value = in.Text();
                if (store.SetString(key, value)) model[key] = value;
                break;
            }
            case 2:
                store.DeleteAll();
                model.clear();
                break;
            case 3:
                FUZZ_CHECK(store.Save());
                saved = model;
                break;
            case 4:
                // Reopening drops what was not saved.
                store = sr::PreferenceStore::Open(dir);
                FUZZ_CHECK(store.LoadError().empty());
                FUZZ_CHECK(store.All() == saved);
                model = saved;
                break;
            case 5: {
                std::string key = in.Text();
                auto it = model.find(key);
                FUZZ_CHECK(store.HasKey(key) == (it != model.end()));
                break;
            }
        }
        FUZZ_CHECK(store.All() == model);
    }
    FUZZ_CHECK(store.Save());
    FUZZ_CHECK(sr::PreferenceStore::Open(dir).All() == model);
    return 0;
}
