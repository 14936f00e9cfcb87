// RTSP message model, text form and the incremental reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/rtsp_msg.h"

namespace {

// Owns one incremental reader for a test and frees it when the Reader leaves scope; each test
// builds a fresh Reader, so no state carries over between cases.
struct Reader {
  rtsp_reader_t* r = rtsp_reader_new();
  ~Reader() { rtsp_reader_free(r); }
  // Feeds all of `text` and collects the results of every completed message.
  std::vector<int> feed(const std::string& text, std::vector<rtsp_msg_t>* copies = nullptr,
                        size_t chunk = std::string::npos) {
    std::vector<int> results;
    size_t pos = 0;
    while (pos < text.size()) {
      // `chunk` caps each call: npos hands over the whole remainder at once, while 1 feeds byte by
      // byte. `used` may be less than `n`, and the next round resumes right after the consumed
      // bytes.
      size_t n = std::min(chunk, text.size() - pos);
      size_t used = 0;
      rtsp_msg_t* m = nullptr;
      int rc = rtsp_reader_feed(r, reinterpret_cast<const uint8_t*>(text.data() + pos), n, &used, &m);
      pos += used;
      // A -3 result records nothing and just feeds more. Every other result, success or error,
      // lands in `results` in the order the reader produced it.
      if (rc == -3) continue;
      results.push_back(rc);
      if (rc == 0 && copies) copies->push_back(snapshot(m));
    }
    // messages completed by bytes already in the buffer
    for (;;) {
      rtsp_msg_t* m = nullptr;
      size_t used = 0;
      // A feed with null data and zero length lets the reader hand out further messages from bytes
      // it still holds, until it answers -3.
      int rc = rtsp_reader_feed(r, nullptr, 0, &used, &m);
      if (rc == -3) break;
      results.push_back(rc);
      if (rc == 0 && copies) copies->push_back(snapshot(m));
    }
    return results;
  }
  // Deep-copies a message the reader handed out into one the caller owns, so the test can inspect
  // it after later feeds; each copy must be released with rtsp_msg_clear.
  static rtsp_msg_t snapshot(const rtsp_msg_t* m) {
    rtsp_msg_t c{};
    c.type = m->type;
    c.code = m->code;
    c.version = m->version;
    if (m->type == RTSP_MSG_REQUEST) rtsp_msg_init_request(&c, m->code, m->text);
    if (m->type == RTSP_MSG_RESPONSE) rtsp_msg_init_response(&c, m->code, m->text);
    // Set again after the init call, so the copied version stands whatever the init writes.
    c.version = m->version;
    for (int i = 0; m->hdrs && i < m->hdrs->count; ++i)
      rtsp_msg_add_header_str(&c, m->hdrs->items[i].id, m->hdrs->items[i].value);
    if (m->body) {
      // At least one byte is allocated and copied, so a body whose body_len is 0 still yields a
      // non-null one-byte body.
      c.body = static_cast<uint8_t*>(malloc(m->body_len ? m->body_len : 1));
      memcpy(c.body, m->body, m->body_len ? m->body_len : 1);
      c.body_len = m->body_len;
    }
    return c;
  }
};

// Every value of header `id`, in the order the message holds them; empty when the message has no
// headers at all.
std::vector<std::string> values(const rtsp_msg_t& m, int id) {
  std::vector<std::string> out;
  for (int i = 0; m.hdrs && i < m.hdrs->count; ++i)
    if (m.hdrs->items[i].id == id) out.push_back(m.hdrs->items[i].value);
  return out;
}

TEST(RtspLines, StatusLineVersionsAndCodes) {
  struct Case {
    const char* line;
    int rc;
    int version;
  } cases[] = {
      {"RTSP/1.0 200 OK", 0, 16},
      {"RTSP/1.1 200 OK", -1, 0},
      {"RTSP/2.0 200 OK", -1, 0},
      {"RTSP/1.0 2000 OK", -8, -1},
      {"RTSP/1.0 600 Odd", -8, -1},
      {"RTSP/1.0 404 Not Found", 0, 16},
      {"HTTP/1.0 200 OK", -8, 0},
  };
  for (const auto& c : cases) {
    rtsp_msg_t m{};
    // A case version of -1 skips the version check (the bad status codes), while 0 expects the
    // version left at zero.
    EXPECT_EQ(rtsp_parse_status_line(&m, c.line), c.rc) << c.line;
    if (c.version >= 0) {
      EXPECT_EQ(m.version, c.version) << c.line;
    }
    rtsp_msg_clear(&m);
  }
}

TEST(RtspLines, RequestLines) {
  rtsp_msg_t m{};
  // The method name matches regardless of case, and the URL lands in `text`.
  EXPECT_EQ(rtsp_parse_request_line(&m, "options rtsp://h/x RTSP/1.0"), 0);
  EXPECT_EQ(m.code, RTSP_OPTIONS);
  EXPECT_STREQ(m.text, "rtsp://h/x");
  // A method that is not an RTSP method is refused with -1 and leaves code at 0, whereas a line
  // with too many or too few parts is malformed (-8).
  EXPECT_EQ(rtsp_parse_request_line(&m, "GET / RTSP/1.0"), -1);
  EXPECT_EQ(m.code, 0);
  EXPECT_EQ(rtsp_parse_request_line(&m, "PLAY rtsp://h/x RTSP/1.0 extra"), -8);
  EXPECT_EQ(rtsp_parse_request_line(&m, "PLAY"), -8);
  rtsp_msg_clear(&m);
}

TEST(RtspReader, LowerCaseVersionIsARequestLineAndFails) {
  Reader rd;
  // Only an upper-case "RTSP/" starts a status line; read as a request line instead, this one
  // fails as malformed (-8) rather than as a refused method.
  EXPECT_EQ(rd.feed("rtsp/1.0 200 OK\r\nCSeq: 1\r\n\r\n"), std::vector<int>{-8});
}

TEST(RtspReader, ListHeadersSplitAtCommas) {
  Reader rd;
  std::vector<rtsp_msg_t> msgs;
  auto rc = rd.feed(
      "RTSP/1.0 200 OK\r\nCSeq: 3\r\nPublic: DESCRIBE, SETUP, PLAY\r\n"
      "Transport: RTP/AVP;unicast;client_port=25000-25001\r\n"
      "WWW-Authenticate: Digest realm=\"a, b\", nonce=\"n\"\r\n\r\n",
      &msgs);
  ASSERT_EQ(rc, std::vector<int>{0});
  // Public splits into one value per method, Transport stays whole, and the comma inside the
  // quoted realm does not split the challenge.
  EXPECT_EQ(values(msgs[0], RTSP_HDR_PUBLIC), (std::vector<std::string>{"DESCRIBE", "SETUP", "PLAY"}));
  EXPECT_EQ(values(msgs[0], RTSP_HDR_TRANSPORT).size(), 1u);
  EXPECT_EQ(values(msgs[0], RTSP_HDR_WWW_AUTHENTICATE),
            (std::vector<std::string>{"Digest realm=\"a, b\", nonce=\"n\""}));
  for (auto& m : msgs) rtsp_msg_clear(&m);
}

TEST(RtspReader, DigestThenBasicChallengeGiveTwoValues) {
  Reader rd;
  std::vector<rtsp_msg_t> msgs;
  rd.feed("RTSP/1.0 401 Unauthorized\r\nCSeq: 1\r\n"
          "WWW-Authenticate: Digest realm=\"r\", nonce=\"n\", Basic realm=\"r\"\r\n\r\n",
          &msgs);
  ASSERT_EQ(msgs.size(), 1u);
  // A second challenge splits off where a new scheme name starts, and the Digest value keeps its
  // trailing comma.
  EXPECT_EQ(values(msgs[0], RTSP_HDR_WWW_AUTHENTICATE),
            (std::vector<std::string>{"Digest realm=\"r\", nonce=\"n\",", "Basic realm=\"r\""}));
  for (auto& m : msgs) rtsp_msg_clear(&m);
}

TEST(RtspReader, ContinuationLineJoinsWithOneBlank) {
  Reader rd;
  std::vector<rtsp_msg_t> msgs;
  rd.feed("RTSP/1.0 200 OK\r\nCSeq: 1\r\nSession: abc\r\n\t;timeout=30\r\n\r\n", &msgs);
  ASSERT_EQ(msgs.size(), 1u);
  // The folded line's CRLF and tab become a single blank between the two parts.
  EXPECT_EQ(values(msgs[0], RTSP_HDR_SESSION), std::vector<std::string>{"abc ;timeout=30"});
  for (auto& m : msgs) rtsp_msg_clear(&m);
}

TEST(RtspReader, InterleavedFrameAndEmptyBody) {
  Reader rd;
  std::vector<rtsp_msg_t> msgs;
  // Frame head: '$', channel 1, then a big-endian length of 0x0010, so 16 payload bytes follow.
  std::string frame = std::string("$\x01\x00\x10", 4) + std::string(16, 'x');
  rd.feed(frame + "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 0\r\n\r\n", &msgs);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].type, RTSP_MSG_DATA);
  // A data message carries its channel in `code`.
  EXPECT_EQ(msgs[0].code, 1);
  // body_len counts one byte beyond the payload: 17 for the 16-byte frame, and 1 for the response
  // with Content-Length: 0.
  EXPECT_EQ(msgs[0].body_len, 17u);
  EXPECT_EQ(msgs[1].type, RTSP_MSG_RESPONSE);
  EXPECT_EQ(msgs[1].body_len, 1u);
  for (auto& m : msgs) rtsp_msg_clear(&m);
}

