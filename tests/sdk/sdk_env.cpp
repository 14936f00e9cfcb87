// The library is started once per process (its registry is process-wide and
// its threads are detached): one environment for the whole binary.
#include <gtest/gtest.h>

#include "sdk/vmx_net_api.h"
#include "sdk/vmx_test_seams.h"
#include "sdk_env.h"

sim::DnsResponder* g_dns = nullptr;

namespace {

class SdkEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    g_dns = new sim::DnsResponder();
    ASSERT_TRUE(g_dns->start());
    vmx_test_set_dns_server("127.0.0.1", g_dns->port());
    ASSERT_EQ(0, vmx_net_init());
  }
  void TearDown() override {
    vmx_net_uninit();
    g_dns->stop();
  }
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SdkEnv);

}  // namespace
