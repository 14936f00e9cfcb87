// The search library against simulated devices across a veth pair, over
// both transports and in both search modes.
#include "net_fixture.h"

#include "compat/adapters.h"
#include "sim/search_records.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <unistd.h>

using namespace searchtest;
using namespace std::chrono_literals;
namespace ss = sim::search;

namespace {

// Each test runs four times, for every transport and mode pair listed at the instantiation at the
// bottom.
class SearchNet : public NetBase, public ::testing::WithParamInterface<NetParam> {
 protected:
  Transport transport() const { return GetParam().transport; }
  int mode() const { return GetParam().mode; }
};

// Copies the simulator's log of received requests, filtered by message id, so later traffic cannot
// change the result.
std::vector<ss::SeenRequest> seen_of(const ss::SearchSim& sim, uint32_t msg_id) {
  std::vector<ss::SeenRequest> out;
  for (auto& s : sim.seen())
    if (s.wire.msg_id == msg_id) out.push_back(s);
  return out;
}

// Distinct source ids, so repeated answers from one device count once.
std::set<std::string> sources(const std::vector<Answer>& answers) {
  std::set<std::string> s;
  for (const auto& a : answers) s.insert(a.src_id);
  return s;
}

// Polls `pred` until it holds; false after `timeout`.
template <typename Pred>
bool wait_for(Pred pred, std::chrono::milliseconds timeout) {
  // The predicate is tested before the deadline, so one that already holds returns true at once;
  // otherwise it is polled every millisecond.
  auto end = Clock::now() + timeout;
  while (!pred()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Lets answers that are still under way arrive.
void settle() { std::this_thread::sleep_for(300ms); }

}  // namespace

TEST_P(SearchNet, StandingSearchFindsThreeDevices) {
  auto devices = numbered(3);
  start_sim(devices);
  start_lib(transport(), mode());
  Collector& c = collector();
  sadp_cb_t cb = c.cb();
  sadp_req_t* q = sadp_query(SADP_MSG_ID_DEV_INFO, &cb);
  ASSERT_NE(q, nullptr);
  // A standing search is resent and the same device may answer more than once, so distinct sources
  // are counted rather than answers.
  ASSERT_TRUE(c.wait(3s, [](const std::vector<Answer>& a) { return sources(a).size() >= 3; }));
  auto answers = c.snapshot();
  for (const auto& a : answers) {
    EXPECT_EQ(a.msg_id, 1u);
    EXPECT_EQ(a.status, 0);
    bool known = false;
    for (const auto& d : devices) {
      if (a.src_id == d.id.device_id) {
        known = true;
        EXPECT_EQ(a.payload, std::vector<uint8_t>(d.info.begin(), d.info.end()));
      }
    }
    EXPECT_TRUE(known) << a.src_id;
  }
  EXPECT_EQ(sources(answers).size(), 3u);

  // What went out on the wire.
  auto seen = seen_of(*sim_, 1);
  ASSERT_FALSE(seen.empty());
  const auto& s = seen.front();
  EXPECT_EQ(s.transport, transport());
  EXPECT_EQ(s.mode, mode());
  EXPECT_EQ(s.wire.type, 2);
  EXPECT_EQ(s.wire.dir, 1);
  EXPECT_EQ(s.wire.version, 0);
  // Request numbers start at 2 after each start of the library, as
  // DeviceSearchIsResentUnderItsNumberOthersOnce shows.
  EXPECT_EQ(s.wire.req_no, 2u);
  EXPECT_EQ(s.wire.dst_id, "sadp_dst_all_device");
  EXPECT_EQ(s.bytes.size(), 200u);
  std::string adapter_id = vuri_zer_test::adapter_id(0);
  EXPECT_EQ(s.wire.src_id, adapter_id);
  EXPECT_NE(adapter_id.find("#v1"), std::string::npos);
  if (transport() == Transport::Udp) {
    // The port field is 23887 in mode 1 and 23888 in mode 0 over UDP, and 0 in raw frames.
    EXPECT_EQ(s.wire.port, mode() == 1 ? 23887 : 23888);
  } else {
    EXPECT_EQ(s.wire.port, 0);
    // The frame's source address is the one written in the adapter id.
    char mac[24];
    std::snprintf(mac, sizeof(mac), "#%02X:%02X:%02X:%02X:%02X:%02X#", s.src_mac[0], s.src_mac[1], s.src_mac[2],
                  s.src_mac[3], s.src_mac[4], s.src_mac[5]);
    // rfind(mac, 0) == 0 tests that the adapter id starts with "#MAC#", the frame's source address
    // in upper case.
    EXPECT_EQ(adapter_id.rfind(mac, 0), 0u) << adapter_id << " vs " << mac;
  }
  EXPECT_EQ(sadp_query_close(q), 0);
  // Closing twice, or closing null, returns -1 instead of failing harder.
  EXPECT_EQ(sadp_query_close(q), -1);  // already closed
  EXPECT_EQ(sadp_query_close(nullptr), -1);
}

TEST_P(SearchNet, DeviceSearchIsResentUnderItsNumberOthersOnce) {
  start_sim(numbered(1));
  start_lib(transport(), mode());
  Collector& c1 = collector();
  Collector& c6 = collector();
  sadp_cb_t cb1 = c1.cb(), cb6 = c6.cb();
  ASSERT_NE(sadp_query(SADP_MSG_ID_DEV_INFO, &cb1), nullptr);
  ASSERT_NE(sadp_query(J_MB_SysStatus_Id, &cb6), nullptr);
  // At least four timer periods; never more sends than periods have passed
  // (a loaded machine only makes them fewer). The period is printed.
  auto t0 = Clock::now();
  // The device-information search is resent every timer period, 1000 / kScale = 100 ms here.
  ASSERT_TRUE(wait_for([&] { return seen_of(*sim_, 1).size() >= 4; }, 10s));
  auto ones = seen_of(*sim_, 1);
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
  // Allows one send per elapsed period plus two for the first send and a period boundary; for
  // example, after 450 ms at most 4 + 2 = 6 sends.
  EXPECT_LE(ones.size(), size_t(waited.count() / (1000 / kScale)) + 2);
  for (const auto& s : ones) EXPECT_EQ(s.wire.req_no, 2u);
  // The mean gap is the span from the first to the last send divided by the gaps between them; at
  // least four sends were seen, so the divisor is at least 3.
  auto mean = std::chrono::duration_cast<std::chrono::milliseconds>(ones.back().at - ones.front().at) /
              int(ones.size() - 1);
  std::printf("search: device search resent every %lld ms on average (period %u ms)\n",
              static_cast<long long>(mean.count()), 1000 / kScale);
  auto sixes = seen_of(*sim_, 6);
  ASSERT_EQ(sixes.size(), 1u);
  // The status query is sent only once and takes the next number, 3, after the search's 2.
  EXPECT_EQ(sixes[0].wire.req_no, 3u);
  EXPECT_EQ(c6.snapshot().size(), 1u);
  EXPECT_GE(c1.snapshot().size(), 1u);

  // The numbering starts again with each start of the library.
  ASSERT_EQ(sadp_cu_uninit(), 0);
  sim_->clear_seen();
  start_lib(transport(), mode());
  ASSERT_NE(sadp_query(J_MB_SysStatus_Id, &cb6), nullptr);
  // c6 already holds the answer from before the restart, so two answers means the new one arrived.
  ASSERT_TRUE(c6.wait(2s, [](const std::vector<Answer>& a) { return a.size() >= 2; }));
  auto again = seen_of(*sim_, 6);
  ASSERT_EQ(again.size(), 1u);
  // After the restart, the status query is the first request and gets 2 again.
  EXPECT_EQ(again[0].wire.req_no, 2u);
}

TEST_P(SearchNet, RepeatedAnswerReachesOnceTwinDevicesBoth) {
  auto devices = numbered(3);
  // Device 1 sends every answer twice. Devices 2 and 3 send identical records from different ids.
  devices[0].scenario.duplicate = true;
  // Devices 2 and 3 answer with the very same record.
  devices[2].p2p = devices[1].p2p;
  devices[2].info = devices[1].info;
  start_sim(devices);
  start_lib(transport(), mode());
  Collector& c = collector();
  sadp_cb_t cb = c.cb();
  ASSERT_NE(sadp_query(SADP_MSG_ID_P2P_CFG, &cb), nullptr);
  ASSERT_TRUE(c.wait(2s, [](const std::vector<Answer>& a) { return a.size() >= 3; }));
  // Lets a second copy of the duplicate arrive, if it was going to, before answers are counted.
  settle();
  auto answers = c.snapshot();
  // Four answers sent, three delivered: the copy from the same device is dropped, but equal
  // records from two different devices both arrive.
  EXPECT_EQ(sim_->answers_sent(), 4u);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(sources(answers).size(), 3u);
  EXPECT_EQ(answers[1].payload, answers[2].payload);
}

TEST_P(SearchNet, OneDeviceQueryAnswersOnceOrExpires) {
  auto devices = numbered(3);
  devices[0].scenario.silent = true;
  start_sim(devices);
  start_lib(transport(), mode());

  Collector& answered = collector();
  sadp_cb_t cb = answered.cb();
  // sadp_query_dev returns 0 on success, not a handle.
  ASSERT_EQ(sadp_query_dev(devices[1].id.device_id.c_str(), SADP_MSG_ID_P2P_CFG, &cb), 0);
  ASSERT_TRUE(answered.wait(2s, [](const std::vector<Answer>& a) { return !a.empty(); }));

  Collector& expired = collector();
  sadp_cb_t cb2 = expired.cb();
  auto t0 = Clock::now();
  ASSERT_EQ(sadp_query_dev(devices[0].id.device_id.c_str(), SADP_MSG_ID_P2P_CFG, &cb2), 0);
  ASSERT_TRUE(expired.wait(10s, [](const std::vector<Answer>& a) { return !a.empty(); }));
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(expired.snapshot()[0].at - t0);
  // Three library seconds, plus about one timer period and the rounding to
  // whole seconds; the upper bound only catches a query that never expires.
  std::printf("search: one-device query expired after %lld ms (3 s at time scale %u)\n",
              static_cast<long long>(elapsed.count()), kScale);
  // Three library seconds is 300 ms at kScale 10; 20 ms of slack covers timer rounding.
  EXPECT_GE(elapsed.count(), 3000 / int(kScale) - 20);
  EXPECT_LE(elapsed.count(), 8000);
  settle();
  auto a = answered.snapshot();
  ASSERT_EQ(a.size(), 1u);  // answered once, no expiry afterwards
  EXPECT_EQ(a[0].status, 0);
  EXPECT_EQ(a[0].src_id, devices[1].id.device_id);
  EXPECT_EQ(a[0].payload, std::vector<uint8_t>(devices[1].p2p.begin(), devices[1].p2p.end()));
  auto e = expired.snapshot();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].msg_id, SADP_MSG_ID_P2P_CFG);
  // An expiry reaches the callback as status 1 with a null payload and an empty source id.
  EXPECT_EQ(e[0].status, 1);
  EXPECT_TRUE(e[0].null_payload);
  EXPECT_TRUE(e[0].payload.empty());
  EXPECT_EQ(e[0].src_id, "");
  // Only the device asked answered.
  EXPECT_EQ(seen_of(*sim_, SADP_MSG_ID_P2P_CFG).size(), 2u);
  EXPECT_EQ(sim_->answers_sent(), 1u);
}

