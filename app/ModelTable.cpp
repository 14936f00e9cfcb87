/*
 * Fills the global fixed-size model table from a whitespace-separated text file and offers two
 * text converters. LoadModelTableFrom clears the table, drops the first line, then hands each
 * later line to Scan in a ten-field layout. The first line that yields anything other than ten
 * fields switches every later line to a four-field layout. A row is counted even when some of its
 * fields fail to convert, and those fields stay zero.
 */
#include "app/ModelTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppLog.h"
#include "compat/sys.h"

ModelTableT ModelTable;

int ResolutionCode(const char* text) {
  if (!text) return 0;
  if (std::strcmp(text, "1080P") == 0) return 14;
  if (std::strcmp(text, "720P") == 0) return 12;
  if (std::strcmp(text, "960P") == 0) return 13;
  if (std::strcmp(text, "D1") == 0) return 3;
  return 0;
}

uint32_t ParseIPv4(const char* text) {
  if (!text) return 0xFFFFFFFFu;
  int a, b, c, d;
  if (std::sscanf(text, "%d.%d.%d.%d", &a, &b, &c, &d) != 4) return 0xFFFFFFFFu;
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(c) << 8) |
         static_cast<uint32_t>(d);
}

namespace {

// The fields of a line, scanned left to right like a scanf format of text
// ('s', at most 31 characters kept), hexadecimal ('x') and decimal ('d')
// fields. Returns the number of fields stored before the first that does
// not convert, or -1 for a line without any field.
int Scan(const char* line, const char* kinds, void* const* out) {
  std::vector<std::string> tokens;
  std::string cur;
  for (const char* p = line; *p; ++p) {
    if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') {
      if (!cur.empty()) tokens.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) tokens.push_back(cur);
  if (tokens.empty()) return -1;
  int n = 0;
  // Scanning stops at the first field that does not convert, so the later targets of that line
  // keep their previous contents. 's' fields always convert and are cut to 31 characters by the
  // 32-byte snprintf.
  for (size_t k = 0; kinds[k] && k < tokens.size(); ++k) {
    const char* t = tokens[k].c_str();
    char* end = nullptr;
    if (kinds[k] == 's') {
      std::snprintf(static_cast<char*>(out[k]), 32, "%s", t);
    } else if (kinds[k] == 'x') {
      unsigned long v = std::strtoul(t, &end, 16);
      if (end == t) break;
      *static_cast<uint32_t*>(out[k]) = static_cast<uint32_t>(v);
    } else {
      long v = std::strtol(t, &end, 10);
      if (end == t) break;
      *static_cast<int*>(out[k]) = static_cast<int>(v);
    }
    ++n;
  }
  return n;
}

}  // namespace

int LoadModelTable() { return LoadModelTableFrom(compat::program_path("depends.dll").c_str()); }

int LoadModelTableFrom(const char* path) {
  std::memset(&ModelTable, 0, sizeof ModelTable);
  FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return -1;
  char line[255];
  // The first line is read and dropped, so a file holding only one line returns 0 with an empty
  // table.
  if (!std::fgets(line, sizeof line, f)) {
    std::fclose(f);
    return 0;
  }
  bool second = false;
  // These live outside the loop. A row read in the four-field layout has no resolution fields, so
  // it gets the codes of the last row that set them.
  char maxres[32] = "", mixres[32] = "";
  while (std::fgets(line, sizeof line, f)) {
    if (ModelTable.count >= ModelTableT::kRows) {
      ZK_LOG(LOG_WARN, "Model table full: %d rows kept, the rest of the file is not read\n", ModelTableT::kRows);
      break;
    }
    ModelRow& r = ModelTable.rows[ModelTable.count];
    int ret;
    if (!second) {
      void* const out[] = {r.name, &r.typeId, r.secondName, &r.analogChannels, &r.digitalChannels,
                           &r.outputScreens, maxres, mixres, &r.networkPorts, &r.features};
      ret = Scan(line, "sxsdddssdx", out);
    } else {
      void* const out[] = {&r.typeId, &r.features, r.name, &r.networkPorts};
      ret = Scan(line, "xxsd", out);
    }
    r.maxResolution = ResolutionCode(maxres);
    r.mixResolution = ResolutionCode(mixres);
    // The line that triggers the switch is still kept as a row with whatever the ten-field scan
    // stored. A blank line, for which Scan gives -1, also triggers it.
    if (ret != 10 && !second) {
      second = true;
      ZK_LOG(LOG_WARN, "Change Config Reader to secord version ret %d\n", ret);
    }
    if (second && ret != 4) r.networkPorts = 1;
    ++ModelTable.count;
  }
  std::fclose(f);
  return 0;
}
