// Program start-up, offscreen: the language choice, "Options.ini" and the
// language file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppLog.h"
#include "app/OptionObject.h"
#include "app/Quorvane.h"
#include "app/QuorvaneDlg.h"
#include "app/Settings.h"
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

TEST_F(Startup, MissingLanguageFileEndsWithTheLogLine) {
  std::filesystem::remove_all(pd.dir / "Language");
  const std::string ini = "[SystemSettings]\nLanguageID=1\n";
  Spit(pd.dir / "Options.ini", ini);
  Run([](CDialog& d) { d.EndDialog(IDCANCEL); }, CloseMain);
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
