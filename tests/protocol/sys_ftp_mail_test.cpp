// FTP upload (id 42) and mail (id 43) settings through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/sys_ftp_mail.h"
#include "codec_test_util.h"

namespace {

using namespace sys_codec;

// Fixture for ids 42 and 43, with all messages registered by SysCodec.
class SysFtpMail : public SysCodec {};

// Seed 42 keeps the 40 passes repeatable. Every text array is reset to printable text after the
// random fill so the whole-struct compare can hold.
TEST_F(SysFtpMail, RandomRoundTrip) {
  Rng rng(42);
  for (int i = 0; i < 40; i++) {
    auto f = rng.any<NET_DEV_PARAM_FTPUPLOAD_CFG_T>();
    rng.text(f.IpAddr.Addr);
    rng.text(f.UserName);
    rng.text(f.PassWord);
    rng.text(f.TopCustomDir);
    rng.text(f.SubCustomDir);
    // rng.text picks a random length below the width, so the longest text may never come up. 259
    // characters with the terminator at index 259 force it on the first pass.
    if (i == 0) {  // the last field at its full width
      std::memset(f.SubCustomDir, 'd', 259);
      f.SubCustomDir[259] = 0;
    }
    expect_round_trip(42, f);

    auto m = rng.any<NET_DEV_PARAM_SMTP_CFG_T>();
    rng.text(m.IpAddr.Addr);
    rng.text(m.FromAddr.Addr);
    rng.text(m.FromUserName);
    rng.text(m.FromPassWord);
    rng.text(m.ToAddr1.Addr);
    rng.text(m.ToAddr2.Addr);
    rng.text(m.ToAddr3.Addr);
    expect_round_trip(43, m);
  }
}

TEST_F(SysFtpMail, EdgeCases) {
  EXPECT_EQ(wire_name(42, PT_GSET_GET), "GET_NET_DEV_PARAM_FTPUPLOAD_CFG");
  EXPECT_EQ(wire_name(42, PT_GSET_SET), "SET_NET_DEV_PARAM_FTPUPLOAD_CFG");

  // Only Port is set, to the largest 16-bit value. Every empty text is still written as an empty
  // element, including the Addr nested in IpAddr.
  NET_DEV_PARAM_FTPUPLOAD_CFG_T port{};
  port.Port = 65535;
  // Only the second recipient is set, yet all three ToAddr groups are written, the empty ones with
  // an empty Addr.
  NET_DEV_PARAM_SMTP_CFG_T only2{};
  std::strcpy(only2.ToAddr2.Addr, "ops@example.org");
  run_encode_cases({
      {"port 65535", content_of(pack_request(42, port)),
       "<IpAddr><Addr></Addr></IpAddr><Port>65535</Port><UserName></UserName><PassWord></PassWord>"
       "<DirLevel>0</DirLevel><TopDirMode>0</TopDirMode><SubDirMode>0</SubDirMode><EnableAnony>0</EnableAnony>"
       "<TopCustomDir></TopCustomDir><SubCustomDir></SubCustomDir>"},
      {"every recipient group written", content_of(pack_answer(43, only2)),
       "<IpAddr><Addr></Addr></IpAddr><Port>0</Port><SSLEnable>0</SSLEnable><FromAddr><Addr></Addr></FromAddr>"
       "<FromUserName></FromUserName><FromPassWord></FromPassWord><ToAddr1><Addr></Addr></ToAddr1>"
       "<ToAddr2><Addr>ops@example.org</Addr></ToAddr2><ToAddr3><Addr></Addr></ToAddr3>"},
  });
  // IpV4 and IpV6 inside IpAddr, and a bare Addr under Content, both leave IpAddr.Addr empty.
  // Texts are cut to width minus one: 300 to 255, 300 to 259, 20 to 15. Port wraps in 16 bits, so
  // 65536 becomes 0 and -1 becomes 65535.
  run_decode_cases<NET_DEV_PARAM_FTPUPLOAD_CFG_T>(
      42, {
              {"address pair is not the server text",
               "<IpAddr><IpV4>192.0.2.1</IpV4><IpV6>::1</IpV6></IpAddr><Addr>x</Addr>",
               [](const NET_DEV_PARAM_FTPUPLOAD_CFG_T& f) { EXPECT_STREQ(f.IpAddr.Addr, ""); }},
              {"texts cut to their fields",
               "<IpAddr><Addr>" + repeat('a', 300) + "</Addr></IpAddr><TopCustomDir>" + repeat('t', 300) +
                   "</TopCustomDir><PassWord>" + repeat('p', 20) + "</PassWord>",
               [](const NET_DEV_PARAM_FTPUPLOAD_CFG_T& f) {
                 EXPECT_EQ(std::string(f.IpAddr.Addr), repeat('a', 255));
                 EXPECT_EQ(std::string(f.TopCustomDir), repeat('t', 259));
                 EXPECT_EQ(std::string(f.PassWord), repeat('p', 15));
               }},
              {"port 65536", "<Port>65536</Port>",
               [](const NET_DEV_PARAM_FTPUPLOAD_CFG_T& f) { EXPECT_EQ(f.Port, 0); }},
              {"port -1", "<Port>-1</Port>",
               [](const NET_DEV_PARAM_FTPUPLOAD_CFG_T& f) { EXPECT_EQ(f.Port, 65535); }},
          });
  // 70000 minus 65536 leaves 4464. A recipient is read only from an Addr inside its own ToAddr
  // group. The bare Addr fills no ToAddr1, and text placed straight inside ToAddr3 is not read.
  run_decode_cases<NET_DEV_PARAM_SMTP_CFG_T>(
      43, {
              {"SSLEnable keeps 16 bits", "<SSLEnable>70000</SSLEnable>",
               [](const NET_DEV_PARAM_SMTP_CFG_T& m) { EXPECT_EQ(m.SSLEnable, 4464); }},
              {"recipients stay apart", "<ToAddr2><Addr>b@x</Addr></ToAddr2><Addr>a@x</Addr><ToAddr3>c@x</ToAddr3>",
               [](const NET_DEV_PARAM_SMTP_CFG_T& m) {
                 EXPECT_STREQ(m.ToAddr1.Addr, "");
                 EXPECT_STREQ(m.ToAddr2.Addr, "b@x");
                 EXPECT_STREQ(m.ToAddr3.Addr, "");
               }},
          });
}

// The password and the subdirectory contain &, < and >, which the expected text shows escaped as
// &amp;, &lt; and &gt;.
TEST_F(SysFtpMail, GoldenFtpAnswer) {
  NET_DEV_PARAM_FTPUPLOAD_CFG_T f{};
  std::strcpy(f.IpAddr.Addr, "ftp.example.org");
  f.Port = 21;
  std::strcpy(f.UserName, "upload");
  std::strcpy(f.PassWord, "p&ss");
  f.DirLevel = 2;
  f.TopDirMode = 1;
  f.SubDirMode = 3;
  f.EnableAnony = 0;
  std::strcpy(f.TopCustomDir, "site-a");
  std::strcpy(f.SubCustomDir, "cam<1>");
  const std::string golden = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_FTPUPLOAD_CFG\" Type=\"RES\" Err=\"0\"><Content>"
      "<IpAddr><Addr>ftp.example.org</Addr></IpAddr><Port>21</Port><UserName>upload</UserName>"
      "<PassWord>p&amp;ss</PassWord><DirLevel>2</DirLevel><TopDirMode>1</TopDirMode><SubDirMode>3</SubDirMode>"
      "<EnableAnony>0</EnableAnony><TopCustomDir>site-a</TopCustomDir><SubCustomDir>cam&lt;1&gt;</SubCustomDir>"
      "</Content></Message>\n";
  expect_golden_answer(42, f, golden);
}

// ToAddr2 is left unset, yet it is still written as an empty group between the other two.
TEST_F(SysFtpMail, GoldenMailRequest) {
  NET_DEV_PARAM_SMTP_CFG_T m{};
  std::strcpy(m.IpAddr.Addr, "smtp.example.org");
  m.Port = 465;
  m.SSLEnable = 1;
  std::strcpy(m.FromAddr.Addr, "cam@example.org");
  std::strcpy(m.FromUserName, "cam");
  std::strcpy(m.FromPassWord, "mailpw");
  std::strcpy(m.ToAddr1.Addr, "a@example.org");
  std::strcpy(m.ToAddr3.Addr, "c@example.org");
  const std::string golden = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_SMTP_CFG\" Type=\"REQ\"><Content><IpAddr><Addr>smtp.example.org</Addr></IpAddr>"
      "<Port>465</Port><SSLEnable>1</SSLEnable><FromAddr><Addr>cam@example.org</Addr></FromAddr>"
      "<FromUserName>cam</FromUserName><FromPassWord>mailpw</FromPassWord>"
      "<ToAddr1><Addr>a@example.org</Addr></ToAddr1><ToAddr2><Addr></Addr></ToAddr2>"
      "<ToAddr3><Addr>c@example.org</Addr></ToAddr3></Content></Message>\n";
  expect_golden_request(43, m, golden);
}

}  // namespace