// The same answer (with a body and a frame behind it) must read the same
// whatever the line ends and wherever the bytes are split.
TEST(RtspReader, SplitAtEveryByteAndOddLineEnds) {
  const std::string body = "v=0\r\ns=x\r\n";
  for (const char* le : {"\r\n", "\n", "\r"}) {
    // Behind the SDP body comes a frame on channel 0 with the 2-byte payload "ab", so every split
    // must yield exactly two successes.
    std::string text = std::string("RTSP/1.0 200 OK") + le + "CSeq: 7" + le + "Content-Base: rtsp://h/x/" + le +
                       "Content-Length: " + std::to_string(body.size()) + le + le + body +
                       std::string("$\x00\x00\x02", 4) + "ab";
    for (size_t chunk : {size_t(1), size_t(2), size_t(5), std::string::npos}) {
      Reader rd;
      std::vector<rtsp_msg_t> msgs;
      auto rc = rd.feed(text, &msgs, chunk);
      // For the one-character line ends, le[1] is the string's terminating zero, so the trace
      // prints 0 as its second value.
      ASSERT_EQ(rc, (std::vector<int>{0, 0})) << "line end " << int(le[0]) << int(le[1]) << " chunk " << chunk;
      EXPECT_EQ(msgs[0].code, 200);
      EXPECT_EQ(values(msgs[0], RTSP_HDR_CSEQ), std::vector<std::string>{"7"});
      ASSERT_TRUE(msgs[0].body);
      // The comparison reads up to a zero byte, so it relies on the body ending in one right after
      // the SDP text.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(msgs[0].body)), body);
      EXPECT_EQ(msgs[1].type, RTSP_MSG_DATA);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(msgs[1].body), 2), "ab");
      for (auto& m : msgs) rtsp_msg_clear(&m);
    }
  }
}

