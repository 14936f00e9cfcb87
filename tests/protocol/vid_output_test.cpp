// Recorder channel (id 11), video output (id 54) and floor display (id 59)
// through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/vid_output.h"

namespace {

using namespace param_test;

// Fixture with no members of its own for channel, output and floor tests.
class VidOutput : public SysCodec {};

// The fixed packed text of a zeroed channel up to RemoteType. An empty Name packs as an open and
// close tag pair, not as a self-closing element.
const std::string kChannelHead =
    "<No>0</No><Type>0</Type><Enable>0</Enable><Name></Name>"
    "<RemoteChann><ChannNo>0</ChannNo><TransProtol>0</TransProtol></RemoteChann>";

TEST_F(VidOutput, NvrChannelEdgeCases) {
  NET_DEV_PARAM_NVR_CHANNEL_T rtsp{};
  rtsp.RemoteType = 1;
  std::strcpy(rtsp.Remote.RemoteRtsp.RtspUrl0, "rtsp://192.0.2.7/main");
  // A copy that keeps the RTSP URL bytes but changes RemoteType to 2.
  NET_DEV_PARAM_NVR_CHANNEL_T other = rtsp;
  other.RemoteType = 2;
  NET_DEV_PARAM_NVR_CHANNEL_T dev{};
  std::strcpy(dev.Remote.RemoteDevice.PassWord, "pa<ss");
  // Packing picks the Remote member from RemoteType: 1 writes RemoteRtsp, 0 writes RemoteDevice, 2
  // writes an empty Remote even though URL bytes are present. The password is written as text,
  // with '<' escaped.
  run_element_cases({
      {"RemoteType 1: only RemoteRtsp", packed_content(11, rtsp),
       kChannelHead + "<RemoteType>1</RemoteType><Remote><RemoteRtsp><RtspUrl0>rtsp://192.0.2.7/main</RtspUrl0>"
                      "<RtspUrl1></RtspUrl1></RemoteRtsp></Remote>"},
      {"RemoteType 2: empty Remote", packed_content(11, other), kChannelHead + "<RemoteType>2</RemoteType><Remote/>"},
      {"RemoteType 0: the password as plain text", packed_content(11, dev),
       kChannelHead + "<RemoteType>0</RemoteType><Remote><RemoteDevice><UserName></UserName>"
                      "<PassWord>pa&lt;ss</PassWord><IpAddr><IpV4></IpV4><IpV6></IpV6></IpAddr><Port>0</Port>"
                      "<ChannNum>0</ChannNum><DevType>0</DevType><ProtolType>0</ProtolType><FromNIC>0</FromNIC>"
                      "<Res>0</Res></RemoteDevice></Remote>"},
  });

  run_decode_cases<NET_DEV_PARAM_NVR_CHANNEL_T>(
      11, {
              {"RemoteType 0 with only RemoteRtsp: the URLs in the storage",
               "<RemoteType>0</RemoteType><Remote><RemoteRtsp><RtspUrl0>rtsp://a</RtspUrl0>"
               "<RtspUrl1>rtsp://b</RtspUrl1></RemoteRtsp></Remote>",
               [](const NET_DEV_PARAM_NVR_CHANNEL_T& c) {
                 // Decoding does not look at RemoteType: with RemoteType 0, the RemoteRtsp
                 // elements are still read into the shared Remote storage.
                 EXPECT_EQ(c.RemoteType, 0);
                 EXPECT_STREQ(c.Remote.RemoteRtsp.RtspUrl0, "rtsp://a");
                 EXPECT_STREQ(c.Remote.RemoteRtsp.RtspUrl1, "rtsp://b");
               }},
              {"both members: each field overwrites its bytes in document order",
               "<Remote><RemoteRtsp><RtspUrl0>" + repeat('u', 40) + "</RtspUrl0></RemoteRtsp>"
               "<RemoteDevice><UserName>admin</UserName></RemoteDevice></Remote>",
               [](const NET_DEV_PARAM_NVR_CHANNEL_T& c) {
                 EXPECT_STREQ(c.Remote.RemoteDevice.UserName, "admin");
                 // The user name was written over its whole 32 bytes; the URL's tail stays.
                 EXPECT_EQ(c.Remote.RemoteRtsp.RtspUrl0[31], 0);
                 // Bytes 32 to 39 still hold the last 8 of the 40 'u' characters, because
                 // UserName's write ended at byte 31.
                 EXPECT_EQ(std::string(c.Remote.RemoteRtsp.RtspUrl0 + 32), repeat('u', 8));
               }},
              {"texts cut to their fields",
               "<Name>" + repeat('n', 40) + "</Name><Remote><RemoteDevice><PassWord>" + repeat('p', 20) +
                   "</PassWord><IpAddr><IpV6>" + repeat('6', 50) + "</IpV6></IpAddr></RemoteDevice></Remote>",
               [](const NET_DEV_PARAM_NVR_CHANNEL_T& c) {
                 // Overlong text is cut with room kept for a terminating zero: 40 → 31, 20 → 15,
                 // 50 → 47 characters.
                 EXPECT_EQ(std::string(c.Name), repeat('n', 31));
                 EXPECT_EQ(std::string(c.Remote.RemoteDevice.PassWord), repeat('p', 15));
                 EXPECT_EQ(std::string(c.Remote.RemoteDevice.IpAddr.IpV6), repeat('6', 47));
               }},
              {"RtspUrl0 of 300 keeps 255",
               "<Remote><RemoteRtsp><RtspUrl0>" + repeat('r', 300) + "</RtspUrl0></RemoteRtsp></Remote>",
               [](const NET_DEV_PARAM_NVR_CHANNEL_T& c) {
                 // RtspUrl0 keeps 255 of 300 characters.
                 EXPECT_EQ(std::string(c.Remote.RemoteRtsp.RtspUrl0), repeat('r', 255));
               }},
              {"IpV4 outside IpAddr is not read",
               "<Remote><RemoteDevice><IpV4>192.0.2.1</IpV4><DevType>257</DevType></RemoteDevice></Remote>",
               [](const NET_DEV_PARAM_NVR_CHANNEL_T& c) {
                 EXPECT_STREQ(c.Remote.RemoteDevice.IpAddr.IpV4, "");
                 // IpV4 is read only inside IpAddr. DevType 257 keeps its low byte, 257 − 256 = 1.
                 EXPECT_EQ(c.Remote.RemoteDevice.DevType, 1);
               }},
              {"ChannNo only inside RemoteChann", "<ChannNo>5</ChannNo><RemoteChann><TransProtol>2</TransProtol>"
                                                  "</RemoteChann>",
               [](const NET_DEV_PARAM_NVR_CHANNEL_T& c) {
                 // ChannNo at Content level is skipped, while TransProtol inside RemoteChann is
                 // read.
                 EXPECT_EQ(c.RemoteChann.ChannNo, 0);
                 EXPECT_EQ(c.RemoteChann.TransProtol, 2);
               }},
          });
}

// Floor display (id 59): the Item count follows FloorCount on packing, and decoding reads at most
// FloorCount Items.
TEST_F(VidOutput, LiftFloorEdgeCases) {
  EXPECT_EQ(wire_name(59, PT_GSET_GET), "GET_NET_DEV_PARAM_LIFT_FLOOR_CF");
  NET_DEV_PARAM_LIFT_FLOOR_CFG_T f{};
  // Count 3 packs three Items, while 300 and -1 each pack 256. The count itself is still written
  // as given.
  for (int count : {3, 300, -1}) {
    f.FloorCount = count;
    const std::string c = packed_content(59, f);
    EXPECT_NE(c.find("<FloorCount>" + std::to_string(count) + "</FloorCount>"), std::string::npos);
    EXPECT_EQ(occurrences(c, "<Item>"), count == 3 ? 3u : 256u) << count;
  }
  f.FloorCount = 0;
  // With no floors, Floor packs as a self-closing element.
  EXPECT_NE(packed_content(59, f).find("<Floor />"), std::string::npos);

  const std::string five = items("<FloorName>F</FloorName>", 5);
  run_decode_cases<NET_DEV_PARAM_LIFT_FLOOR_CFG_T>(
      59, {
              {"FloorCount 2 reads two of five", "<FloorCount>2</FloorCount><Floor>" + five + "</Floor>",
               [](const NET_DEV_PARAM_LIFT_FLOOR_CFG_T& l) {
                 // Only FloorCount Items are read, so the third to fifth of the five names are
                 // skipped.
                 EXPECT_STREQ(l.Floor[1].FloorName, "F");
                 EXPECT_STREQ(l.Floor[2].FloorName, "");
               }},
              {"Floor before FloorCount reads none", "<Floor>" + five + "</Floor><FloorCount>2</FloorCount>",
               [](const NET_DEV_PARAM_LIFT_FLOOR_CFG_T& l) {
                 // Elements are handled in document order: when Floor is met, FloorCount is still
                 // 0, so no names are read even though the count is 2 afterwards.
                 EXPECT_EQ(l.FloorCount, 2);
                 EXPECT_STREQ(l.Floor[0].FloorName, "");
               }},
              {"Item, other, Item with FloorCount 3",
               "<FloorCount>3</FloorCount><Floor><Item><FloorName>1</FloorName></Item><Name><FloorName>x"
               "</FloorName></Name><Item><FloorName>3</FloorName></Item></Floor>",
               [](const NET_DEV_PARAM_LIFT_FLOOR_CFG_T& l) {
                 // As in the Segs list, the non-Item child takes index 1 and is skipped, so the
                 // second Item fills Floor[2].
                 EXPECT_STREQ(l.Floor[0].FloorName, "1");
                 EXPECT_STREQ(l.Floor[1].FloorName, "");
                 EXPECT_STREQ(l.Floor[2].FloorName, "3");
               }},
              {"FloorName of 20 keeps 15, X of 70000 keeps 4464",
               "<FloorCount>1</FloorCount><Floor><Item><FloorName>" + repeat('f', 20) +
                   "</FloorName></Item></Floor><DisplayPos><X>70000</X></DisplayPos>",
               [](const NET_DEV_PARAM_LIFT_FLOOR_CFG_T& l) {
                 EXPECT_EQ(std::string(l.Floor[0].FloorName), repeat('f', 15));
                 // FloorName keeps 15 of 20 characters. X keeps its low 16 bits: 70000 − 65536 =
                 // 4464.
                 EXPECT_EQ(l.DisplayPos.X, 4464);
               }},
          });
}

TEST_F(VidOutput, GoldenNvrChannel) {
  NET_DEV_PARAM_NVR_CHANNEL_T c{};
  c.No = 3;
  c.Type = 1;
  c.Enable = 1;
  // The '&' must come out escaped as &amp; in the golden.
  std::strcpy(c.Name, "Hall & door");
  // RemoteChann aggregate order is ChannNo, then TransProtol.
  c.RemoteChann = {2, 1};
  c.RemoteType = 0;
  NET_DEV_NVR_DEVICE_T& d = c.Remote.RemoteDevice;
  std::strcpy(d.UserName, "admin");
  std::strcpy(d.PassWord, "remote-pw");
  std::strcpy(d.IpAddr.IpV4, "192.0.2.20");
  std::strcpy(d.IpAddr.IpV6, "2001:db8::20");
  d.Port = 6000;
  d.ChannNum = 4;
  d.DevType = 1;
  d.ProtolType = 2;
  d.FromNIC = 0;
  d.Res = 7;
  expect_golden(11, c, kHead + R"(Name="GET_NET_DEV_PARAM_NVR_CHANNEL" Type="RES" Err="0"><Content>
    <No>3</No><Type>1</Type><Enable>1</Enable><Name>Hall &amp; door</Name>
    <RemoteChann><ChannNo>2</ChannNo><TransProtol>1</TransProtol></RemoteChann>
    <RemoteType>0</RemoteType>
    <Remote>
      <RemoteDevice>
        <UserName>admin</UserName><PassWord>remote-pw</PassWord>
        <IpAddr><IpV4>192.0.2.20</IpV4><IpV6>2001:db8::20</IpV6></IpAddr>
        <Port>6000</Port><ChannNum>4</ChannNum><DevType>1</DevType><ProtolType>2</ProtolType>
        <FromNIC>0</FromNIC><Res>7</Res>
      </RemoteDevice>
    </Remote>
  </Content></Message>)");
}

TEST_F(VidOutput, GoldenVideoOutputAndFloors) {
  // AudioDisable -1 checks signed output for id 54.
  NET_DEV_PARAM_VO_CFG_T vo{12, -1};
  expect_golden(54, vo, kHead + R"(Name="GET_NET_DEV_PARAM_VO_CFG" Type="RES" Err="0"><Content>
    <IntfSync>12</IntfSync><AudioDisable>-1</AudioDisable></Content></Message>)");

  NET_DEV_PARAM_LIFT_FLOOR_CFG_T f{};
  f.FloorCount = 2;
  f.CurFloor = -1;
  f.DisplayPos = {16, 500};
  // DisplayColor packs as decimal, 0xff00 = 65280.
  f.DisplayColor = 0xff00;
  std::strcpy(f.Floor[0].FloorName, "B1");
  std::strcpy(f.Floor[1].FloorName, "Lobby");
  // Only the FloorCount = 2 set floors pack as Items, not the whole Floor array.
  expect_golden(59, f, kHead + R"(Name="GET_NET_DEV_PARAM_LIFT_FLOOR_CF" Type="RES" Err="0"><Content>
    <FloorCount>2</FloorCount><CurFloor>-1</CurFloor><DisplayPos><X>16</X><Y>500</Y></DisplayPos>
    <DisplayColor>65280</DisplayColor>
    <Floor><Item><FloorName>B1</FloorName></Item><Item><FloorName>Lobby</FloorName></Item></Floor>
  </Content></Message>)");
}

}  // namespace
