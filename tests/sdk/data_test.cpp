// Data channel against the simulated device: firmware upload, parameter
// import and parameter export.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

#include "media/media.h"
#include "sdk/vmx_internal.h"
#include "sdk/vmx_test_seams.h"
#include "sim/ctl_data_server.h"
#include "test_util.h"

namespace {

constexpr int kDataTimeout = 2;  // seconds, instead of 60

std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

// A file as the application reads it.
struct FileSrc {
  std::string data;
  int64_t announced = -1;  // size reported; -1: data.size()
  std::atomic<int> reads{0};
  std::mutex mu;
  std::vector<uint64_t> read_times;  // monotonic ms of every read

  static int64_t size_cb(vmx_file_cb_t* b) {
    auto* f = static_cast<FileSrc*>(b->user);
    return f->announced >= 0 ? f->announced : int64_t(f->data.size());
  }
  static int read_cb(vmx_file_cb_t* b, int64_t off, void* buf, int* len) {
    auto* f = static_cast<FileSrc*>(b->user);
    ++f->reads;
    {
      std::lock_guard<std::mutex> g(f->mu);
      f->read_times.push_back(now_ms());
    }
    if (off >= int64_t(f->data.size())) {
      *len = 0;
      return 0;
    }
    int n = int(std::min<int64_t>(*len, int64_t(f->data.size()) - off));
    memcpy(buf, f->data.data() + off, size_t(n));
    *len = n;
    return 0;
  }
  vmx_file_cb_t block() { return vmx_file_cb_t{this, size_cb, read_cb}; }
};

struct ProgressLog {
  ~ProgressLog() { std::lock_guard<std::mutex> g(mu); }
  std::mutex mu;
  std::condition_variable cv;
  std::vector<int> values;
  static void cb(vmx_progress_cb_t* b, int v) {
    auto* p = static_cast<ProgressLog*>(b->user);
    std::lock_guard<std::mutex> g(p->mu);
    p->values.push_back(v);
    p->cv.notify_all();
  }
  bool wait(int v, int timeout_ms) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::milliseconds(timeout_ms),
                       [&] { return std::find(values.begin(), values.end(), v) != values.end(); });
  }
  size_t count(int v) {
    std::lock_guard<std::mutex> g(mu);
    return size_t(std::count(values.begin(), values.end(), v));
  }
  std::vector<int> all() {
    std::lock_guard<std::mutex> g(mu);
    return values;
  }
  vmx_progress_cb_t block() { return vmx_progress_cb_t{this, cb}; }
};

class NetData : public ::testing::Test {
 protected:
  void SetUp() override {
    vmx_test_set_data_timeout(kDataTimeout);
    ASSERT_TRUE(dev.start());
    vmx_net_url_make(nullptr, url, sizeof url, "127.0.0.1", dev.port(), 1, 2, 3, 0, 0);
  }
  void TearDown() override {
    if (up) tarn_cu_net_upg_close(up);
    let_go();
    dev.stop();
    vmx_test_set_data_timeout(0);
  }
  // Waits until the library has let go of every data-channel session. A
  // callback may still be running when a close returns (the one the close
  // was made from, or an export's), so the recorders outlive the sessions,
  // not only the closes.
  static void let_go() {
    EXPECT_TRUE(wait_until([] { return vmx_test_data_sessions_alive() == 0; }, 10000))
        << vmx_test_data_sessions_alive() << " data-channel sessions still held";
  }
  void upload(bool firmware = true) {
    vmx_file_cb_t fb = file.block();
    vmx_progress_cb_t pb = progress.block();
    up = firmware ? tarn_cu_net_upg_open(url, &fb, &pb) : tarn_cu_net_import_param_open(url, &fb, &pb);
    ASSERT_NE(nullptr, up);
  }

  sim::DataServer dev;
  char url[256];
  FileSrc file;
  ProgressLog progress;
  vmx_upload_handle_t* up = nullptr;
};

uint32_t be32(const std::string& s, size_t at) { return sim::get_be32(s.data() + at); }

