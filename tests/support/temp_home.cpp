/*
 * Makes throwaway test folders with mkdtemp under the system temp directory. TempHome points HOME
 * and XDG_CONFIG_HOME into its folder. ScratchDir holds one test's files. ScratchConfigHome points
 * only XDG_CONFIG_HOME into a ScratchDir and puts the earlier value, or its absence, back
 * afterwards. Removal passes an error_code, so the destructors never throw. Small helpers read,
 * write and generate test bytes.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace halvex::test {
namespace {

std::filesystem::path makeTempDir(const char* prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place, hence the writable string buffer.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ;
}

}  // namespace

TempHome::TempHome() : root_(makeTempDir("halvex-home-")) {
    std::filesystem::create_directories(root_ / ".config");
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / ".config").c_str(), 1);
}

TempHome::~TempHome() {
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
}

ScratchDir::ScratchDir() : root_(makeTempDir("halvex-test-")) {}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // A test may leave a folder read-only on purpose; give write access back before removing it.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
}

ScratchConfigHome::ScratchConfigHome() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // hadOld_ tells an unset variable apart from an empty one, so the destructor can unset it
    // rather than set it to "".
    hadOld_ = old != nullptr;
    old_ = old ? old : "";
    setenv("XDG_CONFIG_HOME", (scratch_.path() / "config").c_str(), 1);
}

ScratchConfigHome::~ScratchConfigHome() {
    if (hadOld_)
        setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

std::filesystem::path ScratchConfigHome::settingsFile() const {
    return scratch_.path() / "config" / "halvex-air" / "halvex-air.cfg";
}

std::string readFileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing file leaves the stream failed, so the iterator range is empty and the result is
    // "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::filesystem::path& p, const std::string& bytes) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string noiseBytes(std::size_t n, uint32_t seed) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Each step computes seed*1103515245+12345 modulo 2^32. Only the top byte is kept, because
        // the low bits of this generator cycle with short periods.
        seed = seed * 1103515245u + 12345u;
        out.push_back(static_cast<char>(seed >> 24));
    }
    return out;
}

}  // namespace halvex::test
