// Pictures of the main window after a search of three simulated devices,
// with three job rows in different states, and of the About box, in Chinese
// and in English, for a person to look at. They land in the build tree:
// <build>/pictures/mainwnd_{chs,enu}.png and about_{chs,enu}.png. Every text
// of both windows must show whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "app/Settings.h"
#include "app/UpgradeFileDlg.h"
#include "compat/profile.h"
#include "compat/ui/testing.h"
#include "search/vuri_zer_test.h"
#include "sim/search_sim.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;
namespace ss = sim::search;

namespace {

// Looks the text up in the language the current ProgramFiles loaded, so expected strings follow
// the run's language instead of being written out here.
std::string Text(const char* section, const char* key) { return g_optionObject.GetString(section, key); }

// Builds the failure message for a list of offending controls, one per indented line; an empty
// list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "\n  " + l;
  return out;
}

// Three job rows as the job list shows them: running, finished, failed.
void AddJobRows(CQuorvaneDlg& d) {
  // The job list is reached by control id on the main dialog; if it is missing, the ASSERT returns
  // from this helper only, and the test goes on without job rows.
  auto* jobs = static_cast<CListCtrl*>(d.GetDlgItem(IDC_LIST_JOBS));
  ASSERT_NE(jobs, nullptr);
  // The failed-state text is DevUpgradeFailed with its first 'X' replaced by the time-out text;
  // the key must contain an 'X', since find would give npos and replace would then throw
  // std::out_of_range.
  std::string failed = Text("PromptMsg", "DevUpgradeFailed");
  failed.replace(failed.find('X'), 1, Text("PromptMsg", "UpgradOutTime"));
  const std::vector<std::vector<std::string>> rows = {
      {"KS00000001", "198.51.100.11", "45%", Text("PromptMsg", "Upgrading")},
      {"KS00000002", "198.51.100.12", "100%", Text("PromptMsg", "UpgradeFinish")},
      {"KS00000003", "198.51.100.13", "12%", failed},
  };
  // InsertItem returns the index the row landed at, and that index, not r, takes the texts of
  // columns 1 to 3.
  for (size_t r = 0; r < rows.size(); ++r) {
    int at = jobs->InsertItem(static_cast<int>(r), rows[r][0]);
    for (int c = 1; c < 4; ++c) jobs->SetItemText(at, c, rows[r][c]);
  }
}

