/*
 * Builds the byte payloads of the search-protocol requests and converts the manufacturing record
 * between its host and wire byte orders. Callers fill a plain struct (DhcpPayload, NetParamsInput,
 * CropPayload, J_ManufCfg_T) and get a fixed-size byte array back. Every writer starts from a
 * zeroed buffer, so any byte a field does not set goes out as 0. The version helpers decide how
 * many record bytes a write-back sends: ParseVersionText packs the device's version text, and
 * ManufWriteSize compares the result against kManufFullSizeVersion.
 */
#include "app/SearchPayloads.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Copies at most `max` bytes of a text into a zeroed field.
void PutText(uint8_t* field, size_t max, const std::string& text) {
  // Adds no terminator of its own and relies on the field already being zero. Callers pass a max
  // one below the field's width, such as 63 in a 64-byte slot, so the last byte stays 0 even for a
  // longer text.
  std::memcpy(field, text.data(), std::min(text.size(), max));
}

// Block offsets of the network block layout (344 bytes).
constexpr size_t kBlkNetmask = 64, kBlkGateway = 128, kBlkDhcp = 212, kBlkAutoDns = 213, kBlkDns1 = 216,
                 kBlkDns2 = 280;

void PutNewSettings(uint8_t* block, const NetParamsInput& in) {
  PutText(block, 15, Ipv4Text(in.address));
  PutText(block + kBlkNetmask, 63, in.netmask);
  PutText(block + kBlkGateway, 63, in.gateway);
  block[kBlkDhcp] = static_cast<uint8_t>(in.dhcp);
  block[kBlkAutoDns] = static_cast<uint8_t>(in.auto_dns);
  PutText(block + kBlkDns1, 63, in.dns1);
  PutText(block + kBlkDns2, 63, in.dns2);
}

}  // namespace

// Writes least significant byte first, unlike the rest of this file. The defaults first=0 and
// enable=1 give {0, 0, 1, 0}.
std::array<uint8_t, kDhcpPayloadSize> DhcpPayload::Bytes() const {
  return {static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(enable),
          static_cast<uint8_t>(enable >> 8)};
}

std::string Ipv4Text(uint32_t a) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", static_cast<int>(a >> 24), static_cast<int>((a >> 16) & 0xFF),
                static_cast<int>((a >> 8) & 0xFF), static_cast<int>(a & 0xFF));
  return buf;
}

std::array<uint8_t, kNetParamsPayloadSize> BuildNetParamsPayload(const NET_DEV_SADPINFO& rec,
                                                                 const NetParamsInput& in) {
  static_assert(sizeof(NET_DEV_NETBLOCK) == 344);
  constexpr size_t kUser = 64, kPassword = 96, kNumber = 112, kOne = 114, kBlock1 = 118, kFlag = 808,
                   kBlock3 = 812, kPorts = 1156;
  // Zero-initialised, so PutText's fields stay terminated and every byte this function skips is
  // sent as 0.
  std::array<uint8_t, kNetParamsPayloadSize> p{};
  uint8_t* b = p.data();
  std::memcpy(b, rec.dev_id, sizeof rec.dev_id);
  // The device protocol carries the log-in in the clear inside the payload
  // as well as in the request header; both hold the same credentials.
  PutText(b + kUser, 32, in.user);
  PutText(b + kPassword, 16, in.password);
  PutBe16(b + kNumber, rec.word192);
  b[kOne] = 1;
  // The device's own use_net3 flag decides which block carries the new settings. When it is set,
  // the flag word is 1 and block 3 (812..1155) gets the settings. Otherwise the flag word is 0,
  // block 3 resends the device's current net3 unchanged, and block 1 (118..461) gets the settings.
  // Either way, the four ports end the payload at 1156 + 8 = 1164 bytes.
  if (rec.use_net3 != 0) {
    PutBe32(b + kFlag, 1);
    PutNewSettings(b + kBlock3, in);
  } else {
    PutBe32(b + kFlag, 0);
    std::memcpy(b + kBlock3, &rec.net3, sizeof rec.net3);
    PutNewSettings(b + kBlock1, in);
  }
  PutBe16(b + kPorts, rec.cmd_port);
  PutBe16(b + kPorts + 2, rec.rtsp_port);
  PutBe16(b + kPorts + 4, rec.http_port);
  PutBe16(b + kPorts + 6, rec.rtmp_port);
  return p;
}

