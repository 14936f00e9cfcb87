/*
 * Loads the packet-capture library at run time and fills the process-wide function table from it.
 * pcap_bind tries the set file names, or the defaults when none are set, in order, and keeps the
 * first that opens. Each entry point is then looked up on its own; one that is not found stays
 * null. Only the name list is under the mutex, not the table.
 */
#include "search/src/sadp_pcap.h"

#include <dlfcn.h>
#include <mutex>

namespace sadp {

namespace {
PcapApi g_api;
std::mutex g_names_mu;
std::vector<std::string> g_names;

const std::vector<std::string>& default_names() {
  static const std::vector<std::string> names = {"libpcap.so.0.8", "libpcap.so.1"};
  return names;
}

template <typename F>
void bind_one(F& fn, const char* name) {
  // dlsym gives null for an absent symbol, so the pointer stays null.
  fn = reinterpret_cast<F>(dlsym(g_api.lib, name));
}
}  // namespace

PcapApi& pcap_api() { return g_api; }

void pcap_set_names(const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> lock(g_names_mu);
  g_names = names;
}

bool pcap_bind() {
  // Once loaded, later name changes apply only after pcap_release.
  if (g_api.lib != nullptr) return true;
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> lock(g_names_mu);
    // The list is copied so that dlopen runs without the lock held.
    names = g_names.empty() ? default_names() : g_names;
  }
  for (const auto& n : names) {
    g_api.lib = dlopen(n.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (g_api.lib != nullptr) break;
  }
  if (g_api.lib == nullptr) return false;
  bind_one(g_api.dispatch, "pcap_dispatch");
  bind_one(g_api.sendpacket, "pcap_sendpacket");
  bind_one(g_api.close, "pcap_close");
  bind_one(g_api.setfilter, "pcap_setfilter");
  bind_one(g_api.geterr, "pcap_geterr");
  bind_one(g_api.compile, "pcap_compile");
  bind_one(g_api.open_live, "pcap_open_live");
  bind_one(g_api.freealldevs, "pcap_freealldevs");
  bind_one(g_api.findalldevs, "pcap_findalldevs");
  bind_one(g_api.get_selectable_fd, "pcap_get_selectable_fd");
  bind_one(g_api.setnonblock, "pcap_setnonblock");
  bind_one(g_api.freecode, "pcap_freecode");
  return true;
}

void pcap_release() {
  void* lib = g_api.lib;
  // The table is cleared before dlclose, so it never points into an unloaded library.
  g_api = PcapApi{};
  if (lib != nullptr) dlclose(lib);
}

}  // namespace sadp
