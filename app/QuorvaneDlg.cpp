/*
 * Drives the main window: it searches the network for devices through the sadp_ search library,
 * shows what they answer in the device list, and starts batch jobs on the selected rows. A search
 * opens a query for kWindowMs; when it ends with devices found, a status query follows, and its
 * timer opens the P2P and manufacturing queries, each of whose timers writes its column into the
 * list. Entries added to the shared device table reach the list through SyncDeviceRows, under the
 * table lock, on WM_DEVICE_ROWS and on each timer. Clicked rows are kept as indexes in
 * g_SelectList, which the upgrade, parameter, DHCP, IP and crop commands read. Upgrade and
 * parameter jobs take task slots and run on worker threads whose row messages update the job list,
 * while DHCP, IP change and manufacturing write-back send their requests one by one from the
 * window thread.
 */
#include "app/QuorvaneDlg.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/AppLog.h"
#include "app/CropCfgDlg.h"
#include "app/CrashLog.h"
#include "app/ManuCfgDlg.h"
#include "app/JobWorker.h"
#include "app/LoginAttribute.h"
#include "app/ModelTable.h"
#include "app/OptionObject.h"
#include "app/P2PConfig.h"
#include "app/PubData.h"
#include "app/Settings.h"
#include "app/TaskSlot.h"
#include "app/UserInfoDlg.h"
#include "app/UpgradeFileDlg.h"
#include "sdk/vmx_net_api.h"

// ---- process-wide state ----------------------------------------------------

int g_SelectList[kMaxDevices];
// Number of valid entries at the front of g_SelectList; it is reset to 0 wherever the device
// list's rows are removed, since the stored indexes would then point at other rows.
int g_SelectCount = 0;
// Job log-in as zero-terminated fixed buffers filled through CopyField, so at most 31 characters
// each; InitDeviceList sets them to admin and the default device password.
char JobUser[32];
char JobPassword[32];
// Set by the constructor; the destructor clears it only while it still names this window.
CQuorvaneDlg* g_pMainDlg = nullptr;
// The two list controls, for code outside this class; both are null again after the window is
// destroyed.
CListCtrl* g_pDevList = nullptr;
CListCtrl* g_pTaskList = nullptr;

namespace {

// Hooks set through quorvane_test: with an exit hook Fail no longer ends the process, a starter
// replaces loading and initialising the search library, and the two numbers shorten the waits.
std::function<void(int)> g_exit_hook;
// Pause between attempts to start the search library.
int g_retry_delay_ms = 1000;
std::function<void()> g_ui_timer_hook;
std::function<int()> g_library_starter;
// How long QueryManufCfgOnce waits for an answer, checked in 50 ms steps: 2000 gives 40 checks.
int g_manuf_query_budget_ms = 2000;

// StartSearchLibrary tries this many times; with the default delay a library that keeps failing
// costs two pauses, about two seconds, before the window gives up.
constexpr int kLibraryStartTries = 3;
// Each query phase (search, status, P2P, manufacturing) collects answers for this long before its
// timer closes or reads it.
constexpr UINT kWindowMs = 3000;
// Period of the timer that keeps the clear buttons matched to the job state.
constexpr UINT kUiTimerMs = 1000;

// Text of the loaded language file for a section and key.
std::string Lang(const char* section, const char* key) { return g_optionObject.GetString(section, key); }

// Zero-fills the field, then copies at most size - 1 bytes, so the result ends in a zero: a
// 40-character name in a 32-byte field keeps its first 31 characters. size must be at least 1.
void CopyField(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

namespace quorvane_test {
void SetExitHook(std::function<void(int)> hook) { g_exit_hook = std::move(hook); }
void SetLibraryRetryDelayMs(int ms) { g_retry_delay_ms = ms; }
void SetUiTimerHook(std::function<void()> hook) { g_ui_timer_hook = std::move(hook); }
void SetLibraryStarter(std::function<int()> start) { g_library_starter = std::move(start); }
void SetManufQueryBudgetMs(int ms) { g_manuf_query_budget_ms = ms; }
}  // namespace quorvane_test

// ---- About box ---------------------------------------------------------------

CAboutDlg::CAboutDlg() : CDialog(100) {
  DefineDialog("About", 360, 130);
  DefineControl(Ctl::Static, 1087, "", 20, 20, 320, 22);
  DefineControl(Ctl::Static, 1086, "", 20, 48, 320, 22);
  DefineControl(Ctl::PushButton, IDOK, "OK", 260, 88, 80, 26, kDefault);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::string caption = Lang("MainWnd", "Caption");
  SetWindowText("About " + caption);
  // Title and version line both come from the language file's caption, so the box follows the
  // chosen language.
  SetDlgItemText(1087, caption + " v " + kProgramVersion);
  SetDlgItemText(1086, "Device search and batch jobs for network video devices.");
  return TRUE;
}

// ---- construction --------------------------------------------------------------

CQuorvaneDlg::CQuorvaneDlg(CWnd* parent) : CDialog(102, parent) {
  // Lays out the window's controls; the geometry here is all there is of the layout.
  DefineDialog("", 1100, 700);
  DefineControl(Ctl::GroupBox, IDC_GRP_DEVICES, "", 10, 6, 1080, 424);
  DefineControl(Ctl::List, IDC_LIST_DEVICES, "", 20, 26, 1060, 352);
  DefineControl(Ctl::PushButton, IDC_BTN_SEARCH, "", 20, 388, 110, 28);
  DefineControl(Ctl::CheckBox, IDC_CHK_MODE_DEFAULT, "GEN", 140, 391, 60, 22);
  DefineControl(Ctl::CheckBox, IDC_CHK_MODE_ALT, "AX", 204, 391, 56, 22);
  DefineControl(Ctl::Static, IDC_STATIC_SEARCH, "", 270, 393, 400, 22);
  DefineControl(Ctl::PushButton, IDC_BTN_TEMP_DHCP, "", 680, 388, 130, 28);
  DefineControl(Ctl::PushButton, IDC_BTN_SPECIFY_UPGRADE, "", 818, 388, 130, 28);
  DefineControl(Ctl::Edit, IDC_EDIT_ACCESS_CODE, "", 956, 390, 124, 24, kPassword);
  // The auto-search box and the label below the access-code edit start hidden and disabled.
  DefineControl(Ctl::CheckBox, IDC_CHK_AUTO_SEARCH, "", 20, 420, 20, 8, kHidden | kDisabled);
  DefineControl(Ctl::Static, -1, "", 956, 416, 124, 10, kHidden | kDisabled);
  DefineControl(Ctl::GroupBox, IDC_GRP_JOBS, "", 10, 436, 1080, 256);
  DefineControl(Ctl::List, IDC_LIST_JOBS, "", 20, 456, 1060, 190, kNoSortHeader);
  DefineControl(Ctl::PushButton, IDC_BTN_CLEAR_FINISHED, "", 20, 654, 140, 28);
  DefineControl(Ctl::PushButton, IDC_BTN_CLEAR_FAILED, "", 170, 654, 140, 28);
  DefineControl(Ctl::Static, IDC_STATIC_JOBS, "", 320, 658, 600, 22);

  // Messages posted from other threads carry device-row generations or job-row notes; five of the
  // ID_MENU_ commands come from the context menu built in OnNMRClickDeviceList.
  MapMessage(WM_CHECK_LIST_FOCUS, &CQuorvaneDlg::OnCheckListFocus);
  MapMessage(WM_DEVICE_ROWS, &CQuorvaneDlg::OnDeviceRows);
  MapMessage(WM_INSERT_STATUS_ROW, &CQuorvaneDlg::OnInsertStatusRow);
  MapMessage(WM_UPDATE_STATUS_ROW, &CQuorvaneDlg::OnUpdateStatusRow);
  MapMessage(WM_STATUS_ROW_TEXT, &CQuorvaneDlg::OnStatusRowText);
  MapCommand(IDC_BTN_CLEAR_FINISHED, &CQuorvaneDlg::OnBnClickedClearFinishState);
  MapCommand(IDC_BTN_CLEAR_FAILED, &CQuorvaneDlg::OnBnClickedClearErrorState);
  MapCommand(IDC_CHK_AUTO_SEARCH, &CQuorvaneDlg::OnBnClickedAutoSearch);
  MapCommand(IDC_BTN_SEARCH, &CQuorvaneDlg::OnBnClickedBeginSearch);
  MapCommand(IDC_CMD_STOP_SEARCH, &CQuorvaneDlg::OnBnClickedStopSearch);
  MapCommand(IDC_BTN_SPECIFY_UPGRADE, &CQuorvaneDlg::OnBnClickedSpecifyUpgrade);
  MapCommand(IDC_CHK_MODE_DEFAULT, &CQuorvaneDlg::OnBnClickedModeDefault);
  MapCommand(IDC_CHK_MODE_ALT, &CQuorvaneDlg::OnBnClickedModeAlt);
  MapCommand(IDC_CMD_UPGRADE, &CQuorvaneDlg::OnBnClickedUpgrade);
  MapCommand(IDC_BTN_TEMP_DHCP, &CQuorvaneDlg::OnBnClickedTempDHCP);
  MapNotify(IDC_LIST_DEVICES, NM_CLICK, &CQuorvaneDlg::OnNMClickDeviceList);
  MapNotify(IDC_LIST_DEVICES, NM_RCLICK, &CQuorvaneDlg::OnNMRClickDeviceList);
  MapNotify(IDC_LIST_DEVICES, HDN_ITEMCLICK, &CQuorvaneDlg::OnHdnItemclickDeviceList);
  MapNotify(IDC_LIST_DEVICES, NM_DBLCLK, &CQuorvaneDlg::OnNMDblclkDeviceList);
  MapCommand(ID_MENU_UPGRADE, &CQuorvaneDlg::OnMenuUpgrade);
  MapCommand(ID_MENU_BATCH_MOD_IP, &CQuorvaneDlg::OnMenuBatchModIP);
  MapCommand(ID_MENU_CROP_CFG, &CQuorvaneDlg::OnMenuCropCfg);
  MapCommand(ID_MENU_PARAM_EXPORT, &CQuorvaneDlg::OnMenuParamExport);
  MapCommand(ID_MENU_PARAM_IMPORT, &CQuorvaneDlg::OnMenuParamImport);
  MapCommand(ID_MENU_P2P_CONFIG, &CQuorvaneDlg::OnMenuP2PConfig);
  MapCommand(ID_MENU_DEV_CONFIG, &CQuorvaneDlg::OnMenuBatchParam);

  // Paired with log_uninit in the destructor.
  log_set_default();
  log_init();

  m_hIcon = compat::ui::LoadIcon(128);

  // Starts from empty shared state: no task slots in use, no devices, no selection, no cached
  // manufacturing record, no answered flag and a blank job log-in.
  ResetTaskSlots();
  TheDeviceTable().Clear();
  std::memset(g_SelectList, 0, sizeof g_SelectList);
  std::memset(CachedManufCfg, 0, sizeof CachedManufCfg);
  ManufQueryAnswered.store(0);
  g_SelectCount = 0;
  std::memset(JobUser, 0, sizeof JobUser);
  std::memset(JobPassword, 0, sizeof JobPassword);
  g_pDevList = &m_DevList;
  g_pTaskList = &m_TaskList;
  // Search and status queries report to this window as a DeviceRowSink; the one-off manufacturing
  // query has its own callback and the m_ManufOnce record, so its answers go to that waiter alone.
  m_QueryCb.user = static_cast<DeviceRowSink*>(this);
  m_QueryCb.cb = query_callback_fun;
  m_ManufOnceCb.user = &m_ManufOnce;
  m_ManufOnceCb.cb = manuf_once_query_callback;
  g_pMainDlg = this;
  SetJobWindow(this);
}

CQuorvaneDlg::~CQuorvaneDlg() {
  SetJobWindow(nullptr);
  // Cleans up when the library or SDK was started but OnDestroy has not run; its m_bDestroyed flag
  // keeps the work from being done twice.
  if (!m_bDestroyed && (m_bLibStarted || m_bSdkStarted)) OnDestroy();
  if (g_pMainDlg == this) g_pMainDlg = nullptr;
  g_pDevList = nullptr;
  g_pTaskList = nullptr;
  log_uninit();
}

void CQuorvaneDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_LIST_DEVICES, m_DevList);
  DDX_Control(dx, IDC_LIST_JOBS, m_TaskList);
  DDX_Control(dx, IDC_CHK_AUTO_SEARCH, m_AutoSearch);
}

