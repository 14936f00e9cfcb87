// Simulated devices for the configuration dialogs: control servers on
// loopback addresses 127.0.0.x that share one port, as the log-in dialog
// uses one port for all devices, and a run of the log-in dialog with a
// script per dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AttributeDlg.h"
#include "app/LoginAttribute.h"
#include "sim/ctl_server.h"

namespace cfg_test {

// The bound of a wait for what the program does after a device answered:
// wide, it only catches a hang.
inline constexpr int kHangMs = 60000;

struct Devices {
  // Null where the address has no device (unreachable).
  std::vector<std::unique_ptr<sim::CtlServer>> servers;
  std::vector<std::string> ips;
  uint16_t port = 0;

  // `reachable[i]` false leaves address i without a server; `tune` may
  // change each identity before its server starts.
  bool Start(const std::vector<bool>& reachable,
             const std::function<void(int, sim::CtlDeviceIdentity&)>& tune = nullptr);
  sim::CtlServer& operator[](size_t i) { return *servers[i]; }
};

// Fills the device lists of the shared state as the configuration command
// does.
void ChooseDevices(const std::vector<std::string>& ips);

// Runs the log-in dialog modally; `login` runs once it shows, `config` for
// every configuration dialog it opens (which the script must end).
void RunLoginDialog(const std::function<void(CLoginAttribute&)>& login,
                    const std::function<void(CAttributeDlg&)>& config = nullptr);

// Presses "登录" and waits for the run to end; false when it did not.
bool LoginAll(CLoginAttribute& d, int timeout_ms = 20000);
// Status column of the log-in list.
std::vector<std::string> Statuses(CLoginAttribute& d);
// Rows of the result list.
std::vector<std::vector<std::string>> Results(CAttributeDlg& d);
// Waits until the result list ends with the final row.
bool WaitFinalRow(CAttributeDlg& d, int timeout_ms = kHangMs);
// A tree item by its text.
HTREEITEM FindItem(CAttributeDlg& d, const std::string& text);

// SDK start for the suite and the program files (Chinese or English).
void SetUpSuite(int language = 0);
void TearDownSuite();

}  // namespace cfg_test
