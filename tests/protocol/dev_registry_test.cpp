// The device message kinds in the registry: ids, wire names as they travel,
// the set, and the callback pairs that several kinds share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "codec_test_util.h"
#include "protocol/core/codec.h"
#include "protocol/device/dev_decoder.h"
#include "protocol/device/dev_ptz.h"
#include "protocol/device/dev_session.h"
#include "protocol/device/sys_base.h"

using namespace devtest;

namespace {

// An id and the name expected in the Name attribute. Some names stop at 31 characters, as 1017's
// does.
struct Kind {
  int id;
  const char* wire;
};

const Kind kKinds[] = {
    {1000, "POST_NET_DEV_MSG_LOGIN"},           {1001, "POST_NET_DEV_MSG_LOGOUT"},
    {1002, "POST_NET_DEV_MSG_CAPABILITIES"},    {1003, "POST_NET_DEV_MSG_ALARMSUBSCRIBE"},
    {1004, "POST_NET_DEV_MSG_PTZ_CONTROL"},     {1005, "POST_NET_DEV_MSG_MANUL_SNAPPIC"},
    {1006, "POST_NET_DEV_MSG_RECORD_QUERY"},    {1007, "POST_NET_DEV_MSG_PIC_QUERY"},
    {1008, "POST_NET_DEV_MSG_LOG_QUERY"},       {1009, "POST_NET_DEV_MSG_DEV_CONTROL"},
    {1010, "POST_NET_DEV_MSG_DEV_STATE"},       {1011, "POST_NET_DEV_MSG_FORMATDISK"},
    {1012, "POST_NET_DEV_MSG_ALARMSUBMIT"},     {1013, "POST_NET_DEV_MSG_MEDIA_URL"},
    {1014, "POST_NET_DEV_MSG_KEEPALIVE"},       {1015, "POST_NET_DEV_MSG_NVR_DEVLIST"},
    {1016, "POST_NET_DEV_MSG_DELETE_FILE"},     {1017, "POST_NET_DEV_MSG_RECORD_QUERY_V"},
    {1080, "POST_NET_DEV_MSG_DEC_DIVMODE_QU"},  {1081, "POST_NET_DEV_MSG_DEC_SCREEN_STA"},
    {1082, "POST_NET_DEV_MSG_DEC_SCREEN_SET"},  {1083, "POST_NET_DEV_MSG_DEC_SCREEN_ENT"},
    {1084, "POST_NET_DEV_MSG_DEC_SCREEN_EXI"},  {1085, "POST_NET_DEV_MSG_DEC_TVW_PLAY"},
    {1086, "POST_NET_DEV_MSG_DEC_DIV_CLEAR"},   {1087, "POST_NET_DEV_MSG_DEC_BIND_SET"},
    {1088, "POST_NET_DEV_MSG_DEC_BIND_STATE"},  {1100, "POST_NET_DEV_MSG_PF_REGISTER"},
    {1101, "POST_NET_DEV_MSG_PF_GETMDS"},       {1102, "POST_NET_DEV_MSG_PF_KEEPALIVE"},
    {1103, "POST_NET_DEV_MSG_PF_MDSUPDATE"},
};

TEST(DevRegistry, EveryDeviceKindUnderItsWireName) {
  // These tests use plain TEST rather than a fixture, so registration is requested here before any
  // lookup.
  registered();
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.id);
    // Each kind lives in the POST set only. It is found by id there, found by name as the same
    // entry, and absent from GET and SET.
    const RegistryEntry* e = pt_registry_find_id(k.id, PT_GSET_POST);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, k.wire);
    EXPECT_EQ(pt_registry_find_name(k.wire), e);
    EXPECT_EQ(pt_registry_find_id(k.id, PT_GSET_GET), nullptr);
    EXPECT_EQ(pt_registry_find_id(k.id, PT_GSET_SET), nullptr);
  }
  // Shared pairs.
  const RegistryEntry* enter = pt_registry_find_id(1083, PT_GSET_POST);
  for (int id : {1084, 1086}) {
    const RegistryEntry* e = pt_registry_find_id(id, PT_GSET_POST);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->encode, enter->encode);
    EXPECT_EQ(e->decode, enter->decode);
  }
  // The uncut name of 1017 is cut before the lookup, so it still finds it.
  Record r = unpack(message("POST_NET_DEV_MSG_RECORD_QUERY_V2", false, "<Content></Content>"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, 1017);
}

