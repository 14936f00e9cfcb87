#include "app/SearchChain.h"

#include <algorithm>
#include <cstring>

#include "app/AppLog.h"

DeviceTable& TheDeviceTable() {
  static DeviceTable table;
  return table;
}
uint8_t CachedManufCfg[kManufCfgSize];
std::atomic<int> ManufQueryAnswered{0};

void ManufOnceQuery::Arm(const char* id) {
  std::lock_guard<std::mutex> g(mu);
  std::memset(dev_id, 0, sizeof dev_id);
  if (id != nullptr) std::memcpy(dev_id, id, strnlen(id, sizeof dev_id - 1));
}

void ManufOnceQuery::Disarm() {
  std::lock_guard<std::mutex> g(mu);
  std::memset(dev_id, 0, sizeof dev_id);
}

namespace search_chain {

bool ArgsValid(const char* name, void** user, const sadp_rsp_t* rsp) {
  if (user != nullptr && rsp != nullptr) return true;
  ZK_LOG(LOG_ERR, "%s param invalid handle %p, param %p\n", name, static_cast<void*>(user),
         static_cast<const void*>(rsp));
  return false;
}

SearchAnswer View(const sadp_rsp_t& rsp) {
  SearchAnswer a{};
  a.msg_id = rsp.msg_id;
  a.status = rsp.status;
  if (rsp.payload != nullptr && rsp.payload_len != 0) {
    a.data = static_cast<const uint8_t*>(rsp.payload);
    a.len = rsp.payload_len;
  }
  std::memcpy(a.src, rsp.src_id, sizeof a.src);
  a.src[sizeof a.src - 1] = 0;
  return a;
}

void LogUnhandled(uint32_t msg_id) { ZK_LOG(LOG_WARN, "UnHandle ID %d\n", static_cast<int>(msg_id)); }

}  // namespace search_chain

