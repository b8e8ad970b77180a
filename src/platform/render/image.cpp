// PNG reading and writing through Debian's compiled stb (libstb), so no implementation
// macros are defined here.
#include "platform/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/log.h"

namespace sr {

// The row is widened to size_t before multiplying, so the whole index is computed in that type. In
// a 4-pixel-wide image, x = 1, y = 2 starts at byte (2 * 4 + 1) * 4 = 36.
Color Image::At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

std::optional<std::pair<int, int>> ReadImageSize(const std::string& path, std::string& why) {
    // One open for finding the file and reading its header: start-up checks dozens of them.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                            &std::fclose);
    struct stat status {};
    // The null test comes first so that fileno never gets a null file. S_ISREG turns away
    // directories, which fopen can open for reading on Linux.
    if (!file || ::fstat(::fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        why = "file not found";
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_file(file.get(), &width, &height, &channels)) {
        const char* reason = stbi_failure_reason();
        why = std::string("cannot read (") + (reason ? reason : "unknown") + ")";
        return std::nullopt;
    }
    // The limit is inclusive: a side of 4096 passes, 4097 does not.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        why = std::to_string(width) + "x" + std::to_string(height) + " is larger than " +
              std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide);
        return std::nullopt;
    }
    return std::make_pair(width, height);
}

std::optional<Image> LoadImage(const std::string& path) {
    std::string why;
    // Checked before stbi_load, so an oversized picture is refused before memory for its pixels is
    // allocated.
    if (!ReadImageSize(path, why)) {
        Log::Error("image " + path + ": " + why);
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb expand any source to RGBA, while `channels` receives the file's own
    // count; the copy below relies on four bytes per pixel.
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load(path.c_str(), &width, &height, &channels, 4), &stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        Log::Error("image " + path + ": cannot read (" + (reason ? reason : "unknown") + ")");
        return std::nullopt;
    }
    Image image{width, height, {}};
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    std::memcpy(image.rgba.data(), pixels.get(), image.rgba.size());
    return image;
}

bool WritePng(const std::string& path, const Image& image) {
    // stb reads width * height * 4 bytes from the bare pointer, so a shorter buffer would be
    // overrun.
    if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        Log::Error("image " + path + ": nothing to write (empty or inconsistent size)");
        return false;
    }
    // The last argument is the row stride in bytes: 1024 for a 256-pixel-wide image.
    if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                       image.width * 4) == 0) {
        Log::Error("image " + path + ": cannot write");
        return false;
    }
    return true;
}

}  // namespace sr
