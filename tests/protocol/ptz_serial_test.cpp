// PTZ time tasks (id 32), PTZ settings (id 33) and serial ports (id 34)
// through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/ptz_serial.h"

namespace {

using namespace param_test;

class PtzSerial : public SysCodec {};

// The time-task list holds at most eight items: a TaskCount of 10 writes eight Seg blocks, yet
// unpacking gives back the same bytes, so the count keeps its own value of 10 while only the eight
// stored items travel.
TEST_F(PtzSerial, TimeTaskEdgeCases) {
  EXPECT_EQ(wire_name(32, PT_GSET_GET), "GET_NET_DEV_PARAM_PTZ_TIME_TASK");
  // A zeroed record still writes every scalar, Res and the count, and writes the list as an empty
  // container.
  run_element_cases({{"no tasks", packed_content(32, NET_DEV_PARAM_PTZ_TIME_TASK_T{}),
                      "<Enable>0</Enable><Res>AAAA</Res><ParkTime>0</ParkTime><TaskCount>0</TaskCount><Tasks/>"}});
  NET_DEV_PARAM_PTZ_TIME_TASK_T ten{};
  ten.TaskCount = 10;
  for (int i = 0; i < 8; i++) ten.Tasks[i].No = static_cast<uint16_t>(i + 1);
  const std::string packed = packed_content(32, ten);
  EXPECT_EQ(occurrences(packed, "<Seg>"), 8u);
  NET_DEV_PARAM_PTZ_TIME_TASK_T back = unpack_text<NET_DEV_PARAM_PTZ_TIME_TASK_T>(pack_answer(32, ten), 32, PT_GSET_GET);
  expect_same_bytes(&back, &ten, sizeof ten, "ten tasks");

  // A list placed before its count leaves every item zero, though the count itself is still read.
  run_decode_cases<NET_DEV_PARAM_PTZ_TIME_TASK_T>(
      32, {
              {"Tasks before TaskCount", "<Tasks><Item><No>1</No></Item></Tasks><TaskCount>1</TaskCount>",
               [](const NET_DEV_PARAM_PTZ_TIME_TASK_T& t) {
                 EXPECT_EQ(t.TaskCount, 1);
                 EXPECT_TRUE(all_zero(t.Tasks, sizeof t.Tasks));
               }},
              {"a first child of another name",
               "<TaskCount>2</TaskCount><Tasks><Task><No>9</No></Task><Item><No>2</No><Action>70000</Action>"
               "</Item></Tasks>",
               [](const NET_DEV_PARAM_PTZ_TIME_TASK_T& t) {
                 // Items are taken by position: the first child, named Task, fills slot 0 but is
                 // not read, so the Item lands in slot 1.
                 EXPECT_EQ(t.Tasks[0].No, 0);
                 EXPECT_EQ(t.Tasks[1].No, 2);
                 // Action is 16 bits wide, so 70000 wraps to 70000 - 65536 = 4464.
                 EXPECT_EQ(t.Tasks[1].Action, 4464);
               }},
              {"segment values without Seg are not read",
               "<TaskCount>1</TaskCount><Tasks><Item><Enable>1</Enable><StartHour>3</StartHour></Item></Tasks>",
               [](const NET_DEV_PARAM_PTZ_TIME_TASK_T& t) { EXPECT_TRUE(all_zero(&t.Tasks[0], 12)); }},
              {"Res of four bytes is dropped", "<Res>AQIDBA==</Res><Enable>257</Enable>",
               [](const NET_DEV_PARAM_PTZ_TIME_TASK_T& t) {
                 // A Res that does not fit the three-byte field leaves it zero, and Enable, a
                 // single byte, keeps 257 - 256 = 1.
                 EXPECT_TRUE(all_zero(t.Res, 3));
                 EXPECT_EQ(t.Enable, 1);
               }},
          });
}

TEST_F(PtzSerial, SettingsAndSerialEdgeCases) {
  run_decode_cases<NET_DEV_PARAM_PTZ_CFG_T>(
      33, {
              {"Protol -1, PtzAddr 65537", "<Protol>-1</Protol><PtzAddr>65537</PtzAddr>",
               [](const NET_DEV_PARAM_PTZ_CFG_T& p) {
                 // Protol is signed and keeps -1; PtzAddr is 16 bits wide, so 65537 wraps to 1.
                 EXPECT_EQ(p.Protol, -1);
                 EXPECT_EQ(p.PtzAddr, 1);
               }},
              {"Res of four bytes is dropped", "<Res>AQIDBA==</Res>",
               [](const NET_DEV_PARAM_PTZ_CFG_T& p) { EXPECT_TRUE(all_zero(p.Res, 3)); }},
              {"Protocol is not Protol", "<Protocol>3</Protocol>",
               [](const NET_DEV_PARAM_PTZ_CFG_T& p) { EXPECT_EQ(p.Protol, 0); }},
          });
  // The serial-port record writes exactly these eight children, with no Res element.
  run_element_cases({{"serial port: eight children, no Res", packed_content(34, NET_DEV_PARAM_SERIAL_CFG_T{}),
                      "<SerialNo>0</SerialNo><WorkMode>0</WorkMode><AlarmBox>0</AlarmBox><BaudRate>0</BaudRate>"
                      "<DataBit>0</DataBit><StopBit>0</StopBit><Verify>0</Verify><FlowControl>0</FlowControl>"}});

  // The query request carries ParamId and, under Param, only the port's SerialNo.
  NET_DEV_PARAM_QUERY_T q{34, {2}};
  expect_same_elements("<C>" + content_of(pack(34, PT_GSET_GET, 0, &q, sizeof q)) + "</C>",
                       "<C><ParamId>34</ParamId><Param><SerialNo>2</SerialNo></Param></C>");
  // A request with no content packs to an empty Content.
  EXPECT_EQ(content_of(pack(34, PT_GSET_GET, 0, nullptr, 0)), "");
}

TEST_F(PtzSerial, Golden) {
  NET_DEV_PARAM_PTZ_TIME_TASK_T t{};
  t.Enable = 1;
  t.Res[1] = 1;
  t.ParkTime = 60;
  t.TaskCount = 2;
  // Each task is its Seg (Enable, StartHour, StartMin, EndHour, EndMin), then Action, then No; the
  // encoder writes them in that order.
  t.Tasks[0] = {{1, 8, 0, 12, 0}, 3, 1};
  // Out-of-range hours and minutes such as 25 and 70 are written as stored, without range checks.
  t.Tasks[1] = {{0, 25, 70, 0, 0}, 65535, 2};
  expect_golden(32, t, kHead + R"(Name="GET_NET_DEV_PARAM_PTZ_TIME_TASK" Type="RES" Err="0"><Content>
    <Enable>1</Enable><Res>AAEA</Res><ParkTime>60</ParkTime><TaskCount>2</TaskCount>
    <Tasks>
      <Item><Seg><Enable>1</Enable><StartHour>8</StartHour><StartMin>0</StartMin><EndHour>12</EndHour>
        <EndMin>0</EndMin></Seg><Action>3</Action><No>1</No></Item>
      <Item><Seg><Enable>0</Enable><StartHour>25</StartHour><StartMin>70</StartMin><EndHour>0</EndHour>
        <EndMin>0</EndMin></Seg><Action>65535</Action><No>2</No></Item>
    </Tasks></Content></Message>)");

  // Positional fields: SerialNo, PtzAddr, Protol, BaudRate, DataBit, StopBit, Verify, FlowControl,
  // ByPassMode, then the three Res bytes.
  NET_DEV_PARAM_PTZ_CFG_T p{1, 3, 2, 9600, 8, 1, 0, 0, 1, {0, 0, 7}};
  expect_golden(33, p, kHead + R"(Name="GET_NET_DEV_PARAM_PTZ_CFG" Type="RES" Err="0"><Content>
    <SerialNo>1</SerialNo><PtzAddr>3</PtzAddr><Protol>2</Protol><BaudRate>9600</BaudRate><DataBit>8</DataBit>
    <StopBit>1</StopBit><Verify>0</Verify><FlowControl>0</FlowControl><ByPassMode>1</ByPassMode><Res>AAAH</Res>
  </Content></Message>)");

  NET_DEV_PARAM_SERIAL_CFG_T s{2, 1, 255, 115200, 8, 1, 2, 1};
  expect_golden(34, s, kHead + R"(Name="GET_NET_DEV_PARAM_SERIAL_CFG" Type="RES" Err="0"><Content>
    <SerialNo>2</SerialNo><WorkMode>1</WorkMode><AlarmBox>255</AlarmBox><BaudRate>115200</BaudRate>
    <DataBit>8</DataBit><StopBit>1</StopBit><Verify>2</Verify><FlowControl>1</FlowControl>
  </Content></Message>)");
}

}  // namespace
