#pragma once
// Test helpers: a private home folder for the whole test process, and scratch folders for one test.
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

// Whole file as bytes; empty when missing.
std::string readFileBytes(const std::filesystem::path& p);
// Writes bytes to a file, creating parent folders.
void writeFileBytes(const std::filesystem::path& p, const std::string& bytes);

}  // namespace halvex::test
