// The model table "depends.dll" (a text file beside the program) and two
// small text helpers.
#pragma once

#include <cstdint>

struct ModelRow {
  uint32_t typeId;
  char name[32];
  char secondName[32];
  int networkPorts;
  int analogChannels;
  int digitalChannels;
  int outputScreens;
  int maxResolution;  // ResolutionCode of the maximum resolution
  int mixResolution;  // ResolutionCode of the mixed-encoding resolution
  uint32_t features;
};

struct ModelTableT {
  static constexpr int kRows = 64;
  int count;
  ModelRow rows[kRows];
};

extern ModelTableT ModelTable;

// Reads "depends.dll" from the program directory: 0 when the file was read
// (whatever its content), -1 when it cannot be opened. At most 64 rows are
// kept; a warn line is logged for the rest.
int LoadModelTable();
// Same, from a given file.
int LoadModelTableFrom(const char* path);
// "1080P" 14, "720P" 12, "960P" 13, "D1" 3, anything else 0.
int ResolutionCode(const char* text);
// "a.b.c.d" -> (a << 24) | (b << 16) | (c << 8) | d without range checks;
// 0xFFFFFFFF for null or text that is not four numbers.
uint32_t ParseIPv4(const char* text);
