/*
 * Simulates search-protocol devices answering over UDP multicast and raw Ethernet frames, all on
 * one worker thread. start launches loop, which may enter a network namespace, opens sockets for
 * both modes and reports success or the error through start_mu_ and start_cv_ before it starts
 * polling. Each received request goes to handle, which logs it in seen_, picks the addressed
 * devices, builds their answers and either emits them at once or queues them in pending_ with a
 * due time; loop sends the due entries before each poll. mu_ guards devices_, seen_ and pending_,
 * and send_mu_ serialises socket writes.
 */
#include "sim/search_sim.h"

#include "sim/netns.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim::search {

namespace {

// seen_ holds at most this many requests; once full, the oldest is dropped for each new one.
constexpr size_t kSeenMax = 4096;
// A destination id that addresses every device at once; handle answers only queries sent to it,
// never data requests.
constexpr const char* kAllDevices = "sadp_dst_all_device";

// Mode 1 has its own group, port and EtherType; every other mode value gets the mode 0 values.
const char* group_of(int mode) { return mode == 1 ? "238.88.88.87" : "238.88.88.88"; }
uint16_t port_of(int mode) { return mode == 1 ? 23887 : 23888; }
uint16_t type_of(int mode) { return mode == 1 ? kEtherTypeMode1 : kEtherTypeMode0; }

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

SearchSim::SearchSim(Options opt) : opt_(std::move(opt)) {}

SearchSim::~SearchSim() { stop(); }

// The returned index is the one set_scenario, device and data_requests take; devices are never
// removed, so indices stay valid.
size_t SearchSim::add(Device d) {
  std::lock_guard<std::mutex> lock(mu_);
  devices_.push_back(std::move(d));
  return devices_.size() - 1;
}

void SearchSim::set_scenario(size_t i, const Scenario& s) {
  std::lock_guard<std::mutex> lock(mu_);
  if (i < devices_.size()) devices_[i].scenario = s;
}

// Returns a copy, or a default Device when the index is out of range.
Device SearchSim::device(size_t i) const {
  std::lock_guard<std::mutex> lock(mu_);
  return i < devices_.size() ? devices_[i] : Device{};
}

size_t SearchSim::device_count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return devices_.size();
}

std::vector<DataRequest> SearchSim::data_requests(size_t i) const {
  std::lock_guard<std::mutex> lock(mu_);
  return i < devices_.size() ? devices_[i].requests : std::vector<DataRequest>{};
}

std::vector<SeenRequest> SearchSim::seen() const {
  std::lock_guard<std::mutex> lock(mu_);
  return seen_;
}

void SearchSim::clear_seen() {
  std::lock_guard<std::mutex> lock(mu_);
  seen_.clear();
}

// Blocks until the worker reports its set-up result. On failure the thread is joined, so start can
// be called again; a call while the thread is already running returns true at once.
bool SearchSim::start(std::string* err) {
  if (thread_.joinable()) return true;
  run_.store(true);
  start_state_ = 0;
  thread_ = std::thread([this] { loop(); });
  std::unique_lock<std::mutex> lock(start_mu_);
  start_cv_.wait(lock, [this] { return start_state_ != 0; });
  if (start_state_ < 0) {
    if (err) *err = start_err_;
    lock.unlock();
    thread_.join();
    return false;
  }
  return true;
}

void SearchSim::stop() {
  run_.store(false);
  if (thread_.joinable()) thread_.join();
}

