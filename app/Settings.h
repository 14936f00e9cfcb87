// Settings of "Options.ini" in the program directory, or in the user's
// settings folder when the program directory takes no files (section
// "SystemSettings"): the stored language, the password prefilled for device
// log-ins, and the salted hash of the code that opens the factory-only
// fields of the manufacturing dialog. A key the settings file lacks (the
// operator deleted the file to choose the language again) takes its value
// from the shipped settings, kept read-only beside the program as
// "Options.default.ini"; the language is never taken from there.
#pragma once

#include <string>

inline constexpr const char* kSettingsSection = "SystemSettings";
inline constexpr const char* kShippedSettingsName = "Options.default.ini";

// The settings folder (DataDirs.h) followed by "Options.ini".
std::string OptionsIniPath();
// The program folder followed by "Options.default.ini".
std::string ShippedSettingsPath();
// LanguageID, -1 when absent.
int ReadLanguageId();
bool WriteLanguageId(int id);
// DefaultDevicePassword; empty when neither file sets it.
std::string DefaultDevicePassword();
// True when `typed` hashes, with FactoryAccessSalt, to FactoryAccessHash
// (SHA-256 of salt bytes then code, both hexadecimal in the file). Compared
// in constant time; false when either setting is missing or malformed.
bool CheckFactoryAccessCode(const std::string& typed);
// SHA-256 of salt || text as 64 lower-case hex digits (helper of the check).
std::string SaltedSha256Hex(const std::string& salt_hex, const std::string& text);