// OnDestroy runs after the modal loop even when the framework did not call it, so the search
// library and SDK are stopped by the time DoModal returns.
INT_PTR CQuorvaneDlg::DoModal() {
  INT_PTR r = CDialog::DoModal();
  if (!m_bDestroyed) OnDestroy();
  return r;
}

// Shows the text, then ends the process with -1; with a test exit hook set, the hook gets -1 and
// only the dialog ends, so every caller returns at once after calling it.
void CQuorvaneDlg::Fail(const std::string& text) {
  MessageBox(text, "", MB_OK);
  if (g_exit_hook) {
    g_exit_hook(-1);
    EndDialog(-1);
    return;
  }
  std::exit(-1);
}

BOOL CQuorvaneDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  AppendSystemMenu(IDM_ABOUTBOX, "About...");
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  // The model table is read first; without it nothing else is set up.
  if (LoadModelTable() != 0) {
    ZK_LOG(LOG_ERR, "Can't read config file %s\n", "depends.dll");
    Fail(std::string("找不到依赖文件 ") + "depends.dll");
    return FALSE;
  }
  InitCaptions();
  InstallCrashLogger();
  // Columns and default job log-in exist before any query can deliver rows.
  InitDeviceList();

  // The SDK starts before the search library; m_bSdkStarted is set only after success, so
  // OnDestroy calls vmx_net_uninit only for a started SDK.
  if (vmx_net_init() != 0) {
    ZK_LOG(LOG_ERR, "jcu_net_init err\n");
    Fail(Lang("PromptMsg", "InitVavarFailed"));
    return FALSE;
  }
  m_bSdkStarted = true;
  // With the library not yet started this always runs the start attempts, in the mode held in
  // m_nSearchMode.
  if (StartSearchLibrary(m_nSearchMode) != 0) {
    Fail(Lang("PromptMsg", "InitVavarFailed"));
    return FALSE;
  }
  // The UI timer starts only after both libraries came up.
  SetTimer(kTimerUi, kUiTimerMs);
  return TRUE;
}

void CQuorvaneDlg::InitCaptions() {
  SetWindowText(Lang("MainWnd", "Caption") + " V" + kProgramVersion);
  SetDlgItemText(IDC_BTN_TEMP_DHCP, Lang("MainWnd", "TempDHCP"));
  SetDlgItemText(IDC_BTN_SEARCH, Lang("MainWnd", "BeginSearch"));
  SetDlgItemText(IDC_BTN_SPECIFY_UPGRADE, Lang("MainWnd", "SpecifyUpgrade"));
  SetDlgItemText(IDC_BTN_CLEAR_FINISHED, Lang("MainWnd", "ClearFinishState"));
  SetDlgItemText(IDC_BTN_CLEAR_FAILED, Lang("MainWnd", "ClearErrorState"));
}

