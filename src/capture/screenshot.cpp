// Screenshot capture and writer. The pixel conversion runs on the main thread inside the frame; the
// encoding and the file writing run on one writer thread, joined before the next starts and at exit,
// so the encoder and the file names never race with themselves.
#include "capture/screenshot.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "arch/platform.h"
#include "capture/png_encoder.h"

namespace {

struct ScreenshotModule {
    std::mutex mutex;         // guards result and ready
    ScreenshotResult result;  // the last finished screenshot's outcome
    bool ready = false;       // result not yet taken
    std::thread writer;       // joinable from its start until the next capture or exit
    ~ScreenshotModule() {
        if (writer.joinable()) writer.join();
    }
};

ScreenshotModule& module() {
    static ScreenshotModule m;
    return m;
}

void storeResult(ScreenshotResult result) {
    ScreenshotModule& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.result = std::move(result);
    m.ready = true;
}

// Anything at the path, a dangling link included, makes the name taken.
bool pathTaken(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
    return !ec && st.type() != std::filesystem::file_type::not_found;
}

std::string fileName(const std::string& baseName, int n) {
    if (n == 1) return baseName + ".png";
    return baseName + " (" + std::to_string(n) + ").png";
}

}  // namespace

std::string shellFolderPath(int folderId) {
    if (folderId == kDesktopFolderId) return desktopFolder();
    if (folderId == kDocumentsFolderId) return documentsFolder();
    return std::string();
}

std::string writeUniqueFile(const std::string& folder, const std::string& baseName,
                            const std::vector<uint8_t>& bytes) {
    if (folder.empty() || !isFolder(folder)) return std::string();
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (int n = 1; n <= 99; ++n) {
        const std::string candidate = prefix + fileName(baseName, n);
        if (pathTaken(candidate)) continue;
        // Exclusive create: a file that appeared since the test is never overwritten.
        FILE* f = std::fopen(candidate.c_str(), "wbxe");
        if (!f) return std::string();
        const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
        const bool closed = std::fclose(f) == 0;
        if (closed && written == bytes.size()) return candidate;
        deleteFile(candidate);
        return std::string();
    }
    return std::string();
}

void screenshotWriterThread(std::vector<uint8_t> rgb, int width, int height, std::string baseName) {
    std::vector<uint8_t> png;
    try {
        png = encodePng(rgb.data(), width, height);
    } catch (const std::bad_alloc&) {
        png.clear();
    }
    std::vector<uint8_t>().swap(rgb);

    ScreenshotResult result;
    // An empty encoding (out of memory) writes no file anywhere and is reported as not saved.
    std::string path = png.empty() ? std::string() : writeUniqueFile(shellFolderPath(kDesktopFolderId), baseName, png);
    std::string fallback;
    if (!path.empty()) {
        result.saved = true;
        result.savedToDesktop = true;
    } else {
        const std::string documents = shellFolderPath(kDocumentsFolderId);
        fallback = documents.empty() ? std::string("Screenshots") : documents + "/Halvex Air/Screenshots";
        makeFolders(fallback);  // errors show as a failed write below
        if (!png.empty()) path = writeUniqueFile(fallback, baseName, png);
        result.saved = !path.empty();
    }
    result.path = result.saved ? path : fallback;

    if (result.saved) {
        std::printf("Screenshot: %s\n", result.path.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "Screenshot: can't write to the Desktop nor to %s\n", fallback.c_str());
    }
    storeResult(std::move(result));
}

void captureScreenshot(int width, int height, const void* pixels, int rowStride, bool isRgba) {
    if (width <= 0 || height <= 0 || !pixels) return;
    // A stride shorter than a row would read past the mapped frame.
    if (int64_t(rowStride) < 4 * int64_t(width)) {
        storeResult(ScreenshotResult{});
        return;
    }

    std::vector<uint8_t> rgb;
    try {
        rgb.resize(size_t(width) * size_t(height) * 3);
    } catch (const std::bad_alloc&) {
        storeResult(ScreenshotResult{});
        return;
    }
    const auto* src = static_cast<const uint8_t*>(pixels);
    uint8_t* dst = rgb.data();
    const int r = isRgba ? 0 : 2;
    const int b = isRgba ? 2 : 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + size_t(y) * size_t(rowStride);
        for (int x = 0; x < width; ++x, s += 4, dst += 3) {
            dst[0] = s[r];
            dst[1] = s[1];
            dst[2] = s[b];
        }
    }

    std::tm local{};
    char baseName[64];
    if (!localTime(std::time(nullptr), &local) ||
        std::strftime(baseName, sizeof baseName, "Halvex Air %Y-%m-%d %H.%M.%S", &local) == 0)
        std::snprintf(baseName, sizeof baseName, "Halvex Air");

    ScreenshotModule& m = module();
    if (m.writer.joinable()) m.writer.join();
    try {
        m.writer = std::thread(screenshotWriterThread, std::move(rgb), width, height, std::string(baseName));
    } catch (const std::system_error&) {
        storeResult(ScreenshotResult{});
    }
}

bool pollScreenshotResult(ScreenshotResult& out) {
    ScreenshotModule& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.ready) return false;
    out = m.result;
    m.ready = false;
    return true;
}

void joinScreenshotWriter() {
    ScreenshotModule& m = module();
    if (m.writer.joinable()) m.writer.join();
}

void resetScreenshots() {
    joinScreenshotWriter();
    ScreenshotModule& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.result = ScreenshotResult{};
    m.ready = false;
}
