// Centre parameters and sessions, cascading of centres, administration and
// machine information through the registry: a golden text per family and
// the cases where the kinds differ from the common frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <string>

#include "platform_test_util.h"
#include "protocol/platform/mc_admin.h"
#include "protocol/platform/mc_cascade.h"
#include "protocol/platform/mc_machine.h"
#include "protocol/platform/mc_session.h"

using namespace pftest;

namespace {

// Fixture for the centre tests; each test here gets its setup from Registered, which gtest runs
// before every test.
class PlatformCentre : public Registered {};

// ---- centre parameters and sessions -------------------------------------------

TEST_F(PlatformCentre, ParametersGoldenAndSets) {
  // Value-initialising the record leaves every field the test never sets at zero, so the memcmp
  // after decoding also compares those fields as zero.
  PARAM_MCCONFIG_T c{};
  std::strcpy(c.MCNum, "0001");
  // The angle brackets in the name appear as &lt; and &gt; in the packed text, and decoding turns
  // them back into the raw characters.
  std::strcpy(c.MCName, "Centre <A>");
  c.UTCTime = 1765700000;
  c.Modules = 15;
  const std::string content =
      "<MCNum>0001</MCNum><MCName>Centre &lt;A&gt;</MCName><UTCTime>1765700000</UTCTime><Modules>15</Modules>";
  // A GET carries the record only in its answer and a SET only in its request, so one content
  // string serves as the golden text for both directions.
  EXPECT_EQ(pack_body(100, PT_GSET_GET, true, c), with_content("GET_PARAM_MCCONFIG", true, content));
  EXPECT_EQ(pack_body(100, PT_GSET_SET, false, c), with_content("SET_PARAM_MCCONFIG", false, content));
  // GET request and SET answer: the envelope only.
  EXPECT_EQ(pack_body(100, PT_GSET_GET, false, c), empty_content("GET_PARAM_MCCONFIG", false));
  // The notice record passed here is dropped: a SET answer packs as the envelope alone, whatever
  // record is given.
  EXPECT_EQ(pack_body(101, PT_GSET_SET, true, PARAM_MCNOTICE_T{"n"}), empty_content("SET_PARAM_MCNOTICE", true));
  // Decoding the SET request must restore every byte of c, including the unescaped name, so a
  // field the decoder skipped or mis-escaped would fail the memcmp.
  auto back = decode_as<PARAM_MCCONFIG_T>(with_content("SET_PARAM_MCCONFIG", false, content), 100, PT_GSET_SET);
  EXPECT_EQ(std::memcmp(back.get(), &c, sizeof c), 0);

  // A 200-character notice is cut on decoding. The test expects the first 127 characters in
  // Notice.
  auto notice = decode_as<PARAM_MCNOTICE_T>(
      with_content("GET_PARAM_MCNOTICE", true, "<Notice>" + std::string(200, 'n') + "</Notice>"), 101, PT_GSET_GET);
  EXPECT_EQ(std::string(notice->Notice), std::string(127, 'n'));
  // The same cut applies to MCName: 50 characters in, 39 kept. The other fields are missing from
  // the text and stay zero.
  auto name = decode_as<PARAM_MCCONFIG_T>(
      with_content("GET_PARAM_MCCONFIG", true, "<MCName>" + std::string(50, 'm') + "</MCName>"), 100, PT_GSET_GET);
  EXPECT_EQ(std::string(name->MCName), std::string(39, 'm'));
}

TEST_F(PlatformCentre, KeepaliveSharesTheSystemTimeCallbacks) {
  const std::string content = "<UTCTime>1765700001</UTCTime><TimeZone>UTC+8</TimeZone>";
  // The keepalive answer (id 203) and the system-time GET answer (id 102) decode the same content
  // into the same record type.
  auto keep = decode_as<PARAM_SYSTEMTIME_T>(with_content("POST_MSG_USERKEEPALIVE", true, content), 203);
  EXPECT_EQ(keep->UTCTime, 1765700001);
  EXPECT_STREQ(keep->TimeZone, "UTC+8");
  auto get = decode_as<PARAM_SYSTEMTIME_T>(with_content("GET_PARAM_SYSTEMTIME", true, content), 102, PT_GSET_GET);
  // Both records come from one content string, so byte equality shows the two message kinds are
  // decoded alike.
  EXPECT_EQ(std::memcmp(get.get(), keep.get(), sizeof *get), 0);
  // The keepalive request: envelope only, with the session and channel 0.
  MessageRecord r = post(203, false);
  std::strcpy(r.session, "abc123");
  r.channel = 0;
  EXPECT_EQ(pack_record(r),
            message("POST_MSG_USERKEEPALIVE", false, "<Session>abc123</Session><Channel>0</Channel><Content></Content>"));
}

TEST_F(PlatformCentre, SessionKinds) {
  MSG_USERLOGIN_REQ_T login{};
  std::strcpy(login.Name, "admin");
  // The ampersand in the password must come out as &amp; in the packed content.
  std::strcpy(login.Password, "s3cret&");
  login.Type = 1;
  login.Version = 3;
  EXPECT_EQ(pack_post(201, false, login),
            with_content("POST_MSG_USERLOGIN", false,
                         "<Name>admin</Name><Password>s3cret&amp;</Password><Type>1</Type><Version>3</Version>"));
  // The content's Name and Type are not the attributes of Message.
  auto l = decode_as<MSG_USERLOGIN_REQ_T>(
      with_content("POST_MSG_USERLOGIN", false, "<Type>7</Type><Name>op</Name>"), 201);
  // The text gives Type before Name, yet both are filled, so element order inside this content
  // does not decide which fields are read.
  EXPECT_STREQ(l->Name, "op");
  EXPECT_EQ(l->Type, 7);

  // unpack reads the session from the envelope and the login answer from the Content element of a
  // whole message text.
  Record ans = unpack(message("POST_MSG_USERLOGIN", true,
                              "<Session>S-77</Session><Content><NickName>Op</NickName><Sex>1</Sex>"
                              "<Permissions>255</Permissions><KeepAlive>30</KeepAlive></Content>"));
  const auto* rsp = content_as<MSG_USERLOGIN_RSP_T>(ans);
  // The ASSERT ends the test before the dereferences below if content_as returns no login answer.
  ASSERT_TRUE(rsp);
  EXPECT_STREQ(ans->session, "S-77");
  EXPECT_EQ(rsp->KeepAlive, 30);
  EXPECT_EQ(rsp->Permissions, 255);

  MSG_GETLOGINSERVER_RSP_T ls{};
  std::strcpy(ls.Host, "198.51.100.7");
  ls.Port = 9000;
  // content_of takes only the content part of a packed message, so these checks ignore the
  // envelope.
  EXPECT_EQ(content_of(pack_post(200, true, ls)), "<Host>198.51.100.7</Host><Port>9000</Port>");
  EXPECT_EQ(content_of(pack_post(202, false, MSG_USERLOGOUT_T{4})), "<Reason>4</Reason>");
  // The logout answer packs as the envelope alone even though a record with Reason 4 is passed;
  // only the request carries Reason.
  EXPECT_EQ(pack_post(202, true, MSG_USERLOGOUT_T{4}), empty_content("POST_MSG_USERLOGOUT", true));
}

TEST_F(PlatformCentre, DeviceProtocolList) {
  auto p = std::make_unique<PARAM_DEVPROTO_T>();
  // Zeroing the whole record makes every protocol slot past the first pack as empty strings and
  // zero numbers.
  std::memset(p.get(), 0, sizeof *p);
  p->Count = 1;
  p->Protos[0].ID = 2;
  std::strcpy(p->Protos[0].Name, "onvif");
  std::strcpy(p->Protos[0].UserName, "u");
  std::strcpy(p->Protos[0].UserPasswd, "p");
  p->Protos[0].DevicePort = 80;
  EXPECT_EQ(pack_body(103, PT_GSET_GET, true, *p),
            with_content("GET_PARAM_DEVPROTO", true,
                         "<Count>1</Count><Protos><Proto><ID>2</ID><Name>onvif</Name><UserName>u</UserName>"
                         "<UserPasswd>p</UserPasswd><DevicePort>80</DevicePort></Proto></Protos>"));
  // With Count 20 the packer writes only 16 Proto items but still packs Count as 20, and decoding
  // keeps 20 rather than the number of items read.
  p->Count = 20;
  std::string text = pack_body(103, PT_GSET_GET, true, *p);
  EXPECT_EQ(occurrences(text, "<Proto>"), 16u);
  auto back = decode_as<PARAM_DEVPROTO_T>(text, 103, PT_GSET_GET);
  EXPECT_EQ(back->Count, 20);
  // Protos before Count: items are read only once Count is known, so Count becomes 1 while the
  // first item's ID stays 0.
  auto late = decode_as<PARAM_DEVPROTO_T>(
      with_content("GET_PARAM_DEVPROTO", true, "<Protos><Proto><ID>1</ID></Proto></Protos><Count>1</Count>"), 103,
      PT_GSET_GET);
  EXPECT_EQ(late->Count, 1);
  EXPECT_EQ(late->Protos[0].ID, 0);
  // An item missing DevPort decodes with that field at 0 while its ID is still read.
  auto noport = decode_as<PARAM_DEVPROTO_T>(
      with_content("GET_PARAM_DEVPROTO", true, "<Count>1</Count><Protos><Proto><ID>1</ID></Proto></Protos>"), 103,
      PT_GSET_GET);
  EXPECT_EQ(noport->Protos[0].ID, 1);
  EXPECT_EQ(noport->Protos[0].DevicePort, 0);
}

// ---- cascading ------------------------------------------------------------------

TEST_F(PlatformCentre, CascadeGoldenAndPath) {
  MSG_CHILDMCPATHREPORT_T path{};
  path.Path.Count = 2;
  std::strcpy(path.Path.Steps[0].Value, "c1");
  std::strcpy(path.Path.Steps[0].CMSIP, "192.0.2.1");
  path.Path.Steps[0].Port = 9000;
  // The second step sets only Value, so the golden text shows its CMSIP as an empty element and
  // its Port as 0.
  std::strcpy(path.Path.Steps[1].Value, "c2");
  const std::string golden =
      "<Path><Count>2</Count><Steps><Step><Value>c1</Value><CMSIP>192.0.2.1</CMSIP><Port>9000</Port></Step>"
      "<Step><Value>c2</Value><CMSIP></CMSIP><Port>0</Port></Step></Steps></Path>";
  EXPECT_EQ(pack_post(467, false, path), with_content("POST_MSG_CHILDMCPATHREPORT", false, golden));
  auto back = decode_as<MSG_CHILDMCPATHREPORT_T>(with_content("POST_MSG_CHILDMCPATHREPORT", false, golden), 467);
  // The round trip must rebuild the nested path byte for byte, the empty second-step fields
  // included.
  EXPECT_EQ(std::memcmp(back.get(), &path, sizeof path), 0);

  // Count 7 goes beyond the steps the packer writes: only 5 Step elements appear.
  path.Path.Count = 7;
  EXPECT_EQ(occurrences(pack_post(467, false, path), "<Step>"), 5u);

  // Each case gives the Path.Count expected after decoding and the Value of the first step, so a
  // steps list read in the wrong place shows up as a non-empty first value.
  struct Case {
    const char* what;
    std::string content;
    int32_t count;
    const char* first;
  } cases[] = {
      {"Steps directly under Content are not read", "<Path><Count>1</Count></Path><Steps><Step><Value>x</Value>"
                                                    "</Step></Steps>", 1, ""},
      {"Count after Steps inside Path reads no steps", "<Path><Steps><Step><Value>x</Value></Step></Steps>"
                                                       "<Count>1</Count></Path>", 1, ""},
      {"Count directly under Content is not the path's", "<Count>1</Count><Path><Steps><Step><Value>x</Value>"
                                                         "</Step></Steps></Path>", 0, ""},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags each failure with the case text, since all cases share the same EXPECTs.
    SCOPED_TRACE(c.what);
    auto p = decode_as<MSG_CHILDMCPATHREPORT_T>(with_content("POST_MSG_CHILDMCPATHREPORT", false, c.content), 467);
    EXPECT_EQ(p->Path.Count, c.count);
    EXPECT_STREQ(p->Path.Steps[0].Value, c.first);
  }
}

TEST_F(PlatformCentre, CascadeKinds) {
  MSG_GETPARENTMCCFG_T cfg{};
  std::strcpy(cfg.CMSIP, "198.51.100.1");
  cfg.Port = 5060;
  std::strcpy(cfg.Auth, "k");
  cfg.State = 1;
  // Request 458 packs as the envelope alone even from a filled record. Request 459 packs every
  // field, and Disable comes out 0 from the value-initialised record.
  EXPECT_EQ(pack_post(458, false, cfg), empty_content("POST_MSG_GETPARENTMCCFG", false));
  EXPECT_EQ(content_of(pack_post(459, false, cfg)),
            "<CMSIP>198.51.100.1</CMSIP><Port>5060</Port><Auth>k</Auth><Disable>0</Disable><State>1</State>");

  auto mcs = std::make_unique<MSG_GETCHILDMCS_RSP_T>();
  std::memset(mcs.get(), 0, sizeof *mcs);
  // Total 100 and Count 70: only 64 Mc items are packed, the text keeps Count 70, and decoding
  // returns 70 rather than the number of items read.
  mcs->Total = 100;
  mcs->Count = 70;
  std::string text = pack_post(460, true, *mcs);
  EXPECT_EQ(occurrences(text, "<Mc>"), 64u);
  EXPECT_NE(text.find("<Total>100</Total><Count>70</Count><Mcs><Mc>"), std::string::npos);
  EXPECT_EQ(decode_as<MSG_GETCHILDMCS_RSP_T>(text, 460)->Count, 70);
  mcs->Count = 0;
  // With Count 0 the list packs as the self-closing element "<Mcs />".
  EXPECT_EQ(content_of(pack_post(460, true, *mcs)), "<Total>100</Total><Count>0</Count><Mcs />");
  EXPECT_EQ(content_of(pack_post(460, false, PT_PAGING_T{0, 64})), "<StartRow>0</StartRow><PageSize>64</PageSize>");

  // The child keepalive request (466) decodes into MSG_DELCHILDMC_T, and its 40-character ID is
  // cut to 31. Its answer carries only a UTCTime.
  auto child = decode_as<MSG_DELCHILDMC_T>(
      with_content("POST_MSG_CHILDMCKEEPALIVE", false, "<ID>" + std::string(40, 'c') + "</ID>"), 466);
  EXPECT_EQ(std::string(child->ID), std::string(31, 'c'));
  EXPECT_EQ(content_of(pack_post(466, true, PT_UTCTIME_T{5})), "<UTCTime>5</UTCTime>");
  // The ID here keeps 23 of 40 characters, a shorter limit than the child keepalive's. OLDevs
  // after it is still read.
  auto gls = decode_as<MSG_GLSREPORTSTATUS_T>(
      with_content("POST_MSG_GLSREPORTSTATUS", false, "<ID>" + std::string(40, 'g') + "</ID><OLDevs>3</OLDevs>"), 469);
  EXPECT_EQ(std::string(gls->ID), std::string(23, 'g'));
  EXPECT_EQ(gls->OLDevs, 3);
}

// ---- administration ---------------------------------------------------------------

TEST_F(PlatformCentre, AdministrationGoldenAndSharedRecords) {
  MSG_SYSDBBACKUP_T b{};
  std::strcpy(b.Host, "192.0.2.9");
  b.Port = 21;
  // Empty user name and password pack as empty elements, not as missing ones.
  std::strcpy(b.UserName, "");
  std::strcpy(b.Passwd, "");
  std::strcpy(b.FileName, "db-1.bak");
  const std::string golden = "<Host>192.0.2.9</Host><Port>21</Port><UserName></UserName><Passwd></Passwd>"
                             "<FileName>db-1.bak</FileName>";
  EXPECT_EQ(pack_post(209, true, b), with_content("POST_MSG_SYSDBBACKUP", true, golden));
  auto bb = decode_as<MSG_SYSDBBACKUP_T>(with_content("POST_MSG_SYSDBBACKUP", true, golden), 209);
  EXPECT_EQ(std::memcmp(bb.get(), &b, sizeof b), 0);

  // 210 and 215 share a pair; 219 answers with the same record.
  MSG_SYSDBRECOVERY_T f{"up.bin"};
  // Requests 210 and 215 pack the same record with the same content under different message names.
  std::string r210 = pack_post(210, false, f);
  std::string r215 = pack_post(215, false, f);
  EXPECT_EQ(r210, with_content("POST_MSG_SYSDBRECOVERY", false, "<FileName>up.bin</FileName>"));
  EXPECT_EQ(r215, with_content("POST_MSG_SYSTEMUPDATE", false, "<FileName>up.bin</FileName>"));
  // The 219 answer packs content identical to the 210 request, and both directions decode back to
  // the same FileName.
  EXPECT_EQ(content_of(pack_post(219, true, f)), content_of(r210));
  EXPECT_STREQ(decode_as<MSG_SYSDBRECOVERY_T>(r215, 215)->FileName, "up.bin");
  EXPECT_STREQ(decode_as<MSG_SYSDBRECOVERY_T>(pack_post(219, true, f), 219)->FileName, "up.bin");

  // Envelope-only directions attach nothing.
  for (auto [id, answer, name] : {std::tuple{208, false, "POST_MSG_GETRECOVERYHOST"},
                                  std::tuple{214, false, "POST_MSG_GETSYSUPDATEPATH"},
                                  std::tuple{211, true, "POST_MSG_RESOURCEUPDATED"},
                                  std::tuple{215, true, "POST_MSG_SYSTEMUPDATE"}}) {
    // Every pair in this list packs as the envelope only, even though a record is passed.
    // Unpacking gives a null content and keeps the message id.
    SCOPED_TRACE(name);
    MSG_GETSYSUPDATEPATH_T any{};
    std::string text = pack_post(id, answer, any);
    EXPECT_EQ(text, empty_content(name, answer));
    Record r = unpack(text);
    EXPECT_EQ(r->content, nullptr);
    EXPECT_EQ(r->id, id);
  }
}

TEST_F(PlatformCentre, AdministrationDecoding) {
  // A 1100-character Dir is cut to 1023 on decoding.
  auto dir = decode_as<MSG_GETSYSUPDATEPATH_T>(
      with_content("POST_MSG_GETSYSUPDATEPATH", true, "<Dir>" + std::string(1100, 'd') + "</Dir>"), 214);
  EXPECT_EQ(std::string(dir->Dir), std::string(1023, 'd'));
  // Passwd given before Host is still read. Passwd keeps 39 of 40 characters and Host keeps 127 of
  // 128.
  auto host = decode_as<MSG_GETRECOVERYHOST_T>(
      with_content("POST_MSG_GETRECOVERYHOST", true,
                   "<Passwd>" + std::string(40, 'p') + "</Passwd><Host>" + std::string(128, 'h') + "</Host>"),
      208);
  EXPECT_EQ(std::string(host->Passwd), std::string(39, 'p'));
  EXPECT_EQ(std::string(host->Host), std::string(127, 'h'));
  // AreaID keeps 23 of 24 characters, and Type after it is still read.
  auto next = decode_as<MSG_GETNEXTID_REQ_T>(
      with_content("POST_MSG_GETNEXTID", false, "<AreaID>" + std::string(24, 'a') + "</AreaID><Type>2</Type>"), 204);
  EXPECT_EQ(std::string(next->AreaID), std::string(23, 'a'));
  EXPECT_EQ(next->Type, 2);
  // Name and Type are the content's own elements, not the Message attributes.
  auto exist = decode_as<MSG_CHECKEXIST_REQ_T>(
      with_content("POST_MSG_CHECKEXIST", false, "<Name>cam-1</Name><Type>3</Type>"), 221);
  EXPECT_STREQ(exist->Name, "cam-1");
  EXPECT_EQ(exist->Type, 3);
  // Only AOCount is in the text. The zero sum shows the four other counters stay zero rather than
  // taking a leftover value.
  auto audit = decode_as<MSG_SYSTEMAUDIT_T>(with_content("POST_MSG_SYSTEMAUDIT", true, "<AOCount>9</AOCount>"), 213);
  EXPECT_EQ(audit->DevCount + audit->AVCount + audit->DSCount + audit->AICount, 0);
  EXPECT_EQ(audit->AOCount, 9);
}

// ---- machine and run-time information ------------------------------------------

TEST_F(PlatformCentre, MachineInfoGolden) {
  auto m = std::make_unique<MSG_GETMACHINEINFO_T>();
  // Zeroing makes every string the test leaves unset pack as an empty element, as the golden text
  // shows for the Bios, BaseBoard, CPU and Disk fields.
  std::memset(m.get(), 0, sizeof *m);
  std::strcpy(m->Bios.Verdor, "B");
  std::strcpy(m->CPU.Cores, "8");
  m->Mem.Count = 1;
  std::strcpy(m->Mem.Mems[0].Size, "8G");
  std::strcpy(m->Disk.DeviceModel, "D");
  const std::string golden =
      "<Bios><Verdor>B</Verdor><Version></Version><ReleaseDate></ReleaseDate></Bios>"
      "<BaseBoard><Manufacturer></Manufacturer><ProductName></ProductName></BaseBoard>"
      "<CPU><SocketDesignation></SocketDesignation><Family></Family><Cores>8</Cores><Manufacturer></Manufacturer>"
      "<Version></Version><CacheSize></CacheSize></CPU>"
      "<Mem><Count>1</Count><Mems><Mem><Size>8G</Size><Speed></Speed><Manufacturer></Manufacturer>"
      "<SerialNumber></SerialNumber></Mem></Mems></Mem>"
      "<Disk><DeviceModel>D</DeviceModel><SerialNumber></SerialNumber></Disk>";
  EXPECT_EQ(pack_post(216, true, *m), with_content("POST_MSG_GETMACHINEINFO", true, golden));
  auto back = decode_as<MSG_GETMACHINEINFO_T>(with_content("POST_MSG_GETMACHINEINFO", true, golden), 216);
  EXPECT_EQ(std::memcmp(back.get(), m.get(), sizeof *m), 0);

  // Count 12 with Speed set in every slot: the packer writes 8 modules, but decoding keeps Count
  // 12 and still fills slot 7.
  m->Mem.Count = 12;
  for (auto& mem : m->Mem.Mems) std::strcpy(mem.Speed, "2400");
  std::string text = pack_post(216, true, *m);
  // Counting "<Mem><Size>" matches only module items, because the group element opens with
  // "<Mem><Count>".
  EXPECT_EQ(occurrences(text, "<Mem><Size>"), 8u);
  auto twelve = decode_as<MSG_GETMACHINEINFO_T>(text, 216);
  EXPECT_EQ(twelve->Mem.Count, 12);
  EXPECT_STREQ(twelve->Mem.Mems[7].Speed, "2400");

  // With err set to 1, the answer packs as the envelope with that error and without the machine
  // record passed in.
  MessageRecord err = post(216, true, m.get(), sizeof *m);
  err.err = 1;
  EXPECT_EQ(pack_record(err), empty_content("POST_MSG_GETMACHINEINFO", true, 1));
}

TEST_F(PlatformCentre, MachineAndRunTimeDecoding) {
  struct Case {
    const char* what;
    std::string content;
    // Each case carries its own check, because the cases test different groups of the run-time
    // record.
    std::function<void(const MSG_GETRTIINFO_T&)> check;
  };
  // A counter directly under the outer CPU is ignored. Only the nested CPU fills the CPU.CPU
  // fields, and each Core fills its own slot.
  const Case cases[] = {
      {"inner CPU, count and cores; a counter under the outer CPU is ignored",
       "<CPU><User>5</User><CPU><User>1</User><Idle>9</Idle></CPU><Count>2</Count><Cores><Core><User>2</User></Core>"
       "<Core><SoftIRQ>3</SoftIRQ></Core></Cores></CPU>",
       [](const MSG_GETRTIINFO_T& r) {
         EXPECT_EQ(r.CPU.CPU.User, 1);
         EXPECT_EQ(r.CPU.CPU.Idle, 9);
         EXPECT_EQ(r.CPU.Count, 2);
         EXPECT_EQ(r.CPU.Cores[0].User, 2);
         EXPECT_EQ(r.CPU.Cores[1].SoftIRQ, 3);
       }},
      {"Cores before Count reads no cores",
       "<CPU><Cores><Core><User>2</User></Core></Cores><Count>1</Count></CPU>",
       [](const MSG_GETRTIINFO_T& r) {
         EXPECT_EQ(r.CPU.Count, 1);
         EXPECT_EQ(r.CPU.Cores[0].User, 0);
       }},
      {"a foreign element in Ifs takes a slot",
       "<Eth><Count>3</Count><Ifs><If><EthName>eth0</EthName></If><Port/><If><EthName>eth2</EthName></If></Ifs></Eth>",
       [](const MSG_GETRTIINFO_T& r) {
         EXPECT_STREQ(r.Eth.Ifs[0].EthName, "eth0");
         EXPECT_STREQ(r.Eth.Ifs[1].EthName, "");
         EXPECT_STREQ(r.Eth.Ifs[2].EthName, "eth2");
       }},
      {"a group given twice is read again into the same fields",
       "<Mem><MemTotal>1</MemTotal><MemFree>2</MemFree></Mem><Mem><MemTotal>3</MemTotal></Mem>",
       [](const MSG_GETRTIINFO_T& r) {
         EXPECT_EQ(r.Mem.MemTotal, 3);
         EXPECT_EQ(r.Mem.MemFree, 2);
       }},
      {"EthName keeps 15 characters",
       "<Eth><Count>1</Count><Ifs><If><EthName>" + std::string(16, 'e') + "</EthName></If></Ifs></Eth>",
       [](const MSG_GETRTIINFO_T& r) { EXPECT_EQ(std::string(r.Eth.Ifs[0].EthName), std::string(15, 'e')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case decodes a run-time answer (id 217) from its own content and runs its checks on the
    // result.
    c.check(*decode_as<MSG_GETRTIINFO_T>(with_content("POST_MSG_GETRTIINFO", true, c.content), 217));
  }

  // A Mem under Content is the memory group; a module outside Mems is not a module.
  auto m = decode_as<MSG_GETMACHINEINFO_T>(
      with_content("POST_MSG_GETMACHINEINFO", true,
                   "<Mem><Count>1</Count><Size>4G</Size><Mem><Size>2G</Size></Mem></Mem><CPU><Cores>"
                   + std::string(45, 'x') + "</Cores></CPU>"),
      216);
  EXPECT_EQ(m->Mem.Count, 1);
  EXPECT_STREQ(m->Mem.Mems[0].Size, "");
  EXPECT_EQ(std::string(m->CPU.Cores), std::string(39, 'x'));

  auto rti = std::make_unique<MSG_GETRTIINFO_T>();
  std::memset(rti.get(), 0, sizeof *rti);
  // Counts of -1 make the packer write full lists: 16 Core and 8 If items. The CPU count is packed
  // as -1 just after the nested CPU element closes.
  rti->CPU.Count = -1;
  rti->Eth.Count = -1;
  std::string text = pack_post(217, true, *rti);
  EXPECT_EQ(occurrences(text, "<Core>"), 16u);
  EXPECT_EQ(occurrences(text, "<If>"), 8u);
  EXPECT_NE(text.find("</CPU><Count>-1</Count><Cores><Core>"), std::string::npos);
}

}  // namespace
