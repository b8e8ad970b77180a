// Shared by the fuzz targets: the libFuzzer entry points, a scratch folder per process, and a
// check that aborts (so the fuzzer keeps the input) when an invariant fails.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace sr::fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own, removed when the process ends.
inline const std::filesystem::path& ScratchDir() {
    struct Scratch {
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("stackrun-fuzz-" + std::to_string(::getpid()));
        Scratch() {
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
        }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
    static const Scratch scratch;
    return scratch.dir;
}

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace sr::fuzz

#define FUZZ_CHECK(cond)                                            \
    do {                                                            \
        if (!(cond)) ::sr::fuzz::Broken(#cond, __FILE__, __LINE__); \
    } while (0)
