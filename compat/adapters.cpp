/*
 * Builds one Adapter per interface name from the getifaddrs entries, merging the separate entries
 * an interface has for its link and address families, then orders the list by interface index.
 */
#include "compat/adapters.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

namespace compat {

std::string format_mac(const uint8_t mac[6]) {
  char text[24];
  // Each byte prints as two uppercase hex digits: 17 characters plus the terminator fit in 24.
  std::snprintf(text, sizeof(text), "%02hhX:%02hhX:%02hhX:%02hhX:%02hhX:%02hhX", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  return text;
}

int list_adapters(std::vector<Adapter>& out) {
  out.clear();
  ifaddrs* head = nullptr;
  if (getifaddrs(&head) != 0) return -1;
  // Linear search by name; an unseen name is appended with its index, and the reference is taken
  // fresh on each call, after any push_back.
  auto entry = [&out](const char* name) -> Adapter& {
    for (auto& a : out)
      if (a.name == name) return a;
    Adapter a;
    a.name = name;
    a.index = if_nametoindex(name);
    out.push_back(a);
    return out.back();
  };
  for (ifaddrs* it = head; it != nullptr; it = it->ifa_next) {
    if (it->ifa_name == nullptr) continue;
    Adapter& a = entry(it->ifa_name);
    a.up = (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING);
    a.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
    if (it->ifa_addr == nullptr) continue;
    if (it->ifa_addr->sa_family == AF_PACKET) {
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
      if (ll->sll_halen == 6) {
        std::memcpy(a.mac, ll->sll_addr, 6);
        a.has_mac = true;
      }
    } else if (it->ifa_addr->sa_family == AF_INET && a.ipv4.empty()) {
      char text[INET_ADDRSTRLEN] = {};
      const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr) a.ipv4 = text;
    }
  }
  freeifaddrs(head);
  // stable_sort keeps the getifaddrs order among equal indices, such as 0 when if_nametoindex
  // fails.
  std::stable_sort(out.begin(), out.end(), [](const Adapter& x, const Adapter& y) { return x.index < y.index; });
  return 0;
}

}  // namespace compat
