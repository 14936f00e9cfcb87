// Pack and unpack of the login and keepalive messages and of the largest
// alarm and analytics parameter messages (full week schedules, the AVD and
// PEA/OSC rule sets, the exception linkage), against a bare Mini-XML load and
// save of the same text in the same run.
#include <benchmark/benchmark.h>
#include <mxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "protocol/device/alm_io.h"
#include "protocol/device/alm_video.h"
#include "protocol/device/dev_session.h"
#include "protocol/device/ivs_analytics.h"
#include "protocol/device/sys_base.h"
#include "protocol/protocol.h"

namespace {

// Pairs a message record with the text that packing it produces; the record feeds the pack
// benchmarks, and the text feeds the unpack and baseline benchmarks.
struct Sample {
  MessageRecord rec{};
  std::string text;
};

Sample login_request() {
  // Static, because the record keeps only a pointer to its content, and that content must outlive
  // this call and the cached sample holding the pointer.
  static NET_DEV_MSG_LOGIN_REQ_T req{};
  std::strcpy(req.User.UserName, "admin");
  std::strcpy(req.User.PassWord, "secret");
  req.KeepAliveTime = 30;
  Sample s;
  s.rec.id = 1000;
  s.rec.gset = PT_GSET_POST;
  s.rec.channel = -1;
  s.rec.content = &req;
  s.rec.content_size = sizeof req;
  return s;
}

Sample keepalive_answer() {
  static NET_DEV_PARAM_TIME_T t{8, 2024, 2, 29, 13, 5, 9, 5, 250};
  Sample s;
  s.rec.id = 1014;
  s.rec.gset = PT_GSET_POST;
  s.rec.is_response = 1;
  s.rec.channel = -1;
  std::strcpy(s.rec.session, "0123456789abcdef");
  s.rec.content = &t;
  s.rec.content_size = sizeof t;
  return s;
}

// A week with every day and segment in use.
void full_week(NET_DEV_WEEK_SCHED_T& w) {
  // Eight day entries of four segments each; segment i is {1, 6i, 0, 6i + 5, 59}, so segment 3 is
  // {1, 18, 0, 23, 59}.
  w.Count = 8;
  for (int d = 0; d < 8; d++) {
    w.Days[d].Count = 4;
    w.Days[d].DayId = d;
    for (int i = 0; i < 4; i++) w.Days[d].Segs[i] = {1, uint8_t(i * 6), 0, uint8_t(i * 6 + 5), 59};
  }
}

// A GET answer of a parameter message with its content.
template <class T>
Sample param_answer(int id, const T* body) {
  Sample s;
  s.rec.id = id;
  s.rec.gset = PT_GSET_GET;
  s.rec.is_response = 1;
  s.rec.channel = 0;
  // The record's content pointer is not const, so the body is cast; content_size covers the whole
  // struct, sizeof(T).
  s.rec.content = const_cast<T*>(body);
  s.rec.content_size = sizeof(T);
  return s;
}

Sample motion_answer() {
  static NET_DEV_PARAM_MOTION_ALARM_T m{};
  m.Enable = 1;
  m.Sensitive = 4;
  m.Area = {22, 18, 4, 15, {{0, 0, 5, 5}, {6, 6, 10, 10}, {11, 0, 21, 8}, {0, 9, 21, 17}}};
  full_week(m.Week);
  return param_answer(17, &m);
}

Sample avd_answer() {
  static NET_DEV_PARAM_AVD_CFG_T a{};
  a.Enable = 1;
  a.DetectInterval = 5;
  full_week(a.Week);
  for (int i = 0; i < 5; i++) a.Rules[i] = {1, uint8_t(i), 3, {}};
  return param_answer(51, &a);
}

Sample peaosc_answer() {
  static NET_DEV_PARAM_PEAOSC_CFG_T p{};
  p.Enable = 1;
  p.MaxWidth = 704;
  p.MaxHeight = 576;
  full_week(p.Week);
  // Eight rules, each with an 8-point polygon whose points run from (0, 0) to (560, 420) in steps
  // of (80, 60), named "Rule 0" to "Rule 7" by an snprintf bounded by the name field.
  p.RuleCount = 8;
  for (int i = 0; i < 8; i++) {
    NET_DEV_PEAOSC_RULE_T& r = p.Rules[i];
    r.Enable = 1;
    std::snprintf(r.Name, sizeof r.Name, "Rule %d", i);
    r.Param.RuleType = 2;
    r.Param.Rule.Perimeter.Polygon.Count = 8;
    for (int k = 0; k < 8; k++) r.Param.Rule.Perimeter.Polygon.Points[k] = {uint16_t(k * 80), uint16_t(k * 60)};
    r.Limit.SizeFilter.Filter.FilterSize = {100, 5000};
  }
  return param_answer(52, &p);
}

Sample exception_answer() {
  static NET_DEV_PARAM_EXCEPTION_T e{};
  // Every entry of Handles is filled, not just the first.
  for (auto& h : e.Handles) {
    h.TypeMask = 5;
    h.AlarmOutMask[0] = 1;
  }
  return param_answer(24, &e);
}

Sample with_text(Sample s) {
  // Messages are registered before the first pack; each benchmark fetches its sample through an
  // accessor below before its loop, so registration also comes before every timed pack and unpack.
  pt_register_all_messages();
  char buf[65536];
  int n = pt_pack_message(&s.rec, buf, sizeof buf);
  // A failed pack stops the program rather than leaving a sample with empty text.
  if (n < 0) std::abort();
  s.text.assign(buf, static_cast<size_t>(n));
  return s;
}

const Sample& login() {
  // A function-local static, so the sample is built and packed once on first use, and the same
  // text then serves the pack, unpack and baseline runs of this message.
  static const Sample s = with_text(login_request());
  return s;
}
const Sample& keepalive() {
  static const Sample s = with_text(keepalive_answer());
  return s;
}
const Sample& motion() {
  static const Sample s = with_text(motion_answer());
  return s;
}
const Sample& avd() {
  static const Sample s = with_text(avd_answer());
  return s;
}
const Sample& peaosc() {
  static const Sample s = with_text(peaosc_answer());
  return s;
}
const Sample& exception() {
  static const Sample s = with_text(exception_answer());
  return s;
}

void pack(benchmark::State& state, const Sample& s) {
  // A static 64 KiB buffer, the size with_text packed into, reused by every iteration; the
  // returned length goes to DoNotOptimize so the call stays in.
  static char buf[65536];
  for (auto _ : state) benchmark::DoNotOptimize(pt_pack_message(&s.rec, buf, sizeof buf));
}

void unpack(benchmark::State& state, const Sample& s) {
  for (auto _ : state) {
    int rc = 0;
    // The unpacked record is freed inside the loop, so allocation and release are part of each
    // timed iteration; rc is not checked.
    MessageRecord* r = pt_unpack_message(s.text.c_str(), &rc);
    benchmark::DoNotOptimize(r);
    pt_free_message(r);
  }
}

// The baseline: what the library costs beyond one parse and one save.
void mxml_load_save(benchmark::State& state, const Sample& s) {
  static char buf[65536];
  for (auto _ : state) {
    // MXML_OPAQUE_CALLBACK keeps each text run as one opaque node, and the load reads the exact
    // text that unpack reads.
    mxml_node_t* tree = mxmlLoadString(nullptr, s.text.c_str(), MXML_OPAQUE_CALLBACK);
    benchmark::DoNotOptimize(mxmlSaveString(tree, buf, sizeof buf, MXML_NO_CALLBACK));
    mxmlDelete(tree);
  }
}

// The three benchmarks of each message share one cached sample, so baseline, pack and unpack all
// run on the same text.
void BM_Baseline_MxmlLoadSave_Login(benchmark::State& st) { mxml_load_save(st, login()); }
void BM_Pack_Login(benchmark::State& st) { pack(st, login()); }
void BM_Unpack_Login(benchmark::State& st) { unpack(st, login()); }
void BM_Baseline_MxmlLoadSave_Keepalive(benchmark::State& st) { mxml_load_save(st, keepalive()); }
void BM_Pack_Keepalive(benchmark::State& st) { pack(st, keepalive()); }
void BM_Unpack_Keepalive(benchmark::State& st) { unpack(st, keepalive()); }

void BM_Baseline_MxmlLoadSave_MotionWeek(benchmark::State& st) { mxml_load_save(st, motion()); }
void BM_Pack_MotionWeek(benchmark::State& st) { pack(st, motion()); }
void BM_Unpack_MotionWeek(benchmark::State& st) { unpack(st, motion()); }
void BM_Baseline_MxmlLoadSave_Avd(benchmark::State& st) { mxml_load_save(st, avd()); }
void BM_Pack_Avd(benchmark::State& st) { pack(st, avd()); }
void BM_Unpack_Avd(benchmark::State& st) { unpack(st, avd()); }
void BM_Baseline_MxmlLoadSave_PeaOsc(benchmark::State& st) { mxml_load_save(st, peaosc()); }
void BM_Pack_PeaOsc(benchmark::State& st) { pack(st, peaosc()); }
void BM_Unpack_PeaOsc(benchmark::State& st) { unpack(st, peaosc()); }
void BM_Baseline_MxmlLoadSave_Exception(benchmark::State& st) { mxml_load_save(st, exception()); }
void BM_Pack_Exception(benchmark::State& st) { pack(st, exception()); }
void BM_Unpack_Exception(benchmark::State& st) { unpack(st, exception()); }

// Registration order sets the report order, which puts each baseline next to the pack and unpack
// of its message.
BENCHMARK(BM_Baseline_MxmlLoadSave_Login);
BENCHMARK(BM_Pack_Login);
BENCHMARK(BM_Unpack_Login);
BENCHMARK(BM_Baseline_MxmlLoadSave_Keepalive);
BENCHMARK(BM_Pack_Keepalive);
BENCHMARK(BM_Unpack_Keepalive);
BENCHMARK(BM_Baseline_MxmlLoadSave_MotionWeek);
BENCHMARK(BM_Pack_MotionWeek);
BENCHMARK(BM_Unpack_MotionWeek);
BENCHMARK(BM_Baseline_MxmlLoadSave_Avd);
BENCHMARK(BM_Pack_Avd);
BENCHMARK(BM_Unpack_Avd);
BENCHMARK(BM_Baseline_MxmlLoadSave_PeaOsc);
BENCHMARK(BM_Pack_PeaOsc);
BENCHMARK(BM_Unpack_PeaOsc);
BENCHMARK(BM_Baseline_MxmlLoadSave_Exception);
BENCHMARK(BM_Pack_Exception);
BENCHMARK(BM_Unpack_Exception);

}  // namespace

BENCHMARK_MAIN();
