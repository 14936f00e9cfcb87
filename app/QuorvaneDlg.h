// The program's main window: the device list filled by the search and query
// chain, the job list, and the commands that start jobs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "app/DeviceTable.h"
#include "app/SearchChain.h"
#include "app/SearchPayloads.h"
#include "app/TaskSlot.h"
#include "compat/ui/afx.h"
#include "search/vuri_zer.h"

// Controls of dialog 102.
enum : int {
  IDC_BTN_TEMP_DHCP = 1000,
  IDC_GRP_DEVICES = 1001,
  IDC_CHK_AUTO_SEARCH = 1002,
  IDC_BTN_SEARCH = 1003,
  IDC_CMD_STOP_SEARCH = 1004,
  IDC_LIST_DEVICES = 1005,
  IDC_LIST_JOBS = 1006,
  IDC_GRP_JOBS = 1007,
  IDC_BTN_CLEAR_FINISHED = 1008,
  IDC_CMD_UPGRADE = 1009,
  IDC_BTN_CLEAR_FAILED = 1010,
  IDC_STATIC_SEARCH = 1035,
  IDC_STATIC_JOBS = 1036,
  IDC_BTN_SPECIFY_UPGRADE = 1049,
  IDC_EDIT_ACCESS_CODE = 1051,
  IDC_CHK_MODE_DEFAULT = 1158,
  IDC_CHK_MODE_ALT = 1159,
};

// Pop-up menu commands of the device list.
enum : UINT {
  ID_MENU_UPGRADE = 32773,
  ID_MENU_BATCH_MOD_IP = 32776,
  ID_MENU_DEV_CONFIG = 32778,
  ID_MENU_P2P_CONFIG = 32782,
  ID_MENU_CROP_CFG = 32784,
  ID_MENU_PARAM_EXPORT = 32787,
  ID_MENU_PARAM_IMPORT = 32788,
};

// Window messages of the main window.
enum : UINT {
  WM_CHECK_LIST_FOCUS = 0x401,
  // 0x402 to 0x404: the job rows (TaskSlot.h).
  // Rows of the device table wait to be listed; wParam: the search
  // generation they belong to.
  WM_DEVICE_ROWS = 0x410,
};

// Timers of the main window.
enum : UINT_PTR {
  kTimerSearch = 1,
  kTimerUi = 2,
  kTimerStatus = 4,
  kTimerP2P = 5,
  kTimerManuf = 6,
};

constexpr const char* kProgramVersion = "1.0.32";

// Process-wide state owned by the main window (the device table and the
// search callbacks are in SearchChain.h).
extern int g_SelectList[kMaxDevices];
extern int g_SelectCount;
extern char JobUser[32];
extern char JobPassword[32];

class CQuorvaneDlg;
extern CQuorvaneDlg* g_pMainDlg;
// The device list and the job list of the main window.
extern CListCtrl* g_pDevList;
extern CListCtrl* g_pTaskList;

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  BOOL OnInitDialog() override;
};

class CQuorvaneDlg : public CDialog, public DeviceRowSink {
 public:
  explicit CQuorvaneDlg(CWnd* parent = nullptr);
  ~CQuorvaneDlg() override;

  // Runs the window modally; its destruction steps follow the modal loop.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnTimer(UINT_PTR id) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  void OnClose() override;
  void OnDestroy() override;

  // Search and query chain.
  int StartSearchLibrary(int mode);
  int StartSearch(int mode);
  int StopSearchQueries();
  void OnBnClickedBeginSearch();
  void OnBnClickedStopSearch();
  void OnBnClickedAutoSearch();
  void OnBnClickedModeDefault();
  void OnBnClickedModeAlt();
  void QueryP2PCfg();
  void QueryManufCfg();
  // Opens the standing query for msg_id in place of an earlier one; on
  // failure logs fail_line and shows PromptMsg/fail_key, else starts timer.
  void OpenStandingQuery(sadp_req_t*& handle, uint32_t msg_id, sadp_cb_fn cb_fun,
                         const char* fail_line, const char* fail_key, UINT_PTR timer);
  // Opens the one-device manufacturing query for `dev_id`; false when it
  // could not be opened. Its answer lands in CachedManufCfg.
  bool OpenManufQueryOnce(const char* dev_id);
  void CloseManufQueryOnce();
  // Asks the device `dev_id` alone for its manufacturing record and polls
  // for the answer: 0 answered (in CachedManufCfg), 1 timed out, 2 the query
  // did not open (also for an empty id, which a time-out would match).
  int QueryManufCfgOnce(const char* dev_id);

  // Device list.
  void InitCaptions();
  void InitDeviceList();
  // Appends the row of an entry (its stored run time in column 8).
  int InsertDevListItem(const DeviceEntry& e, const RunTimeWords& words);
  void ShowRunTime();
  void ShowP2PIds();
  void ShowResLimit();
  void UpdateClearButtons();
  void OnNMClickDeviceList(NMHDR* hdr, LRESULT* result);
  void OnNMRClickDeviceList(NMHDR* hdr, LRESULT* result);
  void OnHdnItemclickDeviceList(NMHDR* hdr, LRESULT* result);
  // Opens the manufacturing dialog on the device of the row.
  void OnNMDblclkDeviceList(NMHDR* hdr, LRESULT* result);
  LRESULT OnCheckListFocus(WPARAM, LPARAM);
  LRESULT OnDeviceRows(WPARAM gen, LPARAM);