// The named marshallers code an intermediate record: the envelope header
// directly followed by the content struct.
template <typename T>
struct Intermediate {
  // Header first. The marshallers take a header pointer and reach the content placed right after
  // it.
  EnvelopeHeader hdr;
  T body;
};
// Checks that no padding separates the header from the content for this struct.
static_assert(offsetof(Intermediate<NET_DEV_MSG_MEDIA_URL_T>, body) == sizeof(EnvelopeHeader));

TEST(DevRegistry, NamedMarshallersCodeTheIntermediateRecord) {
  auto rec = std::make_unique<Intermediate<NET_DEV_MSG_MEDIA_URL_T>>();
  // Zeroes the padding too, so the memcmp of bodies below sees only set values and zeros.
  std::memset(static_cast<void*>(rec.get()), 0, sizeof *rec);
  std::strcpy(rec->hdr.name, "POST_NET_DEV_MSG_MEDIA_URL");
  rec->hdr.is_response = 1;
  rec->hdr.channel = 2;
  rec->body.MediaType = 4;
  std::strcpy(rec->body.Url, "rtsp://192.0.2.1/");
  // An element named as the XML declaration acts as the root, so the saved text starts like the
  // packer's messages.
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  ASSERT_EQ(net_dev_msg_media_url_encode(&rec->hdr, tree), 0);
  int len = 0;
  // The saved text comes with its length. It is copied into s and then released with std::free.
  char* text = pt_save_xml_alloc(tree, &len);
  mxmlDelete(tree);
  ASSERT_NE(text, nullptr);
  const std::string s(text, static_cast<size_t>(len));
  std::free(text);
  // The header's channel is written as Channel ahead of Content. The unset StreamType appears as
  // 0.
  EXPECT_NE(s.find("<Channel>2</Channel><Content><StreamType>0</StreamType><MediaType>4</MediaType>"),
            std::string::npos);

  auto back = std::make_unique<Intermediate<NET_DEV_MSG_MEDIA_URL_T>>();
  // MXML_OPAQUE_CALLBACK loads element text as whole strings, so values containing spaces stay
  // intact.
  mxml_node_t* parsed = mxmlLoadString(nullptr, s.c_str(), MXML_OPAQUE_CALLBACK);
  ASSERT_NE(parsed, nullptr);
  // The decoder fills header fields from the text too: channel 2 and is_response 1 come back.
  EXPECT_EQ(net_dev_msg_media_url_decode(&back->hdr, parsed), 0);
  mxmlDelete(parsed);
  EXPECT_EQ(back->hdr.channel, 2);
  EXPECT_EQ(back->hdr.is_response, 1);
  EXPECT_EQ(std::memcmp(&back->body, &rec->body, sizeof back->body), 0);

  // A request marshaller of a shared struct.
  auto ef = std::make_unique<Intermediate<NET_DEV_MSG_DEC_SCREEN_ENTERFULL_T>>();
  std::memset(static_cast<void*>(ef.get()), 0, sizeof *ef);
  // Only the Content part is checked below, so the name and channel set here do not affect that
  // expectation.
  std::strcpy(ef->hdr.name, "X");
  ef->hdr.channel = -1;
  ef->body.DivNo = 3;
  tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  ASSERT_EQ(net_dev_msg_dec_screen_enterfull_req_encode(&ef->hdr, tree), 0);
  text = pt_save_xml_alloc(tree, &len);
  mxmlDelete(tree);
  ASSERT_NE(text, nullptr);
  // DispChann is never set and is written as 0 from the zeroed record.
  EXPECT_NE(std::string(text).find("<Content><DivNo>3</DivNo><DispChann>0</DispChann></Content>"), std::string::npos);
  std::free(text);
}

// The session messages' own marshallers: the login request with its User
// group, the user record under UserInfo and the time under TimeEx.
template <typename T>
std::string encode_with(int (*enc)(EnvelopeHeader*, mxml_node_t*), Intermediate<T>& rec) {
  // Encodes onto a declaration root, saves to text and frees the tree. Returns an empty string
  // when saving yields nothing.
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  EXPECT_EQ(enc(&rec.hdr, tree), 0);
  int len = 0;
  char* text = pt_save_xml_alloc(tree, &len);
  mxmlDelete(tree);
  if (!text) return std::string();
  std::string s(text, static_cast<size_t>(len));
  std::free(text);
  return s;
}

