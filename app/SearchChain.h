// The search library's side of the main window's search and query chain:
// the callbacks that run on the library's receive thread and the
// process-wide state they write (device table, cached manufacturing record).
#pragma once

#include <atomic>
#include <cstdint>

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
// Every live sink is known to the callbacks, so that a user value that is
// not a sink (the one-device query's id text) is never called as one.
class DeviceRowSink {
 public:
  virtual void PostDeviceRows(unsigned gen) = 0;
  DeviceRowSink(const DeviceRowSink&) = delete;
  DeviceRowSink& operator=(const DeviceRowSink&) = delete;

 protected:
  DeviceRowSink();
  ~DeviceRowSink();
};

// Callback of the search and status queries; user value: the DeviceRowSink
// (may be null), or, for the one-device manufacturing query, the address of
// the queried device's id text.
int query_callback_fun(void** user, sadp_rsp_t* rsp);
// Callbacks of the P2P and manufacturing queries: store the record of a
// device in the table; 0, or -1 when the device is not in it.
int p2p_query_callback(void** user, sadp_rsp_t* rsp);
int manuf_query_callback(void** user, sadp_rsp_t* rsp);