  // Job list (GUI thread): rows of the upgrade, import and export jobs.
  LRESULT OnInsertStatusRow(WPARAM w, LPARAM l);
  LRESULT OnUpdateStatusRow(WPARAM w, LPARAM l);
  LRESULT OnStatusRowText(WPARAM w, LPARAM l);
  void UpdateStatusRow(int index, const JobRowNote& note, int insert, int polls);
  void OnBnClickedClearFinishState();
  void OnBnClickedClearErrorState();

  // Job commands.
  void OnBnClickedSpecifyUpgrade();
  void OnBnClickedUpgrade();
  void OnMenuUpgrade();
  void OnMenuBatchModIP();
  void OnMenuCropCfg();
  void OnMenuParamExport();
  void OnMenuParamImport();
  void OnBnClickedTempDHCP();
  void OnMenuP2PConfig();
  // Command 32778: the selected devices to the device configuration dialogs.
  void OnMenuBatchParam();
  // The requests of the batch IPv4 change for the selected devices: the
  // i-th gets in.address + i * step. Blocks the GUI thread while it runs.
  void SendBatchModIP(NetParamsInput in, uint32_t step);

  // For the receive thread: ask the GUI thread to list new rows.
  void PostDeviceRows(unsigned gen) override;

  // Workers of the parameter jobs (thread functions).
  static int ImportParamThread(TaskSlot* slot);
  static int ExportParamThread(TaskSlot* slot);

  int SearchMode() const { return m_nSearchMode; }
  bool Searching() const { return m_bSearching; }

 private:
  // The stop branch of button 1003 (also the end of timer 1's window).
  void EndSearchWindow();
  // Stops the search window's timer and query, lists the rows found and
  // shows their count; returns it.
  int CloseSearchQuery();
  void SyncDeviceRows();  // device-table lock held
  void ReinsertAllRows();  // device-table lock held
  void StoreSelection();
  RunTimeWords Words() const;
  void Fail(const std::string& text);  // box, then the process ends with -1
  // The write-back of an accepted manufacturing dialog to the device `dev_id`
  // at `address` / `mac`.
  void WriteBackManufCfg(const J_ManufCfg_T& cfg, const std::string& user, const std::string& password,
                         uint32_t packed_version, const std::string& dev_id, const std::string& address,
                         const std::string& mac);
  // Deletes the job rows that `remove` picks, unless a job runs.
  void ClearJobRows(bool finished);
  // The parameter job commands (32787, 32788).
  void RunParamCommand(int mode);
  // Copies the dialog's user, password and file into the window and the job
  // globals; false, and nothing kept, for a file path the jobs cannot hold.
  bool KeepJobParams(const std::string& user, const std::string& password, const std::string& file);
  // The address of the i-th selected device.
  std::string SelectedAddress(int i);

  HICON m_hIcon = nullptr;
  CListCtrl m_DevList;
  CListCtrl m_TaskList;
  CButton m_AutoSearch;
  sadp_req_t* m_pSearchQuery = nullptr;
  sadp_req_t* m_pManufQueryOnce = nullptr;
  sadp_req_t* m_pStatusQuery = nullptr;
  sadp_cb_t m_QueryCb{};
  int m_bSpecifyAddr = 0;
  int m_nSearchMode = 0;
  sadp_req_t* m_pP2PQuery = nullptr;
  sadp_req_t* m_pManufQuery = nullptr;

  // The one-device manufacturing query: its block (the device id) and its
  // callback block.
  ManufOnceQuery m_ManufOnce;
  sadp_cb_t m_ManufOnceCb{};

  // What the last job dialog gave.
  std::string m_strJobUser, m_strJobPassword, m_strJobFile;

  bool m_bSearching = false;
  bool m_bSearchRunning = false;
  bool m_bLibStarted = false;
  bool m_bSdkStarted = false;
  bool m_bListFocus = false;
  bool m_bDestroyed = false;
};

// Seams for test code only.
namespace quorvane_test {
// Replaces ending the process on a start-up failure (the window then ends
// its modal run instead).
void SetExitHook(std::function<void(int)> hook);
// Pause between attempts to start the search library (default 1000 ms).
void SetLibraryRetryDelayMs(int ms);
// Timer 2 fired (for responsiveness measurements); null removes it.
void SetUiTimerHook(std::function<void()> hook);
// Replaces binding the capture library and starting the search library (for
// suites that show the window without a test network); null restores them.
void SetLibraryStarter(std::function<int()> start);
// Budget of the one-device manufacturing query (default 2000 ms).
void SetManufQueryBudgetMs(int ms);
}  // namespace quorvane_test
