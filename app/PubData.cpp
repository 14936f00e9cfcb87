#include "app/PubData.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/AppLog.h"
#include "app/AttributeDlg.h"

CPub_Data g_pubData;

namespace {

// A save's request block carries the slot and the save's generation.
constexpr uintptr_t kSlotBits = 10;
static_assert((1u << kSlotBits) > kMaxConfigDevices);

void* SaveUser(unsigned generation, int slot) {
  return reinterpret_cast<void*>((static_cast<uintptr_t>(generation) << kSlotBits) | static_cast<uintptr_t>(slot));
}

// A read's request block carries the message id and the generation of its
// record the read went out with.
constexpr uintptr_t kMsgIdBits = 16;
static_assert(kIdAlarmSubmit < (1 << kMsgIdBits));

void* ReadUser(unsigned generation, int msg_id) {
  return reinterpret_cast<void*>((static_cast<uintptr_t>(generation) << kMsgIdBits) |
                                 static_cast<uintptr_t>(msg_id));
}

// Appends the final row once every counted answer is in (m_resultLock held).
void FinishIfCompleteLocked(CPub_Data& d) {
  if (d.m_requestCount <= 0 || d.m_answerCount != d.m_requestCount) return;
  d.m_resultDevices.push_back("所有设备");
  d.m_resultStates.push_back("操作完成");
  if (d.m_attributeDlg) d.m_attributeDlg->PostMessage(WM_ADD_RESULT_ROW, d.m_answerCount, 0);
}

// GUI thread: a read answer lands in its record and the page refreshes,
// unless a save or a newer read of the record came after the read.
void ApplyReadAnswer(int msg_id, unsigned generation, const std::vector<uint8_t>& bytes) {
  size_t size = 0;
  void* record = g_pubData.RecordOf(msg_id, &size);
  if (!record) return;
  if (!g_pubData.AcceptReadAnswer(msg_id, generation)) return;
  std::memset(record, 0, size);
  std::memcpy(record, bytes.data(), std::min(size, bytes.size()));
  CAttributeDlg* dlg = nullptr;
  {
    std::lock_guard<std::mutex> g(g_pubData.m_resultLock);
    dlg = g_pubData.m_attributeDlg;
  }
  if (dlg) dlg->OnReadAnswer(msg_id);
}

}  // namespace

CPub_Data::CPub_Data() {
  for (auto& h : m_loginHandles) h = nullptr;
  for (auto& e : m_loginEvents) e.store(kLoginPending);
  std::memset(&m_capabilities, 0, sizeof m_capabilities);
  std::memset(&m_encodeCfg, 0, sizeof m_encodeCfg);
  std::memset(&m_ntpCfg, 0, sizeof m_ntpCfg);
  std::memset(&m_time, 0, sizeof m_time);
  std::memset(&m_videoInEffect, 0, sizeof m_videoInEffect);
  std::memset(&m_cameraCfg, 0, sizeof m_cameraCfg);
  std::memset(&m_dayNight, 0, sizeof m_dayNight);
  std::memset(&m_vencOsd, 0, sizeof m_vencOsd);
}

CPub_Data::~CPub_Data() = default;

void CPub_Data::CloseSlotLocked(int i) {
  if (i < 0 || i >= kMaxConfigDevices || !m_loginHandles[i]) return;
  vmx_net_dev_close(m_loginHandles[i]);
  m_loginHandles[i] = nullptr;
}

uint8_t CPub_Data::StreamCount() {
  std::lock_guard<std::mutex> g(m_handleLock);
  return m_capabilities.ChannelCap.StreamCount;
}

uint8_t CPub_Data::ResolutionCap(int stream) {
  std::lock_guard<std::mutex> g(m_handleLock);
  return m_capabilities.ChannelCap.Resolution[4 * stream];
}

void* CPub_Data::RecordOf(int msg_id, size_t* size) {
  switch (msg_id) {
    case kIdTime: *size = sizeof m_time; return &m_time;
    case kIdNtpCfg: *size = sizeof m_ntpCfg; return &m_ntpCfg;
    case kIdVideoInEffect: *size = sizeof m_videoInEffect; return &m_videoInEffect;
    case kIdCameraCfg: *size = sizeof m_cameraCfg; return &m_cameraCfg;
    case kIdEncodeCfg: *size = sizeof m_encodeCfg; return &m_encodeCfg;
    case kIdVencOsd: *size = sizeof m_vencOsd; return &m_vencOsd;
    case kIdDayNight: *size = sizeof m_dayNight; return &m_dayNight;
    default: *size = 0; return nullptr;
  }
}

unsigned CPub_Data::NewRecordGeneration(int msg_id) {
  std::lock_guard<std::mutex> g(m_resultLock);
  return ++m_recordGenerations[msg_id];
}

bool CPub_Data::AcceptReadAnswer(int msg_id, unsigned generation) {
  unsigned now = 0;
  {
    std::lock_guard<std::mutex> g(m_resultLock);
    now = m_recordGenerations[msg_id];
  }
  if (generation == now) return true;
  ZK_LOG(LOG_INFO, "read answer of message %d dropped: the page was saved or read again after it (read %u, now %u)",
         msg_id, generation, now);
  return false;
}

