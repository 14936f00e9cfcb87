// Wireless access points (id 36) and wireless settings (id 37) through pack
// and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/sys_wireless.h"
#include "codec_test_util.h"

namespace {

using namespace sys_codec;

class SysWireless : public SysCodec {};

// This is the NIC block of a zeroed record: every address pair is empty and every number is 0.
const std::string kZeroNic =
    "<IPAddr><IpV4></IpV4><IpV6></IpV6></IPAddr><Netmask><IpV4></IpV4><IpV6></IpV6></Netmask>"
    "<Gateway><IpV4></IpV4><IpV6></IpV6></Gateway><MACAddr></MACAddr><EnableDHCP>0</EnableDHCP>"
    "<EnableAutoDNS>0</EnableAutoDNS><Mtu>0</Mtu><Interface>0</Interface>"
    "<DNS1><IpV4></IpV4><IpV6></IpV6></DNS1><DNS2><IpV4></IpV4><IpV6></IpV6></DNS2>";
// Base64 of 64 zero bytes.
const std::string kZeroKey = repeat('A', 86) + "==";

TEST_F(SysWireless, RandomRoundTrip) {
  Rng rng(36);
  for (int i = 0; i < 40; i++) {
    NET_DEV_PARAM_WIFI_APSET_T aps{};
    // Count runs from 0 to 39, so some runs go past the 32 slots the codec carries.
    aps.Count = static_cast<int32_t>(rng.next() % 40);
    if (i == 0) aps.Count = -1;  // taken as unsigned: every slot
    // Only the slots the codec carries are filled, at most 32. The -1 from the first run becomes
    // 4294967295 as unsigned, so all 32 are filled.
    for (uint32_t s = 0; s < 32 && s < static_cast<uint32_t>(aps.Count); s++) {
      rng.bytes(&aps.APs[s], sizeof aps.APs[s]);
      rng.text(aps.APs[s].EssId);
    }
    expect_round_trip(36, aps);

    NET_DEV_PARAM_WIFICFG_T w{};
    // Filling the whole struct first covers numbers and reserved bytes. The text, NIC and key
    // fields are then patched to forms that can round-trip.
    rng.bytes(&w, sizeof w);
    fill_nic(rng, w.NicCfg);
    rng.text(w.EssID);
    rng.text(w.apEssID);
    w.Security = static_cast<int32_t>(i % 7);  // 0 and 6 have no key layout
    // The key layouts share their bytes, and only the layout chosen by Security is encoded. So the
    // rest of Key must be zero to compare equal after the round trip.
    std::memset(&w.Key, 0, sizeof w.Key);
    // Security 1 carries Wep, 2 and 4 carry WpaPsk, and 3 and 5 carry WpaEap. 0 and 6 carry no key
    // at all.
    switch (w.Security) {
      case 1:
        rng.bytes(&w.Key.Wep, sizeof w.Key.Wep);
        break;
      case 2:
      case 4:
        rng.bytes(&w.Key.WpaPsk, sizeof w.Key.WpaPsk);
        break;
      case 3:
      case 5:
        rng.bytes(&w.Key.WpaEap, sizeof w.Key.WpaEap);
        rng.ip(w.Key.WpaEap.ServerIp);
        break;
    }
    expect_round_trip(37, w);
  }
}

TEST_F(SysWireless, EdgeCases) {
  NET_DEV_PARAM_WIFICFG_T psk{};
  psk.Security = 4;
  psk.Key.WpaPsk.EncryptType = 3;
  NET_DEV_PARAM_WIFICFG_T open0{};
  NET_DEV_PARAM_WIFICFG_T open6{};
  open6.Security = 6;
  NET_DEV_PARAM_WIFI_APSET_T forty{};
  forty.Count = 40;
  const std::string open_tail =
      "<WifiLinkMode>0</WifiLinkMode><Res>AAAA</Res><apEssID></apEssID><apKeyInfo>" + kZeroKey + "</apKeyInfo>";
  std::string items;
  // These are the 32 zeroed items expected when Count says 40. Only 32 slots exist, so only 32
  // items are written.
  for (int i = 0; i < 32; i++)
    items += "<Item><EssId></EssId><Security>0</Security><Authentication>0</Authentication>"
             "<EncryptType>0</EncryptType><Quality>0</Quality><BitRate>0</BitRate></Item>";
  // With Security 0 or 6 the Key element is written empty. Any other listed value writes the
  // matching layout under Key.
  run_encode_cases({
      {"Security 4 writes WpaPsk", content_of(pack_request(37, psk)),
       "<WifiNIC><EnableWifi>0</EnableWifi><NicCfg>" + kZeroNic + "</NicCfg></WifiNIC><EssID></EssID>" +
           "<Security>4</Security><Key><WpaPsk><EncryptType>3</EncryptType><KeyInfo>" + kZeroKey +
           "</KeyInfo></WpaPsk></Key>" + open_tail},
      {"Security 0 leaves Key empty", content_of(pack_answer(37, open0)),
       "<WifiNIC><EnableWifi>0</EnableWifi><NicCfg>" + kZeroNic + "</NicCfg></WifiNIC><EssID></EssID>" +
           "<Security>0</Security><Key />" + open_tail},
      {"Security 6 leaves Key empty", content_of(pack_answer(37, open6)),
       "<WifiNIC><EnableWifi>0</EnableWifi><NicCfg>" + kZeroNic + "</NicCfg></WifiNIC><EssID></EssID>" +
           "<Security>6</Security><Key />" + open_tail},
      {"Count 40 writes 32 items", content_of(pack_answer(36, forty)), "<Count>40</Count><APs>" + items + "</APs>"},
  });

  // 65 bytes, 10 bytes (1, 2, 3, 1, 2, 3, ...).
  std::string key65, key10 = "AQIDAQIDAQIDAQ==";
  // 21 groups of "AQID" make 63 bytes, and "AQI=" adds 2, for 65 bytes. key10's 16 characters,
  // ending in "==", make 10 bytes.
  for (int i = 0; i < 21; i++) key65 += "AQID";
  key65 += "AQI=";
  // On decode, whatever layout appears under Key is read, whatever Security says.
  run_decode_cases<NET_DEV_PARAM_WIFICFG_T>(
      37,
      {
          {"WpaEap read while Security says Wep",
           "<Security>1</Security><Key><WpaEap><ServerIp><IpV4>192.0.2.7</IpV4></ServerIp><Port>1812</Port>"
           "</WpaEap></Key>",
           [](const NET_DEV_PARAM_WIFICFG_T& w) {
             EXPECT_EQ(w.Security, 1);
             EXPECT_STREQ(w.Key.WpaEap.ServerIp.IpV4, "192.0.2.7");
             EXPECT_EQ(w.Key.WpaEap.Port, 1812);
           }},
          {"a later layout overwrites the shared bytes",
           "<Key><Wep><Authentication>7</Authentication><Active>8</Active></Wep>"
           "<WpaPsk><EncryptType>9</EncryptType></WpaPsk></Key>",
           [](const NET_DEV_PARAM_WIFICFG_T& w) {
             // WpaPsk is read after Wep and shares its bytes. Its EncryptType lands where
             // Wep.Authentication sits, so 9 replaces 7. Active keeps 8.
             EXPECT_EQ(w.Key.Wep.Authentication, 9);
             EXPECT_EQ(w.Key.Wep.Active, 8);
           }},
          {"key of 65 bytes is dropped", "<Key><WpaPsk><KeyInfo>" + key65 + "</KeyInfo></WpaPsk></Key>",
           [](const NET_DEV_PARAM_WIFICFG_T& w) { EXPECT_TRUE(all_zero(w.Key.WpaPsk.KeyInfo, 64)); }},
          {"key of 10 bytes fills the start",
           "<Key><Wep><KeyInfo>" + key10 + "</KeyInfo></Wep></Key><apKeyInfo>" + key10 + "</apKeyInfo>",
           [](const NET_DEV_PARAM_WIFICFG_T& w) {
             const unsigned char want[10] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1};
             EXPECT_EQ(0, std::memcmp(w.Key.Wep.KeyInfo, want, 10));
             // 10 + 54 covers the 64-byte key.
             EXPECT_TRUE(all_zero(w.Key.Wep.KeyInfo + 10, 54));
             EXPECT_EQ(0, std::memcmp(w.apKeyInfo, want, 10));
           }},
          {"EssId is not the settings' name", "<EssId>x</EssId><EssID>" + repeat('e', 70) + "</EssID>",
           [](const NET_DEV_PARAM_WIFICFG_T& w) { EXPECT_EQ(std::string(w.EssID), repeat('e', 63)); }},
          {"NicCfg and EnableWifi outside WifiNIC are not read",
           "<EnableWifi>1</EnableWifi><NicCfg><MACAddr>m</MACAddr><Mtu>1500</Mtu></NicCfg>",
           [](const NET_DEV_PARAM_WIFICFG_T& w) {
             // Both fields count only inside WifiNIC, so placed at the top level they leave
             // EnableWifi and NicCfg zero.
             EXPECT_EQ(w.EnableWifi, 0);
             EXPECT_TRUE(all_zero(&w.NicCfg, sizeof w.NicCfg));
           }},
          {"interface under WifiNIC keeps one byte of Mtu",
           "<WifiNIC><EnableWifi>1</EnableWifi><NicCfg><Mtu>1500</Mtu></NicCfg></WifiNIC><WifiLinkMode>258"
           "</WifiLinkMode>",
           [](const NET_DEV_PARAM_WIFICFG_T& w) {
             EXPECT_EQ(w.EnableWifi, 1);
             // Mtu keeps one byte, so 1500 - 5 × 256 = 220. WifiLinkMode also keeps one byte, so
             // 258 reads as 2.
             EXPECT_EQ(w.NicCfg.Mtu, 220);
             EXPECT_EQ(w.WifiLinkMode, 2);
           }},
      });

