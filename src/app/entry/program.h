#pragma once
// The program entry's body: start-up, the frame loop, shutdown and the optional restart.
struct ProgramRecords;
struct InputState;
struct Settings;
struct HeliState;

// Runs the program; returns the process exit code (0 after a normal run or a restart, -1 when the
// windowing library, the window or the renderer could not be started; a lost connection to the display
// ends the process with 1 from inside the run). The arguments are kept only
// to start the program again with the same command line.
int runProgram(int argc, char** argv);

// Start-up step 8 to 16 after the window: the records' defaults, the radio's environment
// (ZEMRA_HOLD, ZEMRA_RESCUE), then the configuration (settings, graphics, airfield, model.cfg,
// settings, start position, language).
void prepareRecords(ProgramRecords& records);

// Start-up step after the renderer and sound: the rotor trims and swash cut-offs that hold from here
// on, then ZEMRA_MODE (after the settings, so it wins over `stick_mode`).
void settleRecordsAfterRenderer(ProgramRecords& records);

// Starts screen sharing when `stream_type` is on and `stream_url` is a valid host:port.
void startScreenShareFromSettings(const Settings& settings);

// The self-restart: waits for a screenshot still being written, then calls restart (the process is
// replaced); returns restart's result, so only when the restart failed.
bool restartWhenScreenshotWritten(bool (*restart)());
