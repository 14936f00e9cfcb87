// A throw-away test network: two network namespaces joined by a veth pair,
// 198.51.100.1/24 on the host side and 198.51.100.2/24 on the device side.
// Names carry the process id. Everything is removed by the destructor, at
// exit, and on SIGINT/SIGTERM/SIGHUP.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sim {

// Runs a program with arguments, output discarded; its exit status or -1.
int run_quiet(const char* const argv[]);

// Moves the calling thread into the named namespace; returns a descriptor of
// the namespace it was in (for netns_return), or -1 with `err` set.
int netns_enter(const std::string& name, std::string* err);
void netns_return(int previous);

// Scope in which the calling thread lives in a namespace.
class NetnsScope {
 public:
  explicit NetnsScope(const std::string& name);
  ~NetnsScope();
  bool ok() const { return previous_ >= 0; }
  NetnsScope(const NetnsScope&) = delete;
  NetnsScope& operator=(const NetnsScope&) = delete;

 private:
  int previous_ = -1;
};

struct TestNetwork {
  std::string host_ns, dev_ns;   // namespace names
  std::string host_if, dev_if;   // veth ends
  std::string host_ip = "198.51.100.1";
  std::string dev_ip = "198.51.100.2";

  // Null with `why` set when namespaces cannot be made here.
  static std::unique_ptr<TestNetwork> create(std::string* why);
  // More addresses (/32) on the device side's interface, so that servers
  // of several devices can be told apart by the address they were reached
  // on; addresses outside 198.51.100.0/24 also get a host-side route.
  bool add_device_addresses(const std::vector<std::string>& ipv4s, std::string* why);
  ~TestNetwork();
};

}  // namespace sim
