// What a device can make the library hold: the engine's queue of one
// connection, and the buffer of the parameter export's reassembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/device/dev_ptz.h"
#include "sdk/data_trans.h"
#include "sdk/data_wire.h"
#include "sdk/vmx_internal.h"
#include "sdk/vmx_stream.h"
#include "sim/ctl_server.h"
#include "sim/ctl_wire.h"
#include "test_util.h"

namespace {

// ---- export reassembly ----------------------------------------------------------

struct Delivered {
  std::vector<std::string> items;
  static void cb(vmx_stream_cb_t* block, vmx_event_t* ev) {
    if (ev->id == VMX_STREAM_DATA && ev->data && ev->size >= 0)
      static_cast<Delivered*>(block->user)->items.emplace_back(static_cast<const char*>(ev->data), size_t(ev->size));
  }
};

// An export data packet (number `no`, item kind 6) carrying `data`.
std::vector<uint8_t> export_packet(uint32_t no, const std::string& data) {
  std::vector<uint8_t> m(DATA_HDR + export_packet_head::kSize + data.size());
  write_data_header(m.data(), data_header{DATA_ID_EXPORT_PACKET, 0, 0, no, uint32_t(m.size() - DATA_HDR)});
  wire_writer(m.data() + DATA_HDR).be32(no).u8(6).u8(0).u8(0).u8(0).be32(uint32_t(data.size()));
  memcpy(m.data() + DATA_HDR + export_packet_head::kSize, data.data(), data.size());
  return m;
}

// The head of a parameter file of `size` bytes.
std::string param_head(uint32_t size) {
  uint8_t h[file_item_head::kSize];
  wire_writer(h).be32(file_item_head::kParamMagic).be32(size);
  return std::string(reinterpret_cast<char*>(h), sizeof h);
}

TEST(ExportReassembly, BufferGrowsWithTheDataUpToTheLargestItem) {
  struct Case {
    const char* what;
    uint32_t file_size;  // bytes after the item's head
    size_t packet;       // data bytes per packet
  } cases[] = {
      {"largest item, in packets of the channel's size", VMX_EXPORT_ITEM_MAX - uint32_t(file_item_head::kSize), 61000},
      {"small item, in small packets", 5000, 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Delivered got;
    vmx_stream_cb_t block{&got, Delivered::cb};
    vmx_stream_t* s = vmx_stream_new("", &block);
    std::string file(c.file_size, '\0');
    for (size_t i = 0; i < file.size(); ++i) file[i] = char(i * 7 + i / 4096);
    std::string item = param_head(c.file_size) + file;
    // The first packet announces the whole item; only its data is held. After
    // it, the buffer never outgrows the item.
    size_t after_first = 0, largest = 0;
    uint32_t no = 1;
    for (size_t at = 0; at < item.size(); at += c.packet, ++no) {
      auto m = export_packet(no, item.substr(at, c.packet));
      __tr_down_rsp_cb(s, m.data(), 0);
      if (no == 1) after_first = s->buf_cap;
      largest = std::max(largest, s->buf_cap);
    }
    EXPECT_LE(after_first, std::max<size_t>(c.packet, 64 * 1024));
    EXPECT_LE(largest, item.size());
    ASSERT_EQ(got.items.size(), 1u);
    EXPECT_TRUE(got.items[0] == file);
    vmx_stream_unref(s);
  }
}

TEST(ExportReassembly, AnnouncedItemWithoutItsDataReservesNothing) {
  Delivered got;
  vmx_stream_cb_t block{&got, Delivered::cb};
  vmx_stream_t* s = vmx_stream_new("", &block);
  // Items of the largest size announced again and again, 100 bytes each.
  size_t largest = 0;
  for (uint32_t no = 1; no <= 50; no += 2) {
    auto m = export_packet(no, param_head(VMX_EXPORT_ITEM_MAX - 8) + std::string(92, 'x'));
    __tr_down_rsp_cb(s, m.data(), 0);
    largest = std::max(largest, s->buf_cap);
  }
  EXPECT_LE(largest, 64u * 1024u);
  EXPECT_TRUE(got.items.empty());
  vmx_stream_unref(s);
}

// ---- the engine's queue -------------------------------------------------------

constexpr int kTimeSetId = 3;  // SET_NET_DEV_PARAM_TIME, delivered as an event
constexpr int kHangMs = 60000;  // what only a hang takes

std::mutex g_log_mu;
std::vector<std::string> g_log_lines;
void capture_log(const char* text) {
  std::lock_guard<std::mutex> g(g_log_mu);
  g_log_lines.push_back(text);
}
size_t log_lines_with(const std::string& needle) {
  std::lock_guard<std::mutex> g(g_log_mu);
  size_t n = 0;
  for (auto& l : g_log_lines)
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

// The application's callback: records every event and holds the engine's
// worker on time messages until released.
struct Holder {
  EventLog events;
  std::mutex mu;
  std::condition_variable cv;
  bool hold = true;
  int held = 0;
  static void cb(vmx_conn_cb_t* block, vmx_event_t* ev) {
    auto* h = static_cast<Holder*>(block->user);
    h->events.add(ev);
    if (ev->id != kTimeSetId) return;
    std::unique_lock<std::mutex> g(h->mu);
    ++h->held;
    h->cv.notify_all();
    h->cv.wait(g, [h] { return !h->hold; });
  }
  bool wait_held(int n) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::milliseconds(kHangMs), [&] { return held >= n; });
  }
  void release() {
    std::lock_guard<std::mutex> g(mu);
    hold = false;
    cv.notify_all();
  }
};

class NetEngineQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    vmx_log_set_output(capture_log);
    ASSERT_TRUE(dev.start());
  }
  void TearDown() override {
    holder.release();
    if (conn) vmx_net_dev_close(conn);
    dev.stop();
    vmx_log_set_output(nullptr);
  }
  sim::CtlServer dev;
  Holder holder;
  vmx_conn_t* conn = nullptr;
};

