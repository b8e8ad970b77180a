// The preference codec: Base64 text of any bytes, and integer arrays read back from any text.
#include "fuzz_support.h"
#include "level/preference_codec.h"
#include "platform/log.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sr::Log::SetEcho(false, false);
    sr::Prefs::OpenInMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sr::PreferenceCodec;
    const std::string text(sr::fuzz::Text(data, size));

    // Any bytes survive the trip through Base64.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::string encoded = PreferenceCodec::ToBase64(bytes);
    FUZZ_CHECK(PreferenceCodec::FromBase64(encoded) == bytes);

    // Text that decodes decodes to the same bytes once re-encoded.
    if (auto decoded = PreferenceCodec::FromBase64(text)) {
        FUZZ_CHECK(decoded->size() <= text.size() / 4 * 3);
        FUZZ_CHECK(PreferenceCodec::FromBase64(PreferenceCodec::ToBase64(*decoded)) == decoded);
    }

    // An array read from any stored text writes back as text that reads the same array.
    sr::Prefs::SetString("PCubes", text);
    const std::vector<std::int32_t> array = PreferenceCodec::GetIntArray("PCubes", 0, 0);
    PreferenceCodec::SetIntArray("PCubes", array);
    FUZZ_CHECK(PreferenceCodec::GetIntArray("PCubes", 7, 3) == array);
    sr::Prefs::DeleteAll();
    return 0;
}