TEST_P(SearchNet, LateAnswerIsDropped) {
  auto devices = numbered(1);
  // 1200 ms real, twelve library seconds, long after the three-second expiry.
  devices[0].scenario.late_ms = 12000 / kScale;
  start_sim(devices);
  start_lib(transport(), mode());
  Collector& c = collector();
  sadp_cb_t cb = c.cb();
  ASSERT_EQ(sadp_query_dev(devices[0].id.device_id.c_str(), J_MB_ManufCfg_Id, &cb), 0);
  ASSERT_TRUE(c.wait(3s, [](const std::vector<Answer>& a) { return !a.empty(); }));
  auto deadline = Clock::now() + 3s;
  while (sim_->answers_sent() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(sim_->answers_sent(), 1u);
  settle();
  auto a = c.snapshot();
  ASSERT_EQ(a.size(), 1u);
  // The only callback is the expiry; the answer that came after it was thrown away.
  EXPECT_EQ(a[0].status, 1);
}

TEST_P(SearchNet, WaitingRequestReturnsAfterItsTimeout) {
  auto devices = numbered(1);
  devices[0].scenario.silent = true;
  start_sim(devices);
  start_lib(transport(), mode());
  const uint8_t dhcp[4] = {0x00, 0x00, 0x01, 0x00};
  int outcome = -1;
  int32_t status = -1;
  auto t0 = Clock::now();
  // Arguments after the password: payload length 4, wait flag 1, then the outcome and the device's
  // status. The 1 right after the payload is the time-out in library seconds, 100 ms real here.
  ASSERT_EQ(sadp_request_ex(dhcp, 1, SADP_MSG_ID_DHCP, devices[0].id.device_id.c_str(), "admin", "sim-pass-7", 4, 1,
                            &outcome, &status),
            0);
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
  EXPECT_EQ(outcome, SADP_OUTCOME_TIMEOUT);
  std::printf("search: waiting request returned after %lld ms (1 s at time scale %u)\n",
              static_cast<long long>(elapsed.count()), kScale);
  // One library second at kScale 10 is 100 ms; 20 ms is slack for rounding.
  EXPECT_GE(elapsed.count(), 1000 / int(kScale) - 20);
  EXPECT_LE(elapsed.count(), 8000);  // a hang, not a slow return
  // The plain form reports 0 after a time-out as well.
  EXPECT_EQ(sadp_request(dhcp, 0, SADP_MSG_ID_DHCP, devices[0].id.device_id.c_str(), "admin", "sim-pass-7", 4, 1), 0);

  // The device got the request in the clear after undoing the scramble...
  auto reqs = sim_->data_requests(0);
  // One record per call, in the order sent.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].msg_id, 5u);
  EXPECT_EQ(reqs[0].user, "admin");
  EXPECT_EQ(reqs[0].password, "sim-pass-7");
  EXPECT_EQ(reqs[0].payload, std::vector<uint8_t>(dhcp, dhcp + 4));
  // ...while on the wire the texts and the payload were scrambled.
  auto seen = seen_of(*sim_, 5);
  ASSERT_FALSE(seen.empty());
  const auto& b = seen[0].bytes;
  ASSERT_EQ(b.size(), 204u);
  const uint8_t m = SADP_SCRAMBLE_MASK;
  EXPECT_EQ(seen[0].wire.version, 1);
  EXPECT_EQ(seen[0].wire.type, 1);
  EXPECT_EQ(b[148], uint8_t('a' ^ m));
  // Byte 180 starts the password field; 's' is the first letter of "sim-pass-7".
  EXPECT_EQ(b[180], uint8_t('s' ^ m));
  EXPECT_EQ(b[202], uint8_t(0x01 ^ m));
}

TEST_P(SearchNet, DataRequestsChangeTheDevice) {
  auto devices = numbered(3);
  devices[1].id.use_block3 = true;
  // The identity changed after make_device, so the records are rebuilt to match it before the
  // simulator starts.
  devices[1].build_records();
  devices[2].scenario.status = 7;
  start_sim(devices);
  start_lib(transport(), mode());
  // Sends with a 15-second time-out and waits; returns the outcome and writes the device's status
  // through the pointer.
  auto request = [](const ss::Device& d, uint32_t id, const std::vector<uint8_t>& payload, const char* password,
                    int32_t* status) {
    int outcome = -1;
    EXPECT_EQ(sadp_request_ex(payload.data(), 15, id, d.id.device_id.c_str(), "admin", password,
                              uint32_t(payload.size()), 1, &outcome, status),
              0);
    return outcome;
  };
  int32_t status = -1;

  // New address in the block each device uses.
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> np(ss::kNetParamsSize, 0);
    bool b3 = devices[i].id.use_block3;
    size_t block = b3 ? ss::kNpBlock3 : ss::kNpBlock1;
    // The flag's last byte, as byte 811 in DeviceAppliesDataRequests.
    if (b3) np[ss::kNpBlock3Flag + 3] = 1;
    ss::NetBlock nb;
    nb.ipv4 = "198.51.100." + std::to_string(160 + i);
    nb.netmask = "255.255.255.0";
    nb.gateway = "198.51.100.1";
    ss::write_net_block(&np[block], nb);
    EXPECT_EQ(request(devices[i], SADP_MSG_ID_NET_PARAM, np, "sim-pass-7", &status), SADP_OUTCOME_ANSWERED);
    EXPECT_EQ(sim_->device(size_t(i)).current_net().ipv4, nb.ipv4);
  }
  // Setting block 3 also marks the device-information record as using block 3, with the block-1
  // address left empty.
  EXPECT_EQ(ss::rd32(sim_->device(1).info.data() + ss::kInfoBlock3Flag), 1u);
  EXPECT_EQ(sim_->device(1).info[ss::kInfoBlock1], 0);

  EXPECT_EQ(request(devices[0], SADP_MSG_ID_DHCP, {0, 0, 1, 0}, "sim-pass-7", &status), SADP_OUTCOME_ANSWERED);
  EXPECT_EQ(sim_->device(0).current_net().dhcp, 1);

  auto crop = ss::write_crop(ss::Crop{1, 64, 48, 1792, 984});
  EXPECT_EQ(request(devices[0], SADP_MSG_ID_CROP, {crop.begin(), crop.end()}, "sim-pass-7", &status),
            SADP_OUTCOME_ANSWERED);
  EXPECT_EQ(sim_->device(0).crop.width, 1792);
  EXPECT_EQ(sim_->device(0).crop.enabled, 1);

  std::vector<uint8_t> manuf(ss::kManufSize, 0x11);
  EXPECT_EQ(request(devices[1], J_MB_ManufCfg_Id, manuf, "sim-pass-7", &status), SADP_OUTCOME_ANSWERED);
  // A full-size manufacturing record is accepted, up to its last byte.
  EXPECT_EQ(sim_->device(1).manuf[831], 0x11);

  // A wrong password is refused with a status and changes nothing.
  auto before = sim_->device(0).current_net();
  EXPECT_EQ(request(devices[0], SADP_MSG_ID_DHCP, {0, 0, 0, 0}, "wrong", &status), SADP_OUTCOME_REFUSED);
  // The simulator refuses a wrong password with status 3.
  EXPECT_EQ(status, 3);
  auto crop2 = ss::write_crop(ss::Crop{0, 1, 2, 3, 4});
  EXPECT_EQ(request(devices[0], SADP_MSG_ID_CROP, {crop2.begin(), crop2.end()}, "wrong", &status),
            SADP_OUTCOME_REFUSED);
  EXPECT_EQ(sim_->device(0).crop.width, 1792);
  EXPECT_EQ(sim_->device(0).current_net().ipv4, before.ipv4);
  auto reqs = sim_->data_requests(0);
  // Device 0 logged five requests: network parameters, DHCP, crop and the two with the wrong
  // password; only the last is checked as refused.
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_TRUE(reqs[4].refused);
  EXPECT_EQ(reqs[4].password, "wrong");

  // A device that answers with a non-zero status.
  EXPECT_EQ(request(devices[2], SADP_MSG_ID_DHCP, {0, 0, 1, 0}, "sim-pass-7", &status), SADP_OUTCOME_REFUSED);
  EXPECT_EQ(status, 7);
}

