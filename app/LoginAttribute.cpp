/*
 * Runs the device log-ins of the configuration dialog on a single worker thread. OnBnClickedLogin
 * reads user, password and port and starts RunLogin, which logs each listed device into the slot
 * of its row through LoginSlot, writes the row's status and, on the first success, sends that
 * device the capability request whose answer caps_callback copies into g_pubData.
 * login_event_callback, run on library threads, stores each slot's outcome in
 * g_pubData.m_loginEvents and updates the row while g_loginDlg points at a dialog. The handles in
 * g_pubData.m_loginHandles are changed under m_handleLock, and Shutdown stops the worker and
 * closes all of them.
 */
#include "app/LoginAttribute.h"

#include <algorithm>
#include <cstring>

#include "app/AttributeDlg.h"
#include "app/PubData.h"
#include "app/Settings.h"

CLoginAttribute* g_loginDlg = nullptr;
std::mutex g_loginDlgLock;

namespace {

constexpr int kStatusColumn = 3;
constexpr DWORD kWaitSliceMs = 50;

// Answer of the capability request, on the log-in worker (the request waits
// for it there, with the handle table locked).
void caps_callback(vmx_cb_t* block, vmx_event_t* ev) {
  (void)block;
  // An error or missing event keeps the previous capabilities. Otherwise the record is zeroed
  // first, so a short answer leaves the rest zero, and the copy is capped at the record's size,
  // e.g. a 10-byte answer fills only the first 10 bytes.
  if (!ev || ev->err != 0) return;
  std::memset(&g_pubData.m_capabilities, 0, sizeof g_pubData.m_capabilities);
  if (ev->data && ev->size > 0)
    std::memcpy(&g_pubData.m_capabilities, ev->data,
                std::min(sizeof g_pubData.m_capabilities, static_cast<size_t>(ev->size)));
}

// A box from a worker is shown by the GUI thread; the worker goes on.
void BoxLater(const char* text) {
  // Only the pointer is captured, so the text must stay valid until the GUI thread shows the box.
  compat::ui::RunOnGuiThread([text] { AfxMessageBox(text); });
}

// Width of a control in stated pixels.
int StatedWidth(CDialog& dlg, CWnd& control) {
  // The rectangle is converted to client coordinates; only its width is used.
  CRect r;
  control.GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  return r.Width();
}

}  // namespace

void login_event_callback(vmx_conn_cb_t* block, vmx_event_t* ev) {
  if (!block || !ev) return;
  // The user value is the row number carried as a pointer; a row outside 0 to kMaxConfigDevices -
  // 1 is ignored.
  const intptr_t row = reinterpret_cast<intptr_t>(block->user);
  if (row < 0 || row >= kMaxConfigDevices) return;
  std::atomic<int>& outcome = g_pubData.m_loginEvents[row];
  const char* status = nullptr;
  // A successful open marks the slot logged in and writes the success text. A failed open marks it
  // failed without a text, because LoginSlot's caller writes the failure. A close marks it failed
  // and writes the offline text. The alarm event changes nothing, and any other event marks the
  // slot failed.
  switch (ev->id) {
    case VMX_EVENT_OPEN:
      if (ev->err == 0) {
        outcome.store(kLoginOk);
        status = kTextSuccess;
      } else {
        outcome.store(kLoginFailed);
      }
      break;
    case VMX_EVENT_CLOSE:
      outcome.store(kLoginFailed);
      status = kTextOffline;
      break;
    case kIdAlarmSubmit:
      break;
    default:
      outcome.store(kLoginFailed);
      break;
  }
  if (!status) return;
  // The lock keeps Shutdown from clearing g_loginDlg while this call uses it.
  std::lock_guard<std::mutex> g(g_loginDlgLock);
  if (g_loginDlg) g_loginDlg->SetRowStatus(static_cast<int>(row), status);
}

