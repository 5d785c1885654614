// The picture cache: one upload per key, missing pictures cached empty and never read again.
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "ui/ui_images.h"

namespace {

// A 2 x 1 PNG (red, blue).
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B, 0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0x00, 0x04, 0xFF, 0x01, 0x07, 0x00, 0x01, 0xFF,
    0xE2, 0x23, 0x9E, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

class UiImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty cache so that no entry from an earlier test can be returned by
        // pointer here.
        releaseUiImages(nullptr);
        // The upload hook stands in for the texture upload: it counts calls, keeps the size and
        // first pixel it was given, and marks the entry as uploaded.
        setUiImageUpload([this](const unsigned char* rgba, int w, int h, UiImage& entry) {
            ++uploads;
            lastWidth = w;
            lastHeight = h;
            // Packs the first three bytes as R | G << 8 | B << 16, so a pure red pixel reads
            // 0x0000FF.
            firstPixel = rgba[0] | rgba[1] << 8 | rgba[2] << 16;
            // Each upload gets its own non-null id, so an uploaded entry can be told apart from an
            // empty one.
            entry.textureId = reinterpret_cast<ImTextureID>(uintptr_t(0x1000 + uploads));
        });
    }
    void TearDown() override {
        releaseUiImages(nullptr);
        // The hook captures `this`, so it is cleared before the fixture goes away.
        setUiImageUpload(nullptr);
    }
    std::string writePng(const std::string& name) {
        const std::string path = (scratch / name).string();
        // Binary mode keeps every byte as written on platforms that would translate line ends.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof(kPng));
        return path;
    }
    halvex::test::ScratchDir scratch;
    int uploads = 0;
    int lastWidth = 0, lastHeight = 0;
    unsigned firstPixel = 0;
};

TEST_F(UiImagesTest, DecodedOnceUploadedOnceSameEntryAfterwards) {
    const std::string path = writePng("pic.png");
    UiImage* first = loadUiImage("pic", path);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->textureId, nullptr);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(lastWidth, 2);
    EXPECT_EQ(lastHeight, 1);
    EXPECT_EQ(firstPixel, 0x0000FFu);  // red
    // The aspect is width over height: 2 / 1 = 2.
    EXPECT_FLOAT_EQ(first->aspect, 2.0f);
    // Fifty more keys grow the map; getting the same pointer back afterwards shows that entries
    // keep their address when the map rehashes.
    for (int i = 0; i < 50; ++i) loadUiImage("filler" + std::to_string(i), path + ".missing");  // rehashes
    EXPECT_EQ(loadUiImage("pic", path), first);
    EXPECT_EQ(uploads, 1);
}

TEST_F(UiImagesTest, MissingPictureIsCachedEmptyAndNotRetried) {
    const std::string path = (scratch / "later.png").string();
    UiImage* missing = loadUiImage("later", path);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->textureId, nullptr);
    EXPECT_EQ(missing->image, VK_NULL_HANDLE);
    // An entry with nothing loaded still has aspect 1, so layout code can divide by it.
    EXPECT_FLOAT_EQ(missing->aspect, 1.0f);
    writePng("later.png");  // added later in the run: not picked up
    EXPECT_EQ(loadUiImage("later", path), missing);
    EXPECT_EQ(missing->textureId, nullptr);
    EXPECT_EQ(uploads, 0);
}

TEST_F(UiImagesTest, UndecodableBytesAndUnsafeAirfieldIdsGiveEmptyEntries) {
    const std::string path = (scratch / "bad.png").string();
    std::ofstream(path) << "not a picture";
    EXPECT_EQ(loadUiImage("bad", path)->textureId, nullptr);
    // An id containing path steps gives an empty entry and no upload; the entry is stored under
    // "__airfield_" followed by the id.
    UiImage* unsafe = airfieldPreviewTexture("../../etc");
    EXPECT_EQ(unsafe->textureId, nullptr);
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(uiImageCache().images.count("__airfield_../../etc"), 1u);
}

TEST_F(UiImagesTest, ReleaseHandsEveryEntryOverOnce) {
    loadUiImage("a", writePng("a.png"));
    loadUiImage("b", (scratch / "none.png").string());
    int released = 0;
    // The release hook is called once per entry, empty or not, and the cache is left empty.
    releaseUiImages([&](UiImage&) { ++released; });
    EXPECT_EQ(released, 2);
    EXPECT_TRUE(uiImageCache().images.empty());
}

}  // namespace
