/*
 * Builds the test network once per suite and, before each test, moves the thread into the host
 * namespace, limits the library to the host-side link and speeds up its clock. TearDown stops the
 * library before the simulator and puts every setting back, restoring the namespace last.
 * start_sim runs the simulated devices in the device namespace; start_lib loads and starts the
 * library and checks which transport it took and that exactly one adapter was opened.
 */
#include "net_fixture.h"

namespace searchtest {

std::unique_ptr<sim::TestNetwork> NetBase::net_;
std::string NetBase::why_;

void NetBase::SetUpTestSuite() {
  // If creation fails, net_ stays null and why_ keeps the reason, which SetUp reports when it
  // skips each test.
  if (!net_) net_ = sim::TestNetwork::create(&why_);
}

void NetBase::TearDownTestSuite() { net_.reset(); }

void NetBase::SetUp() {
  // Tests are skipped rather than failed where the machine cannot make namespaces.
  if (!net_) GTEST_SKIP() << "network namespaces cannot be made here: " << why_;
  std::string err;
  prev_ns_ = sim::netns_enter(net_->host_ns, &err);
  ASSERT_GE(prev_ns_, 0) << err;
  vuri_zer_test::set_adapter_filter({net_->host_if});
  vuri_zer_test::set_time_scale(kScale);
  vuri_zer_test::set_capture_library_names({});
}

void NetBase::TearDown() {
  // The library is stopped first, so it no longer calls back into collectors or sends to a
  // simulator that is going away.
  sadp_cu_uninit();
  if (sim_) sim_->stop();
  sim_.reset();
  sadp_search_mode = 0;
  vuri_zer_test::set_time_scale(1);
  vuri_zer_test::set_adapter_filter({});
  vuri_zer_test::set_capture_library_names({});
  sim::netns_return(prev_ns_);
  prev_ns_ = -1;
}

void NetBase::start_sim(const std::vector<sim::search::Device>& devices) {
  sim::search::SearchSim::Options opt;
  opt.netns = net_->dev_ns;
  opt.ifname = net_->dev_if;
  opt.ipv4 = net_->dev_ip;
  sim_ = std::make_unique<sim::search::SearchSim>(opt);
  for (const auto& d : devices) sim_->add(d);
  std::string err;
  ASSERT_TRUE(sim_->start(&err)) << err;
}

void NetBase::start_lib(Transport t, int mode) {
  sadp_search_mode = mode;
  // UDP: a capture library that cannot be found, as on a machine without one.
  if (t == Transport::Udp) vuri_zer_test::set_capture_library_names({"libkestrune-no-such-capture.so"});
  ASSERT_EQ(sadp_pcap_load(), 0);
  ASSERT_EQ(sadp_cu_init(), 0);
  ASSERT_EQ(vuri_zer_test::transport(), t == Transport::Udp ? 2 : 1);
  ASSERT_EQ(vuri_zer_test::adapter_count(), 1);
}

std::vector<sim::search::Device> NetBase::numbered(unsigned n, unsigned first) {
  std::vector<sim::search::Device> out;
  for (unsigned i = first; i < first + n; ++i) out.push_back(sim::search::make_device(sim::search::numbered_identity(i)));
  return out;
}

}  // namespace searchtest
