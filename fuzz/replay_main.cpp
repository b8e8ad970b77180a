// Runs a fuzz target over files and folders of inputs without libFuzzer, so the seed corpora
// and the regression inputs of every target run with the ordinary tests:
//     codec_fuzz fuzz/corpus/codec fuzz/regressions/codec
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "fuzz_support.h"

// Targets without set-up of their own still link.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

namespace {

void RunFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    std::size_t inputs = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (auto& f : files) RunFile(f), ++inputs;
        } else if (std::filesystem::is_regular_file(arg)) {
            RunFile(arg);
            ++inputs;
        } else {
            std::cerr << arg.string() << ": no such input\n";
            return 2;
        }
    }
    std::cout << "replayed " << inputs << " inputs\n";
    return 0;
}
