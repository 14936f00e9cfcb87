// Pack and unpack of the login and keepalive messages, against a bare
// Mini-XML load and save of the same text in the same run.
#include <benchmark/benchmark.h>
#include <mxml.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "protocol/device/dev_session.h"
#include "protocol/device/sys_base.h"
#include "protocol/protocol.h"

namespace {

struct Sample {
  MessageRecord rec{};
  std::string text;
};

Sample login_request() {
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

Sample with_text(Sample s) {
  pt_register_all_messages();
  char buf[4096];
  int n = pt_pack_message(&s.rec, buf, sizeof buf);
  if (n < 0) std::abort();
  s.text.assign(buf, static_cast<size_t>(n));
  return s;
}

const Sample& login() {
  static const Sample s = with_text(login_request());
  return s;
}
const Sample& keepalive() {
  static const Sample s = with_text(keepalive_answer());
  return s;
}

void pack(benchmark::State& state, const Sample& s) {
  char buf[4096];
  for (auto _ : state) benchmark::DoNotOptimize(pt_pack_message(&s.rec, buf, sizeof buf));
}

void unpack(benchmark::State& state, const Sample& s) {
  for (auto _ : state) {
    int rc = 0;
    MessageRecord* r = pt_unpack_message(s.text.c_str(), &rc);
    benchmark::DoNotOptimize(r);
    pt_free_message(r);
  }
}

// The baseline: what the library costs beyond one parse and one save.
void mxml_load_save(benchmark::State& state, const Sample& s) {
  char buf[4096];
  for (auto _ : state) {
    mxml_node_t* tree = mxmlLoadString(nullptr, s.text.c_str(), MXML_OPAQUE_CALLBACK);
    benchmark::DoNotOptimize(mxmlSaveString(tree, buf, sizeof buf, MXML_NO_CALLBACK));
    mxmlDelete(tree);
  }
}

void BM_Baseline_MxmlLoadSave_Login(benchmark::State& st) { mxml_load_save(st, login()); }
void BM_Pack_Login(benchmark::State& st) { pack(st, login()); }
void BM_Unpack_Login(benchmark::State& st) { unpack(st, login()); }
void BM_Baseline_MxmlLoadSave_Keepalive(benchmark::State& st) { mxml_load_save(st, keepalive()); }
void BM_Pack_Keepalive(benchmark::State& st) { pack(st, keepalive()); }
void BM_Unpack_Keepalive(benchmark::State& st) { unpack(st, keepalive()); }

BENCHMARK(BM_Baseline_MxmlLoadSave_Login);
BENCHMARK(BM_Pack_Login);
BENCHMARK(BM_Unpack_Login);
BENCHMARK(BM_Baseline_MxmlLoadSave_Keepalive);
BENCHMARK(BM_Pack_Keepalive);
BENCHMARK(BM_Unpack_Keepalive);

}  // namespace

BENCHMARK_MAIN();