TEST_P(SearchNet, QueryAnswersOfEveryKind) {
  auto devices = numbered(2);
  // Device 2 answers with version-0 datagrams and the older 828-byte manufacturing record.
  devices[1].scenario.version0 = true;
  devices[1].scenario.manuf_828 = true;
  start_sim(devices);
  start_lib(transport(), mode());
  Collector& c4 = collector();
  Collector& c6 = collector();
  Collector& c7 = collector();
  sadp_cb_t cb4 = c4.cb(), cb6 = c6.cb(), cb7 = c7.cb();
  ASSERT_NE(sadp_query(J_MB_ManufCfg_Id, &cb4), nullptr);
  ASSERT_NE(sadp_query(J_MB_SysStatus_Id, &cb6), nullptr);
  ASSERT_NE(sadp_query(SADP_MSG_ID_P2P_CFG, &cb7), nullptr);
  auto two = [](const std::vector<Answer>& a) { return a.size() >= 2; };
  ASSERT_TRUE(c4.wait(2s, two));
  ASSERT_TRUE(c6.wait(2s, two));
  ASSERT_TRUE(c7.wait(2s, two));
  for (const auto& a : c4.snapshot()) {
    // Any source other than device 1's id is taken to be device 2.
    const auto& d = a.src_id == devices[0].id.device_id ? devices[0] : devices[1];
    // The payload must match the leading len bytes of the device's record, whichever size that
    // device sends.
    size_t len = d.scenario.manuf_828 ? ss::kManufOldSize : ss::kManufSize;
    EXPECT_EQ(a.payload, std::vector<uint8_t>(d.manuf.begin(), d.manuf.begin() + len)) << a.src_id;
  }
  for (const auto& a : c6.snapshot()) {
    const auto& d = a.src_id == devices[0].id.device_id ? devices[0] : devices[1];
    EXPECT_EQ(a.payload, std::vector<uint8_t>(d.status.begin(), d.status.end()));
    // The status record's first word is the run time, big-endian.
    EXPECT_EQ(ss::rd32(a.payload.data()), d.id.run_time_s);
  }
  for (const auto& a : c7.snapshot()) {
    const auto& d = a.src_id == devices[0].id.device_id ? devices[0] : devices[1];
    EXPECT_EQ(a.payload, std::vector<uint8_t>(d.p2p.begin(), d.p2p.end()));
  }
}

