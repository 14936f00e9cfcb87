/*
 * Holds the fixed, process-wide array of job slots and the helpers the upgrade and export jobs use
 * with it. ResetTaskSlots must run first: it numbers the slots, points each slot's notify and
 * event user values back at the slot, and sets loginFlag to -1, which AllocTaskSlot needs to see a
 * slot as free. AllocTaskSlot claims a slot, and LogoutDev closes the slot's device connection and
 * frees it again. The remaining functions look slots up and turn percentages and error codes into
 * prompt texts and export paths. The two mutexes are only handed out; no function here locks them.
 */
#include "app/TaskSlot.h"

#include <algorithm>
#include <cstring>

#include "app/AppLog.h"
#include "app/JobWorker.h"
#include "app/OptionObject.h"
#include "compat/ui/afx.h"

char JobFilePath[kJobFilePathSize];

namespace {
TaskSlot g_slots[kMaxTaskSlots];
std::mutex g_job_list_lock;
std::mutex g_slot_alloc_lock;

std::string Prompt(const char* key) { return g_optionObject.GetString("PromptMsg", key); }

// Clears the whole field and copies at most size-1 bytes, so the result is always terminated. A
// null text leaves the field empty.
void CopyText(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  if (text != nullptr) std::memcpy(field, text, strnlen(text, size - 1));
}
}  // namespace

TaskSlot* TaskSlots() { return g_slots; }

void ResetTaskSlots() {
  std::memset(JobFilePath, 0, sizeof JobFilePath);
  for (int i = 0; i < kMaxTaskSlots; ++i) {
    TaskSlot& s = g_slots[i];
    // Each slot is reset under its own recursive lock.
    std::lock_guard<std::recursive_mutex> g(s.lock);
    s.nUsing = 0;
    s.index = i;
    s.nStatusIndex = 0;
    s.loginFlag = -1;
    s.upgFlag = 0;
    s.stop = 0;
    s.percent = 0;
    s.accepted = false;
    s.refused = false;
    s.finished = false;
    s.ctlClosed = false;
    s.timedOut = false;
    s.pUsrHdl = nullptr;
    s.session = nullptr;
    s.notify.user = &s;
    s.notify.fn = notify_callback;
    s.event.user = &s;
    std::memset(&s.dev, 0, sizeof s.dev);
    s.thread = false;
    s.file = nullptr;
    s.tempPath.clear();
    s.exportsClosed = false;
    std::memset(s.user, 0, sizeof s.user);
    std::memset(s.password, 0, sizeof s.password);
    s.filePath.clear();
  }
}

// Looks only at upgFlag, so a slot still counts while it runs even after nUsing has dropped.
bool AnyJobRunning() {
  for (TaskSlot& s : g_slots)
    if (s.upgFlag.load() != 0) return true;
  return false;
}

std::mutex& JobListLock() { return g_job_list_lock; }
std::mutex& SlotAllocLock() { return g_slot_alloc_lock; }

int AllocTaskSlot() {
  for (int i = 0; i < kMaxTaskSlots; ++i) {
    TaskSlot& s = g_slots[i];
    // A slot is free only when it is logged out, not upgrading (upgFlag 1), and not in use. No
    // lock is taken here. The slot's job counter is bumped before nUsing marks it taken.
    if (s.loginFlag.load() < 0 && s.upgFlag.load() != 1 && s.nUsing.load() == 0) {
      s.job.fetch_add(1);
      s.nUsing = 1;
      return i;
    }
  }
  MessageBox(nullptr, ReplacePlaceholder(g_optionObject.GetString("MainWnd", "UpgradeReachLimit"), "X", "300"),
             Prompt("Notice"), MB_OK | MB_ICONWARNING);
  return -1;
}

// Clears the connection and job state but leaves dev, user, password and filePath in place until
// the next SetSlotJob or reset.
int LogoutDev(int index) {
  if (index < 0 || index >= kMaxTaskSlots) return -1;
  TaskSlot& s = g_slots[index];
  std::lock_guard<std::recursive_mutex> g(s.lock);
  // A log-in that failed with the library's own time-out (error 1) leaves
  // the flag at -1 too: its connection is closed all the same, or the
  // library would go on reconnecting to the device for ever.
  if (s.pUsrHdl != nullptr) {
    const std::string addr = SlotAddress(s);
    ZK_LOG(LOG_INFO, "vmx_net_dev_close %s start %p\n", addr.c_str(), static_cast<void*>(s.pUsrHdl));
    vmx_net_dev_close(s.pUsrHdl);
    ZK_LOG(LOG_INFO, "vmx_net_dev_close %s \n", addr.c_str());
  }
  s.pUsrHdl = nullptr;
  s.loginFlag = -1;
  s.percent = 0;
  s.accepted = false;
  s.refused = false;
  s.finished = false;
  s.ctlClosed = false;
  s.timedOut = false;
  s.upgFlag = 0;
  s.thread = false;
  s.nUsing = 0;  // last: a concurrent allocation never sees a half-released slot
  return 0;
}

