// Accounts and verification codes, host services, network interfaces and the
// server configuration of the centre host through the registry: a golden
// text per family and the cases where the kinds differ from the common frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform_test_util.h"
#include "protocol/platform/mc_accounts.h"
#include "protocol/platform/mc_netifs.h"
#include "protocol/platform/mc_servers.h"
#include "protocol/platform/mc_services.h"

using namespace pftest;

namespace {

class PlatformHost : public Registered {};

// ---- accounts --------------------------------------------------------------------

TEST_F(PlatformHost, RegistrationGoldenAndCodes) {
  // Value-initialised so the memcmp after decoding compares padding too.
  MSG_REGISTERUSER_T u{};
  std::strcpy(u.Name, "li");
  u.Sex = 1;
  // The angle brackets must be escaped as &lt; and &gt; on packing and restored on decoding.
  std::strcpy(u.Password, "pw<1>");
  std::strcpy(u.Email, "li@example.com");
  std::strcpy(u.Phone, "5550100");
  u.VerCode = 4321;
  const std::string golden = "<Name>li</Name><Sex>1</Sex><Password>pw&lt;1&gt;</Password>"
                             "<Email>li@example.com</Email><Phone>5550100</Phone><VerCode>4321</VerCode>";
  EXPECT_EQ(pack_post(225, false, u), with_content("POST_MSG_REGISTERUSER", false, golden));
  auto back = decode_content<MSG_REGISTERUSER_T>("POST_MSG_REGISTERUSER", false, 225, golden);
  EXPECT_EQ(std::memcmp(back.get(), &u, sizeof u), 0);
  // The registration answer has no body, even when a record is passed.
  EXPECT_EQ(pack_post(225, true, u), empty_content("POST_MSG_REGISTERUSER", true));

  // A verification code is a number: leading zeros do not come back.
  auto code = decode_content<MSG_CHECKVERCODE_T>("POST_MSG_CHECKVERCODE", false, 223,
                                                 "<Phone>5550100</Phone><VerCode>000123</VerCode>");
  // 000123 is read as the integer 123 and repacked as 123.
  EXPECT_EQ(code->VerCode, 123);
  EXPECT_EQ(content_of(pack_post(223, false, *code)), "<Phone>5550100</Phone><VerCode>123</VerCode>");
  // Password keeps 39 of 40 characters.
  auto pw = decode_content<MSG_MODPASSWD_T>("POST_MSG_MODPASSWD", false, 227,
                                            "<Password>" + std::string(40, 'p') + "</Password>");
  EXPECT_EQ(std::string(pw->Password), std::string(39, 'p'));
  // Every field of an update travels whatever UpdateField says.
  MSG_UPDATEUSER_T up{};
  // With UpdateField 0, every field is still packed: empty strings as empty elements, Sex as 0.
  up.UpdateField = 0;
  EXPECT_EQ(content_of(pack_post(226, false, up)),
            "<Name></Name><UpdateField>0</UpdateField><NickName></NickName><Sex>0</Sex><Password></Password>"
            "<Email></Email><Phone></Phone>");
}

TEST_F(PlatformHost, UserDevices) {
  // 228 carries one record both ways; 229 answers with it too.
  MSG_ADDUSERDEV_T d{"li", "cam", "HW1"};
  // The text both directions of 228 produce for d.
  const std::string content = "<Name>li</Name><DevName>cam</DevName><HwID>HW1</HwID>";
  EXPECT_EQ(pack_post(228, false, d), with_content("POST_MSG_ADDUSERDEV", false, content));
  EXPECT_EQ(pack_post(228, true, d), with_content("POST_MSG_ADDUSERDEV", true, content));
  // The 229 answer packs all three fields, though its request carries only Name and HwID.
  EXPECT_EQ(pack_post(229, true, d), with_content("POST_MSG_DELUSERDEV", true, content));
  EXPECT_STREQ(decode_content<MSG_ADDUSERDEV_T>("POST_MSG_ADDUSERDEV", true, 228, content)->DevName, "cam");
  // Missing DevName in a 229 answer stays empty while the other two fields are read.
  auto del_ans = decode_content<MSG_ADDUSERDEV_T>("POST_MSG_DELUSERDEV", true, 229, "<Name>li</Name><HwID>HW1</HwID>");
  EXPECT_STREQ(del_ans->Name, "li");
  EXPECT_STREQ(del_ans->DevName, "");
  EXPECT_STREQ(del_ans->HwID, "HW1");
  MSG_DELUSERDEV_REQ_T del{"li", "HW1"};
  EXPECT_EQ(content_of(pack_post(229, false, del)), "<Name>li</Name><HwID>HW1</HwID>");

  // DevID holds 31 characters in a rename, 23 in the device identifier record.
  auto ren = decode_content<MSG_MODDEVNAME_T>("POST_MSG_MODDEVNAME", false, 230,
                                              "<DevID>" + std::string(40, 'd') + "</DevID>");
  // The rename keeps 31 characters of 40.
  EXPECT_EQ(std::string(ren->DevID), std::string(31, 'd'));
  auto id = decode_content<PT_DEV_ID_T>("POST_MSG_GETDEVCONNTYPE", false, 233,
                                        "<DevID>" + std::string(40, 'd') + "</DevID>");
  // The 233 identifier keeps 23 characters of 40.
  EXPECT_EQ(std::string(id->DevID), std::string(23, 'd'));
}

TEST_F(PlatformHost, P2PServersAndConfiguration) {
  MSG_GETP2PSERVER_T s{};
  // Count 5 is packed as written, but only two Srv elements come out in the golden.
  s.Count = 5;
  s.Srvs[0] = {1, "192.0.2.5", 8000, 8001};
  s.Srvs[1] = {2, "192.0.2.6", 9000, 9001};
  std::string text = pack_post(232, true, s);
  EXPECT_EQ(text, with_content("POST_MSG_GETP2PSERVER", true,
                               "<Count>5</Count><Srvs><Srv><P2PType>1</P2PType><ServerIP>192.0.2.5</ServerIP>"
                               "<ServerClientPort>8000</ServerClientPort><ServerDevPort>8001</ServerDevPort></Srv>"
                               "<Srv><P2PType>2</P2PType><ServerIP>192.0.2.6</ServerIP>"
                               "<ServerClientPort>9000</ServerClientPort><ServerDevPort>9001</ServerDevPort></Srv>"
                               "</Srvs>"));
  // Count -1 is kept as sent. The foreign Other element takes slot 0 and leaves it zero, so the
  // Srv after it lands in slot 1.
  auto first_foreign = decode_content<MSG_GETP2PSERVER_T>(
      "POST_MSG_GETP2PSERVER", true, 232, "<Count>-1</Count><Srvs><Other/><Srv><P2PType>4</P2PType></Srv></Srvs>");
  EXPECT_EQ(first_foreign->Count, -1);
  EXPECT_EQ(first_foreign->Srvs[0].P2PType, 0);
  EXPECT_EQ(first_foreign->Srvs[1].P2PType, 4);

  // P2pType with a small p here; P2PType is not read.
  auto cfg = decode_content<MSG_GETDEVP2PCFG_RSP_T>("POST_MSG_GETDEVP2PCFG", true, 234,
                                                    "<P2PType>3</P2PType><P2pID>X1</P2pID>");
  // P2PType is not read, so P2pType stays 0, while P2pID is read.
  EXPECT_EQ(cfg->P2pType, 0);
  EXPECT_STREQ(cfg->P2pID, "X1");
  MSG_GETDEVP2PCFG_RSP_T c{6, "X2"};
  // Packing writes the small-p spelling that decoding reads.
  EXPECT_EQ(content_of(pack_post(234, true, c)), "<P2pType>6</P2pType><P2pID>X2</P2pID>");
}

// ---- services and machine control -----------------------------------------------

TEST_F(PlatformHost, ServicesGoldenAndModules) {
  // Value-initialised so the round-trip memcmp covers unused slots.
  MSG_GETSERVICES_T s{};
  s.Count = 2;
  s.Srvs[0] = {1, 1};
  s.Srvs[1] = {7, 0};
  const std::string golden =
      "<Count>2</Count><Srvs><Srv><ID>1</ID><State>1</State></Srv><Srv><ID>7</ID><State>0</State></Srv></Srvs>";
  EXPECT_EQ(pack_post(235, true, s), with_content("POST_MSG_GETSERVICES", true, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETSERVICES_T>("POST_MSG_GETSERVICES", true, 235, golden).get(), &s,
                        sizeof s),
            0);
  // Count 15 is written as 15, but only 12 Srv elements are emitted.
  s.Count = 15;
  EXPECT_EQ(occurrences(pack_post(235, true, s), "<Srv>"), 12u);

  MSG_CTRLSERVICES_T c{2, 6};
  // Packing writes modules in lower case.
  EXPECT_EQ(content_of(pack_post(236, false, c)), "<Action>2</Action><modules>6</modules>");
  // Modules with a capital is not read, so modules stays 0.
  auto upper = decode_content<MSG_CTRLSERVICES_T>("POST_MSG_CTRLSERVICES", false, 236,
                                                  "<Action>1</Action><Modules>6</Modules>");
  EXPECT_EQ(upper->modules, 0);
  // The control answer packs empty content even when the record is passed.
  EXPECT_EQ(pack_post(236, true, c), empty_content("POST_MSG_CTRLSERVICES", true));
  MessageRecord r = post(237, true);
  // Negative error codes pass into the empty-content frame unchanged.
  r.err = -3;
  EXPECT_EQ(pack_record(r), empty_content("POST_MSG_CTRLMACHINE", true, -3));
}

// ---- network interfaces ---------------------------------------------------------

TEST_F(PlatformHost, BondingGolden) {
  MSG_ADDBONDING_T b{};
  b.Count = 2;
  // Members pack as IP elements holding IfName inside Ifs, while the Ip block spells Ifname with a
  // small n. Empty DefGw, DNS1 and DNS2 appear as empty elements.
  std::strcpy(b.Ifs[0], "eth0");
  std::strcpy(b.Ifs[1], "eth1");
  b.Mode = 4;
  std::strcpy(b.Ip.Ifname, "bond0");
  std::strcpy(b.Ip.Addr, "192.0.2.10");
  std::strcpy(b.Ip.Netmask, "255.255.255.0");
  const std::string golden =
      "<Count>2</Count><Ifs><IP><IfName>eth0</IfName></IP><IP><IfName>eth1</IfName></IP></Ifs><Mode>4</Mode>"
      "<Ip><Ifname>bond0</Ifname><Addr>192.0.2.10</Addr><Netmask>255.255.255.0</Netmask><DefGw></DefGw>"
      "<DNS1></DNS1><DNS2></DNS2></Ip>";
  EXPECT_EQ(pack_post(245, false, b), with_content("POST_MSG_ADDBONDING", false, golden));
  auto back = decode_content<MSG_ADDBONDING_T>("POST_MSG_ADDBONDING", false, 245, golden);
  // The round trip restores the record byte for byte.
  EXPECT_EQ(std::memcmp(back.get(), &b, sizeof b), 0);

  // Count 0 packs Ifs as the self-closing <Ifs />.
  b.Count = 0;
  EXPECT_EQ(content_of(pack_post(245, false, b)),
            "<Count>0</Count><Ifs /><Mode>4</Mode><Ip><Ifname>bond0</Ifname><Addr>192.0.2.10</Addr>"
            "<Netmask>255.255.255.0</Netmask><DefGw></DefGw><DNS1></DNS1><DNS2></DNS2></Ip>");

  struct Case {
    const char* what;
    std::string content;
    const char* member0;
    const char* member1;
    const char* bond;
    int32_t mode;
  } cases[] = {
      {"members as If elements take slots but fill nothing",
       "<Count>2</Count><Ifs><If><IfName>eth0</IfName></If><IP><IfName>eth1</IfName></IP></Ifs>", "", "eth1", "", 0},
      {"a block named IP leaves the settings zero",
       "<Count>0</Count><IP><Ifname>bond0</Ifname></IP><Mode>1</Mode>", "", "", "", 1},
      {"Mode and Ip read wherever they stand",
       "<Ip><Ifname>bond1</Ifname></Ip><Mode>2</Mode><Count>1</Count><Ifs><IP><IfName>" + std::string(20, 'e') +
           "</IfName></IP></Ifs>",
       "eeeeeeeeeeeeeee", "", "bond1", 2},
  };
  // In the first case an If element takes slot 0 without filling it, and the IP after it fills
  // slot 1. In the second, a top-level IP block is not Ip, so the settings stay zero while Mode is
  // still read. In the third, Mode and Ip are read before Count, and a 20-character member keeps
  // 15.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = decode_content<MSG_ADDBONDING_T>("POST_MSG_ADDBONDING", false, 245, c.content);
    EXPECT_STREQ(d->Ifs[0], c.member0);
    EXPECT_STREQ(d->Ifs[1], c.member1);
    EXPECT_STREQ(d->Ip.Ifname, c.bond);
    EXPECT_EQ(d->Mode, c.mode);
  }
}