TEST_P(SearchNet, MalformedAndForeignAnswersAreDropped) {
  auto devices = numbered(3);
  // Device 1 sends answers whose length field does not match the datagram; they are dropped on
  // both transports.
  devices[0].scenario.wrong_length = true;
  // Raw frames that carry the adapter's own id as source are taken for the
  // adapter's own broadcast, captured back; UDP has no such check.
  bool raw = transport() == Transport::Raw;
  // Over raw frames, device 2 answers with the adapter's own id as its source and is dropped; over
  // UDP it is delivered, hence 1 or 2 answers below out of the 3 sent.
  devices[1].scenario.spoof_requester = raw;
  start_sim(devices);
  start_lib(transport(), mode());
  Collector& c = collector();
  sadp_cb_t cb = c.cb();
  testing::internal::CaptureStdout();
  ASSERT_NE(sadp_query(SADP_MSG_ID_P2P_CFG, &cb), nullptr);
  bool got = c.wait(2s, [](const std::vector<Answer>& a) { return !a.empty(); });
  settle();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(got);
  auto a = c.snapshot();
  ASSERT_EQ(a.size(), raw ? 1u : 2u);
  EXPECT_EQ(sources(a).count(devices[2].id.device_id), 1u);
  EXPECT_EQ(sources(a).count(devices[0].id.device_id), 0u);
  EXPECT_EQ(sim_->answers_sent(), 3u);
  if (transport() == Transport::Udp) {
    // 261 bytes received against 200 plus a length field of 60.
    EXPECT_NE(out.find("cu bad len msg 261 != 260!"), std::string::npos) << out;
  }
}

