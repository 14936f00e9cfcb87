// The search callbacks of the main window's chain, fed hand-made answers on
// the test's thread (the search library is not started, so the one-device
// queries they send go nowhere).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/SearchChain.h"
#include "tests/app/devtable_log.h"
#include "tests/app/devtable_wire.h"

namespace {

using devtable_wire::Device;

int LogCount(const char* level, const std::string& needle) { return devtable_log::Count(level, needle); }


struct Sink : DeviceRowSink {
  std::vector<unsigned> gens;
  void PostDeviceRows(unsigned gen) override { gens.push_back(gen); }
};

sadp_rsp_t Rsp(uint32_t id, const std::string& src, std::vector<uint8_t>& payload, int32_t status = 0) {
  sadp_rsp_t r{};
  r.msg_id = id;
  r.status = status;
  r.payload_len = static_cast<uint32_t>(payload.size());
  r.payload = payload.empty() ? nullptr : payload.data();
  std::snprintf(r.src_id, sizeof r.src_id, "%s", src.c_str());
  return r;
}

// Feeds the chain's callback the device-information answer of a device with
// this id and serial, under the user value `user`; returns the callback's result.
int AnswerDevice(void* user, const std::string& id, const std::string& serial) {
  Device d;
  d.id = id;
  d.serial = serial;
  auto w = devtable_wire::Encode(d);
  sadp_rsp_t r = Rsp(SADP_MSG_ID_DEV_INFO, d.id, w);
  return query_callback_fun(&user, &r);
}

class ChainCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    devtable_log::Restart();
    TheDeviceTable().Clear();
    ASSERT_EQ(AnswerDevice(window(), "KSSIM-1#v1", "KS1"), 0);
    ASSERT_EQ(sink.gens.size(), 1u);
  }
  // The user value of the window's own searches.
  void* window() { return static_cast<DeviceRowSink*>(&sink); }
  DeviceEntry Entry() {
    std::lock_guard<std::mutex> g(TheDeviceTable().mutex());
    return TheDeviceTable().entry(0);
  }
  Sink sink;
};

TEST_F(ChainCallbacks, DeviceAnswersPostRowsOnlyWhenAdded) {
  unsigned gen = sink.gens[0];
  EXPECT_EQ(AnswerDevice(window(), "KSSIM-1#v1", "KS1"), 0);  // the same device again
  EXPECT_EQ(sink.gens.size(), 1u);
  EXPECT_EQ(AnswerDevice(window(), "KSSIM-2#v1", "KS2"), 0);
  ASSERT_EQ(sink.gens.size(), 2u);
  EXPECT_EQ(sink.gens[1], gen);
  // Without a window (null user value) the device is still stored.
  EXPECT_EQ(AnswerDevice(nullptr, "KSSIM-3#v1", "KS3"), 0);
  std::lock_guard<std::mutex> g(TheDeviceTable().mutex());
  EXPECT_EQ(TheDeviceTable().count(), 3);
}

