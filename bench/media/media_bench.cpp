// H.264 depacketising throughput: the media client's frame assembler
// against GStreamer's rtph264depay on the same recorded RTP packets.
//
// The stream is recorded from GStreamer (x264, 1280x720, 250 frames, RTP
// behind two-byte lengths) by the peer script of the media tests, or, where
// GStreamer is missing, generated here. The GStreamer side runs its
// pipeline filesrc ! rtpstreamdepay ! rtph264depay ! fakesink in the same
// run; its time without rtph264depay is subtracted, so the ratio compares
// the depayloaders alone. Ratio > 1: the assembler is faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "media/media.h"

namespace {

using Packet = std::vector<uint8_t>;

std::vector<Packet> g_packets;
size_t g_bytes = 0;
std::string g_file;

std::vector<Packet> read_rfc4571(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Packet> out;
  size_t pos = 0;
  while (pos + 2 <= d.size()) {
    size_t len = (size_t(uint8_t(d[pos])) << 8) | uint8_t(d[pos + 1]);
    pos += 2;
    if (len > d.size() - pos) break;
    out.emplace_back(d.begin() + long(pos), d.begin() + long(pos + len));
    pos += len;
  }
  return out;
}

// A stand-in stream: FU-A fragments of random NAL units, 25 frames a
// second, written RFC 4571-framed so that GStreamer can read it too.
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

bool have_gstreamer() { return system("/usr/bin/python3 -c 'import gi' >/dev/null 2>&1") == 0; }

void prepare() {
  if (const char* f = getenv("MEDIA_BENCH_STREAM")) {
    g_file = f;
  } else {
    g_file = std::string(MEDIA_BENCH_DIR) + "/media_bench_h264.rtp";
    std::ifstream probe(g_file);
    if (!probe.good()) {
      std::string cmd = std::string("/usr/bin/python3 ") + MEDIA_GST_SCRIPT + " record --out " + g_file +
                        " --frames 250 >/dev/null 2>&1";
      if (!have_gstreamer() || system(cmd.c_str()) != 0) {
        fprintf(stderr, "GStreamer not available: generated stream\n");
        generate(g_file);
      }
    }
  }
  g_packets = read_rfc4571(g_file);
  for (auto& p : g_packets) g_bytes += p.size();
}

// One pass of the assembler over every packet; the count of frames.
int assemble_all(h264_framer_t* f) {
  int frames = 0;
  for (auto& p : g_packets) {
    frm_obj_t* o = nullptr;
    if (h264_frm_fill(int(p.size()), p.data(), f, &o, 0) == 1) {
      ++frames;
      frm_obj_unref(o);
    }
  }
  return frames;
}

void BM_Assembler(benchmark::State& state) {
  h264_framer_t* f = _frm_init();
  int frames = 0;
  for (auto _ : state) {
    // a fresh framer per pass: the stream's timestamps start over
    _frm_fin(f);
    f = _frm_init();
    frames = assemble_all(f);
    benchmark::DoNotOptimize(frames);
  }
  _frm_fin(f);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
  state.counters["frames"] = frames;
}
BENCHMARK(BM_Assembler)->Unit(benchmark::kMillisecond);

// Baseline of the same run: GStreamer's depayloader over the same file.
double g_gst_seconds = -1;

void BM_GstDepay(benchmark::State& state) {
  for (auto _ : state) {
    std::string cmd = std::string("/usr/bin/python3 ") + MEDIA_GST_SCRIPT + " depay --rounds 5 --in " + g_file;
    FILE* p = popen(cmd.c_str(), "r");
    double depay = -1, base = -1;
    long bytes = 0;
    if (p) {
      if (fscanf(p, "DEPAY %lf BASE %lf BYTES %ld", &depay, &base, &bytes) != 3) depay = -1;
      pclose(p);
    }
    if (depay < 0) {
      state.SkipWithError("GStreamer's rtph264depay could not run");
      return;
    }
    g_gst_seconds = depay - base > 0 ? depay - base : depay;
    state.SetIterationTime(g_gst_seconds);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
}
BENCHMARK(BM_GstDepay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // the pools and framers print their state on standard error
  fclose(stderr);
  stderr = fopen("/dev/null", "w");
  prepare();
  if (g_packets.empty()) return 1;
  printf("stream: %s, %zu packets, %zu bytes\n", g_file.c_str(), g_packets.size(), g_bytes);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The ratio on the best of five passes of the assembler.
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    h264_framer_t* f = _frm_init();
    auto t = std::chrono::steady_clock::now();
    assemble_all(f);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    _frm_fin(f);
    best = std::min(best, s);
  }
  if (g_gst_seconds > 0)
    printf("assembler %.2f ms, rtph264depay %.2f ms: ratio %.2f (GStreamer time / assembler time)\n", best * 1e3,
           g_gst_seconds * 1e3, g_gst_seconds / best);
  return 0;
}
