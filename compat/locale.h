// The system's default locale as a numeric locale identifier.
#pragma once

namespace compat {

inline constexpr unsigned kLocaleChineseSimplified = 2052;  // 0x0804
inline constexpr unsigned kLocaleEnglishUS = 1033;          // 0x0409

// From LC_ALL, else LC_MESSAGES, else LANG (the first that is set and not
// empty): any Chinese locale ("zh", "zh_CN.UTF-8", ...) gives 2052, a few
// others their usual numbers, everything else (also "C" and "POSIX") 1033.
unsigned default_locale_id();

}  // namespace compat
