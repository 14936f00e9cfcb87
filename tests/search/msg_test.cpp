// Pure tests over byte buffers: the library's datagram code, the
// simulator's, and hand-written fixtures that hold both to the documented
// layout.
#include "search/src/sadp_msg.h"
#include "search/vuri_zer.h"

#include "compat/adapters.h"
#include "sim/search_device.h"
#include "sim/search_records.h"
#include "sim/search_wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Turns a hex text into bytes, two digits to a byte, skipping every other character so fixtures
// can group digits with spaces; "5D50 00" gives {0x5D, 0x50, 0x00}, and a last odd digit is
// dropped because n never reaches 2 for it.
std::vector<uint8_t> hex(const char* text) {
  std::vector<uint8_t> out;
  unsigned v = 0;
  int n = 0;
  for (const char* p = text; *p; ++p) {
    // d is the digit's value, or -1 for any character that is not a hex digit, such as a space.
    int d = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10 : -1;
    if (d < 0) continue;
    v = v * 16 + unsigned(d);
    if (++n == 2) {
      out.push_back(uint8_t(v));
      v = 0;
      n = 0;
    }
  }
  return out;
}

}  // namespace

// The layout the fixtures spell out: destination id in 64..127, then at 128 message id and request
// number (4 bytes each), type, direction, port and version (2 bytes each), status (4), user name
// 148..179, password 180..195, payload length at 196 and the payload from 200.
TEST(SearchMsg, RequestHeaderLayout) {
  // A query to every device, request number 2, search port 23888.
  uint8_t buf[1024];
  sadp::Request r;
  r.dst_id = "sadp_dst_all_device";
  r.msg_id = 1;
  r.req_no = 2;
  r.type = sadp::kTypeQuery;
  r.port = 23888;
  uint16_t version = 99;
  // The return value is the datagram's length, here 200 because a query carries no payload. The
  // version is written over the 99 with 0, since the destination id has no "#v" part.
  ASSERT_EQ(sadp::build_request(buf, sizeof(buf), r, &version), 200u);
  EXPECT_EQ(version, 0);
  // Written by hand from the layout: destination id at 64, then the numbers.
  std::vector<uint8_t> want(200, 0);
  std::memcpy(&want[64], "sadp_dst_all_device", 19);
  // Traced: message id 1, request 2, type 2 (query), direction 1, port 0x5D50 = 23888, version 0,
  // status 0.
  auto numbers = hex("00000001 00000002 0002 0001 5D50 0000 00000000");
  std::copy(numbers.begin(), numbers.end(), want.begin() + 128);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 200), want);

  // A data request of 4 bytes to a version-1 device: texts and payload
  // scrambled with the mask, numbers in network order.
  const uint8_t payload[4] = {0x00, 0x00, 0x01, 0x00};
  // The same Request is reused, so the port stays 23888, which is why 5D50 shows in the expected
  // numbers below.
  r.dst_id = "KSSIM-0001#v1";
  r.msg_id = 5;
  r.req_no = 0x01020304;
  r.type = sadp::kTypeData;
  r.user = "admin";
  r.password = "pw";
  r.payload = payload;
  r.payload_len = 4;
  ASSERT_EQ(sadp::build_request(buf, sizeof(buf), r, &version), 204u);
  EXPECT_EQ(version, 1);
  const uint8_t m = SADP_SCRAMBLE_MASK;
  // The numbers are left in the clear even for version 1: type 1 for data, version 1 taken from
  // the "#v1" suffix.
  EXPECT_EQ(std::vector<uint8_t>(buf + 128, buf + 148), hex("00000005 01020304 0001 0001 5D50 0001 00000000"));
  EXPECT_EQ(buf[148], uint8_t('a' ^ m));
  // 'n' at 152 is the fifth letter of "admin"; 153 is the first padding byte, and zero XOR the
  // mask is the mask itself.
  EXPECT_EQ(buf[152], uint8_t('n' ^ m));
  EXPECT_EQ(buf[153], m);  // padding scrambled too
  EXPECT_EQ(buf[180], uint8_t('p' ^ m));
  EXPECT_EQ(buf[195], m);
  // The length field at 196 is not scrambled: 4, big-endian.
  EXPECT_EQ(std::vector<uint8_t>(buf + 196, buf + 200), hex("00000004"));
  // Byte 202 is payload[2], the 0x01, scrambled.
  EXPECT_EQ(buf[202], uint8_t(0x01 ^ m));
  // The last byte of the destination field stays zero, so the id is always terminated inside its
  // field.
  EXPECT_EQ(buf[127], 0);
}

