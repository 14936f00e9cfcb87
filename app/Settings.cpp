/*
 * Reads and writes the program's settings through the compat profile functions. Each key is looked
 * up first in Options.ini and then in the shipped defaults file, except the language, which is
 * read from Options.ini only. The factory code check decodes a hex salt and a hex hash from those
 * settings, hashes the typed code with SHA-256, and compares the two digests without stopping at
 * the first difference.
 */
#include "app/Settings.h"

#include <sha2.h>

#include <cstdint>
#include <vector>

#include "app/DataDirs.h"
#include "compat/profile.h"

namespace {

// Returns false for an odd length or any non-hex character; upper and lower case digits both
// decode. For example, "1aF0" gives {0x1A, 0xF0}, and "" gives true with an empty out.
bool FromHex(const std::string& hex, std::vector<uint8_t>& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    auto nib = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    int hi = nib(hex[i]), lo = nib(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return true;
}

}  // namespace

std::string OptionsIniPath() { return CurrentDataDirs().settings_dir + "Options.ini"; }

std::string ShippedSettingsPath() { return CurrentDataDirs().program_dir + kShippedSettingsName; }

namespace {

// A value no settings line can hold: it stands for a key that is absent.
constexpr const char* kAbsent = "\n";

// A key of the settings file, or the shipped value when the file lacks it.
std::string SettingOrShipped(const char* key) {
  std::string v = compat::profile_get_string(kSettingsSection, key, kAbsent, OptionsIniPath());
  // Only a truly missing key falls through. A key present with an empty value returns "", which
  // overrides the shipped value.
  if (v != kAbsent) return v;
  return compat::profile_get_string(kSettingsSection, key, "", ShippedSettingsPath());
}

}  // namespace

// Never consults ShippedSettingsPath, so deleting Options.ini brings back -1 and the language is
// asked for again.
int ReadLanguageId() { return compat::profile_get_int(kSettingsSection, "LanguageID", -1, OptionsIniPath()); }

bool WriteLanguageId(int id) {
  return compat::profile_write_string(kSettingsSection, "LanguageID", std::to_string(id), OptionsIniPath());
}

std::string DefaultDevicePassword() {
  return SettingOrShipped("DefaultDevicePassword");
}

namespace {

// SHA-256 of the salt's bytes followed by text; false for a malformed salt.
bool SaltedSha256(const std::string& salt_hex, const std::string& text, uint8_t (&digest)[SHA256_DIGEST_LENGTH]) {
  std::vector<uint8_t> salt;
  if (!FromHex(salt_hex, salt)) return false;
  SHA2_CTX ctx;
  SHA256Init(&ctx);
  SHA256Update(&ctx, salt.data(), salt.size());
  SHA256Update(&ctx, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  SHA256Final(digest, &ctx);
  return true;
}

}  // namespace

std::string SaltedSha256Hex(const std::string& salt_hex, const std::string& text) {
  uint8_t digest[SHA256_DIGEST_LENGTH];
  if (!SaltedSha256(salt_hex, text, digest)) return {};
  // Each digest byte becomes two digits, high nibble first: 0x3c becomes "3c". A malformed salt
  // returns an empty string instead of a digest.
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

bool CheckFactoryAccessCode(const std::string& typed) {
  const std::string salt = SettingOrShipped("FactoryAccessSalt");
  const std::string want_hex = SettingOrShipped("FactoryAccessHash");
  std::vector<uint8_t> want;
  uint8_t got[SHA256_DIGEST_LENGTH];
  // Rejects before hashing an empty salt, a hash that is not hex, and a hash that does not decode
  // to exactly 32 bytes.
  if (salt.empty() || !FromHex(want_hex, want) || want.size() != SHA256_DIGEST_LENGTH) return false;
  if (!SaltedSha256(salt, typed, got)) return false;
  uint8_t diff = 0;
  // Every byte is XORed and ORed into diff with no early exit, so the running time does not show
  // where the first mismatch is.
  for (size_t i = 0; i < want.size(); ++i) diff |= static_cast<uint8_t>(want[i] ^ got[i]);
  return diff == 0;
}
