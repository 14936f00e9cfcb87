// Recording (id 25), snapshots (id 26) and physical disks (id 27) through
// pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/alm_record.h"

namespace {

using namespace param_test;

class AlmRecord : public SysCodec {};

// This is the expected Item for one disk: DiskNo is `no` and every other field is zero.
std::string disk(int no) {
  return el("Item", el("DiskNo", no) + "<TotalSize>0</TotalSize><FreeSize>0</FreeSize><IsBackup>0</IsBackup>"
                                       "<State>0</State><DiskType>0</DiskType><FileSystemType>0</FileSystemType>");
}

TEST_F(AlmRecord, RecordAndSnapshotEdgeCases) {
  NET_DEV_PARAM_RECORD_T r{};
  r.Week.Count = 1;
  r.StreamType = 65535;
  // A Week.Count of 1 over zeroed days packs one day Item with Count 0 and an empty <Segs/>. The
  // three zero Res bytes come out as 'AAAA'.
  run_element_cases({{"a day without segments, then the values", packed_content(25, r),
                      "<Week><Count>1</Count><Days><Item><Count>0</Count><DayId>0</DayId><AllDayFlag>0</AllDayFlag>"
                      "<Segs/></Item></Days></Week><EnableWeek>0</EnableWeek><StreamType>65535</StreamType>"
                      "<PreRecord>0</PreRecord><AutoCover>0</AutoCover><RecordTime>0</RecordTime>"
                      "<Redundancy>0</Redundancy><AudioRec>0</AudioRec><LockDuration>0</LockDuration>"
                      "<RecordBackup>0</RecordBackup><SVCLevel>0</SVCLevel><RecPackTime>0</RecPackTime>"
                      "<Res>AAAA</Res>"}});
  // A Res that does not decode to exactly 3 bytes is dropped and leaves Res all zero rather than
  // partly filled. Both six bytes and the unpadded three-character 'AQI' fall into this case.
  run_decode_cases<NET_DEV_PARAM_RECORD_T>(
      25, {
              {"low bits", "<EnableWeek>70000</EnableWeek><RecPackTime>300</RecPackTime><StreamType>-1</StreamType>",
               [](const NET_DEV_PARAM_RECORD_T& r) {
                 // 70000 - 65536 = 4464 shows EnableWeek keeps 16 bits, 300 - 256 = 44 shows
                 // RecPackTime keeps 8, and StreamType -1 becomes 65535.
                 EXPECT_EQ(r.EnableWeek, 4464);
                 EXPECT_EQ(r.RecPackTime, 44);
                 EXPECT_EQ(r.StreamType, 65535);
               }},
              {"Res 1 2 3", "<Res>AQID</Res>",
               [](const NET_DEV_PARAM_RECORD_T& r) {
                 // 'AQID' decodes to the bytes 1, 2, 3, which exactly fill Res.
                 EXPECT_EQ(r.Res[0], 1);
                 EXPECT_EQ(r.Res[2], 3);
               }},
              {"Res of six bytes is dropped", "<Res>AQIDBAUG</Res>",
               [](const NET_DEV_PARAM_RECORD_T& r) { EXPECT_TRUE(all_zero(r.Res, 3)); }},
              {"Res of three characters is dropped", "<Res>AQI</Res>",
               [](const NET_DEV_PARAM_RECORD_T& r) { EXPECT_TRUE(all_zero(r.Res, 3)); }},
          });
  // TimerParam.Res holds two bytes. 'AQI=' fills it, while 'AQID' (three bytes) is dropped whole.
  run_decode_cases<NET_DEV_PARAM_SNAPPIC_T>(
      26, {
              {"timer Res of two bytes", "<TimerParam><Res>AQI=</Res></TimerParam>",
               [](const NET_DEV_PARAM_SNAPPIC_T& s) { EXPECT_EQ(s.TimerParam.Res[1], 2); }},
              {"timer Res of three bytes is dropped", "<TimerParam><Res>AQID</Res></TimerParam>",
               [](const NET_DEV_PARAM_SNAPPIC_T& s) { EXPECT_TRUE(all_zero(s.TimerParam.Res, 2)); }},
              {"each block keeps its own names, in any order",
               "<AlarmParam><Enable>1</Enable><Times>3</Times><Email>257</Email></AlarmParam>"
               "<TimerParam><Enable>2</Enable><Interval>9</Interval></TimerParam>"
               "<Week><Count>1</Count><Days><Item><Count>1</Count><Segs><Item><Enable>5</Enable></Item></Segs>"
               "</Item></Days></Week>",
               [](const NET_DEV_PARAM_SNAPPIC_T& s) {
                 // Each block keeps its own Enable regardless of element order. Email 257 keeps
                 // its low 8 bits, which gives 1.
                 EXPECT_EQ(s.AlarmParam.Enable, 1);
                 EXPECT_EQ(s.AlarmParam.Times, 3);
                 EXPECT_EQ(s.AlarmParam.Email, 1);
                 EXPECT_EQ(s.TimerParam.Enable, 2);
                 EXPECT_EQ(s.TimerParam.Interval, 9);
                 // The nested Week is read as well, down to the first segment's Enable.
                 EXPECT_EQ(s.Week.Days[0].Segs[0].Enable, 5);
               }},
          });
}

TEST_F(AlmRecord, DiskEdgeCases) {
  NET_DEV_PARAM_PHY_DISK_T d{};
  d.DiskCount = 20;
  // Packing caps the list at 16 Items even when DiskCount is 20.
  EXPECT_EQ(occurrences(packed_content(27, d), "<Item>"), 16u);
  d.DiskCount = -1;
  const std::string minus = packed_content(27, d);
  // A negative count is written unchanged as -1 and still packs all 16 entries.
  EXPECT_NE(minus.find("<DiskCount>-1</DiskCount>"), std::string::npos);
  EXPECT_EQ(occurrences(minus, "<Item>"), 16u);

  std::string twenty;
  // This builds twenty disks numbered 1 to 20, more than the 16 entries the struct holds.
  for (int i = 0; i < 20; i++) twenty += disk(i + 1);
  run_decode_cases<NET_DEV_PARAM_PHY_DISK_T>(
      27, {
              {"count 20: sixteen entries", "<DiskCount>20</DiskCount><PhyDisks>" + twenty + "</PhyDisks>",
               [](const NET_DEV_PARAM_PHY_DISK_T& d) {
                 // DiskCount keeps 20 although only disks 1 to 16 fit, so PhyDisks[15] holds
                 // DiskNo 16.
                 EXPECT_EQ(d.DiskCount, 20);
                 EXPECT_EQ(d.PhyDisks[15].DiskNo, 16);
               }},
              {"count -1: up to sixteen", "<DiskCount>-1</DiskCount><PhyDisks>" + twenty + "</PhyDisks>",
               [](const NET_DEV_PARAM_PHY_DISK_T& d) {
                 // A count of -1 is kept as is, and the list still fills all sixteen entries.
                 EXPECT_EQ(d.DiskCount, -1);
                 EXPECT_EQ(d.PhyDisks[15].DiskNo, 16);
               }},
              {"list before its count", "<PhyDisks>" + twenty + "</PhyDisks><DiskCount>2</DiskCount>",
               [](const NET_DEV_PARAM_PHY_DISK_T& d) {
                 // A list that comes before its count is left all zero, while the count after it
                 // still reads as 2.
                 EXPECT_EQ(d.DiskCount, 2);
                 EXPECT_TRUE(all_zero(d.PhyDisks, sizeof d.PhyDisks));
               }},
              {"a first child of another name",
               "<DiskCount>2</DiskCount><PhyDisks><Disk><DiskNo>9</DiskNo></Disk>" + disk(4) + "</PhyDisks>",
               [](const NET_DEV_PARAM_PHY_DISK_T& d) {
                 // The <Disk> child takes slot 0 without being read, and the Item after it fills
                 // slot 1.
                 EXPECT_EQ(d.PhyDisks[0].DiskNo, 0);
                 EXPECT_EQ(d.PhyDisks[1].DiskNo, 4);
               }},
          });

  NET_DEV_PARAM_PHY_DISK_T full{};
  full.DiskCount = 1;
  full.PhyDisks[0].DiskNo = 1;
  int err = 0;
  NET_DEV_PARAM_PHY_DISK_T back = unpack_text<NET_DEV_PARAM_PHY_DISK_T>(
      pack(27, PT_GSET_GET, 1, &full, sizeof full, 7), 27, PT_GSET_GET, &err);
  // An answer packed with err 7 unpacks with that err and an all-zero content struct, so the disk
  // written into it does not come back.
  EXPECT_EQ(err, 7);
  EXPECT_TRUE(all_zero(&back, sizeof back));
}

TEST_F(AlmRecord, Golden) {
  NET_DEV_PARAM_RECORD_T r{};
  r.EnableWeek = 1;
  r.StreamType = 0;
  r.PreRecord = 5;
  r.AutoCover = 1;
  r.RecordTime = 30;
  r.AudioRec = 1;
  r.LockDuration = 65535;
  r.SVCLevel = 2;
  r.RecPackTime = 60;
  // Res[0] = 0xff followed by two zero bytes encodes as '/wAA'.
  r.Res[0] = 0xff;
  expect_golden(25, r, kHead + R"(Name="GET_NET_DEV_PARAM_RECORD" Type="RES" Err="0"><Content>
    <Week><Count>0</Count><Days/></Week>
    <EnableWeek>1</EnableWeek><StreamType>0</StreamType><PreRecord>5</PreRecord><AutoCover>1</AutoCover>
    <RecordTime>30</RecordTime><Redundancy>0</Redundancy><AudioRec>1</AudioRec><LockDuration>65535</LockDuration>
    <RecordBackup>0</RecordBackup><SVCLevel>2</SVCLevel><RecPackTime>60</RecPackTime><Res>/wAA</Res>
  </Content></Message>)");

  NET_DEV_PARAM_SNAPPIC_T s{};
  // The braces follow field order. TimerParam takes Enable, PicType, Resolution, Quality,
  // Interval, Ftp and two Res bytes. AlarmParam takes Enable, PicType, Resolution, Quality,
  // Interval, Times, Ftp and Email.
  s.TimerParam = {1, 0, 3, 2, 10, 1, {1, 2}};
  s.AlarmParam = {1, 0, 3, 4, 1, 3, 0, 1};
  expect_golden(26, s, kHead + R"(Name="GET_NET_DEV_PARAM_SNAPPIC" Type="RES" Err="0"><Content>
    <Week><Count>0</Count><Days/></Week>
    <TimerParam><Enable>1</Enable><PicType>0</PicType><Resolution>3</Resolution><Quality>2</Quality>
      <Interval>10</Interval><Ftp>1</Ftp><Res>AQI=</Res></TimerParam>
    <AlarmParam><Enable>1</Enable><PicType>0</PicType><Resolution>3</Resolution><Quality>4</Quality>
      <Interval>1</Interval><Times>3</Times><Ftp>0</Ftp><Email>1</Email></AlarmParam>
  </Content></Message>)");

  NET_DEV_PARAM_PHY_DISK_T d{};
  d.DiskCount = 2;
  // The braces fill DiskNo, TotalSize, FreeSize, IsBackup, State, DiskType and FileSystemType in
  // order. TotalSize -1 must come out signed.
  d.PhyDisks[0] = {1, 953869, 120000, 0, 1, 0, 2};
  d.PhyDisks[1] = {2, -1, 0, 1, 0, 1, 0};
  expect_golden(27, d, kHead + R"(Name="GET_NET_DEV_PARAM_PHY_DISK" Type="RES" Err="0"><Content>
    <DiskCount>2</DiskCount>
    <PhyDisks>
      <Item><DiskNo>1</DiskNo><TotalSize>953869</TotalSize><FreeSize>120000</FreeSize><IsBackup>0</IsBackup>
        <State>1</State><DiskType>0</DiskType><FileSystemType>2</FileSystemType></Item>
      <Item><DiskNo>2</DiskNo><TotalSize>-1</TotalSize><FreeSize>0</FreeSize><IsBackup>1</IsBackup>
        <State>0</State><DiskType>1</DiskType><FileSystemType>0</FileSystemType></Item>
    </PhyDisks>
  </Content></Message>)");
}

}  // namespace
