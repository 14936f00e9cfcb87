// Pictures of the configuration dialog with its time page and its encoding
// page, read from a simulated device, in Chinese and in English (the
// dialogs' texts are fixed; the program language is set all the same), for
// a person to look at: <build>/pictures/cfg_{time,encode}_{chs,enu}.png.
// Every text of the pages must show whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PubData.h"
#include "compat/ui/testing.h"
#include "sdk/vmx_net_api.h"
#include "tests/app/cfg/cfg_fixture.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;

namespace {

// Puts each entry on its own line after a newline and two spaces, so a failed check lists the
// clipped texts or overlapping controls one per line; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "\n  " + l;
  return out;
}

TEST(MainWndPicture, ConfigurationDialogTimeAndEncodingPages) {
  mainwnd_test::InitOffscreenGui();
  std::filesystem::create_directories(PICTURE_DIR);
  // Language 0 writes the _chs pictures and language 1 the _enu ones; each round prepares its own
  // program files and starts the SDK, which vmx_net_uninit ends before the next round.
  for (int lang : {0, 1}) {
    mainwnd_test::ProgramFiles files;
    files.Prepare(lang);
    ui::test::Reset();
    vmx_net_init();
    cfg_test::Devices devs;
    // Both addresses get a server, and the tune callback gives every identity three streams before
    // its server starts.
    ASSERT_TRUE(devs.Start({true, true}, [](int, sim::CtlDeviceIdentity& id) { id.stream_count = 3; }));
    // Only device 0 holds the NTP and encoding records whose values the scripts below wait for.
    devs[0].set_param_store(true);
    devs[0].set_param("NET_DEV_PARAM_NTPCFG",
                      "<EnableNTP>1</EnableNTP><NTPServer><Addr>ntp.example.test</Addr></NTPServer>"
                      "<TimeZone>8</TimeZone><UpdateInterval>24</UpdateInterval>");
    devs[0].set_param("NET_DEV_PARAM_ENCODECFG",
                      "<Main><EncodeLevel>2</EncodeLevel><FrameRate>25</FrameRate><IframeInterval>50</IframeInterval>"
                      "<ImageResolution>14</ImageResolution><QPValue>0</QPValue><BitRateType>2</BitRateType>"
                      "<BitRate>4096</BitRate><StreamMixType>1</StreamMixType></Main>");
    cfg_test::ChooseDevices(devs.ips);
    const std::string suffix = lang == 0 ? "_chs.png" : "_enu.png";
    const std::string login = std::string(PICTURE_DIR) + "/cfg_login" + suffix;
    const std::string time = std::string(PICTURE_DIR) + "/cfg_time" + suffix;
    const std::string encode = std::string(PICTURE_DIR) + "/cfg_encode" + suffix;
    // Old pictures are removed first, so the existence checks after the run show that this round
    // wrote them.
    for (const auto& p : {login, time, encode}) std::filesystem::remove(p);
    cfg_test::RunLoginDialog(
        [&](CLoginAttribute& d) {
          // All simulated servers share one port, so the port typed here reaches every device.
          ui::test::TypeText(d, CLoginAttribute::IDC_PORT, std::to_string(devs.port));
          // A failed ASSERT inside the lambda only returns from the lambda, so the configuration
          // dialog is then never opened.
          ASSERT_TRUE(cfg_test::LoginAll(d));
          // The short pump lets the dialog repaint before its picture is taken.
          ui::test::Pump(100);
          EXPECT_TRUE(mainwnd_test::SavePicture(d, login));
          EXPECT_EQ(ui::test::ClippedTexts(d), std::vector<std::string>{}) << Joined(ui::test::ClippedTexts(d));
          EXPECT_EQ(ui::test::OverlappingControls(d), std::vector<std::string>{})
              << Joined(ui::test::OverlappingControls(d));
          // This click opens the configuration dialog, and the second script runs in it.
          ui::test::Click(d, CLoginAttribute::IDC_CONFIG);
        },
        [&](CAttributeDlg& d) {
          // Waits up to 5000 ms until the time page shows the server address from device 0's NTP
          // record, which proves the page was read from the device.
          ASSERT_TRUE(ui::test::PumpUntil(
              [&] { return ui::test::State(d.m_timePage, CDeviceTime::IDC_SERVER).text == "ntp.example.test"; },
              5000));
          ui::test::Click(d.m_timePage, CDeviceTime::IDC_SAVE);
          // WaitFinalRow is bounded by kHangMs, so it only fails when the save never finishes.
          ASSERT_TRUE(cfg_test::WaitFinalRow(d));
          ui::test::Pump(100);
          EXPECT_TRUE(mainwnd_test::SavePicture(d, time));
          EXPECT_EQ(ui::test::ClippedTexts(d.m_timePage), std::vector<std::string>{})
              << Joined(ui::test::ClippedTexts(d.m_timePage));
          // The dialog with the page it shows: nothing lies over anything.
          EXPECT_EQ(ui::test::OverlappingControls(d), std::vector<std::string>{})
              << Joined(ui::test::OverlappingControls(d));
          // The tree item is found by its text; these texts are the same in both languages, since
          // the dialogs' texts are fixed.
          ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "编码参数"));
          // The frame rate 25 comes from the main-stream part of device 0's encoding record.
          ASSERT_TRUE(ui::test::PumpUntil(
              [&] {
                return ui::test::State(d.m_encodePage.m_mainStream, CStreamPage::IDC_FRAME_RATE).text == "25";
              },
              5000));
          ui::test::Pump(100);
          EXPECT_TRUE(mainwnd_test::SavePicture(d, encode));
          // The encoding page and the main-stream page inside it are both checked for clipped
          // text.
          for (CWnd* w : {static_cast<CWnd*>(&d.m_encodePage), static_cast<CWnd*>(&d.m_encodePage.m_mainStream)})
            EXPECT_EQ(ui::test::ClippedTexts(*w), std::vector<std::string>{}) << Joined(ui::test::ClippedTexts(*w));
          EXPECT_EQ(ui::test::OverlappingControls(d), std::vector<std::string>{})
              << Joined(ui::test::OverlappingControls(d));
          // The other pages: every text whole, and a picture each.
          const struct {
            const char* item;
            CWnd* page;
            const char* name;
          } pages[] = {{"系统维护", &d.m_controlPage, "/cfg_control"},
                       {"红外配置", &d.m_irCutPage, "/cfg_ircut"},
                       {"图像参数", &d.m_imagePage, "/cfg_image"},
                       {"OSD参数", &d.m_osdPage, "/cfg_osd"}};
          for (const auto& pg : pages) {
            ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, pg.item));
            ui::test::Pump(100);
            // The page must be visible after its item is selected, otherwise its picture and
            // checks would show the wrong page.
            EXPECT_TRUE(pg.page->IsWindowVisible()) << pg.item;
            EXPECT_TRUE(mainwnd_test::SavePicture(d, std::string(PICTURE_DIR) + pg.name + suffix));
            EXPECT_EQ(ui::test::ClippedTexts(*pg.page), std::vector<std::string>{})
                << pg.item << Joined(ui::test::ClippedTexts(*pg.page));
            EXPECT_EQ(ui::test::OverlappingControls(d), std::vector<std::string>{})
                << pg.item << Joined(ui::test::OverlappingControls(d));
          }
        });
    vmx_net_uninit();
    // Only the log-in, time and encoding pictures are checked for existence and printed; the other
    // pages rely on SavePicture's own result.
    for (const auto& p : {login, time, encode}) {
      EXPECT_TRUE(std::filesystem::exists(p)) << p;
      std::printf("[ picture ] %s\n", p.c_str());
    }
  }
}

}  // namespace
