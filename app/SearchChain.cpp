#include "app/SearchChain.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/AppLog.h"

DeviceTable& TheDeviceTable() {
  static DeviceTable table;
  return table;
}
uint8_t CachedManufCfg[kManufCfgSize];
std::atomic<int> ManufQueryAnswered{0};

namespace {

// The live row sinks (in practice the main window).
std::mutex g_sinks_mu;
std::vector<DeviceRowSink*> g_sinks;

bool IsSinkLocked(const void* user) {
  return std::find(g_sinks.begin(), g_sinks.end(), static_cast<const DeviceRowSink*>(user)) != g_sinks.end();
}

bool IsSink(const void* user) {
  std::lock_guard<std::mutex> g(g_sinks_mu);
  return IsSinkLocked(user);
}

// The source id of an answer as a terminated text of at most 63 characters.
void SourceId(const sadp_rsp_t* rsp, char (&out)[64]) {
  std::memcpy(out, rsp->src_id, sizeof out);
  out[63] = 0;
}

}  // namespace

DeviceRowSink::DeviceRowSink() {
  std::lock_guard<std::mutex> g(g_sinks_mu);
  g_sinks.push_back(this);
}

DeviceRowSink::~DeviceRowSink() {
  std::lock_guard<std::mutex> g(g_sinks_mu);
  g_sinks.erase(std::remove(g_sinks.begin(), g_sinks.end(), this), g_sinks.end());
}

// ---- search callbacks (receive thread) ---------------------------------------------

int query_callback_fun(void** user, sadp_rsp_t* rsp) {
  if (user == nullptr || rsp == nullptr) {
    ZK_LOG(LOG_ERR, "query_callback_fun param invalid handle %p, param %p\n", static_cast<void*>(user),
             static_cast<void*>(rsp));
    return -1;
  }
  char src[64];
  SourceId(rsp, src);
  const size_t len = rsp->payload != nullptr ? rsp->payload_len : 0;

  switch (rsp->msg_id) {
    case SADP_MSG_ID_DEV_INFO: {
      int index = -1;
      unsigned gen = 0;
      if (TheDeviceTable().AddDevice(src, rsp->payload, len, &index, &gen) == AddResult::Added) {
        // The device answers the request number, but picks the message id
        // itself: only a sink's user value is called as one.
        std::lock_guard<std::mutex> g(g_sinks_mu);
        if (*user != nullptr && IsSinkLocked(*user)) static_cast<DeviceRowSink*>(*user)->PostDeviceRows(gen);
      }
      static const sadp_cb_t kP2P = {nullptr, p2p_query_callback};
      static const sadp_cb_t kManuf = {nullptr, manuf_query_callback};
      sadp_query_dev(src, SADP_MSG_ID_P2P_CFG, &kP2P);
      sadp_query_dev(src, J_MB_ManufCfg_Id, &kManuf);
      return 0;
    }
    case J_MB_ManufCfg_Id: {
      size_t n = len;
      if (n != kManufCfgSize) {
        ZK_LOG(LOG_ERR, "J_MB_ManufCfg_Id param_size %d <==> sizeof(J_ManufCfg_T) %d\n", static_cast<int>(len),
                 static_cast<int>(kManufCfgSize));
        n = std::min(n, kManufCfgSize);
      } else if (rsp->status != 0) {
        ZK_LOG(LOG_ERR, "Get ManuCfg Err %d\n", rsp->status);
        return rsp->status;
      }
      uint8_t rec[kManufCfgSize] = {};
      if (n) std::memcpy(rec, rsp->payload, n);
      ManufCfgToHost(rec, n);
      void* u = *user;
      if (u == nullptr || u == reinterpret_cast<void*>(~uintptr_t{0}) ||
          u == reinterpret_cast<void*>(uintptr_t{0xFEEEFEEE}) || IsSink(u))
        return 0;
      const char* wanted = static_cast<const char*>(u);
      if (std::strncmp(src, wanted, sizeof src) == 0) {
        std::memcpy(CachedManufCfg, rec, n);
        ManufQueryAnswered.store(1);
      }
      return 0;
    }
    case J_MB_SysStatus_Id: {
      if (len != kSysStatusSize) {
        ZK_LOG(LOG_ERR, "J_MB_SysStatus_Id param_size %d <==> sizeof(J_SysStatus_T) %d\n", static_cast<int>(len),
                 static_cast<int>(kSysStatusSize));
      } else if (rsp->status != 0) {
        ZK_LOG(LOG_ERR, "Get SysStatus Err %d\n", rsp->status);
        return rsp->status;
      }
      // Only a whole run-time word is stored.
      if (len < 4) return 0;
      const uint8_t* p = static_cast<const uint8_t*>(rsp->payload);
      uint32_t run = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
      return TheDeviceTable().StoreRunTime(src, run);
    }
    default:
      ZK_LOG(LOG_WARN, "UnHandle ID %d\n", static_cast<int>(rsp->msg_id));
      return 0;
  }
}

int p2p_query_callback(void**, sadp_rsp_t* rsp) {
  if (rsp == nullptr || rsp->msg_id != SADP_MSG_ID_P2P_CFG || rsp->payload_len != kP2PCfgSize ||
      rsp->payload == nullptr)
    return 0;
  char src[64];
  SourceId(rsp, src);
  return TheDeviceTable().StoreP2P(src, rsp->payload);
}

int manuf_query_callback(void**, sadp_rsp_t* rsp) {
  if (rsp == nullptr || rsp->msg_id != J_MB_ManufCfg_Id || rsp->payload_len != kManufCfgSize ||
      rsp->payload == nullptr)
    return 0;
  char src[64];
  SourceId(rsp, src);
  return TheDeviceTable().StoreManuf(src, rsp->payload);
}

