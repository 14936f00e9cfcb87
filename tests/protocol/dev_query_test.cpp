// Record (1006, 1017), picture (1007) and log (1008) queries and file
// deletion (1016) through the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec_test_util.h"
#include "protocol/device/dev_query.h"

using namespace devtest;

namespace {

// Names as they appear on the wire. The packer writes them, and unpacking finds the kind by them.
const char kRecord[] = "POST_NET_DEV_MSG_RECORD_QUERY";
const char kRecordV2[] = "POST_NET_DEV_MSG_RECORD_QUERY_V";  // cut to 31 characters
const char kPic[] = "POST_NET_DEV_MSG_PIC_QUERY";
const char kLog[] = "POST_NET_DEV_MSG_LOG_QUERY";
const char kDelete[] = "POST_NET_DEV_MSG_DELETE_FILE";

class DevQuery : public Registered {};

TEST_F(DevQuery, GoldenRecordQueries) {
  // Aggregate order is DetailType 0, RecordType 1, BeginTime, EndTime, BeginNo 0, ReqCount 20,
  // SessionId 7, matching the element order in body: four inside Cond, three under Content.
  Body<NET_DEV_MSG_RECORD_QUERY_REQ_T> q;
  *q = {0, 1, 1700000000, 1700003600, 0, 20, 7};
  const std::string body =
      "<Content><Cond><DetailType>0</DetailType><RecordType>1</RecordType><BeginTime>1700000000</BeginTime>"
      "<EndTime>1700003600</EndTime></Cond><BeginNo>0</BeginNo><ReqCount>20</ReqCount><SessionId>7</SessionId>"
      "</Content>";
  // The two record queries share the request; only the Name differs.
  EXPECT_EQ(pack(record(1006, false, q)), message(kRecord, false, body));
  // 1017 packs the same request text as 1006, only under the cut name.
  EXPECT_EQ(pack(record(1017, false, q)), message(kRecordV2, false, body));
  // The cut name also decodes back into the same request struct.
  expect_decodes_to(message(kRecordV2, false, body), q);

  Body<NET_DEV_MSG_RECORD_QUERY_RSP_T> a;
  a->SessionId = 7;
  a->TotalCount = 30;
  // RspCount 1 decides how many items are written. TotalCount 30 is carried as a plain number and
  // does not limit the list.
  a->RspCount = 1;
  // Item order is RecordType, RecordSize, BeginTime, EndTime, Property. The < and > in Property
  // come out as &lt; and &gt;.
  a->Items[0] = {1, 1048576, 1700000000, 1700000600, "ch1<main>"};
  const std::string a_text = message(kRecord, true,
                                     "<Content><SessionId>7</SessionId><TotalCount>30</TotalCount><RspCount>1</RspCount>"
                                     "<Items><Item><RecordType>1</RecordType><RecordSize>1048576</RecordSize>"
                                     "<BeginTime>1700000000</BeginTime><EndTime>1700000600</EndTime>"
                                     "<Property>ch1&lt;main&gt;</Property></Item></Items></Content>");
  expect_golden(1006, true, a, a_text);

  Body<NET_DEV_MSG_RECORD_QUERY_V2_RSP_T> v2;
  v2->SessionId = 7;
  v2->TotalCount = 1;
  v2->RspCount = 1;
  // The V2 item splits the size into RecordSizeL and RecordSizeH. Both are written as signed
  // numbers, so -1 appears as -1.
  v2->Items[0] = {2, -1, 1, 1700000000, 1700000600, "p"};
  const std::string v2_text = message(kRecordV2, true,
                                      "<Content><SessionId>7</SessionId><TotalCount>1</TotalCount><RspCount>1</RspCount>"
                                      "<Items><Item><RecordType>2</RecordType><RecordSizeL>-1</RecordSizeL>"
                                      "<RecordSizeH>1</RecordSizeH><BeginTime>1700000000</BeginTime>"
                                      "<EndTime>1700000600</EndTime><Property>p</Property></Item></Items></Content>");
  expect_golden(1017, true, v2, v2_text);
}

TEST_F(DevQuery, GoldenPictureLogAndDelete) {
  Body<NET_DEV_MSG_PIC_QUERY_REQ_T> pq;
  *pq = {100, 200, 3, 10, 5, 9};
  // Values in order: BeginTime 100, EndTime 200 and PictureType 3 inside Cond, then BeginNo 10,
  // ReqCount 5 and SessionId 9 under Content.
  const std::string pq_text =
      message(kPic, false,
              "<Content><Cond><BeginTime>100</BeginTime><EndTime>200</EndTime><PictureType>3</PictureType></Cond>"
              "<BeginNo>10</BeginNo><ReqCount>5</ReqCount><SessionId>9</SessionId></Content>");
  expect_golden(1007, false, pq, pq_text);

  Body<NET_DEV_MSG_PIC_QUERY_RSP_T> pa;
  pa->SessionId = 9;
  pa->TotalCount = 2;
  pa->RspCount = 2;
  pa->Items[0] = {150, 3, 40000, "a"};
  // An empty Property is written as an open and close pair, not as a self-closed element.
  pa->Items[1] = {160, 1, 0, ""};
  const std::string pa_text = message(kPic, true,
                                      "<Content><SessionId>9</SessionId><TotalCount>2</TotalCount><RspCount>2</RspCount>"
                                      "<Items><Item><Time>150</Time><PictureType>3</PictureType>"
                                      "<PictureSize>40000</PictureSize><Property>a</Property></Item>"
                                      "<Item><Time>160</Time><PictureType>1</PictureType><PictureSize>0</PictureSize>"
                                      "<Property></Property></Item></Items></Content>");
  expect_golden(1007, true, pa, pa_text);

  Body<NET_DEV_MSG_LOG_QUERY_REQ_T> lq;
  lq->BeginTime = 1;
  lq->EndTime = 2;
  lq->MajorType = 3;
  std::strcpy(lq->UserName, "admin");
  // IpV6 is left zero and still appears, empty, inside IpAddr within Cond.
  std::strcpy(lq->IpAddr.IpV4, "192.0.2.9");
  lq->BeginNo = 0;
  lq->ReqCount = 50;
  lq->SessionId = 4;
  const std::string lq_text =
      message(kLog, false,
              "<Content><Cond><BeginTime>1</BeginTime><EndTime>2</EndTime><MajorType>3</MajorType>"
              "<UserName>admin</UserName><IpAddr><IpV4>192.0.2.9</IpV4><IpV6></IpV6></IpAddr></Cond>"
              "<BeginNo>0</BeginNo><ReqCount>50</ReqCount><SessionId>4</SessionId></Content>");
  expect_golden(1008, false, lq, lq_text);

  Body<NET_DEV_MSG_LOG_QUERY_RSP_T> la;
  la->SessionId = 4;
  la->TotalCount = 1;
  la->RspCount = 1;
  // Item fields in order: Time, MajorType, MinorType, Args, Res and UserName, then IpAddr with an
  // empty IpV4 and an IPv6 text.
  la->Items[0] = {1700000000, 1, 2, 3, 0, "op", {"", "2001:db8::9"}};
  const std::string la_text =
      message(kLog, true,
              "<Content><SessionId>4</SessionId><TotalCount>1</TotalCount><RspCount>1</RspCount>"
              "<Items><Item><Time>1700000000</Time><MajorType>1</MajorType><MinorType>2</MinorType><Args>3</Args>"
              "<Res>0</Res><UserName>op</UserName><IpAddr><IpV4></IpV4><IpV6>2001:db8::9</IpV6></IpAddr></Item>"
              "</Items></Content>");
  expect_golden(1008, true, la, la_text);

  Body<NET_DEV_MSG_DELETE_FILE_T> del;
  *del = {1, 2, 100, 200, "rec\"7\""};
  // The quotes in Property are escaped as &quot; inside FileDesc.
  const std::string del_text =
      message(kDelete, false,
              "<Content><FileType>1</FileType><RecordType>2</RecordType><FileDesc><BeginTime>100</BeginTime>"
              "<EndTime>200</EndTime><Property>rec&quot;7&quot;</Property></FileDesc></Content>");
  expect_golden(1016, false, del, del_text);
  // The delete answer carries an empty Content whatever the struct holds.
  EXPECT_EQ(pack(record(1016, true, del)), message(kDelete, true, "<Content></Content>"));
}

TEST_F(DevQuery, ListCountsAndCaps) {
  Body<NET_DEV_MSG_RECORD_QUERY_RSP_T> a;
  // Every item gets a nonzero RecordType (i + 1), so a zero after decoding shows the item was not
  // carried.
  for (int i = 0; i < 512; i++) a->Items[i].RecordType = i + 1;

  // Each case pairs the RspCount written with the number of Item elements expected. 600 and -1
  // both give 512, 3 gives 3, and 0 gives none.
  struct Case {
    int32_t count;
    size_t items;
  } cases[] = {{600, 512}, {-1, 512}, {512, 512}, {3, 3}, {0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.count);
    a->RspCount = k.count;
    const std::string text = pack(record(1006, true, a));
    EXPECT_EQ(occurrences(text, "<Item>"), k.items);
    // The count element keeps the value as given, even when it differs from the number of items
    // written.
    EXPECT_NE(text.find("<RspCount>" + std::to_string(k.count) + "</RspCount>"), std::string::npos);
    if (k.items == 0) {
      // With no items, the list is written as a self-closed Items element right after RspCount.
      EXPECT_NE(text.find("<RspCount>0</RspCount><Items /></Content>"), std::string::npos);
    }
    Record r = unpack(text);
    const auto* got = content<NET_DEV_MSG_RECORD_QUERY_RSP_T>(r);
    ASSERT_TRUE(got);
    // RspCount decodes as written (600 stays 600), while only the first k.items entries are
    // filled.
    EXPECT_EQ(got->RspCount, k.count);
    for (size_t i = 0; i < 512; i++)
      ASSERT_EQ(got->Items[i].RecordType, i < k.items ? static_cast<int32_t>(i + 1) : 0) << i;
  }
}

TEST_F(DevQuery, DecodeKnowsOnlyTheTablesPlacements) {
  // Conditions only inside Cond, paging numbers only under Content.
  Record r = unpack(message(kRecord, false,
                            "<Content><BeginTime>5</BeginTime><Cond><EndTime>6</EndTime><BeginNo>7</BeginNo></Cond>"
                            "<ReqCount>8</ReqCount></Content>"));
  const auto* q = content<NET_DEV_MSG_RECORD_QUERY_REQ_T>(r);
  ASSERT_TRUE(q);
  // BeginTime outside Cond is ignored, and EndTime inside it is read. BeginNo inside Cond is
  // ignored, and ReqCount under Content is read.
  EXPECT_EQ(q->BeginTime, 0);
  EXPECT_EQ(q->EndTime, 6);
  EXPECT_EQ(q->BeginNo, 0);
  EXPECT_EQ(q->ReqCount, 8);

  // File description fields only inside FileDesc.
  Record d = unpack(message(kDelete, false,
                            "<Content><Property>x</Property><FileDesc><Property>" + std::string(100, 'p') +
                                "</Property></FileDesc></Content>"));
  const auto* del = content<NET_DEV_MSG_DELETE_FILE_T>(d);
  ASSERT_TRUE(del);
  // The Property outside FileDesc is skipped. The 100-character Property inside it is cut to 71
  // characters.
  EXPECT_EQ(std::string(del->Property), std::string(71, 'p'));

  // Log entries: texts cut to their width, the address inside the item.
  Record l = unpack(message(kLog, true,
                            "<Content><RspCount>2</RspCount><Items><Item><UserName>" + std::string(40, 'u') +
                                "</UserName><IpAddr><IpV4>192.0.2.1</IpV4></IpAddr></Item>"
                                "<Item><IpV4>192.0.2.2</IpV4></Item><Item><Time>9</Time></Item></Items></Content>"));
  const auto* log = content<NET_DEV_MSG_LOG_QUERY_RSP_T>(l);
  ASSERT_TRUE(log);
  // The 40-character UserName is cut to 31. The second item's IpV4 sits directly under Item,
  // outside IpAddr, so it is not read.
  EXPECT_EQ(std::string(log->Items[0].UserName), std::string(31, 'u'));
  EXPECT_STREQ(log->Items[0].IpAddr.IpV4, "192.0.2.1");
  EXPECT_STREQ(log->Items[1].IpAddr.IpV4, "");
  EXPECT_EQ(log->Items[2].Time, 0);  // beyond the count

  // A count after its list leaves the list empty.
  Record p = unpack(message(kPic, true, "<Content><Items><Item><Time>1</Time></Item></Items><RspCount>1</RspCount>"
                                         "</Content>"));
  const auto* pic = content<NET_DEV_MSG_PIC_QUERY_RSP_T>(p);
  ASSERT_TRUE(pic);
  // The count is still read, but the list that came before it stays empty, so Items[0].Time is 0.
  EXPECT_EQ(pic->RspCount, 1);
  EXPECT_EQ(pic->Items[0].Time, 0);
}

// One fill per item type, chosen by overload from random_answer. Each text gets a random length
// below its width.
void fill(Rng& g, NET_DEV_RECORD_ITEM_T& e) {
  e.RecordType = g.i32();
  e.RecordSize = g.i32();
  e.BeginTime = g.i32();
  e.EndTime = g.i32();
  g.text(e.Property);
}
void fill(Rng& g, NET_DEV_RECORD_ITEM_V2_T& e) {
  e.RecordType = g.i32();
  e.RecordSizeL = g.i32();
  e.RecordSizeH = g.i32();
  e.BeginTime = g.i32();
  e.EndTime = g.i32();
  g.text(e.Property);
}
void fill(Rng& g, NET_DEV_PIC_ITEM_T& e) {
  e.Time = g.i32();
  e.PictureType = g.i32();
  e.PictureSize = g.i32();
  g.text(e.Property);
}
void fill(Rng& g, NET_DEV_LOG_ITEM_T& e) {
  e.Time = g.i32();
  e.MajorType = g.i32();
  e.MinorType = g.i32();
  e.Args = g.i32();
  e.Res = g.i32();
  g.text(e.UserName);
  g.text(e.IpAddr.IpV4);
  g.text(e.IpAddr.IpV6);
}

// RspCount is 0 to 39, and only that many items are filled. Items past the count are not carried,
// and the round trip compares every byte.
template <typename Rsp>
void random_answer(Rng& g, int id) {
  Body<Rsp> a;
  a->SessionId = g.i32();
  a->TotalCount = g.i32();
  a->RspCount = g.pick(40);
  for (int i = 0; i < a->RspCount; i++) fill(g, a->Items[i]);
  expect_round_trip(id, true, a);
}

TEST_F(DevQuery, RandomRoundTrip) {
  Rng g(1006);
  for (int i = 0; i < 10; i++) {
    Body<NET_DEV_MSG_RECORD_QUERY_REQ_T> rq;
    *rq = {g.i32(), g.i32(), g.i32(), g.i32(), g.i32(), g.i32(), g.i32()};
    // Odd passes use 1006 and even passes 1017, which share the request struct.
    expect_round_trip(i % 2 ? 1006 : 1017, false, rq);
    Body<NET_DEV_MSG_PIC_QUERY_REQ_T> pq;
    *pq = {g.i32(), g.i32(), g.i32(), g.i32(), g.i32(), g.i32()};
    expect_round_trip(1007, false, pq);
    Body<NET_DEV_MSG_LOG_QUERY_REQ_T> lq;
    lq->BeginTime = g.i32();
    lq->EndTime = g.i32();
    lq->MajorType = g.i32();
    g.text(lq->UserName);
    g.text(lq->IpAddr.IpV4);
    g.text(lq->IpAddr.IpV6);
    lq->BeginNo = g.i32();
    lq->ReqCount = g.i32();
    lq->SessionId = g.i32();
    expect_round_trip(1008, false, lq);
    Body<NET_DEV_MSG_DELETE_FILE_T> d;
    d->FileType = g.i32();
    d->RecordType = g.i32();
    d->BeginTime = g.i32();
    d->EndTime = g.i32();
    g.text(d->Property);
    expect_round_trip(1016, false, d);

    // Every answer kind draws its items from the same generator, so the values depend on the order
    // of these calls.
    random_answer<NET_DEV_MSG_RECORD_QUERY_RSP_T>(g, 1006);
    random_answer<NET_DEV_MSG_RECORD_QUERY_V2_RSP_T>(g, 1017);
    random_answer<NET_DEV_MSG_PIC_QUERY_RSP_T>(g, 1007);
    random_answer<NET_DEV_MSG_LOG_QUERY_RSP_T>(g, 1008);
  }
}

}  // namespace
