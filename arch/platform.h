#pragma once
// The operating-system layer: folders, files, process restart and local time. Paths are UTF-8 byte
// strings joined with '/'.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Remembers the command line for restartProgram; call first thing in main.
void saveProgramArguments(int argc, char** argv);

// Full path of the running program; empty when unknown.
std::string programPath();

// Makes the program's own folder the working directory. Returns false (and changes nothing) when
// the program's path is unknown.
bool enterProgramFolder();

// The user's application-data folder ($XDG_CONFIG_HOME, else $HOME/.config); empty when neither
// variable gives one.
std::string appDataFolder();

// The user's Documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, else $HOME/Documents); empty
// when unknown.
std::string documentsFolder();

// The user's Desktop folder (XDG_DESKTOP_DIR of user-dirs.dirs, else $HOME/Desktop); empty when unknown.
std::string desktopFolder();

// Creates the folder and every missing parent (mkdir -p). Returns true when it exists as a folder
// afterwards.
bool makeFolders(const std::string& path);

// True when the path names an existing folder.
bool isFolder(const std::string& path);

// True when the path names an existing regular file.
bool fileExists(const std::string& path);

// Opens a regular file for binary reading; null when it cannot be opened or is anything else (a FIFO,
// a device, a folder), decided without waiting on it, so a pipe put in a file's place is refused at
// once instead of blocking the caller until a writer comes.
std::FILE* openRegularFileForReading(const std::string& path);

// Deletes a file. Returns true when it was removed.
bool deleteFile(const std::string& path);

// Writes an open file's buffered and cached bytes through to the disk (fflush, then fsync), so that a
// rename after it cannot leave an empty file behind a power loss. Returns true when both succeeded.
bool flushFileToDisk(std::FILE* file);

// One entry of a folder listing.
struct FolderEntry {
    std::string name;   // file name without the folder
    bool isFolder;      // the entry is a folder
};

// The entries of a folder ("." and ".." left out) in the order the system gives them; empty when the
// folder cannot be read.
std::vector<FolderEntry> listFolder(const std::string& path);

// Starts the program again with the command line saved at start. Returns only when that failed.
bool restartProgram();

// Local time of a calendar time. Returns false when it cannot be converted.
bool localTime(std::time_t t, std::tm* out);
