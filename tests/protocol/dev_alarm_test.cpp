// Alarm subscription (1003) and alarm submission (1012) through the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec_test_util.h"
#include "protocol/device/dev_alarm.h"

using namespace devtest;

namespace {

// POST_ (5) plus 26 characters reaches the 31-character limit exactly.
const char kSubscribe[] = "POST_NET_DEV_MSG_ALARMSUBSCRIBE";  // 31 characters, uncut
const char kSubmit[] = "POST_NET_DEV_MSG_ALARMSUBMIT";

class DevAlarm : public Registered {};

TEST_F(DevAlarm, GoldenRequests) {
  Body<NET_DEV_MSG_ALARMSUBSCRIBE_T> sub;
  sub->Subscribe = 1;
  EXPECT_EQ(pack(record(1003, false, sub)),
            message(kSubscribe, false, "<Content><Subscribe>1</Subscribe></Content>"));

  // The content's Channel is written inside Content; the envelope's channel
  // (-1) is not written at all.
  Body<NET_DEV_MSG_ALARMSUBMIT_T> a;
  // Data holds 64 bytes: 'a', 'b' and 62 zeros. 64 bytes make 21 full groups plus a 1-byte group,
  // so the text is 3 + 83 + 2 = 88 characters ending in "==".
  a->Channel = 3;
  a->AlarmType = 1;
  a->AlarmSubType = 0;
  a->Action = 1;
  a->Time = 1700000000;
  a->Data[0] = 'a';
  a->Data[1] = 'b';
  const std::string golden = message(kSubmit, false,
                                     "<Content><Channel>3</Channel><AlarmType>1</AlarmType>"
                                     "<AlarmSubType>0</AlarmSubType><Action>1</Action><Time>1700000000</Time>"
                                     "<Data>YWI" + std::string(83, 'A') + "==</Data></Content>");
  EXPECT_EQ(pack(record(1012, false, a)), golden);
  // Decoding the golden text must restore every byte of the struct, including the zero tail of
  // Data.
  Record r = unpack(golden);
  ASSERT_TRUE(r);
  // With no Channel element in the envelope, the record's channel stays at -1.
  EXPECT_EQ(r->channel, -1);
  const auto* got = content<NET_DEV_MSG_ALARMSUBMIT_T>(r);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::memcmp(got, a.get(), sizeof *got), 0);
}

TEST_F(DevAlarm, AnswersAreEnvelopeOnly) {
  Body<NET_DEV_MSG_ALARMSUBMIT_T> a;
  a->AlarmType = 4;
  // An answer does not write its content, even with a struct holding AlarmType 4 attached. Only
  // Session and an empty Content follow the Err attribute.
  MessageRecord r = record(1012, true, a);
  std::strcpy(r.session, "s1");
  EXPECT_EQ(pack(r), kHead + "Name=\"" + kSubmit +
                         "\" Type=\"RES\" Err=\"0\"><Session>s1</Session><Content></Content></Message>\n");
  // A subscribe answer that carries content still decodes to no content at all.
  Record back = unpack(message(kSubscribe, true, "<Content><Subscribe>1</Subscribe></Content>"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, 1003);
  EXPECT_EQ(back->content, nullptr);
}

TEST_F(DevAlarm, EnvelopeChannelAndContentChannelStayApart) {
  Record r = unpack(kHead + "Name=\"" + kSubmit +
                    "\" Type=\"REQ\"><Channel>2</Channel><Content><Channel>5</Channel></Content></Message>\n");
  ASSERT_TRUE(r);
  // The envelope Channel (2) goes to the record and the one inside Content (5) goes to the struct.
  EXPECT_EQ(r->channel, 2);
  const auto* a = content<NET_DEV_MSG_ALARMSUBMIT_T>(r);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Channel, 5);
}

TEST_F(DevAlarm, DataEdgeCases) {
  Body<NET_DEV_MSG_ALARMSUBMIT_T> zero;
  std::string text = pack(record(1012, false, zero));
  // All 64 zero bytes encode as 86 'A' characters followed by "==".
  EXPECT_NE(text.find("<Data>" + std::string(86, 'A') + "==</Data>"), std::string::npos);

  struct Case {
    const char* what;
    std::string data;
    size_t filled;  // leading bytes expected to be 'x'
  } cases[] = {
      {"69 bytes are refused", std::string(92, 'e'), 0},
      {"a text whose length is not a multiple of 4", "eHh4e", 0},
      {"3 bytes fill the start", "eHh4", 3},
      {"64 bytes fill it all", "", 64},
  };
  // 92 characters would decode to 92/4*3 = 69 bytes, more than the 64 that Data holds, so the text
  // is refused and Data stays zero. A 5-character text breaks the multiple-of-4 rule, and 4
  // characters give 3 bytes.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::string data = k.data;
    if (k.filled == 64) {
      // 21 groups of 4 characters give 63 bytes, and the padded group adds the 64th, filling Data
      // exactly.
      for (int i = 0; i < 21; i++) data += "eHh4";  // 63 bytes 'x'
      data += "eA==";                               // and one more
    }
    Record r = unpack(message(kSubmit, false, "<Content><Data>" + data + "</Data></Content>"));
    const auto* a = content<NET_DEV_MSG_ALARMSUBMIT_T>(r);
    ASSERT_TRUE(a);
    // Every byte past those filled must be zero, so a refused text leaves no partial data.
    for (size_t i = 0; i < 64; i++) EXPECT_EQ(a->Data[i], i < k.filled ? 'x' : 0) << i;
  }
}

TEST_F(DevAlarm, RandomRoundTrip) {
  Rng g(1012);
  for (int i = 0; i < 40; i++) {
    Body<NET_DEV_MSG_ALARMSUBMIT_T> a;
    // Every 32-bit field takes random values, negatives included, and Data takes random bytes.
    a->Channel = g.i32();
    a->AlarmType = g.i32();
    a->AlarmSubType = g.i32();
    a->Action = g.i32();
    a->Time = g.i32();
    g.bytes(a->Data);
    expect_round_trip(1012, false, a);
    Body<NET_DEV_MSG_ALARMSUBSCRIBE_T> s;
    s->Subscribe = g.i32();
    expect_round_trip(1003, false, s);
  }
}

}  // namespace