CLoginAttribute::CLoginAttribute(CWnd* parent) : CDialog(IDD, parent) {
  DefineDialog("设备登录", 600, 420);
  DefineControl(Ctl::Static, -1, "用户名", 12, 16, 56, 22);
  DefineControl(Ctl::Edit, IDC_USER, "", 70, 12, 120, 26);
  DefineControl(Ctl::Static, -1, "密码", 206, 16, 44, 22);
  DefineControl(Ctl::Edit, IDC_PASSWORD, "", 252, 12, 120, 26, kPassword);
  DefineControl(Ctl::Static, -1, "端口", 388, 16, 44, 22);
  DefineControl(Ctl::Edit, IDC_PORT, "", 434, 12, 80, 26);
  DefineControl(Ctl::List, IDC_DEVICES, "", 12, 50, 576, 314, kNoSortHeader);
  DefineControl(Ctl::PushButton, IDC_LOGIN, "登录", 398, 376, 90, 30);
  DefineControl(Ctl::PushButton, IDC_CONFIG, "配置", 498, 376, 90, 30);
  MapCommand(IDC_LOGIN, &CLoginAttribute::OnBnClickedLogin);
  MapCommand(IDC_CONFIG, &CLoginAttribute::OnBnClickedConfig);
  MapNotify(IDC_DEVICES, NM_RCLICK, &CLoginAttribute::OnNMRClickDeviceList);
  MapCommand(ID_MENU_RELOGIN, &CLoginAttribute::OnMenuRelogin);
  // The pointer is published under the same lock that Shutdown clears it under.
  std::lock_guard<std::mutex> g(g_loginDlgLock);
  g_loginDlg = this;
}

CLoginAttribute::~CLoginAttribute() {
  // Shutdown returns at once when OnClose or OnDestroy has already run it.
  Shutdown();
}

void CLoginAttribute::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_DEVICES, m_list);
}

BOOL CLoginAttribute::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_USER, "admin");
  SetDlgItemText(IDC_PASSWORD, DefaultDevicePassword());
  SetDlgItemText(IDC_PORT, "8080");
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                          LVS_EX_TWOCLICKACTIVATE);
  // Four equal columns share the list's width less 3 pixels, e.g. a list 576 pixels wide gives
  // columns of (576 - 3) / 4 = 143.
  const int width = (StatedWidth(*this, m_list) - 3) / 4;
  const char* headings[] = {"设备IP", "软件版本", "硬件版本", "登录状态"};
  for (int c = 0; c < 4; ++c) m_list.InsertColumn(c, headings[c], LVCFMT_CENTER, width);
  CPub_Data& d = g_pubData;
  std::lock_guard<std::mutex> g(d.m_resultLock);
  // Rows are bounded by both the count and the address list; a version column is filled only when
  // its list is long enough.
  for (int i = 0; i < d.m_deviceCount && i < static_cast<int>(d.m_deviceIps.size()); ++i) {
    int row = m_list.InsertItem(i, d.m_deviceIps[i]);
    if (i < static_cast<int>(d.m_softwareVersions.size())) m_list.SetItemText(row, 1, d.m_softwareVersions[i]);
    if (i < static_cast<int>(d.m_hardwareVersions.size())) m_list.SetItemText(row, 2, d.m_hardwareVersions[i]);
  }
  // Config stays disabled until a log-in run has ended, when RunLogin enables it.
  GetDlgItem(IDC_CONFIG)->EnableWindow(FALSE);
  return TRUE;
}

void CLoginAttribute::SetRowStatus(int row, const std::string& text) { m_list.SetItemText(row, kStatusColumn, text); }

void CLoginAttribute::OnBnClickedLogin() {
  if (Running()) return;
  m_user = GetDlgItemText(IDC_USER);
  m_password = GetDlgItemText(IDC_PASSWORD);
  m_port = static_cast<int>(GetDlgItemInt(IDC_PORT));
  // Port 0 or below is refused; a larger value is later cut to 16 bits, e.g. 70000 is sent as
  // 4464.
  if (m_user.empty() || m_password.empty() || m_port <= 0) {
    MessageBox("请检查用户名、密码及端口......");
    return;
  }
  StartWorker([this] { LoginThreadProc(this); });
}

bool CLoginAttribute::StartWorker(std::function<void()> body) {
  // The request is refused while a run is going or after Shutdown. m_running is set before the
  // thread starts, so a second click made during startup is already refused.
  if (m_running.load() || m_shutDown) return false;
  // The previous thread has finished its body, so this join only reaps it.
  if (m_worker.joinable()) m_worker.join();  // the last run has ended
  m_stop.store(false);
  m_running.store(true);
  m_worker = std::thread([this, body = std::move(body)] {
    // m_running is cleared after the body, so Running() stays true for the whole run.
    body();
    m_running.store(false);
  });
  return true;
}

