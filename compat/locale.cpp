/*
 * Takes the first non-empty locale variable, splits it into language and region, and maps the pair
 * to a numeric identifier through a small table.
 */
#include "compat/locale.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace compat {

unsigned default_locale_id() {
  const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string loc;
  for (const char* v : vars) {
    const char* s = std::getenv(v);
    if (s && *s) {
      loc = s;
      break;
    }
  }
  std::string lang = loc.substr(0, loc.find_first_of("_.@"));
  std::string region;
  size_t us = loc.find('_');
  // The region runs from after '_' to '.' or '@' or the end. "en_GB.UTF-8" gives "en" and "GB" and
  // matches the first row; "en_US" matches no row and falls through to 1033. An empty region in a
  // row matches any region.
  if (us != std::string::npos) region = loc.substr(us + 1, loc.find_first_of(".@", us) - us - 1);
  if (lang == "zh") return kLocaleChineseSimplified;
  struct {
    const char* lang;
    const char* region;
    unsigned id;
  } table[] = {{"en", "GB", 2057}, {"de", "", 1031}, {"fr", "", 1036}, {"ja", "", 1041},
               {"ko", "", 1042},   {"ru", "", 1049}, {"es", "", 3082}, {"it", "", 1040}};
  for (const auto& t : table)
    if (lang == t.lang && (!*t.region || region == t.region)) return t.id;
  return kLocaleEnglishUS;
}

}  // namespace compat
