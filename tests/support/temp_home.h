#pragma once
// Test helpers: a private home folder for the whole test process, and scratch folders for one test.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace halvex::test {

// Creates a fresh folder under the system temp dir, points HOME and XDG_CONFIG_HOME into it and
// removes it on destruction.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

// A fresh empty folder removed on destruction; for files one test writes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path operator/(const std::string& name) const { return root_ / name; }

private:
    std::filesystem::path root_;
};

// XDG_CONFIG_HOME pointed at a "config" folder in a fresh scratch folder for one test, and put back
// on destruction: the settings the program saves meanwhile land in a file of the test's own.
class ScratchConfigHome {
public:
    ScratchConfigHome();
    ~ScratchConfigHome();
    ScratchConfigHome(const ScratchConfigHome&) = delete;
    ScratchConfigHome& operator=(const ScratchConfigHome&) = delete;
    // The program's settings file in that folder (it may not exist yet).
    std::filesystem::path settingsFile() const;

private:
    ScratchDir scratch_;
    std::string old_;
    bool hadOld_ = false;
};

// Whole file as bytes; empty when missing.
std::string readFileBytes(const std::filesystem::path& p);
// Writes bytes to a file, creating parent folders.
void writeFileBytes(const std::filesystem::path& p, const std::string& bytes);
// n bytes of noise, the same for the same seed (the high bytes of a linear congruential generator).
std::string noiseBytes(std::size_t n, uint32_t seed);

}  // namespace halvex::test