// An 80-character id starting at 64 would run to 143; it is cut to 63 characters so that byte 127
// holds the terminator and nothing spills into the numbers at 128.
TEST(SearchMsg, DestinationIdIsCutAtByte127) {
  uint8_t buf[256];
  std::string long_id(80, 'x');
  sadp::Request r;
  r.dst_id = long_id.c_str();
  ASSERT_EQ(sadp::build_request(buf, sizeof(buf), r, nullptr), 200u);
  EXPECT_EQ(buf[126], 'x');
  EXPECT_EQ(buf[127], 0);
  EXPECT_EQ(buf[128], 0);
  // No room for the payload: nothing is built.
  r.payload_len = 57;
  // 200 header bytes plus 57 payload bytes is 257, one more than the 256-byte buffer, so
  // build_request writes nothing and returns 0.
  EXPECT_EQ(sadp::build_request(buf, sizeof(buf), r, nullptr), 0u);
}

// The cases show the rule both sides must share: the decimal digits right after the first "#v"
// give the version, reading stops at the first non-digit, a missing "#v" or missing digits give 0,
// and large values are clamped to 0xFFFF.
TEST(SearchMsg, VersionRule) {
  struct Case {
    const char* id;
    uint16_t want;
  } cases[] = {
      {"sadp_dst_all_device", 0}, {"#00:1A:2B:3C:4D:5E#37#v1", 1}, {"KSSIM-0001#v1", 1}, {"dev#v2", 2},
      {"dev#v", 0},               {"dev#vx1", 0},                  {"dev#v12#v3", 12}, {"v1", 0},
      {"", 0},                    {"a#v99999999", 0xFFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sadp::version_of(c.id), c.want) << c.id;
    EXPECT_EQ(sim::search::wire_version(c.id), c.want) << c.id;
  }
  EXPECT_EQ(sadp::version_of(nullptr), 0);
}

TEST(SearchMsg, ScrambleRoundTrip) {
  std::vector<uint8_t> d(200 + 300);
  // Filling with i*7+3 gives every byte a non-zero pattern, so EXPECT_NE sees that scrambling
  // changed something.
  for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(i * 7 + 3);
  auto orig = d;
  // A payload length of 300 covers bytes 200..499. As the fixtures show, each scrambled byte is
  // XORed with the mask, so a second call restores the buffer.
  sadp::scramble(d.data(), 300);
  EXPECT_NE(d, orig);
  // Only the user name, the password and the payload change.
  EXPECT_TRUE(std::equal(d.begin(), d.begin() + 148, orig.begin()));
  EXPECT_TRUE(std::equal(d.begin() + 196, d.begin() + 200, orig.begin() + 196));
  sadp::scramble(d.data(), 300);
  EXPECT_EQ(d, orig);
}

// A UDP answer is accepted only when the received size is exactly 200 plus the length field: 1476
// = 200 + 1276 passes, and one byte either way fails. 0xFFFFFFFF must not wrap around to a match.
TEST(SearchMsg, UdpLengthMustBeExact) {
  struct Case {
    size_t received;
    uint32_t field;
    bool ok;
  } cases[] = {
      {200, 0, true},     {1476, 1276, true}, {1476, 1275, false}, {1476, 1277, false},
      {199, 0, false},    {0, 0, false},      {200, 0xFFFFFFFFu, false}, {65536, 65336, true},
  };
  for (const auto& c : cases) EXPECT_EQ(sadp::udp_length_ok(c.received, c.field), c.ok) << c.received << " " << c.field;
}