void CQuorvaneDlg::InitDeviceList() {
  const DWORD ex = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_TWOCLICKACTIVATE;
  m_DevList.SetExtendedStyle(m_DevList.GetExtendedStyle() | ex);
  m_TaskList.SetExtendedStyle(m_TaskList.GetExtendedStyle() | ex);
  struct Col {
    const char* key;
    int width;
  };
  // Ten device columns by index: 0 serial, later replaced by a P2P id; 2 and 3 versions; 4
  // address; 6 a fixed DHCP title; 8 run time; 9 resource limit. Other methods read and write
  // these columns by number.
  static const Col kDevCols[] = {{"SerialNO", 140}, {"DevType", 80}, {"DevVersion", 80}, {"HardwareVer", 80},
                                 {"DevIP", 120},    {"DevMac", 130}, {nullptr, 50},      {"NetMask", 120},
                                 {"RunTime", 150},  {"ResLimit", 80}};
  for (int i = 0; i < 10; ++i)
    m_DevList.InsertColumn(i, kDevCols[i].key ? Lang("MainWnd", kDevCols[i].key) : std::string("DHCP"), LVCFMT_LEFT,
                           kDevCols[i].width);
  // Job columns: 2 holds the progress text and 3 the state text that ClearJobRows compares.
  static const Col kJobCols[] = {{"DevID", 150}, {"DevIP", 120}, {"UpgradeProgress", 60}, {"UpgradeState", 200}};
  for (int i = 0; i < 4; ++i) m_TaskList.InsertColumn(i, Lang("MainWnd", kJobCols[i].key), LVCFMT_LEFT, kJobCols[i].width);

  // The default job log-in, used until a dialog replaces it.
  CopyField(JobUser, sizeof JobUser, "admin");
  CopyField(JobPassword, sizeof JobPassword, DefaultDevicePassword());
  // Shows m_nSearchMode in the two mode boxes, which OnBnClickedBeginSearch reads back.
  CheckDlgButton(IDC_CHK_MODE_DEFAULT, m_nSearchMode == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_CHK_MODE_ALT, m_nSearchMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  UpdateData(FALSE);
}

// ---- destruction ----------------------------------------------------------------

void CQuorvaneDlg::OnDestroy() {
  // Runs once, whether reached from the framework, DoModal or the destructor.
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  ZK_LOG(LOG_INFO, "ZK Destroy Start...\n");
  KillTimer(kTimerUi);
  // Queries are closed and the search library stopped before the SDK is shut down.
  StopSearchQueries();
  if (m_bSdkStarted) vmx_net_uninit();
  m_bSdkStarted = false;
  // The library sends nothing more: exports still under way are abandoned.
  DropAbandonedExports();
  ZK_LOG(LOG_INFO, "ZK Destroy NetLib Finish\n");
  ZK_LOG(LOG_INFO, "ZK Destroy Finish!!!\n");
}

void CQuorvaneDlg::OnClose() {
  // While any job runs the operator is asked first; Cancel keeps the window and the jobs going.
  if (AnyJobRunning()) {
    if (MessageBox(Lang("PromptMsg", "AskQuit"), Lang("PromptMsg", "Warning"), MB_OKCANCEL | MB_ICONEXCLAMATION) !=
        IDOK)
      return;
    ZK_LOG(LOG_WARN, "Close: Upgrading and force exit!!\n");
  }
  ZK_LOG(LOG_INFO, "OnClose OK...\n");
  CDialog::OnClose();
}

BOOL CQuorvaneDlg::PreTranslateMessage(MSG* msg) {
  // Neither Esc nor Enter closes the main window.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

void CQuorvaneDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // Accepts IDM_ABOUTBOX and the 15 ids above it in one compare: for an id just below IDM_ABOUTBOX
  // the subtraction wraps to a large 16-bit number. IDM_ABOUTBOX + 3 gives 3 and shows the box.
  if (static_cast<uint16_t>(id - IDM_ABOUTBOX) < 16) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  CDialog::OnSysCommand(id, lParam);
}

LRESULT CQuorvaneDlg::OnCheckListFocus(WPARAM, LPARAM) {
  CWnd* focus = GetFocus();
  // Sets m_bListFocus when the device list has the focus; nothing here clears it again.
  if (focus != nullptr && focus->GetDlgCtrlID() == IDC_LIST_DEVICES) m_bListFocus = true;
  return 0;
}

// ---- timers ---------------------------------------------------------------------

void CQuorvaneDlg::UpdateClearButtons() {
  // Runs on the UI timer: the clear buttons are disabled while any job runs, the same test
  // ClearJobRows makes itself.
  BOOL enable = AnyJobRunning() ? FALSE : TRUE;
  if (CWnd* b = GetDlgItem(IDC_BTN_CLEAR_FINISHED)) b->EnableWindow(enable);
  if (CWnd* b = GetDlgItem(IDC_BTN_CLEAR_FAILED)) b->EnableWindow(enable);
}

void CQuorvaneDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerSearch:
      // The search window is over: closes the query and, if devices were found, starts the status
      // phase.
      if (m_bSearching && m_pSearchQuery != nullptr) EndSearchWindow();
      break;
    case kTimerUi:
      UpdateClearButtons();
      if (g_ui_timer_hook) g_ui_timer_hook();
      break;
    case kTimerStatus:
      // One-shot: killed first, so it fires once per search cycle; then run times are shown and
      // the P2P and manufacturing queries open, each with its own timer.
      KillTimer(kTimerStatus);
      if (m_pStatusQuery != nullptr) sadp_query_close(m_pStatusQuery);
      ZK_LOG(LOG_DEBUG, "GET_SYSSTATUS: Finish...\n");
      m_pStatusQuery = nullptr;
      ShowRunTime();
      QueryP2PCfg();
      QueryManufCfg();
      break;
    case kTimerP2P:
      // One-shot like the status timer: the P2P answers of this cycle are read once.
      KillTimer(kTimerP2P);
      ShowP2PIds();
      break;
    case kTimerManuf:
      // One-shot: reads the manufacturing answers once and fills the resource-limit column.
      KillTimer(kTimerManuf);
      ShowResLimit();
      break;
    default:
      break;
  }
  CDialog::OnTimer(id);
}

// ---- search chain ----------------------------------------------------------------

int CQuorvaneDlg::StartSearchLibrary(int mode) {
  // A running library in the requested mode is kept; in another mode every query is closed and the
  // library stopped before it starts anew.
  if (m_bLibStarted) {
    if (mode == m_nSearchMode) return 0;
    StopSearchQueries();
  }
  // Set before the attempts and cleared again if all of them fail, so on return it tells whether
  // the library runs.
  m_bLibStarted = true;
  m_nSearchMode = mode;
  // The library reads the mode from the global sadp_search_mode when it starts.
  sadp_search_mode = mode;
  // Up to kLibraryStartTries attempts, pausing g_retry_delay_ms between them but not after the
  // last: three attempts, two pauses.
  for (int attempt = 1;; ++attempt) {
    if (g_library_starter) {
      if (g_library_starter() == 0) return 0;
    } else {
      sadp_pcap_load();
      if (sadp_cu_init() == 0) return 0;
    }
    ZK_LOG(LOG_ERR, "sadp_cu_init failed, attempt %d of %d\n", attempt, kLibraryStartTries);
    if (attempt >= kLibraryStartTries) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(g_retry_delay_ms));
  }
  m_bLibStarted = false;
  return -1;
}

int CQuorvaneDlg::StopSearchQueries() {
  if (m_pStatusQuery != nullptr) {
    sadp_query_close(m_pStatusQuery);
    m_pStatusQuery = nullptr;
  }
  // The one-off manufacturing query is closed and disarmed too, so its waiter gets nothing more.
  CloseManufQueryOnce();
  if (m_pSearchQuery != nullptr) {
    sadp_query_close(m_pSearchQuery);
    m_pSearchQuery = nullptr;
  }
  sadp_cu_uninit();
  // Stopping the library discarded the P2P and manufacturing queries.
  m_pP2PQuery = nullptr;
  m_pManufQuery = nullptr;
  m_bLibStarted = false;
  return 0;
}

int CQuorvaneDlg::StartSearch(int mode) {
  // A new mode restarts the library, with the search button disabled meanwhile; if that fails the
  // window ends through Fail.
  if (mode != m_nSearchMode) {
    if (CWnd* b = GetDlgItem(IDC_BTN_SEARCH)) b->EnableWindow(FALSE);
    if (StartSearchLibrary(mode) != 0) {
      Fail(Lang("PromptMsg", "InitVavarFailed"));
      return -1;
    }
    if (CWnd* b = GetDlgItem(IDC_BTN_SEARCH)) b->EnableWindow(TRUE);
  }
  // Answers to the device-info query come in through m_QueryCb until CloseSearchQuery closes it.
  m_pSearchQuery = sadp_query(SADP_MSG_ID_DEV_INFO, &m_QueryCb);
  if (m_pSearchQuery == nullptr) {
    ZK_LOG(LOG_ERR, "sadp_query for device search failure\n");
    MessageBox(Lang("PromptMsg", "OpenSearchFailed"), "", MB_OK);
    return -1;
  }
  // kTimerSearch closes the window after kWindowMs unless the button ends it earlier.
  SetTimer(kTimerSearch, kWindowMs);
  m_bSearching = true;
  SetDlgItemText(IDC_STATIC_SEARCH, Lang("MainWnd", "Searching"));
  SetDlgItemText(IDC_BTN_SEARCH, Lang("MainWnd", "StopSearch"));
  return 0;
}

void CQuorvaneDlg::OnBnClickedBeginSearch() {
  DeviceTable& table = TheDeviceTable();
  // The button toggles: a click while no search runs clears list and table and starts one, a click
  // during the window ends it early.
  if (!m_bSearchRunning) {
    {
      // List and table are emptied together under the lock SyncDeviceRows runs under, so the list
      // stays a prefix of the table.
      std::lock_guard<std::mutex> g(table.mutex());
      m_DevList.DeleteAllItems();
      g_SelectCount = 0;  // the selected rows are gone
      table.ClearLocked();
    }
    // Mode 1 only when the alternative box alone is checked; both, neither or the default box
    // alone give mode 0.
    int mode = (IsDlgButtonChecked(IDC_CHK_MODE_DEFAULT) == BST_UNCHECKED &&
                IsDlgButtonChecked(IDC_CHK_MODE_ALT) == BST_CHECKED)
                   ? 1
                   : 0;
    StartSearch(mode);
    // Set whatever StartSearch returned, so the next click runs EndSearchWindow instead of a new
    // search.
    m_bSearchRunning = true;
    return;
  }
  EndSearchWindow();
}

int CQuorvaneDlg::CloseSearchQuery() {
  // Stops the search phase and copies rows not yet in the list before counting, so the shown count
  // matches the table.
  KillTimer(kTimerSearch);
  if (m_pSearchQuery != nullptr) {
    sadp_query_close(m_pSearchQuery);
    m_pSearchQuery = nullptr;
  }
  m_bSearching = false;
  DeviceTable& table = TheDeviceTable();
  int count;
  {
    std::lock_guard<std::mutex> g(table.mutex());
    SyncDeviceRows();
    count = table.count();
  }
  // The X in the SearchResult text becomes the count, for example 12 after twelve devices
  // answered.
  SetDlgItemText(IDC_STATIC_SEARCH, ReplacePlaceholder(Lang("MainWnd", "SearchResult"), "X", std::to_string(count)));
  return count;
}

