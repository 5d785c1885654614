#pragma once
// A scratch folder that is the working directory for one test, with the data pack reset before and
// after, so every content read of the test goes to loose files in that folder.
#include <filesystem>
#include <string>

#include "app/data_pack.h"
#include "support/temp_home.h"

namespace halvex::test {

class LooseContentDir {
public:
    LooseContentDir() : previous_(std::filesystem::current_path()) {
        resetDataPackForTests();
        std::filesystem::current_path(dir_.path());
    }
    ~LooseContentDir() {
        resetDataPackForTests();
        std::filesystem::current_path(previous_);
    }
    LooseContentDir(const LooseContentDir&) = delete;
    LooseContentDir& operator=(const LooseContentDir&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    ScratchDir dir_;
    std::filesystem::path previous_;
};

}  // namespace halvex::test