template <typename T>
void decode_with(int (*dec)(EnvelopeHeader*, mxml_node_t*), const std::string& text, Intermediate<T>& out) {
  mxml_node_t* parsed = mxmlLoadString(nullptr, text.c_str(), MXML_OPAQUE_CALLBACK);
  // A failed ASSERT here returns from this helper only; the calling test goes on.
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(dec(&out.hdr, parsed), 0);
  mxmlDelete(parsed);
}

template <typename T>
Intermediate<T> blank(const char* name, int is_response) {
  Intermediate<T> rec;
  // The whole record, padding included, is zeroed so that memcmp of bodies works. Channel -1 is
  // the same value record() uses.
  std::memset(static_cast<void*>(&rec), 0, sizeof rec);
  std::strcpy(rec.hdr.name, name);
  rec.hdr.is_response = is_response;
  rec.hdr.channel = -1;
  return rec;
}

TEST(DevRegistry, SessionMarshallersCodeTheirGroups) {
  auto login = blank<NET_DEV_MSG_LOGIN_REQ_T>("POST_NET_DEV_MSG_LOGIN", 0);
  std::strcpy(login.body.User.UserName, "admin");
  login.body.KeepAliveTime = 30;
  std::string text = encode_with(net_dev_msg_login_req_encode, login);
  // PassWord is empty but still written. The user fields sit in a User group ahead of
  // KeepAliveTime.
  EXPECT_NE(text.find("<Content><User><UserName>admin</UserName><PassWord></PassWord></User>"
                      "<KeepAliveTime>30</KeepAliveTime></Content>"),
            std::string::npos);
  // The target starts with an empty name and is_response 0, so everything checked comes from the
  // text.
  auto login_back = blank<NET_DEV_MSG_LOGIN_REQ_T>("", 0);
  decode_with(net_dev_msg_login_req_decode, text, login_back);
  EXPECT_EQ(std::memcmp(&login_back.body, &login.body, sizeof login.body), 0);

  auto user = blank<NET_DEV_PARAM_USER_ADD_T>("POST_NET_DEV_MSG_LOGIN", 1);
  std::strcpy(user.body.UserName, "op");
  user.body.LocalRight = -1;
  user.body.RemoteRight = 7;
  // The login answer codes a user record, placed under UserInfo, and the unset Reserve is written
  // as 0.
  text = encode_with(net_dev_msg_login_rsp_encode, user);
  EXPECT_NE(text.find("<Content><UserInfo><UserName>op</UserName><PassWord></PassWord><LocalRight>-1</LocalRight>"
                      "<RemoteRight>7</RemoteRight><Reserve>0</Reserve></UserInfo></Content>"),
            std::string::npos);
  auto user_back = blank<NET_DEV_PARAM_USER_ADD_T>("", 0);
  decode_with(net_dev_msg_login_rsp_decode, text, user_back);
  // is_response comes from the text, since the target began with 0.
  EXPECT_EQ(user_back.hdr.is_response, 1);
  EXPECT_EQ(std::memcmp(&user_back.body, &user.body, sizeof user.body), 0);

  auto time = blank<NET_DEV_PARAM_TIME_T>("POST_NET_DEV_MSG_KEEPALIVE", 1);
  time.body.Zone = 8;
  time.body.Year = 2024;
  time.body.Month = 2;
  time.body.MilliSec = 250;
  // The keepalive answer codes the time under TimeEx, and the unset fields appear as 0 in field
  // order.
  text = encode_with(net_dev_msg_keepalive_rsp_encode, time);
  EXPECT_NE(text.find("<Content><TimeEx><Zone>8</Zone><Year>2024</Year><Month>2</Month><Date>0</Date>"
                      "<Hour>0</Hour><Minute>0</Minute><Second>0</Second><Day>0</Day><MilliSec>250</MilliSec>"
                      "</TimeEx></Content>"),
            std::string::npos);
  auto time_back = blank<NET_DEV_PARAM_TIME_T>("", 0);
  decode_with(net_dev_msg_keepalive_rsp_decode, text, time_back);
  EXPECT_EQ(std::memcmp(&time_back.body, &time.body, sizeof time.body), 0);
}

}  // namespace