TEST(RtspReader, ContentLengthIsBounded) {
  Reader rd;
  // An oversized and a negative Content-Length both fail with -1, not as malformed (-8).
  EXPECT_EQ(rd.feed("RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 99999999999\r\n\r\n"), std::vector<int>{-1});
  Reader rd2;
  EXPECT_EQ(rd2.feed("RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: -5\r\n\r\n"), std::vector<int>{-1});
}

// Each step of the reader's state machine, from a fresh reader: where the
// bytes leave it and what it answers.
TEST(RtspReader, StepsOfTheStateMachine) {
  struct Case {
    const char* name;
    std::string text;
    int result, state;
  } cases[] = {
      {"line ends between messages", "\r\n\n\r", RTSP_ERR_AGAIN, RTSP_READ_START},
      {"part of a frame head", std::string("$\x01", 2), RTSP_ERR_AGAIN, RTSP_READ_FRAME_HEAD},
      {"part of a frame body", std::string("$\x01\x00\x04" "ab", 6), RTSP_ERR_AGAIN, RTSP_READ_BODY},
      {"whole frame", std::string("$\x01\x00\x02" "ab", 6), 0, RTSP_READ_DONE},
      {"empty frame", std::string("$\x07\x00\x00", 4), 0, RTSP_READ_DONE},
      {"part of a head", "RTSP/1.0 200 OK\r\nCSeq: 1\r\n", RTSP_ERR_AGAIN, RTSP_READ_LINES},
      {"head, part of its body", "RTSP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nab", RTSP_ERR_AGAIN, RTSP_READ_BODY},
      {"head without a body", "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n", 0, RTSP_READ_DONE},
      {"request", "OPTIONS * RTSP/1.0\r\nCSeq: 2\r\n\r\n", 0, RTSP_READ_DONE},
      {"other version", "RTSP/1.1 200 OK\r\n\r\n", RTSP_ERR_FAILED, RTSP_READ_START},
      {"refused method", "GET / RTSP/1.0\r\n\r\n", RTSP_ERR_FAILED, RTSP_READ_START},
      {"negative length", "RTSP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n", RTSP_ERR_FAILED, RTSP_READ_START},
      {"header without colon", "RTSP/1.0 200 OK\r\nno colon\r\n\r\n", RTSP_ERR_MALFORMED, RTSP_READ_START},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reader rd;
    size_t used = 0;
    rtsp_msg_t* m = nullptr;
    EXPECT_EQ(rtsp_reader_feed(rd.r, reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), &used, &m),
              c.result);
    // Every case must consume all of its bytes, failures included, and each failure sends the
    // reader back to RTSP_READ_START.
    EXPECT_EQ(used, c.text.size());
    EXPECT_EQ(rd.r->state, c.state);
  }
}

