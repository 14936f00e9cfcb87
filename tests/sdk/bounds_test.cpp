// What a device can make the library hold: the engine's queue of one
// connection, and the buffer of the parameter export's reassembly and what
// is read out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "protocol/device/dev_ptz.h"
#include "sdk/data_trans.h"
#include "sdk/data_wire.h"
#include "sdk/vmx_internal.h"
#include "sdk/vmx_stream.h"
#include "sdk/vmx_test_seams.h"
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

// An export data packet (number `no`, item kind `kind`) carrying `data`.
std::vector<uint8_t> export_packet(uint32_t no, const std::string& data, uint8_t kind = 6) {
  std::vector<uint8_t> m(DATA_HDR + export_packet_head::kSize + data.size());
  write_data_header(m.data(), data_header{DATA_ID_EXPORT_PACKET, 0, 0, no, uint32_t(m.size() - DATA_HDR)});
  wire_writer(m.data() + DATA_HDR).be32(no).u8(kind).u8(0).u8(0).u8(0).be32(uint32_t(data.size()));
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

// ---- items of every kind -------------------------------------------------------

// One item as the stream callback saw it: a frame's number and payload
// (kinds 1, 2 and 4), or a file's bytes (kinds 3 and 6).
struct SeenItem {
  bool frame = false;
  uint16_t no = 0;
  std::string bytes;
  bool operator==(const SeenItem&) const = default;
};
void PrintTo(const SeenItem& i, std::ostream* os) {
  *os << (i.frame ? "frame " : "file ") << i.no << " of " << i.bytes.size() << " bytes";
}

struct SeenItems {
  std::vector<SeenItem> items;
  static void cb(vmx_stream_cb_t* block, vmx_event_t* ev) {
    if (ev->id != VMX_STREAM_DATA || !ev->data) return;
    auto& items = static_cast<SeenItems*>(block->user)->items;
    if (ev->size == 0) {
      // Every byte the frame names is read, so that a payload outside its
      // item shows.
      const auto* f = static_cast<const frm_hdr_t*>(ev->data);
      items.push_back({true, f->no, std::string(static_cast<const char*>(f->data), f->size)});
    } else if (ev->size > 0) {
      items.push_back({false, 0, std::string(static_cast<const char*>(ev->data), size_t(ev->size))});
    } else {
      items.push_back({false, 0, "a file of " + std::to_string(ev->size) + " bytes"});
    }
  }
};

// A whole item of `kind` numbered `no`, the least its head allows plus a
// little payload, and what its delivery hands on.
struct KindItem {
  std::string bytes;
  SeenItem delivered;
};
KindItem kind_item(uint8_t kind, uint8_t no) {
  auto le = [](std::string& s, size_t at, uint64_t v, int n) {
    for (int b = 0; b < n; ++b) s[at + size_t(b)] = char(v >> (8 * b));
  };
  auto fill = [no](std::string& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i) s[i] = char(no * 16 + i);
  };
  std::string s;
  size_t payload_at = 0;
  switch (kind) {
    case 1:  // recorder audio frame: 4 bytes of extra head, 16 of payload
      s.assign(recorder_frame_head::kSize + 20, '\0');
      le(s, 0, recorder_frame_head::kMagic, 2);
      s[3] = 4;
      le(s, 4, 20, 4);
      le(s, 8, no, 2);
      payload_at = 40;
      break;
    case 2:  // platform frame: 16 bytes of payload after the head
      s.assign(platform_frame_head::kSize + 16, '\0');
      le(s, 0, no, 2);
      le(s, 20, 16, 4);
      le(s, 24, s.size(), 4);
      le(s, 28, platform_frame_head::kSize, 4);
      payload_at = platform_frame_head::kSize;
      break;
    case 4:  // camera video frame: 16 bytes of payload
      s.assign(camera_frame_head::kSize + 16, '\0');
      le(s, 0, camera_frame_head::kMagic, 2);
      s[2] = 7;
      le(s, 4, no, 2);
      le(s, 12, 16, 4);
      payload_at = camera_frame_head::kSize;
      break;
    default: {  // 3 picture, 6 parameter file: 2 bytes of file
      s.assign(file_item_head::kSize + 2, '\0');
      wire_writer(reinterpret_cast<uint8_t*>(s.data()))
          .be32(kind == 3 ? file_item_head::kPictureMagic : file_item_head::kParamMagic)
          .be32(2);
      fill(s, file_item_head::kSize);
      return {s, {false, 0, s.substr(file_item_head::kSize)}};
    }
  }
  fill(s, payload_at);
  return {s, {true, no, s.substr(payload_at)}};
}

const uint8_t kItemKinds[] = {1, 2, 3, 4, 6};

// An item begun by a packet of one kind and completed by a packet of
// another is broken, as an item with a gap in its packet numbers is: it is
// dropped, the completing packet is taken as the first of a new item of its
// own kind, and nothing is read past the item. The item after it arrives
// whole.
TEST(ExportReassembly, ItemIsCompletedOnlyByPacketsOfTheKindItBeganWith) {
  for (uint8_t begin : kItemKinds) {
    for (uint8_t complete : kItemKinds) {
      SCOPED_TRACE(testing::Message() << "kind " << int(begin) << " completed by kind " << int(complete));
      SeenItems seen;
      vmx_stream_cb_t block{&seen, SeenItems::cb};
      vmx_stream_t* s = vmx_stream_new("", &block);
      KindItem first = kind_item(begin, 1);
      KindItem next = kind_item(complete, 2);
      // Each item in two packets: all but its last two bytes, then those.
      uint32_t no = 1;
      for (auto [item, kind] : {std::pair{&first, begin}, std::pair{&next, complete}}) {
        size_t cut = item->bytes.size() - 2;
        auto head = export_packet(no++, item->bytes.substr(0, cut), kind);
        __tr_down_rsp_cb(s, head.data(), 0);
        auto tail = export_packet(no++, item->bytes.substr(cut), complete);
        __tr_down_rsp_cb(s, tail.data(), 0);
      }
      std::vector<SeenItem> want;
      if (begin == complete) want.push_back(first.delivered);
      want.push_back(next.delivered);
      EXPECT_EQ(want, seen.items);
      vmx_stream_unref(s);
    }
  }
}

// Each deliverer given an item shorter than the head it reads hands nothing
// on and reads nothing past the item.
TEST(ExportReassembly, ItemShorterThanItsHeadIsNotDelivered) {
  struct Case {
    uint8_t kind;
    size_t head;
  } cases[] = {
      {1, recorder_frame_head::kSize}, {2, platform_frame_head::kSize}, {3, file_item_head::kSize},
      {4, camera_frame_head::kSize},   {6, file_item_head::kSize},
  };
  for (const Case& c : cases) {
    std::string whole = kind_item(c.kind, 1).bytes;
    for (size_t size : {size_t(1), c.head - 1}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << ", " << size << " bytes");
      SeenItems seen;
      vmx_stream_cb_t block{&seen, SeenItems::cb};
      vmx_stream_t* s = vmx_stream_new("", &block);
      std::vector<uint8_t> item(whole.begin(), whole.begin() + std::ptrdiff_t(size));  // exactly sized
      EXPECT_EQ(0, vmx_test_deliver_download_item(s, c.kind, item.data(), item.size()));
      EXPECT_TRUE(seen.items.empty());
      vmx_stream_unref(s);
    }
  }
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
