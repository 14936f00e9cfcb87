// Program start-up, offscreen: the language choice, "Options.ini" and the
// language file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/AppLog.h"
#include "app/DataDirs.h"
#include "app/DeviceTable.h"
#include "app/LogTool.h"
#include "app/ManuCfgDlg.h"
#include "app/OptionObject.h"
#include "app/Quorvane.h"
#include "app/QuorvaneDlg.h"
#include "app/Settings.h"
#include "app/UpgradeFileDlg.h"
#include "compat/profile.h"
#include "compat/ui/testing.h"
#include "helpers.h"

namespace uit = compat::ui::test;

namespace {

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitOffscreenGui());
    uit::Reset();
    log_uninit();
    std::filesystem::create_directories(pd.dir / "Language");
    for (const char* f : {"CHS.xml", "ENU.xml"})
      std::filesystem::copy_file(std::string(KESTRUNE_APP_DIR) + "/Language/" + f, pd.dir / ("Language/" + std::string(f)));
    // The main window reads the model table and starts the search library;
    // here it runs without a network of its own.
    std::filesystem::copy_file(std::string(KESTRUNE_APP_DIR) + "/depends.dll", pd.dir / "depends.dll");
    quorvane_test::SetLibraryStarter([] { return 0; });
    const char* lang = std::getenv("LANG");
    saved_lang_ = lang ? lang : "";
    had_lang_ = lang != nullptr;
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
  }
  void TearDown() override {
    quorvane_test::SetLibraryStarter(nullptr);
    uit::Reset();
    log_uninit();
    had_lang_ ? setenv("LANG", saved_lang_.c_str(), 1) : unsetenv("LANG");
  }

  // Runs the start-up; the hook sees every modal dialog by template number.
  void Run(std::function<void(CDialog&)> on_language, std::function<void(CDialog&)> on_main) {
    language_shown = main_shown = 0;
    uit::SetModalHook([&, on_language, on_main](CDialog& d) {
      if (d.GetTemplateId() == 150) {
        ++language_shown;
        on_language(d);
      } else if (d.GetTemplateId() == 102) {
        ++main_shown;
        main_caption = d.GetWindowText();
        on_main(d);
      }
    });
    CQuorvaneApp app;
    EXPECT_FALSE(app.InitInstance());
    exit_code = app.m_exitCode;
  }

  static void CloseMain(CDialog& d) { d.EndDialog(IDCANCEL); }

  ProgramDir pd;
  int language_shown = 0, main_shown = 0, exit_code = -1;
  std::string main_caption;
  std::string saved_lang_;
  bool had_lang_ = false;
};

TEST_F(Startup, FirstRunAsksAndStoresTheLanguage) {
  setenv("LANG", "zh_CN.UTF-8", 1);
  int preselected = -2;
  Run(
      [&](CDialog& d) {
        auto st = uit::State(d, 1149);
        preselected = st.cur_sel;
        EXPECT_EQ(st.items, (std::vector<std::string>{"Simplified Chinese", "English"}));
        EXPECT_EQ(uit::ClippedTexts(d), std::vector<std::string>{});
        uit::SelectCombo(d, 1149, 1);
        uit::Click(d, IDOK);
      },
      CloseMain);
  EXPECT_EQ(preselected, 0);  // Chinese locale
  EXPECT_EQ(language_shown, 1);
  EXPECT_EQ(main_shown, 1);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(ReadLanguageId(), 1);
  EXPECT_EQ(main_caption, "Network Device Batch Tool V1.0.32");
  // The next start goes straight to the main window.
  Run([](CDialog& d) { d.EndDialog(IDCANCEL); }, CloseMain);
  EXPECT_EQ(language_shown, 0);
  EXPECT_EQ(main_shown, 1);
}

TEST_F(Startup, CancelEndsWithNothingWritten) {
  setenv("LANG", "en_US.UTF-8", 1);
  for (bool by_escape : {false, true}) {
    Run(
        [&](CDialog& d) {
          if (by_escape)
            uit::PressKey(d, 1149, VK_ESCAPE);
          else
            uit::Click(d, IDCANCEL);
        },
        CloseMain);
    EXPECT_EQ(language_shown, 1);
    EXPECT_EQ(main_shown, 0);
    EXPECT_EQ(exit_code, 0);  // the operator's choice, not a failure
    EXPECT_FALSE(std::filesystem::exists(pd.dir / "Options.ini"));
    EXPECT_FALSE(std::filesystem::exists(pd.dir / "ZK.log") &&
                 Slurp(pd.dir / "ZK.log").find("load language") != std::string::npos);
  }
}

