/*
 * Builds the byte records a simulated device answers search queries with, starting from its
 * identity, and folds accepted data requests back into those records. make_device copies the
 * identity and calls build_records once; after that, apply rewrites the network block, crop or
 * manufacturing record in place, so later answers carry the change. current_net and apply both
 * read the block 3 flag stored in the device record to find the live network block, so they follow
 * whichever block build_records chose.
 */
#include "sim/search_device.h"

#include <cstdio>
#include <cstring>

namespace sim::search {

namespace {
// Upper-case hex joined by colons: 17 characters plus the terminator fit the 24-byte buffer.
std::string mac_text(const uint8_t m[6]) {
  char t[24];
  std::snprintf(t, sizeof(t), "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
  return t;
}
}  // namespace

// Every field is derived from n, so devices with different numbers differ in id, serial, MAC and
// address. For n = 300: the MAC ends 00:01:2C, the last address octet is 10 + 300 % 240 = 70, the
// run time is 1300, and because 300 is even there is no P2P service and the P2P id is empty. From
// n = 240 on, the octet wraps, so n and n + 240 share an address.
DeviceIdentity numbered_identity(unsigned n) {
  DeviceIdentity d;
  char buf[64];
  std::snprintf(buf, sizeof(buf), "KSSIM-%04u#v1", n);
  d.device_id = buf;
  std::snprintf(buf, sizeof(buf), "KS%08u", n);
  d.serial = buf;
  // Only the low 24 bits of n reach the MAC; the first three bytes are the same for every numbered
  // device.
  const uint8_t mac[6] = {0x02, 0x4B, 0x53, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
  std::memcpy(d.mac, mac, 6);
  std::snprintf(buf, sizeof(buf), "198.51.100.%u", 10 + (n % 240));
  d.net.ipv4 = buf;
  d.net.netmask = "255.255.255.0";
  d.net.gateway = "198.51.100.254";
  d.net.dns1 = "198.51.100.253";
  d.net.dns2 = "";
  d.run_time_s = 1000 + n;
  d.p2p_service = n % 2 == 0 ? 0 : 2;
  std::snprintf(buf, sizeof(buf), "P2P%06u", n);
  d.p2p_id = d.p2p_service != 0 ? buf : "";
  return d;
}

// Each record is zero-filled first, so unused bytes stay zero and text() leaves short strings
// NUL-padded; strings longer than their field are cut.
void Device::build_records() {
  info.fill(0);
  uint8_t* r = info.data();
  text(r + kInfoDeviceId, 64, id.device_id);
  text(r + kInfoSoftwareVersion, 32, id.software_version);
  text(r + kInfoHardwareVersion, 32, id.hardware_version);
  text(r + kInfoSerial, 32, id.serial);
  be16(r + kInfoNumber192, id.number192);
  r[kInfoDeviceType] = id.device_type;
  r[kInfoByte195] = id.byte195;
  text(r + kInfoProductName, 36, id.product_name);
  // A copy, so the MAC text built from id.mac replaces whatever the identity's net.mac held.
  NetBlock net = id.net;
  net.mac = mac_text(id.mac);
  be32(r + kInfoBlock3Flag, id.use_block3 ? 1u : 0u);
  // Only the selected block is written; the other stays zero, and the flag written just before
  // tells readers which block is live.
  write_net_block(r + (id.use_block3 ? kInfoBlock3 : kInfoBlock1), net);
  be16(r + kInfoCmdPort, id.cmd_port);
  be16(r + kInfoRtspPort, id.rtsp_port);
  be16(r + kInfoHttpPort, id.http_port);
  be16(r + kInfoRtmpPort, id.rtmp_port);

  status.fill(0);
  be32(status.data(), id.run_time_s);

  p2p.fill(0);
  p2p[0] = id.p2p_service;
  text(p2p.data() + 4, 256, id.p2p_id);

  manuf.fill(0);
  uint8_t* m = manuf.data();
  text(m + kManufSerial, 32, id.serial);
  // For example, 0x3001 goes out as the bytes 01 30 00 00.
  uint32_t t = id.manuf_device_type;  // this field travels least significant byte first
  for (int i = 0; i < 4; ++i) m[kManufDeviceType + i] = uint8_t(t >> (8 * i));
  text(m + kManufProduct, 32, id.product_name);
  text(m + kManufSerial2, 32, id.serial);
  m[kManufAnalog] = 0;
  m[kManufDigital] = 1;
  m[kManufScreens] = 0;
  be32(m + kManufNetPorts, 1);
  text(m + kManufMac, 20, mac_text(id.mac));
  be32(m + kManufFeatures, 0x2);
  be32(m + kManufPlatform, 0x2);
  be32(m + kManufVideoInput, 35);
  m[kManufP2P] = id.p2p_service;
  text(m + kManufCompany, 64, "Kestrune Test Works");
  be32(m + kManufTiming, 0);
  m[kManufResLimit] = id.res_limit;
}

// Reads the record rather than the identity, so the result reflects requests already applied.
NetBlock Device::current_net() const {
  bool b3 = rd32(info.data() + kInfoBlock3Flag) != 0;
  return read_net_block(info.data() + (b3 ? kInfoBlock3 : kInfoBlock1));
}

// Payloads shorter than their layout are ignored, and so are unknown ids, which leaves the records
// unchanged.
void Device::apply(uint32_t msg_id, const uint8_t* p, size_t len) {
  bool b3 = rd32(info.data() + kInfoBlock3Flag) != 0;
  uint8_t* block = info.data() + (b3 ? kInfoBlock3 : kInfoBlock1);
  NetBlock cur = read_net_block(block);
  switch (msg_id) {
    case 2: {
      if (len < kNetParamsSize) return;
      // The request has its own block 3 flag, which picks which of its blocks to read; the result
      // always lands in the device's live block.
      bool pb3 = rd32(p + kNpBlock3Flag) != 0;
      NetBlock n = read_net_block(p + (pb3 ? kNpBlock3 : kNpBlock1));
      n.mac = cur.mac;  // the hardware address is not the request's to change
      write_net_block(block, n);
      break;
    }
    case 5: {
      if (len < kDhcpSize) return;
      // This is the second of the two little-endian 16-bit fields. A non-zero value turns DHCP on,
      // while zero leaves the record as it was.
      uint16_t enable = uint16_t(p[2] | p[3] << 8);
      if (enable != 0) {
        cur.dhcp = 1;
        write_net_block(block, cur);
      }
      break;
    }
    case 80:
      if (len < kCropSize) return;
      crop = read_crop(p);
      break;
    case 4:
      // Only the two exact record sizes are taken; an 828-byte payload overwrites the first 828
      // bytes and keeps the last four.
      if (len != kManufSize && len != kManufOldSize) return;
      std::memcpy(manuf.data(), p, len);
      break;
    default:
      break;
  }
}

Device make_device(const DeviceIdentity& id) {
  Device d;
  d.id = id;
  d.build_records();
  return d;
}

}  // namespace sim::search
