// Reading a whole text file with a bound: folders are refused and reading stops past the limit,
// so a path like /dev/zero or a huge file cannot make a reader run or allocate without end.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace sr {

// The file's text, or nothing with why not: the system's reason ("No such file or directory"),
// "a folder, not a file" or "larger than 16 MiB, more than such a file may hold".
[[nodiscard]] inline std::optional<std::string> ReadTextFile(const std::filesystem::path& path,
                                                             std::size_t maxBytes,
                                                             std::string& why) {
    // Opened first and asked about afterwards: one look-up of the path, where content loading
    // reads a few hundred small files.
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = errno ? std::strerror(errno) : "cannot open it";
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
        why = "a folder, not a file";
        return std::nullopt;
    }
    std::string text;
    // A regular file says its size; devices and pipes are read until they end or overflow.
    if (known && S_ISREG(info.st_mode) && info.st_size > 0)
        text.reserve(std::min(static_cast<std::size_t>(info.st_size), maxBytes + 1));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "a read failed";
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > maxBytes) {
            why = "larger than " + std::to_string(maxBytes >> 20) +
                  " MiB, more than such a file may hold";
            return std::nullopt;
        }
    }
    return text;
}

}  // namespace sr
