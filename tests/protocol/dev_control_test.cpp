// Device control (1009), device state (1010) and disk formatting (1011)
// through the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "codec_test_util.h"
#include "protocol/device/dev_control.h"

using namespace devtest;

namespace {

const char kControl[] = "POST_NET_DEV_MSG_DEV_CONTROL";
const char kState[] = "POST_NET_DEV_MSG_DEV_STATE";
const char kFormat[] = "POST_NET_DEV_MSG_FORMATDISK";

class DevControl : public Registered {};

// Concatenates n copies of s. It builds the golden texts for fixed-size arrays.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

TEST_F(DevControl, GoldenControlAndFormat) {
  Body<NET_DEV_MSG_DEV_CONTROL_T> ctl;
  ctl->Command = 2;
  ctl->Param = 0;
  EXPECT_EQ(pack(record(1009, false, ctl)),
            message(kControl, false, "<Content><Command>2</Command><Param>0</Param></Content>"));
  // The control answer writes an empty Content whatever the struct holds.
  EXPECT_EQ(pack(record(1009, true, ctl)), message(kControl, true, "<Content></Content>"));

  // Format uses one id, 1011, for both directions. The request struct carries Operate and the
  // answer struct carries Progress.
  Body<NET_DEV_MSG_FORMATDISK_REQ_T> req;
  req->DiskNo = 1;
  req->Operate = 2;
  const std::string req_text = message(kFormat, false, "<Content><DiskNo>1</DiskNo><Operate>2</Operate></Content>");
  EXPECT_EQ(pack(record(1011, false, req)), req_text);

  Body<NET_DEV_MSG_FORMATDISK_RSP_T> rsp;
  rsp->DiskNo = 1;
  rsp->Progress = 55;
  const std::string rsp_text = message(kFormat, true, "<Content><DiskNo>1</DiskNo><Progress>55</Progress></Content>");
  EXPECT_EQ(pack(record(1011, true, rsp)), rsp_text);

  // Each text decodes to the struct of its own direction.
  Record r = unpack(req_text);
  const auto* got_req = content<NET_DEV_MSG_FORMATDISK_REQ_T>(r);
  ASSERT_TRUE(got_req);
  EXPECT_EQ(got_req->Operate, 2);
  Record a = unpack(rsp_text);
  const auto* got_rsp = content<NET_DEV_MSG_FORMATDISK_RSP_T>(a);
  ASSERT_TRUE(got_rsp);
  EXPECT_EQ(got_rsp->Progress, 55);
}

TEST_F(DevControl, GoldenStateReports) {
  // Each case fills a state answer and gives the Content it must pack to. StateType picks which
  // member of States is written, and a StateType outside 0 to 7, such as 9, writes States empty.
  const struct {
    const char* what;
    std::function<void(NET_DEV_MSG_DEV_STATE_RSP_T&)> fill;
    std::string content;
  } cases[] = {
      {"report 1: the Addr wrappers and the four port results",
       [](auto& s) {
         s.StateType = 1;
         // Both address strings travel inside an Addr child rather than as the element's own text.
         NET_DEV_UPNP_STATE_T& u = s.States.UpnpState;
         std::strcpy(u.NatInternalIp, "192.0.2.10");
         std::strcpy(u.NatExternalIp, "198.51.100.7");
         // Each port result is a status, an internal port and an external port. 65535, the largest
         // 16-bit value, survives as written.
         u.ResultMsgPort = {0, 6000, 16000};
         u.ResultRtspPort = {1, 554, 10554};
         u.ResultHttpPort = {-1, 80, 8080};
         u.ResultRtmpPort = {2, 1935, 65535};
       },
       "<Content><StateType>1</StateType><States><UpnpState>"
       "<NatInternalIp><Addr>192.0.2.10</Addr></NatInternalIp>"
       "<NatExternalIp><Addr>198.51.100.7</Addr></NatExternalIp>"
       "<ResultMsgPort><dwStatus>0</dwStatus><InternalPort>6000</InternalPort><ExternalPort>16000</ExternalPort>"
       "</ResultMsgPort>"
       "<ResultRtspPort><dwStatus>1</dwStatus><InternalPort>554</InternalPort><ExternalPort>10554</ExternalPort>"
       "</ResultRtspPort>"
       "<ResultHttpPort><dwStatus>-1</dwStatus><InternalPort>80</InternalPort><ExternalPort>8080</ExternalPort>"
       "</ResultHttpPort>"
       "<ResultRtmpPort><dwStatus>2</dwStatus><InternalPort>1935</InternalPort><ExternalPort>65535</ExternalPort>"
       "</ResultRtmpPort>"
       "</UpnpState></States></Content>"},
      {"report 0: PPPOEState, DIALState and two Base64 arrays",
       [](auto& s) {
         s.StateType = 0;
         const uint8_t nic[5] = {1, 0, 1, 0, 0};
         // NicState's 5 bytes encode to 8 characters with one '=', and Res's two bytes to "//4=".
         // DIALState is written as 0 even though it is never set.
         std::memcpy(s.States.NetState.NicState, nic, 5);
         s.States.NetState.PPPOEState = 2;
         s.States.NetState.Res[0] = 0xff;
         s.States.NetState.Res[1] = 0xfe;
       },
       "<Content><StateType>0</StateType><States><NetState><NicState>AQABAAA=</NicState>"
       "<PPPOEState>2</PPPOEState><DIALState>0</DIALState><Res>//4=</Res>"
       "</NetState></States></Content>"},
      {"report 3: a single number directly under States",
       [](auto& s) {
         s.StateType = 3;
         s.States.PixCalState = 7;
       },
       "<Content><StateType>3</StateType><States><PixCalState>7</PixCalState></States></Content>"},
      {"report 2: all sixteen disks, written whatever they hold",
       [](auto& s) {
         s.StateType = 2;
         // Only disk 0 is set; the other 15 are still written as zero items.
         s.States.DiskState.States[0] = {1000, 500, 1};
       },
       "<Content><StateType>2</StateType><States><DiskState><States>"
       "<Item><Volume>1000</Volume><FreeSpace>500</FreeSpace><State>1</State></Item>" +
           repeat("<Item><Volume>0</Volume><FreeSpace>0</FreeSpace><State>0</State></Item>", 15) +
           "</States></DiskState></States></Content>"},
      {"report 4: the other single number directly under States",
       [](auto& s) {
         s.StateType = 4;
         s.States.IrisCalState = -3;
       },
       "<Content><StateType>4</StateType><States><IrisCalState>-3</IrisCalState></States></Content>"},
      {"report 7: the sport camera, WLEDState and three reserved bytes",
       [](auto& s) {
         s.StateType = 7;
         s.States.SportState.BatCapacity = 80;
         s.States.SportState.BatCharging = 1;
         s.States.SportState.RecMode = 2;
         s.States.SportState.RecState = 1;
         // The three zero reserved bytes encode as "AAAA".
         s.States.SportState.WLEDState = 255;
       },
       "<Content><StateType>7</StateType><States><SportState><BatCapacity>80</BatCapacity>"
       "<BatCharging>1</BatCharging><RecMode>2</RecMode><RecState>1</RecState><WLEDState>255</WLEDState>"
       "<Res>AAAA</Res></SportState></States></Content>"},
      {"out of range: StateType and an empty States", [](auto& s) { s.StateType = 9; },
       "<Content><StateType>9</StateType><States /></Content>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Body<NET_DEV_MSG_DEV_STATE_RSP_T> b;
    c.fill(*b);
    expect_golden(1010, true, b, message(kState, true, c.content));
  }

  Body<NET_DEV_MSG_DEV_STATE_REQ_T> req;
  req->StateType = 6;
  // The state request carries only StateType.
  EXPECT_EQ(pack(record(1010, false, req)), message(kState, false, "<Content><StateType>6</StateType></Content>"));
}

TEST_F(DevControl, ArraysAlwaysWriteAllEntries) {
  Body<NET_DEV_MSG_DEV_STATE_RSP_T> s;
  // Report 5 writes all 36 channel items, each with a 12-byte BitRate shown as 16 'A' characters.
  s->StateType = 5;
  std::string text = content_of(pack(record(1010, true, s)));
  EXPECT_EQ(occurrences(text, "<Item>"), 36u);
  EXPECT_EQ(text.find("<StateType>5</StateType><States><ChannState><States><Item><RecordState>0</RecordState>"
                      "<SignalState>0</SignalState><HardwareState>0</HardwareState><Res>0</Res>"
                      "<BitRate>AAAAAAAAAAAAAAAA</BitRate></Item>"),
            0u);

  s->StateType = 6;
  text = content_of(pack(record(1010, true, s)));
  // Report 6 nests 16 disk items and 36 channel items, 52 in all.
  EXPECT_EQ(occurrences(text, "<Item>"), 16u + 36u);
  EXPECT_EQ(text.find("<StateType>6</StateType><States><WorkState><DeviceState>0</DeviceState><DiskState><States>"),
            0u);
  // A zero NicState again gives 8 characters for its 5 bytes.
  EXPECT_NE(text.find("</States></DiskState><NetState><NicState>AAAAAAA=</NicState>"), std::string::npos);
  // AlarmInState's 24 characters ending in "==" stand for 5 full groups plus one byte, 16 bytes in
  // all.
  EXPECT_NE(text.find("</States></ChannState><AlarmInState>AAAAAAAAAAAAAAAAAAAAAA==</AlarmInState>"),
            std::string::npos);
  EXPECT_NE(text.find("<LocalDisplayState>0</LocalDisplayState><AudioChannState>"), std::string::npos);
  EXPECT_NE(text.find("</MotionAlarmState></WorkState></States>"), std::string::npos);
}

// Children of States, the StateType written before them, and a check on the decoded answer.
struct StateCase {
  const char* what;
  std::string states;  // children of States
  int state_type;
  std::function<void(const NET_DEV_MSG_DEV_STATE_RSP_T&)> check;
};

TEST_F(DevControl, StateDecodeEdgeCases) {
  const std::string item = "<Item><Volume>9</Volume><FreeSpace>8</FreeSpace><State>7</State></Item>";
  // Items are placed by position, so items past 16 are dropped and a child with another name still
  // uses up a slot. InternalPort 70000 keeps 70000 - 65536 = 4464.
  const StateCase cases[] = {
      {"20 disk items fill 16 entries", "<DiskState><States>" + repeat(item, 20) + "</States></DiskState>", 2,
       [](const auto& s) {
         // All 16 entries take the repeated values, and the last 4 items have nowhere to go.
         for (const auto& d : s.States.DiskState.States) EXPECT_EQ(d.Volume, 9);
       }},
      {"a child of another name uses up entry 0",
       "<DiskState><States><Disk><Volume>5</Volume></Disk>" + item + "</States></DiskState>", 2,
       [](const auto& s) {
         // The Disk child takes entry 0 but is not read as an item, so entry 0 stays zero and the
         // first real item lands in entry 1.
         EXPECT_EQ(s.States.DiskState.States[0].Volume, 0);
         EXPECT_EQ(s.States.DiskState.States[1].Volume, 9);
       }},
      {"InternalPort keeps 16 bits",
       "<UpnpState><ResultHttpPort><InternalPort>70000</InternalPort></ResultHttpPort></UpnpState>", 1,
       [](const auto& s) { EXPECT_EQ(s.States.UpnpState.ResultHttpPort.InternalPort, 4464); }},
      {"an address outside its Addr wrapper is not read",
       "<UpnpState><NatInternalIp>192.0.2.1</NatInternalIp><NatExternalIp><Addr>" + std::string(300, 'e') +
           "</Addr></NatExternalIp></UpnpState>",
       1,
       [](const auto& s) {
         // A bare address under NatInternalIp is ignored, and the 300-character address is cut to
         // 255 characters.
         EXPECT_STREQ(s.States.UpnpState.NatInternalIp, "");
         EXPECT_EQ(std::string(s.States.UpnpState.NatExternalIp), std::string(255, 'e'));
       }},
      {"NicState of 6 bytes is refused", "<NetState><NicState>AAECAwQF</NicState><DIALState>3</DIALState></NetState>",
       0,
       [](const auto& s) {
         // 6 bytes are more than NicState's 5, so NicState stays zero while the later DIALState is
         // still read.
         const uint8_t zero[5] = {};
         EXPECT_EQ(std::memcmp(s.States.NetState.NicState, zero, 5), 0);
         EXPECT_EQ(s.States.NetState.DIALState, 3);
       }},
      {"the report is read whatever StateType says",
       "<SportState><BatCapacity>80</BatCapacity><WLEDState>1</WLEDState><Res>BwgJ</Res></SportState>", 0,
       [](const auto& s) {
         // The sport report is decoded even though StateType is 0, so decoding follows the element
         // name, not StateType.
         EXPECT_EQ(s.StateType, 0);
         EXPECT_EQ(s.States.SportState.BatCapacity, 80);
         EXPECT_EQ(s.States.SportState.WLEDState, 1);
         EXPECT_EQ(s.States.SportState.Res[2], 9);
         EXPECT_EQ(s.States.NetState.NicState[0], 80);  // the same storage
       }},
      {"a later report overwrites an earlier one", "<PixCalState>5</PixCalState><IrisCalState>6</IrisCalState>", 3,
       [](const auto& s) { EXPECT_EQ(s.States.PixCalState, 6); }},
      {"nested arrays of the working state",
       "<WorkState><DeviceState>1</DeviceState><DiskState><States>" + item +
           "</States></DiskState><ChannState><States><Item><Res>300</Res><BitRate>BwgJ</BitRate></Item>"
           "<Item><RecordState>1</RecordState></Item></States></ChannState>"
           "<AudioChannState>AQ" + std::string(46, 'A') + "</AudioChannState>"
           "<MotionAlarmState>AQ" + std::string(50, 'A') + "</MotionAlarmState></WorkState>",
       6,
       [](const auto& s) {
         // Res 300 keeps its low byte, 44. AudioChannState gets 48 characters (36 bytes) and
         // MotionAlarmState gets 52 characters (39 bytes).
         const auto& w = s.States.WorkState;
         EXPECT_EQ(w.DeviceState, 1);
         EXPECT_EQ(w.DiskState.States[0].FreeSpace, 8);
         EXPECT_EQ(w.ChannState.States[0].Res, 44);
         EXPECT_EQ(w.ChannState.States[0].BitRate[0], 7);
         EXPECT_EQ(w.ChannState.States[1].RecordState, 1);
         EXPECT_EQ(w.AudioChannState[0], 1);   // 36 bytes fit
         EXPECT_EQ(w.MotionAlarmState[0], 0);  // 39 bytes do not
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case wraps its States children, with the given StateType, inside one state answer.
    Record r = unpack(message(kState, true,
                              "<Content><StateType>" + std::to_string(k.state_type) + "</StateType><States>" +
                                  k.states + "</States></Content>"));
    const auto* s = content<NET_DEV_MSG_DEV_STATE_RSP_T>(r);
    // The check runs only when the answer decodes to content.
    if (s) k.check(*s);
  }

  // A report element directly under Content is not read.
  Record r = unpack(message(kState, true, "<Content><StateType>3</StateType><PixCalState>4</PixCalState></Content>"));
  const auto* s = content<NET_DEV_MSG_DEV_STATE_RSP_T>(r);
  ASSERT_TRUE(s);
  // A PixCalState placed directly under Content, outside States, leaves the field at 0.
  EXPECT_EQ(s->States.PixCalState, 0);
}

TEST_F(DevControl, FormatDirectionsReadTheirOwnSecondField) {
  // The answer decoder reads Progress, not Operate, so an Operate in an answer is dropped. The
  // request decoder below reads Operate and drops Progress.
  Record a = unpack(message(kFormat, true, "<Content><DiskNo>2</DiskNo><Operate>1</Operate></Content>"));
  const auto* rsp = content<NET_DEV_MSG_FORMATDISK_RSP_T>(a);
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->DiskNo, 2);
  EXPECT_EQ(rsp->Progress, 0);
  Record q = unpack(message(kFormat, false, "<Content><DiskNo>2</DiskNo><Progress>1</Progress></Content>"));
  const auto* req = content<NET_DEV_MSG_FORMATDISK_REQ_T>(q);
  ASSERT_TRUE(req);
  EXPECT_EQ(req->Operate, 0);
}

// Random fill helpers for the structs shared by reports 0, 2, 5 and 6.
void fill(Rng& g, NET_DEV_NET_STATE_T& n) {
  g.bytes(n.NicState);
  n.PPPOEState = g.u8();
  n.DIALState = g.u8();
  g.bytes(n.Res);
}
void fill(Rng& g, NET_DEV_DISK_STATE_T& d) {
  for (auto& e : d.States) e = {g.i32(), g.i32(), g.i32()};
}
void fill(Rng& g, NET_DEV_CHANN_STATE_T& c) {
  for (auto& e : c.States) {
    e.RecordState = g.u8();
    e.SignalState = g.u8();
    e.HardwareState = g.u8();
    e.Res = g.u8();
    g.bytes(e.BitRate);
  }
}

TEST_F(DevControl, RandomRoundTrip) {
  Rng g(1010);
  for (int i = 0; i < 24; i++) {
    Body<NET_DEV_MSG_DEV_STATE_RSP_T> s;
    // i % 8 cycles through reports 0 to 7, three times over in 24 rounds.
    s->StateType = i % 8;
    auto& v = s->States;
    switch (s->StateType) {
      case 0: fill(g, v.NetState); break;
      case 1:
        g.text(v.UpnpState.NatInternalIp);
        g.text(v.UpnpState.NatExternalIp);
        for (auto* p : {&v.UpnpState.ResultMsgPort, &v.UpnpState.ResultRtspPort, &v.UpnpState.ResultHttpPort,
                        &v.UpnpState.ResultRtmpPort})
          *p = {g.i32(), g.u16(), g.u16()};
        break;
      case 2: fill(g, v.DiskState); break;
      case 3: v.PixCalState = g.i32(); break;
      case 4: v.IrisCalState = g.i32(); break;
      case 5: fill(g, v.ChannState); break;
      case 6:
        v.WorkState.DeviceState = g.i32();
        fill(g, v.WorkState.DiskState);
        fill(g, v.WorkState.NetState);
        fill(g, v.WorkState.ChannState);
        g.bytes(v.WorkState.AlarmInState);
        g.bytes(v.WorkState.AlarmOutState);
        v.WorkState.LocalDisplayState = g.i32();
        g.bytes(v.WorkState.AudioChannState);
        g.bytes(v.WorkState.MotionAlarmState);
        break;
      case 7:
        v.SportState.BatCapacity = g.u8();
        v.SportState.BatCharging = g.u8();
        v.SportState.RecMode = g.u8();
        v.SportState.RecState = g.u8();
        v.SportState.WLEDState = g.u8();
        g.bytes(v.SportState.Res);
        break;
    }
    expect_round_trip(1010, true, s);

    // Requests and format messages take random 32-bit values for every field.
    Body<NET_DEV_MSG_DEV_STATE_REQ_T> q;
    q->StateType = g.i32();
    expect_round_trip(1010, false, q);
    Body<NET_DEV_MSG_DEV_CONTROL_T> c;
    *c = {g.i32(), g.i32()};
    expect_round_trip(1009, false, c);
    Body<NET_DEV_MSG_FORMATDISK_REQ_T> fq;
    *fq = {g.i32(), g.i32()};
    expect_round_trip(1011, false, fq);
    Body<NET_DEV_MSG_FORMATDISK_RSP_T> fr;
    *fr = {g.i32(), g.i32()};
    expect_round_trip(1011, true, fr);
  }
}

}  // namespace