void CQuorvaneDlg::EndSearchWindow() {
  // Ends the search window; only when at least one device answered does the status query open,
  // starting the next phase.
  m_bSearchRunning = false;
  int count = CloseSearchQuery();
  SetDlgItemText(IDC_BTN_SEARCH, Lang("MainWnd", "BeginSearch"));
  if (count == 0) return;
  ZK_LOG(LOG_DEBUG, "GET_SYSSTATUS: Start...\n");
  if (m_pStatusQuery != nullptr) sadp_query_close(m_pStatusQuery);  // one of an earlier cycle
  m_pStatusQuery = sadp_query(J_MB_SysStatus_Id, &m_QueryCb);
  if (m_pStatusQuery == nullptr) {
    ZK_LOG(LOG_ERR, "sadp_query for device status failure\n");
    MessageBox("打开获取设备运行时间失败！！\n", "", MB_OK);
    return;
  }
  // When kTimerStatus fires, OnTimer closes this query and opens the P2P and manufacturing
  // queries.
  SetTimer(kTimerStatus, kWindowMs);
}

void CQuorvaneDlg::OnBnClickedStopSearch() {
  // Closes the search query without starting the status phase and leaves m_bSearchRunning and the
  // button text as they are.
  int count = CloseSearchQuery();
  ZK_LOG(LOG_DEBUG, "Search %d Device\n", count);
}

void CQuorvaneDlg::OnBnClickedAutoSearch() {
  CWnd* button = GetDlgItem(IDC_BTN_SEARCH);
  // Checking hides the search button and clicks it in code; since that click toggles, checking
  // during a search ends it. Unchecking only shows the button again.
  if (m_AutoSearch.GetCheck() == BST_CHECKED) {
    if (button) button->ShowWindow(SW_HIDE);
    OnBnClickedBeginSearch();
  } else if (button) {
    button->ShowWindow(SW_SHOW);
  }
}

// The mode boxes act as a pair: checking one clears the other, and two clear boxes count as mode
// 0.
void CQuorvaneDlg::OnBnClickedModeDefault() { CheckDlgButton(IDC_CHK_MODE_ALT, BST_UNCHECKED); }
void CQuorvaneDlg::OnBnClickedModeAlt() { CheckDlgButton(IDC_CHK_MODE_DEFAULT, BST_UNCHECKED); }

// Opens the P2P query whose answers ShowP2PIds reads when kTimerP2P fires.
void CQuorvaneDlg::QueryP2PCfg() {
  OpenStandingQuery(m_pP2PQuery, SADP_MSG_ID_P2P_CFG, p2p_query_callback,
                    "sadp_query for device P2P cfg failure\n", "GetDevP2PFailed", kTimerP2P);
}

// Opens the manufacturing query whose answers ShowResLimit reads when kTimerManuf fires.
void CQuorvaneDlg::QueryManufCfg() {
  OpenStandingQuery(m_pManufQuery, J_MB_ManufCfg_Id, manuf_query_callback,
                    "sadp_query for device Manuf cfg failure\n", "GetDevManufFailed", kTimerManuf);
}

// Closes the handle of an earlier cycle, opens a new query with this window as sink and starts the
// timer that reads the results. On failure it logs, shows the language text for fail_key and
// starts no timer, so that column stays unfilled this cycle.
void CQuorvaneDlg::OpenStandingQuery(sadp_req_t*& handle, uint32_t msg_id, sadp_cb_fn cb_fun,
                                     const char* fail_line, const char* fail_key, UINT_PTR timer) {
  sadp_cb_t cb = {static_cast<DeviceRowSink*>(this), cb_fun};
  // A query of an earlier cycle would otherwise stay open until the library
  // stops.
  if (handle != nullptr) sadp_query_close(handle);
  handle = sadp_query(msg_id, &cb);
  if (handle == nullptr) {
    ZK_LOG(LOG_ERR, "%s", fail_line);
    MessageBox(Lang("PromptMsg", fail_key), "", MB_OK);
    return;
  }
  SetTimer(timer, kWindowMs);
}

// m_ManufOnce is armed with the device id and the answered flag cleared before the query opens, so
// the callback has the id to match from the first answer on; false when the query could not open.
bool CQuorvaneDlg::OpenManufQueryOnce(const char* dev_id) {
  CloseManufQueryOnce();
  m_ManufOnce.Arm(dev_id);
  ManufQueryAnswered.store(0);
  m_pManufQueryOnce = sadp_query(J_MB_ManufCfg_Id, &m_ManufOnceCb);
  return m_pManufQueryOnce != nullptr;
}

void CQuorvaneDlg::CloseManufQueryOnce() {
  if (m_pManufQueryOnce != nullptr) {
    sadp_query_close(m_pManufQueryOnce);
    m_pManufQueryOnce = nullptr;
  }
  // An answer still being delivered finishes first; later ones find no id.
  m_ManufOnce.Disarm();
}

// Posting does not wait for the window thread; gen lets OnDeviceRows drop rows of an earlier
// search.
void CQuorvaneDlg::PostDeviceRows(unsigned gen) { PostMessage(WM_DEVICE_ROWS, gen, 0); }

// ---- device list --------------------------------------------------------------------

RunTimeWords CQuorvaneDlg::Words() const {
  return RunTimeWords{Lang("MainWnd", "Day"), Lang("MainWnd", "Hour"), Lang("MainWnd", "Minute"),
                      Lang("MainWnd", "Second")};
}

// Appends at the end; DeviceRow fills columns 0 to 8, and column 9 stays empty until ShowResLimit
// fills it. The return value is 0 in every case.
int CQuorvaneDlg::InsertDevListItem(const DeviceEntry& e, const RunTimeWords& words) {
  DeviceRowTexts t = DeviceRow(e, words);
  int row = m_DevList.InsertItem(m_DevList.GetItemCount(), t.col[0]);
  for (int c = 1; c <= 8; ++c) m_DevList.SetItemText(row, c, t.col[c]);
  return 0;
}

// Appends only the table entries past the list's length, taking the list as a prefix of the table;
// callers hold the table lock. With 5 rows and 8 entries it appends entries 5, 6 and 7.
void CQuorvaneDlg::SyncDeviceRows() {
  DeviceTable& table = TheDeviceTable();
  int i = m_DevList.GetItemCount();
  if (i >= table.count()) return;
  const RunTimeWords words = Words();
  for (; i < table.count(); ++i) InsertDevListItem(table.entry(i), words);
}

// Rebuilds every row after a sort changed the table's order; callers hold the table lock.
void CQuorvaneDlg::ReinsertAllRows() {
  DeviceTable& table = TheDeviceTable();
  m_DevList.DeleteAllItems();
  g_SelectCount = 0;  // the rows are gone, and so is their selection
  const RunTimeWords words = Words();
  for (int i = 0; i < table.count(); ++i) InsertDevListItem(table.entry(i), words);
}

LRESULT CQuorvaneDlg::OnDeviceRows(WPARAM gen, LPARAM) {
  DeviceTable& table = TheDeviceTable();
  // The generation check and the copy run under one lock, so a clear between them cannot mix two
  // searches.
  std::lock_guard<std::mutex> g(table.mutex());
  if (static_cast<unsigned>(gen) != table.generation()) return 0;  // rows of an earlier search
  SyncDeviceRows();
  return 0;
}

// Rows are matched to entries by index, so nothing is written unless list and table are equally
// long; a zero run time keeps the text the row was built with.
void CQuorvaneDlg::ShowRunTime() {
  DeviceTable& table = TheDeviceTable();
  std::lock_guard<std::mutex> g(table.mutex());
  SyncDeviceRows();
  if (m_DevList.GetItemCount() != table.count()) {
    ZK_LOG(LOG_ERR, "ShowRunTime: device count %d, list item count %d\n", table.count(), m_DevList.GetItemCount());
    return;
  }
  RunTimeWords w = Words();
  for (int i = 0; i < table.count(); ++i) {
    uint32_t run = table.entry(i).status.run_time;
    if (run != 0) m_DevList.SetItemText(i, 8, FormatRunTime(run, w, false));
  }
}

// A device with a P2P id shows it in column 0 in place of its serial; an empty id keeps the
// serial.
void CQuorvaneDlg::ShowP2PIds() {
  DeviceTable& table = TheDeviceTable();
  std::lock_guard<std::mutex> g(table.mutex());
  SyncDeviceRows();
  if (m_DevList.GetItemCount() != table.count()) return;
  for (int i = 0; i < table.count(); ++i) {
    std::string id = P2PIdText(table.entry(i));
    if (!id.empty()) m_DevList.SetItemText(i, 0, id);
  }
}