TEST_F(NetData, FirmwareArrivesInConsecutiveTicksByteIdentical) {
  file.data = random_bytes(20000, 1);
  upload();
  ASSERT_TRUE(progress.wait(1, 3000));
  ASSERT_TRUE(dev.wait_complete(1, 3000));
  sim::DataSession s = dev.session(0);
  EXPECT_EQ(0x0100, s.open_id);
  EXPECT_EQ(file.data, s.file);
  EXPECT_EQ((std::vector<uint32_t>{8192, 8192, 3616}), s.chunk_sizes);
  // One read for the opening request, then one per 20 ms tick. The gaps are
  // printed: a loaded machine stretches or bunches them.
  {
    std::lock_guard<std::mutex> g(file.mu);
    ASSERT_EQ(4u, file.read_times.size());
    printf("data: gaps between the chunk reads %llu ms and %llu ms (tick 20 ms)\n",
           (unsigned long long)(file.read_times[2] - file.read_times[1]),
           (unsigned long long)(file.read_times[3] - file.read_times[2]));
  }
  // Opening request: the URL, the file's first 256 bytes, its size.
  ASSERT_EQ(1284u, s.open_body.size());
  EXPECT_EQ(std::string(url), std::string(s.open_body.c_str()));
  EXPECT_EQ(file.data.substr(0, 256), s.open_body.substr(1024, 256));
  EXPECT_EQ(20000u, be32(s.open_body, 1280));
  // Headers on the wire: opening 1/1 with the first sequence, chunks 0/0.
  auto msgs = dev.messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(std::string("\x24\x63\x05\x10\x01\x00\x01\x01\x00\x00\x00\x01\x00\x00\x05\x04", 16), msgs[0].head);
  uint32_t last_seq = 1;
  for (auto& m : msgs) {
    if (m.id == 0x0103) {
      EXPECT_EQ(0, m.flag);
      EXPECT_EQ(0, m.reserved);
      EXPECT_GT(m.seq, last_seq);
      last_seq = m.seq;
    }
  }
  // The status message is answered with the device's progress value.
  ASSERT_TRUE(progress.wait(100, 5000));
  EXPECT_GE(dev.count_id(0x0102), 1u);
  for (auto& m : dev.messages()) {
    if (m.id == 0x0102) {
      EXPECT_EQ(1, m.flag);
      EXPECT_EQ(0u, m.body_len);
    }
    if (m.id == 0) {  // keepalive: 24 63 00 0C 00 00 00 00 seq 00 00 00 00
      EXPECT_EQ(std::string("\x24\x63\x00\x0C\x00\x00\x00\x00", 8), m.head.substr(0, 8));
      EXPECT_EQ(std::string(4, '\0'), m.head.substr(12, 4));
    }
  }
  EXPECT_EQ(0u, progress.count(-1));
}

TEST_F(NetData, ImportUsesItsOwnIdsAndBody) {
  file.data = random_bytes(10000, 2);
  upload(false);
  ASSERT_TRUE(progress.wait(1, 3000));
  ASSERT_TRUE(dev.wait_complete(1, 3000));
  sim::DataSession s = dev.session(0);
  EXPECT_EQ(0x0800, s.open_id);
  EXPECT_EQ(file.data, s.file);
  EXPECT_EQ((std::vector<uint32_t>{8192, 1808}), s.chunk_sizes);
  ASSERT_EQ(1032u, s.open_body.size());
  EXPECT_EQ(1u, be32(s.open_body, 1024));
  EXPECT_EQ(10000u, be32(s.open_body, 1028));
  EXPECT_EQ(dev.count_id(0x0803), 2u);
  EXPECT_EQ(dev.count_id(0x0103), 0u);
  // Import status every 101 ticks: about 2 s.
  ASSERT_TRUE(progress.wait(100, 4000));
  EXPECT_GE(dev.count_id(0x0802), 1u);
}

