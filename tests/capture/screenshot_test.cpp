/*
 * Tests the screenshot writer. It covers the folder chosen (the Desktop or the desktop from
 * user-dirs.dirs, then a Documents fallback, then a relative Screenshots folder), the " (n)" names
 * used when a name is taken, and that failed writes leave no files. It also checks that
 * captureScreenshot converts RGBA or BGRA frames laid out with a row stride. The fixture gives
 * each test a scratch home and working directory and restores the environment and working
 * directory afterwards. screenshotWriterThread is called directly so the writer runs
 * synchronously; captureScreenshot tests join the writer before polling. pollScreenshotResult
 * hands out each result only once.
 */
#include "capture/screenshot.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "capture/png_decode.h"
#include "capture/png_encoder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using halvex::test::readFileBytes;
using halvex::test::ScratchDir;
using halvex::test::writeFileBytes;

// The base name handed to the writer. Files become kBase + ".png" or kBase + " (n).png".
const std::string kBase = "Halvex Air 2024-05-01 14.03.59";

std::vector<uint8_t> fileBytes(const fs::path& p) {
    const std::string s = readFileBytes(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> testRgb(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    // The sum wraps in uint8_t, so neighbouring bytes differ and the picture is the same on every
    // run.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 5);
    return rgb;
}

// "Halvex Air YYYY-MM-DD HH.MM.SS.png", optionally with " (n)" before ".png".
bool isScreenshotName(const std::string& name) {
    // In the shape, each '0' matches any digit and every other character must match exactly. The
    // name must be at least the shape plus ".png".
    const std::string shape = "Halvex Air 0000-00-00 00.00.00";
    if (name.size() < shape.size() + 4) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i]) return false;
    }
    std::string rest = name.substr(shape.size());
    if (rest.size() < 4 || rest.compare(rest.size() - 4, 4, ".png") != 0) return false;
    rest.resize(rest.size() - 4);
    if (rest.empty()) return true;
    // After ".png" is stripped, the rest is either empty or " (" digits ")" with at least one
    // digit. For example, " (12)" passes, while " ()" fails on length.
    if (rest.size() < 4 || rest.compare(0, 2, " (") != 0 || rest.back() != ')') return false;
    for (size_t i = 2; i + 1 < rest.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
    }
    return true;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload turns a missing folder into an empty list instead of an exception.
    // Sorting makes the order deterministic.
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Restores one environment variable on destruction.
class EnvGuard {
public:
    // The value is captured at construction. The destructor sets it back, or unsets it if it was
    // absent. name_ must outlive the guard; the fixture passes string literals.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Each test gets its own home folder and working directory, and a writer module with no result.
class Screenshots : public ::testing::Test {
protected:
    // The guards, as members, were built before SetUp, so they hold the real values before these
    // setenv calls. The working directory moves into scratch so that the relative last-resort
    // folder lands there too.
    void SetUp() override {
        resetScreenshots();
        oldCwd_ = fs::current_path();
        fs::create_directories(home() / ".config");
        fs::create_directories(work());
        setenv("HOME", home().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home() / ".config").c_str(), 1);
        fs::current_path(work());
    }
    void TearDown() override {
        // The working directory is restored before the members are destroyed. Members go in
        // reverse order, so the guards restore the environment and scratch_ goes last.
        resetScreenshots();
        fs::current_path(oldCwd_);
    }
    fs::path home() const { return scratch_ / "home"; }
    fs::path work() const { return scratch_ / "program"; }
    fs::path desktop() const { return home() / "Desktop"; }
    fs::path fallback() const { return home() / "Documents" / "Halvex Air" / "Screenshots"; }

    // Joining first makes sure the writer has finished and stored its result before the poll.
    ScreenshotResult waitForResult() {
        joinScreenshotWriter();
        ScreenshotResult r;
        EXPECT_TRUE(pollScreenshotResult(r));
        return r;
    }

    ScratchDir scratch_;
    EnvGuard homeGuard_{"HOME"};
    EnvGuard configGuard_{"XDG_CONFIG_HOME"};
    fs::path oldCwd_;
};