TEST_F(Startup, StoredChoiceSkipsTheDialog) {
  struct {
    const char* ini;
    const char* lang_env;
    int dialog;       // shown
    int preselected;  // when shown
    const char* caption;
  } cases[] = {
      {"[SystemSettings]\nLanguageID=0\n", "en_US.UTF-8", 0, -1, "网络设备批量维护工具 V1.0.32"},
      {"[systemsettings]\nlanguageid=1\n", "zh_CN.UTF-8", 0, -1, "Network Device Batch Tool V1.0.32"},
      {"[SystemSettings]\nLanguageID=2\n", "en_US.UTF-8", 1, 1, "Network Device Batch Tool V1.0.32"},
      {"[SystemSettings]\nLanguageID=2\n", "zh_CN.UTF-8", 1, 0, "网络设备批量维护工具 V1.0.32"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Spit(pd.dir / "Options.ini", c.ini);
    setenv("LANG", c.lang_env, 1);
    int pre = -1;
    Run(
        [&](CDialog& d) {
          pre = uit::State(d, 1149).cur_sel;
          uit::PressKey(d, 1149, VK_RETURN);  // the default button: OK
        },
        CloseMain);
    EXPECT_EQ(language_shown, c.dialog);
    EXPECT_EQ(pre, c.preselected);
    EXPECT_EQ(main_shown, 1);
    EXPECT_EQ(main_caption, c.caption);
  }
}

// In Chinese the toolkit's own buttons and file dialogs speak Chinese too;
// back in English they speak English again.
TEST_F(Startup, ToolkitTextsFollowTheLanguage) {
  struct {
    const char* ini;
    const char* ok;
    const char* cancel;
  } cases[] = {
      {"[SystemSettings]\nLanguageID=0\n", "确定", "取消"},
      {"[SystemSettings]\nLanguageID=1\n", "OK", "Cancel"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Spit(pd.dir / "Options.ini", c.ini);
    std::string ok, cancel;
    Run([](CDialog& d) { d.EndDialog(IDCANCEL); },
        [&](CDialog& d) {
          // Standard buttons carry a mnemonic in some languages.
          auto plain = [](std::string t) {
            t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
            return t;
          };
          ok = plain(uit::StandardButtonText(IDOK));
          cancel = plain(uit::StandardButtonText(IDCANCEL));
          d.EndDialog(IDCANCEL);
        });
    EXPECT_EQ(main_shown, 1);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(cancel, c.cancel);
  }
}

TEST_F(Startup, MissingLanguageFileEndsWithTheLogLine) {
  std::filesystem::remove_all(pd.dir / "Language");
  const std::string ini = "[SystemSettings]\nLanguageID=1\n";
  Spit(pd.dir / "Options.ini", ini);
  ::testing::internal::CaptureStderr();
  Run([](CDialog& d) { d.EndDialog(IDCANCEL); }, CloseMain);
  // One line on the terminal that names the file.
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "kestrune: cannot load the language file " + (pd.dir / "Language/ENU.xml") + "\n");
  EXPECT_EQ(language_shown, 0);
  EXPECT_EQ(main_shown, 0);
  EXPECT_EQ(exit_code, 1);
  EXPECT_NE(Slurp(pd.dir / "ZK.log").find("err     "), std::string::npos);
  EXPECT_NE(Slurp(pd.dir / "ZK.log").find("load language file failed"), std::string::npos);
  EXPECT_EQ(Slurp(pd.dir / "Options.ini"), ini);
}

TEST_F(Startup, LanguageFileThatIsNotUtf8FailsToLoad) {
  Spit(pd.dir / "Language/ENU.xml",
       "<options><section name=\"MainWnd\"><item name=\"Caption\" type=\"3\">\xFF</item></section></options>");
  Spit(pd.dir / "Options.ini", "[SystemSettings]\nLanguageID=1\n");
  Run([](CDialog& d) { d.EndDialog(IDCANCEL); }, CloseMain);
  EXPECT_EQ(main_shown, 0);
  EXPECT_NE(Slurp(pd.dir / "ZK.log").find("load language file failed"), std::string::npos);
}

// An installed copy, or a user who is not root: the program folder takes no
// files, and the user's folders are under a temporary directory.
struct ReadOnlyProgramFolder {
  ReadOnlyProgramFolder() {
    saved_config = Env("XDG_CONFIG_HOME");
    saved_state = Env("XDG_STATE_HOME");
    setenv("XDG_CONFIG_HOME", (user.path + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (user.path + "/state").c_str(), 1);
    datadirs_test::SetProgramDirWritable(0);
  }
  ~ReadOnlyProgramFolder() {
    datadirs_test::SetProgramDirWritable(-1);
    Restore("XDG_CONFIG_HOME", saved_config);
    Restore("XDG_STATE_HOME", saved_state);
    LogTool::InitDefaults();
  }
  static std::pair<bool, std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    return {v != nullptr, v ? v : ""};
  }
  static void Restore(const char* name, const std::pair<bool, std::string>& v) {
    v.first ? setenv(name, v.second.c_str(), 1) : unsetenv(name);
  }
  TempDir user;
  std::pair<bool, std::string> saved_config, saved_state;
};

TEST_F(Startup, ReadOnlyProgramFolderKeepsTheChoiceAndTheLogsInTheUsersFolders) {
  static constexpr const char* kShipped = "[SystemSettings]\nDefaultDevicePassword=ro-pass-1\n";
  Spit(pd.dir / "Options.ini", kShipped);
  ReadOnlyProgramFolder ro;
  const std::string config = ro.user.path + "/config/kestrune", state = ro.user.path + "/state/kestrune";
  Run(
      [](CDialog& d) {
        uit::SelectCombo(d, 1149, 1);
        uit::Click(d, IDOK);
      },
      CloseMain);
  EXPECT_EQ(language_shown, 1);
  EXPECT_EQ(main_shown, 1);
  // The choice went to the user's copy, seeded from the shipped file; the
  // shipped file is as it was.
  EXPECT_EQ(Slurp(pd.dir / "Options.ini"), kShipped);
  EXPECT_EQ(compat::profile_get_int("SystemSettings", "LanguageID", -1, config + "/Options.ini"), 1);
  EXPECT_EQ(DefaultDevicePassword(), "ro-pass-1");
  struct stat st;
  ASSERT_EQ(::stat((config + "/Options.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The log is there, and its first line says where things went.
  std::vector<std::string> log = Lines(Slurp(state + "/ZK.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("takes no files"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find(config), std::string::npos) << log[0];
  EXPECT_NE(log[0].find(state), std::string::npos) << log[0];
  EXPECT_FALSE(std::filesystem::exists(pd.dir / "ZK.log"));
  // The trace log's default place is the same folder.
  LogTool::InitDefaults();
  EXPECT_EQ(LogTool::Settings().path, state + "/debug.log");
  // The next start remembers the choice.
  log_uninit();
  Run([](CDialog& d) { d.EndDialog(IDCANCEL); }, CloseMain);
  EXPECT_EQ(language_shown, 0);
  EXPECT_EQ(main_shown, 1);
  EXPECT_EQ(main_caption, "Network Device Batch Tool V1.0.32");
}

// The program itself, installed in a folder its user cannot write to (as
// root: run as "nobody"), without its language files.
TEST_F(Startup, InstalledCopyRunByAnotherUserKeepsItsLogAndSaysWhyItEnds) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string bin = std::string(exe, size_t(n));
  bin = bin.substr(0, bin.rfind('/')) + "/kestrune";
  if (!std::filesystem::exists(bin)) GTEST_SKIP() << "no program beside the tests: " << bin;
  TempDir inst, user;
  std::filesystem::copy_file(bin, inst / "kestrune");
  Spit(inst / "Options.ini", "[SystemSettings]\nLanguageID=1\nDefaultDevicePassword=inst-pass\n");
  const bool root = ::geteuid() == 0;
  // Readable by everyone, writable by root only.
  ASSERT_EQ(::chmod(inst.path.c_str(), root ? 0755 : 0555), 0);
  if (root) {
    ASSERT_EQ(::chown(user.path.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(user.path.c_str(), 0700), 0);
  const std::string err = user / "stderr.txt";
  // A program that waits for the operator instead of ending is stopped.
  const std::string cmd = "cd / && timeout 60 env -i HOME=" + user.path + " XDG_RUNTIME_DIR=" + user.path +
                          " QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                          (root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") + inst.path +
                          "/kestrune 2>" + err;
  int status = std::system(cmd.c_str());
  ::chmod(inst.path.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  EXPECT_EQ(WEXITSTATUS(status), 1) << cmd;
  std::vector<std::string> ours;
  for (const std::string& line : Lines(Slurp(err)))
    if (line.rfind("kestrune:", 0) == 0) ours.push_back(line);
  EXPECT_EQ(ours, std::vector<std::string>{"kestrune: cannot load the language file " + inst.path + "/Language/ENU.xml"});
  // Nothing was written beside the program; the log and the settings went
  // to the default per-user folders.
  std::vector<std::string> files = ListDir(inst.path);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Options.ini", "kestrune"}));
  const std::string log = Slurp(user.path + "/.local/state/kestrune/ZK.log");
  std::vector<std::string> lines = Lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("takes no files"), std::string::npos) << lines[0];
  EXPECT_NE(log.find("load language file failed"), std::string::npos) << log;
  struct stat st;
  ASSERT_EQ(::stat((user.path + "/.config/kestrune/Options.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Slurp(user.path + "/.config/kestrune/Options.ini"), Slurp(inst / "Options.ini"));
}

// The operator deletes "Options.ini" to be asked for the language again:
// the new file holds only the language, and every other setting comes from
// the shipped defaults beside the program. Both where the program folder
// takes files and where the settings live in the user's folder.
TEST_F(Startup, DeletedSettingsFileLosesOnlyTheLanguage) {
  const std::string shipped = Slurp(std::string(KESTRUNE_APP_DIR) + "/Options.ini");
  const std::string password =
      compat::profile_get_string("SystemSettings", "DefaultDevicePassword", "", std::string(KESTRUNE_APP_DIR) + "/Options.ini");
  ASSERT_FALSE(password.empty());
  // The shipped file with a code of this test's own in place of the factory
  // code.
  const std::string code = "startup-code-7", salt = "5a5b5c5d";
  std::string defaults;
  for (const std::string& line : Lines(shipped))
    if (line.rfind("FactoryAccess", 0) != 0) defaults += line + "\n";
  defaults += "FactoryAccessSalt=" + salt + "\nFactoryAccessHash=" + SaltedSha256Hex(salt, code) + "\n";
  for (bool per_user : {false, true}) {
    SCOPED_TRACE(per_user ? "settings in the user's folder" : "settings in the program folder");
    std::filesystem::remove(pd.dir / "Options.ini");
    Spit(pd.dir / "Options.default.ini", defaults);
    std::unique_ptr<ReadOnlyProgramFolder> ro;
    if (per_user) ro = std::make_unique<ReadOnlyProgramFolder>();
    Run(
        [](CDialog& d) {
          uit::SelectCombo(d, 1149, 1);
          uit::Click(d, IDOK);
        },
        CloseMain);
    EXPECT_EQ(language_shown, 1);
    EXPECT_EQ(main_shown, 1);
    // The file the program wrote holds the language and nothing else.
    EXPECT_EQ(OptionsIniPath(), per_user ? ro->user.path + "/config/kestrune/Options.ini" : pd.dir / "Options.ini");
    EXPECT_EQ(compat::profile_get_string("SystemSettings", "DefaultDevicePassword", "-", OptionsIniPath()), "-");
    EXPECT_EQ(ReadLanguageId(), 1);

    // The job dialog shows the shipped password.
    std::string shown = "not shown";
    uit::SetModalHook([&](CDialog& d) {
      if (d.GetTemplateId() == CUpgradeFileDlg::IDD) shown = uit::State(d, CUpgradeFileDlg::IDC_EDIT_PASSWORD).text;
      d.EndDialog(IDCANCEL);
    });
    CUpgradeFileDlg job;
    job.DoModal();
    EXPECT_EQ(shown, password);

    // The shipped code opens the factory fields, another does not.
    for (const std::string& typed : {code, std::string("startup-code-8")}) {
      uint8_t record[kManufCfgSize] = {};
      CManuCfgDlg manu(record, "198.51.100.9", typed, "1.0.16.0");
      manu.ParseVersionText("2.8.5");
      int serial_enabled = -1;
      uit::SetModalHook([&](CDialog& d) {
        if (&d == &manu) serial_enabled = uit::State(d, 1031).enabled ? 1 : 0;
        d.EndDialog(IDCANCEL);
      });
      manu.DoModal();
      EXPECT_EQ(serial_enabled, typed == code ? 1 : 0) << typed;
    }
    uit::SetModalHook(nullptr);
    // A value the settings file holds wins over the shipped one.
    ASSERT_TRUE(compat::profile_write_string("SystemSettings", "DefaultDevicePassword", "own-pass", OptionsIniPath()));
    EXPECT_EQ(DefaultDevicePassword(), "own-pass");
    ASSERT_TRUE(compat::profile_write_string("SystemSettings", "DefaultDevicePassword", "", OptionsIniPath()));
    EXPECT_EQ(DefaultDevicePassword(), "");
  }
}

// The build puts the shipped settings beside the program, read-only.
TEST_F(Startup, ShippedDefaultsLieReadOnlyBesideTheProgram) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string bin = std::string(exe, size_t(n));
  bin = bin.substr(0, bin.rfind('/'));
  if (!std::filesystem::exists(bin + "/kestrune")) GTEST_SKIP() << "no program beside the tests: " << bin;
  const std::string defaults = bin + "/" + kShippedSettingsName;
  ASSERT_TRUE(std::filesystem::exists(defaults)) << defaults;
  EXPECT_EQ(Slurp(defaults), Slurp(std::string(KESTRUNE_APP_DIR) + "/Options.ini"));
  struct stat st;
  ASSERT_EQ(::stat(defaults.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
}

TEST_F(Startup, WritableProgramFolderKeepsEverythingThere) {
  datadirs_test::SetProgramDirWritable(-1);
  DataDirs dirs = CurrentDataDirs();
  EXPECT_FALSE(dirs.per_user);
  EXPECT_EQ(dirs.settings_dir, pd.dir.path + "/");
  EXPECT_EQ(dirs.log_dir, pd.dir.path + "/");
  EXPECT_EQ(OptionsIniPath(), pd.dir / "Options.ini");
}

// ---- settings of "Options.ini" ----

TEST(Settings, DefaultPasswordAndFactoryCode) {
  ProgramDir pd;
  EXPECT_EQ(DefaultDevicePassword(), "");
  EXPECT_FALSE(CheckFactoryAccessCode("test-code-1"));  // nothing configured
  Spit(pd.dir / "Options.ini",
       "[SystemSettings]\nDefaultDevicePassword=pw-test\nFactoryAccessSalt=a1b2c3d4\n"
       "FactoryAccessHash=260db11661a37ca9fa47357e17362042c1c88a614577a501144071c223d11c59\n");
  EXPECT_EQ(DefaultDevicePassword(), "pw-test");
  struct {
    const char* typed;
    bool ok;
  } cases[] = {{"test-code-1", true}, {"test-code-2", false}, {"", false}, {"test-code-1 ", false}};
  for (auto& c : cases) EXPECT_EQ(CheckFactoryAccessCode(c.typed), c.ok) << c.typed;
  // A malformed hash never matches.
  Spit(pd.dir / "Options.ini", "[SystemSettings]\nFactoryAccessSalt=a1b2c3d4\nFactoryAccessHash=260d\n");
  EXPECT_FALSE(CheckFactoryAccessCode("test-code-1"));
}

TEST(Settings, ShippedFileHoldsThePasswordAndAHashOnly) {
  std::string text = Slurp(std::string(KESTRUNE_APP_DIR) + "/Options.ini");
  EXPECT_NE(text.find("DefaultDevicePassword="), std::string::npos);
  EXPECT_NE(text.find("FactoryAccessHash="), std::string::npos);
  EXPECT_EQ(text.find("LanguageID="), std::string::npos);  // the first start asks
}

}  // namespace