TEST_F(NetData, RefusalReachesProgressAndNothingIsSent) {
  sim::DataScript sc;
  sc.open = sim::DataScript::Open::Refuse;
  sc.refuse_code = 5;
  dev.set_script(sc);
  file.data = random_bytes(20000, 3);
  upload();
  ASSERT_TRUE(progress.wait(5, 3000));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(0u, dev.count_id(0x0103));
  EXPECT_EQ(0u, progress.count(1));
}

TEST_F(NetData, DataBeforeTheFirstAnswerIsRefusedAndMarksTheSessionFailed) {
  sim::DataScript sc;
  sc.open = sim::DataScript::Open::Silence;
  dev.set_script(sc);
  std::atomic<int> handler_calls{0};
  auto* t = tarn_data_trans_new("127.0.0.1", dev.port(), 2, &handler_calls, nullptr,
                                [](void* u, const uint8_t*, int) { ++*static_cast<std::atomic<int>*>(u); },
                                0x0100, nullptr, 0);
  ASSERT_EQ(0, tarn_data_trans_connect(t));
  ASSERT_TRUE(dev.wait_id(0x0100, 1, 2000));
  uint8_t chunk[DATA_HDR + 4] = {0x01, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 'a', 'b', 'c', 'd'};
  EXPECT_EQ(-1, tarn_data_trans_send(t, chunk));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(0u, dev.count_id(0x0103));
  __data_trans_kill(t);
  __data_trans_unref(t);
}

TEST_F(NetData, ShortAcceptanceIsIgnored) {
  sim::DataScript sc;
  sc.accept_body_bytes = 2;
  dev.set_script(sc);
  file.data = random_bytes(20000, 12);
  upload();
  ASSERT_TRUE(dev.wait_sessions(1, 3000));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(progress.all().empty());
  EXPECT_EQ(0u, dev.count_id(0x0103));
}

TEST_F(NetData, ApplicationLockAroundCloseAndInsideCallbacks) {
  // The application takes its own lock in its progress callback and holds it
  // while it closes: the library must not wait for the callback then.
  struct App {
    std::mutex mu;
    std::vector<int> values;
  } app;
  file.data = random_bytes(400000, 13);
  vmx_file_cb_t fb = file.block();
  vmx_progress_cb_t pb{&app, [](vmx_progress_cb_t* b, int v) {
                         auto* a = static_cast<App*>(b->user);
                         std::lock_guard<std::mutex> g(a->mu);
                         a->values.push_back(v);
                       }};
  up = tarn_cu_net_upg_open(url, &fb, &pb);
  ASSERT_TRUE(dev.wait_sessions(1, 2000));
  ASSERT_TRUE(wait_until([&] { return dev.session(0).chunk_sizes.size() >= 3; }, 3000));
  {
    std::lock_guard<std::mutex> g(app.mu);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tarn_cu_net_upg_close(up);
    up = nullptr;
  }
  size_t chunks = dev.session(0).chunk_sizes.size();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LE(dev.session(0).chunk_sizes.size(), chunks + 1);
  EXPECT_LT(dev.session(0).file.size(), file.data.size());
}

TEST_F(NetData, CloseFromInsideTheProgressCallback) {
  file.data = random_bytes(100000, 14);
  struct Ctx {
    std::atomic<vmx_upload_handle_t*> up{nullptr};
    std::atomic<int> calls{0};
  } ctx;
  vmx_file_cb_t fb = file.block();
  vmx_progress_cb_t pb{&ctx, [](vmx_progress_cb_t* b, int v) {
                         auto* c = static_cast<Ctx*>(b->user);
                         if (c->calls++ == 0 && v == 1) {
                           // The answer may come before the open returned.
                           while (!c->up.load()) std::this_thread::yield();
                           tarn_cu_net_upg_close(c->up.load());
                         }
                       }};
  ctx.up = tarn_cu_net_upg_open(url, &fb, &pb);
  ASSERT_TRUE(wait_until([&] { return ctx.calls.load() > 0; }, 3000));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(1, ctx.calls.load());
  EXPECT_LE(dev.session(0).chunk_sizes.size(), 1u);
}