TEST_P(SearchNet, AnswerCallbackMayQueryTheDevice) {
  // As the device list does it: every device-information answer asks that one
  // device for its P2P record from within the callback.
  auto devices = numbered(3);
  start_sim(devices);
  start_lib(transport(), mode());
  struct Chain {
    Collector p2p;
    std::atomic<int> queries{0};
  } chain;
  auto on_info = [](void** user, sadp_rsp_t* rsp) -> int {
    auto* c = static_cast<Chain*>(*user);
    sadp_cb_t next{&c->p2p, &Collector::callback};
    // Every answer to a standing search triggers a one-device P2P query from inside the callback;
    // the call must return without blocking the library.
    if (rsp->payload != nullptr && sadp_query_dev(rsp->src_id, SADP_MSG_ID_P2P_CFG, &next) == 0) c->queries++;
    return 0;
  };
  sadp_cb_t cb{&chain, on_info};
  ASSERT_NE(sadp_query(SADP_MSG_ID_DEV_INFO, &cb), nullptr);
  ASSERT_TRUE(chain.p2p.wait(3s, [](const std::vector<Answer>& a) { return sources(a).size() >= 3; }));
  for (const auto& a : chain.p2p.snapshot()) {
    // The expiry callback for a chained query has status 1 and is skipped.
    if (a.status != 0) continue;  // a query may still expire while the search runs on
    bool match = false;
    for (const auto& d : devices)
      match = match || (a.src_id == d.id.device_id && a.payload == std::vector<uint8_t>(d.p2p.begin(), d.p2p.end()));
    EXPECT_TRUE(match) << a.src_id;
  }
  EXPECT_GE(chain.queries.load(), 3);
  // The callbacks point into chain, a local, so the library must stop before chain is destroyed.
  sadp_cu_uninit();  // before `chain` goes
}

