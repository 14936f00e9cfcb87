// Every struct of the registered kinds packs and unpacks to the same bytes,
// with random field contents.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "codec_test_util.h"
#include "protocol/device/dev_session.h"
#include "protocol/device/sys_base.h"
#include "protocol/device/sys_users.h"
#include "protocol/protocol.h"

namespace {

using namespace pttest;

// Each overload gives every carried field a random value, so a byte compare after the round trip
// covers all of them.
void fill(Rng& r, NET_DEV_PARAM_TIME_T& t) {
  r.number(t.Zone), r.number(t.Year), r.number(t.Month), r.number(t.Date), r.number(t.Hour);
  r.number(t.Minute), r.number(t.Second), r.number(t.Day), r.number(t.MilliSec);
}
void fill(Rng& r, NET_DEV_PARAM_USER_ADD_T& u) {
  r.text(u.UserName), r.text(u.PassWord), r.number(u.LocalRight), r.number(u.RemoteRight), r.number(u.Reserve);
}
void fill(Rng& r, NET_DEV_PARAM_USER_DEL_T& u) { r.text(u.UserName), r.text(u.PassWord); }
void fill(Rng& r, NET_DEV_PARAM_MODIFY_USER_CFG_T& m) {
  r.text(m.OldUserName), r.text(m.OldPassWord), r.text(m.NewUserName), r.text(m.NewPassWord);
  r.number(m.LocalRight), r.number(m.RemoteRight), r.number(m.Reserve);
}
void fill(Rng& r, NET_DEV_PARAM_USER_QUERY_T& q) {
  // Counts below, at and above the cap, and negative ones.
  static const int32_t counts[] = {0, 1, 5, 15, 16, 17, 1000, -1, INT32_MIN};
  // Counts from the table, including 1000, -1 and INT32_MIN, test clamping against the cap of 16.
  q.UserCount = counts[r.below(std::size(counts))];
  // The unsigned cast turns negative counts huge, so -1 becomes 4294967295 and clamps to 16; only
  // those items are filled, since items beyond the count do not travel and come back zero.
  uint32_t used = static_cast<uint32_t>(q.UserCount) < 16 ? static_cast<uint32_t>(q.UserCount) : 16;
  for (uint32_t i = 0; i < used; i++) fill(r, q.UserInfo[i]);
}
void fill(Rng& r, NET_DEV_PARAM_VERSION_T& v) {
  r.number(v.DevType), r.text(v.ProductName), r.text(v.SerialNo), r.text(v.SoftwareVer), r.text(v.SoftwareDate);
  r.text(v.DspSoftwareVer), r.text(v.DspSoftwareDate), r.text(v.PanelVer), r.text(v.HardwareVer);
  r.text(v.CompanyName), r.text(v.CompanyAddr);
}
void fill(Rng& r, NET_DEV_PARAM_BASECFG_T& b) {
  r.text(b.DevName), r.number(b.Language), r.number(b.VideoMode), r.number(b.RecordRecycle), r.number(b.VoMode);
  r.number(b.NvrCfg.DevIRId), r.number(b.NvrCfg.StandbyTime), r.number(b.NvrCfg.BootGuide);
  r.number(b.NvrCfg.MainVideoOut), r.number(b.NvrCfg.MainResolution), r.number(b.NvrCfg.AuxEnable);
  r.number(b.NvrCfg.AuxResolution), r.number(b.NvrCfg.UdpCapStream), r.bytes(b.NvrCfg.Res);
  r.number(b.InVolume), r.number(b.OutVolume), r.number(b.GSensorLevel), r.number(b.AudioTipsMask);
}
void fill(Rng& r, NET_DEV_MSG_LOGIN_REQ_T& l) { fill(r, l.User), r.number(l.KeepAliveTime); }

struct Direction {
  int id;
  int gset;
  int is_response;
};

template <typename T>
void round_trip(const std::vector<Direction>& directions) {
  pt_register_all_messages();
  // The seed depends only on the struct size, so each type's random sequence repeats from run to
  // run.
  Rng r(12345u + sizeof(T));
  std::vector<char> buf(256 * 1024);
  for (int round = 0; round < 200; round++) {
    auto content = std::make_unique<T>();
    // Zeroing every byte, padding included, lets memcmp compare whole structs.
    std::memset(static_cast<void*>(content.get()), 0, sizeof(T));
    // One content is reused for every direction of the kind.
    fill(r, *content);
    for (const Direction& d : directions) {
      MessageRecord rec = envelope(d.id, d.gset, d.is_response, content.get(), sizeof(T));
      // Channel is -1, 0 or 1.
      rec.channel = static_cast<int32_t>(r.below(3)) - 1;
      r.text(rec.session);
      r.text(rec.dev);
      // One byte is held back so the terminator at n always fits for the string-based unpack.
      int n = pt_pack_message(&rec, buf.data(), static_cast<int>(buf.size()) - 1);
      ASSERT_GT(n, 0);
      buf[static_cast<size_t>(n)] = '\0';
      int rc = -1;
      MessageRecord* back = pt_unpack_message(buf.data(), &rc);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(back->id, d.id);
      EXPECT_EQ(back->gset, d.gset);
      EXPECT_EQ(back->is_response, d.is_response);
      EXPECT_EQ(back->err, 0);
      EXPECT_EQ(back->channel, rec.channel);
      EXPECT_STREQ(back->session, rec.session);
      EXPECT_STREQ(back->dev, rec.dev);
      ASSERT_EQ(back->content_size, sizeof(T));
      // The compare spans the whole struct, unused list slots included, which fill left zero.
      EXPECT_EQ(std::memcmp(back->content, content.get(), sizeof(T)), 0) << "id " << d.id << " round " << round;
      // The unpacked record is owned by the caller and freed here.
      pt_free_message(back);
    }
  }
}

// One struct serves several kinds; each Direction is an id, a gset and whether it is an answer.
TEST(RoundTrip, Time) { round_trip<NET_DEV_PARAM_TIME_T>({{3, 1, 1}, {3, 0, 0}, {1014, 2, 1}}); }
TEST(RoundTrip, Version) { round_trip<NET_DEV_PARAM_VERSION_T>({{1, 1, 1}, {1, 0, 0}}); }
TEST(RoundTrip, BaseConfig) { round_trip<NET_DEV_PARAM_BASECFG_T>({{2, 1, 1}, {2, 0, 0}}); }
TEST(RoundTrip, UserAdd) { round_trip<NET_DEV_PARAM_USER_ADD_T>({{8, 1, 1}, {8, 0, 0}, {1000, 2, 1}}); }
TEST(RoundTrip, UserDel) { round_trip<NET_DEV_PARAM_USER_DEL_T>({{9, 1, 1}, {9, 0, 0}, {1001, 2, 0}}); }
TEST(RoundTrip, ModifyUser) { round_trip<NET_DEV_PARAM_MODIFY_USER_CFG_T>({{7, 1, 1}, {7, 0, 0}}); }
TEST(RoundTrip, UserQuery) { round_trip<NET_DEV_PARAM_USER_QUERY_T>({{6, 1, 1}, {6, 0, 0}}); }
TEST(RoundTrip, LoginRequest) { round_trip<NET_DEV_MSG_LOGIN_REQ_T>({{1000, 2, 0}}); }

}  // namespace