// Column 9 comes from the byte at kManufResLimitOffset of each entry's manufacturing record.
void CQuorvaneDlg::ShowResLimit() {
  DeviceTable& table = TheDeviceTable();
  std::lock_guard<std::mutex> g(table.mutex());
  SyncDeviceRows();
  if (m_DevList.GetItemCount() != table.count()) return;
  for (int i = 0; i < table.count(); ++i)
    m_DevList.SetItemText(i, 9, ResLimitName(table.entry(i).manuf[kManufResLimitOffset]));
}

void CQuorvaneDlg::OnHdnItemclickDeviceList(NMHDR* hdr, LRESULT* result) {
  int column = reinterpret_cast<NMHEADER*>(hdr)->iItem;
  DeviceTable& table = TheDeviceTable();
  std::lock_guard<std::mutex> g(table.mutex());
  SyncDeviceRows();
  // The list is rebuilt only when SortDeviceTable returns true, and the selection goes with the
  // old rows.
  if (table.SortDeviceTable(column)) ReinsertAllRows();
  if (result) *result = 0;
}

// Copies the selected row indexes, in list order, into g_SelectList, at most kMaxDevices of them;
// the count is the smaller of the list's selected count and the rows found.
void CQuorvaneDlg::StoreSelection() {
  int n = static_cast<int>(m_DevList.GetSelectedCount());
  int stored = 0;
  for (int row = m_DevList.GetNextItem(-1, LVNI_SELECTED); row >= 0 && stored < kMaxDevices;
       row = m_DevList.GetNextItem(row, LVNI_SELECTED))
    g_SelectList[stored++] = row;
  g_SelectCount = std::min(n, stored);
}

void CQuorvaneDlg::OnNMClickDeviceList(NMHDR*, LRESULT* result) {
  StoreSelection();
  if (result) *result = 0;
}

void CQuorvaneDlg::OnNMRClickDeviceList(NMHDR* hdr, LRESULT* result) {
  if (result) *result = 0;
  // A right click off every row shows no menu and keeps the earlier selection.
  if (reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem < 0) return;
  StoreSelection();
  ZK_LOG(LOG_INFO, "rclick gSelectCount = %d\n", g_SelectCount);
  for (int i = 0; i < g_SelectCount; ++i)
    ZK_LOG(LOG_DEBUG, "######################## rselect %d, count %d\n", g_SelectList[i], g_SelectCount);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_MENU_UPGRADE, Lang("MainWnd", "Upgrade"));
  menu.AppendMenu(MF_STRING, ID_MENU_BATCH_MOD_IP, Lang("MainWnd", "BatchModIP"));
  menu.AppendMenu(MF_STRING, ID_MENU_CROP_CFG, Lang("MainWnd", "CropCfg"));
  menu.AppendMenu(MF_STRING, ID_MENU_PARAM_EXPORT, Lang("MainWnd", "ParamExport"));
  menu.AppendMenu(MF_STRING, ID_MENU_PARAM_IMPORT, Lang("MainWnd", "ParamImport"));
  CPoint pt;
  GetCursorPos(&pt);
  // The chosen item arrives as an ID_MENU_ command, handled through the constructor's map.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
  menu.DestroyMenu();
}

// ---- job list -------------------------------------------------------------------------

namespace {

// Splits a job-row message; null text or an index above 299 drops it.
struct RowMessage {
  int index;
  int polls;
  std::unique_ptr<JobRowNote> text;
};
// WPARAM's low 16 bits give the slot index and its high 16 bits the poll count; the note from
// LPARAM is owned by the unique_ptr and freed with it. 0x00030007 gives index 7 and 3 polls.
RowMessage TakeRowMessage(WPARAM w, LPARAM l) {
  RowMessage m{static_cast<int>(w & 0xFFFF), static_cast<int>((w >> 16) & 0xFFFF),
               std::unique_ptr<JobRowNote>(reinterpret_cast<JobRowNote*>(l))};
  return m;
}

// "%d.%d.%d.%d" read into one number, first field highest; -1 otherwise.
DWORD DottedToNumber(const std::string& text) {
  int a, b, c, d;
  if (std::sscanf(text.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d) != 4) return 0xFFFFFFFFu;
  return (static_cast<DWORD>(a) << 24) + (static_cast<DWORD>(b) << 16) + (static_cast<DWORD>(c) << 8) +
         static_cast<DWORD>(d);
}

// Starts the workers of `slots` (pairs of number and slot index) `spacing_ms`
// apart on a thread of its own, so that the window stays responsive.
void LaunchWorkers(std::vector<std::pair<int, int>> slots, JobKind kind, int spacing_ms) {
  if (slots.empty()) return;
  // The lambda holds its own copy of slots, so the detached thread does not depend on the caller.
  // Workers start one after another, spacing_ms apart, with no pause before the first.
  auto launch = [slots, kind, spacing_ms] {
    for (size_t i = 0; i < slots.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(spacing_ms));
      StartJobThread(slots[i].first, &TaskSlots()[slots[i].second], kind);
    }
  };
  try {
    std::thread(launch).detach();
  } catch (const std::system_error&) {
    for (auto& [num, index] : slots) {
      TaskSlot& s = TaskSlots()[index];
      std::lock_guard<std::recursive_mutex> g(s.lock);
      ZK_LOG(LOG_ERR, "Num[%d]: CreateThread Failed: Current Index %d, ip %s, dst_id %s\n", num, index,
             SlotAddress(s).c_str(), FieldText(s.dev.dev_id, sizeof s.dev.dev_id).c_str());
      LogoutDev(index);
    }
  }
}

}  // namespace

// insert == 1 appends a row for the slot and records it in nStatusIndex; both cases then write
// progress and state under the job-list lock.
void CQuorvaneDlg::UpdateStatusRow(int index, const JobRowNote& note, int insert, int polls) {
  std::lock_guard<std::mutex> g(JobListLock());
  TaskSlot& s = TaskSlots()[index];
  // The job that posted still holds the slot: its percent as it is now.
  const bool same_job = s.nUsing.load() != 0 && s.job.load() == note.job;
  if (insert == 1) {
    const int row = m_TaskList.GetItemCount();
    // The slot keeps its row number so later notes update the same row.
    s.nStatusIndex = row;
    m_TaskList.InsertItem(row, FieldText(s.dev.serial, sizeof s.dev.serial));
    m_TaskList.SetItemText(row, 1, note.text);
    m_TaskList.SetItemText(row, 2, "0");
  }
  const int row = s.nStatusIndex;
  if (row < 0 || row >= m_TaskList.GetItemCount()) return;  // cleared meanwhile
  // The note's values count only when the slot has been freed or taken by another job since; a
  // note saying 40 that arrives after the job reached 60 shows 60.
  const int p = same_job ? s.percent.load() : note.percent;
  const bool refused = same_job ? s.refused.load() : note.refused;
  const JobRowTexts texts = JobRowText(p, refused, polls);
  m_TaskList.SetItemText(row, 3, texts.state);
  m_TaskList.SetItemText(row, 2, texts.progress);
}

// Both handlers drop notes with no text or an index past kMaxTaskSlots; the note is freed either
// way when m goes out of scope.
LRESULT CQuorvaneDlg::OnInsertStatusRow(WPARAM w, LPARAM l) {
  RowMessage m = TakeRowMessage(w, l);
  if (m.index < kMaxTaskSlots && m.text) UpdateStatusRow(m.index, *m.text, 1, m.polls);
  return 0;
}

LRESULT CQuorvaneDlg::OnUpdateStatusRow(WPARAM w, LPARAM l) {
  RowMessage m = TakeRowMessage(w, l);
  if (m.index < kMaxTaskSlots && m.text) UpdateStatusRow(m.index, *m.text, 0, m.polls);
  return 0;
}

// Sets only the state column from the note's text and leaves progress alone.
LRESULT CQuorvaneDlg::OnStatusRowText(WPARAM w, LPARAM l) {
  RowMessage m = TakeRowMessage(w, l);
  if (m.index >= kMaxTaskSlots || !m.text) return 0;
  std::lock_guard<std::mutex> g(JobListLock());
  const int row = TaskSlots()[m.index].nStatusIndex;
  if (row >= 0 && row < m_TaskList.GetItemCount()) m_TaskList.SetItemText(row, 3, m.text->text);
  return 0;
}

void CQuorvaneDlg::ClearJobRows(bool finished) {
  // Rows are only cleared while no job runs, so no job can still be writing to them.
  if (AnyJobRunning()) {
    MessageBox(Lang("PromptMsg", "CantClearState"), "", MB_OK);
    return;
  }
  std::lock_guard<std::mutex> g(JobListLock());
  const std::string done = Lang("PromptMsg", "UpgradeFinish");
  const int count = m_TaskList.GetItemCount();
  // Walks from the last row to the first, so deleting a row does not shift the ones still to be
  // checked; finished true removes finished rows, false removes every other row.
  for (int row = count - 1; row >= 0; --row) {
    // With no job running, a row finished (100 and the finished text) or
    // failed, whatever number it shows: a device's refusal code can be 100.
    const bool row_finished =
        m_TaskList.GetItemText(row, 2) == "100" && m_TaskList.GetItemText(row, 3) == done;
    if (finished && row_finished) {
      m_TaskList.DeleteItem(row);
      ZK_LOG(LOG_INFO, "Free Success: Delete item %d, Count %d\n", row, count);
    } else if (!finished && !row_finished) {
      m_TaskList.DeleteItem(row);
      ZK_LOG(LOG_INFO, "Free Failure: Delete item %d, Count %d\n", row, count);
    }
  }
}