void cfg_reply_callback(vmx_cb_t* block, vmx_event_t* ev) {
  if (!block || !ev) return;
  const uintptr_t user = reinterpret_cast<uintptr_t>(block->user);
  const size_t slot = user & ((uintptr_t{1} << kSlotBits) - 1);
  const unsigned generation = static_cast<unsigned>(user >> kSlotBits);
  const char* status = ev->err == 0 ? kTextSuccess : kTextFailure;
  CPub_Data& d = g_pubData;
  unsigned now = 0;
  {
    std::lock_guard<std::mutex> g(d.m_resultLock);
    now = d.m_saveGeneration;
    // An answer of an earlier save is not counted against this one.
    if (generation == now) {
      if (slot >= d.m_deviceIps.size()) return;
      d.m_resultDevices.push_back(d.m_deviceIps[slot]);
      d.m_resultStates.push_back(status);
      if (d.m_attributeDlg) d.m_attributeDlg->PostMessage(WM_ADD_RESULT_ROW, d.m_answerCount, 0);
      ++d.m_answerCount;
      FinishIfCompleteLocked(d);
      return;
    }
  }
  ZK_LOG(LOG_INFO, "save answer of device %zu dropped: a newer save or page came after it (save %u, now %u)", slot,
         generation, now);
}

void cfg_read_callback(vmx_cb_t* block, vmx_event_t* ev) {
  if (!block || !ev || ev->err != 0) return;
  const uintptr_t user = reinterpret_cast<uintptr_t>(block->user);
  const int msg_id = static_cast<int>(user & ((uintptr_t{1} << kMsgIdBits) - 1));
  const unsigned generation = static_cast<unsigned>(user >> kMsgIdBits);
  std::vector<uint8_t> bytes;
  if (ev->data && ev->size > 0) {
    auto* p = static_cast<const uint8_t*>(ev->data);
    bytes.assign(p, p + ev->size);
  }
  // Whether the answer still counts is decided on the GUI thread, where the
  // saves and the reads are made.
  compat::ui::RunOnGuiThread(
      [msg_id, generation, bytes = std::move(bytes)] { ApplyReadAnswer(msg_id, generation, bytes); });
}

unsigned ResetSaveResults() {
  CPub_Data& d = g_pubData;
  CAttributeDlg* dlg = nullptr;
  unsigned generation = 0;
  {
    std::lock_guard<std::mutex> g(d.m_resultLock);
    d.m_requestCount = 0;
    d.m_answerCount = 0;
    d.m_resultDevices.clear();
    d.m_resultStates.clear();
    generation = ++d.m_saveGeneration;
    dlg = d.m_attributeDlg;
  }
  if (dlg) dlg->ClearResultList();
  return generation;
}

void SendToAllDevices(int msg_id, const void* record, int size, int gset) {
  CPub_Data& d = g_pubData;
  // What the page saves now is newer than any read of it still on its way.
  d.NewRecordGeneration(msg_id);
  const unsigned generation = ResetSaveResults();
  std::lock_guard<std::mutex> handles(d.m_handleLock);
  const int count = std::min(d.m_loginCount.load(), kMaxConfigDevices);
  // Every request is counted before the first goes out, so that the final
  // row cannot come before the last answer; a device that turns out not to
  // be logged in is taken off the count again.
  int planned = 0;
  for (int i = 0; i < count; ++i)
    if (d.m_loginHandles[i]) ++planned;
  {
    std::lock_guard<std::mutex> g(d.m_resultLock);
    d.m_requestCount = planned;
  }
  for (int i = 0; i < count; ++i) {
    vmx_conn_t* h = d.m_loginHandles[i];
    if (!h) continue;
    vmx_cb_t block{0, SaveUser(generation, i), cfg_reply_callback};
    int rc = gset == kSetSet ? vmx_net_dev_cfg_set(h, msg_id, record, size, &block) : -1;
    if (gset != kSetSet) {
      // The device-control message exists only as POST; the same log-in
      // check as the configuration calls comes first.
      rc = d.m_loginEvents[i].load() == kLoginOk ? msg_eng_send2(h, msg_id, gset, record, size, &block) : -1;
    }
    if (rc != 0) {
      std::lock_guard<std::mutex> g(d.m_resultLock);
      if (generation != d.m_saveGeneration) continue;
      --d.m_requestCount;
      FinishIfCompleteLocked(d);
    }
  }
}

int RequestFromCurrentDevice(int msg_id, const void* record, int size, const vmx_cb_t& block) {
  CPub_Data& d = g_pubData;
  std::lock_guard<std::mutex> handles(d.m_handleLock);
  const int slot = d.m_currentDevice.load();
  vmx_conn_t* h = slot >= 0 && slot < kMaxConfigDevices ? d.m_loginHandles[slot] : nullptr;
  return h ? vmx_net_dev_cfg_get(h, msg_id, record, size, &block) : -1;
}

void ReadFromCurrentDevice(int msg_id, const void* record, int size) {
  vmx_cb_t block{0, ReadUser(g_pubData.NewRecordGeneration(msg_id), msg_id), cfg_read_callback};
  if (RequestFromCurrentDevice(msg_id, record, size, block) != 0) AfxMessageBox(kTextReadFailed);
}