// On an error, sockets already opened stay in udp_ and raw_; loop closes them through
// close_sockets.
bool SearchSim::open_sockets(std::string* err) {
  ifindex_ = int(if_nametoindex(opt_.ifname.c_str()));
  if (ifindex_ == 0) {
    *err = "no interface " + opt_.ifname;
    return false;
  }
  in_addr local{};
  if (inet_pton(AF_INET, opt_.ipv4.c_str(), &local) != 1) {
    *err = "bad address " + opt_.ipv4;
    return false;
  }
  int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq ifr{};
  std::snprintf(ifr.ifr_name, sizeof(ifr.ifr_name), "%s", opt_.ifname.c_str());
  if (probe < 0 || ioctl(probe, SIOCGIFHWADDR, &ifr) != 0) {
    *err = errno_text("SIOCGIFHWADDR");
    if (probe >= 0) close(probe);
    return false;
  }
  close(probe);
  // The interface's own MAC becomes the source address of every raw answer frame.
  std::memcpy(mac_, ifr.ifr_hwaddr.sa_data, 6);
  for (int mode = 0; mode < 2; ++mode) {
    if (opt_.udp) {
      int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      if (s < 0) {
        *err = errno_text("udp socket");
        return false;
      }
      udp_[mode] = s;
      int one = 1;
      // With loopback off, datagrams this socket sends are not delivered back to sockets on this
      // host, and a TTL of 1 keeps them on the local link.
      unsigned char zero = 0, ttl = 1;
      setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
      sockaddr_in any{};
      any.sin_family = AF_INET;
      any.sin_port = htons(port_of(mode));
      ip_mreq mreq{};
      inet_pton(AF_INET, group_of(mode), &mreq.imr_multiaddr);
      mreq.imr_interface = local;
      if (bind(s, reinterpret_cast<sockaddr*>(&any), sizeof(any)) != 0 ||
          setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof(mreq)) != 0 ||
          setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof(local)) != 0 ||
          setsockopt(s, IPPROTO_IP, IP_MULTICAST_LOOP, &zero, sizeof(zero)) != 0 ||
          setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl)) != 0) {
        *err = errno_text("udp set-up");
        return false;
      }
    }
    if (opt_.raw) {
      // The protocol argument makes the socket receive only frames of this mode's EtherType.
      int s = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(type_of(mode)));
      if (s < 0) {
        *err = errno_text("packet socket");
        return false;
      }
      raw_[mode] = s;
      sockaddr_ll ll{};
      ll.sll_family = AF_PACKET;
      ll.sll_protocol = htons(type_of(mode));
      ll.sll_ifindex = ifindex_;
      if (bind(s, reinterpret_cast<sockaddr*>(&ll), sizeof(ll)) != 0) {
        *err = errno_text("packet bind");
        return false;
      }
    }
  }
  return true;
}

