// Job slots: the state of one job on one device, 300 of them, owned by the
// main window, and what the firmware upgrade, parameter import and parameter
// export jobs share: allocation and release of slots, the texts of the job
// list, the log-in error texts and the upgrade-failed box.
//
// Locks. Each slot has a recursive lock. The job commands take the
// allocation lock (SlotAllocLock) around AllocTaskSlot and the filling of the
// slot; the GUI thread takes the job-list lock around every change of the
// job list. The slot lock is taken before any lock of the device client
// library (the library calls back into the jobs without its own locks held),
// so a worker may close its session while it holds its slot lock.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "app/DeviceTable.h"
#include "sdk/vmx_net_api.h"

constexpr int kMaxTaskSlots = 300;

// Window messages by which workers ask the GUI thread to change their row:
// wParam low word = slot index, high word = poll count; lParam = a heap
// JobRowNote (below) that the handler frees.
enum : unsigned {
  WM_INSERT_STATUS_ROW = 0x402,
  WM_UPDATE_STATUS_ROW = 0x403,
  // Column 3 of the slot's row gets the text (the log-in outcome).
  WM_STATUS_ROW_TEXT = 0x404,
};

// Poll count of the time-out update.
constexpr int kStallPolls = 180;

// The text object of a job-row message: the address (or the state text of
// WM_STATUS_ROW_TEXT), and the slot's percent and job number when it was
// posted. The GUI shows the slot's percent as it is when it handles the
// message, unless the slot has since been released or taken by another job
// (its clean-up resets the percent): then the posted one.
struct JobRowNote {
  std::string text;
  int percent = 0;
  unsigned job = 0;
  bool refused = false;
};

struct TaskSlot {
  std::atomic<int> nUsing{0};        // 1 while the slot is taken
  int index = 0;                     // own position 0..299
  std::atomic<int> nStatusIndex{0};  // row of the job list (written by the GUI thread)
  std::atomic<int> loginFlag{-1};    // -1 not logged in, 0 login started, 1 logged in, else -|error|
  std::atomic<int> upgFlag{0};       // 1 while a worker runs the job
  std::atomic<int> stop{0};          // 1 running, 2 asked to stop
  std::atomic<int> percent{0};       // 0..100, negative: error code
  // Upload sessions: the device accepted the opening request; the device
  // refused it (percent then holds its refusal code); the job saw 100 (the
  // device has the whole file, whatever its channel does afterwards).
  std::atomic<bool> accepted{false};
  std::atomic<bool> refused{false};
  std::atomic<bool> finished{false};
  // The control connection closed while the accepted upload's data channel
  // was open: the channel's own end decides the job.
  std::atomic<bool> ctlClosed{false};
  // The worker ended the job as timed out (its percent unchanged for the
  // stall limit): the percent stays as it was at that decision.
  std::atomic<bool> timedOut{false};
  std::atomic<unsigned> job{0};      // counts the jobs that took the slot
  vmx_conn_t* pUsrHdl = nullptr;
  void* session = nullptr;           // upload handle or export stream
  struct {
    void* user = nullptr;
    int (*fn)(void* block, vmx_event_t* ev) = nullptr;
  } notify;
  vmx_conn_cb_t event{};
  NET_DEV_SADPINFO dev{};
  bool thread = false;               // a worker thread was started
  FILE* file = nullptr;
  // Export: the temporary file in the target's folder that `file` writes,
  // until it is renamed over the target (then empty).
  std::string tempPath;
  // Set when the window drops the abandoned exports on its way out: no
  // export opens its file in this slot until the slots are reset.
  bool exportsClosed = false;
  std::recursive_mutex lock;

  // What the job command handed this job when it took the slot: later
  // commands change the globals, never a running job.
  char user[32] = {};
  char password[32] = {};
  std::string filePath;
};

// The file of the current upgrade, import or export command; the job
// dialog refuses a path that does not fit (with its terminator).
constexpr size_t kJobFilePathSize = 256;
extern char JobFilePath[kJobFilePathSize];

// The 300 slots (process-wide).
TaskSlot* TaskSlots();
// Zeroes every slot and gives it its index and fixed fields.
void ResetTaskSlots();
// True when any slot's job flag is set.
bool AnyJobRunning();

// The job-list lock and the slot-allocation lock.
std::mutex& JobListLock();
std::mutex& SlotAllocLock();

// With the allocation lock held: takes the first free slot (lowest index)
// and returns its index; -1 after the limit box when all 300 are taken.
int AllocTaskSlot();
// With the slot's lock held: closes the log-in session when there is one and
// releases the slot. -1 for an index above 299.
int LogoutDev(int index);
// Index of the first slot whose device id equals `dst_id`, else -1.
int FindSlotByDstId(const char* dst_id);
// The upgrade-failed box with `text` for "X" (any thread).
void ShowUpgradeFailed(const std::string& text);
// Language text of a log-in error code.
std::string LoginErrorText(int code);
// Language text of a job's state for its percent; a refused job (percent
// = the device's refusal code) has failed whatever its code.
std::string JobStateText(int percent, bool refused = false);
// The progress and state texts of a job's row for its percent: the time-out
// update (`polls` >= kStallPolls) shows "-" before the percent and the
// time-out text.
struct JobRowTexts {
  std::string progress;
  std::string state;
};
JobRowTexts JobRowText(int percent, bool refused, int polls);
// True once the job's percent or refusal ends its polling.
bool JobOver(const TaskSlot& s);

// Address of the slot's device: the IPv4 text of its network block in use.
std::string SlotAddress(const TaskSlot& s);
// Address text of the network block in use, writable (at most 15 characters
// are written by the address-range upgrade).
char* SlotAddressField(TaskSlot& s);

// Copies the job's credentials and file into the slot.
void SetSlotJob(TaskSlot& s, const char* user, const char* password, const std::string& file);

// Keeps of `text` only [A-Za-z0-9._-].
std::string SafeFileNamePart(const std::string& text);
// File of one device of an export to `path`: the path itself when the
// command exports one device, else "<stem>_<id><ext>" with the id from the
// serial number, or the address when the serial number leaves nothing. With
// `taken` (the files already given to the command's earlier jobs), a name
// given before gets "_2", "_3", ... after the id, so that two devices with
// the same serial number do not write into one file; the name is added.
std::string ExportPathFor(const std::string& path, int device_count, const NET_DEV_SADPINFO& dev,
                          std::set<std::string>* taken = nullptr);
