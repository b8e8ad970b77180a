// Reading a whole text file with a bound: folders are refused and reading stops past the limit,
// so a path like /dev/zero or a huge file cannot make a reader run or allocate without end.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace sr {

// The file's text, or nothing with why not: the system's reason ("No such file or directory"),
// "a folder, not a file" or "larger than 16 MiB, more than such a file may hold".
[[nodiscard]] inline std::optional<std::string> ReadTextFile(const std::filesystem::path& path,
                                                             std::size_t maxBytes,
                                                             std::string& why) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        why = "a folder, not a file";
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = errno ? std::strerror(errno) : "cannot open it";
        return std::nullopt;
    }
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxBytes) {
            why = "larger than " + std::to_string(maxBytes >> 20) +
                  " MiB, more than such a file may hold";
            return std::nullopt;
        }
    }
    if (in.bad()) {
        why = "a read failed";
        return std::nullopt;
    }
    return text;
}

}  // namespace sr
