// The search library's side of the main window's search and query chain:
// the callbacks that run on the library's receive thread and the
// process-wide state they write (device table, cached manufacturing record).
//
// Writing a search callback. A callback keeps the library's C signature
// `int cb(void** user, sadp_rsp_t* rsp)`, and its user value has exactly one
// type, named where the callback is declared: a DeviceRowSink, or a block of
// its own (a struct the query's owner keeps alive until the query is closed,
// like ManufOnceQuery below), or null. Its body is one DispatchAnswer call
// over a table of AnswerRoute rows {message id, minimum payload size,
// handler}: the table is the list of answers the callback takes. A device
// chooses the message id of its answer, so a row exists for every id the
// query may see, not only the one it asked for; answers of other ids are
// logged and dropped. A handler that several callbacks share takes the
// SearchAnswer and whatever it needs (see the device-information handler),
// and each table wraps it in a captureless lambda of its own block type.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "app/DeviceTable.h"
#include "search/vuri_zer.h"

// The table of discovered devices (one per process).
DeviceTable& TheDeviceTable();

// The manufacturing record of the last one-device query (host order) and its
// flag, written last.
extern uint8_t CachedManufCfg[kManufCfgSize];
extern std::atomic<int> ManufQueryAnswered;

// What the callbacks tell the window: rows of generation `gen` wait to be
// listed. Called on the receive thread; must not wait for the GUI thread.
class DeviceRowSink {
 public:
  virtual void PostDeviceRows(unsigned gen) = 0;
  DeviceRowSink(const DeviceRowSink&) = delete;
  DeviceRowSink& operator=(const DeviceRowSink&) = delete;

 protected:
  DeviceRowSink() = default;
  ~DeviceRowSink() = default;
};

// Block of the one-device manufacturing query: the id of the queried device.
// The library may still be delivering an answer when the GUI thread closes
// the query, so the id and the write of CachedManufCfg are taken under `mu`:
// once Disarm returns, no answer of the closed query touches the cache.
// Never held while calling into the search library.
struct ManufOnceQuery {
  std::mutex mu;
  char dev_id[64] = {};  // "" while no query is open: matches no answer
  // Sets the queried device (cut to 63 characters).
  void Arm(const char* id);
  void Disarm();
};

// An answer as the handlers see it; valid only during the call.
struct SearchAnswer {
  uint32_t msg_id;
  int32_t status;
  const uint8_t* data;  // null when len is 0
  size_t len;
  char src[64];         // the answering device's id, terminated; "" for a time-out
};

// One row of a callback's dispatch table. Answers shorter than min_size
// (time-outs included) are dropped with 0 before the handler is called.
template <class Block>
struct AnswerRoute {
  uint32_t msg_id;
  size_t min_size;
  int (*handle)(Block* block, const SearchAnswer& answer);
};

namespace search_chain {
// Logs "<name> param invalid handle ..." and returns false when either
// pointer is null.
bool ArgsValid(const char* name, void** user, const sadp_rsp_t* rsp);
SearchAnswer View(const sadp_rsp_t& rsp);
void LogUnhandled(uint32_t msg_id);
}  // namespace search_chain

// The body of a search callback named `name`: routes the answer to the row of
// its message id; -1 for null arguments, 0 for an answer no row takes.
template <class Block, size_t N>
int DispatchAnswer(const char* name, void** user, const sadp_rsp_t* rsp, const AnswerRoute<Block> (&routes)[N]) {
  if (!search_chain::ArgsValid(name, user, rsp)) return -1;
  const SearchAnswer answer = search_chain::View(*rsp);
  for (const AnswerRoute<Block>& route : routes) {
    if (route.msg_id != answer.msg_id) continue;
    if (answer.len < route.min_size) return 0;
    return route.handle(static_cast<Block*>(*user), answer);
  }
  search_chain::LogUnhandled(answer.msg_id);
  return 0;
}

// Callback of the search and status queries; user value: the DeviceRowSink
// to tell of new rows, or null.
int query_callback_fun(void** user, sadp_rsp_t* rsp);
// Callback of the one-device manufacturing query; user value: its
// ManufOnceQuery. The answer of that device fills CachedManufCfg and then
// sets ManufQueryAnswered.
int manuf_once_query_callback(void** user, sadp_rsp_t* rsp);
// Callbacks of the P2P and manufacturing queries: store the record of a
// device in the table; 0, or -1 when the device is not in it. No user value.
int p2p_query_callback(void** user, sadp_rsp_t* rsp);
int manuf_query_callback(void** user, sadp_rsp_t* rsp);
