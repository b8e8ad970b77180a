/*
 * Writes small images to the test temp folder and reads them back, and checks that bad files and
 * inconsistent images are refused with one logged error.
 */
#include "platform/render/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/log.h"

namespace sr {
namespace {

TEST(Image, PngRoundTripKeepsPixelsAndRowOrder) {
    Image image{3, 2, {}};
    // Every pixel gets its own red, green and alpha, so swapped pixels, rows or channels show up.
    // Pixel 3 starts the second row, and its red of 3 * 40 = 120 is checked below.
    for (int i = 0; i < 6; ++i)
        image.rgba.insert(image.rgba.end(),
                          {uint8_t(i * 40), uint8_t(255 - i), 7, uint8_t(100 + i)});
    const std::string path = testing::TempDir() + "image_round_trip.png";
    ASSERT_TRUE(WritePng(path, image));
    const std::optional<Image> loaded = LoadImage(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 3);
    EXPECT_EQ(loaded->height, 2);
    EXPECT_EQ(loaded->rgba, image.rgba);
    EXPECT_FLOAT_EQ(loaded->At(0, 1).x, 120.0f / 255.0f);  // first pixel of the second row
}

TEST(Image, UnreadableFilesAreReportedByName) {
    const std::string corrupt = testing::TempDir() + "corrupt_texture.png";
    // Begins like a PNG but is not one, so this file opens and then fails to decode, while the
    // missing one cannot be opened.
    std::ofstream(corrupt) << "\x89PNG not really";
    const std::string missing = testing::TempDir() + "no_such_texture.png";
    for (const std::string& path : {corrupt, missing}) {
        LogCapture log;
        EXPECT_FALSE(LoadImage(path));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(path), std::string::npos) << log.Errors()[0];
    }
}

TEST(Image, RefusesToWriteAnInconsistentImage) {
    LogCapture log;
    // A 4 by 4 image needs 4 * 4 * 4 = 64 bytes and this one has 10, so writing it would read past
    // the buffer.
    Image image{4, 4, std::vector<uint8_t>(10)};
    EXPECT_FALSE(WritePng(testing::TempDir() + "bad.png", image));
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
}  // namespace sr