// A line holds at most 4095 characters and a head at most 16 KiB: beyond
// them the message is malformed, however the peer goes on.
TEST(RtspReader, LinesAndHeadsAreBounded) {
  auto lines = [](size_t n) {
    std::string h;
    // n such lines add 33*n bytes to the head: 465 lines (about 15 KiB) stay under 16 KiB, while
    // 527 (about 17 KiB) pass it.
    for (size_t i = 0; i < n; ++i) h += "X-Pad: aaaaaaaaaaaaaaaaaaaaaaaa\r\n";  // 33 bytes
    return h;
  };
  const std::string start = "RTSP/1.0 200 OK\r\nCSeq: 3\r\n";
  struct Case {
    const char* name;
    std::string text;
    // The line limit counts characters without the line end: "X-Pad: " is 7, so 4088 more make
    // 4095 and pass, while 4089 fail. The start line reaches 4096 as 13 + 4083, and the folded
    // line joins to 7 + 3000 + 1 + 1100.
    int first;
  } cases[] = {
      {"header line of 4095", start + "X-Pad: " + std::string(4088, 'a') + "\r\n\r\n", 0},
      {"header line of 4096", start + "X-Pad: " + std::string(4089, 'a') + "\r\n\r\n", -8},
      {"endless header line", start + "X-Pad: " + std::string(30000, 'a'), -8},
      {"start line of 4096", "RTSP/1.0 200 " + std::string(4083, 'O') + "\r\n\r\n", -8},
      {"continued beyond 4095", start + "X-Pad: " + std::string(3000, 'a') + "\r\n\t" + std::string(1100, 'b') +
                                    "\r\n\r\n",
       -8},
      {"head of 15 KiB", start + lines(15 * 1024 / 33) + "\r\n", 0},
      {"head of 17 KiB", start + lines(17 * 1024 / 33) + "\r\n", -8},
      {"endless head", start + lines(2000), -8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Chunks of 7 and the whole text must give the same first result; only the first is checked,
    // since nothing is pinned down after a malformed message.
    for (size_t chunk : {size_t(7), std::string::npos}) {
      Reader rd;
      auto rc = rd.feed(c.text, nullptr, chunk);
      ASSERT_FALSE(rc.empty());
      EXPECT_EQ(rc[0], c.first);
    }
  }
}

TEST(RtspMsg, TextFormOfRequests) {
  rtsp_msg_t m{};
  // No Date header is added here, yet the text must carry one after CSeq and end with GMT and the
  // blank line, so rtsp_msg_to_text supplies it.
  rtsp_msg_init_request(&m, 2 | 8, "rtsp://h/x");
  rtsp_msg_add_header_str(&m, RTSP_HDR_CSEQ, "4");
  char buf[RTSP_TEXT_MAX];
  int n = rtsp_msg_to_text(&m, buf);
  ASSERT_GT(n, 0);
  std::string t(buf, size_t(n));
  EXPECT_EQ(t.rfind("ANNOUNCE rtsp://h/x RTSP/1.0\r\nCSeq: 4\r\nDate: ", 0), 0u) << t;
  EXPECT_EQ(t.substr(t.size() - 7), "GMT\r\n\r\n");
  rtsp_msg_clear(&m);

  // A text that does not fit is refused, not cut.
  rtsp_msg_init_request(&m, RTSP_OPTIONS, std::string(5000, 'u').c_str());
  // The oversized request line yields RTSP_ERR_FAILED, and buf starts with a zero byte instead of
  // a partial text.
  EXPECT_EQ(rtsp_msg_to_text(&m, buf), RTSP_ERR_FAILED);
  EXPECT_EQ(buf[0], 0);
  rtsp_msg_clear(&m);
}

TEST(RtspMsg, HeadersMoveToTheHeapAtTheNinth) {
  rtsp_msg_t m{};
  rtsp_msg_init_response(&m, 200, "OK");
  // Eight headers fill the inline slots; the ninth, with a 100-byte value, must move the items to
  // the heap while the first eight keep their values.
  for (int i = 0; i < 8; ++i) rtsp_msg_add_header_str(&m, RTSP_HDR_PUBLIC, ("v" + std::to_string(i)).c_str());
  std::string long_value(100, 'L');
  rtsp_msg_add_header_str(&m, RTSP_HDR_SESSION, long_value.c_str());
  ASSERT_NE(m.hdrs->items, m.hdrs->inline_items);
  EXPECT_STREQ(m.hdrs->items[3].value, "v3");
  const char* v = nullptr;
  ASSERT_EQ(rtsp_msg_get_header(&m, RTSP_HDR_SESSION, &v), 0);
  EXPECT_EQ(std::string(v), long_value);
  // Seven more CSeq headers bring the count to 16, all accepted; the seventeenth is refused with
  // -1.
  for (int i = 9; i < 16; ++i) EXPECT_EQ(rtsp_msg_add_header_str(&m, RTSP_HDR_CSEQ, "1"), 0);
  EXPECT_EQ(rtsp_msg_add_header_str(&m, RTSP_HDR_CSEQ, "1"), -1);
  EXPECT_EQ(rtsp_msg_remove_header(&m, RTSP_HDR_SESSION), 0);
  // After removal, the lookup reports -6 for the header no longer present.
  EXPECT_EQ(rtsp_msg_get_header(&m, RTSP_HDR_SESSION, &v), -6);
  rtsp_msg_clear(&m);
}

TEST(RtspMsg, DataFrameText) {
  rtsp_msg_t* m = nullptr;
  rtsp_msg_new_data(&m, 3);
  uint8_t rr[48];
  for (int i = 0; i < 48; ++i) rr[i] = uint8_t(i);
  rtsp_msg_set_rtcp_body(m, rr);
  char buf[RTSP_TEXT_MAX];
  // Four bytes of frame head plus the 48-byte body: '$', channel 3, and a length whose low byte is
  // 48.
  ASSERT_EQ(rtsp_msg_to_text(m, buf), 52);
  EXPECT_EQ(buf[0], '$');
  EXPECT_EQ(buf[1], 3);
  EXPECT_EQ(buf[3], 48);
  EXPECT_EQ(memcmp(buf + 4, rr, 48), 0);
  rtsp_msg_free(m);
}

}  // namespace