void CQuorvaneDlg::OnBnClickedClearFinishState() { ClearJobRows(true); }
void CQuorvaneDlg::OnBnClickedClearErrorState() { ClearJobRows(false); }

// ---- job commands ------------------------------------------------------------------------

int CQuorvaneDlg::ImportParamThread(TaskSlot* slot) { return RunJobWorker(slot, JobKind::Import); }
int CQuorvaneDlg::ExportParamThread(TaskSlot* slot) { return RunJobWorker(slot, JobKind::Export); }

// Address of the i-th selected device from the address block it uses; empty when i or the stored
// row is out of range.
std::string CQuorvaneDlg::SelectedAddress(int i) {
  DeviceTable& table = TheDeviceTable();
  std::lock_guard<std::mutex> g(table.mutex());
  if (i < 0 || i >= g_SelectCount || g_SelectList[i] >= table.count()) return {};
  const NET_DEV_NETBLOCK& b = BlockInUse(table.entry(g_SelectList[i]).dev);
  return FieldText(b.ipv4, sizeof b.ipv4);
}

bool CQuorvaneDlg::KeepJobParams(const std::string& user, const std::string& password, const std::string& file) {
  // The jobs would work on the path cut to the buffer: another file.
  if (file.size() >= sizeof JobFilePath) {
    ZK_LOG(LOG_ERR, "job file path of %zu bytes refused\n", file.size());
    return false;
  }
  // The fixed buffers get the log-in cut to 31 characters, while the m_str copies keep it whole.
  m_strJobUser = user;
  m_strJobPassword = password;
  m_strJobFile = file;
  CopyField(JobUser, sizeof JobUser, user);
  CopyField(JobPassword, sizeof JobPassword, password);
  CopyField(JobFilePath, sizeof JobFilePath, file);
  return true;
}

void CQuorvaneDlg::OnBnClickedSpecifyUpgrade() {
  // m_bSpecifyAddr tells OnBnClickedUpgrade where targets come from: 1 addresses typed in its
  // dialog, 0 the selection.
  m_bSpecifyAddr = 1;
  OnBnClickedUpgrade();
}

void CQuorvaneDlg::OnMenuUpgrade() {
  m_bSpecifyAddr = 0;
  OnBnClickedUpgrade();
}

void CQuorvaneDlg::OnBnClickedUpgrade() {
  // Without a selection only the specify-address upgrade may go on.
  if (g_SelectCount == 0 && m_bSpecifyAddr == 0) {
    MessageBox(Lang("PromptMsg", "SelTargetDev"), "", MB_OK);
    return;
  }
  if (g_SelectCount == 0) ZK_LOG(LOG_INFO, "specify-address upgrade start\n");
  CUpgradeFileDlg dlg;
  dlg.m_nMode = CUpgradeFileDlg::kUpgrade;
  dlg.m_nSpecifyAddr = m_bSpecifyAddr;
  // For selected devices the dialog gets their count and the first one's address as a number.
  if (m_bSpecifyAddr == 0) {
    dlg.m_nCount = g_SelectCount;
    dlg.m_dwBeginIP = DottedToNumber(SelectedAddress(0));
  }
  if (dlg.DoModal() != IDOK) return;
  if (!KeepJobParams(dlg.m_strUser, dlg.m_strPassword, dlg.m_strFile)) return;

  int count = g_SelectCount, step = 0;
  DWORD addr = dlg.m_dwBeginIP;
  if (m_bSpecifyAddr != 0) {
    count = dlg.m_nCount;
    step = dlg.m_nStep;
    if (count < 0 || count > kMaxTaskSlots) count = kMaxTaskSlots;
  }
  SetDlgItemText(IDC_STATIC_JOBS, ReplacePlaceholder(Lang("PromptMsg", "UpgradeTaskCount"), "X", std::to_string(count)));

  std::vector<std::pair<int, int>> started;
  for (int i = 0; i < count && i < kMaxTaskSlots; ++i) {
    // SlotAllocLock is held until the slot is filled, so no other allocation sees a half-set slot;
    // when slots run out the loop stops and the slots already set still start.
    std::unique_lock<std::mutex> alloc(SlotAllocLock());
    const int index = AllocTaskSlot();
    if (index < 0) {
      alloc.unlock();
      ZK_LOG(LOG_ERR, "No Idle Upgrade Index %d!!\n", kMaxTaskSlots);
      ::MessageBox(nullptr, ReplacePlaceholder(Lang("MainWnd", "UpgradeReachLimit"), "X", "300"),
                 Lang("PromptMsg", "Notice"), MB_OK | MB_ICONERROR);
      break;
    }
    TaskSlot& s = TaskSlots()[index];
    {
      std::lock_guard<std::recursive_mutex> g(s.lock);
      if (m_bSpecifyAddr != 0) {
        // A typed address gets a blank device with ports 8080 and 554 and the dotted address as
        // both address and serial, so its job row shows the address.
        std::memset(&s.dev, 0, sizeof s.dev);
        s.dev.cmd_port = 8080;
        s.dev.rtsp_port = 554;
        char text[16];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>((addr >> 24) & 0xFF),
                      static_cast<int>((addr >> 16) & 0xFF), static_cast<int>((addr >> 8) & 0xFF),
                      static_cast<int>(addr & 0xFF));
        std::memcpy(SlotAddressField(s), text, sizeof text);
        std::memcpy(s.dev.serial, text, sizeof text);
      } else {
        DeviceTable& table = TheDeviceTable();
        std::lock_guard<std::mutex> t(table.mutex());
        s.dev = table.entry(g_SelectList[i]).dev;
      }
      s.index = index;
      // The job takes the log-in and file that KeepJobParams just stored.
      SetSlotJob(s, JobUser, JobPassword, JobFilePath);
    }
    alloc.unlock();
    ZK_LOG(LOG_INFO, "Num[%d]: Current Index %d, ip %s, dst_id %s\n", i, index, SlotAddress(s).c_str(),
           FieldText(s.dev.dev_id, sizeof s.dev.dev_id).c_str());
    started.emplace_back(i, index);
    addr += static_cast<DWORD>(step);
  }
  // Workers start kUpgradeStartSpacingMs apart on the launcher thread, after every slot is set.
  LaunchWorkers(std::move(started), JobKind::Upgrade, kUpgradeStartSpacingMs);
}

void CQuorvaneDlg::RunParamCommand(int mode) {
  const bool exporting = mode == CUpgradeFileDlg::kExport;
  // Export and import need selected devices; there is no typed-address form.
  if (g_SelectCount == 0) {
    MessageBox(Lang("PromptMsg", "SelOperatDev"), "", MB_OK);
    return;
  }
  CUpgradeFileDlg dlg;
  dlg.m_nMode = mode;
  dlg.m_nCount = g_SelectCount;
  dlg.m_dwBeginIP = DottedToNumber(SelectedAddress(0));
  if (dlg.DoModal() != IDOK) return;
  if (!KeepJobParams(dlg.m_strUser, dlg.m_strPassword, dlg.m_strFile)) return;
  SetDlgItemText(IDC_STATIC_JOBS, ReplacePlaceholder(Lang("PromptMsg", exporting ? "ExportTaskCount" : "ImportTaskCount"),
                                                     "X", std::to_string(g_SelectCount)));
  const int devices = g_SelectCount;
  // Passed to ExportPathFor with the device count as each export path is made in this batch.
  std::set<std::string> export_files;
  std::vector<std::pair<int, int>> started;
  for (int i = 0; i < devices && i < kMaxTaskSlots; ++i) {
    std::unique_lock<std::mutex> alloc(SlotAllocLock());
    const int index = AllocTaskSlot();
    if (index < 0) {
      alloc.unlock();
      ZK_LOG(LOG_ERR, "No Idle Operate Index %d!!\n", kMaxTaskSlots);
      ::MessageBox(nullptr, ReplacePlaceholder(Lang("MainWnd", "ExportReachLimit"), "X", "300"),
                 Lang("PromptMsg", "Notice"), MB_OK | MB_ICONERROR);
      break;
    }
    TaskSlot& s = TaskSlots()[index];
    {
      std::lock_guard<std::recursive_mutex> g(s.lock);
      {
        DeviceTable& table = TheDeviceTable();
        std::lock_guard<std::mutex> t(table.mutex());
        s.dev = table.entry(g_SelectList[i]).dev;
      }
      s.index = index;
      SetSlotJob(s, JobUser, JobPassword,
                 exporting ? ExportPathFor(JobFilePath, devices, s.dev, &export_files) : JobFilePath);
    }
    alloc.unlock();
    ZK_LOG(LOG_INFO, "Num[%d]: Current Index %d, ip %s, dst_id %s\n", i, index, SlotAddress(s).c_str(),
           FieldText(s.dev.dev_id, sizeof s.dev.dev_id).c_str());
    started.emplace_back(i, index);
  }
  // Parameter jobs start kParamStartSpacingMs apart.
  LaunchWorkers(std::move(started), exporting ? JobKind::Export : JobKind::Import, kParamStartSpacingMs);
}

