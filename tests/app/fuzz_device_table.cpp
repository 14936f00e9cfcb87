// Fuzz target of the search chain's side of the application: search answers
// (device information, run time, P2P and manufacturing records) through the
// callbacks into the device table, then the list rows and sorts the window
// makes of it. The search library is not started: the one-device queries the
// chain sends go nowhere.
//
// Input: a sequence of answers, each
//   route (1 byte), status (1 byte, signed), device (1 byte), length (2 bytes,
//   big-endian), payload (length bytes, cut at the end of the input)
// route % 8 picks the callback and message id (see kRoutes; 7: an id the
// callbacks do not take, from the status byte); device % 5 the answering id,
// 4 being an id of 64 bytes without a terminator.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/DeviceTable.h"
#include "app/SearchChain.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

struct CountingSink : DeviceRowSink {
  unsigned posts = 0;
  void PostDeviceRows(unsigned) override { ++posts; }
};

enum Callback { kQuery, kManufOnce, kP2P, kManuf };

struct Route {
  Callback cb;
  uint32_t msg_id;
};

const Route kRoutes[] = {
    {kQuery, SADP_MSG_ID_DEV_INFO},   {kQuery, J_MB_SysStatus_Id},  {kQuery, J_MB_ManufCfg_Id},
    {kManufOnce, J_MB_ManufCfg_Id},   {kManufOnce, SADP_MSG_ID_DEV_INFO}, {kP2P, SADP_MSG_ID_P2P_CFG},
    {kManuf, J_MB_ManufCfg_Id},
};

volatile size_t g_sink;  // keeps the rows' texts alive

const char* const kIds[] = {"KSSIM-0001#v1", "KSSIM-0002", "KSSIM-0003#v1", ""};

}  // namespace

KESTRUNE_FUZZ_TARGET(device_table) {
  DeviceTable& table = TheDeviceTable();
  table.Clear();
  CountingSink sink;
  ManufOnceQuery once;
  std::strncpy(once.dev_id, kIds[0], sizeof once.dev_id - 1);

  size_t pos = 0;
  while (size - pos >= 5) {
    const uint8_t route = data[pos];
    const int8_t status = static_cast<int8_t>(data[pos + 1]);
    const uint8_t device = data[pos + 2];
    size_t len = (size_t{data[pos + 3]} << 8) | data[pos + 4];
    pos += 5;
    if (len > size - pos) len = size - pos;
    // The payload in a block of its own size, so that a read past it shows.
    std::vector<uint8_t> payload(data + pos, data + pos + len);
    pos += len;

    sadp_rsp_t rsp{};
    rsp.status = status;
    rsp.payload_len = static_cast<uint32_t>(payload.size());
    rsp.payload = payload.empty() ? nullptr : payload.data();
    if (device % 5 == 4)
      std::memset(rsp.src_id, 'Z', sizeof rsp.src_id);
    else
      std::strncpy(rsp.src_id, kIds[device % 5], sizeof rsp.src_id - 1);

    Callback cb = kQuery;
    if (route % 8 < 7) {
      cb = kRoutes[route % 8].cb;
      rsp.msg_id = kRoutes[route % 8].msg_id;
    } else {
      cb = static_cast<Callback>((route >> 3) % 4);
      rsp.msg_id = static_cast<uint8_t>(status);
    }
    void* user = nullptr;
    switch (cb) {
      case kQuery:
        user = static_cast<DeviceRowSink*>(&sink);
        query_callback_fun(&user, &rsp);
        break;
      case kManufOnce:
        user = &once;
        manuf_once_query_callback(&user, &rsp);
        break;
      case kP2P: p2p_query_callback(&user, &rsp); break;
      case kManuf: manuf_query_callback(&user, &rsp); break;
    }
  }

  // What the window makes of the table.
  const RunTimeWords words{"d", "h", "m", "s"};
  std::lock_guard<std::mutex> lock(table.mutex());
  size_t total = 0;
  for (int column = 0; column < 10; ++column) table.SortDeviceTable(column);
  for (int i = 0; i < table.count(); ++i) {
    const DeviceEntry& e = table.entry(i);
    DeviceRowTexts row = DeviceRow(e, words);
    for (const std::string& text : row.col) total += text.size();
    total += P2PIdText(e).size();
    total += std::strlen(ResLimitName(e.manuf[kManufResLimitOffset]));
  }
  g_sink = total;
  return 0;
}
