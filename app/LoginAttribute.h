// The log-in dialog of the device configuration: one user, password and
// port for all chosen devices, a list with each device's log-in state, and
// the way into the configuration dialog.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "compat/ui/afx.h"
#include "sdk/vmx_net_api.h"

class CLoginAttribute : public CDialog {
 public:
  enum {
    IDD = 136,
    IDC_USER = 1059,
    IDC_PASSWORD = 1060,
    IDC_PORT = 1061,
    IDC_DEVICES = 1062,
    IDC_LOGIN = 1063,
    IDC_CONFIG = 1064,
    IDR_RELOGIN_MENU = 146,
    ID_MENU_RELOGIN = 32780,
  };
  // Log-in time-outs in seconds: the run, and a relogin.
  static constexpr int kLoginTimeoutS = 3;
  static constexpr int kReloginTimeoutS = 60;
  // Each device's log-in is waited for this many times 1000 ms.
  static constexpr int kLoginWaits = 10;
  static constexpr int kReloginWaits = 60;

  explicit CLoginAttribute(CWnd* parent = nullptr);
  ~CLoginAttribute() override;

  BOOL OnInitDialog() override;
  void OnBnClickedLogin();
  void OnBnClickedConfig();
  void OnNMRClickDeviceList(NMHDR* hdr, LRESULT* result);
  void OnMenuRelogin();
  void OnClose() override;
  void OnDestroy() override;

  // The worker of a log-in run.
  static void LoginThreadProc(CLoginAttribute* dlg);
  // Sets a row's status text (any thread).
  void SetRowStatus(int row, const std::string& text);
  bool Running() const { return m_running.load(); }

  std::string m_user;
  std::string m_password;
  int m_port = 0;
  int m_reloginRow = -1;
  std::atomic<bool> m_capsAsked{false};

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  // Logs slot i in and waits for its outcome; true when it logged in.
  bool LoginSlot(int slot, const std::string& ip, int timeout_s, int waits);
  void RunLogin();
  void RunRelogin(int row);
  // Starts the worker with `body`; false when one still runs.
  bool StartWorker(std::function<void()> body);
  // Stops a run, closes every handle and empties the shared device lists.
  void Shutdown();

  CListCtrl m_list;
  std::thread m_worker;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_stop{false};
  bool m_shutDown = false;
};

// The dialog the log-in events reach (null when none is open); the pointer
// is read and cleared under g_loginDlgLock.
extern CLoginAttribute* g_loginDlg;
extern std::mutex g_loginDlgLock;

// Event callback of every log-in of the dialog: the block's user value is
// the row.
void login_event_callback(vmx_conn_cb_t* block, vmx_event_t* ev);