// Holds the upload's timer thread at one point while another thread closes
// the upload: the close returns without waiting for that thread, and once it
// has returned no callback starts, neither the read the held tick was about
// to make nor any later one.
TEST_F(NetData, CloseFromAnotherThreadLetsNoCallbackStartAfterIt) {
  // A latch the timer thread waits on once it is armed.
  struct Hold {
    std::mutex mu;
    std::condition_variable cv;
    bool armed = false, held = false, released = false;
    void wait_here() {
      std::unique_lock<std::mutex> g(mu);
      if (!armed) return;
      armed = false;
      held = true;
      cv.notify_all();
      cv.wait(g, [&] { return released; });
    }
    static void hook(void* arg) { static_cast<Hold*>(arg)->wait_here(); }
  };
  // The upload's callbacks, counted against the close's return.
  struct Watch {
    FileSrc* file = nullptr;
    bool hold_in_read = false;
    Hold hold;
    std::atomic<bool> closed{false};
    std::atomic<int> started{0}, ended{0}, after_close{0};
    void enter() {
      if (closed) ++after_close;
      ++started;
    }
    static int read_cb(vmx_file_cb_t* b, int64_t off, void* buf, int* len) {
      auto* w = static_cast<Watch*>(b->user);
      w->enter();
      if (w->hold_in_read) w->hold.wait_here();
      vmx_file_cb_t inner = w->file->block();
      int r = FileSrc::read_cb(&inner, off, buf, len);
      ++w->ended;
      return r;
    }
    static int64_t size_cb(vmx_file_cb_t* b) { return int64_t(static_cast<Watch*>(b->user)->file->data.size()); }
    static void progress_cb(vmx_progress_cb_t* b, int) {
      auto* w = static_cast<Watch*>(b->user);
      w->enter();
      ++w->ended;
    }
  };
  struct Case {
    const char* where;
    bool in_read;  // else between the tick's decision to read and the read
  } cases[] = {{"inside the read callback", true}, {"just before the read callback", false}};
  file.data = random_bytes(400000, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Watch w;
    w.file = &file;
    w.hold_in_read = c.in_read;
    vmx_upload_handle_t* h = nullptr;
    // Whatever way the case ends, the timer thread goes on and the upload is
    // let go before the watch is.
    struct Finish {
      Watch& w;
      vmx_upload_handle_t*& h;
      ~Finish() {
        {
          std::lock_guard<std::mutex> g(w.hold.mu);
          w.hold.released = true;
          w.hold.cv.notify_all();
        }
        if (h) tarn_cu_net_upg_close(h);
        let_go();
        vmx_test_set_upload_read_hook(nullptr, nullptr);
      }
    } finish{w, h};
    if (!c.in_read) vmx_test_set_upload_read_hook(Hold::hook, &w.hold);
    vmx_file_cb_t fb{&w, Watch::size_cb, Watch::read_cb};
    vmx_progress_cb_t pb{&w, Watch::progress_cb};
    h = tarn_cu_net_upg_open(url, &fb, &pb);
    ASSERT_NE(nullptr, h);
    // Past the read of the opening request, the acceptance and a chunk.
    ASSERT_TRUE(wait_until([&] { return w.started.load() >= 4; }, 3000));
    {
      std::unique_lock<std::mutex> g(w.hold.mu);
      w.hold.armed = true;
      ASSERT_TRUE(w.hold.cv.wait_for(g, std::chrono::seconds(10), [&] { return w.hold.held; }));
    }
    std::thread closer([&, closing = h] {
      tarn_cu_net_upg_close(closing);
      w.closed = true;
    });
    // The close does not wait for the held thread.
    EXPECT_TRUE(wait_until([&] { return w.closed.load(); }, 10000)) << "the close waited for the held thread";
    {
      std::lock_guard<std::mutex> g(w.hold.mu);
      w.hold.released = true;
      w.hold.cv.notify_all();
    }
    closer.join();
    h = nullptr;
    let_go();
    EXPECT_EQ(0, w.after_close.load()) << "a callback started after the close returned";
    EXPECT_EQ(w.started.load(), w.ended.load());
  }
}