TEST_F(ChainCallbacks, P2PAndManufRecordsNeedTheirExactLength) {
  void* user = nullptr;
  std::vector<uint8_t> p2p(259, 0);
  p2p[0] = 2;
  std::memcpy(p2p.data() + 4, "P2P-ID", 6);
  sadp_rsp_t r = Rsp(SADP_MSG_ID_P2P_CFG, "KSSIM-1#v1", p2p);
  EXPECT_EQ(p2p_query_callback(&user, &r), 0);
  EXPECT_EQ(P2PIdText(Entry()), "");
  p2p.resize(260);
  r = Rsp(SADP_MSG_ID_P2P_CFG, "KSSIM-1#v1", p2p);
  EXPECT_EQ(p2p_query_callback(&user, &r), 0);
  EXPECT_EQ(P2PIdText(Entry()), "P2P-ID[2]");
  r = Rsp(SADP_MSG_ID_P2P_CFG, "KSSIM-9#v1", p2p);
  EXPECT_EQ(p2p_query_callback(&user, &r), -1);
  // A time-out (length 0, no payload) and a reply of another id change nothing.
  std::vector<uint8_t> none;
  r = Rsp(SADP_MSG_ID_P2P_CFG, "", none, 1);
  EXPECT_EQ(p2p_query_callback(&user, &r), 0);
  r = Rsp(J_MB_ManufCfg_Id, "KSSIM-1#v1", p2p);
  EXPECT_EQ(p2p_query_callback(&user, &r), 0);

  std::vector<uint8_t> manuf(831, 0);
  manuf[112 + 3] = 2;
  r = Rsp(J_MB_ManufCfg_Id, "KSSIM-1#v1", manuf);
  EXPECT_EQ(manuf_query_callback(&user, &r), 0);
  EXPECT_EQ(Entry().manuf[115], 0);
  manuf.resize(832);
  manuf[826] = 4;
  r = Rsp(J_MB_ManufCfg_Id, "KSSIM-1#v1", manuf);
  EXPECT_EQ(manuf_query_callback(&user, &r), 0);
  DeviceEntry e = Entry();
  EXPECT_EQ(e.manuf[115], 2);  // kept as answered, big-endian
  EXPECT_STREQ(ResLimitName(e.manuf[826]), "4Mega");
}

TEST_F(ChainCallbacks, StatusAnswers) {
  void* user = static_cast<DeviceRowSink*>(&sink);
  std::vector<uint8_t> st(64, 0);
  st[2] = 0x01;
  st[3] = 0x02;  // 258 s
  sadp_rsp_t r = Rsp(J_MB_SysStatus_Id, "KSSIM-1#v1", st);
  EXPECT_EQ(query_callback_fun(&user, &r), 0);
  EXPECT_EQ(Entry().status.run_time, 258u);

  // From a device that is not in the table: ignored.
  st[3] = 0x09;
  r = Rsp(J_MB_SysStatus_Id, "KSSIM-7#v1", st);
  EXPECT_EQ(query_callback_fun(&user, &r), -1);
  EXPECT_EQ(Entry().status.run_time, 258u);

  // A refusal of the expected length is logged and ignored.
  r = Rsp(J_MB_SysStatus_Id, "KSSIM-1#v1", st, 5);
  EXPECT_EQ(query_callback_fun(&user, &r), 5);
  EXPECT_EQ(LogCount("err     ", "Get SysStatus Err 5"), 1);
  EXPECT_EQ(Entry().status.run_time, 258u);

  // Another length is logged and used as far as it goes.
  std::vector<uint8_t> longer(70, 0);
  longer[3] = 7;
  r = Rsp(J_MB_SysStatus_Id, "KSSIM-1#v1", longer);
  EXPECT_EQ(query_callback_fun(&user, &r), 0);
  EXPECT_EQ(LogCount("err     ", "J_MB_SysStatus_Id param_size 70 <==> sizeof(J_SysStatus_T) 64"), 1);
  EXPECT_EQ(Entry().status.run_time, 7u);
  std::vector<uint8_t> shortp = {0, 0};
  r = Rsp(J_MB_SysStatus_Id, "KSSIM-1#v1", shortp);
  EXPECT_EQ(query_callback_fun(&user, &r), 0);
  EXPECT_EQ(Entry().status.run_time, 7u);
}

