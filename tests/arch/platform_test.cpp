/*
 * Exercises the platform layer against the real system: folder lookup from HOME, XDG_CONFIG_HOME
 * and user-dirs.dirs, file and folder helpers inside a scratch directory, the program's own path
 * and folder, local time, and restarting the program. Tests that change environment variables
 * restore them through EnvGuard. The restart test forks a child that re-runs this test executable,
 * filtered to a single case. That case writes its arguments and working directory to a marker
 * file, which the parent then compares with what it saved.
 */
#include "arch/platform.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/temp_home.h"

namespace fs = std::filesystem;
using halvex::test::readFileBytes;
using halvex::test::ScratchDir;
using halvex::test::writeFileBytes;

namespace {

// Saves environment variables and puts them back on destruction.
class EnvGuard {
public:
    // Records each variable's value together with whether it was set at all, so an unset variable
    // is told apart from one set to an empty string.
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            saved_.push_back({n, v ? v : "", v != nullptr});
        }
    }
    // Variables that were set get their old value back, and those that were unset are removed
    // again, leaving the environment exactly as it was found.
    ~EnvGuard() {
        for (const Saved& s : saved_) {
            if (s.had) setenv(s.name.c_str(), s.value.c_str(), 1);
            else unsetenv(s.name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> saved_;
};

// SetUp points HOME at a fresh folder and clears XDG_CONFIG_HOME, so each lookup sees only what
// the test writes. env_ is declared first, so it saves the real values before SetUp changes them
// and is destroyed last.
class PlatformFolders : public testing::Test {
protected:
    void SetUp() override {
        home_ = (scratch_.path() / "home").string();
        fs::create_directories(home_);
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    // Writes to HOME/.config, where the lookup reads while XDG_CONFIG_HOME is unset.
    void writeUserDirs(const std::string& text) { writeFileBytes(fs::path(home_) / ".config" / "user-dirs.dirs", text); }

    EnvGuard env_{"HOME", "XDG_CONFIG_HOME"};
    ScratchDir scratch_;
    std::string home_;
};

TEST_F(PlatformFolders, AppDataFolder) {
    EXPECT_EQ(appDataFolder(), home_ + "/.config");
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(appDataFolder(), "/somewhere/config");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: not valid
    EXPECT_EQ(appDataFolder(), home_ + "/.config");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(appDataFolder(), home_ + "/.config");
}

TEST_F(PlatformFolders, NoFolderKnown) {
    unsetenv("HOME");
    EXPECT_EQ(appDataFolder(), "");
    EXPECT_EQ(documentsFolder(), "");
    EXPECT_EQ(desktopFolder(), "");
    // An empty HOME counts the same as a missing one.
    setenv("HOME", "", 1);
    EXPECT_EQ(appDataFolder(), "");
}

TEST_F(PlatformFolders, DocumentsAndDesktopDefaultToHome) {
    EXPECT_EQ(documentsFolder(), home_ + "/Documents");
    EXPECT_EQ(desktopFolder(), home_ + "/Desktop");
}

TEST_F(PlatformFolders, DocumentsAndDesktopFromUserDirs) {
    // Leading blanks, a CRLF ending, $HOME expansion, a trailing slash and unrelated keys are all
    // handled: the slash is dropped and the other keys are ignored.
    writeUserDirs(
        "# This file is written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Plocha\"\n"
        "  XDG_DOCUMENTS_DIR=\"/data/Dokumenty/\"\r\n"
        "XDG_MUSIC_DIR=\"$HOME/Hudba\"\n");
    EXPECT_EQ(desktopFolder(), home_ + "/Plocha");
    EXPECT_EQ(documentsFolder(), "/data/Dokumenty");
}

TEST_F(PlatformFolders, UserDirsUnderXdgConfigHome) {
    const std::string config = (scratch_.path() / "cfg").string();
    // With XDG_CONFIG_HOME set, user-dirs.dirs is read from that folder instead of HOME/.config,
    // and a key the file lacks still falls back to the home default.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    writeFileBytes(fs::path(config) / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(documentsFolder(), home_ + "/Docs");
    EXPECT_EQ(desktopFolder(), home_ + "/Desktop");
}

TEST_F(PlatformFolders, InvalidUserDirsLinesFallBack) {
    // Every line here is unusable: a relative path, a commented-out key, a key with an extra
    // suffix, and a line of non-text bytes. So both folders fall back to their defaults.
    writeUserDirs(
        "XDG_DOCUMENTS_DIR=\"relative/Docs\"\n"
        "#XDG_DESKTOP_DIR=\"$HOME/Commented\"\n"
        "XDG_DESKTOP_DIRX=\"$HOME/Other\"\n"
        "\x01\xff garbage\n");
    EXPECT_EQ(documentsFolder(), home_ + "/Documents");
    EXPECT_EQ(desktopFolder(), home_ + "/Desktop");
}

class PlatformFiles : public testing::Test {
protected:
    std::string at(const std::string& name) const { return (scratch_.path() / name).string(); }
    ScratchDir scratch_;
};

TEST_F(PlatformFiles, MakeFoldersCreatesEveryLevel) {
    // Doubled and trailing slashes in the path are accepted.
    const std::string deep = at("a/b//c/d/");
    EXPECT_TRUE(makeFolders(deep));
    EXPECT_TRUE(isFolder(at("a/b/c/d")));
    EXPECT_TRUE(makeFolders(deep));  // already there
    EXPECT_FALSE(makeFolders(""));
}

TEST_F(PlatformFiles, MakeFoldersThroughAFileFails) {
    writeFileBytes(at("file"), "x");
    // Fails both when the target itself is a file and when a file sits partway along the path.
    EXPECT_FALSE(makeFolders(at("file")));
    EXPECT_FALSE(makeFolders(at("file/sub")));
}

TEST_F(PlatformFiles, TestAndDeleteFiles) {
    writeFileBytes(at("f.txt"), "data");
    fs::create_directories(at("dir"));
    EXPECT_TRUE(fileExists(at("f.txt")));
    EXPECT_FALSE(fileExists(at("dir")));
    EXPECT_FALSE(fileExists(at("missing")));
    EXPECT_TRUE(isFolder(at("dir")));
    EXPECT_FALSE(isFolder(at("f.txt")));

    EXPECT_TRUE(deleteFile(at("f.txt")));
    EXPECT_FALSE(fileExists(at("f.txt")));
    EXPECT_FALSE(deleteFile(at("f.txt")));
    EXPECT_FALSE(deleteFile(at("dir")));  // folders are not files
    EXPECT_TRUE(isFolder(at("dir")));
}

TEST_F(PlatformFiles, FlushFileToDiskWritesTheBytesThroughAndReportsFailure) {
    std::FILE* f = std::fopen(at("flushed.cfg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite("abc", 1, 3, f), 3u);
    // The bytes are read back before fclose, so success here means the stdio buffer really was
    // written out, not just queued.
    EXPECT_TRUE(flushFileToDisk(f));
    EXPECT_EQ(readFileBytes(at("flushed.cfg")), "abc");  // on disk before the stream is closed
    std::fclose(f);

    EXPECT_FALSE(flushFileToDisk(nullptr));
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {  // every write fails: no space left
        std::fwrite("abc", 1, 3, full);
        EXPECT_FALSE(flushFileToDisk(full));
        std::fclose(full);
    }
}

TEST_F(PlatformFiles, ListFolder) {
    writeFileBytes(at("list/one.harec"), "1");
    writeFileBytes(at("list/two"), "2");
    fs::create_directories(at("list/sub.harec"));
    std::vector<FolderEntry> entries = listFolder(at("list"));
    // No order is relied on, so the entries are sorted by name first; names keep their extensions,
    // and isFolder tells folders from files.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "one.harec");
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "sub.harec");
    EXPECT_TRUE(entries[1].isFolder);
    EXPECT_EQ(entries[2].name, "two");
    EXPECT_FALSE(entries[2].isFolder);

    // A missing path and a path to a plain file both give an empty list rather than an error.
    EXPECT_TRUE(listFolder(at("missing")).empty());
    EXPECT_TRUE(listFolder(at("list/two")).empty());
}

TEST(PlatformProgram, ProgramFolderBecomesWorkingDirectory) {
    const std::string self = programPath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self[0], '/');
    EXPECT_TRUE(fileExists(self));

    const fs::path before = fs::current_path();
    ASSERT_TRUE(enterProgramFolder());
    EXPECT_EQ(fs::current_path(), fs::path(self).parent_path());
    // Restores the old working directory so that later tests still resolve relative paths as
    // before.
    fs::current_path(before);
}

TEST(PlatformProgram, LocalTime) {
    EnvGuard env{"TZ"};
    setenv("TZ", "UTC", 1);
    // tzset makes the new TZ value take effect, so localTime converts in UTC.
    tzset();
    std::tm tm{};
    // 365 * 86400 = 31536000 s is all of 1970, plus 5 * 3600 + 61 = 18061 s; tm_year counts from
    // 1900, which gives 71.
    ASSERT_TRUE(localTime(365 * 86400 + 5 * 3600 + 61, &tm));  // 1971-01-01 05:01:01 UTC
    EXPECT_EQ(tm.tm_year, 71);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 1);
    EXPECT_EQ(tm.tm_hour, 5);
    EXPECT_EQ(tm.tm_min, 1);
    EXPECT_EQ(tm.tm_sec, 1);
    EXPECT_FALSE(localTime(0, nullptr));
}

// Run only as the program that the restart test starts: records its command line and folder.
TEST(PlatformRestart, RestartedChild) {
    const char* marker = std::getenv("HALVEX_RESTART_MARKER");
    // The marker variable is set only by the restart test's child, so in an ordinary run this case
    // skips.
    if (!marker) GTEST_SKIP() << "only runs inside the restart test";
    std::ofstream out(marker, std::ios::binary);
    // Writes one line per argument, then the working directory, so the argument containing blanks
    // must arrive as a single line.
    for (const std::string& a : testing::internal::GetArgvs()) out << a << '\n';
    out << fs::current_path().string() << '\n';
}

TEST(PlatformRestart, RestartStartsTheProgramWithTheSavedCommandLine) {
    ScratchDir scratch;
    const std::string marker = (scratch.path() / "marker").string();
    const std::string self = programPath();
    const std::string filter = "--gtest_filter=PlatformRestart.RestartedChild";
    const std::string extra = "an argument with blanks";

    // Forking lets restartProgram replace only the child, leaving the test runner alive to check
    // the result.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("HALVEX_RESTART_MARKER", marker.c_str(), 1);
        // The child runs its one case whichever shard of the test executable this process is.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        // The last line of the marker checks that the restarted program keeps this working
        // directory; exit code 98 marks a failed chdir.
        if (chdir(scratch.path().c_str()) != 0) _exit(98);
        char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
                        const_cast<char*>(extra.c_str()), nullptr};
        // The saved command line carries the filter, so the restarted process runs only
        // RestartedChild.
        saveProgramArguments(3, argv);
        restartProgram();
        _exit(99);  // restart failed
    }
    int status = 0;
    pid_t done = 0;
    // Polls without blocking every 100 ms, up to 600 times, so a hung child cannot stall the run;
    // on timeout it is killed and then reaped.
    for (int i = 0; i < 600 && done == 0; ++i) {  // at most 60 s
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the restarted program did not finish";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Expects the three saved arguments in order, each on its own line, followed by the scratch
    // folder.
    EXPECT_EQ(readFileBytes(marker), self + "\n" + filter + "\n" + extra + "\n" + scratch.path().string() + "\n");
}

}  // namespace