TEST_F(NetData, DeviceClosingMidwayGivesMinusOne) {
  sim::DataScript sc;
  sc.close_after_bytes = 16384;
  dev.set_script(sc);
  file.data = random_bytes(200000, 4);
  upload();
  ASSERT_TRUE(progress.wait(-1, 4000));
  EXPECT_LT(dev.session(0).file.size(), file.data.size());
}

TEST_F(NetData, SilentDeviceGivesMinusThree) {
  sim::DataScript sc;
  sc.open = sim::DataScript::Open::Silence;
  sc.answer_keepalive = false;
  dev.set_script(sc);
  file.data = random_bytes(1000, 5);
  uint64_t t0 = now_ms();
  upload();
  ASSERT_TRUE(progress.wait(-3, 5000));
  EXPECT_GE(now_ms() - t0, uint64_t(kDataTimeout - 1) * 1000);
  EXPECT_EQ(std::vector<int>{-3}, progress.all());
}

TEST_F(NetData, ConnectNeverCompletingGivesMinusTwo) {
  sim::BlackholeListener hole;
  if (!hole.ok()) GTEST_SKIP() << "could not fill a listening socket's queue on loopback";
  vmx_net_url_make(nullptr, url, sizeof url, "127.0.0.1", hole.port(), 0, 0, 0, 0, 0);
  file.data = random_bytes(1000, 6);
  uint64_t t0 = now_ms();
  upload();
  ASSERT_TRUE(progress.wait(-2, 5000));
  EXPECT_GE(now_ms() - t0, uint64_t(kDataTimeout) * 1000 - 100);
  EXPECT_EQ(std::vector<int>{-2}, progress.all());
}

TEST_F(NetData, TruncatedFileEndsTheUploadOnce) {
  file.data = random_bytes(20000, 7);
  file.announced = 30000;
  upload();
  ASSERT_TRUE(progress.wait(-1, 3000));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(1u, progress.count(-1));
  sim::DataSession s = dev.session(0);
  EXPECT_EQ(file.data, s.file);
  EXPECT_EQ(3u, s.chunk_sizes.size());
  int reads = file.reads.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(reads, file.reads.load());  // no more reads after the end
}

TEST_F(NetData, EndedUploadStaysEndedWhenTheDeviceAcceptsAgain) {
  file.data = random_bytes(20000, 7);
  file.announced = 30000;
  sim::DataScript sc;
  sc.repeat_accept_after_ms = 300;
  dev.set_script(sc);
  upload();
  ASSERT_TRUE(progress.wait(-1, 3000));
  int reads = file.reads.load();
  ASSERT_TRUE(wait_until([&] { return progress.count(1) == 2; }, 3000));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(1u, progress.count(-1));
  EXPECT_EQ(reads, file.reads.load());
  EXPECT_EQ(3u, dev.session(0).chunk_sizes.size());
}

TEST_F(NetData, ShortFirmwareFillsTheHeadFieldWithWhatWasRead) {
  file.data = "tiny";
  upload();
  ASSERT_TRUE(dev.wait_complete(1, 3000));
  sim::DataSession s = dev.session(0);
  EXPECT_EQ("tiny", s.open_body.substr(1024, 4));
  EXPECT_EQ(std::string(252, '\0'), s.open_body.substr(1028, 252));
  EXPECT_EQ((std::vector<uint32_t>{4}), s.chunk_sizes);
}

// ---------------------------------------------------------------------------
class NetExport : public NetData {
 protected:
  // An export of the device's file into a recorder of its own; closed at the
  // end of its scope, which ends once the library has let the export go.
  struct Export {
    explicit Export(const char* url) {
      vmx_stream_cb_t block{&events, EventLog::stream_cb};
      st = vmx_stream_new(url, &block);
      open_rc = tarn_cu_net_export_param_open(st, url);
    }
    ~Export() {
      tarn_cu_net_export_param_close(st);
      let_go();
    }
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;
    EventLog events;
    vmx_stream_t* st = nullptr;
    int open_rc = -1;
  };