void CLoginAttribute::LoginThreadProc(CLoginAttribute* dlg) { dlg->RunLogin(); }

bool CLoginAttribute::LoginSlot(int slot, const std::string& ip, int timeout_s, int waits) {
  CPub_Data& d = g_pubData;
  std::atomic<int>& outcome = d.m_loginEvents[slot];
  vmx_conn_t* handle = nullptr;
  {
    std::lock_guard<std::mutex> g(d.m_handleLock);
    // This test is made under the handle lock, and Shutdown sets m_stop before it takes that lock
    // to close the handles, so no new handle is opened after Shutdown's first pass.
    if (m_stop.load()) return false;
    d.CloseSlotLocked(slot);
    // Pending is stored after the old handle is closed, so the wait below starts from pending,
    // whatever the closed handle left behind.
    outcome.store(kLoginPending);
    vmx_conn_cb_t block{reinterpret_cast<void*>(static_cast<intptr_t>(slot)), login_event_callback};
    // The device takes the password in its log-in message as it is.
    handle = jcu_net_login(&block, m_user.c_str(), m_password.c_str(), ip.c_str(),
                           static_cast<uint16_t>(m_port & 0xFFFF), timeout_s);
    d.m_loginHandles[slot] = handle;
  }
  if (handle) {
    // The wait lasts at most `waits` seconds in 50 ms slices and ends early when the outcome
    // changes or a stop is asked, e.g. kLoginWaits 10 means at most 10 s, checked 20 times a
    // second.
    for (int n = 0; n < waits && outcome.load() == kLoginPending && !m_stop.load(); ++n)
      for (DWORD t = 0; t < 1000 && outcome.load() == kLoginPending && !m_stop.load(); t += kWaitSliceMs)
        Sleep(kWaitSliceMs);
  }
  std::lock_guard<std::mutex> g(d.m_handleLock);
  // A slot whose handle is gone, or whose outcome is anything but logged in (still pending after
  // the wait, failed or closed), is closed and counts as a failure.
  if (!d.m_loginHandles[slot] || outcome.load() != kLoginOk) {
    d.CloseSlotLocked(slot);
    return false;
  }
  return true;
}

void CLoginAttribute::RunLogin() {
  CPub_Data& d = g_pubData;
  GetDlgItem(IDC_LOGIN)->EnableWindow(FALSE);
  std::vector<std::string> ips;
  {
    std::lock_guard<std::mutex> g(d.m_resultLock);
    // The address list is copied under its lock, so the loop works on a snapshot.
    ips = d.m_deviceIps;
  }
  d.m_loginCount.store(0);
  const int n = std::min(static_cast<int>(ips.size()), kMaxConfigDevices);
  for (int i = 0; i < n && !m_stop.load(); ++i) {
    if (!LoginSlot(i, ips[i], kLoginTimeoutS, kLoginWaits)) {
      SetRowStatus(i, kTextFailure);
    } else {
      SetRowStatus(i, kTextSuccess);
      // The capability request goes out only once until Shutdown, to the first device that logs
      // in; m_currentDevice records which device that was.
      if (!m_capsAsked.load()) {
        bool asked = false;
        {
          // The handle and outcome are checked again under the lock, because the slot can be
          // closed between LoginSlot's return and here.
          std::lock_guard<std::mutex> g(d.m_handleLock);
          vmx_conn_t* h = d.m_loginHandles[i];
          if (h && d.m_loginEvents[i].load() == kLoginOk) {
            vmx_cb_t block{1, nullptr, caps_callback};
            msg_eng_send2(h, kIdCapabilities, kSetPost, nullptr, 0, &block);
            asked = true;
          }
        }
        // When the request cannot be sent, a box is queued and the run goes on; m_capsAsked is
        // still set, so no later device is asked.
        if (!asked) BoxLater(kTextReadFailed);
        d.m_currentDevice.store(i);
        m_capsAsked.store(true);
      }
    }
    // Every attempt is counted, successful or not; OnBnClickedConfig looks only at that many
    // slots.
    d.m_loginCount.fetch_add(1);
  }
  GetDlgItem(IDC_CONFIG)->EnableWindow(TRUE);
  GetDlgItem(IDC_LOGIN)->EnableWindow(TRUE);
}

