/*
 * Tests the INI profile reader and writer, and the locale id lookup. Section and key names match
 * without regard to case, integers are read from leading digits, and writes create the file and
 * section as needed, replace a key in place under the caller's spelling, keep other sections, and
 * leave the file at mode 0600. Writers on several threads must not lose each other's keys.
 * default_locale_id is driven through LC_ALL and LANG, which the test saves and puts back.
 */
#include "compat/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "compat/locale.h"

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/kestrune-profile-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// The whole file as one string, so a write's result can be compared exactly.
std::string Slurp(const std::string& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Profile, ReadsCaseInsensitiveNamesAndLeadingDigits) {
  TempDir d;
  std::string ini = d.path + "/Options.ini";
  // CRLF line ends, a comment, spaces around a name and value, and the same key in two sections,
  // so a match must stay inside its own section.
  std::ofstream(ini) << "; comment\r\n[Other]\r\nLanguageID=5\r\n[systemsettings]\r\n  languageid = 12abc \r\n"
                        "Neg=-3\r\nWord=abc\r\nQuoted=\"two words\"\r\nEmpty=\r\n";
  struct {
    const char* key;
    int def;
    int want;
  } ints[] = {{"LanguageID", -1, 12}, {"LANGUAGEID", -1, 12}, {"Neg", 0, -3},
              {"Word", 7, 0},       {"Empty", 7, 0},        {"Missing", -1, -1}};
  // From 12abc the leading digits give 12; a value with no leading digits, such as abc or an empty
  // one, gives 0 rather than the default, which only a missing key yields.
  for (auto& c : ints) EXPECT_EQ(compat::profile_get_int("SystemSettings", c.key, c.def, ini), c.want) << c.key;
  EXPECT_EQ(compat::profile_get_int("Other", "languageid", -1, ini), 5);
  // Surrounding quotes are stripped from string values.
  EXPECT_EQ(compat::profile_get_string("SYSTEMSETTINGS", "quoted", "", ini), "two words");
  EXPECT_EQ(compat::profile_get_string("SystemSettings", "Missing", "dflt", ini), "dflt");
  // A missing file reads like a missing key: the default comes back.
  EXPECT_EQ(compat::profile_get_int("SystemSettings", "LanguageID", -1, d.path + "/none.ini"), -1);
}

TEST(Profile, WriteCreatesFileAndSectionAndReplacesKeys) {
  TempDir d;
  std::string ini = d.path + "/Options.ini";
  ASSERT_TRUE(compat::profile_write_string("SystemSettings", "LanguageID", "1", ini));
  EXPECT_EQ(compat::profile_get_int("SystemSettings", "LanguageID", -1, ini), 1);
  // Existing key, other case: replaced in place; other sections kept.
  std::ofstream(ini) << "[A]\nx=1\n\n[SystemSettings]\nPassword=pw\nlanguageid=0\n\n[B]\ny=2\n";
  // The stored line takes this call's spelling, LanguageID, in place of languageid.
  ASSERT_TRUE(compat::profile_write_string("systemsettings", "LanguageID", "1", ini));
  // A new key goes at the end of its section, before the blank line that separates it from [B].
  ASSERT_TRUE(compat::profile_write_string("SystemSettings", "New", "v", ini));
  // A new section is appended after a blank line.
  ASSERT_TRUE(compat::profile_write_string("C", "z", "3", ini));
  EXPECT_EQ(Slurp(ini), "[A]\nx=1\n\n[SystemSettings]\nPassword=pw\nLanguageID=1\nNew=v\n\n[B]\ny=2\n\n[C]\nz=3\n");
  // An unwritable place reports failure.
  EXPECT_FALSE(compat::profile_write_string("S", "k", "v", d.path + "/no/such/dir/x.ini"));
}

TEST(Profile, WrittenFileIsReadableByItsOwnerOnly) {
  TempDir d;
  const std::string fresh = d.path + "/fresh.ini", shipped = d.path + "/shipped.ini";
  std::ofstream(shipped) << "[SystemSettings]\nDefaultDevicePassword=pw\n";
  // The shipped file starts readable by all; after a write it must be 0600 like a fresh one and
  // still hold its other keys.
  ASSERT_EQ(::chmod(shipped.c_str(), 0644), 0);
  for (const std::string& ini : {fresh, shipped}) {
    ASSERT_TRUE(compat::profile_write_string("SystemSettings", "LanguageID", "1", ini));
    struct stat st;
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << ini;
  }
  EXPECT_EQ(compat::profile_get_string("SystemSettings", "DefaultDevicePassword", "", shipped), "pw");
}

TEST(Profile, WritersOnSeveralThreadsKeepEveryKey) {
  TempDir d;
  std::string ini = d.path + "/Options.ini";
  constexpr int kThreads = 4, kKeys = 25;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "K" + std::to_string(t) + "_" + std::to_string(k);
        if (!compat::profile_write_string("S", key, std::to_string(k), ini)) ++failures[t];
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], 0) << "thread " << t;
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(compat::profile_get_int("S", "K" + std::to_string(t) + "_" + std::to_string(k), -1, ini), k)
          << t << "/" << k;
  }
}

TEST(Locale, ChineseLocalesMapTo2052) {
  struct {
    const char* lc_all;
    const char* lang;
    unsigned want;
  } cases[] = {{"", "zh_CN.UTF-8", 2052}, {"", "zh_TW.UTF-8", 2052}, {"", "en_US.UTF-8", 1033},
               {"", "C", 1033},           {"zh_CN", "en_US", 2052},  {"", "de_DE.UTF-8", 1031}};
  // setenv may invalidate pointers from getenv, so the old values are copied into strings before
  // the loop changes anything.
  const char* saved_all = std::getenv("LC_ALL");
  const char* saved_msg = std::getenv("LC_MESSAGES");
  const char* saved_lang = std::getenv("LANG");
  std::string sa = saved_all ? saved_all : "", sm = saved_msg ? saved_msg : "", sl = saved_lang ? saved_lang : "";
  // With LC_MESSAGES gone only LC_ALL and LANG decide, and a set LC_ALL wins over LANG, as the
  // zh_CN over en_US case shows.
  unsetenv("LC_MESSAGES");
  for (auto& c : cases) {
    setenv("LC_ALL", c.lc_all, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(compat::default_locale_id(), c.want) << c.lc_all << "/" << c.lang;
  }
  saved_all ? setenv("LC_ALL", sa.c_str(), 1) : unsetenv("LC_ALL");
  // LC_MESSAGES is only set again if it existed; it was unset above.
  if (saved_msg) setenv("LC_MESSAGES", sm.c_str(), 1);
  saved_lang ? setenv("LANG", sl.c_str(), 1) : unsetenv("LANG");
}

}  // namespace