  // What the stream callback saw of the frames of one export.
  struct FramesSeen {
    int frames = 0;
    frm_hdr_t last{};     // data and nal point into a buffer that is gone
    std::string payload;  // of the last frame, at most the item's size
  };

  // Exports `item` (a whole item, head included) of `kind` in packets of
  // `packet` data bytes and gathers the frames handed on.
  FramesSeen export_frames(const std::string& item, uint8_t kind, size_t packet) {
    sim::DataScript sc;
    sc.export_file = item;
    sc.export_raw = true;
    sc.export_kind = kind;
    sc.export_packet = packet;
    dev.set_script(sc);
    struct Seen {
      std::mutex mu;
      size_t bound;
      FramesSeen got;
    } seen;
    seen.bound = item.size();
    vmx_stream_cb_t block{&seen, [](vmx_stream_cb_t* b, vmx_event_t* ev) {
                            if (ev->id != VMX_STREAM_DATA) return;
                            auto* c = static_cast<Seen*>(b->user);
                            auto* f = static_cast<frm_hdr_t*>(ev->data);
                            std::lock_guard<std::mutex> g(c->mu);
                            ++c->got.frames;
                            c->got.last = *f;
                            c->got.payload.assign(static_cast<const char*>(f->data),
                                                  std::min<size_t>(f->size, c->bound));
                          }};
    vmx_stream_t* s = vmx_stream_new(url, &block);
    EXPECT_EQ(0, tarn_cu_net_export_param_open(s, url));
    EXPECT_TRUE(wait_until(
        [&] {
          std::lock_guard<std::mutex> g(seen.mu);
          return seen.got.frames > 0;
        },
        3000));
    tarn_cu_net_export_param_close(s);
    let_go();
    std::lock_guard<std::mutex> g(seen.mu);
    return seen.got;
  }
};

TEST_F(NetExport, FileArrivesByteIdentical) {
  struct Case {
    size_t file;
    size_t packet;
  } cases[] = {{100, 60000}, {100, 60}, {200000, 60000}, {70000, 1000}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " bytes in packets of " << c.packet);
    sim::DataScript sc;
    sc.export_file = random_bytes(c.file, unsigned(c.file));
    sc.export_packet = c.packet;
    dev.set_script(sc);
    Export x(url);
    ASSERT_EQ(0, x.open_rc);
    ASSERT_TRUE(x.events.wait(VMX_STREAM_CLOSE, 5000));
    auto all = x.events.all();
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ(VMX_STREAM_OPEN, all[0].id);
    EXPECT_EQ(VMX_STREAM_DATA, all[1].id);
    EXPECT_EQ(int(c.file), all[1].size);
    EXPECT_TRUE(sc.export_file == all[1].data);
    EXPECT_EQ(0, all[2].err);
  }
  // The opening request: URL, 5, the property, the five numbers of the URL.
  auto sessions = dev.sessions();
  ASSERT_FALSE(sessions.empty());
  const std::string& b = sessions[0].open_body;
  ASSERT_EQ(1176u, b.size());
  EXPECT_EQ(std::string(url), std::string(b.c_str()));
  EXPECT_EQ(5u, be32(b, 1024));
  EXPECT_EQ("(null)", std::string(b.c_str() + 1028));
  EXPECT_EQ(1u, be32(b, 1156));
  EXPECT_EQ(2u, be32(b, 1160));
  EXPECT_EQ(3u, be32(b, 1164));
}

TEST_F(NetExport, PicturesReassembleLikeParameterFiles) {
  sim::DataScript sc;
  sc.export_file = random_bytes(5000, 15);
  sc.export_packet = 1500;
  sc.export_kind = 3;
  sc.export_magic = 0x000055AA;
  dev.set_script(sc);
  Export x(url);
  ASSERT_EQ(0, x.open_rc);
  RecordedEvent e;
  ASSERT_TRUE(x.events.wait(VMX_STREAM_DATA, 3000, &e));
  EXPECT_EQ(5000, e.size);
  EXPECT_TRUE(sc.export_file == e.data);
}

