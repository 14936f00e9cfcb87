// The job parameter dialog offscreen in its four modes: captions, which
// controls can be used, the file dialogs of Browse, the checks of Start, and
// the network page of the batch IPv4 change.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/OptionObject.h"
#include "app/UpgradeFileDlg.h"
#include "compat/ui/testing.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;

namespace {

using D = CUpgradeFileDlg;

// Before every test, program files are prepared and the ui test recorder is reset, so answers
// queued and boxes recorded by one test are not seen by the next.
class JobDialog : public ::testing::Test {
 protected:
  // The offscreen GUI is set up once for the whole suite, not for each test.
  static void SetUpTestSuite() { mainwnd_test::InitOffscreenGui(); }
  void SetUp() override {
    fixture_.Prepare(1);
    ui::test::Reset();
  }
  // Clears the hook so a later DoModal cannot run a script whose captured locals are gone.
  void TearDown() override { ui::test::SetModalHook(nullptr); }

  // Runs `dlg` modally with `script`; returns its result.
  static INT_PTR Run(CUpgradeFileDlg& dlg, const std::function<void(CDialog&)>& script) {
    // The hook runs the script while DoModal has the dialog open. A dialog the script left open is
    // ended with IDCANCEL so that DoModal returns, and the tests therefore read IDCANCEL as "not
    // accepted".
    ui::test::SetModalHook([&](CDialog& d) {
      script(d);
      if (d.IsCreated() && !d.HasEnded()) d.EndDialog(IDCANCEL);
    });
    return dlg.DoModal();
  }
  // Expectations compare against the texts loaded into g_optionObject rather than literals, so
  // they hold for whichever language file the fixture prepares.
  static std::string L(const char* section, const char* key) { return g_optionObject.GetString(section, key); }