std::array<uint8_t, kCropPayloadSize> CropPayload::Bytes() const {
  std::array<uint8_t, kCropPayloadSize> p{};
  // Bytes 1..3 stay 0. With the defaults, width 1792 becomes 00 00 07 00 and height 984 becomes 00
  // 00 03 D8.
  p[0] = enabled ? 1 : 0;
  PutBe32(p.data() + 4, static_cast<uint32_t>(x));
  PutBe32(p.data() + 8, static_cast<uint32_t>(y));
  PutBe32(p.data() + 12, static_cast<uint32_t>(width));
  PutBe32(p.data() + 16, static_cast<uint32_t>(height));
  return p;
}

J_ManufCfg_T ManufFromBytes(const uint8_t* host_bytes) {
  J_ManufCfg_T c;
  std::memcpy(&c, host_bytes, sizeof c);
  return c;
}

void ManufToBytes(const J_ManufCfg_T& cfg, uint8_t* host_bytes) { std::memcpy(host_bytes, &cfg, sizeof cfg); }

// Each value is read in host order and rewritten big-endian. The 32-bit offsets are net_ports,
// features, analytics, platform, num416, num420, video_input and timing; the 16-bit ones are the
// four words360. On a little-endian host, a stored 10 00 00 00 becomes 00 00 00 10. Offsets that
// would run past len are skipped, so a short 828-byte record still converts up to timing at 820.
void ManufCfgToNet(uint8_t* rec, size_t len) {
  static const size_t k32[] = {112, 156, 160, 164, 416, 420, 424, 820};
  static const size_t k16[] = {360, 362, 364, 366};
  for (size_t off : k32) {
    if (off + 4 > len) continue;
    uint32_t v;
    std::memcpy(&v, rec + off, 4);
    PutBe32(rec + off, v);
  }
  for (size_t off : k16) {
    if (off + 2 > len) continue;
    uint16_t v;
    std::memcpy(&v, rec + off, 2);
    PutBe16(rec + off, v);
  }
}

// Only tests whether bytes are zero, which gives the same answer in either byte order. The serial
// and MAC must have a non-empty first character; dev_type and net_ports need any non-zero byte.
bool ManufRecordUsable(const uint8_t* kept) {
  const auto nonzero = [&](size_t off, size_t n) {
    return std::any_of(kept + off, kept + off + n, [](uint8_t v) { return v != 0; });
  };
  return kept[offsetof(J_ManufCfg_T, serial)] != 0 && nonzero(offsetof(J_ManufCfg_T, dev_type), 4) &&
         nonzero(offsetof(J_ManufCfg_T, net_ports), 4) && kept[offsetof(J_ManufCfg_T, mac)] != 0;
}

void BuildMinimalManufCfg(const NET_DEV_SADPINFO& dev, uint8_t* host_bytes) {
  J_ManufCfg_T c;
  // The zeroed record keeps every field the device record does not supply at 0.
  std::memset(&c, 0, sizeof c);
  const auto put = [](char* field, const char* src, size_t src_size) {
    // Copies at most 31 bytes into the 32-byte field, so the zeroed last byte terminates it. The
    // MAC below gets at most 19 bytes of its 20.
    std::memcpy(field, src, strnlen(src, std::min<size_t>(src_size, 31)));
  };
  put(c.serial, dev.serial, sizeof dev.serial);
  put(c.serial2, dev.serial, sizeof dev.serial);
  put(c.product, dev.product, sizeof dev.product);
  // The MAC text of network block 1, at most 19 characters.
  std::memcpy(c.mac, dev.net1.mac, strnlen(dev.net1.mac, 19));
  c.dev_type = dev.dev_type;
  c.digital = dev.byte195;
  c.analog = 0;
  c.screens = 0;
  ManufToBytes(c, host_bytes);
}

uint32_t ParseVersionText(const char* text) {
  int a = 0, b = 0, c = 0;
  // sscanf stops at the first part that does not match and leaves the rest at 0. "2.7.3" packs to
  // 0x02070300, while "2.7" and a null text pack to 0x02070000 and 0.
  if (text != nullptr) std::sscanf(text, "%d.%d.%d", &a, &b, &c);
  return (static_cast<uint32_t>(a) << 24) | ((static_cast<uint32_t>(b) & 0xFF) << 16) |
         ((static_cast<uint32_t>(c) & 0xFF) << 8);
}

size_t ManufWriteSize(uint32_t packed_version) {
  // "2.7.3" is exactly kManufFullSizeVersion and gets the full record; "2.7.2" gets 828 bytes.
  return packed_version >= kManufFullSizeVersion ? kManufCfgSize : kManufOldCfgSize;
}