// An existing Desktop is used, and a success prints the path on stdout. The second poll shows the
// result was consumed.
TEST_F(Screenshots, DesktopIsTheFirstChoice) {
    fs::create_directories(desktop());
    const std::vector<uint8_t> rgb = testRgb(13, 7);
    testing::internal::CaptureStdout();
    screenshotWriterThread(rgb, 13, 7, kBase);
    const std::string out = testing::internal::GetCapturedStdout();

    ScreenshotResult r;
    ASSERT_TRUE(pollScreenshotResult(r));
    const fs::path expected = desktop() / (kBase + ".png");
    EXPECT_TRUE(r.saved);
    EXPECT_TRUE(r.savedToDesktop);
    EXPECT_EQ(r.path, expected.string());
    EXPECT_EQ(out, "Screenshot: " + expected.string() + "\n");
    const capture_test::DecodedPng d = capture_test::decodePng(fileBytes(expected));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rgb, rgb);
    EXPECT_FALSE(pollScreenshotResult(r)) << "a result is handed out once";
}

TEST_F(Screenshots, DesktopNamedByUserDirsIsUsed) {
    const fs::path desk = home() / "Schreibtisch";
    fs::create_directories(desk);
    // $HOME inside the entry expands to the scratch home, so the desktop is the folder named
    // there, not Desktop.
    writeFileBytes(home() / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    screenshotWriterThread(testRgb(3, 3), 3, 3, kBase);
    ScreenshotResult r;
    ASSERT_TRUE(pollScreenshotResult(r));
    EXPECT_TRUE(r.savedToDesktop);
    EXPECT_EQ(r.path, (desk / (kBase + ".png")).string());
}

// The fallback is created together with its missing parents, while a missing Desktop is left
// missing.
TEST_F(Screenshots, WithoutDesktopTheDocumentsFolderIsCreatedAndUsed) {
    screenshotWriterThread(testRgb(4, 4), 4, 4, kBase);
    ScreenshotResult r;
    ASSERT_TRUE(pollScreenshotResult(r));
    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.savedToDesktop);
    EXPECT_EQ(r.path, (fallback() / (kBase + ".png")).string());
    EXPECT_TRUE(fs::is_regular_file(r.path));
    EXPECT_FALSE(fs::exists(desktop())) << "the Desktop is never created";
}

// With no HOME, the path is relative to the working directory, and that relative path is what the
// result reports.
TEST_F(Screenshots, WithoutKnownFoldersTheProgramFolderIsUsed) {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    screenshotWriterThread(testRgb(4, 4), 4, 4, kBase);
    ScreenshotResult r;
    ASSERT_TRUE(pollScreenshotResult(r));
    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.savedToDesktop);
    EXPECT_EQ(r.path, "Screenshots/" + kBase + ".png");
    EXPECT_TRUE(fs::is_regular_file(work() / "Screenshots" / (kBase + ".png")));
}

// A failed fallback still reports the fallback folder as its path, with saved false and one line
// on stderr.
TEST_F(Screenshots, UnwritableFallbackIsReportedNotSaved) {
    // No Desktop, and Documents is a file, so the fallback folder cannot exist.
    writeFileBytes(home() / "Documents", "not a folder");
    testing::internal::CaptureStderr();
    screenshotWriterThread(testRgb(4, 4), 4, 4, kBase);
    const std::string err = testing::internal::GetCapturedStderr();
    ScreenshotResult r;
    ASSERT_TRUE(pollScreenshotResult(r));
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.savedToDesktop);
    EXPECT_EQ(r.path, fallback().string());
    EXPECT_EQ(err, "Screenshot: can't write to the Desktop nor to " + fallback().string() + "\n");
}

