// Recorder device list (1015) and division-mode query (1080) through the
// registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec_test_util.h"
#include "protocol/device/dev_nvr.h"

using namespace devtest;

namespace {

const char kDevList[] = "POST_NET_DEV_MSG_NVR_DEVLIST";
// The division-mode Name is cut to 31 characters on the wire.
const char kDivMode[] = "POST_NET_DEV_MSG_DEC_DIVMODE_QU";  // cut to 31 characters

// Expected text of an all-zero device entry. Every element is still written, with empty strings
// and zero numbers.
const char kZeroItem[] =
    "<Item><UserName></UserName><PassWord></PassWord><IpAddr><IpV4></IpV4><IpV6></IpV6></IpAddr>"
    "<Port>0</Port><ChannNum>0</ChannNum><DevType>0</DevType><ProtolType>0</ProtolType><FromNIC>0</FromNIC>"
    "<Res>0</Res></Item>";

class DevNvr : public Registered {};

TEST_F(DevNvr, GoldenRequestsAndDeviceTable) {
  Body<NET_DEV_MSG_NVR_DEVLIST_REQ_T> q;
  q->ProtolType = 300;  // a full 32-bit number in the request
  const std::string q_text = message(kDevList, false, "<Content><ProtolType>300</ProtolType></Content>");
  EXPECT_EQ(pack(record(1015, false, q)), q_text);
  Record rq = unpack(q_text);
  const auto* got_q = content<NET_DEV_MSG_NVR_DEVLIST_REQ_T>(rq);
  ASSERT_TRUE(got_q);
  EXPECT_EQ(got_q->ProtolType, 300);

  Body<NET_DEV_MSG_DEC_DIVMODE_QUERY_REQ_T> d;
  *d = {0, 16, 2};
  EXPECT_EQ(pack(record(1080, false, d)),
            message(kDivMode, false, "<Content><BeginNo>0</BeginNo><ReqCount>16</ReqCount><SessionId>2</SessionId>"
                                     "</Content>"));

  // DeviceCount says 3 but only entry 0 is filled. The encoder writes all 256 slots whatever the
  // count.
  Body<NET_DEV_MSG_NVR_DEVLIST_RSP_T> t;
  t->DeviceCount = 3;
  NET_DEV_NVR_DEVICE_T& e = t->Devices[0];
  std::strcpy(e.UserName, "admin");
  // The ampersand in the password is escaped as &amp; in the body.
  std::strcpy(e.PassWord, "pw&1");
  std::strcpy(e.IpAddr.IpV4, "192.0.2.20");
  e.Port = 6000;
  e.ChannNum = 4;
  e.DevType = 200;
  e.ProtolType = 1;
  std::string body =
      "<Content><DeviceCount>3</DeviceCount><Devices><Item><UserName>admin</UserName><PassWord>pw&amp;1</PassWord>"
      "<IpAddr><IpV4>192.0.2.20</IpV4><IpV6></IpV6></IpAddr><Port>6000</Port><ChannNum>4</ChannNum>"
      "<DevType>200</DevType><ProtolType>1</ProtolType><FromNIC>0</FromNIC><Res>0</Res></Item>";
  // Slots 1 through 255 each add one zero entry, giving 256 Items in all.
  for (int i = 1; i < 256; i++) body += kZeroItem;
  body += "</Devices></Content>";

  // Both answers carry the same table; only the Name differs.
  EXPECT_EQ(pack(record(1015, true, t)), message(kDevList, true, body));
  // The division-mode answer reuses the device table, so it yields the same body under its own
  // Name.
  EXPECT_EQ(pack(record(1080, true, t)), message(kDivMode, true, body));
  for (const char* name : {kDevList, kDivMode}) {
    Record r = unpack(message(name, true, body));
    const auto* got = content<NET_DEV_MSG_NVR_DEVLIST_RSP_T>(r);
    ASSERT_TRUE(got);
    // Compares the whole struct, including DeviceCount and all 256 entries.
    EXPECT_EQ(std::memcmp(got, t.get(), sizeof *got), 0);
  }
}

// Decoding fills slots in order, one per child of Devices, and never reads DeviceCount. Ports run
// 1, 2, 3… so a filled slot shows its index.
TEST_F(DevNvr, DeviceTableIgnoresDeviceCount) {
  auto items = [](int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += "<Item><Port>" + std::to_string(i + 1) + "</Port></Item>";
    return s;
  };
  struct Case {
    const char* what;
    std::string content;
    int filled;
  } cases[] = {
      {"300 items fill 256 slots", "<DeviceCount>1</DeviceCount><Devices>" + items(300) + "</Devices>", 256},
      {"count 0 with two items", "<DeviceCount>0</DeviceCount><Devices>" + items(2) + "</Devices>", 2},
      {"no count at all", "<Devices>" + items(5) + "</Devices>", 5},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Record r = unpack(message(kDevList, true, "<Content>" + k.content + "</Content>"));
    const auto* t = content<NET_DEV_MSG_NVR_DEVLIST_RSP_T>(r);
    ASSERT_TRUE(t);
    // Slots past the filled count must keep Port 0. With 300 items, the last 44 are dropped.
    for (int i = 0; i < 256; i++) ASSERT_EQ(t->Devices[i].Port, i < k.filled ? i + 1 : 0) << i;
  }

  // A child of another name uses up its slot.
  Record r = unpack(message(kDivMode, true, "<Content><Devices><Device><Port>1</Port></Device>"
                                            "<Item><Port>2</Port></Item></Devices></Content>"));
  const auto* t = content<NET_DEV_MSG_NVR_DEVLIST_RSP_T>(r);
  ASSERT_TRUE(t);
  // The Device child takes slot 0 but sets nothing in it, so the Item lands in slot 1.
  EXPECT_EQ(t->Devices[0].Port, 0);
  EXPECT_EQ(t->Devices[1].Port, 2);
}

// Each entry field keeps its own width when decoded.
TEST_F(DevNvr, EntryFieldsKeepTheirWidths) {
  Record r = unpack(message(kDevList, true,
                            "<Content><Devices><Item><DevType>300</DevType><ProtolType>300</ProtolType>"
                            "<FromNIC>-1</FromNIC><PassWord>01234567890123456789</PassWord>"
                            "<UserName>" + std::string(40, 'u') + "</UserName><IpV4>192.0.2.1</IpV4></Item>"
                            "</Devices></Content>"));
  const auto* t = content<NET_DEV_MSG_NVR_DEVLIST_RSP_T>(r);
  ASSERT_TRUE(t);
  const auto& e = t->Devices[0];
  // DevType and ProtolType are 8 bits wide, so 300 - 256 = 44 remains.
  EXPECT_EQ(e.DevType, 44);
  EXPECT_EQ(e.ProtolType, 44);
  // -1 in 8 unsigned bits is 255.
  EXPECT_EQ(e.FromNIC, 255);
  // A 20-character password keeps 15 characters, and a 40-character user name keeps 31.
  EXPECT_STREQ(e.PassWord, "012345678901234");
  EXPECT_EQ(std::string(e.UserName), std::string(31, 'u'));
  EXPECT_STREQ(e.IpAddr.IpV4, "");  // only inside IpAddr
}

TEST_F(DevNvr, RandomRoundTrip) {
  Rng g(1015);
  // Every one of the 256 entries is filled, using 8-bit draws for the narrow fields.
  for (int i = 0; i < 4; i++) {
    Body<NET_DEV_MSG_NVR_DEVLIST_RSP_T> t;
    t->DeviceCount = g.i32();
    for (auto& e : t->Devices) {
      g.text(e.UserName);
      g.text(e.PassWord);
      g.text(e.IpAddr.IpV4);
      g.text(e.IpAddr.IpV6);
      e.Port = g.i32();
      e.ChannNum = g.i32();
      e.DevType = g.u8();
      e.ProtolType = g.u8();
      e.FromNIC = g.u8();
      e.Res = g.u8();
    }
    // Alternates the two Names that carry the device table.
    expect_round_trip(i % 2 ? 1015 : 1080, true, t);
    Body<NET_DEV_MSG_NVR_DEVLIST_REQ_T> q;
    q->ProtolType = g.i32();
    expect_round_trip(1015, false, q);
    Body<NET_DEV_MSG_DEC_DIVMODE_QUERY_REQ_T> d;
    *d = {g.i32(), g.i32(), g.i32()};
    expect_round_trip(1080, false, d);
  }
}

}  // namespace