TEST(MainWndPicture, AfterASearchOfThreeDevices) {
  mainwnd_test::InitOffscreenGui();
  std::string why;
  auto net = mainwnd_test::DeviceNetwork::Create(&why);
  if (!net) GTEST_SKIP() << "no test network here: " << why;
  ASSERT_TRUE(net->in_host());
  // Each device gets its own run time and resource limit (2, 3 and 4 for n = 1, 2, 3), and only
  // device 2 uses block 3, so the picture shows rows that differ.
  for (unsigned n = 1; n <= 3; ++n) {
    ss::DeviceIdentity id = ss::numbered_identity(n);
    id.run_time_s = 90061 * n;
    id.res_limit = static_cast<uint8_t>(n + 1);
    id.use_block3 = n == 2;
    net->sim().add(id);
  }
  ASSERT_TRUE(net->Start(&why)) << why;
  // Raised for both language runs and set back to 1 after the loop, so later tests in the process
  // start at the normal scale.
  vuri_zer_test::set_time_scale(10);
  std::filesystem::create_directories(PICTURE_DIR);

  // Language 0 is Chinese and 1 is English; each run prepares its own program files, which live
  // only for that pass of the loop.
  for (int lang : {0, 1}) {
    mainwnd_test::ProgramFiles files;
    files.Prepare(lang);
    ui::test::Reset();
    ui::test::SetTimeScale(0.1);
    const std::string suffix = lang == 0 ? "_chs.png" : "_enu.png";
    const std::string path = std::string(PICTURE_DIR) + "/mainwnd" + suffix;
    const std::string about = std::string(PICTURE_DIR) + "/about" + suffix;
    // Old pictures are removed first, so the exists checks at the end prove this run wrote them.
    std::filesystem::remove(path);
    std::filesystem::remove(about);
    int abouts = 0;
    mainwnd_test::RunMainWindow(
        [&](CQuorvaneDlg& d) {
          // An ASSERT inside this callback returns from the callback only, so the About box is
          // then never opened and the count check below fails as well.
          ASSERT_TRUE(mainwnd_test::SearchCycle(d, net->sim(), 3, 6000));
          auto rows = ui::test::State(d, IDC_LIST_DEVICES).rows;
          ASSERT_EQ(rows.size(), 3u);
          EXPECT_FALSE(rows[0][9].empty());
          AddJobRows(d);
          // Lets the newly inserted job rows be drawn before the window is saved.
          ui::test::Pump(100);
          EXPECT_TRUE(mainwnd_test::SavePicture(d, path));
          // Compared with an empty list so a failure shows nothing more than the clipped controls,
          // listed by Joined.
          EXPECT_EQ(ui::test::ClippedTexts(d), std::vector<std::string>{}) << Joined(ui::test::ClippedTexts(d));
          EXPECT_EQ(ui::test::OverlappingControls(d), std::vector<std::string>{})
              << Joined(ui::test::OverlappingControls(d));
          // Opens the About box through the system menu; the second callback receives it while
          // this call runs.
          ui::test::SysCommand(d, IDM_ABOUTBOX);
        },
        [&](CDialog& box) {
          // Only the dialog with this template id is counted and photographed; any other dialog is
          // simply closed below.
          if (box.GetTemplateId() == 100) {
            ++abouts;
            ui::test::Pump(50);
            EXPECT_TRUE(mainwnd_test::SavePicture(box, about));
            EXPECT_EQ(ui::test::ClippedTexts(box), std::vector<std::string>{})
                << Joined(ui::test::ClippedTexts(box));
            EXPECT_EQ(ui::test::OverlappingControls(box), std::vector<std::string>{})
                << Joined(ui::test::OverlappingControls(box));
          }
          // Every dialog handed to this callback is ended, so none is left waiting and
          // RunMainWindow can finish.
          box.EndDialog(IDOK);
        });
    // Exactly one About box per language; zero means the system command opened nothing, and two
    // would mean a second picture overwrote the first.
    EXPECT_EQ(abouts, 1);
    for (const std::string& p : {path, about}) {
      EXPECT_TRUE(std::filesystem::exists(p)) << p;
      std::printf("[ picture ] %s\n", p.c_str());
    }
  }
  vuri_zer_test::set_time_scale(1);
}

}  // namespace

namespace {

// Pictures of the manufacturing dialog of a twin-lens camera, opened by a
// double click with the factory code typed, in Chinese and in English:
// <build>/pictures/manucfg_chs.png and manucfg_enu.png.
TEST(MainWndPicture, ManufacturingDialog) {
  mainwnd_test::InitOffscreenGui();
  std::string why;
  auto net = mainwnd_test::DeviceNetwork::Create(&why);
  if (!net) GTEST_SKIP() << "no test network here: " << why;
  ASSERT_TRUE(net->in_host());
  ss::DeviceIdentity id = ss::numbered_identity(1);
  // The type id matches the CAM-TWIN line of the model table written below, so the dialog can show
  // a known model.
  id.manuf_device_type = 0x3004;
  id.hardware_version = "1.0.8c.5";
  id.software_version = "2.8.5";
  net->sim().add(id);
  ASSERT_TRUE(net->Start(&why)) << why;
  vuri_zer_test::set_time_scale(10);
  std::filesystem::create_directories(PICTURE_DIR);
  // The options file keeps only the salt and SaltedSha256Hex(salt, code); typing code into the
  // access field later must produce the same hash to open the factory fields.
  const std::string code = "picture-code-1", salt = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

  for (int lang : {0, 1}) {
    mainwnd_test::ProgramFiles files;
    files.Prepare(lang);
    // Written into the program directory of each language run, after Prepare has created it.
    std::ofstream(files.dir() + "/depends.dll")
        << "Model TypeId Alias Analog Digital Screens MaxRes MixRes NetPorts Features\n"
           "CAM-TWIN 3004 T 0 0 0 1080P D1 2 3\n"
           "NVR-8 4001 N8 0 8 1 1080P 720P 1 0\n";
    compat::profile_write_string(kSettingsSection, "FactoryAccessSalt", salt, OptionsIniPath());
    compat::profile_write_string(kSettingsSection, "FactoryAccessHash", SaltedSha256Hex(salt, code), OptionsIniPath());
    ui::test::Reset();
    ui::test::SetTimeScale(0.1);
    const std::string path = std::string(PICTURE_DIR) + (lang == 0 ? "/manucfg_chs.png" : "/manucfg_enu.png");
    std::filesystem::remove(path);
    bool shown = false;
    mainwnd_test::RunMainWindow(
        [&](CQuorvaneDlg& d) {
          ASSERT_TRUE(mainwnd_test::SearchCycle(d, net->sim(), 1, 6000));
          auto rows = ui::test::State(d, IDC_LIST_DEVICES).rows;
          ASSERT_EQ(rows.size(), 1u);
          EXPECT_FALSE(rows[0][9].empty());
          // The code is typed before the double click, because the dialog reads it while it opens.
          ui::test::TypeText(d, IDC_EDIT_ACCESS_CODE, code);
          ui::test::DoubleClickRow(d, IDC_LIST_DEVICES, 0);
          // shown is set inside the second callback, so this checks the dialog opened during the
          // double click itself.
          EXPECT_TRUE(shown);
        },
        [&](CDialog& m) {
          shown = true;
          EXPECT_TRUE(ui::test::State(m, 1031).enabled);  // the code opened the factory fields
          ui::test::Pump(100);
          EXPECT_TRUE(mainwnd_test::SavePicture(m, path));
          EXPECT_EQ(ui::test::OverlappingControls(m), std::vector<std::string>{})
              << Joined(ui::test::OverlappingControls(m));
          // Cancel, so nothing from the dialog is sent to the simulated device.
          m.EndDialog(IDCANCEL);
        });
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    std::printf("[ picture ] %s\n", path.c_str());
  }
  // Back to normal scale for the tests that follow in the process.
  vuri_zer_test::set_time_scale(1);
}

}  // namespace

