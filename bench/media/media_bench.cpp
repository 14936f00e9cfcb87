// H.264 depacketising: the media client's frame assembler against
// GStreamer's rtph264depay on the same RTP packets, both handing out whole
// access units.
//
// The stream is recorded from GStreamer (x264, 1280x720, 250 frames, RTP
// behind two-byte lengths) by the peer script of the media tests, or, where
// GStreamer is missing, generated here. Both sides run in this process on
// packets built before the clock starts: the assembler through
// h264_frm_fill, rtph264depay through GStreamer's check harness (buffers
// pushed, access units pulled, alignment=au on the harness's sink caps).
// Creating the element or the framer and building the buffers are not
// timed. Before timing, one untimed pass of each checks that both hand out
// the same access units.
//
// Besides the Google Benchmark figures, the program measures the ratio
// (GStreamer time / assembler time, > 1: the assembler is faster) in R
// rounds; each round takes the best of K passes of either side, back to
// back, and the spread of the R ratios is printed.
//   bench_media [--rounds=R] [--passes=K] [benchmark flags]
// MEDIA_BENCH_STREAM names another RTP recording (RFC 4571 framing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifdef MEDIA_BENCH_GST
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#endif

#include "media/media.h"

namespace {

using Packet = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

std::vector<Packet> g_packets;
size_t g_bytes = 0;
std::string g_file;

std::vector<Packet> read_rfc4571(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Packet> out;
  size_t pos = 0;
  while (d.size() - pos >= 2) {
    size_t len = (size_t(uint8_t(d[pos])) << 8) | uint8_t(d[pos + 1]);
    pos += 2;
    if (len > d.size() - pos) break;
    out.emplace_back(d.begin() + long(pos), d.begin() + long(pos + len));
    pos += len;
  }
  return out;
}

// A stand-in stream: FU-A fragments of random NAL units, 25 frames a
// second, the marker bit on each frame's last packet, written RFC 4571-framed.
void generate(const std::string& path) {
  std::mt19937 rng(11);
  std::ofstream out(path, std::ios::binary);
  uint16_t seq = 0;
  for (int f = 0; f < 250; ++f) {
    size_t nal_len = f % 25 == 0 ? 60000 : 12000;
    std::vector<uint8_t> nal(nal_len);
    for (auto& b : nal) b = uint8_t(rng() | 1);
    nal[0] = f % 25 == 0 ? 0x65 : 0x41;
    size_t pos = 1;
    while (pos < nal.size()) {
      size_t n = std::min<size_t>(1400, nal.size() - pos);
      Packet p = {0x80, 96, uint8_t(seq >> 8), uint8_t(seq)};
      uint32_t ts = uint32_t(f) * 3600;
      for (int i = 3; i >= 0; --i) p.push_back(uint8_t(ts >> (8 * i)));
      p.insert(p.end(), {0x11, 0x22, 0x33, 0x44});
      uint8_t fu = nal[0] & 0x1F;
      if (pos == 1) fu |= 0x80;
      if (pos + n == nal.size()) {
        fu |= 0x40;
        p[1] |= 0x80;
      }
      p.push_back(uint8_t((nal[0] & 0xE0) | 28));
      p.push_back(fu);
      p.insert(p.end(), nal.begin() + long(pos), nal.begin() + long(pos + n));
      pos += n;
      ++seq;
      out.put(char(p.size() >> 8));
      out.put(char(p.size() & 0xFF));
      out.write(reinterpret_cast<const char*>(p.data()), long(p.size()));
    }
  }
}

bool have_python_gstreamer() { return system("/usr/bin/python3 -c 'import gi' >/dev/null 2>&1") == 0; }

void prepare() {
  if (const char* f = getenv("MEDIA_BENCH_STREAM")) {
    g_file = f;
  } else {
    g_file = std::string(MEDIA_BENCH_DIR) + "/media_bench_h264.rtp";
    std::ifstream probe(g_file);
    if (!probe.good()) {
      std::string cmd = std::string("/usr/bin/python3 ") + MEDIA_GST_SCRIPT + " record --out " + g_file +
                        " --frames 250 >/dev/null 2>&1";
      if (!have_python_gstreamer() || system(cmd.c_str()) != 0) {
        printf("GStreamer could not record: generated stream\n");
        generate(g_file);
      }
    }
  }
  g_packets = read_rfc4571(g_file);
  for (auto& p : g_packets) g_bytes += p.size();
}

// One pass over the recording: the time of the packets in and the access
// units out, and their count. With `units`, the access units are kept (the
// check pass; its time is not used).
struct Pass {
  double seconds = -1;  // < 0: the side could not run
  int units = 0;
};
using Units = std::vector<std::vector<uint8_t>>;

Pass assembler_pass(Units* units = nullptr) {
  Pass r;
  h264_framer_t* f = _frm_init();
  if (!f) return r;
  const auto t0 = Clock::now();
  for (auto& p : g_packets) {
    frm_obj_t* o = nullptr;
    if (h264_frm_fill(int(p.size()), p.data(), f, &o, 0) != 1) continue;
    ++r.units;
    if (units) {
      const frm_hdr_t* h = frm_obj_get(o, nullptr);
      const auto* d = static_cast<const uint8_t*>(h->data);
      units->emplace_back(d, d + h->size);
    }
    frm_obj_unref(o);
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  _frm_fin(f);
  return r;
}

#ifdef MEDIA_BENCH_GST
bool g_gst_ok = false;

bool gst_ready() {
  static bool tried = false;
  if (!tried) {
    tried = true;
    gst_init(nullptr, nullptr);
    GstElementFactory* factory = gst_element_factory_find("rtph264depay");
    g_gst_ok = factory != nullptr;
    if (factory) gst_object_unref(factory);
  }
  return g_gst_ok;
}

Pass gst_pass(Units* units = nullptr) {
  Pass r;
  if (!gst_ready()) return r;
  GstHarness* h = gst_harness_new("rtph264depay");
  if (!h) return r;
  // The sink caps first: the depayloader settles its output on the source caps.
  gst_harness_set_sink_caps_str(h, "video/x-h264,stream-format=byte-stream,alignment=au");
  gst_harness_set_src_caps_str(h, "application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96");
  std::vector<GstBuffer*> in;
  in.reserve(g_packets.size());
  for (auto& p : g_packets) in.push_back(gst_buffer_new_memdup(p.data(), p.size()));
  bool ok = true;
  size_t pushed = 0;
  const auto t0 = Clock::now();
  for (GstBuffer* b : in) {
    ++pushed;  // the harness owns the buffer from here on
    if (gst_harness_push(h, b) != GST_FLOW_OK) {
      ok = false;
      break;
    }
    while (GstBuffer* out = gst_harness_try_pull(h)) {
      ++r.units;
      if (units) {
        GstMapInfo m;
        if (gst_buffer_map(out, &m, GST_MAP_READ)) {
          units->emplace_back(m.data, m.data + m.size);
          gst_buffer_unmap(out, &m);
        }
      }
      gst_buffer_unref(out);
    }
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  for (size_t i = pushed; i < in.size(); ++i) gst_buffer_unref(in[i]);
  gst_harness_teardown(h);
  if (ok) r.seconds = s;
  return r;
}
#else
Pass gst_pass(Units* = nullptr) { return Pass{}; }
#endif

bool g_gst_usable = false;

void BM_Assembler(benchmark::State& state) {
  int units = 0;
  for (auto _ : state) {
    Pass p = assembler_pass();
    if (p.seconds < 0) {
      state.SkipWithError("no frame pool for the assembler");
      return;
    }
    units = p.units;
    state.SetIterationTime(p.seconds);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
  state.counters["units"] = units;
}
BENCHMARK(BM_Assembler)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GstDepay(benchmark::State& state) {
  if (!g_gst_usable) {
    state.SkipWithError("GStreamer's rtph264depay is not available");
    return;
  }
  int units = 0;
  for (auto _ : state) {
    Pass p = gst_pass();
    if (p.seconds < 0) {
      state.SkipWithError("rtph264depay refused a packet");
      return;
    }
    units = p.units;
    state.SetIterationTime(p.seconds);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
  state.counters["units"] = units;
}
BENCHMARK(BM_GstDepay)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both sides hand out the same access units: the assembler holds the last
// frame until a later packet shows that it has ended, so it may hand out
// one fewer. False when they differ.
bool check_same_units() {
  Units a, g;
  assembler_pass(&a);
  gst_pass(&g);
  size_t same = 0;
  const size_t n = std::min(a.size(), g.size());
  while (same < n && a[same] == g[same]) ++same;
  printf("check: assembler %zu access units, rtph264depay %zu; the first %zu identical\n", a.size(), g.size(),
         same);
  return same == n && n > 0 && (g.size() - n) <= 1 && a.size() == n;
}

double best_of(int passes, Pass (*pass)(Units*)) {
  double best = -1;
  for (int i = 0; i < passes; ++i) {
    const double s = pass(nullptr).seconds;
    if (s < 0) return -1;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print_ratio(int rounds, int passes) {
  std::vector<double> ratio, t_asm, t_gst;
  for (int r = 0; r < rounds; ++r) {
    const double a = best_of(passes, assembler_pass);
    const double g = best_of(passes, gst_pass);
    if (a <= 0 || g < 0) {
      printf("ratio: a pass failed in round %d\n", r + 1);
      return;
    }
    t_asm.push_back(a);
    t_gst.push_back(g);
    ratio.push_back(g / a);
  }
  printf("rtph264depay / assembler over %d rounds, best of %d passes each:\n", rounds, passes);
  printf("  assembler     median %.3f ms (min %.3f, max %.3f)\n", median(t_asm) * 1e3,
         *std::min_element(t_asm.begin(), t_asm.end()) * 1e3, *std::max_element(t_asm.begin(), t_asm.end()) * 1e3);
  printf("  rtph264depay  median %.3f ms (min %.3f, max %.3f)\n", median(t_gst) * 1e3,
         *std::min_element(t_gst.begin(), t_gst.end()) * 1e3, *std::max_element(t_gst.begin(), t_gst.end()) * 1e3);
  printf("  ratio         median %.2f (min %.2f, max %.2f); > 1: the assembler is faster\n", median(ratio),
         *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
}

// Takes --rounds=N and --passes=N out of the arguments; false on a bad value.
bool take_flag(int* argc, char** argv, const char* name, int* value) {
  const size_t len = strlen(name);
  for (int i = 1; i < *argc; ++i) {
    if (strncmp(argv[i], name, len) != 0) continue;
    char* end = nullptr;
    const long v = strtol(argv[i] + len, &end, 10);
    if (end == argv[i] + len || *end != '\0' || v < 1 || v > 1000) return false;
    *value = int(v);
    for (int j = i; j + 1 < *argc; ++j) argv[j] = argv[j + 1];
    --*argc;
    return true;
  }
  return true;
}

}  // namespace

#if defined(MEDIA_BENCH_GST) && defined(__SANITIZE_ADDRESS__)
// GLib lets go of its first quark table on purpose when the table grows
// (readers may still hold it), and GStreamer grows it. Without frame
// pointers in GLib the leak's stack ends there, so GLib's own blocks are
// let go as a whole; the assembler's leaks are still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }
#endif

int main(int argc, char** argv) {
  int rounds = 15, passes = 5;
  if (!take_flag(&argc, argv, "--rounds=", &rounds) || !take_flag(&argc, argv, "--passes=", &passes)) {
    printf("usage: %s [--rounds=1..1000] [--passes=1..1000] [benchmark flags]\n", argv[0]);
    return 2;
  }
  // The pools and framers (and GStreamer's warnings) print on standard
  // error; MEDIA_BENCH_STDERR keeps it.
  if (!getenv("MEDIA_BENCH_STDERR")) {
    fclose(stderr);
    stderr = fopen("/dev/null", "w");
  }
  prepare();
  if (g_packets.empty()) {
    printf("no packets in %s\n", g_file.c_str());
    return 1;
  }
  printf("stream: %s, %zu packets, %zu bytes\n", g_file.c_str(), g_packets.size(), g_bytes);
#ifdef MEDIA_BENCH_GST
  if (gst_ready()) {
    g_gst_usable = check_same_units();
    if (!g_gst_usable) printf("the access units differ: no comparison\n");
  } else {
    printf("GStreamer's rtph264depay is not installed: the assembler alone\n");
  }
#else
  printf("built without GStreamer's check harness: the assembler alone\n");
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_gst_usable) print_ratio(rounds, passes);
  fflush(stdout);
#ifdef MEDIA_BENCH_GST
  if (gst_ready()) gst_deinit();
#endif
  return 0;
}
