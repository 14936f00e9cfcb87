// What the device configuration dialogs share: the chosen devices and their
// log-in handles, one record per parameter the pages exchange, the
// capabilities of the first device logged in, and the result rows of the
// last save. One instance, g_pubData, lives for the whole process.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "compat/ui/afx.h"
#include "protocol/device/dev_capabilities.h"
#include "protocol/device/sys_base.h"
#include "protocol/device/sys_ntp.h"
#include "protocol/device/vid_encode.h"
#include "protocol/device/vid_image.h"
#include "protocol/device/vid_overlay.h"
#include "sdk/vmx_net_api.h"

class CAttributeDlg;

// The number of devices the configuration command admits, and the size of
// the handle table.
inline constexpr int kMaxConfigDevices = 300;

// Posted to the configuration dialog for each result row: wParam = the row.
inline constexpr UINT WM_ADD_RESULT_ROW = WM_APP + 109;

// Message ids the dialogs exchange.
enum : int {
  kIdTime = 3,
  kIdVideoInEffect = 10,
  kIdCameraCfg = 12,
  kIdEncodeCfg = 13,
  kIdVencOsd = 15,
  kIdDayNight = 35,
  kIdNtpCfg = 41,
  kIdCapabilities = 1002,
  kIdDevControl = 1009,
  kIdAlarmSubmit = 1012,
};

// Message sets of a request.
enum : int { kSetSet = 0, kSetGet = 1, kSetPost = 2 };

// Log-in outcome of one slot.
enum : int { kLoginPending = -1, kLoginOk = 0, kLoginFailed = 1 };

// Result texts.
inline constexpr const char* kTextSuccess = "成功";
inline constexpr const char* kTextFailure = "失败";
inline constexpr const char* kTextOffline = "掉线";
inline constexpr const char* kTextReadFailed = "获取失败!";

class CPub_Data {
 public:
  CPub_Data();
  virtual ~CPub_Data();

  // Slot i belongs to device i; null = not logged in. Written and used
  // under m_handleLock.
  vmx_conn_t* m_loginHandles[kMaxConfigDevices];
  // The chosen devices, in the order of selection (changed under
  // m_resultLock once a log-in dialog is open, since replies read them).
  std::vector<std::string> m_deviceIps;
  std::vector<std::string> m_softwareVersions;
  std::vector<std::string> m_hardwareVersions;
  int m_deviceCount = 0;
  // Slots the last log-in run filled; pages loop over 0 .. count - 1.
  std::atomic<int> m_loginCount{0};
  // Log-in outcome per slot (kLoginPending, kLoginOk, kLoginFailed).
  std::atomic<int> m_loginEvents[kMaxConfigDevices];

  // The open configuration dialog (null when none), the counters and rows
  // of the last save: all under m_resultLock.
  CAttributeDlg* m_attributeDlg = nullptr;
  int m_requestCount = 0;
  int m_answerCount = 0;
  unsigned m_saveGeneration = 0;
  std::vector<std::string> m_resultDevices;
  std::vector<std::string> m_resultStates;

  // Read and save generation of each record, by message id (under
  // m_resultLock). A read goes out with a new generation of its record and
  // a save of the record starts another: a read's answer is applied only
  // while its record is still at the generation the read went out with, so
  // that an answer overtaken by a save or by a newer read never replaces
  // what the page holds now.
  std::map<int, unsigned> m_recordGenerations;

  // Written by the log-in worker under m_handleLock.
  NET_DEV_MSG_CAPABILITIES_T m_capabilities;
  // The records the pages fill and read (GUI thread).
  NET_DEV_PARAM_ENCODECFG_T m_encodeCfg;
  NET_DEV_PARAM_NTPCFG_T m_ntpCfg;
  NET_DEV_PARAM_TIME_T m_time;
  NET_DEV_PARAM_VIDEOIN_EFFECT_T m_videoInEffect;
  NET_DEV_PARAM_CAMERA_CFG_T m_cameraCfg;
  NET_DEV_PARAM_DAYNIGHT_T m_dayNight;
  NET_DEV_PARAM_VENC_OSD_T m_vencOsd;
  // The device every page reads from.
  std::atomic<int> m_currentDevice{0};

  std::mutex m_resultLock;
  std::mutex m_handleLock;

  // Closes slot i's handle and empties the slot (m_handleLock held).
  void CloseSlotLocked(int i);
  // The capability byte of a stream's resolutions (0, 4 or 8) and the
  // number of streams.
  uint8_t StreamCount();
  uint8_t ResolutionCap(int stream);
  // The record of a message id the pages read, with its size; null for
  // others.
  void* RecordOf(int msg_id, size_t* size);
  // Starts a new generation of the record of `msg_id` (a read about to go
  // out, or a save) and returns it.
  unsigned NewRecordGeneration(int msg_id);
  // Whether the answer of a read sent at `generation` may be applied: true
  // while no save of the record and no newer read came after it. A false
  // answer is logged as dropped. GUI thread.
  bool AcceptReadAnswer(int msg_id, unsigned generation);
};

extern CPub_Data g_pubData;

// Reply callback of every save: one result row per answer.
void cfg_reply_callback(vmx_cb_t* block, vmx_event_t* ev);
// Reply callback of the pages' reads: a good answer lands in the record of
// its message id, and the page showing it refreshes its controls (on the
// GUI thread).
void cfg_read_callback(vmx_cb_t* block, vmx_event_t* ev);

// GUI thread. Sends the record to every logged-in device (set SET, or POST
// for the device-control message) and empties the result rows first. The
// answers of reads of the record that are still on their way are dropped.
void SendToAllDevices(int msg_id, const void* record, int size, int gset = kSetSet);
// The part of SendToAllDevices before the requests: counters, rows and the
// result list emptied, a new save generation. Returns that generation.
unsigned ResetSaveResults();
// GUI thread. Asks the current device for a parameter (a GET with the
// record as content); shows "获取失败!" when it is not logged in. The
// answer reaches cfg_read_callback; the answers of earlier reads of the
// record that are still on their way are dropped.
void ReadFromCurrentDevice(int msg_id, const void* record, int size);
// The request itself, with the caller's block: 0 when it went out, -1 when
// the current device is not logged in.
int RequestFromCurrentDevice(int msg_id, const void* record, int size, const vmx_cb_t& block);