// A 1000-byte limit is far below the PNG of 64 x 64 random pixels. SIGXFSZ is ignored so that a
// write past the limit returns an error instead of ending the process. Both the limit and the
// handler are restored before the checks.
TEST_F(Screenshots, FailedWritesLeaveNoPartialFiles) {
    // A file-size limit below the PNG's size makes every write fail part way, as a full disk does.
    fs::create_directories(desktop());
    fs::create_directories(fallback());
    std::vector<uint8_t> rgb(64 * 64 * 3);
    uint32_t state = 5;
    for (uint8_t& b : rgb) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limit = old;
    limit.rlim_cur = 1000;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    testing::internal::CaptureStderr();
    screenshotWriterThread(rgb, 64, 64, kBase);
    testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ScreenshotResult r;
    ASSERT_TRUE(pollScreenshotResult(r));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.path, fallback().string());
    EXPECT_TRUE(filesIn(desktop()).empty());
    EXPECT_TRUE(filesIn(fallback()).empty());
}

// Suffixes start at 2. With the base name and " (2)".." (99)" all taken, writeUniqueFile gives up
// and returns an empty path.
TEST_F(Screenshots, TakenNamesGetTheNextNumber) {
    struct Case {
        int taken;             // names 1..taken already exist on the Desktop
        std::string expected;  // name written, "" when the Desktop is full
    };
    const Case cases[] = {
        {0, kBase + ".png"},
        {1, kBase + " (2).png"},
        {2, kBase + " (3).png"},
        {98, kBase + " (99).png"},
        {99, ""},
    };
    for (const Case& c : cases) {
        ScratchDir folder;
        for (int n = 1; n <= c.taken; ++n)
            writeFileBytes(folder / (n == 1 ? kBase + ".png" : kBase + " (" + std::to_string(n) + ").png"), "old");
        const std::vector<uint8_t> bytes = {1, 2, 3};
        const std::string path = writeUniqueFile(folder.path().string(), kBase, bytes);
        if (c.expected.empty()) {
            EXPECT_EQ(path, "") << c.taken;
        } else {
            EXPECT_EQ(path, (folder / c.expected).string()) << c.taken;
            EXPECT_EQ(readFileBytes(path), std::string("\1\2\3"));
        }
        if (c.taken > 0) {
            EXPECT_EQ(readFileBytes(folder / (kBase + ".png")), "old") << "never overwritten";
        }
    }
}

// A directory and a dangling symlink both count as taken names. The writer skips to " (3)", and
// the link's target is never created.
TEST_F(Screenshots, AnythingAtTheNameCountsAsTaken) {
    ScratchDir folder;
    fs::create_directories(folder / (kBase + ".png"));
    fs::create_symlink(folder / "nowhere", folder / (kBase + " (2).png"));
    EXPECT_EQ(writeUniqueFile(folder.path().string(), kBase, {9}), (folder / (kBase + " (3).png")).string());
    EXPECT_FALSE(fs::exists(folder / "nowhere")) << "a link is never followed";
}

// An empty path, a missing folder or a regular file all write nothing and return "".
TEST_F(Screenshots, MissingFolderOrNotAFolderWritesNothing) {
    ScratchDir folder;
    writeFileBytes(folder / "file", "x");
    EXPECT_EQ(writeUniqueFile("", kBase, {1}), "");
    EXPECT_EQ(writeUniqueFile((folder / "missing").string(), kBase, {1}), "");
    EXPECT_EQ(writeUniqueFile((folder / "file").string(), kBase, {1}), "");
}

// When every Desktop name is taken, the writer moves to the fallback folder and starts again from
// the plain base name.
TEST_F(Screenshots, FullDesktopFallsBackToTheSameNames) {
    fs::create_directories(desktop());
    for (int n = 1; n <= 99; ++n)
        writeFileBytes(desktop() / (n == 1 ? kBase + ".png" : kBase + " (" + std::to_string(n) + ").png"), "old");
    screenshotWriterThread(testRgb(2, 2), 2, 2, kBase);
    ScreenshotResult r;
    ASSERT_TRUE(pollScreenshotResult(r));
    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.savedToDesktop);
    EXPECT_EQ(r.path, (fallback() / (kBase + ".png")).string());
}