  mainwnd_test::ProgramFiles fixture_;
};

TEST(JobDialogText, IsValidIPTextCountsDotsAndDigitsOnly) {
  struct {
    const char* text;
    bool ok;
  } cases[] = {{"", true},           {"255.255.255.0", true}, {"1.2.3.4", true},  {"999.1.1.1", true},
               {"...", true},        {"255.255.255", false},  {"1.2.3.4.5", false}, {"abc", false},
               {"1.2.3.4 ", false},  {"-1.2.3.4", false}};
  for (auto& c : cases) EXPECT_EQ(IsValidIPText(c.text), c.ok) << c.text;
}

// One case per mode, with the upgrade taken both without and with a specified address, because the
// specify flag changes the caption and the range controls.
TEST_F(JobDialog, CaptionsAndControlsFollowTheMode) {
  struct Case {
    int mode;
    int specify;
    const char* section;
    const char* title_section;
    const char* title_key;
  } cases[] = {
      {D::kUpgrade, 0, "UpgradeFileDlg", "UpgradeFileDlg", "Caption"},
      {D::kUpgrade, 1, "UpgradeFileDlg", "UpgradeFileDlg", "SpecifyIP"},
      {D::kBatchIPv4, 0, "BatchModIPDlg", "BatchModIPDlg", "Caption"},
      {D::kExport, 0, "ExportParamDlg", "ExportParamDlg", "Caption"},
      {D::kImport, 0, "ImportParamDlg", "ImportParamDlg", "Caption"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " specify " + std::to_string(c.specify));
    CUpgradeFileDlg dlg;
    dlg.m_nMode = c.mode;
    dlg.m_nSpecifyAddr = c.specify;
    // A preset count of 7 shows whether the count edit is filled from m_nCount.
    dlg.m_nCount = 7;
    Run(dlg, [&](CDialog& d) {
      auto st = [&](int id) { return ui::test::State(d, id); };
      EXPECT_EQ(d.GetWindowText(), L(c.title_section, c.title_key));
      EXPECT_EQ(st(D::IDC_LBL_BEGIN).text, L(c.section, "BeginIP"));
      EXPECT_EQ(st(D::IDC_LBL_COUNT).text, L(c.section, c.mode == D::kBatchIPv4 ? "ModCount" : "UpgradeCount"));
      EXPECT_EQ(st(D::IDC_LBL_STEP).text, L(c.section, "StepLen"));
      EXPECT_EQ(st(D::IDC_LBL_USER).text, L("ManuConfig", "UserName"));
      EXPECT_EQ(st(D::IDC_LBL_PASSWORD).text, L("ManuConfig", "Password"));
      EXPECT_EQ(st(D::IDC_BTN_START).text, L(c.section, c.mode == D::kBatchIPv4 ? "BeginMod" : "BeginUpgrade"));
      EXPECT_EQ(st(D::IDC_EDIT_COUNT).text, "7");
      EXPECT_EQ(st(D::IDC_EDIT_STEP).text, "1");
      EXPECT_EQ(st(D::IDC_EDIT_USER).text, "admin");
      EXPECT_EQ(st(D::IDC_EDIT_PASSWORD).text, mainwnd_test::kTestDevicePassword);
      EXPECT_TRUE(st(D::IDC_EDIT_PASSWORD).password);
      EXPECT_EQ(st(D::IDC_RADIO_FILE_A).checked, 1);
      EXPECT_EQ(st(D::IDC_RADIO_FILE_B).checked, 0);
      // The address range is usable in every mode except an upgrade without a specified address:
      // kUpgrade with specify 0 gives false, and the other four cases give true.
      const bool range = c.mode != D::kUpgrade || c.specify == 1;
      EXPECT_EQ(st(D::IDC_IP_BEGIN).enabled, range);
      EXPECT_EQ(st(D::IDC_EDIT_STEP).enabled, range);
      // The count edit stays disabled in the batch IPv4 change even when the range is usable.
      EXPECT_EQ(st(D::IDC_EDIT_COUNT).enabled, c.mode != D::kBatchIPv4 && range);
      const bool file = c.mode != D::kBatchIPv4;
      EXPECT_EQ(st(D::IDC_EDIT_FILE).visible, file);
      EXPECT_EQ(st(D::IDC_BTN_BROWSE).visible, file);
      EXPECT_EQ(st(D::IDC_LBL_FILE).visible, file);
      // The batch IPv4 change shows no file type: its network page lies there.
      EXPECT_EQ(st(D::IDC_RADIO_FILE_B).visible, c.mode == D::kUpgrade);
      // The first file radio shows in all three file modes; only the second is limited to the
      // upgrade.
      EXPECT_EQ(st(D::IDC_RADIO_FILE_A).visible, file);
      EXPECT_EQ(st(D::IDC_GRP_FILE_TYPE).visible, file);
      if (file) {
        const bool upgrade = c.mode == D::kUpgrade;
        EXPECT_EQ(st(D::IDC_GRP_FILE_TYPE).text, L(c.section, "FileType"));
        // The upgrade names its two file types differently from export and import, which share one
        // pair of keys.
        EXPECT_EQ(st(D::IDC_RADIO_FILE_A).text, L(c.section, upgrade ? "FullNetworkFile" : "BinaryFile"));
        EXPECT_EQ(st(D::IDC_RADIO_FILE_B).text, L(c.section, upgrade ? "OtherFile" : "XMLFile"));
        EXPECT_EQ(st(D::IDC_LBL_FILE).text, L(c.section, "Caption"));
        EXPECT_EQ(st(D::IDC_BTN_BROWSE).text, L(c.section, "Scan"));
      }
      if (c.mode == D::kBatchIPv4) {
        // The network page sits in the dialog with its defaults.
        ASSERT_TRUE(dlg.m_Page.IsCreated());
        auto pg = [&](int id) { return ui::test::State(dlg.m_Page, id); };
        EXPECT_TRUE(dlg.m_Page.IsWindowVisible());
        EXPECT_EQ(pg(CNetParam::IDC_EDIT_NETMASK).text, "255.255.255.0");
        EXPECT_EQ(pg(CNetParam::IDC_EDIT_GATEWAY).text, "192.168.1.1");
        EXPECT_EQ(pg(CNetParam::IDC_EDIT_DNS1).text, "192.168.1.1");
        EXPECT_EQ(pg(CNetParam::IDC_EDIT_DNS2).text, "");
        // Disabled at first because DHCP starts unchecked, which matches the state the DHCP toggle
        // restores in NetworkPageCheckBoxesSwitchTheEdits.
        EXPECT_FALSE(pg(CNetParam::IDC_CHK_AUTO_DNS).enabled);
        EXPECT_EQ(pg(CNetParam::IDC_CHK_DHCP).text, L("BatchModIPDlg", "EnableDHCP"));
        EXPECT_EQ(pg(CNetParam::IDC_LBL_DNS1).text, L("BatchModIPDlg", "DNSServer") + "1");
        EXPECT_EQ(pg(CNetParam::IDC_LBL_DNS2).text, L("BatchModIPDlg", "DNSServer") + "2");
        EXPECT_EQ(pg(CNetParam::IDC_LBL_NETMASK).text, L("BatchModIPDlg", "NetMask"));
        EXPECT_EQ(pg(CNetParam::IDC_LBL_GATEWAY).text, L("BatchModIPDlg", "Gateway"));
      }
    });
  }
}

// open false means a save dialog, as for export. multi is true only after the second upgrade
// radio, which gets an empty title and a filter of all files.
TEST_F(JobDialog, BrowseOpensTheFileDialogOfTheMode) {
  struct Case {
    int mode;
    bool second_radio;
    bool open, multi;
    const char* title;
    std::string filter;
  } cases[] = {
      {D::kUpgrade, false, true, false, "Upgrade file", "Upgrade File (*.bin)|*.bin|All Files (*.*)|*.*||"},
      {D::kImport, false, true, false, "Param File", "Param File (*.param)|*.param|All Files (*.*)|*.*||"},
      {D::kExport, false, false, false, "Param File", "Param File (*.param)|*.param|All Files (*.*)|*.*||"},
      {D::kUpgrade, true, true, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // Reset per case so that FileDialogs holds only this case's dialog and its size must be 1.
    ui::test::Reset();
    CUpgradeFileDlg dlg;
    dlg.m_nMode = c.mode;
    Run(dlg, [&](CDialog& d) {
      // The radio has to be clicked before Browse, because the file dialog's kind is chosen when
      // Browse is clicked.
      if (c.second_radio) ui::test::Click(d, D::IDC_RADIO_FILE_B);
      if (c.multi) ui::test::QueueFileDialogAnswer({"/tmp/fw/a.bin", "/tmp/fw/boot.img"});
      else ui::test::QueueFileDialogAnswer({"/tmp/chosen.x"});
      ui::test::Click(d, D::IDC_BTN_BROWSE);
      auto files = ui::test::FileDialogs();
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0].open, c.open);
      EXPECT_EQ(files[0].multi, c.multi);
      if (c.multi) {
        EXPECT_EQ(files[0].filter, L("UpgradeFileDlg", "AllFile") + "(*.*)|*.*");
        // The chosen lists fill; the file field does not change.
        EXPECT_EQ(dlg.m_ChosenPaths, (std::vector<std::string>{"/tmp/fw/a.bin", "/tmp/fw/boot.img"}));
        // Names drop the folder and the extension, so "/tmp/fw/boot.img" gives "boot".
        EXPECT_EQ(dlg.m_ChosenNames, (std::vector<std::string>{"a", "boot"}));
        EXPECT_EQ(ui::test::State(d, D::IDC_EDIT_FILE).text, "");
      } else {
        EXPECT_EQ(files[0].title, c.title);
        EXPECT_EQ(files[0].filter, c.filter);
        EXPECT_EQ(ui::test::State(d, D::IDC_EDIT_FILE).text, "/tmp/chosen.x");
      }
    });
  }
}

