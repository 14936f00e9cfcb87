// What the main window takes from the rest of the program: language texts,
// the application log's life cycle, the model table and the settings.
#pragma once

#include <string>

#include "compat/sys.h"

// Text of the language file by section and key.
std::string MainText(const char* section, const char* key);
// Application log: defaults, start and shut-down.
void MainLogSetDefault();
void MainLogStart();
void MainLogStop();
// Model table "depends.dll": 0 read, -1 when it cannot be opened.
int MainLoadModelTable();
// The DefaultDevicePassword setting.
std::string MainDefaultDevicePassword();

using LocalTimeParts = compat::LocalTime;
inline LocalTimeParts MainLocalTime() { return compat::local_time(); }