// A raw frame needs 216 bytes (a 16-byte frame header plus the 200-byte datagram header), and 216
// plus the length must fit in what was captured, with trailing bytes allowed. Computed in 32 bits,
// 0xFFFFFF28 + 216 would wrap to 0 and 0xFFFFFFFF + 216 to 215, both of which would pass against
// 300.
TEST(SearchMsg, RawLengthRuleWithoutWrapAround) {
  struct Case {
    size_t captured;
    uint32_t field;
    bool header_ok, payload_ok;
  } cases[] = {
      {215, 0, false, false},
      {216, 0, true, true},
      {216, 1, true, false},
      {1492, 1276, true, true},
      {1500, 1276, true, true},  // trailing bytes ignored
      {1491, 1276, true, false},
      // A length that would wrap 216 + length around 32 bits.
      {300, 0xFFFFFFFFu, true, false},
      {300, 0xFFFFFF28u, true, false},
      {300, 0x80000000u, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sadp::raw_header_ok(c.captured), c.header_ok) << c.captured;
    EXPECT_EQ(sadp::raw_payload_ok(c.captured, c.field), c.payload_ok) << c.captured << " " << c.field;
  }
}

TEST(SearchMsg, SimulatorAnswerReadsBackInTheLibrary) {
  // An answer written by the simulator, read by the library's header code.
  sim::search::Wire w;
  w.src_id = "KSSIM-0007#v1";
  w.dst_id = "#02:00:00:00:00:01#5#v1";
  w.msg_id = 7;
  w.req_no = 42;
  w.type = 2;
  w.dir = 2;
  w.port = 23887;
  w.version = 1;
  w.status = -2;
  w.payload = {1, 2, 3, 4, 5};
  auto bytes = sim::search::encode_wire(w);
  // 205 = the 200-byte header plus the 5 payload bytes.
  ASSERT_EQ(bytes.size(), 205u);
  sadp::Header h = sadp::read_header(bytes.data());
  EXPECT_EQ(h.msg_id, 7u);
  EXPECT_EQ(h.req_no, 42u);
  EXPECT_EQ(h.type, 2);
  EXPECT_EQ(h.dir, 2);
  EXPECT_EQ(h.port, 23887);
  EXPECT_EQ(h.version, 1);
  EXPECT_EQ(h.status, -2);
  EXPECT_EQ(h.payload_len, 5u);
  EXPECT_TRUE(sadp::udp_length_ok(bytes.size(), h.payload_len));
  EXPECT_TRUE(sadp::id_equals(bytes.data() + 64, "#02:00:00:00:00:01#5#v1"));
  // The simulator scrambles a version-1 payload, so the first byte is 1 XOR the mask until
  // scramble undoes it.
  EXPECT_EQ(bytes[200], uint8_t(1 ^ SADP_SCRAMBLE_MASK));
  sadp::scramble(bytes.data(), h.payload_len);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 200, bytes.end()), w.payload);

  // And a request built by the library, read by the simulator.
  uint8_t buf[512];
  const char payload[] = "abc";
  sadp::Request r;
  r.dst_id = "KSSIM-0007#v1";
  r.msg_id = 80;
  r.req_no = 9;
  r.type = sadp::kTypeData;
  r.user = "admin";
  // 19 characters; only the first 16 fit in the password field at 180..195, with no room for a
  // terminator.
  r.password = "0123456789abcdefXYZ";  // cut to the 16-byte field
  r.payload = payload;
  r.payload_len = 3;
  size_t n = sadp::build_request(buf, sizeof(buf), r, nullptr);
  sim::search::Wire back;
  ASSERT_TRUE(sim::search::parse_wire(buf, n, back));
  EXPECT_EQ(back.user, "admin");
  EXPECT_EQ(back.password, "0123456789abcdef");
  EXPECT_EQ(back.payload, std::vector<uint8_t>({'a', 'b', 'c'}));
  EXPECT_EQ(back.dir, 1);
  EXPECT_EQ(back.type, 1);
  // A truncated datagram is refused by the simulator's reader too.
  EXPECT_FALSE(sim::search::parse_wire(buf, n - 1, back));
}

