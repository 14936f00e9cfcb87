// Control-connection framing: frame cutting, formatting and packing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/vmx_internal.h"
#include "sim/ctl_wire.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Feeds `stream` in pieces of the given sizes into a buffer and cuts frames
// with the frame operations as the framing io does; returns the sequence
// numbers of the frames found, or stops at the first error (-1 appended).
std::vector<int> cut(const std::string& stream, const std::vector<size_t>& pieces) {
  std::vector<uint8_t> buf;
  std::vector<int> seqs;
  size_t pos = 0;
  size_t pi = 0;
  while (pos < stream.size()) {
    size_t n = pieces.empty() ? stream.size() : pieces[pi++ % pieces.size()];
    n = std::min(n, stream.size() - pos);
    buf.insert(buf.end(), stream.begin() + long(pos), stream.begin() + long(pos + n));
    pos += n;
    for (;;) {
      int r = proto_frame_len(buf.data(), buf.data() + buf.size());
      if (r < 0) {
        seqs.push_back(-1);
        return seqs;
      }
      if (r == 0) break;
      j_frame_info_t info{};
      EXPECT_EQ(0, proto_frame_parse(buf.data(), buf.data() + r, &info));
      EXPECT_EQ(1, info.flag1);
      EXPECT_EQ(1, info.flag2);
      EXPECT_EQ(r - 16, info.length);
      seqs.push_back(info.seq);
      buf.erase(buf.begin(), buf.begin() + r);
    }
  }
  return seqs;
}

TEST(Framing, SplitAtEveryByteGivesTheSameFrames) {
  std::string a = sim::ctl_frame(7, "<a>0123456</a>");
  std::string b = sim::ctl_frame(8, "x");
  std::string stream = a + b;
  for (size_t split = 1; split < stream.size(); ++split) {
    std::vector<size_t> pieces{split, stream.size()};
    EXPECT_EQ((std::vector<int>{7, 8}), cut(stream, pieces)) << "split at " << split;
  }
  // Byte by byte, and several frames in one read.
  EXPECT_EQ((std::vector<int>{7, 8}), cut(stream, {1}));
  EXPECT_EQ((std::vector<int>{7, 8, 7}), cut(stream + a, {}));
}

TEST(Framing, HeaderAloneIsNotAFrameUntilOneMoreByte) {
  std::string h = sim::ctl_frame(3, "").substr(0, 16);
  // A payload length of 0 is patched in.
  h[8] = h[9] = h[10] = h[11] = 0;
  auto b = bytes(h);
  EXPECT_EQ(0, proto_frame_len(b.data(), b.data() + b.size()));
  b.push_back(0);
  EXPECT_EQ(16, proto_frame_len(b.data(), b.data() + b.size()));
}

TEST(Framing, BadMagicInAnyBitIsBroken) {
  std::string f = sim::ctl_frame(1, "<x/>");
  for (int byte = 0; byte < 4; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      auto b = bytes(f);
      b[size_t(byte)] ^= uint8_t(1 << bit);
      EXPECT_EQ(J_ERR_BAD_FRAME, proto_frame_len(b.data(), b.data() + b.size()));
    }
  }
}

TEST(Framing, OversizeLengthIsBrokenWithoutWrapping) {
  struct Case {
    uint32_t len;
    int expect;  // 0 need more, -269 broken
  } cases[] = {
      {0x20000 - 16, 0},          // the largest frame that fits: wait for it
      {0x20000 - 15, J_ERR_BAD_FRAME},
      {0x7fffffff, J_ERR_BAD_FRAME},
      {0xfffffff0, J_ERR_BAD_FRAME},  // + 16 would wrap in 32 bits
      {0xffffffff, J_ERR_BAD_FRAME},
  };
  for (auto& c : cases) {
    std::string h = sim::ctl_frame(1, "<x/>");
    h[8] = char(c.len >> 24);
    h[9] = char(c.len >> 16);
    h[10] = char(c.len >> 8);
    h[11] = char(c.len);
    auto b = bytes(h);
    EXPECT_EQ(c.expect, proto_frame_len(b.data(), b.data() + b.size())) << std::hex << c.len;
  }
}