namespace {

// Pictures of the job dialog in each of its modes, in Chinese and in English:
// <build>/pictures/jobdlg_<mode>_{chs,enu}.png. No control may lie over
// another (the batch IPv4 change puts its network page where the file type
// sits in the other modes) and every text shows whole.
TEST(MainWndPicture, JobDialogInEveryMode) {
  // Needs no device network: the job dialog is opened directly, once per mode and language.
  mainwnd_test::InitOffscreenGui();
  std::filesystem::create_directories(PICTURE_DIR);
  const struct {
    int mode;
    const char* name;
  } modes[] = {{CUpgradeFileDlg::kUpgrade, "upgrade"},
               {CUpgradeFileDlg::kBatchIPv4, "ipv4"},
               {CUpgradeFileDlg::kExport, "export"},
               {CUpgradeFileDlg::kImport, "import"}};
  for (int lang : {0, 1}) {
    mainwnd_test::ProgramFiles files;
    files.Prepare(lang);
    for (const auto& m : modes) {
      // Labels each failure with its mode and language, since all eight runs share the same
      // checks.
      SCOPED_TRACE(std::string(m.name) + (lang == 0 ? " in Chinese" : " in English"));
      ui::test::Reset();
      const std::string path =
          std::string(PICTURE_DIR) + "/jobdlg_" + m.name + (lang == 0 ? "_chs.png" : "_enu.png");
      std::filesystem::remove(path);
      // A fresh dialog for each mode; the mode and count are set before DoModal because the dialog
      // lays itself out while it opens.
      CUpgradeFileDlg dlg;
      dlg.m_nMode = m.mode;
      dlg.m_nCount = 3;
      bool shown = false;
      // The hook captures dlg by reference and ignores any dialog other than this one.
      ui::test::SetModalHook([&](CDialog& d) {
        if (&d != &dlg) return;
        shown = true;
        ui::test::Pump(50);
        EXPECT_TRUE(mainwnd_test::SavePicture(d, path));
        EXPECT_EQ(ui::test::OverlappingControls(d), std::vector<std::string>{})
            << Joined(ui::test::OverlappingControls(d));
        EXPECT_EQ(ui::test::ClippedTexts(d), std::vector<std::string>{}) << Joined(ui::test::ClippedTexts(d));
        // Ending from inside the hook is what lets DoModal return.
        d.EndDialog(IDCANCEL);
      });
      dlg.DoModal();
      // Cleared before dlg goes out of scope, so the hook never points at a destroyed dialog.
      ui::test::SetModalHook(nullptr);
      EXPECT_TRUE(shown);
      EXPECT_TRUE(std::filesystem::exists(path)) << path;
      std::printf("[ picture ] %s\n", path.c_str());
    }
  }
}

}  // namespace