TEST(SearchMsg, SimulatorAnswerMatchesHandWrittenBytes) {
  // A status answer (run time 3600 s) of a version-1 device, written by hand.
  const uint8_t m = SADP_SCRAMBLE_MASK;
  std::vector<uint8_t> want(204, 0);
  std::memcpy(&want[0], "D-1#v1", 6);
  std::memcpy(&want[64], "#02:00:00:00:00:01#5#v1", 23);
  auto numbers = hex("00000006 00000003 0002 0002 5D50 0001 00000000");
  std::copy(numbers.begin(), numbers.end(), want.begin() + 128);
  // The empty user name and password are all zero bytes, so after scrambling each of 148..195
  // equals the mask.
  for (size_t i = 148; i < 196; ++i) want[i] = m;  // empty user name and password, scrambled
  auto len = hex("00000004");
  std::copy(len.begin(), len.end(), want.begin() + 196);
  // 0x00000E10 = 3600, big-endian.
  const uint8_t run_time[4] = {0x00, 0x00, 0x0E, 0x10};
  for (size_t i = 0; i < 4; ++i) want[200 + i] = uint8_t(run_time[i] ^ m);

  sim::search::Wire w;
  w.src_id = "D-1#v1";
  w.dst_id = "#02:00:00:00:00:01#5#v1";
  w.msg_id = 6;
  w.req_no = 3;
  w.type = 2;
  w.dir = 2;
  w.port = 23888;
  w.version = 1;
  w.payload.assign(run_time, run_time + 4);
  EXPECT_EQ(sim::search::encode_wire(w), want);

  // The library reads the same bytes back to the run time.
  sadp::Header h = sadp::read_header(want.data());
  ASSERT_TRUE(sadp::udp_length_ok(want.size(), h.payload_len));
  EXPECT_EQ(h.version, 1);
  sadp::scramble(want.data(), h.payload_len);
  EXPECT_EQ(sadp::get_be32(&want[200]), 3600u);
}

// Traced device record offsets: id at 0, serial at 160, number192 big-endian at 192, block-1
// address at 232 and its MAC 192 bytes further at 424, block-3 flag word at 920, and the command
// port 8000 = 0x1F40 big-endian at 1268.
TEST(SearchRecords, DeviceRecordLayout) {
  auto id = sim::search::numbered_identity(3);
  id.cmd_port = 8000;
  id.number192 = 0x1234;
  auto dev = sim::search::make_device(id);
  const uint8_t* r = dev.info.data();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r)), "KSSIM-0003#v1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 160)), "KS00000003");
  EXPECT_EQ(r[192], 0x12);
  EXPECT_EQ(r[193], 0x34);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 232)), "198.51.100.13");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 232 + 192)), "02:4B:53:00:00:03");
  EXPECT_EQ(r[1268], 0x1F);
  EXPECT_EQ(r[1269], 0x40);
  EXPECT_EQ(std::vector<uint8_t>(r + 920, r + 924), hex("00000000"));

  // With block 3 in use, the flag word is 1, the block-1 address is left empty, and address and
  // MAC move to 924 and 924 + 192 = 1116; current_net follows the flag.
  id.use_block3 = true;
  dev = sim::search::make_device(id);
  r = dev.info.data();
  EXPECT_EQ(std::vector<uint8_t>(r + 920, r + 924), hex("00000001"));
  EXPECT_EQ(r[232], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 924)), "198.51.100.13");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 1116)), "02:4B:53:00:00:03");
  EXPECT_EQ(dev.current_net().ipv4, "198.51.100.13");

  // Status: run time big-endian in the first word; P2P: code, then the id at 4.
  EXPECT_EQ(std::vector<uint8_t>(dev.status.begin(), dev.status.begin() + 4), hex("000003EB"));
  EXPECT_EQ(dev.p2p[0], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&dev.p2p[4])), "P2P000003");
  // Manufacturing: device type little-endian at 32, port count big-endian at 112.
  EXPECT_EQ(std::vector<uint8_t>(&dev.manuf[32], &dev.manuf[36]), hex("01300000"));
  EXPECT_EQ(std::vector<uint8_t>(&dev.manuf[112], &dev.manuf[116]), hex("00000001"));
  EXPECT_EQ(std::vector<uint8_t>(&dev.manuf[424], &dev.manuf[428]), hex("00000023"));
}