TEST_F(ChainCallbacks, OneDeviceManufAnswerFillsTheCacheForItsDeviceOnly) {
  ManufOnceQuery query;
  query.Arm("KSSIM-1#v1");
  // The GUI thread gave up on this one: an answer still under way when it was
  // closed must not write the record the GUI thread now builds by itself.
  ManufOnceQuery closed;
  closed.Arm("KSSIM-1#v1");
  closed.Disarm();
  std::vector<uint8_t> manuf(832, 0);
  manuf[112 + 3] = 4;                        // network ports, big-endian
  manuf[360] = 0x12, manuf[361] = 0x34;      // a 16-bit word
  manuf[826] = 3;
  struct Case {
    const char* what;
    ManufOnceQuery* block;
    const char* src;
    int32_t status;
    size_t len;
    int result;
    bool answered;
  } cases[] = {
      {"matching device", &query, "KSSIM-1#v1", 0, 832, 0, true},
      {"other device", &query, "KSSIM-2#v1", 0, 832, 0, false},
      {"no block", nullptr, "KSSIM-1#v1", 0, 832, 0, false},
      {"query closed", &closed, "KSSIM-1#v1", 0, 832, 0, false},
      {"query closed, time-out with no source", &closed, "", 0, 0, 0, false},
      {"refused", &query, "KSSIM-1#v1", 6, 832, 6, false},
      // A refusal with a payload shorter than the record is still a refusal.
      {"refused with a short payload", &query, "KSSIM-1#v1", 6, 828, 6, false},
      {"refused without a payload", &query, "KSSIM-1#v1", 6, 0, 6, false},
      {"older 828-byte record", &query, "KSSIM-1#v1", 0, 828, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(CachedManufCfg, 0x5A, sizeof CachedManufCfg);
    ManufQueryAnswered.store(0);
    std::vector<uint8_t> p(manuf.begin(), manuf.begin() + static_cast<long>(c.len));
    sadp_rsp_t r = Rsp(J_MB_ManufCfg_Id, c.src, p, c.status);
    void* user = c.block;
    EXPECT_EQ(manuf_once_query_callback(&user, &r), c.result);
    EXPECT_EQ(ManufQueryAnswered.load(), c.answered ? 1 : 0);
    if (!c.answered) {
      for (size_t i = 0; i < sizeof CachedManufCfg; ++i) ASSERT_EQ(CachedManufCfg[i], 0x5A) << i;
    }
    if (c.answered) {
      uint32_t ports;
      uint16_t word;
      std::memcpy(&ports, CachedManufCfg + 112, 4);
      std::memcpy(&word, CachedManufCfg + 360, 2);
      EXPECT_EQ(ports, 4u);
      EXPECT_EQ(word, 0x1234);
      EXPECT_EQ(CachedManufCfg[826], 3);
      // Only the bytes received are copied; the rest stays as it was.
      for (size_t i = c.len; i < sizeof CachedManufCfg; ++i) EXPECT_EQ(CachedManufCfg[i], 0x5A) << i;
    }
  }
  EXPECT_EQ(LogCount("err     ", "J_MB_ManufCfg_Id param_size 828 <==> sizeof(J_ManufCfg_T) 832"), 1);
  EXPECT_EQ(LogCount("err     ", "Get ManuCfg Err 6"), 3);

  // The same record answered on a search's number is checked but not cached.
  ManufQueryAnswered.store(0);
  manuf.resize(830);
  sadp_rsp_t r = Rsp(J_MB_ManufCfg_Id, "KSSIM-1#v1", manuf);
  void* user = window();
  EXPECT_EQ(query_callback_fun(&user, &r), 0);
  EXPECT_EQ(ManufQueryAnswered.load(), 0);
  EXPECT_EQ(LogCount("err     ", "J_MB_ManufCfg_Id param_size 830 <==> sizeof(J_ManufCfg_T) 832"), 1);
  EXPECT_EQ(sink.gens.size(), 1u);
}

// A device picks the message id of its answer: device information and status
// answered on the one-device manufacturing query's number are stored as the
// searches store them, and no window is told.
TEST_F(ChainCallbacks, OtherAnswersOnTheOneDeviceQuery) {
  ManufOnceQuery query;
  std::strcpy(query.dev_id, "KSSIM-1#v1");
  Device d;
  d.id = "KSSIM-4#v1";
  d.serial = "KS4";
  auto w = devtable_wire::Encode(d);
  sadp_rsp_t r = Rsp(SADP_MSG_ID_DEV_INFO, d.id, w);
  void* user = &query;
  EXPECT_EQ(manuf_once_query_callback(&user, &r), 0);
  EXPECT_EQ(sink.gens.size(), 1u);
  {
    std::lock_guard<std::mutex> g(TheDeviceTable().mutex());
    EXPECT_EQ(TheDeviceTable().count(), 2);
  }
  std::vector<uint8_t> st(64, 0);
  st[3] = 9;
  r = Rsp(J_MB_SysStatus_Id, "KSSIM-1#v1", st);
  EXPECT_EQ(manuf_once_query_callback(&user, &r), 0);
  EXPECT_EQ(Entry().status.run_time, 9u);
  EXPECT_EQ(ManufQueryAnswered.load(), 0);
}

// The dispatch every callback is written with: rows by message id, answers
// below a row's minimum (time-outs included) dropped before the handler.
struct Counted {
  int calls = 0;
  size_t last_len = 0;
};
int CountAnswer(Counted* c, const SearchAnswer& a) {
  ++c->calls;
  c->last_len = a.len;
  return a.data != nullptr ? a.data[0] : -7;
}
const AnswerRoute<Counted> kCountedRoutes[] = {{SADP_MSG_ID_CROP, 20, CountAnswer}, {SADP_MSG_ID_DHCP, 0, CountAnswer}};
int CountedCallback(void** user, sadp_rsp_t* rsp) { return DispatchAnswer("counted", user, rsp, kCountedRoutes); }

TEST_F(ChainCallbacks, DispatchTableRoutesByIdAndMinimumSize) {
  Counted c;
  void* user = &c;
  std::vector<uint8_t> p20(20, 3), p19(19, 3), none;
  sadp_rsp_t r = Rsp(SADP_MSG_ID_CROP, "KSSIM-1#v1", p19);
  EXPECT_EQ(CountedCallback(&user, &r), 0);
  EXPECT_EQ(c.calls, 0);
  r = Rsp(SADP_MSG_ID_CROP, "", none, 1);  // a time-out
  EXPECT_EQ(CountedCallback(&user, &r), 0);
  EXPECT_EQ(c.calls, 0);
  r = Rsp(SADP_MSG_ID_CROP, "KSSIM-1#v1", p20);
  EXPECT_EQ(CountedCallback(&user, &r), 3);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(c.last_len, 20u);
  // A row without a minimum also sees the time-out, with no data.
  r = Rsp(SADP_MSG_ID_DHCP, "", none, 1);
  EXPECT_EQ(CountedCallback(&user, &r), -7);
  EXPECT_EQ(c.calls, 2);
  // A length without data reads as no data.
  r = Rsp(SADP_MSG_ID_CROP, "KSSIM-1#v1", p20);
  r.payload = nullptr;
  EXPECT_EQ(CountedCallback(&user, &r), 0);
  EXPECT_EQ(c.calls, 2);
  r = Rsp(SADP_MSG_ID_P2P_CFG, "KSSIM-1#v1", p20);
  EXPECT_EQ(CountedCallback(&user, &r), 0);
  EXPECT_EQ(LogCount("warn    ", "UnHandle ID 7"), 1);
  EXPECT_EQ(CountedCallback(nullptr, &r), -1);
  EXPECT_EQ(LogCount("err     ", "counted param invalid handle"), 1);
}

TEST_F(ChainCallbacks, BadArgumentsAndUnknownIds) {
  std::vector<uint8_t> p(4, 0);
  sadp_rsp_t r = Rsp(99, "KSSIM-1#v1", p);
  void* user = nullptr;
  EXPECT_EQ(query_callback_fun(nullptr, &r), -1);
  EXPECT_EQ(query_callback_fun(&user, nullptr), -1);
  EXPECT_EQ(LogCount("err     ", "query_callback_fun param invalid handle"), 2);
  EXPECT_EQ(query_callback_fun(&user, &r), 0);
  EXPECT_EQ(LogCount("warn    ", "UnHandle ID 99"), 1);
}

}  // namespace