void CQuorvaneDlg::OnMenuParamExport() { RunParamCommand(CUpgradeFileDlg::kExport); }
void CQuorvaneDlg::OnMenuParamImport() { RunParamCommand(CUpgradeFileDlg::kImport); }

// ---- search-protocol jobs: temporary DHCP, batch IPv4 change, crop ------------------------

namespace {

// Pause before the first DHCP or IP request and between requests, and each request's deadline in
// seconds.
constexpr int kFirstRequestPauseMs = 100;
constexpr int kRequestPauseMs = 200;
constexpr int kRequestDeadlineS = 1;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What a job needs of a selected device, read under the table lock.
struct Target {
  std::string dev_id, address, mac;
};

// Copies id, address and MAC of each selected device under the table lock, so the requests go out
// without holding it; indexes out of range are skipped.
std::vector<Target> SelectedTargets() {
  std::vector<Target> out;
  DeviceTable& table = TheDeviceTable();
  std::lock_guard<std::mutex> g(table.mutex());
  for (int i = 0; i < g_SelectCount; ++i) {
    const int index = g_SelectList[i];
    if (index < 0 || index >= table.count()) continue;  // gone since it was selected
    const NET_DEV_SADPINFO& d = table.entry(index).dev;
    out.push_back({DEV_TEXT(d.dev_id), DEV_TEXT(BlockInUse(d).ipv4), DEV_TEXT(BlockInUse(d).mac)});
  }
  return out;
}

// X becomes the address and Y the MAC.
std::string WithAddressAndMac(const std::string& text, const std::string& address, const std::string& mac) {
  return ReplacePlaceholder(ReplacePlaceholder(text, "X", address), "Y", mac);
}

}  // namespace

void CQuorvaneDlg::OnBnClickedTempDHCP() {
  // Counts the runs for the log line only.
  static int runs = 0;
  if (g_SelectCount == 0) {
    MessageBox(Lang("PromptMsg", "SelTargetDHCPDev"), "", MB_OK);
    return;
  }
  ZK_LOG(LOG_INFO, "=================%d==============\n", runs++);
  CUserInfoDlg prompt(this);
  // The entered log-in replaces the job log-in, so later jobs use it too.
  if (prompt.DoModal() != IDOK) return;
  CopyField(JobUser, sizeof JobUser, prompt.m_user);
  CopyField(JobPassword, sizeof JobPassword, prompt.m_password);

  DhcpPayload payload;
  const int count = g_SelectCount;
  // The search button stays disabled while requests go out one by one on the window thread: five
  // devices take 100 ms plus five 200 ms pauses plus the answer times.
  if (CWnd* b = GetDlgItem(IDC_BTN_SEARCH)) b->EnableWindow(FALSE);
  SetDlgItemText(IDC_STATIC_SEARCH, ReplacePlaceholder(Lang("PromptMsg", "SendingDHCP"), "X", std::to_string(count)));
  ZK_LOG(LOG_INFO, "Target: Process total %d dhcp task\n", count);
  SleepMs(kFirstRequestPauseMs);

  const std::vector<Target> targets = SelectedTargets();
  int done = 0;
  for (size_t i = 0; i < targets.size(); ++i) {
    const Target& t = targets[i];
    payload.first = 0;
    const auto bytes = payload.Bytes();
    // The search protocol carries the log-in in the clear; it is never logged.
    int r = sadp_request(bytes.data(), kRequestDeadlineS, SADP_MSG_ID_DHCP, t.dev_id.c_str(), JobUser, JobPassword,
                         kDhcpPayloadSize, 0);
    if (r != 0) {
      ZK_LOG(LOG_ERR, "[%d] Dev %s mac %s DHCP FAILED\n", static_cast<int>(i), t.address.c_str(), t.mac.c_str());
      const std::string text = WithAddressAndMac(Lang("PromptMsg", "EnableDHCPFailed"), t.address, t.mac);
      SetDlgItemText(IDC_STATIC_SEARCH, text);
      // A failure shows a message box, and the loop goes on with the next device once it is
      // closed.
      MessageBox(text, "", MB_OK);
    } else {
      ZK_LOG(LOG_INFO, "[%d] Dev %s mac %s DHCP Success\n", static_cast<int>(i), t.address.c_str(), t.mac.c_str());
      SetDlgItemText(IDC_STATIC_SEARCH, WithAddressAndMac(Lang("PromptMsg", "SendDHCPSuccess"), t.address, t.mac));
    }
    SleepMs(kRequestPauseMs);
    // Counts every device tried, successful or not.
    ++done;
  }
  ZK_LOG(LOG_INFO, "Total %d dhcp task Done!!\n", done);
  SetDlgItemText(IDC_STATIC_SEARCH,
                 ReplacePlaceholder(Lang("PromptMsg", "DHCPAllFinished"), "X", std::to_string(count)));
  if (CWnd* b = GetDlgItem(IDC_BTN_SEARCH)) b->EnableWindow(TRUE);
}

void CQuorvaneDlg::OnMenuBatchModIP() {
  static int runs = 0;
  if (g_SelectCount == 0) {
    MessageBox(Lang("PromptMsg", "SelModIPDev"), "", MB_OK);
    return;
  }
  ZK_LOG(LOG_INFO, "=================%d==============\n", runs++);
  CUpgradeFileDlg dlg;
  dlg.m_nMode = CUpgradeFileDlg::kBatchIPv4;
  dlg.m_nCount = g_SelectCount;
  if (dlg.DoModal() != IDOK) return;
  // The dialog's log-in goes with the requests; JobUser and JobPassword stay.
  NetParamsInput in;
  in.user = dlg.m_strUser;
  in.password = dlg.m_strPassword;
  in.address = dlg.m_dwBeginIP;
  in.netmask = dlg.m_strNetmask;
  in.gateway = dlg.m_strGateway;
  in.dns1 = dlg.m_strDns1;
  in.dns2 = dlg.m_strDns2;
  in.dhcp = dlg.m_nDhcp;
  in.auto_dns = dlg.m_nAutoDns;
  SendBatchModIP(in, static_cast<uint32_t>(dlg.m_nStep));
}

void CQuorvaneDlg::SendBatchModIP(NetParamsInput in, uint32_t step) {
  // Cut to 31 characters, the length the job buffers allow.
  in.user = in.user.substr(0, 31);
  in.password = in.password.substr(0, 31);
  const int count = g_SelectCount;
  if (CWnd* b = GetDlgItem(IDC_BTN_SEARCH)) b->EnableWindow(FALSE);
  SetDlgItemText(IDC_STATIC_SEARCH, ReplacePlaceholder(Lang("PromptMsg", "SendingModIP"), "X", std::to_string(count)));
  ZK_LOG(LOG_INFO, "Target: Process total %d modify_ip task\n", count);
  SleepMs(kFirstRequestPauseMs);

  DeviceTable& table = TheDeviceTable();
  int done = 0;
  for (int i = 0; i < count; ++i) {
    std::array<uint8_t, kNetParamsPayloadSize> payload;
    std::string dev_id;
    {
      std::lock_guard<std::mutex> g(table.mutex());
      const int index = g_SelectList[i];
      if (index < 0 || index >= table.count()) continue;  // gone since it was selected
      NET_DEV_SADPINFO& d = table.entry(index).dev;
      // The table holds the new address from here on.
      NET_DEV_NETBLOCK& block = d.use_net3 != 0 ? d.net3 : d.net1;
      CopyField(block.ipv4, sizeof block.ipv4, Ipv4Text(in.address));
      // The payload is built from the device record after its address was changed.
      payload = BuildNetParamsPayload(d, in);
      dev_id = DEV_TEXT(d.dev_id);
    }
    // The search protocol carries the log-in in the clear; it is never logged.
    int r = sadp_request(payload.data(), kRequestDeadlineS, SADP_MSG_ID_NET_PARAM, dev_id.c_str(), in.user.c_str(),
                         in.password.c_str(), kNetParamsPayloadSize, 0);
    if (r != 0) {
      ZK_LOG(LOG_ERR, "[%d] Dev dst_id %s modify ip FAILED\n", i, dev_id.c_str());
      const std::string text = ReplacePlaceholder(Lang("PromptMsg", "ModIPFailed"), "X", dev_id);
      SetDlgItemText(IDC_STATIC_SEARCH, text);
      MessageBox(text, "", MB_OK);
    } else {
      ZK_LOG(LOG_INFO, "[%d] Dev dst_id %s modify ip %s netmask %s gw %s Success\n", i, dev_id.c_str(),
             Ipv4Text(in.address).c_str(), in.netmask.c_str(), in.gateway.c_str());
      SetDlgItemText(IDC_STATIC_SEARCH, ReplacePlaceholder(Lang("PromptMsg", "ModIPSuccess"), "X", dev_id));
    }
    SleepMs(kRequestPauseMs);
    ++done;
    in.address += step;
  }
  ZK_LOG(LOG_INFO, "Total %d modify_ip task Done!!\n", done);
  SetDlgItemText(IDC_STATIC_SEARCH,
                 ReplacePlaceholder(Lang("PromptMsg", "ModIPAllFinished"), "X", std::to_string(count)));
  if (CWnd* b = GetDlgItem(IDC_BTN_SEARCH)) b->EnableWindow(TRUE);
}