void SearchSim::close_sockets() {
  for (int* fd : {&udp_[0], &udp_[1], &raw_[0], &raw_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

// The result is published under start_mu_ before any polling, so start returns even when set-up
// fails; in that case the loop is skipped, the sockets are closed and the namespace is left.
void SearchSim::loop() {
  int prev = -1;
  std::string err;
  bool ok = true;
  if (!opt_.netns.empty()) {
    prev = netns_enter(opt_.netns, &err);
    ok = prev >= 0;
  }
  if (ok) ok = open_sockets(&err);
  {
    std::lock_guard<std::mutex> lock(start_mu_);
    start_state_ = ok ? 1 : -1;
    start_err_ = err;
    start_cv_.notify_all();
  }
  // 64 KiB holds the largest UDP datagram.
  std::vector<uint8_t> storage(65536);
  uint8_t* buf = storage.data();
  while (ok && run_.load()) {
    pollfd fds[4];
    struct Src {
      Transport t;
      int mode;
    } src[4];
    int n = 0;
    for (int mode = 0; mode < 2; ++mode) {
      if (udp_[mode] >= 0) {
        fds[n] = {udp_[mode], POLLIN, 0};
        src[n++] = {Transport::Udp, mode};
      }
      if (raw_[mode] >= 0) {
        fds[n] = {raw_[mode], POLLIN, 0};
        src[n++] = {Transport::Raw, mode};
      }
    }
    // poll waits at most 20 ms so run_ is rechecked often, and less when an answer is due sooner:
    // a pending entry due in 7 ms makes poll wait 7 ms.
    int timeout = 20;
    std::vector<Pending> due;
    {
      std::lock_guard<std::mutex> lock(mu_);
      auto now = std::chrono::steady_clock::now();
      for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now) {
          due.push_back(std::move(*it));
          it = pending_.erase(it);
        } else {
          auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(it->due - now).count();
          if (ms < timeout) timeout = int(ms);
          ++it;
        }
      }
    }
    // Due answers are sent after mu_ is released.
    for (const auto& p : due) emit(p);
    // A timeout or an error simply goes round again, rechecking run_ and pending_.
    if (poll(fds, nfds_t(n), timeout) <= 0) continue;
    for (int i = 0; i < n; ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      if (src[i].t == Transport::Udp) {
        ssize_t got = recv(fds[i].fd, buf, storage.size(), MSG_DONTWAIT);
        if (got > 0) handle(Transport::Udp, src[i].mode, buf, size_t(got), nullptr);
      } else {
        sockaddr_ll from{};
        socklen_t len = sizeof(from);
        ssize_t got = recvfrom(fds[i].fd, buf, storage.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        // Packet sockets also see frames this host sends, so outgoing frames are skipped, as are
        // frames shorter than the link header; buf + 6 is the sender's MAC in the Ethernet header.
        if (got < ssize_t(kLinkHeader) || from.sll_pkttype == PACKET_OUTGOING) continue;
        handle(Transport::Raw, src[i].mode, buf + kLinkHeader, size_t(got) - kLinkHeader, buf + 6);
      }
    }
  }
  close_sockets();
  netns_return(prev);
}

void SearchSim::handle(Transport t, int mode, const uint8_t* p, size_t n, const uint8_t* src_mac) {
  Wire w;
  // Only requests (direction 1) are handled; answers carry direction 2.
  if (!parse_wire(p, n, w) || w.dir != 1) return;
  std::vector<Pending> now_list;
  std::lock_guard<std::mutex> lock(mu_);
  SeenRequest s;
  s.transport = t;
  s.mode = mode;
  s.wire = w;
  s.bytes.assign(p, p + n);
  if (src_mac != nullptr) std::memcpy(s.src_mac, src_mac, 6);
  s.at = std::chrono::steady_clock::now();
  if (seen_.size() >= kSeenMax) seen_.erase(seen_.begin());
  seen_.push_back(std::move(s));
  bool to_all = w.dst_id == kAllDevices;
  for (auto& d : devices_) {
    if (!to_all && w.dst_id != d.id.device_id) continue;
    std::vector<uint8_t> payload;
    int32_t status = d.scenario.status;
    // Type 2 queries are answered by every addressed device with the record for the message id,
    // and unknown ids get no answer. Type 1 data requests need a named device and one of ids 2, 4,
    // 5 or 80. They are recorded even when refused, and only a correct user and password gets them
    // applied.
    if (w.type == 2) {
      switch (w.msg_id) {
        case 1: payload.assign(d.info.begin(), d.info.end()); break;
        case 4: payload.assign(d.manuf.begin(), d.manuf.begin() + (d.scenario.manuf_828 ? kManufOldSize : kManufSize)); break;
        case 6: payload.assign(d.status.begin(), d.status.end()); break;
        case 7: payload.assign(d.p2p.begin(), d.p2p.end()); break;
        default: continue;
      }
    } else if (w.type == 1) {
      if (to_all) continue;
      if (w.msg_id != 2 && w.msg_id != 4 && w.msg_id != 5 && w.msg_id != 80) continue;
      DataRequest rec;
      rec.msg_id = w.msg_id;
      rec.req_no = w.req_no;
      rec.user = w.user;
      rec.password = w.password;
      rec.payload = w.payload;
      if (w.user != d.id.user || w.password != d.id.password) {
        rec.refused = true;
        status = d.scenario.refuse_status;
      } else {
        d.apply(w.msg_id, w.payload.data(), w.payload.size());
      }
      d.requests.push_back(std::move(rec));
    } else {
      continue;
    }
    // When only_msg_id is set, silent and late_ms affect only answers to that id; status,
    // duplicate and the other faults still affect every answer.
    const bool scoped = d.scenario.only_msg_id == 0 || d.scenario.only_msg_id == w.msg_id;
    if (d.scenario.silent && scoped) continue;
    const unsigned late_ms = scoped ? d.scenario.late_ms : 0;
    Wire a;
    a.src_id = d.scenario.spoof_requester ? w.src_id : d.id.device_id;
    a.dst_id = w.src_id;
    a.msg_id = w.msg_id;
    a.req_no = w.req_no;
    a.type = w.type;
    a.dir = 2;
    a.port = w.port;
    // version0 forces version 0; otherwise wire_version decides from the requester's id.
    a.version = d.scenario.version0 ? 0 : wire_version(a.dst_id);
    a.status = status;
    a.payload = std::move(payload);
    Pending pd;
    pd.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(late_ms);
    pd.transport = t;
    pd.mode = mode;
    // A requested port below 1024 is replaced by the mode's own port.
    pd.port = w.port >= 1024 ? w.port : port_of(mode);
    if (src_mac != nullptr) {
      std::memcpy(pd.dst_mac, src_mac, 6);
    } else {
      // UDP requests carry no MAC; emit uses dst_mac only for raw frames.
      std::memset(pd.dst_mac, 0xFF, 6);
    }
    pd.dgram = encode_wire(a, d.scenario.wrong_length ? 1 : 0);
    int copies = d.scenario.duplicate ? 2 : 1;
    // With duplicate set, two identical copies are queued or sent, both with the same due time.
    for (int c = 0; c < copies; ++c) {
      if (late_ms > 0) {
        pending_.push_back(pd);
      } else {
        now_list.push_back(pd);
      }
    }
  }
  // Immediate answers go out in order, still under the device lock so that
  // late answers queued meanwhile cannot overtake them.
  for (const auto& pd : now_list) emit(pd);
}

// UDP answers go to the mode's multicast group at p.port, not to the sender's own address. Raw
// answers get an Ethernet header built here: destination MAC, this interface's MAC, then the
// mode's EtherType.
void SearchSim::emit(const Pending& p) {
  if (p.transport == Transport::Udp) {
    send_udp(p.mode, p.port, p.dgram);
  } else {
    std::vector<uint8_t> frame(kLinkHeader + p.dgram.size());
    std::memcpy(frame.data(), p.dst_mac, 6);
    std::memcpy(frame.data() + 6, mac_, 6);
    be16(frame.data() + 12, type_of(p.mode));
    std::memcpy(frame.data() + kLinkHeader, p.dgram.data(), p.dgram.size());
    send_raw_frame(p.mode, frame);
  }
  answers_sent_.fetch_add(1);
}

// Any mode other than 1 uses the mode 0 socket, and the destination MAC is taken from the frame's
// first six bytes.
bool SearchSim::send_raw_frame(int mode, const std::vector<uint8_t>& frame) {
  int s = raw_[mode == 1 ? 1 : 0];
  if (s < 0 || frame.size() < 14) return false;
  sockaddr_ll ll{};
  ll.sll_family = AF_PACKET;
  ll.sll_ifindex = ifindex_;
  ll.sll_halen = 6;
  std::memcpy(ll.sll_addr, frame.data(), 6);
  std::lock_guard<std::mutex> lock(send_mu_);
  return sendto(s, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&ll), sizeof(ll)) == ssize_t(frame.size());
}

// MSG_NOSIGNAL keeps a failed send from raising SIGPIPE; the result is true only when the whole
// datagram was sent.
bool SearchSim::send_udp(int mode, uint16_t port, const std::vector<uint8_t>& dgram) {
  int s = udp_[mode == 1 ? 1 : 0];
  if (s < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, group_of(mode), &to.sin_addr);
  std::lock_guard<std::mutex> lock(send_mu_);
  return sendto(s, dgram.data(), dgram.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof(to)) ==
         ssize_t(dgram.size());
}

}  // namespace sim::search