void CLoginAttribute::RunRelogin(int row) {
  GetDlgItem(IDC_LOGIN)->EnableWindow(FALSE);
  const std::string ip = m_list.GetItemText(row, 0);
  // A relogin uses the row as its slot, with the longer time-out and wait.
  SetRowStatus(row, LoginSlot(row, ip, kReloginTimeoutS, kReloginWaits) ? kTextSuccess : kTextFailure);
  GetDlgItem(IDC_LOGIN)->EnableWindow(TRUE);
}

void CLoginAttribute::OnBnClickedConfig() {
  CPub_Data& d = g_pubData;
  bool any = false;
  {
    std::lock_guard<std::mutex> g(d.m_handleLock);
    const int count = std::min(d.m_loginCount.load(), kMaxConfigDevices);
    // The configuration dialog opens only while at least one attempted slot still holds a handle.
    for (int i = 0; i < count && !any; ++i) any = d.m_loginHandles[i] != nullptr;
  }
  if (!any) return;
  CAttributeDlg dlg(this);
  dlg.DoModal();
}

void CLoginAttribute::OnNMRClickDeviceList(NMHDR* hdr, LRESULT* result) {
  if (result) *result = 0;
  const int row = reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem;
  if (row < 0) return;
  // A row that already shows success gets no menu.
  if (m_list.GetItemText(row, kStatusColumn) == kTextSuccess) return;
  if (Running()) return;  // one run at a time
  // A relogin requires that the capability request has already been sent.
  if (!m_capsAsked.load()) {
    MessageBox("没有获取到设备能力集，不能执行重新登录操作！");
    return;
  }
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_MENU_RELOGIN, "重新登录");
  // The row is kept for OnMenuRelogin, which checks it again before use.
  m_reloginRow = row;
  CPoint p;
  GetCursorPos(&p);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, p.x, p.y, this);
  menu.DestroyMenu();
}

void CLoginAttribute::OnMenuRelogin() {
  // The row must also be below kMaxConfigDevices, because it is used as a slot index.
  if (m_reloginRow < 0 || m_reloginRow >= std::min(m_list.GetItemCount(), kMaxConfigDevices)) return;
  const int row = m_reloginRow;
  StartWorker([this, row] { RunRelogin(row); });
}

void CLoginAttribute::Shutdown() {
  if (m_shutDown) return;
  m_shutDown = true;
  CPub_Data& d = g_pubData;
  // The stop flag is set first, so the worker's wait loops and its next LoginSlot call end within
  // one 50 ms slice.
  m_stop.store(true);
  {
    std::lock_guard<std::mutex> g(d.m_handleLock);
    for (int i = 0; i < kMaxConfigDevices; ++i) d.CloseSlotLocked(i);
  }
  // The worker never waits for this thread, and finds its handles closed.
  if (m_worker.joinable()) m_worker.join();
  {
    // A second pass after the join closes any handle the worker left open, and the count is reset,
    // so Config finds nothing to open.
    std::lock_guard<std::mutex> g(d.m_handleLock);
    for (int i = 0; i < kMaxConfigDevices; ++i) d.CloseSlotLocked(i);
    d.m_loginCount.store(0);
  }
  {
    std::lock_guard<std::mutex> g(g_loginDlgLock);
    // Only this dialog's own registration is cleared, never a newer dialog's.
    if (g_loginDlg == this) g_loginDlg = nullptr;
  }
  {
    // The shared device lists are emptied, so the next dialog starts with none.
    std::lock_guard<std::mutex> g(d.m_resultLock);
    d.m_deviceCount = 0;
    d.m_deviceIps.clear();
    d.m_softwareVersions.clear();
    d.m_hardwareVersions.clear();
  }
  m_capsAsked.store(false);
}

void CLoginAttribute::OnClose() {
  Shutdown();
  CDialog::OnClose();
}

void CLoginAttribute::OnDestroy() { Shutdown(); }
