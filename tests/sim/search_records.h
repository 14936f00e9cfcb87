// The payload records of the search protocol as a device writes and reads
// them: device record, network block, status, P2P and manufacturing records,
// and the request payloads for network parameters, DHCP and crop. Numbers are
// big-endian on the wire unless a field says otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim::search {

// Device record (answer to message 1).
constexpr size_t kDevInfoSize = 1276;
constexpr size_t kInfoDeviceId = 0;         // 64
constexpr size_t kInfoSoftwareVersion = 96; // 32
constexpr size_t kInfoHardwareVersion = 128;// 32
constexpr size_t kInfoSerial = 160;         // 32
constexpr size_t kInfoNumber192 = 192;      // 16-bit
constexpr size_t kInfoDeviceType = 194;     // 8-bit
constexpr size_t kInfoByte195 = 195;        // 8-bit
constexpr size_t kInfoProductName = 196;    // 36
constexpr size_t kInfoBlock1 = 232;
constexpr size_t kInfoBlock2 = 576;
constexpr size_t kInfoBlock3Flag = 920;     // 32-bit
constexpr size_t kInfoBlock3 = 924;
constexpr size_t kInfoCmdPort = 1268;
constexpr size_t kInfoRtspPort = 1270;
constexpr size_t kInfoHttpPort = 1272;
constexpr size_t kInfoRtmpPort = 1274;

// Network block (344 bytes) inside the device record and the network request.
constexpr size_t kNetBlockSize = 344;
struct NetBlock {
  std::string ipv4, netmask, gateway, mac;
  uint8_t dhcp = 0;
  uint8_t auto_dns = 0;
  std::string dns1, dns2;
};
void write_net_block(uint8_t* block, const NetBlock& b);
NetBlock read_net_block(const uint8_t* block);

constexpr size_t kStatusSize = 64;      // run time in seconds at 0, 32-bit
constexpr size_t kP2PSize = 260;        // service code at 0, id text (256) at 4
constexpr size_t kManufSize = 832;
constexpr size_t kManufOldSize = 828;   // devices below software 2.7.3

// Manufacturing record fields used here.
constexpr size_t kManufSerial = 0;        // 32
constexpr size_t kManufDeviceType = 32;   // 32-bit, little-endian
constexpr size_t kManufProduct = 36;      // 32
constexpr size_t kManufSerial2 = 68;      // 32
constexpr size_t kManufAnalog = 100;
constexpr size_t kManufDigital = 101;
constexpr size_t kManufScreens = 102;
constexpr size_t kManufNetPorts = 112;    // 32-bit
constexpr size_t kManufMac = 116;         // 20
constexpr size_t kManufMac2 = 136;        // 20
constexpr size_t kManufFeatures = 156;    // 32-bit
constexpr size_t kManufPlatform = 164;    // 32-bit
constexpr size_t kManufVideoInput = 424;  // 32-bit
constexpr size_t kManufP2P = 432;
constexpr size_t kManufCompany = 692;     // 64
constexpr size_t kManufTiming = 820;      // 32-bit
constexpr size_t kManufResLimit = 826;

// Network parameter request (message 2).
constexpr size_t kNetParamsSize = 1164;
constexpr size_t kNpDeviceId = 0;
constexpr size_t kNpUser = 64;
constexpr size_t kNpPassword = 96;
constexpr size_t kNpNumber = 112;
constexpr size_t kNpOne = 114;
constexpr size_t kNpBlock1 = 118;
constexpr size_t kNpBlock3Flag = 808;
constexpr size_t kNpBlock3 = 812;
constexpr size_t kNpPorts = 1156;

constexpr size_t kDhcpSize = 4;  // two 16-bit fields, least significant byte first
constexpr size_t kCropSize = 20;

struct Crop {
  uint8_t enabled = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
};
std::array<uint8_t, kCropSize> write_crop(const Crop& c);
Crop read_crop(const uint8_t* p);

// Big-endian helpers of the simulator.
void be16(uint8_t* p, uint16_t v);
void be32(uint8_t* p, uint32_t v);
uint16_t rd16(const uint8_t* p);
uint32_t rd32(const uint8_t* p);
// Text into a fixed field, NUL-padded, cut to the field.
void text(uint8_t* field, size_t size, const std::string& s);
std::string read_text(const uint8_t* field, size_t size);

}  // namespace sim::search
