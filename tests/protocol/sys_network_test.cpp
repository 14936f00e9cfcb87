// Network interfaces (id 4) and service ports (id 5) through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/sys_network.h"
#include "codec_test_util.h"

namespace {

using namespace sys_codec;

// Fixture for ids 4 and 5.
class SysNetwork : public SysCodec {};

// Seed 4 keeps the 40 passes repeatable.
TEST_F(SysNetwork, RandomRoundTrip) {
  Rng rng(4);
  for (int i = 0; i < 40; i++) {
    NET_DEV_PARAM_NET_T net{};
    net.NICCount = static_cast<uint8_t>(rng.next());
    // The first six passes take counts 0 to 5. This makes the empty list, one slot, both slots and
    // counts past the two slots all come up before the random counts.
    if (i < 6) net.NICCount = static_cast<uint8_t>(i);  // 0, 1, 2 and beyond the cap
    // Res takes arbitrary bytes, because it travels as an encoded text rather than as characters.
    rng.bytes(net.Res, sizeof net.Res);
    // At most two slots travel, and no more than the count allows. Slots beyond that stay zero
    // from net{}, matching what decoding leaves, so the whole struct compares equal.
    for (unsigned s = 0; s < 2 && s < net.NICCount; s++) fill_nic(rng, net.EthNICs[s]);
    expect_round_trip(4, net);

    auto svc = rng.any<NET_DEV_PARAM_SERVICECFG_T>();
    expect_round_trip(5, svc);
  }
}

TEST_F(SysNetwork, EdgeCases) {
  NET_DEV_PARAM_NET_T none{};
  // Count 5 is beyond the two slots. The count is written as 5, but only two items are emitted.
  NET_DEV_PARAM_NET_T five{};
  five.NICCount = 5;
  std::strcpy(five.EthNICs[0].MACAddr, "A");
  std::strcpy(five.EthNICs[1].MACAddr, "B");
  NET_DEV_PARAM_NET_T mtu{};
  mtu.NICCount = 1;
  mtu.EthNICs[0].Mtu = 200;
  // In aggregate order these are MsgPort 6000, RtspPort 554, HttpPort 80 and RtmpPort 1935, as the
  // expected text shows.
  NET_DEV_PARAM_SERVICECFG_T ports{6000, 554, 80, 1935};
  // Address pairs are written with both IpV4 and IpV6, even when empty.
  const std::string empty_nic =
      "<IPAddr><IpV4></IpV4><IpV6></IpV6></IPAddr><Netmask><IpV4></IpV4><IpV6></IpV6></Netmask>"
      "<Gateway><IpV4></IpV4><IpV6></IpV6></Gateway>";
  const std::string nic_tail =
      "<Interface>0</Interface><DNS1><IpV4></IpV4><IpV6></IpV6></DNS1><DNS2><IpV4></IpV4><IpV6></IpV6></DNS2>";
  // A zero count writes a self-closing EthNICs, and a zero Res is written as AAAA.
  run_encode_cases({
      {"no interfaces: empty list", content_of(pack_answer(4, none)),
       "<NICCount>0</NICCount><Res>AAAA</Res><EthNICs />"},
      {"count 5 writes the two slots",
       content_of(pack_answer(4, five)),
       "<NICCount>5</NICCount><Res>AAAA</Res><EthNICs><Item>" + empty_nic +
           "<MACAddr>A</MACAddr><EnableDHCP>0</EnableDHCP><EnableAutoDNS>0</EnableAutoDNS><Mtu>0</Mtu>" + nic_tail +
           "</Item><Item>" + empty_nic +
           "<MACAddr>B</MACAddr><EnableDHCP>0</EnableDHCP><EnableAutoDNS>0</EnableAutoDNS><Mtu>0</Mtu>" + nic_tail +
           "</Item></EthNICs>"},
      {"Mtu 200", content_of(pack_request(4, mtu)),
       "<NICCount>1</NICCount><Res>AAAA</Res><EthNICs><Item>" + empty_nic +
           "<MACAddr></MACAddr><EnableDHCP>0</EnableDHCP><EnableAutoDNS>0</EnableAutoDNS><Mtu>200</Mtu>" +
           nic_tail + "</Item></EthNICs>"},
      {"service ports", content_of(pack_answer(5, ports)),
       "<MsgPort>6000</MsgPort><RtspPort>554</RtspPort><HttpPort>80</HttpPort><RtmpPort>1935</RtmpPort>"},
  });

  const std::string item_a = "<Item><MACAddr>A</MACAddr></Item>";
  // Three items under count 5 fill only the two slots. 258 stored in a byte is 258 - 256 = 2. Mtu
  // 1500 becomes 1500 - 5 * 256 = 220, so Mtu is a single byte.
  run_decode_cases<NET_DEV_PARAM_NET_T>(
      4, {
             {"count 5 reads two slots", "<NICCount>5</NICCount><EthNICs>" + item_a + item_a + item_a + "</EthNICs>",
              [](const NET_DEV_PARAM_NET_T& n) {
                EXPECT_EQ(n.NICCount, 5);
                EXPECT_STREQ(n.EthNICs[0].MACAddr, "A");
                EXPECT_STREQ(n.EthNICs[1].MACAddr, "A");
              }},
             {"count 258 is stored in one byte", "<NICCount>258</NICCount>",
              [](const NET_DEV_PARAM_NET_T& n) { EXPECT_EQ(n.NICCount, 2); }},
             {"Mtu 1500 keeps its low byte",
              "<NICCount>1</NICCount><EthNICs><Item><Mtu>1500</Mtu></Item></EthNICs>",
              [](const NET_DEV_PARAM_NET_T& n) { EXPECT_EQ(n.EthNICs[0].Mtu, 220); }},
             {"long address texts are cut",
              "<NICCount>1</NICCount><EthNICs><Item><IPAddr><IpV4>" + repeat('4', 20) + "</IpV4><IpV6>" +
                  repeat('6', 60) + "</IpV6></IPAddr><MACAddr>" + repeat('m', 25) + "</MACAddr></Item></EthNICs>",
              [](const NET_DEV_PARAM_NET_T& n) {
                // Each cut leaves one byte for the terminator: 20 becomes 15, 60 becomes 47 and 25
                // becomes 19.
                EXPECT_EQ(std::string(n.EthNICs[0].IPAddr.IpV4), repeat('4', 15));
                EXPECT_EQ(std::string(n.EthNICs[0].IPAddr.IpV6), repeat('6', 47));
                EXPECT_EQ(std::string(n.EthNICs[0].MACAddr), repeat('m', 19));
              }},
             {"count 1 reads the first of two items",
              "<NICCount>1</NICCount><EthNICs>" + item_a + "<Item><MACAddr>B</MACAddr></Item></EthNICs>",
              [](const NET_DEV_PARAM_NET_T& n) {
                EXPECT_STREQ(n.EthNICs[0].MACAddr, "A");
                // Items past the count are not read, so the second slot stays all zero.
                EXPECT_TRUE(all_zero(&n.EthNICs[1], sizeof n.EthNICs[1]));
              }},
             {"list before its count stays empty", "<EthNICs>" + item_a + "</EthNICs><NICCount>2</NICCount>",
              [](const NET_DEV_PARAM_NET_T& n) {
                // The count must come before the list. When the list is read first, it is not
                // filled, though the count is still kept.
                EXPECT_EQ(n.NICCount, 2);
                EXPECT_TRUE(all_zero(n.EthNICs, sizeof n.EthNICs));
              }},
             {"Res of three bytes", "<Res>AQID</Res>",
              [](const NET_DEV_PARAM_NET_T& n) {
                // AQID gives bytes 1, 2, 3. A value of six bytes does not fit Res and leaves it
                // zero rather than cut.
                EXPECT_EQ(n.Res[0], 1);
                EXPECT_EQ(n.Res[1], 2);
                EXPECT_EQ(n.Res[2], 3);
              }},
             {"Res of six bytes is dropped", "<Res>AQIDBAUG</Res>",
              [](const NET_DEV_PARAM_NET_T& n) { EXPECT_TRUE(all_zero(n.Res, 3)); }},
         });
  // 65616 - 65536 = 80. Elements out of struct order are still matched by name.
  run_decode_cases<NET_DEV_PARAM_SERVICECFG_T>(
      5, {{"port 65616 keeps its low 16 bits", "<HttpPort>65616</HttpPort><MsgPort>6000</MsgPort>",
           [](const NET_DEV_PARAM_SERVICECFG_T& s) {
             EXPECT_EQ(s.HttpPort, 80);
             EXPECT_EQ(s.MsgPort, 6000);
           }}});
}

TEST_F(SysNetwork, GoldenNetAnswer) {
  NET_DEV_PARAM_NET_T net{};
  net.NICCount = 1;
  NET_DEV_NIC_CFG_T& n = net.EthNICs[0];
  std::strcpy(n.IPAddr.IpV4, "192.0.2.10");
  std::strcpy(n.Netmask.IpV4, "255.255.255.0");
  std::strcpy(n.Gateway.IpV4, "192.0.2.1");
  std::strcpy(n.Gateway.IpV6, "2001:db8::1");
  std::strcpy(n.MACAddr, "00:11:22:33:44:55");
  n.EnableDHCP = 1;
  n.EnableAutoDNS = 0;
  // Mtu holds one byte, so 220 is used; it is the same value that 1500 wraps to in the decode
  // case.
  n.Mtu = 220;
  n.Interface = 3;
  std::strcpy(n.DNS1.IpV4, "192.0.2.53");
  const std::string golden = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_NET\" Type=\"RES\" Err=\"0\"><Content>"
      "<NICCount>1</NICCount><Res>AAAA</Res><EthNICs><Item>"
      "<IPAddr><IpV4>192.0.2.10</IpV4><IpV6></IpV6></IPAddr>"
      "<Netmask><IpV4>255.255.255.0</IpV4><IpV6></IpV6></Netmask>"
      "<Gateway><IpV4>192.0.2.1</IpV4><IpV6>2001:db8::1</IpV6></Gateway>"
      "<MACAddr>00:11:22:33:44:55</MACAddr><EnableDHCP>1</EnableDHCP><EnableAutoDNS>0</EnableAutoDNS>"
      "<Mtu>220</Mtu><Interface>3</Interface>"
      "<DNS1><IpV4>192.0.2.53</IpV4><IpV6></IpV6></DNS1><DNS2><IpV4></IpV4><IpV6></IpV6></DNS2>"
      "</Item></EthNICs></Content></Message>\n";
  expect_golden_answer(4, net, golden);
}

TEST_F(SysNetwork, GoldenServicePortsRequest) {
  NET_DEV_PARAM_SERVICECFG_T s{6000, 554, 8080, 1935};
  const std::string golden = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_SERVICECFG\" Type=\"REQ\"><Content><MsgPort>6000</MsgPort>"
      "<RtspPort>554</RtspPort><HttpPort>8080</HttpPort><RtmpPort>1935</RtmpPort></Content></Message>\n";
  expect_golden_request(5, s, golden);
}

}  // namespace