void CQuorvaneDlg::OnMenuCropCfg() {
  static int runs = 0;
  if (g_SelectCount == 0) {
    MessageBox(Lang("PromptMsg", "SelModCropCfg"), "", MB_OK);
    return;
  }
  ZK_LOG(LOG_INFO, "=================%d==============\n", runs++);
  // The dialog gets the selection and the device table itself and does the work.
  CCropCfgDlg dlg(g_SelectCount, g_SelectList, &TheDeviceTable(), this);
  dlg.DoModal();
}

void CQuorvaneDlg::OnMenuP2PConfig() {
  CP2PConfig dlg(this);
  dlg.DoModal();
}

void CQuorvaneDlg::OnMenuBatchParam() {
  CPub_Data& d = g_pubData;
  {
    std::lock_guard<std::mutex> g(d.m_resultLock);
    d.m_deviceCount = 0;
    d.m_deviceIps.clear();
    d.m_softwareVersions.clear();
    d.m_hardwareVersions.clear();
    // Reads the selection from the list itself rather than g_SelectList: columns 4, 2 and 3 give
    // address and software and hardware versions, stored in g_pubData under its result lock before
    // CLoginAttribute opens.
    for (int row = m_DevList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_DevList.GetNextItem(row, LVNI_SELECTED)) {
      d.m_deviceIps.push_back(m_DevList.GetItemText(row, 4));
      d.m_softwareVersions.push_back(m_DevList.GetItemText(row, 2));
      d.m_hardwareVersions.push_back(m_DevList.GetItemText(row, 3));
      ++d.m_deviceCount;
    }
  }
  if (d.m_deviceCount == 0) return;
  // Above kMaxConfigDevices rows the limit is shown, with its first X replaced, and no dialog
  // opens.
  if (d.m_deviceCount > kMaxConfigDevices) {
    std::string text = Lang("PromptMsg", "ConfigDevMax");
    if (size_t x = text.find('X'); x != std::string::npos) text.replace(x, 1, std::to_string(kMaxConfigDevices));
    MessageBox(text, "", MB_OK);
    return;
  }
  CLoginAttribute dlg(this);
  dlg.DoModal();
}

// ---- manufacturing configuration ------------------------------------------------------------

int CQuorvaneDlg::QueryManufCfgOnce(const char* dev_id) {
  // Returns 0 when the answer came, 1 on timeout and 2 when no id was given or the query could not
  // open.
  if (dev_id == nullptr || dev_id[0] == 0 || !OpenManufQueryOnce(dev_id)) {
    ManufQueryAnswered.store(0);
    return 2;
  }
  int result = 1;
  // Checks every 50 ms until the budget is spent; the default 2000 allows 40 checks.
  for (int budget = g_manuf_query_budget_ms; budget > 0; budget -= 50) {
    SleepMs(50);
    if (ManufQueryAnswered.load() == 1) {
      result = 0;
      break;
    }
  }
  // Closed on both outcomes, and the flag cleared so the next query starts fresh.
  CloseManufQueryOnce();
  ManufQueryAnswered.store(0);
  return result;
}

void CQuorvaneDlg::OnNMDblclkDeviceList(NMHDR* hdr, LRESULT* result) {
  if (result) *result = 0;
  const int item = reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem;
  if (item < 0) return;
  // Cleared first so nothing of an earlier device is left in it.
  std::memset(CachedManufCfg, 0, sizeof CachedManufCfg);

  DeviceTable& table = TheDeviceTable();
  NET_DEV_SADPINFO dev;
  // Device and record are copied under the lock, so the query and the dialog run without holding
  // it.
  uint8_t kept[kManufCfgSize];
  {
    std::lock_guard<std::mutex> g(table.mutex());
    if (item >= table.count()) return;
    dev = table.entry(item).dev;
    std::memcpy(kept, table.entry(item).manuf, sizeof kept);
  }
  // A usable record already in the table is used after conversion to host order; otherwise the
  // device is queried once.
  if (ManufRecordUsable(kept)) {
    ManufCfgToHost(kept, sizeof kept);
    std::memcpy(CachedManufCfg, kept, sizeof kept);
  } else {
    const int r = QueryManufCfgOnce(DEV_TEXT(dev.dev_id).c_str());
    if (r != 0) {
      if (r == 1) {
        ZK_LOG(LOG_ERR, "Get_ManuCfg Failure timeout\n");
        MessageBox(Lang("PromptMsg", "WaitOutTime"), "", MB_OK);
      } else {
        ZK_LOG(LOG_ERR, "Get_ManuCfg Failure\n");
        MessageBox(Lang("PromptMsg", "GetDevInfoFailed"), "", MB_OK);
      }
      // After a failed query the dialog opens anyway, on a minimal record built from the device.
      BuildMinimalManufCfg(dev, CachedManufCfg);
      const J_ManufCfg_T m = ManufFromBytes(CachedManufCfg);
      ZK_LOG(LOG_ERR, "Get_ManuCfg Fail: dev_type %d, mac [%s], product_name [%s]\n", static_cast<int>(m.dev_type),
             DEV_TEXT(m.mac).c_str(), DEV_TEXT(m.product).c_str());
    }
  }

  const std::string address = DEV_TEXT(BlockInUse(dev).ipv4);
  const std::string mac = DEV_TEXT(BlockInUse(dev).mac);
  // hw_version goes in cut to 31 bytes; the access code comes from the main window's edit box.
  CManuCfgDlg dlg(CachedManufCfg, address, GetDlgItemText(IDC_EDIT_ACCESS_CODE),
                  FieldText(dev.hw_version, 31), this);
  dlg.ParseVersionText(FieldText(dev.sw_version, sizeof dev.sw_version).c_str());
  if (dlg.DoModal() != IDOK) return;
  WriteBackManufCfg(dlg.Record(), dlg.User(), dlg.Password(), dlg.PackedVersion(), DEV_TEXT(dev.dev_id), address,
                    mac);
}

void CQuorvaneDlg::WriteBackManufCfg(const J_ManufCfg_T& cfg, const std::string& user, const std::string& password,
                                     uint32_t packed_version, const std::string& dev_id, const std::string& address,
                                     const std::string& mac) {
  // The edited record is kept in CachedManufCfg, and a copy is converted to network order for
  // sending.
  ManufToBytes(cfg, CachedManufCfg);
  const std::string u = user.substr(0, 31), p = password.substr(0, 31);
  // Only the first ManufWriteSize(packed_version) bytes are converted and sent, so the length
  // depends on the version the dialog packed.
  const size_t size = ManufWriteSize(packed_version);
  uint8_t wire[kManufCfgSize];
  std::memcpy(wire, CachedManufCfg, sizeof wire);
  ManufCfgToNet(wire, size);
  // The device has up to 15 seconds to answer.
  constexpr int kWriteBackDeadlineS = 15;
  int outcome = SADP_OUTCOME_TIMEOUT;
  int32_t status = 0;
  // The search protocol carries the log-in in the clear; it is never logged.
  const int r = sadp_request_ex(wire, kWriteBackDeadlineS, J_MB_ManufCfg_Id, dev_id.c_str(), u.c_str(), p.c_str(),
                                static_cast<uint32_t>(size), 1, &outcome, &status);
  // Success needs a zero return and an answered outcome; outcome starts as timeout, so a request
  // that sets nothing counts as failed.
  if (r != 0 || outcome != SADP_OUTCOME_ANSWERED) {
    ZK_LOG(LOG_ERR, "Set Device %s MAC %s ManuConfig failure\n", address.c_str(), mac.c_str());
    const std::string text = WithAddressAndMac(Lang("MainWnd", "SendMsgError"), address, mac);
    SetDlgItemText(IDC_STATIC_SEARCH, text);
    MessageBox(text, "", MB_OK);
    return;
  }
  SetDlgItemText(IDC_STATIC_SEARCH, WithAddressAndMac(Lang("MainWnd", "SendMsgSuccess"), address, mac));
}