INSTANTIATE_TEST_SUITE_P(Both, SearchNet,
                         ::testing::Values(NetParam{Transport::Udp, 0}, NetParam{Transport::Udp, 1},
                                           NetParam{Transport::Raw, 0}, NetParam{Transport::Raw, 1}),
                         param_name);

// ------------------------------------------------------------ raw frames by hand

class SearchNetRaw : public NetBase {};

TEST_F(SearchNetRaw, ShortAndWrappingFramesAreDropped) {
  start_sim(numbered(1));
  start_lib(Transport::Raw, 0);
  Collector& c = collector();
  sadp_cb_t cb = c.cb();
  // A search for id 9, which no simulated device answers: only hand-made
  // frames reach it.
  ASSERT_NE(sadp_query(9, &cb), nullptr);
  ss::Wire w;
  w.src_id = "HAND-0001#v1";
  w.dst_id = vuri_zer_test::adapter_id(0);
  w.msg_id = 9;
  w.req_no = 2;
  w.type = 2;
  w.dir = 2;
  w.version = 0;
  w.payload = {};
  auto dgram = ss::encode_wire(w);
  // A 16-byte frame header: broadcast destination, the simulator's MAC as source, 0x8888 at
  // 12..13, bytes 14..15 left at zero, then the datagram at 16.
  std::vector<uint8_t> frame(16 + dgram.size());
  std::memset(frame.data(), 0xFF, 6);
  std::memcpy(frame.data() + 6, sim_->mac(), 6);
  frame[12] = 0x88;
  frame[13] = 0x88;
  std::memcpy(frame.data() + 16, dgram.data(), dgram.size());
  ASSERT_EQ(frame.size(), 216u);

  // 215 bytes: too short for the headers.
  std::vector<uint8_t> short_frame(frame.begin(), frame.end() - 1);
  ASSERT_TRUE(sim_->send_raw_frame(0, short_frame));
  // A length field that would wrap 216 + length.
  std::vector<uint8_t> wrap = frame;
  // 216 + 0xFFFFFFF0 computed in 32 bits wraps to 200, which is below 216, so only a check that
  // does not wrap drops this frame.
  ss::be32(&wrap[16 + 196], 0xFFFFFFF0u);
  ASSERT_TRUE(sim_->send_raw_frame(0, wrap));
  // A length beyond the frame.
  std::vector<uint8_t> over = frame;
  // A length of 1 needs 217 bytes, one more than the frame holds.
  ss::be32(&over[16 + 196], 1);
  ASSERT_TRUE(sim_->send_raw_frame(0, over));
  settle();
  EXPECT_TRUE(c.snapshot().empty());

  // The well-formed frame, with trailing bytes, passes.
  std::vector<uint8_t> good = frame;
  // 44 trailing 0xEE bytes; the length field is still 0, so the payload comes through empty.
  good.resize(260, 0xEE);
  ASSERT_TRUE(sim_->send_raw_frame(0, good));
  ASSERT_TRUE(c.wait(2s, [](const std::vector<Answer>& a) { return !a.empty(); }));
  EXPECT_EQ(c.snapshot()[0].src_id, "HAND-0001#v1");
  EXPECT_TRUE(c.snapshot()[0].payload.empty());
}

