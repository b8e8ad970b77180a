// A fresh, empty directory for one test, removed again when the test is done. Its name carries
// the process id and the test's name, so parallel runs (ctest -j, other build trees) never share
// one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace sr::test {

class ScratchDir {
  public:
    explicit ScratchDir(std::string_view tag) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "stackrun-" + std::string(tag) + "-" + std::to_string(::getpid());
        if (info) name += std::string("-") + info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised test names
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
    // The directory, made if absent.
    const std::filesystem::path& Made() const {
        std::filesystem::create_directories(path_);
        return path_;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace sr::test
