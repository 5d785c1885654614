// POSIX implementation of the operating-system layer.
#include "arch/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct PlatformState {
    std::vector<std::string> arguments;  // the command line as the program got it
};
PlatformState g_platform;

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// $HOME when it names an absolute folder; empty otherwise.
std::string homeFolder() {
    std::string home = envValue("HOME");
    if (home.empty() || home[0] != '/') return std::string();
    return home;
}

// The value of one XDG_*_DIR line of user-dirs.dirs with $HOME expanded; empty when the file has no
// usable line for it. The file is shell syntax: NAME="$HOME/Folder" or NAME="/absolute/path".
std::string userDirFromConfig(const char* name) {
    std::string config = appDataFolder();
    if (config.empty()) return std::string();
    FILE* f = std::fopen((config + "/user-dirs.dirs").c_str(), "rbe");
    if (!f) return std::string();
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 20)) text.append(buf, n);
    std::fclose(f);

    const std::string home = homeFolder();
    const size_t nameLen = std::strlen(name);
    std::string found;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;

        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#') continue;
        if (line.compare(i, nameLen, name) != 0 || i + nameLen >= line.size() || line[i + nameLen] != '=')
            continue;
        std::string value = line.substr(i + nameLen + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;  // only "$HOME/..." and absolute paths are valid
        }
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        found = value;  // a later line wins, as in the shell
    }
    return found;
}

}  // namespace

void saveProgramArguments(int argc, char** argv) {
    g_platform.arguments.clear();
    for (int i = 0; i < argc && argv && argv[i]; ++i) g_platform.arguments.emplace_back(argv[i]);
}

std::string programPath() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n <= 0) return std::string();
        if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
        if (buf.size() >= (1u << 20)) return std::string();
        buf.resize(buf.size() * 2);  // the path may have been cut: ask again with more room
    }
}

bool enterProgramFolder() {
    std::string path = programPath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    return chdir(folder.c_str()) == 0;
}

std::string appDataFolder() {
    std::string config = envValue("XDG_CONFIG_HOME");
    if (!config.empty() && config[0] == '/') return config;
    std::string home = homeFolder();
    if (home.empty()) return std::string();
    return home + "/.config";
}

std::string documentsFolder() {
    std::string dir = userDirFromConfig("XDG_DOCUMENTS_DIR");
    if (!dir.empty()) return dir;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/Documents";
}

std::string desktopFolder() {
    std::string dir = userDirFromConfig("XDG_DESKTOP_DIR");
    if (!dir.empty()) return dir;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/Desktop";
}

bool isFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string prefix = path.substr(0, i);
        if (prefix.back() == '/') continue;  // doubled slashes
        if (!isFolder(prefix)) mkdir(prefix.c_str(), 0777);  // failures show in the final test
    }
    return isFolder(path);
}

std::FILE* openRegularFileForReading(const std::string& path) {
    if (path.empty()) return nullptr;
    // Without O_NONBLOCK, opening a FIFO waits for a writer; a regular file ignores the flag, which is
    // cleared all the same once the file is known to be one.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

bool deleteFile(const std::string& path) {
    return !path.empty() && unlink(path.c_str()) == 0;
}

bool flushFileToDisk(std::FILE* file) {
    if (!file || std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

std::vector<FolderEntry> listFolder(const std::string& path) {
    std::vector<FolderEntry> entries;
    DIR* dir = opendir(path.c_str());
    if (!dir) return entries;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry{e->d_name, false};
        if (e->d_type == DT_DIR) {
            entry.isFolder = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            entry.isFolder = isFolder(path + "/" + entry.name);
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return entries;
}

bool restartProgram() {
    std::vector<std::string> args = g_platform.arguments;
    if (args.empty()) {
        std::string self = programPath();
        if (self.empty()) return false;
        args.push_back(self);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Exec drops whatever stdio still buffers; every file the program writes is closed by now, so only the
    // console's lines are flushed. Flushing every stream would wait on the lock of a file that a reader
    // left to end on its own (a recording check blocked on a slow medium) holds for its whole read.
    std::fflush(stdout);
    std::fflush(stderr);
    execv("/proc/self/exe", argv.data());
    return false;
}

bool localTime(std::time_t t, std::tm* out) {
    return out && localtime_r(&t, out) != nullptr;
}