TEST_F(NetExport, GapInPacketNumbersDropsTheItem) {
  sim::DataScript sc;
  sc.export_file = random_bytes(3000, 9);
  sc.export_packet = 1000;
  sc.export_gap_after = 0;
  dev.set_script(sc);
  Export x(url);
  ASSERT_EQ(0, x.open_rc);
  RecordedEvent e;
  ASSERT_TRUE(x.events.wait(VMX_STREAM_CLOSE, 5000, &e));
  EXPECT_EQ(0, e.err);
  EXPECT_EQ(0u, x.events.count(VMX_STREAM_DATA));
}

TEST_F(NetExport, OversizedOrInconsistentItemsAreRefused) {
  struct Case {
    const char* what;
    int64_t size_field;
    uint32_t magic;
  } cases[] = {
      {"size field far beyond the cap", 0x7FFFFFF0, 0x55AA55AA},
      {"size field near 2^32", 0xFFFFFFF8, 0x55AA55AA},
      {"smaller than the packet", 10, 0x55AA55AA},
      {"bad magic", -1, 0x12345678},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::DataScript sc;
    sc.export_file = random_bytes(5000, 10);
    sc.export_packet = 1000;
    sc.export_size_field = c.size_field;
    sc.export_magic = c.magic;
    dev.set_script(sc);
    Export x(url);
    ASSERT_EQ(0, x.open_rc);
    ASSERT_TRUE(x.events.wait(VMX_STREAM_CLOSE, 5000));
    EXPECT_EQ(0u, x.events.count(VMX_STREAM_DATA));
  }
}

// A platform frame (kind 2) names its payload by offset and size in its
// head; the size handed on never reaches past the item, in one packet or
// gathered from two.
TEST_F(NetExport, FrameHeaderPayloadStaysInsideItsItem) {
  std::string item(64, '\0');
  for (size_t i = 32; i < item.size(); ++i) item[i] = char(i);
  auto put_le32 = [&](size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) item[at + size_t(b)] = char(v >> (8 * b));
  };
  put_le32(20, 0x7FFFFFFF);  // payload size far beyond the item
  put_le32(24, 64);          // item size
  put_le32(28, 40);          // payload offset
  for (size_t packet : {size_t(64), size_t(40)}) {
    SCOPED_TRACE(packet);
    FramesSeen seen = export_frames(item, 2, packet);
    EXPECT_EQ(1, seen.frames);
    EXPECT_EQ(24u, seen.last.size);
    EXPECT_EQ(item.substr(40), seen.payload);
  }
}