TEST_F(PlatformHost, InterfaceNamesKeepTheirCapitals) {
  // check inspects the decoded record once the name, direction and id have been asserted.
  struct Case {
    const char* what;
    const char* name;
    bool answer;
    int id;
    std::string content;
    std::function<void(const Record&)> check;
  };
  // Reads a NUL-terminated string at a byte offset in the content. Every case passes 0, the
  // record's first text field.
  auto text_of = [](const Record& r, size_t offset) {
    return std::string(static_cast<const char*>(r->content) + offset);
  };
  // Each interface-name field accepts only its own capitalisation, which differs between request
  // and answer and between 243 and 244. The last two cases check that the size cut keeps 15 and
  // 127 characters.
  const Case cases[] = {
      {"240 request reads IfName", "POST_MSG_GETIFIP", false, 240, "<IfName>eth0</IfName><Ifname>x</Ifname>",
       [&](const Record& r) { EXPECT_EQ(text_of(r, 0), "eth0"); }},
      {"240 request does not read Ifname", "POST_MSG_GETIFIP", false, 240, "<Ifname>eth0</Ifname>",
       [&](const Record& r) { EXPECT_EQ(text_of(r, 0), ""); }},
      {"240 answer reads Ifname, not IfName", "POST_MSG_GETIFIP", true, 240, "<IfName>eth0</IfName>",
       [&](const Record& r) { EXPECT_EQ(text_of(r, 0), ""); }},
      {"243 reads ExIfname, not ExIfName", "POST_MSG_ADDEXIFIP", false, 243, "<ExIfName>eth0:1</ExIfName>",
       [&](const Record& r) { EXPECT_EQ(text_of(r, 0), ""); }},
      {"244 reads ExIfName, not ExIfname", "POST_MSG_DELEXIFIP", false, 244, "<ExIfname>eth0:1</ExIfname>",
       [&](const Record& r) { EXPECT_EQ(text_of(r, 0), ""); }},
      {"244 with ExIfName", "POST_MSG_DELEXIFIP", false, 244, "<ExIfName>eth0:1</ExIfName>",
       [&](const Record& r) { EXPECT_EQ(text_of(r, 0), "eth0:1"); }},
      {"246 carries the interface name alone", "POST_MSG_DELBONDING", false, 246,
       "<IfName>" + std::string(16, 'b') + "</IfName>",
       [&](const Record& r) { EXPECT_EQ(text_of(r, 0), std::string(15, 'b')); }},
      {"WanIP keeps 127 characters", "POST_MSG_SETWANIP", false, 248, "<WanIP>" + std::string(128, 'w') + "</WanIP>",
       [&](const Record& r) { EXPECT_EQ(text_of(r, 0), std::string(127, 'w')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record r = unpack(with_content(c.name, c.answer, c.content));
    // Stops the case if unpacking fails or yields no content, before check dereferences it.
    ASSERT_TRUE(r && r->content);
    EXPECT_EQ(r->id, c.id);
    c.check(r);
  }

  auto ifs = std::make_unique<MSG_GETIFEXIPS_RSP_T>();
  // Zeroed by hand so every packed slot is empty.
  std::memset(ifs.get(), 0, sizeof *ifs);
  // Count 9 is packed as 9 and comes back as 9, but only 8 IP elements are emitted.
  ifs->Count = 9;
  std::string text = pack_post(242, true, *ifs);
  EXPECT_EQ(occurrences(text, "<IP><ExIfname>"), 8u);
  EXPECT_EQ(decode_as<MSG_GETIFEXIPS_RSP_T>(text, 242)->Count, 9);
  // HwAddr keeps 31 of 33 characters. The second If fills Speed and leaves IfName empty. The third
  // If lies beyond Count 2 and is not read.
  auto nw = decode_content<MSG_GETNWIFS_T>("POST_MSG_GETNWIFS", true, 238,
                                           "<Count>2</Count><Ifs><If><IfName>a</IfName><HwAddr>" +
                                               std::string(33, 'h') + "</HwAddr></If><If><Speed>1000</Speed></If>"
                                               "<If><IfName>c</IfName></If></Ifs>");
  EXPECT_STREQ(nw->Ifs[0].IfName, "a");
  EXPECT_EQ(std::string(nw->Ifs[0].HwAddr), std::string(31, 'h'));
  EXPECT_EQ(nw->Ifs[1].Speed, 1000);
  EXPECT_STREQ(nw->Ifs[2].IfName, "");
}

// ---- server configuration ---------------------------------------------------------

TEST_F(PlatformHost, CentreAddressesGolden) {
  MSG_GETCMSIP_T a{};
  a.Count = 1;
  // LAN entries use Ifname with a small n.
  std::strcpy(a.LAN[0].Ifname, "eth0");
  std::strcpy(a.LAN[0].Addr, "192.0.2.2");
  std::strcpy(a.LAN[0].Netmask, "255.255.255.0");
  std::strcpy(a.WAN, "198.51.100.2");
  const std::string golden = "<Count>1</Count><LAN><IP><Ifname>eth0</Ifname><Addr>192.0.2.2</Addr>"
                             "<Netmask>255.255.255.0</Netmask></IP></LAN><WAN>198.51.100.2</WAN>";
  EXPECT_EQ(pack_post(257, true, a), with_content("POST_MSG_GETCMSIP", true, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETCMSIP_T>("POST_MSG_GETCMSIP", true, 257, golden).get(), &a, sizeof a),
            0);
  // Count 0 packs LAN as the self-closing <LAN />.
  a.Count = 0;
  EXPECT_EQ(content_of(pack_post(257, true, a)), "<Count>0</Count><LAN /><WAN>198.51.100.2</WAN>");
  // Count 10 emits 8 IP elements, and LAN is still closed before WAN.
  a.Count = 10;
  std::string text = pack_post(257, true, a);
  EXPECT_EQ(occurrences(text, "<IP>"), 8u);
  EXPECT_NE(text.find("</LAN><WAN>"), std::string::npos);

  // LAN before Count is skipped, while Count and WAN after it are read.
  auto late = decode_content<MSG_GETCMSIP_T>("POST_MSG_GETCMSIP", true, 257,
                                             "<LAN><IP><IfName>eth0</IfName></IP></LAN><Count>1</Count><WAN>w</WAN>");
  EXPECT_EQ(late->Count, 1);
  EXPECT_STREQ(late->LAN[0].Ifname, "");
  EXPECT_STREQ(late->WAN, "w");
  // IfName with a capital is not read, but Addr in the same entry is.
  auto capital = decode_content<MSG_GETCMSIP_T>("POST_MSG_GETCMSIP", true, 257,
                                                "<Count>1</Count><LAN><IP><IfName>eth0</IfName><Addr>a</Addr></IP></LAN>");
  EXPECT_STREQ(capital->LAN[0].Ifname, "");
  EXPECT_STREQ(capital->LAN[0].Addr, "a");
}

TEST_F(PlatformHost, ServerConfigurationKinds) {
  MSG_GETCMSCFG_T cfg{};
  std::strcpy(cfg.CMSIP, "192.0.2.1");
  cfg.Port = 9000;
  // The 250 request packs CMSIP, Port and an empty Passwd element.
  EXPECT_EQ(content_of(pack_post(250, false, cfg)), "<CMSIP>192.0.2.1</CMSIP><Port>9000</Port><Passwd></Passwd>");
  // The 249 answer keeps 39 of 41 password characters.
  auto c = decode_content<MSG_GETCMSCFG_T>("POST_MSG_GETCMSCFG", true, 249,
                                           "<Passwd>" + std::string(41, 'p') + "</Passwd>");
  EXPECT_EQ(std::string(c->Passwd), std::string(39, 'p'));
  // The 254 request decodes into MSG_GETMSSCFG_T. MSSID keeps 23 of 24 characters, and FSType
  // after it is still read.
  auto mss = decode_content<MSG_GETMSSCFG_T>("POST_MSG_SETMSSCFG", false, 254,
                                             "<MSSID>" + std::string(24, 'm') + "</MSSID><FSType>2</FSType>");
  EXPECT_EQ(std::string(mss->MSSID), std::string(23, 'm'));
  EXPECT_EQ(mss->FSType, 2);

  // These messages carry only a server or gateway identifier, in both directions where shown.
  EXPECT_EQ(pack_post(251, true, PT_MDS_ID_T{"M1"}), with_content("POST_MSG_GETMDSCFG", true, "<MDSID>M1</MDSID>"));
  EXPECT_EQ(pack_post(252, false, PT_MDS_ID_T{"M1"}), with_content("POST_MSG_SETMDSCFG", false, "<MDSID>M1</MDSID>"));
  EXPECT_EQ(pack_post(255, true, PT_AGW_ID_T{"G1"}), with_content("POST_MSG_GETAGWCFG", true, "<AGWID>G1</AGWID>"));
  EXPECT_EQ(pack_post(256, false, PT_AGW_ID_T{"G1"}), with_content("POST_MSG_SETAGWCFG", false, "<AGWID>G1</AGWID>"));
  // The 256 answer has no body.
  EXPECT_EQ(pack_post(256, true, PT_AGW_ID_T{"G1"}), empty_content("POST_MSG_SETAGWCFG", true));
  EXPECT_STREQ(decode_content<PT_AGW_ID_T>("POST_MSG_SETAGWCFG", false, 256, "<AGWID>G2</AGWID>")->AGWID, "G2");
  EXPECT_STREQ(decode_content<PT_MDS_ID_T>("POST_MSG_GETMDSCFG", true, 251, "<MDSID>M2</MDSID>")->MDSID, "M2");
}

}  // namespace
