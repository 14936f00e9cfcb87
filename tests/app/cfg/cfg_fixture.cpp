/*
 * Test helpers for the configuration-dialog suites: they start simulated control servers on
 * loopback addresses, load those addresses into the global device data, and drive the login and
 * attribute dialogs through a modal hook. Suite setup prepares the program files and the network
 * library, and suite teardown releases them in reverse order.
 */
#include "tests/app/cfg/cfg_fixture.h"

#include <gtest/gtest.h>

#include <mutex>

#include "app/PubData.h"
#include "compat/ui/testing.h"
#include "sdk/vmx_net_api.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;

namespace cfg_test {

namespace {
std::unique_ptr<mainwnd_test::ProgramFiles> g_files;
}

// Tries the whole set up to five times, rebuilding from scratch each time. An unreachable slot
// keeps its address but gets an empty server entry, so indices stay aligned; for example,
// {true,false,true} gives .21, .22, .23 with servers[1] null.
bool Devices::Start(const std::vector<bool>& reachable,
                    const std::function<void(int, sim::CtlDeviceIdentity&)>& tune) {
  // Addresses from 127.0.0.21 on; the first server picks the port.
  for (int attempt = 0; attempt < 5; ++attempt) {
    servers.clear();
    ips.clear();
    port = 0;
    bool ok = true;
    for (size_t i = 0; i < reachable.size() && ok; ++i) {
      const std::string ip = "127.0.0." + std::to_string(21 + i);
      ips.push_back(ip);
      if (!reachable[i]) {
        servers.emplace_back();
        continue;
      }
      sim::CtlDeviceIdentity id;
      id.serial = "KSCFG" + std::to_string(i);
      if (tune) tune(static_cast<int>(i), id);
      auto s = std::make_unique<sim::CtlServer>(id);
      // The first server binds with port 0 and chooses the port; every later server reuses it, and
      // one failure ends this attempt.
      ok = s->start(ip, port);
      if (ok && port == 0) port = s->port();
      servers.push_back(std::move(s));
    }
    if (ok) return true;
  }
  return false;
}

void ChooseDevices(const std::vector<std::string>& ips) {
  // Holds the result lock so the address list, both version lists (sized to match it) and the
  // count change together.
  std::lock_guard<std::mutex> g(g_pubData.m_resultLock);
  g_pubData.m_deviceIps = ips;
  g_pubData.m_softwareVersions.assign(ips.size(), "V2.7.3");
  g_pubData.m_hardwareVersions.assign(ips.size(), "HW1.0");
  g_pubData.m_deviceCount = static_cast<int>(ips.size());
}

void RunLoginDialog(const std::function<void(CLoginAttribute&)>& login,
                    const std::function<void(CAttributeDlg&)>& config) {
  CLoginAttribute dlg;
  bool ran = false;
  // The login dialog may open the attribute dialog modally, so one hook serves both. Any other
  // dialog is cancelled so DoModal cannot block, and unfinished dialogs are closed after their
  // callback.
  ui::test::SetModalHook([&](CDialog& d) {
    if (d.GetTemplateId() == CLoginAttribute::IDD) {
      ran = true;
      login(static_cast<CLoginAttribute&>(d));
      if (!d.HasEnded()) ui::test::CloseWindow(d);
    } else if (d.GetTemplateId() == CAttributeDlg::IDD) {
      if (config) config(static_cast<CAttributeDlg&>(d));
      if (!d.HasEnded()) ui::test::CloseWindow(d);
    } else {
      d.EndDialog(IDCANCEL);
    }
  });
  dlg.DoModal();
  // Cleared because the hook captures locals by reference.
  ui::test::SetModalHook(nullptr);
  EXPECT_TRUE(ran);
}

std::vector<std::string> Statuses(CLoginAttribute& d) {
  std::vector<std::string> out;
  // The status is column 3; shorter rows give an empty string so positions still match device
  // rows.
  for (auto& r : ui::test::State(d, CLoginAttribute::IDC_DEVICES).rows) out.push_back(r.size() > 3 ? r[3] : "");
  return out;
}

bool LoginAll(CLoginAttribute& d, int timeout_ms) {
  ui::test::Click(d, CLoginAttribute::IDC_LOGIN);
  return ui::test::PumpUntil(
      [&] { return !d.Running() && ui::test::State(d, CLoginAttribute::IDC_CONFIG).enabled; }, timeout_ms);
}

std::vector<std::vector<std::string>> Results(CAttributeDlg& d) {
  return ui::test::State(d, CAttributeDlg::IDC_RESULTS).rows;
}

bool WaitFinalRow(CAttributeDlg& d, int timeout_ms) {
  return ui::test::PumpUntil(
      [&] {
        auto rows = Results(d);
        // Done once the last row is the all-devices summary row marked complete.
        return !rows.empty() && rows.back().size() > 1 && rows.back()[0] == "所有设备" &&
               rows.back()[1] == "操作完成";
      },
      timeout_ms);
}

HTREEITEM FindItem(CAttributeDlg& d, const std::string& text) {
  auto* tree = static_cast<CTreeCtrl*>(d.GetDlgItem(CAttributeDlg::IDC_TREE));
  // Depth-first, pre-order search over siblings and children that returns the first item whose
  // text matches.
  std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM item) -> HTREEITEM {
    for (; item; item = tree->GetNextSiblingItem(item)) {
      if (tree->GetItemText(item) == text) return item;
      if (HTREEITEM found = walk(tree->GetChildItem(item))) return found;
    }
    return nullptr;
  };
  return walk(tree->GetRootItem());
}

void SetUpSuite(int language) {
  mainwnd_test::InitOffscreenGui();
  g_files = std::make_unique<mainwnd_test::ProgramFiles>();
  g_files->Prepare(language);
  vmx_net_init();
}

void TearDownSuite() {
  vmx_net_uninit();
  g_files.reset();
}

}  // namespace cfg_test
