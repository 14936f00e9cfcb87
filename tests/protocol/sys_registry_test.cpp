// Every system parameter kind is registered as GET and SET under its wire
// name, and its envelope-only directions carry no content.
#include <gtest/gtest.h>

#include <string>

#include "codec_test_util.h"

namespace {

using namespace sys_codec;

class SysRegistry : public SysCodec {};

struct Kind {
  int id;
  const char* name;  // wire name without the set prefix, as it travels
};

// The system parameter kinds, names cut as the wire carries them.
const Kind kSystemKinds[] = {
    {1, "NET_DEV_PARAM_VERSION"},       {2, "NET_DEV_PARAM_BASECFG"},
    {3, "NET_DEV_PARAM_TIME"},          {4, "NET_DEV_PARAM_NET"},
    {5, "NET_DEV_PARAM_SERVICECFG"},    {6, "NET_DEV_PARAM_USER_QUERY"},
    {7, "NET_DEV_PARAM_MODIFY_USER_C"}, {8, "NET_DEV_PARAM_USER_ADD"},
    {9, "NET_DEV_PARAM_USER_DEL"},      {36, "NET_DEV_PARAM_WIFI_APSET"},
    {37, "NET_DEV_PARAM_WIFICFG"},      {38, "NET_DEV_PARAM_PPPOECFG"},
    {39, "NET_DEV_PARAM_PPPCFG"},       {40, "NET_DEV_PARAM_DIALPARAM"},
    {41, "NET_DEV_PARAM_NTPCFG"},       {42, "NET_DEV_PARAM_FTPUPLOAD_CFG"},
    {43, "NET_DEV_PARAM_SMTP_CFG"},     {44, "NET_DEV_PARAM_UPNP_CFG"},
    {45, "NET_DEV_PARAM_DDNS_CFG"},     {47, "NET_DEV_PARAM_ALARMHOST_CFG"},
    {48, "NET_DEV_PARAM_CMS_CFG"},      {49, "NET_DEV_PARAM_GB28181_CFG"},
    {57, "NET_DEV_PARAM_SPORT_CFG"},    {58, "NET_DEV_PARAM_POWER_CFG"},
    {61, "NET_DEV_PARAM_ONVIF_CFG"},    {62, "NET_DEV_PARAM_ACTIVE_REPORT"},
    {64, "NET_DEV_PARAM_AUTO_REBOOT_C"}, {65, "NET_DEV_PARAM_SIP_B_CFG"},
};

TEST_F(SysRegistry, EverySystemKindAsGetAndSet) {
  EXPECT_EQ(std::size(kSystemKinds), 28u);
  for (const Kind& k : kSystemKinds) {
    for (int gset : {PT_GSET_GET, PT_GSET_SET}) {
      const std::string wire = std::string(gset == PT_GSET_GET ? "GET_" : "SET_") + k.name;
      SCOPED_TRACE(wire);
      const RegistryEntry* by_id = pt_registry_find_id(k.id, gset);
      ASSERT_NE(by_id, nullptr);
      EXPECT_EQ(std::string(by_id->name), wire);
      EXPECT_LE(wire.size(), 31u);
      EXPECT_EQ(pt_registry_find_name(wire.c_str()), by_id);
    }
    EXPECT_EQ(pt_registry_find_id(k.id, PT_GSET_POST), nullptr);
  }
}

// A GET request and a SET answer are the envelope alone: the content a record
// carries is not written, and decoding attaches none.
TEST_F(SysRegistry, EnvelopeOnlyDirections) {
  unsigned char junk[4096];
  for (size_t i = 0; i < sizeof junk; i++) junk[i] = static_cast<unsigned char>(i * 7 + 1);
  for (const Kind& k : kSystemKinds) {
    SCOPED_TRACE(k.name);
    const std::string get_req = pack(k.id, PT_GSET_GET, 0, junk, sizeof junk);
    EXPECT_EQ(get_req, std::string(kHead) + "Name=\"GET_" + k.name +
                           "\" Type=\"REQ\"><Content></Content></Message>\n");
    const std::string set_rsp = pack(k.id, PT_GSET_SET, 1, junk, sizeof junk);
    EXPECT_EQ(set_rsp, std::string(kHead) + "Name=\"SET_" + k.name +
                           "\" Type=\"RES\" Err=\"0\"><Content></Content></Message>\n");
    for (const std::string& text : {get_req, set_rsp}) {
      int result = 99;
      MessageRecord* r = pt_unpack_message(text.c_str(), &result);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(result, 0);
      EXPECT_EQ(r->id, k.id);
      EXPECT_EQ(r->content, nullptr);
      EXPECT_EQ(r->content_size, 0u);
      pt_free_message(r);
    }
  }
}

}  // namespace
