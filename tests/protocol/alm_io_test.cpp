// Alarm inputs (id 20), alarm outputs (id 21), alarm linkage (id 23) and
// exception handling (id 24) through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/alm_io.h"

namespace {

using namespace param_test;

class AlmIo : public SysCodec {};

std::string process_zeros() {
  return "<TypeMask>0</TypeMask><AlarmOutMask>" + repeat('A', 22) + "==</AlarmOutMask><RecordChannMask>" +
         repeat('A', 48) + "</RecordChannMask><SnapChannMask>" + repeat('A', 48) + "</SnapChannMask><Ptzs>" +
         items("<Action>0</Action><No>0</No><Res>AAA=</Res>", 36) + "</Ptzs>";
}

TEST_F(AlmIo, InputOutputEdgeCases) {
  run_element_cases({
      {"output with an empty name", packed_content(21, NET_DEV_PARAM_ALARMOUTCFG_T{}),
       "<Name></Name><AlarmOutNo>0</AlarmOutNo><Enable>0</Enable><OutDelay>0</OutDelay>" + empty_week()},
  });
  run_decode_cases<NET_DEV_PARAM_ALARMIN_ALARM_T>(
      20, {
              {"Name of 40 keeps 31, Enable 65537 keeps 1",
               "<Name>" + repeat('i', 40) + "</Name><Enable>65537</Enable><AlarmInNo>-1</AlarmInNo>",
               [](const NET_DEV_PARAM_ALARMIN_ALARM_T& a) {
                 // The 40-character name is cut to 31 characters. Enable 65537 (0x10001) and
                 // AlarmInNo -1 keep only their low 16 bits, which gives 1 and 65535.
                 EXPECT_EQ(std::string(a.Name), repeat('i', 31));
                 EXPECT_EQ(a.Enable, 1);
                 EXPECT_EQ(a.AlarmInNo, 65535);
               }},
          });
  run_decode_cases<NET_DEV_PARAM_ALARMOUTCFG_T>(
      21, {{"OutDelay takes 32 bits", "<OutDelay>-70000</OutDelay><AlarmOutNo>65536</AlarmOutNo>",
            [](const NET_DEV_PARAM_ALARMOUTCFG_T& a) {
              // OutDelay keeps -70000 whole, so it is 32 bits wide. AlarmOutNo 65536 wraps to 0 in
              // its 16 bits.
              EXPECT_EQ(a.OutDelay, -70000);
              EXPECT_EQ(a.AlarmOutNo, 0);
            }}});
  // The SET of these ids is as every parameter's: the request carries the record.
  NET_DEV_PARAM_ALARMOUTCFG_T out{};
  std::strcpy(out.Name, "Siren");
  // A SET request carries the same content struct as a GET answer, so the name shows up in its
  // text.
  EXPECT_NE(pack_request(21, out).find("<Name>Siren</Name>"), std::string::npos);
  // A SET with no body packs an empty Content instead of failing.
  EXPECT_EQ(content_of(pack(21, PT_GSET_SET, 1, nullptr, 0)), "");
}

TEST_F(AlmIo, ExceptionEdgeCases) {
  // A zeroed exception struct still packs all five handles, each with every mask and all 36 PTZ
  // entries written out.
  run_element_cases({{"all zero: five handles of 36 PTZ items", packed_content(24, NET_DEV_PARAM_EXCEPTION_T{}),
                      "<Handles>" + items(process_zeros(), 5) + "</Handles>"}});
  NET_DEV_PARAM_EXCEPTION_T act{};
  // 255 must come out as 255 and not -1, so Action is packed as an unsigned byte.
  act.Handles[0].Ptzs[0].Action = 255;
  EXPECT_NE(packed_content(24, act).find("<Action>255</Action>"), std::string::npos);

  const std::string handle = "<Item><TypeMask>1</TypeMask></Item>";
  run_decode_cases<NET_DEV_PARAM_EXCEPTION_T>(
      24, {
              {"six Items: five read", "<Handles>" + handle + handle + handle + handle + handle + handle + "</Handles>",
               [](const NET_DEV_PARAM_EXCEPTION_T& e) {
                 // Only five Handles exist, so the sixth Item is dropped and all five hold
                 // TypeMask 1.
                 for (const auto& h : e.Handles) EXPECT_EQ(h.TypeMask, 1);
               }},
              {"three Items: 3 and 4 zero", "<Handles>" + handle + handle + handle + "</Handles>",
               [](const NET_DEV_PARAM_EXCEPTION_T& e) {
                 EXPECT_EQ(e.Handles[2].TypeMask, 1);
                 // Twice the size of one handle covers Handles[3] and Handles[4] together, and
                 // both stay zero when only three Items arrive.
                 EXPECT_TRUE(all_zero(&e.Handles[3], 2 * sizeof e.Handles[3]));
               }},
              {"a first child of another name",
               "<Handles><Handle><TypeMask>9</TypeMask></Handle><Item><TypeMask>1</TypeMask></Item><Item><TypeMask>2"
               "</TypeMask></Item><Item><TypeMask>3</TypeMask></Item><Item><TypeMask>4</TypeMask></Item><Item>"
               "<TypeMask>5</TypeMask></Item></Handles>",
               [](const NET_DEV_PARAM_EXCEPTION_T& e) {
                 // The <Handle> child still takes slot 0 but is not read. Item TypeMask n
                 // therefore lands in Handles[n], and the fifth Item, TypeMask 5, finds no slot.
                 EXPECT_EQ(e.Handles[0].TypeMask, 0);
                 EXPECT_EQ(e.Handles[1].TypeMask, 1);
                 EXPECT_EQ(e.Handles[4].TypeMask, 4);
               }},
              {"children inside Process are not read",
               "<Handles><Item><Process><TypeMask>1</TypeMask></Process></Item></Handles>",
               [](const NET_DEV_PARAM_EXCEPTION_T& e) { EXPECT_TRUE(all_zero(&e, sizeof e)); }},
              {"a 17-byte AlarmOutMask leaves the rest of the entry read",
               "<Handles><Item><AlarmOutMask>" + repeat('/', 20) + "//8=</AlarmOutMask><TypeMask>7</TypeMask>"
               "<Ptzs><Item><Action>256</Action><No>-1</No></Item></Ptzs></Item></Handles>",
               [](const NET_DEV_PARAM_EXCEPTION_T& e) {
                 // Twenty slashes plus '//8=' make 24 Base64 characters with one pad, which is 17
                 // bytes and too long for the 16-byte mask. The mask stays zero, yet the TypeMask
                 // and PTZ entry after it are still read.
                 EXPECT_TRUE(all_zero(e.Handles[0].AlarmOutMask, 16));
                 EXPECT_EQ(e.Handles[0].TypeMask, 7);
                 // Action 256 and No -1 keep their low 8 bits, which gives 0 and 255.
                 EXPECT_EQ(e.Handles[0].Ptzs[0].Action, 0);
                 EXPECT_EQ(e.Handles[0].Ptzs[0].No, 255);
               }},
          });
}

TEST_F(AlmIo, GoldenInputOutputAndLinkage) {
  NET_DEV_PARAM_ALARMIN_ALARM_T in{};
  // The markup characters in the name must come out escaped as &lt; and &gt;.
  std::strcpy(in.Name, "Door <A>");
  in.AlarmInNo = 2;
  in.Enable = 1;
  in.InputType = 1;
  in.AlarmInterval = -1;
  expect_golden(20, in, kHead + R"(Name="GET_NET_DEV_PARAM_ALARMIN_ALARM" Type="RES" Err="0"><Content>
    <Name>Door &lt;A&gt;</Name><AlarmInNo>2</AlarmInNo><Enable>1</Enable><InputType>1</InputType>
    <AlarmInterval>-1</AlarmInterval><Week><Count>0</Count><Days/></Week></Content></Message>)");

  NET_DEV_PARAM_ALARMOUTCFG_T out{};
  std::strcpy(out.Name, "Siren");
  out.AlarmOutNo = 1;
  out.Enable = 1;
  out.OutDelay = 30;
  expect_golden(21, out, kHead + R"(Name="GET_NET_DEV_PARAM_ALARMOUTCFG" Type="RES" Err="0"><Content>
    <Name>Siren</Name><AlarmOutNo>1</AlarmOutNo><Enable>1</Enable><OutDelay>30</OutDelay>
    <Week><Count>0</Count><Days/></Week></Content></Message>)");

  NET_DEV_PARAM_ALARM_JOINT_T j{};
  j.AlarmSource = {1, 3};
  // 0x80000005 cast to int32_t is 2147483653 - 2^32 = -2147483643, the value the text must show.
  j.Process.TypeMask = static_cast<int32_t>(0x80000005u);
  // Byte 0x03 opens the mask as 'AwAA', RecordChannMask[0] = 1 opens as 'AQAA', and
  // SnapChannMask[35] = 0x80 makes the last group of bytes 0, 0, 0x80 into 'AACA'.
  j.Process.AlarmOutMask[0] = 0x03;
  j.Process.RecordChannMask[0] = 0x01;
  j.Process.SnapChannMask[35] = 0x80;
  // The braces fill Action, No and the two Res bytes in that order.
  j.Process.Ptzs[0] = {1, 7, {0, 0}};
  std::string ptzs = "<Item><Action>1</Action><No>7</No><Res>AAA=</Res></Item>" +
                     items("<Action>0</Action><No>0</No><Res>AAA=</Res>", 35);
  expect_golden(23, j, kHead + R"(Name="GET_NET_DEV_PARAM_ALARM_JOINT" Type="RES" Err="0"><Content>
    <AlarmSource><AlarmType>1</AlarmType><AlarmNo>3</AlarmNo></AlarmSource>
    <Process>
      <TypeMask>-2147483643</TypeMask>
      <AlarmOutMask>AwAAAAAAAAAAAAAAAAAAAA==</AlarmOutMask>
      <RecordChannMask>AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA</RecordChannMask>
      <SnapChannMask>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAACA</SnapChannMask>
      <Ptzs>)" + ptzs + "</Ptzs></Process></Content></Message>");
}

TEST_F(AlmIo, GoldenException) {
  NET_DEV_PARAM_EXCEPTION_T e{};
  e.Handles[1].TypeMask = 3;
  // Only handle 1 is set, so the expected list is one zero handle, then handle1, then three zero
  // handles. The last PTZ entry's Res {1, 2} shows as 'AQI='.
  e.Handles[1].Ptzs[35] = {2, 9, {1, 2}};
  std::string handle1 = "<TypeMask>3</TypeMask><AlarmOutMask>" + repeat('A', 22) + "==</AlarmOutMask><RecordChannMask>" +
                        repeat('A', 48) + "</RecordChannMask><SnapChannMask>" + repeat('A', 48) +
                        "</SnapChannMask><Ptzs>" + items("<Action>0</Action><No>0</No><Res>AAA=</Res>", 35) +
                        "<Item><Action>2</Action><No>9</No><Res>AQI=</Res></Item></Ptzs>";
  expect_golden(24, e, kHead + R"(Name="GET_NET_DEV_PARAM_EXCEPTION" Type="RES" Err="0"><Content>
    <Handles>)" + el("Item", process_zeros()) + el("Item", handle1) + items(process_zeros(), 3) +
                           "</Handles></Content></Message>");
}

}  // namespace