namespace {

// ---- handlers shared by the callbacks ---------------------------------------------

// A device answered the search: list it, tell the sink (if any) when it was
// added, and ask the device for its P2P and manufacturing records.
int OnDeviceInfo(DeviceRowSink* sink, const SearchAnswer& a) {
  int index = -1;
  unsigned gen = 0;
  if (TheDeviceTable().AddDevice(a.src, a.data, a.len, &index, &gen) == AddResult::Added && sink != nullptr)
    sink->PostDeviceRows(gen);
  static const sadp_cb_t kP2P = {nullptr, p2p_query_callback};
  static const sadp_cb_t kManuf = {nullptr, manuf_query_callback};
  sadp_query_dev(a.src, SADP_MSG_ID_P2P_CFG, &kP2P);
  sadp_query_dev(a.src, J_MB_ManufCfg_Id, &kManuf);
  return 0;
}

// Status and length of a manufacturing answer. Any non-zero status is a
// refusal, whatever payload comes with it: logged and its status returned
// (false), so that the device counts as one that did not answer. A record of
// another length is logged and used as far as it goes (*n bytes).
bool ManufAnswerUsable(const SearchAnswer& a, size_t* n, int* result) {
  *n = a.len;
  *result = 0;
  if (a.status != 0) {
    ZK_LOG(LOG_ERR, "Get ManuCfg Err %d\n", a.status);
    *n = 0;
    *result = a.status;
    return false;
  }
  if (a.len != kManufCfgSize) {
    ZK_LOG(LOG_ERR, "J_MB_ManufCfg_Id param_size %d <==> sizeof(J_ManufCfg_T) %d\n", static_cast<int>(a.len),
           static_cast<int>(kManufCfgSize));
    *n = std::min(a.len, kManufCfgSize);
  }
  return true;
}

// The run time of a status answer into the device's entry. Only a whole
// run-time word is stored.
int OnSysStatus(const SearchAnswer& a) {
  if (a.len != kSysStatusSize) {
    ZK_LOG(LOG_ERR, "J_MB_SysStatus_Id param_size %d <==> sizeof(J_SysStatus_T) %d\n", static_cast<int>(a.len),
           static_cast<int>(kSysStatusSize));
  } else if (a.status != 0) {
    ZK_LOG(LOG_ERR, "Get SysStatus Err %d\n", a.status);
    return a.status;
  }
  if (a.len < 4) return 0;
  const uint8_t* p = a.data;
  uint32_t run = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  return TheDeviceTable().StoreRunTime(a.src, run);
}

// The answer of the queried device, in host order, into CachedManufCfg; the
// flag is set after the record is written.
int OnManufOnce(ManufOnceQuery* q, const SearchAnswer& a) {
  size_t n = 0;
  int result = 0;
  if (!ManufAnswerUsable(a, &n, &result)) return result;
  if (q == nullptr) return 0;
  uint8_t rec[kManufCfgSize] = {};
  if (n) std::memcpy(rec, a.data, n);
  ManufCfgToHost(rec, n);
  std::lock_guard<std::mutex> g(q->mu);
  if (q->dev_id[0] == 0 || std::strncmp(a.src, q->dev_id, sizeof a.src) != 0) return 0;
  std::memcpy(CachedManufCfg, rec, n);
  ManufQueryAnswered.store(1);
  return 0;
}

// The searches' callback. A manufacturing record answered on a search's
// number is checked and logged like any other, but cached by nobody.
const AnswerRoute<DeviceRowSink> kSearchRoutes[] = {
    {SADP_MSG_ID_DEV_INFO, 0, OnDeviceInfo},
    {J_MB_ManufCfg_Id, 0,
     [](DeviceRowSink*, const SearchAnswer& a) {
       size_t n = 0;
       int result = 0;
       ManufAnswerUsable(a, &n, &result);
       return result;
     }},
    {J_MB_SysStatus_Id, 0, [](DeviceRowSink*, const SearchAnswer& a) { return OnSysStatus(a); }},
};

// The one-device manufacturing query's callback. Device information or status
// answered on its number is stored as the searches store it, without a sink.
const AnswerRoute<ManufOnceQuery> kManufOnceRoutes[] = {
    {SADP_MSG_ID_DEV_INFO, 0, [](ManufOnceQuery*, const SearchAnswer& a) { return OnDeviceInfo(nullptr, a); }},
    {J_MB_ManufCfg_Id, 0, OnManufOnce},
    {J_MB_SysStatus_Id, 0, [](ManufOnceQuery*, const SearchAnswer& a) { return OnSysStatus(a); }},
};

}  // namespace

// ---- search callbacks (receive thread) ---------------------------------------------

int query_callback_fun(void** user, sadp_rsp_t* rsp) {
  return DispatchAnswer("query_callback_fun", user, rsp, kSearchRoutes);
}

int manuf_once_query_callback(void** user, sadp_rsp_t* rsp) {
  return DispatchAnswer("manuf_once_query_callback", user, rsp, kManufOnceRoutes);
}

int p2p_query_callback(void**, sadp_rsp_t* rsp) {
  if (rsp == nullptr || rsp->msg_id != SADP_MSG_ID_P2P_CFG || rsp->payload_len != kP2PCfgSize ||
      rsp->payload == nullptr)
    return 0;
  const SearchAnswer a = search_chain::View(*rsp);
  return TheDeviceTable().StoreP2P(a.src, a.data);
}

int manuf_query_callback(void**, sadp_rsp_t* rsp) {
  // A refusal is not a record, whatever its length.
  if (rsp == nullptr || rsp->msg_id != J_MB_ManufCfg_Id || rsp->status != 0 || rsp->payload_len != kManufCfgSize ||
      rsp->payload == nullptr)
    return 0;
  const SearchAnswer a = search_chain::View(*rsp);
  return TheDeviceTable().StoreManuf(a.src, a.data);
}