// ------------------------------------------------------------ library life cycle

class SearchNetLib : public NetBase {};

TEST_F(SearchNetLib, FallsBackToUdpWhenRawOpensNoAdapter) {
  start_sim(numbered(2));
  // A library that loads but offers no capture function.
  vuri_zer_test::set_capture_library_names({"libc.so.6"});
  ASSERT_EQ(sadp_pcap_load(), 0);
  EXPECT_EQ(vuri_zer_test::transport(), 1);
  testing::internal::CaptureStdout();
  int rc = sadp_cu_init();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(vuri_zer_test::transport(), 2);
  EXPECT_NE(out.find("falls back to UDP multicast"), std::string::npos) << out;
  EXPECT_NE(out.find("sadp_cu_init success!"), std::string::npos) << out;
  Collector& c = collector();
  sadp_cb_t cb = c.cb();
  ASSERT_NE(sadp_query(SADP_MSG_ID_DEV_INFO, &cb), nullptr);
  ASSERT_TRUE(c.wait(3s, [](const std::vector<Answer>& a) { return sources(a).size() >= 2; }));
  for (const auto& s : sim_->seen()) EXPECT_EQ(s.transport, Transport::Udp);
}

TEST_F(SearchNetLib, StopWakesAWaitingRequest) {
  auto devices = numbered(1);
  devices[0].scenario.silent = true;
  start_sim(devices);
  start_lib(Transport::Udp, 0);
  std::atomic<int> outcome{-1};
  std::thread waiter([&] {
    int out = -1;
    // A 100-second time-out, ten seconds real at kScale 10, and status passed as null.
    sadp_request_ex("x", 100, SADP_MSG_ID_DHCP, devices[0].id.device_id.c_str(), "admin", "sim-pass-7", 1, 1, &out,
                    nullptr);
    outcome.store(out);
  });
  std::this_thread::sleep_for(200ms);
  // After 200 ms the call is still blocked, with nothing written to outcome.
  EXPECT_EQ(outcome.load(), -1);
  auto t0 = Clock::now();
  EXPECT_EQ(sadp_cu_uninit(), 0);
  waiter.join();
  EXPECT_EQ(outcome.load(), SADP_OUTCOME_STOPPED);
  // Well under the ten seconds of real time the time-out would take.
  EXPECT_LT(Clock::now() - t0, 10s);  // woken, not left to its 100 s time-out
}

TEST_F(SearchNetLib, StopWhileRequestsAreBeingMadeEndsEachOfThem) {
  // Requests made on other threads while the library stops: every call
  // returns, refused once the stop has begun, a waiting one as stopped, and
  // none touches the context being freed.
  auto devices = numbered(1);
  devices[0].scenario.silent = true;
  start_sim(devices);
  struct State {
    std::atomic<bool> go{false};
    std::atomic<int> running{0};
    // State is shared through shared_ptr so that threads detached after a hang keep it alive.
    std::atomic<int> sent{0};
    std::atomic<int> not_stopped{0};
  };
  const std::string dst = devices[0].id.device_id;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    start_lib(Transport::Udp, 0);
    auto st = std::make_shared<State>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      st->running++;
      // Thread 0 waits on each request (its time-out lies far beyond the
      // test, so only the stop ends it); the others fire and go on.
      int wait = t == 0 ? 1 : 0;
      threads.emplace_back([st, dst, wait] {
        while (!st->go.load()) std::this_thread::yield();
        int out = -1;
        // The loop runs until a call fails, which happens once the stop has begun; each call that
        // returned 0 counts as sent.
        while (sadp_request_ex("x", 1000, SADP_MSG_ID_DHCP, dst.c_str(), "admin", "sim-pass-7", 1, wait, &out,
                               nullptr) == 0) {
          st->sent++;
          if (wait != 0 && out != SADP_OUTCOME_STOPPED) st->not_stopped++;
        }
        st->running--;
      });
    }
    st->go.store(true);
    // At least 20 requests are in flight before the stop, so it lands in the middle of traffic.
    ASSERT_TRUE(wait_for([&] { return st->sent.load() >= 20; }, 3s));
    EXPECT_EQ(sadp_cu_uninit(), 0);
    bool ended = wait_for([&] { return st->running.load() == 0; }, 5s);
    if (!ended) {
      // Joining a thread that is stuck would hang the test, so they are detached.
      for (auto& t : threads) t.detach();  // stuck for good; `st` stays theirs
      FAIL() << st->running.load() << " request thread(s) still in the library after the stop";
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(st->not_stopped.load(), 0);
  }
}