TEST(SearchRecords, CropPayloadBytes) {
  // Fields: enabled, x, y, width, height. Only the enabled word is little-endian ("01000000"); the
  // rest are big-endian: 64 = 0x40, 48 = 0x30, 1792 = 0x700, 984 = 0x3D8.
  sim::search::Crop c{1, 64, 48, 1792, 984};
  auto p = sim::search::write_crop(c);
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.end()), hex("01000000 00000040 00000030 00000700 000003D8"));
  c.enabled = 0;
  // A negative x must go out as two's complement, FFFFFFF8, and read back as signed.
  c.x = -8;
  p = sim::search::write_crop(c);
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 8), hex("00000000 FFFFFFF8"));
  EXPECT_EQ(sim::search::read_crop(p.data()).x, -8);
}

TEST(SearchRecords, DeviceAppliesDataRequests) {
  auto id = sim::search::numbered_identity(1);
  for (bool block3 : {false, true}) {
    id.use_block3 = block3;
    auto dev = sim::search::make_device(id);
    // Network parameters by hand: the new settings in block 1 or block 3.
    std::vector<uint8_t> np(1164, 0);
    // Network parameters: block 1 at 118, block 3 at 812, with the block-3 flag in the word ending
    // at byte 811. Within a block: address at +0, netmask +64, gateway +128, DHCP at +212.
    size_t block = block3 ? 812 : 118;
    if (block3) np[811] = 1;
    std::memcpy(&np[block], "198.51.100.160", 14);
    std::memcpy(&np[block + 64], "255.255.0.0", 11);
    std::memcpy(&np[block + 128], "198.51.100.1", 12);
    np[block + 212] = 1;
    // Message 2 sets network parameters. The MAC is not part of the request, so it must survive
    // the change.
    dev.apply(2, np.data(), np.size());
    auto net = dev.current_net();
    EXPECT_EQ(net.ipv4, "198.51.100.160");
    EXPECT_EQ(net.netmask, "255.255.0.0");
    EXPECT_EQ(net.gateway, "198.51.100.1");
    EXPECT_EQ(net.dhcp, 1);
    EXPECT_EQ(net.mac, "02:4B:53:00:00:01");  // kept
  }
  auto dev = sim::search::make_device(sim::search::numbered_identity(2));
  const uint8_t dhcp[4] = {0x00, 0x00, 0x01, 0x00};
  // Message 5 switches DHCP; the third byte of {0,0,1,0} carries the 1.
  dev.apply(5, dhcp, 4);
  EXPECT_EQ(dev.current_net().dhcp, 1);
  auto crop = hex("01000000 00000040 00000030 00000700 000003D8");
  dev.apply(80, crop.data(), crop.size());
  EXPECT_EQ(dev.crop.width, 1792);
  EXPECT_EQ(dev.crop.height, 984);
  std::vector<uint8_t> manuf(828, 0x5A);
  // Message 4 with a 828-byte payload copies only those bytes, so byte 828 of the larger stored
  // record keeps its zero.
  dev.apply(4, manuf.data(), manuf.size());
  EXPECT_EQ(dev.manuf[827], 0x5A);
  EXPECT_EQ(dev.manuf[828], 0);
}

// Needs the running machine to list a loopback adapter with 127.0.0.1. format_mac writes
// upper-case hex with colons.
TEST(SearchAdapters, ListHasLoopbackWithAddress) {
  std::vector<compat::Adapter> list;
  ASSERT_EQ(compat::list_adapters(list), 0);
  bool found = false;
  for (const auto& a : list) {
    if (a.loopback) {
      found = true;
      EXPECT_EQ(a.ipv4, "127.0.0.1");
    }
  }
  EXPECT_TRUE(found);
  const uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
  EXPECT_EQ(compat::format_mac(mac), "00:1A:2B:3C:4D:5E");
}