// A path in a folder that does not exist leaves the field empty. A file that does not exist yet in
// the fixture's existing folder is accepted.
TEST_F(JobDialog, AnExportTargetNeedsAnExistingFolder) {
  CUpgradeFileDlg dlg;
  dlg.m_nMode = D::kExport;
  Run(dlg, [&](CDialog& d) {
    ui::test::QueueFileDialogAnswer({"/nonexistent-kestrune-folder/out.param"});
    ui::test::Click(d, D::IDC_BTN_BROWSE);
    EXPECT_EQ(ui::test::State(d, D::IDC_EDIT_FILE).text, "");
    ui::test::QueueFileDialogAnswer({fixture_.dir() + "/new.param"});  // a new file in an existing folder
    ui::test::Click(d, D::IDC_BTN_BROWSE);
    EXPECT_EQ(ui::test::State(d, D::IDC_EDIT_FILE).text, fixture_.dir() + "/new.param");
  });
}

// With no queued answer the file dialog counts as cancelled: the file keeps its preset, and user
// and password go back to "admin" and the test password, dropping the typed text.
TEST_F(JobDialog, BrowseCancelledKeepsTheFileAndRestoresUserAndPassword) {
  CUpgradeFileDlg dlg;
  dlg.m_strFile = "/tmp/kept.bin";
  Run(dlg, [&](CDialog& d) {
    ui::test::TypeText(d, D::IDC_EDIT_USER, "typed-user");
    ui::test::TypeText(d, D::IDC_EDIT_PASSWORD, "typed-pass");
    ui::test::Click(d, D::IDC_BTN_BROWSE);  // no queued answer: cancelled
    EXPECT_EQ(ui::test::State(d, D::IDC_EDIT_FILE).text, "/tmp/kept.bin");
    EXPECT_EQ(ui::test::State(d, D::IDC_EDIT_USER).text, "admin");
    EXPECT_EQ(ui::test::State(d, D::IDC_EDIT_PASSWORD).text, mainwnd_test::kTestDevicePassword);
  });
  // The preset survives the IDCANCEL ending as well.
  EXPECT_EQ(dlg.m_strFile, "/tmp/kept.bin");
}

