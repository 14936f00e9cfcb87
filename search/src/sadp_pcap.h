// Run-time binding of the packet-capture library. The functions are looked
// up one by one; each may be missing, and every use tests its pointer first.
#pragma once

#include <pcap/pcap.h>
#include <string>
#include <vector>

namespace sadp {

struct PcapApi {
  void* lib = nullptr;
  int (*dispatch)(pcap_t*, int, pcap_handler, u_char*) = nullptr;
  int (*sendpacket)(pcap_t*, const u_char*, int) = nullptr;
  void (*close)(pcap_t*) = nullptr;
  int (*setfilter)(pcap_t*, bpf_program*) = nullptr;
  char* (*geterr)(pcap_t*) = nullptr;
  int (*compile)(pcap_t*, bpf_program*, const char*, int, bpf_u_int32) = nullptr;
  pcap_t* (*open_live)(const char*, int, int, int, char*) = nullptr;
  void (*freealldevs)(pcap_if_t*) = nullptr;
  int (*findalldevs)(pcap_if_t**, char*) = nullptr;
  // Optional helpers: a selectable descriptor lets the receive loop wait on
  // every capture handle at once, and freeing the compiled filter.
  int (*get_selectable_fd)(pcap_t*) = nullptr;
  int (*setnonblock)(pcap_t*, int, char*) = nullptr;
  void (*freecode)(bpf_program*) = nullptr;
};

// The one binding of the process. Changed only while the library is stopped.
PcapApi& pcap_api();
// Loads the library if not loaded; false when no file name could be loaded.
bool pcap_bind();
// Clears the bindings and unloads the library.
void pcap_release();
// File names tried in order; an empty list restores the default.
void pcap_set_names(const std::vector<std::string>& names);

}  // namespace sadp
