/*
 * Answers DNS queries on a loopback UDP socket from a background thread, using name tables that
 * tests fill through the add_ methods. start binds the socket and launches run, which reads each
 * datagram and passes it to answer. stop ends the loop, joins the thread and closes the socket.
 * The tables are shared between both threads under mu_, and names are lowercased on insert and on
 * lookup, so matching ignores case.
 */
#include "sim/dns_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace sim {

DnsResponder::DnsResponder() = default;
DnsResponder::~DnsResponder() { stop(); }

namespace {
std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void DnsResponder::add_a(const std::string& name, const std::string& ipv4) {
  std::lock_guard<std::mutex> g(mu_);
  a_[lower(name)] = ipv4;
}

void DnsResponder::add_no_a(const std::string& name) {
  std::lock_guard<std::mutex> g(mu_);
  // An empty address marks the name as known without an address, so answer replies NOERROR with a
  // TXT record in place of an A record.
  a_[lower(name)] = "";
}

void DnsResponder::add_silent(const std::string& name) {
  std::lock_guard<std::mutex> g(mu_);
  silent_[lower(name)] = true;
}

bool DnsResponder::start() {
  // Binding port 0 lets the kernel pick a free port, which getsockname then reads back for port().
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return false;
  port_ = ntohs(a.sin_port);
  running_ = true;
  th_ = std::thread([this] { run(); });
  return true;
}

void DnsResponder::stop() {
  // Only the caller whose exchange sees true joins the thread, so calling stop from a test and
  // again from the destructor joins once.
  if (running_.exchange(false)) th_.join();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void DnsResponder::run() {
  unsigned char buf[1500];
  while (running_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
    // Datagrams shorter than the 12-byte DNS header are dropped and not counted.
    if (n < 12) continue;
    ++queries_;
    std::string out = answer(buf, size_t(n));
    if (!out.empty())
      ::sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), fl);
  }
}

std::string DnsResponder::answer(const unsigned char* q, size_t n) {
  // Question: the name's labels, type and class.
  size_t pos = 12;
  std::string name;
  while (pos < n && q[pos] != 0) {
    size_t l = q[pos];
    // Lengths above 63 include compression pointers (top bits set), so a query with a compressed
    // name gets no reply.
    if (l > 63 || pos + 1 + l > n) return "";
    if (!name.empty()) name.push_back('.');
    name.append(reinterpret_cast<const char*>(q + pos + 1), l);
    pos += 1 + l;
  }
  // After the labels come the terminating zero byte, two bytes of type and two of class.
  if (pos + 5 > n) return "";
  size_t qend = pos + 5;  // zero label, type, class
  uint16_t qtype = uint16_t((q[pos + 1] << 8) | q[pos + 2]);
  name = lower(name);
  std::string ip;
  bool known = false;
  {
    std::lock_guard<std::mutex> g(mu_);
    if (silent_.count(name)) return "";
    auto it = a_.find(name);
    if (it != a_.end()) {
      known = true;
      ip = it->second;
    }
  }
  std::string out(reinterpret_cast<const char*>(q), qend);
  // 0x84 sets the response and authoritative bits; the low bit of byte 2 is the query's
  // recursion-desired flag.
  out[2] = char(0x84 | (q[2] & 0x01));     // answer, authoritative, keep RD
  out[3] = char(known ? 0x00 : 0x03);      // NOERROR / NXDOMAIN
  out[4] = 0; out[5] = 1;                   // one question
  out[6] = 0; out[7] = 0;                   // answers set below
  out[8] = out[9] = out[10] = out[11] = 0;
  // Appends one IN record and raises the answer count in byte 7. Example: an A record adds 16
  // bytes (pointer 2, type 2, class 2, TTL 4, length 2, address 4).
  auto rr = [&](uint16_t type, const std::string& rdata) {
    out.push_back(char(0xC0));
    out.push_back(12);  // pointer to the question's name
    out.push_back(char(type >> 8));
    out.push_back(char(type));
    out.push_back(0);
    out.push_back(1);  // IN
    out.append("\0\0\0\x3c", 4);  // TTL 60
    out.push_back(char(rdata.size() >> 8));
    out.push_back(char(rdata.size()));
    out += rdata;
    out[7] = char(out[7] + 1);
  };
  // A known name asked for any other type gets NOERROR with no records.
  if (known && qtype == 1) {
    if (!ip.empty()) {
      in_addr a{};
      if (inet_pton(AF_INET, ip.c_str(), &a) == 1) rr(1, std::string(reinterpret_cast<char*>(&a), 4));
    } else {
      rr(16, std::string("\x05hello", 6));
    }
  }
  return out;
}

}  // namespace sim