TEST_F(SearchNetLib, StartAndStopEdges) {
  start_sim(numbered(1));
  // Before any start: stopping returns 0, while queries and requests fail with null or -1.
  EXPECT_EQ(sadp_cu_uninit(), 0);  // not started
  EXPECT_EQ(sadp_query(1, nullptr), nullptr);
  EXPECT_EQ(sadp_query_dev("x", 1, nullptr), -1);
  EXPECT_EQ(sadp_request(nullptr, 1, 5, "x", "u", "p", 0, 0), -1);

  // No adapter can be opened: the start fails and leaves nothing running.
  vuri_zer_test::set_adapter_filter({"kss-no-such-if"});
  testing::internal::CaptureStdout();
  EXPECT_EQ(sadp_cu_init(), -1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("opr_nic_each failed"), std::string::npos);
  EXPECT_NE(out.find("sadp_cu_init error!"), std::string::npos);
  EXPECT_EQ(sadp_query(1, nullptr), nullptr);

  vuri_zer_test::set_adapter_filter({net_->host_if});
  start_lib(Transport::Udp, 0);
  EXPECT_EQ(sadp_cu_init(), 0);  // already started: no second context
  EXPECT_EQ(vuri_zer_test::adapter_count(), 1);
  // Payloads beyond what the transport carries are refused.
  std::vector<uint8_t> big(65337);
  // 65336 = 65536 - 200 is the largest payload that fits in a UDP datagram with its header, the
  // same bound as in UdpLengthMustBeExact; one byte more is refused.
  EXPECT_EQ(sadp_request(big.data(), 1, 5, "KSSIM-0001#v1", "admin", "sim-pass-7", uint32_t(big.size()), 0), -1);
  EXPECT_EQ(sadp_request(big.data(), 1, 5, "KSSIM-0001#v1", "admin", "sim-pass-7", 65336, 0), 0);
  EXPECT_EQ(sadp_cu_uninit(), 0);
  // A second stop returns 0, just like a stop before any start.
  EXPECT_EQ(sadp_cu_uninit(), 0);
}

TEST_F(SearchNetLib, AtMostTenAdaptersAreOpened) {
  // Twelve more links on the host side, each up (veth pairs within it).
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    // The process id in the name keeps parallel runs from creating links with the same name.
    std::string n = "ksm" + std::to_string(getpid() % 100000) + "x" + std::to_string(i);
    std::string peer = n + "p";
    const char* add[] = {"ip", "link", "add", n.c_str(), "type", "veth", "peer", "name", peer.c_str(), nullptr};
    const char* up[] = {"ip", "link", "set", n.c_str(), "up", nullptr};
    const char* up_peer[] = {"ip", "link", "set", peer.c_str(), "up", nullptr};
    ASSERT_EQ(sim::run_quiet(add), 0);
    names.push_back(n);
    ASSERT_EQ(sim::run_quiet(up), 0);
    ASSERT_EQ(sim::run_quiet(up_peer), 0);
  }
  // A veth pair is running only once the kernel has seen both ends up, a
  // moment later on a busy machine.
  ASSERT_TRUE(wait_for(
      [&] {
        std::vector<compat::Adapter> all;
        if (compat::list_adapters(all) != 0) return false;
        size_t running = 0;
        for (const auto& a : all)
          if (a.up && std::find(names.begin(), names.end(), a.name) != names.end()) ++running;
        return running == names.size();
      },
      10s));
  // Only the twelve new links pass the filter, so the count of ten below comes from the library's
  // own cap.
  vuri_zer_test::set_adapter_filter(names);
  testing::internal::CaptureStdout();
  int rc = sadp_pcap_load() == 0 ? sadp_cu_init() : -1;
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(vuri_zer_test::transport(), 1);
  EXPECT_EQ(vuri_zer_test::adapter_count(), 10);
  // Links 10 and 11, the last two in the list, are left out and logged.
  EXPECT_NE(out.find("too many adapters, " + names[10] + " left alone"), std::string::npos) << out;
  EXPECT_NE(out.find("too many adapters, " + names[11] + " left alone"), std::string::npos) << out;
  // Every adapter has its own id.
  std::set<std::string> ids;
  for (int i = 0; i < 10; ++i) ids.insert(vuri_zer_test::adapter_id(i));
  EXPECT_EQ(ids.size(), 10u);
  EXPECT_EQ(sadp_cu_uninit(), 0);
  for (const auto& n : names) {
    const char* del[] = {"ip", "link", "del", n.c_str(), nullptr};
    // Deleting one end of a veth pair removes both ends; any failure is ignored.
    sim::run_quiet(del);
  }
}
