// The list of the machine's network adapters: name, hardware address and
// first IPv4 address, in the system's order (interface index). Stands in for
// the adapter list of the system the search library was designed against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace compat {

struct Adapter {
  std::string name;          // interface name, e.g. "eth0"
  uint8_t mac[6] = {};       // hardware address, zero when the link has none
  bool has_mac = false;
  std::string ipv4;          // first IPv4 address, dotted decimal; empty if none
  unsigned index = 0;        // interface index
  bool up = false;           // administratively up and running
  bool loopback = false;
};

// Result 0 with the adapters in `out`; -1 when the system refuses the list.
int list_adapters(std::vector<Adapter>& out);

// "%02X:%02X:%02X:%02X:%02X:%02X" of six bytes.
std::string format_mac(const uint8_t mac[6]);

}  // namespace compat