TEST(Framing, FormatWritesTheHeaderBytes) {
  vmx_msg_t msg{};
  msg.seq = 0x01020304;
  uint8_t buf[16];
  EXPECT_EQ(J_ERR_HEAD_SPACE, proto_frame_fmt(&msg, 12, buf, 15));
  ASSERT_EQ(16, proto_frame_fmt(&msg, -1, buf, sizeof buf));
  EXPECT_EQ(0xff, buf[8]);  // the not-yet-known length
  ASSERT_EQ(16, proto_frame_fmt(&msg, 12, buf, sizeof buf));
  const uint8_t want[16] = {0xF0, 0xF1, 0xF2, 0xF3, 1, 2, 3, 4, 0, 0, 0, 12, 0, 1, 1, 0};
  EXPECT_EQ(0, memcmp(want, buf, 16));
}

TEST(Framing, PackPadsTextAndNulToFour) {
  vmx_msg_t* msg = msg_new(1014, 2, 0, nullptr, 0, "abc", nullptr, 0, 5);
  uint8_t buf[4096];
  memset(buf, 0xEE, sizeof buf);
  int p = proto_msg_pack(msg, buf, sizeof buf);
  ASSERT_GT(p, 0);
  EXPECT_EQ(0, p % 4);
  size_t text = strlen(reinterpret_cast<char*>(buf));
  EXPECT_EQ(size_t(p), (text + 1 + 3) / 4 * 4);
  for (int i = int(text); i < p; ++i) EXPECT_EQ(0, buf[i]);
  // The text is the message: unpacking it gives the record back.
  auto* back = static_cast<vmx_msg_t*>(proto_msg_unpack(buf, p, 9));
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(9, back->seq);
  EXPECT_EQ(1014, back->rec->id);
  EXPECT_STREQ("abc", back->rec->session);
  msg_free(back);
  // Too small a buffer: -1.
  EXPECT_EQ(-1, proto_msg_pack(msg, buf, text));
  msg_free(msg);
  // Text that is not a message is dropped.
  uint8_t junk[] = "not xml at all\0\0";
  EXPECT_EQ(nullptr, proto_msg_unpack(junk, 16, 1));
}

TEST(Url, MakeAndParse) {
  char url[256];
  ASSERT_NE(nullptr, vmx_net_url_make("x", url, sizeof url, "10.0.0.5", 80, 1, 2, 3, 0, 0));
  EXPECT_STREQ("rtsp://10.0.0.5:80/1/2/3/start=0&end=0&property=x&", url);
  vmx_net_url_make(nullptr, url, sizeof url, "10.0.0.5", 80, 1, 2, 3, 0, 0);
  EXPECT_STREQ("rtsp://10.0.0.5:80/1/2/3/start=0&end=0&property=(null)&", url);
  int port, p1, p2, p3, start, end;
  char host[64], prop[128];
  vmx_net_url_make("x", url, sizeof url, "10.0.0.5", 80, 1, 2, 3, 0, 0);
  ASSERT_EQ(0, vmx_net_url_parse(&port, &p1, url, host, &p2, &p3, &start, &end, prop));
  EXPECT_STREQ("10.0.0.5", host);
  EXPECT_EQ(80, port);
  EXPECT_EQ(1, p1);
  EXPECT_EQ(2, p2);
  EXPECT_EQ(3, p3);
  EXPECT_EQ(0, start);
  EXPECT_EQ(0, end);
  EXPECT_STREQ("x", prop);
  // No start=: -1; no "://": -1 result.
  ASSERT_EQ(0, vmx_net_url_parse(&port, &p1, "rtsp://h:1/2/3/4/", host, &p2, &p3, &start, &end, prop));
  EXPECT_EQ(-1, start);
  EXPECT_EQ(-1, vmx_net_url_parse(&port, nullptr, "no-scheme", host, nullptr, nullptr, nullptr, nullptr, nullptr));
  // A host longer than the buffer is cut, never written past it.
  std::string long_url = "rtsp://" + std::string(300, 'h') + ":5/1/2/3/property=" + std::string(400, 'p') + "&";
  char small_host[64 + 8];
  memset(small_host, 'Z', sizeof small_host);
  char big_prop[128 + 8];
  memset(big_prop, 'Z', sizeof big_prop);
  ASSERT_EQ(0, vmx_net_url_parse(&port, nullptr, long_url.c_str(), small_host, nullptr, nullptr, nullptr, nullptr,
                                 big_prop));
  EXPECT_EQ(63u, strlen(small_host));
  EXPECT_EQ('Z', small_host[64]);
  EXPECT_EQ(127u, strlen(big_prop));
  EXPECT_EQ('Z', big_prop[128]);
  // Building into a small buffer is cut to it.
  char tiny[20];
  vmx_net_url_make("prop", tiny, sizeof tiny, "10.0.0.5", 80, 1, 2, 3, 0, 0);
  EXPECT_EQ(19u, strlen(tiny));
}

}  // namespace
