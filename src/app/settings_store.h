#pragma once
// The user's settings file: <application-data>/halvex-air/halvex-air.cfg, text lines of a key and a
// value. Read whole into the records; written one key at a time through halvex-air-tmp.cfg.
#include <string>

struct FlightParams;
struct HeliState;
struct Settings;
struct CameraState;
struct InputState;

// The settings folder, created when missing, with an (empty) settings file in it; empty when no
// application-data folder is known (nothing is then read or written).
std::string settingsFolder();

// Reads the settings file into the records; absent keys keep their values. Prints "Loading" and one
// "line: %s - %s" per line read. HeliState is not used. Returns 0.
int loadSettings(FlightParams* params, HeliState* heli, Settings* settings, CameraState* camera,
                 InputState* input);

// Rewrites the settings file without the key's lines and, when value is given, with "key value" at
// the end. The new file is on the disk before it replaces the old one. Returns 0 when the file was
// replaced, non-zero when it was left as it was (no folder; a key with white space, or a headspeed_ or
// reset_pos_ key whose id is not a plain id; a value with a line break; or the temporary file could
// not be written or renamed).
int writeSetting(const char* key, const char* value);

// Stores one setting: its line or lines are replaced by one line at the end of the file.
int saveSetting(const char* key, const char* value);
int saveSetting(const std::string& key, const std::string& value);

// Removes every line of the key.
int removeSetting(const char* key);
int removeSetting(const std::string& key);