TEST_F(Screenshots, CaptureConvertsRgbaAndBgraWithStride) {
    fs::create_directories(desktop());
    // Each row carries 12 bytes of padding after its 4 x 5 pixel bytes. The pixel bytes stay in
    // the same place for both readings; only the channel order expected in the file changes.
    const int w = 5, h = 3, stride = 4 * w + 12;
    std::vector<uint8_t> frame(size_t(stride) * h, 0xEE);  // padding stays 0xEE
    std::vector<uint8_t> inOrder, swapped;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &frame[size_t(y) * stride + size_t(x) * 4];
            p[0] = uint8_t(10 + x * 40);
            p[1] = uint8_t(20 + y * 70);
            p[2] = uint8_t(200 - x * 30 - y);
            p[3] = uint8_t(x * 50 + y);  // alpha: never reaches the file
            inOrder.insert(inOrder.end(), {p[0], p[1], p[2]});
            swapped.insert(swapped.end(), {p[2], p[1], p[0]});
        }
    // These two negative cases check the name helper itself before it is relied on.
    EXPECT_FALSE(isScreenshotName("Halvex Air 2024-05-01 14.03.5.png"));
    EXPECT_FALSE(isScreenshotName("Halvex Air 2024-05-01 14.03.59 (x).png"));
    // The name comes from the clock and is checked by shape only. Two captures in the same second
    // give the second file a " (2)" suffix, which the shape still accepts.
    for (const bool isRgba : {true, false}) {
        captureScreenshot(w, h, frame.data(), stride, isRgba);
        const ScreenshotResult r = waitForResult();
        ASSERT_TRUE(r.saved);
        EXPECT_TRUE(r.savedToDesktop);
        EXPECT_TRUE(isScreenshotName(fs::path(r.path).filename().string())) << r.path;
        const capture_test::DecodedPng d = capture_test::decodePng(fileBytes(r.path));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.channels, 3);
        EXPECT_EQ(d.rgb, isRgba ? inOrder : swapped) << (isRgba ? "RGBA" : "BGRA");
    }
}

// A zero width or height, or null pixels, yields no result at all. A stride of 15, one byte short
// of the 16 that 4 pixels need, yields a result with saved false and an empty path, and nothing is
// written.
TEST_F(Screenshots, NothingToCaptureOrAShortStride) {
    fs::create_directories(desktop());
    const std::vector<uint8_t> frame(64, 1);
    ScreenshotResult r;
    captureScreenshot(0, 4, frame.data(), 16, true);
    captureScreenshot(4, 0, frame.data(), 16, true);
    captureScreenshot(4, 4, nullptr, 16, true);
    joinScreenshotWriter();
    EXPECT_FALSE(pollScreenshotResult(r));

    captureScreenshot(4, 4, frame.data(), 15, true);
    joinScreenshotWriter();
    ASSERT_TRUE(pollScreenshotResult(r));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.path, "");
    EXPECT_TRUE(filesIn(desktop()).empty());
}

TEST_F(Screenshots, WritersRunOneAtATime) {
    fs::create_directories(desktop());
    const int w = 640, h = 400;
    std::vector<uint8_t> frame(size_t(w) * h * 4);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t((i * 13) ^ (i >> 9));

    // The second call waits for the first writer to finish before starting its own, so a complete
    // file can be read while the second writer may still be running.
    captureScreenshot(w, h, frame.data(), 4 * w, false);
    captureScreenshot(w, h, frame.data(), 4 * w, false);
    // The second capture waited for the first writer, so one complete file exists already.
    std::vector<std::string> names = filesIn(desktop());
    ASSERT_GE(names.size(), 1u);
    EXPECT_TRUE(capture_test::decodePng(fileBytes(desktop() / names[0])).ok);

    captureScreenshot(w, h, frame.data(), 4 * w, false);
    // Only the latest result is kept. After it is polled, nothing earlier is left to poll.
    const ScreenshotResult last = waitForResult();
    EXPECT_TRUE(last.saved);
    ScreenshotResult again;
    EXPECT_FALSE(pollScreenshotResult(again)) << "earlier unpolled results were replaced";

    names = filesIn(desktop());
    // Captures in the same second take numbered names, so three separate files must exist.
    ASSERT_EQ(names.size(), 3u);
    for (const std::string& n : names) {
        const capture_test::DecodedPng d = capture_test::decodePng(fileBytes(desktop() / n));
        ASSERT_TRUE(d.ok) << n;
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);
    }
}

}  // namespace