int FindSlotByDstId(const char* dst_id) {
  if (dst_id == nullptr) return -1;
  // Compares by exact length and bytes, and the first matching slot wins. An id field that fills
  // its whole array is measured only up to that size, and an empty dst_id matches the first slot
  // with an empty id.
  const size_t n = strnlen(dst_id, sizeof g_slots[0].dev.dev_id);
  for (int i = 0; i < kMaxTaskSlots; ++i) {
    const char* id = g_slots[i].dev.dev_id;
    if (strnlen(id, sizeof g_slots[i].dev.dev_id) == n && std::memcmp(id, dst_id, n) == 0) return i;
  }
  return -1;
}

void ShowUpgradeFailed(const std::string& text) {
  MessageBox(nullptr, ReplacePlaceholder(Prompt("DevUpgradeFailed"), "X", text), Prompt("Notice"),
             MB_OK | MB_ICONWARNING);
}

std::string LoginErrorText(int code) {
  static const char* const kKeys[] = {
      "OperateOutTime", "OperateFailed", "VersionNotMatch", "NotInit",     "OverMaxLink",    "NoSupport",
      "Busy",           "NoResource",    "ErrorPassword",   "MaxUserNum",  "NoEnoughPri",    "VoiceOpened",
      "SerialPort",     "AlarmPort",     "ChanNo",          "ChanException", "ChanNotSupport", "DiskNo",
      "DiskSleep",      "DiskError",     "DiskFormating"};
  // Maps -1 to kKeys[0] "OperateOutTime" and -21 to kKeys[20] "DiskFormating". Any other code gets
  // the generic LoginError text.
  if (code <= -1 && code >= -21) return Prompt(kKeys[-code - 1]);
  return Prompt("LoginError");
}

std::string JobStateText(int p, bool refused) {
  const char* key;
  // A refusal overrides any percentage. Values from 1 to 99 mean in progress, 100 means done, and
  // the listed negative values are error codes; anything else reads as failed.
  if (refused) key = "UpgradeFailed";
  else if (p == 0) key = "NoUpgrade";
  else if (p >= 1 && p <= 99) key = "Upgrading";
  else if (p == 100) key = "UpgradeFinish";
  else {
    switch (p) {
      case -1: key = "IOError"; break;
      case -2: key = "LinkError"; break;
      case -3: key = "KeepAliveError"; break;
      case -10: key = "DeviceError"; break;
      case -11: key = "AlreadyUpgrading"; break;
      case -12: key = "BadUpgradeFile"; break;
      case -21: key = "DevDualTalking"; break;
      case -31: key = "CantFindFile"; break;
      default: key = "UpgradeFailed"; break;
    }
  }
  return Prompt(key);
}

JobRowTexts JobRowText(int percent, bool refused, int polls) {
  // A stalled job shows its percentage with a leading "-", for example "-42", next to the time-out
  // text.
  if (polls >= kStallPolls) return {"-" + std::to_string(percent), Prompt("UpgradOutTime")};
  return {std::to_string(percent), JobStateText(percent, refused)};
}

bool JobOver(const TaskSlot& s) {
  const int p = s.percent.load();
  return p < 0 || p >= 100 || s.refused.load();
}

std::string SlotAddress(const TaskSlot& s) {
  const NET_DEV_NETBLOCK& b = BlockInUse(s.dev);
  return FieldText(b.ipv4, sizeof b.ipv4);
}

char* SlotAddressField(TaskSlot& s) { return s.dev.use_net3 != 0 ? s.dev.net3.ipv4 : s.dev.net1.ipv4; }

void SetSlotJob(TaskSlot& s, const char* user, const char* password, const std::string& file) {
  CopyText(s.user, sizeof s.user, user);
  CopyText(s.password, sizeof s.password, password);
  s.filePath = file;
}

// Keeps only ASCII letters, digits, '.', '_' and '-', so "AB 12/3" becomes "AB123" and no path
// separator survives.
std::string SafeFileNamePart(const std::string& text) {
  std::string out;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
        c == '-')
      out.push_back(c);
  }
  return out;
}

std::string ExportPathFor(const std::string& path, int device_count, const NET_DEV_SADPINFO& dev,
                          std::set<std::string>* taken) {
  // With one device the chosen path is used as it is. With several, each device's serial, or else
  // its address, is inserted before the extension: "/out/cfg.bin" with serial SN1 becomes
  // "/out/cfg_SN1.bin".
  if (device_count <= 1) return path;
  std::string id = SafeFileNamePart(FieldText(dev.serial, sizeof dev.serial));
  // Only dots would name the folder itself or its parent.
  if (id.find_first_not_of('.') == std::string::npos) id.clear();
  if (id.empty()) id = SafeFileNamePart(FieldText(BlockInUse(dev).ipv4, sizeof BlockInUse(dev).ipv4));
  const size_t slash = path.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A dot in a folder name, or a name that starts with a dot, is not treated as an extension. So
  // "/a.b/cfg" becomes "/a.b/cfg_SN1", with the id appended at the end.
  if (dot == std::string::npos || dot <= name_at) dot = path.size();
  std::string out = path.substr(0, dot) + "_" + id + path.substr(dot);
  if (taken == nullptr) return out;
  // Repeated names take a counter starting at 2, so a second SN1 becomes "/out/cfg_SN1_2.bin". The
  // result is recorded in taken so later calls avoid it.
  for (int n = 2; taken->count(out) != 0; ++n)
    out = path.substr(0, dot) + "_" + id + "_" + std::to_string(n) + path.substr(dot);
  taken->insert(out);
  return out;
}
