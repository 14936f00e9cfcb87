// Every system parameter kind is registered as GET and SET under its wire
// name, and its envelope-only directions carry no content.
#include <gtest/gtest.h>
#include <mxml.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codec_test_util.h"
#include "protocol/device/sys_alarmhost_platform.h"
#include "protocol/device/sys_base.h"
#include "protocol/device/sys_ftp_mail.h"
#include "protocol/device/sys_network.h"
#include "protocol/device/sys_ntp.h"
#include "protocol/device/sys_onvif_report.h"
#include "protocol/device/sys_power.h"
#include "protocol/device/sys_pppoe.h"
#include "protocol/device/sys_upnp_ddns.h"
#include "protocol/device/sys_users.h"
#include "protocol/device/sys_wireless.h"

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

// The SET of the user-deleting parameter and the logout message are bound to
// one callback pair; the GET of the same id has a pair of its own.
TEST_F(SysRegistry, UserDelSetSharesItsPairWithLogout) {
  const RegistryEntry* set = pt_registry_find_id(9, PT_GSET_SET);
  const RegistryEntry* get = pt_registry_find_id(9, PT_GSET_GET);
  const RegistryEntry* logout = pt_registry_find_id(1001, PT_GSET_POST);
  ASSERT_TRUE(set && get && logout);
  EXPECT_EQ(set->encode, logout->encode);
  EXPECT_EQ(set->decode, logout->decode);
  EXPECT_NE(get->encode, set->encode);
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

// The named content encoder and decoder of every struct code the same text
// as the registry callbacks of its GET answer, and read it back the same way.
struct Marshallers {
  int id;
  size_t size;
  int (*encode)(EnvelopeHeader*, mxml_node_t*);
  int (*decode)(EnvelopeHeader*, mxml_node_t*);
};
#define PAIR(id, T, prefix) Marshallers{id, sizeof(T), prefix##_encode, prefix##_decode}

const Marshallers kMarshallers[] = {
    PAIR(1, NET_DEV_PARAM_VERSION_T, net_dev_param_version),
    PAIR(2, NET_DEV_PARAM_BASECFG_T, net_dev_param_basecfg),
    PAIR(3, NET_DEV_PARAM_TIME_T, net_dev_param_time),
    PAIR(4, NET_DEV_PARAM_NET_T, net_dev_param_net),
    PAIR(5, NET_DEV_PARAM_SERVICECFG_T, net_dev_param_servicecfg),
    PAIR(6, NET_DEV_PARAM_USER_QUERY_T, net_dev_param_user_query),
    PAIR(7, NET_DEV_PARAM_MODIFY_USER_CFG_T, net_dev_param_modify_user_cfg),
    PAIR(8, NET_DEV_PARAM_USER_ADD_T, net_dev_param_user_add),
    PAIR(9, NET_DEV_PARAM_USER_DEL_T, net_dev_param_user_del),
    PAIR(36, NET_DEV_PARAM_WIFI_APSET_T, net_dev_param_wifi_apset),
    PAIR(37, NET_DEV_PARAM_WIFICFG_T, net_dev_param_wificfg),
    PAIR(38, NET_DEV_PARAM_PPPOECFG_T, net_dev_param_pppoecfg),
    PAIR(39, NET_DEV_PARAM_PPPCFG_T, net_dev_param_pppcfg),
    PAIR(40, NET_DEV_PARAM_DIALPARAM_T, net_dev_param_dialparam),
    PAIR(41, NET_DEV_PARAM_NTPCFG_T, net_dev_param_ntpcfg),
    PAIR(42, NET_DEV_PARAM_FTPUPLOAD_CFG_T, net_dev_param_ftpupload_cfg),
    PAIR(43, NET_DEV_PARAM_SMTP_CFG_T, net_dev_param_smtp_cfg),
    PAIR(44, NET_DEV_PARAM_UPNP_CFG_T, net_dev_param_upnp_cfg),
    PAIR(45, NET_DEV_PARAM_DDNS_CFG_T, net_dev_param_ddns_cfg),
    PAIR(47, NET_DEV_PARAM_ALARMHOST_CFG_T, net_dev_param_alarmhost_cfg),
    PAIR(48, NET_DEV_PARAM_CMS_CFG_T, net_dev_param_cms_cfg),
    PAIR(49, NET_DEV_PARAM_GB28181_CFG_T, net_dev_param_gb28181_cfg),
    PAIR(57, NET_DEV_PARAM_SPORT_CFG_T, net_dev_param_sport_cfg),
    PAIR(58, NET_DEV_PARAM_POWER_CFG_T, net_dev_param_power_cfg),
    PAIR(61, NET_DEV_PARAM_ONVIF_CFG_T, net_dev_param_onvif_cfg),
    PAIR(62, NET_DEV_PARAM_ACTIVE_REPORT_CFG_T, net_dev_param_active_report_cfg),
    PAIR(64, NET_DEV_PARAM_AUTO_REBOOT_CFG_T, net_dev_param_auto_reboot_cfg),
    PAIR(65, NET_DEV_PARAM_SIP_B_CFG_T, net_dev_param_sip_b_cfg),
};
#undef PAIR

TEST_F(SysRegistry, NamedMarshallersMatchTheRegisteredKinds) {
  ASSERT_EQ(std::size(kMarshallers), std::size(kSystemKinds));
  for (const Marshallers& m : kMarshallers) {
    SCOPED_TRACE("id " + std::to_string(m.id));
    // Every byte '1': texts of ones up to their width, numbers of 0x31 bytes,
    // every list at its cap. Security 0x31313131 names no key layout.
    std::vector<unsigned char> body(m.size, '1');
    const std::string packed = pack(m.id, PT_GSET_GET, 1, body.data(), body.size());

    // The intermediate record: the header, then the struct (4-byte aligned).
    std::vector<uint32_t> rec((sizeof(EnvelopeHeader) + m.size + 3) / 4, 0);
    auto* hdr = reinterpret_cast<EnvelopeHeader*>(rec.data());
    std::strcpy(hdr->name, wire_name(m.id, PT_GSET_GET).c_str());
    hdr->is_response = 1;
    hdr->channel = -1;
    std::memcpy(hdr + 1, body.data(), body.size());
    mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
    ASSERT_EQ(m.encode(hdr, tree), 0);
    int len = 0;
    char* text = pt_save_xml_alloc(tree, &len);
    mxmlDelete(tree);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, static_cast<size_t>(len)), packed);
    std::free(text);

    std::vector<uint32_t> back(rec.size(), 0xffffffffu);
    mxml_node_t* parsed = mxmlLoadString(nullptr, packed.c_str(), MXML_OPAQUE_CALLBACK);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(m.decode(reinterpret_cast<EnvelopeHeader*>(back.data()), parsed), 0);
    mxmlDelete(parsed);
    int result = 99;
    MessageRecord* r = pt_unpack_message(packed.c_str(), &result);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->content_size, m.size);
    EXPECT_EQ(std::memcmp(reinterpret_cast<EnvelopeHeader*>(back.data()) + 1, r->content, m.size), 0);
    pt_free_message(r);
  }
}

}  // namespace