// Each case checks that an error key gives a single MB_OK box with no caption and the dialog stays
// open, so Run returns IDCANCEL. A null key gives the warning confirmation, which the queued IDOK
// accepts.
TEST_F(JobDialog, StartChecksFileStepAndAddresses) {
  struct Case {
    const char* name;
    int mode;
    bool browse;
    std::string typed_file, step, netmask, gateway, dns2;
    const char* error;  // key of the box, null: the confirmation comes and IDOK ends it
  } cases[] = {
      {"upgrade without browse", D::kUpgrade, false, "/typed/only.bin", "1", "", "", "", "NoUpgradeFile"},
      {"export without browse", D::kExport, false, "", "1", "", "", "", "NoUpgradeFile"},
      {"step 0", D::kUpgrade, true, "", "0", "", "", "", "BadStepLen"},
      {"step -3", D::kImport, true, "", "-3", "", "", "", "BadStepLen"},
      {"two-dot netmask", D::kBatchIPv4, false, "", "1", "255.255.255", "192.168.1.1", "", "BadInputParam"},
      {"letters in the gateway", D::kBatchIPv4, false, "", "1", "255.255.255.0", "gw", "", "BadInputParam"},
      {"dns2 unchecked, gateway empty", D::kBatchIPv4, false, "", "1", "255.255.255.0", "", "abc", nullptr},
      {"upgrade ok", D::kUpgrade, true, "", "2", "", "", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::test::Reset();
    CUpgradeFileDlg dlg;
    dlg.m_nMode = c.mode;
    // With an address specified, the step edit is usable in every mode, including the upgrade.
    dlg.m_nSpecifyAddr = 1;
    INT_PTR r = Run(dlg, [&](CDialog& d) {
      if (c.browse) {
        ui::test::QueueFileDialogAnswer({"/tmp/fw/x.bin"});
        ui::test::Click(d, D::IDC_BTN_BROWSE);
      }
      // A typed file without Browse is not enough: the first case is refused with NoUpgradeFile
      // even though the field holds a path.
      if (!c.typed_file.empty()) ui::test::TypeText(d, D::IDC_EDIT_FILE, c.typed_file);
      ui::test::TypeText(d, D::IDC_EDIT_STEP, c.step);
      // Start does not check the count, so "-5" reaches m_nCount in the accepted upgrade.
      ui::test::TypeText(d, D::IDC_EDIT_COUNT, "-5");
      if (c.mode == D::kBatchIPv4) {
        ui::test::TypeText(dlg.m_Page, CNetParam::IDC_EDIT_NETMASK, c.netmask);
        ui::test::TypeText(dlg.m_Page, CNetParam::IDC_EDIT_GATEWAY, c.gateway);
        ui::test::TypeText(dlg.m_Page, CNetParam::IDC_EDIT_DNS2, c.dns2);
      }
      // A single IDOK is queued, and the first box of each case takes it, whether that box is the
      // refusal or the confirmation; this is why exactly one box is expected.
      ui::test::QueueMessageBoxAnswer(IDOK);
      ui::test::Click(d, D::IDC_BTN_START);
      auto boxes = ui::test::MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      if (c.error != nullptr) {
        EXPECT_EQ(boxes[0].text, L("UpgradeFileDlg", c.error));
        EXPECT_EQ(boxes[0].caption, "");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
        EXPECT_FALSE(d.HasEnded());
      } else {
        EXPECT_EQ(boxes[0].text, L("UpgradeFileDlg", "AskConfirm"));
        EXPECT_EQ(boxes[0].caption, L("PromptMsg", "Warning"));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
      }
    });
    // The dns2 case is accepted although "abc" is not an address and the gateway is empty, because
    // DNS2 is not checked in this state.
    EXPECT_EQ(r, c.error != nullptr ? IDCANCEL : IDOK);
    if (c.error == nullptr) {
      // The caller limits a typed count; mode 1 cannot type one.
      EXPECT_EQ(dlg.m_nCount, c.mode == D::kBatchIPv4 ? 1 : -5);
      // The step is stored as the typed number: "2" gives 2, and "1" gives 1.
      EXPECT_EQ(dlg.m_nStep, std::stoi(c.step));
      if (c.mode == D::kBatchIPv4) {
        EXPECT_EQ(dlg.m_strNetmask, c.netmask);
        EXPECT_EQ(dlg.m_strGateway, c.gateway);
        // DNS1 was not typed, so it keeps its default.
        EXPECT_EQ(dlg.m_strDns1, "192.168.1.1");
        EXPECT_EQ(dlg.m_strDns2, c.dns2);
      } else {
        EXPECT_EQ(dlg.m_strFile, "/tmp/fw/x.bin");
      }
    }
  }
}

TEST_F(JobDialog, APathTheJobsCannotHoldIsRefused) {
  // Paths in /tmp of a given number of bytes; "文" is three bytes.
  auto path_of = [](size_t bytes, const std::string& fill) {
    // Builds a path of exactly `bytes` bytes. For 256 with "文": from the 5 bytes of "/tmp/", 81
    // characters of 3 bytes reach 248, two x reach 250, and ".param" makes 256. For 255 the same
    // fill is followed by one x.
    std::string p = "/tmp/";
    while (p.size() + fill.size() + 6 <= bytes) p += fill;
    while (p.size() + 6 < bytes) p += "x";
    return p + ".param";
  };
  const std::string chosen = "/tmp/short.param";
  const std::string typed_short = "/tmp/typed.param";
  constexpr const char* kTooLong = "PathTooLong";
  constexpr const char* kNoFile = "NoUpgradeFile";
  struct Case {
    const char* name;
    int mode;
    std::string path;                  // chosen through Browse
    std::optional<std::string> typed;  // then typed over it ("": the field cleared)
    size_t bytes;                      // of the path the job would get
    const char* refusal;               // null: accepted
  } cases[] = {
      {"upgrade, 256 bytes", D::kUpgrade, path_of(256, "a"), std::nullopt, 256, kTooLong},
      {"import, 300 bytes", D::kImport, path_of(300, "b"), std::nullopt, 300, kTooLong},
      {"export, 256 bytes in fewer characters", D::kExport, path_of(256, "文"), std::nullopt, 256, kTooLong},
      {"upgrade, 255 bytes", D::kUpgrade, path_of(255, "a"), std::nullopt, 255, nullptr},
      {"export, 255 bytes", D::kExport, path_of(255, "文"), std::nullopt, 255, nullptr},
      // What the job would get is the field's text: a long one typed or
      // pasted after browsing is refused as well.
      {"upgrade, 300 bytes typed over a short choice", D::kUpgrade, chosen, path_of(300, "c"), 300, kTooLong},
      {"export, 300 bytes typed over a short choice", D::kExport, chosen, path_of(300, "d"), 300, kTooLong},
      {"import, 256 bytes typed over a short choice", D::kImport, chosen, path_of(256, "文"), 256, kTooLong},
      {"export, 255 bytes typed over a short choice", D::kExport, chosen, path_of(255, "e"), 255, nullptr},
      // ... and a short one typed over a long choice is taken.
      {"upgrade, a short path typed over 300 bytes chosen", D::kUpgrade, path_of(300, "f"), typed_short, 16, nullptr},
      {"export, a short path typed over 256 bytes chosen", D::kExport, path_of(256, "文"), typed_short, 16, nullptr},
      // A field cleared after browsing would hand every job an empty path.
      {"upgrade, the field cleared after browsing", D::kUpgrade, chosen, "", 0, kNoFile},
      {"export, the field cleared after browsing", D::kExport, chosen, "", 0, kNoFile},
      {"import, the field cleared after a 300-byte choice", D::kImport, path_of(300, "g"), "", 0, kNoFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& used = c.typed ? *c.typed : c.path;
    // Confirms that path_of gave the byte count the case names; the limit is counted in bytes, so
    // 256 is refused and 255 taken.
    ASSERT_EQ(used.size(), c.bytes);
    ui::test::Reset();
    CUpgradeFileDlg dlg;
    dlg.m_nMode = c.mode;
    INT_PTR r = Run(dlg, [&](CDialog& d) {
      ui::test::QueueFileDialogAnswer({c.path});
      ui::test::Click(d, D::IDC_BTN_BROWSE);
      // Browse must have put the chosen path in the field before anything is typed over it.
      ASSERT_EQ(ui::test::State(d, D::IDC_EDIT_FILE).text, c.path);
      // An empty optional types nothing; an empty string clears the field, and Start then refuses
      // with NoUpgradeFile.
      if (c.typed) ui::test::TypeText(d, D::IDC_EDIT_FILE, *c.typed);
      ui::test::QueueMessageBoxAnswer(IDOK);
      ui::test::Click(d, D::IDC_BTN_START);
      auto boxes = ui::test::MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      if (c.refusal != nullptr) {
        // The refusal and no confirmation: the dialog stays open.
        EXPECT_EQ(boxes[0].text, L("UpgradeFileDlg", c.refusal));
        EXPECT_EQ(boxes[0].caption, "");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
        EXPECT_FALSE(d.HasEnded());
      } else {
        EXPECT_EQ(boxes[0].text, L("UpgradeFileDlg", "AskConfirm"));
      }
    });
    // Only IDOK starts a job.
    EXPECT_EQ(r, c.refusal != nullptr ? IDCANCEL : IDOK);
    if (c.refusal == nullptr) {
      // The stored path is the field's text at Start, not the Browse choice.
      EXPECT_EQ(dlg.m_strFile, used);  // whole
    }
  }
}

// The confirmation is first answered with IDCANCEL, and the dialog must stay open. The second
// Start, answered with IDOK, copies the fields edited in between.
TEST_F(JobDialog, ConfirmCancelledStaysOpenAndOkReadsTheFields) {
  CUpgradeFileDlg dlg;
  dlg.m_nSpecifyAddr = 1;
  INT_PTR r = Run(dlg, [&](CDialog& d) {
    ui::test::QueueFileDialogAnswer({"/tmp/fw/y.bin"});
    ui::test::Click(d, D::IDC_BTN_BROWSE);
    ui::test::QueueMessageBoxAnswer(IDCANCEL);
    ui::test::Click(d, D::IDC_BTN_START);
    EXPECT_FALSE(d.HasEnded());
    ui::test::SetAddress(d, D::IDC_IP_BEGIN, "192.168.1.250");
    ui::test::TypeText(d, D::IDC_EDIT_COUNT, "10");
    ui::test::TypeText(d, D::IDC_EDIT_USER, "op");
    ui::test::TypeText(d, D::IDC_EDIT_PASSWORD, "pw");
    ui::test::QueueMessageBoxAnswer(IDOK);
    ui::test::Click(d, D::IDC_BTN_START);
  });
  EXPECT_EQ(r, IDOK);
  // The first octet goes in the high byte: 192, 168, 1 and 250 are C0, A8, 01 and FA.
  EXPECT_EQ(dlg.m_dwBeginIP, 0xC0A801FAu);
  EXPECT_EQ(dlg.m_nCount, 10);
  EXPECT_EQ(dlg.m_strUser, "op");
  EXPECT_EQ(dlg.m_strPassword, "pw");
  EXPECT_EQ(dlg.m_strFile, "/tmp/fw/y.bin");
}

// Checking DHCP disables netmask and gateway and enables auto DNS, which switches the DNS edits
// off and on. Unchecking DHCP restores netmask and gateway, disables auto DNS and turns both DNS
// edits back on, although auto DNS was left checked.
TEST_F(JobDialog, NetworkPageCheckBoxesSwitchTheEdits) {
  CUpgradeFileDlg dlg;
  dlg.m_nMode = D::kBatchIPv4;
  Run(dlg, [&](CDialog&) {
    CNetParam& p = dlg.m_Page;
    auto en = [&](int id) { return ui::test::State(p, id).enabled; };
    ui::test::Click(p, CNetParam::IDC_CHK_DHCP);
    EXPECT_FALSE(en(CNetParam::IDC_EDIT_NETMASK));
    EXPECT_FALSE(en(CNetParam::IDC_EDIT_GATEWAY));
    EXPECT_TRUE(en(CNetParam::IDC_CHK_AUTO_DNS));
    ui::test::Click(p, CNetParam::IDC_CHK_AUTO_DNS);
    EXPECT_FALSE(en(CNetParam::IDC_EDIT_DNS1));
    EXPECT_FALSE(en(CNetParam::IDC_EDIT_DNS2));
    ui::test::Click(p, CNetParam::IDC_CHK_AUTO_DNS);
    EXPECT_TRUE(en(CNetParam::IDC_EDIT_DNS1));
    ui::test::Click(p, CNetParam::IDC_CHK_AUTO_DNS);  // DNS edits off again
    ui::test::Click(p, CNetParam::IDC_CHK_DHCP);      // DHCP off: everything back
    EXPECT_TRUE(en(CNetParam::IDC_EDIT_NETMASK));
    EXPECT_TRUE(en(CNetParam::IDC_EDIT_GATEWAY));
    // Auto DNS is usable only while DHCP is on.
    EXPECT_FALSE(en(CNetParam::IDC_CHK_AUTO_DNS));
    EXPECT_TRUE(en(CNetParam::IDC_EDIT_DNS1));
    EXPECT_TRUE(en(CNetParam::IDC_EDIT_DNS2));
  });
}

}  // namespace