  std::string forty_items;
  // Item i carries Quality i + 1, so each slot shows which item filled it.
  for (int i = 0; i < 40; i++) forty_items += "<Item><Quality>" + std::to_string(i + 1) + "</Quality></Item>";
  run_decode_cases<NET_DEV_PARAM_WIFI_APSET_T>(
      36, {
              {"Count 40 fills 32 slots", "<Count>40</Count><APs>" + forty_items + "</APs>",
               [](const NET_DEV_PARAM_WIFI_APSET_T& a) {
                 // Count keeps the 40 it was sent, while only slots 0 to 31 are filled, from items
                 // 1 to 32.
                 EXPECT_EQ(a.Count, 40);
                 EXPECT_EQ(a.APs[0].Quality, 1);
                 EXPECT_EQ(a.APs[31].Quality, 32);
               }},
              {"EssId cut, EssID not read",
               "<Count>2</Count><APs><Item><EssId>" + repeat('s', 70) +
                   "</EssId></Item><Item><EssID>x</EssID></Item></APs>",
               [](const NET_DEV_PARAM_WIFI_APSET_T& a) {
                 // EssId in an item is cut to 63 characters. The upper-case EssID in the second
                 // item leaves its name empty.
                 EXPECT_EQ(std::string(a.APs[0].EssId), repeat('s', 63));
                 EXPECT_STREQ(a.APs[1].EssId, "");
               }},
          });
}