// Recorder (kind 1) and camera (kind 4) frames written byte by byte in
// their little-endian heads: the frame header handed on carries the head's
// numbers and points at the payload, whether the item came in one packet or
// was gathered from two.
TEST_F(NetExport, FrameHeadsFillTheFrameHeader) {
  struct Case {
    const char* what;
    uint8_t kind;
    std::string item;
    frm_hdr_t want;  // data and nal not compared
    size_t payload_at;
  };
  auto le = [](std::string& s, size_t at, uint64_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) s[at + size_t(b)] = char(v >> (8 * b));
  };
  auto payload = [](std::string& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i) s[i] = char(0x40 + i % 50);
  };
  std::vector<Case> cases;
  {
    std::string v(36 + 96, '\0');  // video: 76 bytes of extra head, 20 of payload
    le(v, 0, 0x55AA, 2);
    v[3] = 2;
    le(v, 4, 96, 4);
    le(v, 8, 0x1234, 2);
    le(v, 20, 5000999, 8);
    le(v, 32, 640, 2);
    le(v, 34, 480, 2);
    payload(v, 112);
    cases.push_back({"recorder video", 1, v, {0x1234, 0, 5000, 2, {}, 640, 480, 0, 20, nullptr, nullptr}, 112});
    std::string a(36 + 24, '\0');  // audio: 4 bytes of extra head, 20 of payload
    le(a, 0, 0x55AA, 2);
    a[3] = 4;
    le(a, 4, 24, 4);
    le(a, 8, 7, 2);
    le(a, 20, 3000, 8);
    payload(a, 40);
    cases.push_back({"recorder audio", 1, a, {7, 2, 3, 4, {}, 4104, 1, 0, 20, nullptr, nullptr}, 40});
  }
  {
    std::string v(32 + 30, '\0');
    le(v, 0, 0x3448, 2);
    v[2] = 8;
    le(v, 4, 0x0102, 2);
    le(v, 8, 0xDEADBEEF, 4);
    le(v, 12, 30, 4);
    le(v, 16, 0x100000000ull * 1000, 8);
    le(v, 24, 1920, 2);
    le(v, 26, 1080, 2);
    v[28] = 3;
    payload(v, 32);
    cases.push_back({"camera video", 4, v,
                     {0x0102, 1, uint32_t(0x100000000ull), 2, {}, 1920, 1080, 0, 30, nullptr, nullptr}, 32});
    std::string o = v;
    o[2] = 9;  // neither video nor audio
    cases.push_back({"camera other", 4, o,
                     {0x0102, 5, uint32_t(0x100000000ull), 5, {}, 16, 0, 0xDEADBEEF, 30, nullptr, nullptr}, 32});
  }
  for (const Case& c : cases) {
    for (size_t packet : {c.item.size(), size_t(40)}) {  // a first packet holds the whole head
      SCOPED_TRACE(testing::Message() << c.what << ", packets of " << packet);
      FramesSeen seen = export_frames(c.item, c.kind, packet);
      EXPECT_EQ(1, seen.frames);
      EXPECT_EQ(c.want.no, seen.last.no);
      EXPECT_EQ(c.want.media, seen.last.media);
      EXPECT_EQ(c.want.time, seen.last.time);
      EXPECT_EQ(c.want.type, seen.last.type);
      EXPECT_EQ(c.want.width, seen.last.width);
      EXPECT_EQ(c.want.height, seen.last.height);
      EXPECT_EQ(c.want.ext, seen.last.ext);
      EXPECT_EQ(c.want.size, seen.last.size);
      EXPECT_EQ(c.item.substr(c.payload_at), seen.payload);
    }
  }
}

TEST_F(NetExport, RefusalAndChannelErrorsCloseTheStream) {
  sim::DataScript sc;
  sc.open = sim::DataScript::Open::Refuse;
  sc.refuse_code = 6;
  dev.set_script(sc);
  RecordedEvent e;
  {
    Export x(url);
    ASSERT_EQ(0, x.open_rc);
    ASSERT_TRUE(x.events.wait(VMX_STREAM_CLOSE, 3000, &e));
    EXPECT_EQ(6, e.err);
    EXPECT_EQ(0u, x.events.count(VMX_STREAM_OPEN));
  }

  sc.open = sim::DataScript::Open::Close;
  dev.set_script(sc);
  Export x(url);
  ASSERT_EQ(0, x.open_rc);
  ASSERT_TRUE(x.events.wait(VMX_STREAM_CLOSE, 3000, &e));
  EXPECT_EQ(-1, e.err);
}

TEST_F(NetExport, CloseFromInsideTheCallbackIsSafe) {
  sim::DataScript sc;
  sc.export_file = random_bytes(100, 11);
  dev.set_script(sc);
  struct Ctx {
    vmx_stream_t* st;
    std::atomic<int> opens{0};
    std::atomic<int> closed{0};  // set once the close inside the callback returned
    std::atomic<int> after{0};
  } ctx;
  vmx_stream_cb_t block{&ctx, [](vmx_stream_cb_t* b, vmx_event_t* ev) {
                          auto* c = static_cast<Ctx*>(b->user);
                          if (ev->id == VMX_STREAM_OPEN && c->opens++ == 0) {
                            tarn_cu_net_export_param_close(c->st);
                            c->closed = 1;
                          } else {
                            ++c->after;
                          }
                        }};
  ctx.st = vmx_stream_new(url, &block);
  ASSERT_EQ(0, tarn_cu_net_export_param_open(ctx.st, url));
  ASSERT_TRUE(wait_until([&] { return ctx.closed.load() > 0; }, 3000));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(0, ctx.after.load());  // nothing after the close
}

}  // namespace
