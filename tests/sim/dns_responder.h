// A tiny DNS responder on 127.0.0.1 (ephemeral UDP port) for the client's
// host-name tests: A queries for configured names get an A record, names
// configured without an address get an answer that holds no A record, and
// every other name gets NXDOMAIN.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

class DnsResponder {
 public:
  DnsResponder();
  ~DnsResponder();
  bool start();
  void stop();
  uint16_t port() const { return port_; }

  // name (without the final dot, any case) -> dotted IPv4 address.
  void add_a(const std::string& name, const std::string& ipv4);
  // name -> an answer whose only record is a TXT record.
  void add_no_a(const std::string& name);
  // Names that are never answered (the resolver times out).
  void add_silent(const std::string& name);
  int queries() const { return queries_; }

 private:
  void run();
  std::string answer(const unsigned char* q, size_t n);

  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread th_;
  std::atomic<bool> running_{false};
  std::atomic<int> queries_{0};
  mutable std::mutex mu_;
  std::map<std::string, std::string> a_;      // "" = no A record
  std::map<std::string, bool> silent_;
};

}  // namespace sim