TEST_F(SysWireless, GoldenSettingsAnswer) {
  NET_DEV_PARAM_WIFICFG_T w{};
  w.EnableWifi = 1;
  std::strcpy(w.NicCfg.IPAddr.IpV4, "192.0.2.20");
  w.NicCfg.EnableDHCP = 1;
  std::strcpy(w.EssID, "lab-net");
  w.Security = 1;
  w.Key.Wep.Authentication = 1;
  w.Key.Wep.Active = 2;
  // Only three key bytes are set. They encode as "a2V5", and the remaining 61 zero bytes follow as
  // 'A' characters.
  std::memcpy(w.Key.Wep.KeyInfo, "key", 3);
  w.WifiLinkMode = 1;
  std::strcpy(w.apEssID, "cam-ap");
  // The zero apKeyInfo and the 3-byte Res still appear, as an all-'A' key and "AAAA".
  const std::string golden = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_WIFICFG\" Type=\"RES\" Err=\"0\"><Content>"
      "<WifiNIC><EnableWifi>1</EnableWifi><NicCfg>"
      "<IPAddr><IpV4>192.0.2.20</IpV4><IpV6></IpV6></IPAddr><Netmask><IpV4></IpV4><IpV6></IpV6></Netmask>"
      "<Gateway><IpV4></IpV4><IpV6></IpV6></Gateway><MACAddr></MACAddr><EnableDHCP>1</EnableDHCP>"
      "<EnableAutoDNS>0</EnableAutoDNS><Mtu>0</Mtu><Interface>0</Interface>"
      "<DNS1><IpV4></IpV4><IpV6></IpV6></DNS1><DNS2><IpV4></IpV4><IpV6></IpV6></DNS2>"
      "</NicCfg></WifiNIC><EssID>lab-net</EssID><Security>1</Security>"
      "<Key><Wep><Authentication>1</Authentication><Active>2</Active><KeyType>0</KeyType>"
      "<KeyInfo>a2V5AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==</KeyInfo>"
      "</Wep></Key><WifiLinkMode>1</WifiLinkMode><Res>AAAA</Res><apEssID>cam-ap</apEssID>"
      "<apKeyInfo>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==</apKeyInfo>"
      "</Content></Message>\n";
  expect_golden_answer(37, w, golden);
}

TEST_F(SysWireless, GoldenAccessPointsRequest) {
  NET_DEV_PARAM_WIFI_APSET_T a{};
  a.Count = 1;
  std::strcpy(a.APs[0].EssId, "lab-net");
  a.APs[0].Security = 4;
  a.APs[0].EncryptType = 2;
  // Quality is signed, and -40 travels as "-40".
  a.APs[0].Quality = -40;
  a.APs[0].BitRate = 54;
  const std::string golden = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_WIFI_APSET\" Type=\"REQ\"><Content><Count>1</Count><APs><Item>"
      "<EssId>lab-net</EssId><Security>4</Security><Authentication>0</Authentication>"
      "<EncryptType>2</EncryptType><Quality>-40</Quality><BitRate>54</BitRate></Item></APs></Content></Message>\n";
  // Count 1 writes only the first item. The other 31 slots are not written.
  expect_golden_request(36, a, golden);
}

}  // namespace
