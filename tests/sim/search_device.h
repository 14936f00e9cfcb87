// A simulated device as the search protocol sees it: who it is (id, serial,
// addresses, credentials), the records it answers with, how it misbehaves on
// request, and the data requests it was sent. Shared by every simulated
// channel of the same device.
#pragma once

#include "sim/search_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim::search {

struct DeviceIdentity {
  std::string device_id;      // source id of its answers
  std::string serial;
  uint8_t mac[6] = {};
  NetBlock net;               // settings of the network block in use (mac filled from `mac`)
  bool use_block3 = false;    // network block 3 in use instead of block 1
  std::string software_version = "V2.7.3 build 201231";
  std::string hardware_version = "HW1.0";
  std::string product_name = "KS-IPC";
  uint8_t device_type = 1;
  uint8_t byte195 = 1;
  uint16_t number192 = 0;
  uint16_t cmd_port = 8000, rtsp_port = 554, http_port = 80, rtmp_port = 1935;
  uint32_t run_time_s = 3600;
  uint8_t p2p_service = 0;
  std::string p2p_id;
  uint32_t manuf_device_type = 0x3001;
  uint8_t res_limit = 2;
  std::string user = "admin";
  std::string password = "sim-pass-7";  // what the device accepts in data requests
};

// A numbered device: id "KSSIM-<n>#v1", serial "KS<n>", MAC 02:4B:53:xx:xx:xx,
// address 198.51.100.(10+n) (n below 240).
DeviceIdentity numbered_identity(unsigned n);

// Per-device misbehaviour.
struct Scenario {
  bool silent = false;          // answers nothing
  unsigned late_ms = 0;         // answers this much later
  bool duplicate = false;       // every answer goes out twice
  bool wrong_length = false;    // length field one more than the payload
  int32_t status = 0;           // status of every answer
  bool version0 = false;        // answers carry version 0 and travel unscrambled
  bool manuf_828 = false;       // manufacturing record of 828 bytes
  int32_t refuse_status = 3;    // status for a data request with a wrong password
  bool spoof_requester = false; // answers carry the requester's own id as source
  uint32_t only_msg_id = 0;     // non-zero: `silent` and `late_ms` apply to answers of this id only
};

// A data request the device received, unscrambled.
struct DataRequest {
  uint32_t msg_id = 0;
  uint32_t req_no = 0;
  std::string user;
  std::string password;
  std::vector<uint8_t> payload;
  bool refused = false;
};

struct Device {
  DeviceIdentity id;
  Scenario scenario;
  std::array<uint8_t, kDevInfoSize> info{};
  std::array<uint8_t, kStatusSize> status{};
  std::array<uint8_t, kP2PSize> p2p{};
  std::array<uint8_t, kManufSize> manuf{};
  Crop crop;
  std::vector<DataRequest> requests;

  // Builds the records from the identity.
  void build_records();
  // The network block in use, as the record holds it now.
  NetBlock current_net() const;
  // Applies an accepted data request to the records (address, DHCP, crop,
  // manufacturing record).
  void apply(uint32_t msg_id, const uint8_t* payload, size_t len);
};

Device make_device(const DeviceIdentity& id);

}  // namespace sim::search
