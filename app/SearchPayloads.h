// Payloads of the search-protocol requests that the main window's jobs send
// (temporary DHCP, network parameters, crop) and the manufacturing record
// with its helpers. Pure functions, no window and no socket.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/DeviceTable.h"

// ---- temporary DHCP (message 5) ---------------------------------------------------

constexpr size_t kDhcpPayloadSize = 4;
// Two 16-bit fields, least significant byte first: a first field (always 0)
// and the enable flag.
struct DhcpPayload {
  uint16_t first = 0;
  uint16_t enable = 1;
  std::array<uint8_t, kDhcpPayloadSize> Bytes() const;
};

// ---- network parameters (message 2) ------------------------------------------------

constexpr size_t kNetParamsPayloadSize = 1164;

// What the operator chose for the new network settings.
struct NetParamsInput {
  std::string user;      // log-in of the request, also written into the payload
  std::string password;
  uint32_t address = 0;  // the device's new IPv4 address, first octet highest
  std::string netmask, gateway, dns1, dns2;
  int dhcp = 0;
  int auto_dns = 0;
};

// "%d.%d.%d.%d", most significant byte first.
std::string Ipv4Text(uint32_t address);

// The 1164-byte request for the device `rec` (host order, as the device
// table holds it). All numbers big-endian.
std::array<uint8_t, kNetParamsPayloadSize> BuildNetParamsPayload(const NET_DEV_SADPINFO& rec,
                                                                 const NetParamsInput& in);

// ---- crop (message 80) ---------------------------------------------------------------

constexpr size_t kCropPayloadSize = 20;
struct CropPayload {
  bool enabled = true;
  int32_t x = 64, y = 48, width = 1792, height = 984;
  // Enable byte, three zero bytes, then the four numbers big-endian.
  std::array<uint8_t, kCropPayloadSize> Bytes() const;
};

// ---- manufacturing record (message 4) ----------------------------------------------------

// The record in host order (the image CachedManufCfg holds after
// ManufCfgToHost). Its byte layout is the wire layout; the fields listed in
// ManufCfgToHost travel big-endian, every other number as the device sent it.
struct J_ManufCfg_T {
  char serial[32];
  uint32_t dev_type;
  char product[32];
  char serial2[32];
  uint8_t analog;
  uint8_t digital;
  uint8_t screens;
  uint8_t max_res;
  uint8_t mix_encode;
  uint8_t reserved105[4];
  uint8_t ptz_limit;
  uint8_t reserved110[2];
  uint32_t net_ports;
  char mac[20];
  char mac2[20];
  uint32_t features;
  uint32_t analytics;
  uint32_t platform;
  uint8_t reserved168[192];
  uint16_t words360[4];
  uint8_t reserved368[48];
  uint32_t num416;
  uint32_t num420;
  uint32_t video_input;
  uint8_t ir_level;
  uint8_t ir_switch;
  uint8_t reserved430;
  uint8_t menu_language;
  uint8_t p2p;
  uint8_t reserved433[259];
  char company[64];
  char company_addr[64];
  uint32_t timing;
  uint8_t reserved824;
  uint8_t ir_signal;
  uint8_t res_limit;
  uint8_t reserved827[5];
};
static_assert(sizeof(J_ManufCfg_T) == kManufCfgSize);
static_assert(offsetof(J_ManufCfg_T, dev_type) == 32);
static_assert(offsetof(J_ManufCfg_T, ptz_limit) == 109);
static_assert(offsetof(J_ManufCfg_T, net_ports) == 112);
static_assert(offsetof(J_ManufCfg_T, features) == 156);
static_assert(offsetof(J_ManufCfg_T, words360) == 360);
static_assert(offsetof(J_ManufCfg_T, video_input) == 424);
static_assert(offsetof(J_ManufCfg_T, p2p) == 432);
static_assert(offsetof(J_ManufCfg_T, company) == 692);
static_assert(offsetof(J_ManufCfg_T, timing) == 820);
static_assert(offsetof(J_ManufCfg_T, res_limit) == 826);

// Feature flags (offset 156).
enum : uint32_t {
  kFeatEptz = 0x1,
  kFeatIr = 0x2,
  kFeatZoomViscaPelco = 0x8,
  kFeatZoomPelco = 0x10,
  kFeatLift = 0x20,
  kFeatTwinOne = 0x40,
  kFeatTwinOnePtz = 0x80,
  kFeatOutsideCds = 0x100,
};

// Devices below this packed software version take the first 828 bytes.
constexpr uint32_t kManufFullSizeVersion = 0x02070300;
constexpr size_t kManufOldCfgSize = 828;

J_ManufCfg_T ManufFromBytes(const uint8_t* host_bytes);
void ManufToBytes(const J_ManufCfg_T& cfg, uint8_t* host_bytes);

// The big-endian fields of a host-order record to network order, in place
// (the reverse of ManufCfgToHost), only those within `len` bytes.
void ManufCfgToNet(uint8_t* rec, size_t len);

// A kept record (network order, as the search chain stored it) is usable
// when it has a serial number, a device type, a network port count and a
// MAC text.
bool ManufRecordUsable(const uint8_t* kept);

// The record the double click falls back to when the device does not answer:
// serial number, product name, MAC text of network block 1, device kind and
// digital channel count from the device record; texts cut to 31 characters.
void BuildMinimalManufCfg(const NET_DEV_SADPINFO& dev, uint8_t* host_bytes);

// "%d.%d.%d" read as a, b, c (missing parts 0) packed as
// a << 24 | (b & 0xFF) << 16 | (c & 0xFF) << 8.
uint32_t ParseVersionText(const char* text);

// Bytes of the write-back for a device of this packed software version.
size_t ManufWriteSize(uint32_t packed_version);
