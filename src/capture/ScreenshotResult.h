#pragma once
// Outcome of one screenshot, handed from the writer thread to the user interface.
#include <string>

struct ScreenshotResult {
    bool saved = false;           // a file was written
    bool savedToDesktop = false;  // it went to the Desktop
    std::string path;             // the file written; when nothing was saved, the folder that failed
};