TEST_F(NetEngineQueue, DeviceSendingFasterThanTheWorkersLosesItsConnection) {
  const std::string time_content =
      "<Zone>8</Zone><Year>2026</Year><Month>12</Month><Date>14</Date><Hour>1</Hour>"
      "<Minute>2</Minute><Second>3</Second><Day>1</Day><MilliSec>0</MilliSec>";
  struct Case {
    const char* what;
    std::string frame;  // one answer the engine queues
    int count;
  } cases[] = {
      // 107-byte texts, each read into a record of half a megabyte.
      {"snapshot answers, by their bytes",
       sim::ctl_frame(0x7000, sim::ctl_message("POST_NET_DEV_MSG_MANUL_SNAPPIC", true, 0, "", 0, "<Data>/9j/</Data>")),
       2 * int(VMX_ENGINE_QUEUE_BYTES / sizeof(NET_DEV_MSG_MANUL_SNAPPIC_RSP_T))},
      {"small answers, by their number",
       sim::ctl_frame(0x7001, sim::ctl_message("POST_NET_DEV_MSG_LOGOUT", true, 0, "", 0, "")),
       2 * VMX_ENGINE_QUEUE_MSGS},
  };
  vmx_conn_cb_t block{&holder, Holder::cb};
  conn = jcu_net_login(&block, "admin", "secret", "127.0.0.1", dev.port(), 2);
  ASSERT_NE(conn, nullptr);
  size_t round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++round;
    ASSERT_TRUE(holder.events.wait(VMX_EVENT_OPEN, kHangMs, nullptr, round));
    {
      std::lock_guard<std::mutex> g(holder.mu);
      holder.hold = true;
      holder.held = 0;
    }
    // Both workers wait in the application's callback...
    dev.send_message_all("SET_NET_DEV_PARAM_TIME", time_content);
    dev.send_message_all("SET_NET_DEV_PARAM_TIME", time_content);
    ASSERT_TRUE(holder.wait_held(2));
    // ...while the device goes on sending.
    std::string flood;
    for (int i = 0; i < c.count; ++i) flood += c.frame;
    size_t dropped = log_lines_with("connection dropped");
    dev.send_raw_all(flood);
    // The close comes once the reader has decoded enough of the flood to
    // pass the bound, which takes a loaded machine long: the wait only
    // catches a connection that is never dropped.
    EXPECT_TRUE(holder.events.wait(VMX_EVENT_CLOSE, kHangMs, nullptr, round));
    EXPECT_EQ(log_lines_with("connection dropped"), dropped + 1);
    holder.release();
  }
  // The connection comes back once the device is heard again.
  EXPECT_TRUE(holder.events.wait(VMX_EVENT_OPEN, kHangMs, nullptr, round + 1));
}

}  // namespace
