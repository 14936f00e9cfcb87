// Scripted RTSP server for the media client's tests.
#include "sim/rtsp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <md5.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>

namespace sim {

namespace {

// Returns the 32-character lowercase hex digest. Each snprintf writes two digits and a NUL, and
// the last NUL ends the string.
std::string md5hex(const std::string& s) {
  MD5_CTX c;
  unsigned char d[16];
  MD5Init(&c);
  MD5Update(&c, reinterpret_cast<const unsigned char*>(s.data()), s.size());
  MD5Final(d, &c);
  char out[33];
  for (int i = 0; i < 16; ++i) snprintf(out + 2 * i, 3, "%02x", d[i]);
  return out;
}

// Standard base64 with '=' padding. Example: "ab" is 0x616200, which splits into 24, 22 and 8,
// giving "YWI=".
std::string b64(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
  }
  if (in.size() - i == 1) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
  } else if (in.size() - i == 2) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
  }
  return out;
}

// Binds an ephemeral UDP port on the given address and returns the non-blocking socket, with its
// port stored in *port.
int udp_bound(const std::string& ip, int* port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    close(fd);
    return -1;
  }
  socklen_t l = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
  *port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

RtspServer::RtspServer() = default;
RtspServer::~RtspServer() { stop(); }

std::string RtspServer::default_sdp() {
  return "v=0\r\n"
         "o=- 1 1 IN IP4 127.0.0.1\r\n"
         "s=Kestrune test\r\n"
         "t=0 0\r\n"
         "m=video 0 RTP/AVP 96\r\n"
         "a=rtpmap:96 H264/90000\r\n"
         "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAKeKQFAe2AtwEBAaQeJEV,aM48gA==;profile-level-id=420029\r\n"
         "a=control:trackID=0\r\n"
         "m=audio 0 RTP/AVP 8\r\n"
         "a=rtpmap:8 PCMA/8000/1\r\n"
         "a=control:trackID=1\r\n";
}

bool RtspServer::start(const Options& opt) {
  opt_ = opt;
  // The default describes H264 video on trackID=0 and PCMA audio on trackID=1.
  if (opt_.sdp.empty()) opt_.sdp = default_sdp();
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (opt_.stop_reading_after_play) {
    // taken over by the accepted socket: a small window, soon closed
    int small = 4096;
    setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, opt_.bind_ip.c_str(), &a.sin_addr);
  // Port 0 makes the kernel choose the port, which getsockname reads back into port_ for url().
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || listen(listen_fd_, 4) < 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  socklen_t l = sizeof a;
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &l);
  port_ = ntohs(a.sin_port);
  // run polls the read end of this pipe so that stop can wake it without waiting for the 200 ms
  // timeout.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) < 0) return false;
  thread_ = std::thread([this] { run(); });
  return true;
}

void RtspServer::stop() {
  // A server whose start failed before launching the thread has nothing to stop.
  if (!thread_.joinable()) return;
  stop_ = true;
  (void)!write(wake_[1], "x", 1);
  thread_.join();
  // Descriptors are closed only after the join, so run never polls a closed descriptor.
  for (int fd : {listen_fd_, client_fd_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
  listen_fd_ = client_fd_ = wake_[0] = wake_[1] = -1;
  for (auto& p : udp_fds_) {
    close(p.first);
    close(p.second);
  }
  udp_fds_.clear();
}

std::string RtspServer::url(const std::string& path) const {
  return "rtsp://" + opt_.bind_ip + ":" + std::to_string(port_) + path;
}

void RtspServer::run() {
  while (!stop_) {
    // Poll slots: 0 is the wake pipe, 1 the listener, then the client if it is polled, then one
    // RTCP socket for each SETUP.
    std::vector<pollfd> fds;
    fds.push_back({wake_[0], POLLIN, 0});
    fds.push_back({listen_fd_, POLLIN, 0});
    int client;
    std::vector<int> rtcp_fds;
    {
      std::lock_guard<std::mutex> g(mu_);
      // The state is read under mu_ so that poll runs without the lock. A dead client, or one
      // whose reading has been stopped, is not polled, so unread bytes pile up in its socket.
      client = client_dead_ || reading_stopped_ ? -1 : client_fd_;
      for (auto& p : udp_fds_) rtcp_fds.push_back(p.second);
    }
    if (client >= 0) fds.push_back({client, POLLIN, 0});
    for (int fd : rtcp_fds) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 200) <= 0) continue;
    if (fds[1].revents & POLLIN) {
      int c = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        int one = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The lock order (write_mu_, then mu_) matches write_bytes. Holding write_mu_ keeps a send
        // from running on the socket being replaced.
        std::lock_guard<std::mutex> w(write_mu_);  // no send runs on the old socket
        std::lock_guard<std::mutex> g(mu_);
        if (client_fd_ >= 0) close(client_fd_);
        client_fd_ = c;
        client_dead_ = false;
        reading_stopped_ = false;
        inbuf_.clear();
        accepted_++;
      }
      // The other events of this round are skipped; they are seen again on the next poll.
      continue;
    }
    size_t i = 2;
    if (client >= 0) {
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[65536];
        ssize_t n = recv(client, buf, sizeof buf, 0);
        if (n <= 0) {
          // Kept open (a send may be using it) until the next accept or stop.
          std::lock_guard<std::mutex> g(mu_);
          if (client_fd_ == client) {
            client_dead_ = true;
            // The count of bytes left unparsed at disconnect is what wait_client_gone reports.
            unparsed_at_end_ = inbuf_.size();
            cv_.notify_all();
          }
        } else {
          inbuf_.append(buf, size_t(n));
          handle_bytes();
        }
      }
      ++i;
    }
    for (size_t k = 0; k < rtcp_fds.size(); ++k, ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      uint8_t buf[2048];
      ssize_t n = recv(rtcp_fds[k], buf, sizeof buf, 0);
      if (n > 0) {
        std::lock_guard<std::mutex> g(mu_);
        // Each datagram received on a medium's second socket is kept in arrival order for
        // client_rtcp.
        rtcp_.emplace_back(buf, buf + n);
        cv_.notify_all();
      }
    }
  }
}

void RtspServer::handle_bytes() {
  for (;;) {
    if (inbuf_.empty()) return;
    {
      std::lock_guard<std::mutex> g(mu_);
      if (reading_stopped_) return;
    }
    // An interleaved frame is '$', a channel byte and a 16-bit big-endian length. Example: "$",
    // 0x01, 0x00, 0x08 followed by 8 bytes is stored as channel 1 with an 8-byte payload. An
    // incomplete frame waits for more bytes.
    if (inbuf_[0] == '$') {
      if (inbuf_.size() < 4) return;
      size_t len = (uint8_t(inbuf_[2]) << 8) | uint8_t(inbuf_[3]);
      if (inbuf_.size() < 4 + len) return;
      std::lock_guard<std::mutex> g(mu_);
      frames_.emplace_back(uint8_t(inbuf_[1]), std::vector<uint8_t>(inbuf_.begin() + 4, inbuf_.begin() + 4 + long(len)));
      inbuf_.erase(0, 4 + len);
      cv_.notify_all();
      continue;
    }
    // A request ends at the first blank line. Without one, the bytes stay buffered until more
    // arrive.
    size_t end = inbuf_.find("\r\n\r\n");
    if (end == std::string::npos) return;
    std::string head = inbuf_.substr(0, end);
    inbuf_.erase(0, end + 4);
    RtspRequest req;
    req.raw = head;
    std::istringstream in(head);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream first(line);
    first >> req.method >> req.uri;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t c = line.find(':');
      if (c == std::string::npos) continue;
      std::string name = line.substr(0, c), value = line.substr(c + 1);
      while (!value.empty() && value[0] == ' ') value.erase(0, 1);
      // Header names match exactly, including case, and the first occurrence of a repeated header
      // is kept.
      if (!req.headers.count(name)) req.headers[name] = value;
    }
    if (req.headers.count("CSeq")) req.cseq = atoi(req.headers["CSeq"].c_str());
    {
      std::lock_guard<std::mutex> g(mu_);
      // The request is recorded before it is answered, so waiters see it even when the answer is
      // dropped.
      requests_.push_back(req);
      cv_.notify_all();
    }
    answer(req);
  }
}

std::string RtspServer::expected_digest(const std::string& method, const std::string& uri) const {
  std::string ha1 = md5hex(opt_.user + ":" + opt_.realm + ":" + opt_.password);
  std::string ha2 = md5hex(method + ":" + uri);
  // Digest without qop: the response is MD5(HA1:nonce:HA2), where HA1 = MD5(user:realm:password)
  // and HA2 = MD5(method:uri).
  std::string resp = md5hex(ha1 + ":" + opt_.nonce + ":" + ha2);
  return "Digest username=\"" + opt_.user + "\", realm=\"" + opt_.realm + "\", nonce=\"" + opt_.nonce +
         "\", uri=\"" + uri + "\", response=\"" + resp + "\"";
}

bool RtspServer::authorized(const RtspRequest& req) const {
  if (opt_.auth.empty()) return true;
  if (opt_.auth_always_fails) return false;
  auto it = req.headers.find("Authorization");
  if (it == req.headers.end()) return false;
  if (opt_.auth == "basic") return it->second == "Basic " + b64(opt_.user + ":" + opt_.password);
  // The whole header is compared as a string, so the client must produce exactly this field order
  // and spacing. Any auth value other than "basic" is treated as digest.
  return it->second == expected_digest(req.method, req.uri);
}

void RtspServer::answer(const RtspRequest& req) {
  RtspAnswer a;
  // A hook that returns true supplies the whole answer, which skips the authorization check and
  // the built-in handling.
  bool hooked = opt_.hook && opt_.hook(req, &a);
  if (!hooked) {
    // OPTIONS and GET_PARAMETER are answered without credentials.
    const bool needs_auth = req.method == "DESCRIBE" || req.method == "SETUP" || req.method == "PLAY";
    if (needs_auth && !authorized(req)) {
      a.status = 401;
      a.reason = "Unauthorized";
      if (opt_.auth == "basic")
        a.headers.push_back({"WWW-Authenticate", "Basic realm=\"" + opt_.realm + "\""});
      else
        a.headers.push_back({"WWW-Authenticate", "Digest realm=\"" + opt_.realm + "\", nonce=\"" + opt_.nonce + "\""});
    } else if (req.method == "DESCRIBE") {
      a.status = opt_.describe_status;
      a.reason = a.status == 200 ? "OK" : a.status == 404 ? "Not Found" : "Error";
      if (a.status == 200) {
        // Without a configured base, the request URI plus "/" becomes the base against which the
        // SDP control attributes resolve.
        std::string base = opt_.content_base.empty() ? req.uri + "/" : opt_.content_base;
        a.headers.push_back({"Content-Base", base});
        a.headers.push_back({"Content-Type", "application/sdp"});
        a.body = opt_.sdp;
      }
    } else if (req.method == "SETUP") {
      std::string tr = req.headers.count("Transport") ? req.headers.at("Transport") : "";
      std::string out = tr;
      size_t cp = tr.find("client_port=");
      if (cp != std::string::npos) {
        int a1 = 0, b1 = 0;
        sscanf(tr.c_str() + cp + 12, "%d-%d", &a1, &b1);
        int sp1 = 0, sp2 = 0;
        // Two sockets are opened for each SETUP, the first for RTP and the second for RTCP. Their
        // position in udp_fds_ is the medium index that send_udp takes.
        int f1 = udp_bound(opt_.bind_ip, &sp1), f2 = udp_bound(opt_.bind_ip, &sp2);
        {
          std::lock_guard<std::mutex> g(mu_);
          udp_fds_.push_back({f1, f2});
          client_ports_.push_back({a1, b1});
        }
        out = "RTP/AVP;unicast;client_port=" + std::to_string(a1) + "-" + std::to_string(b1) +
              ";server_port=" + std::to_string(sp1) + "-" + std::to_string(sp2);
      } else if (tr.find("multicast") != std::string::npos) {
        int sp1 = 0, sp2 = 0;
        int f1 = udp_bound(opt_.bind_ip, &sp1), f2 = udp_bound(opt_.bind_ip, &sp2);
        // Each multicast SETUP takes the next even port. Example: with multicast_port 5000, the
        // second SETUP gets 5002-5003.
        int mp = opt_.multicast_port + 2 * int(client_ports_.size());
        {
          std::lock_guard<std::mutex> g(mu_);
          udp_fds_.push_back({f1, f2});
          client_ports_.push_back({mp, mp + 1});
        }
        out = "RTP/AVP;multicast;destination=" + opt_.multicast_group + ";port=" + std::to_string(mp) + "-" +
              std::to_string(mp + 1) + ";ttl=1";
      }
      // A Transport with neither client_port nor multicast is echoed back unchanged, or empty when
      // absent.
      a.headers.push_back({"Transport", out});
      a.headers.push_back({"Session", opt_.session});
    } else if (req.method == "PLAY") {
      a.headers.push_back({"Session", opt_.session});
      a.headers.push_back({"RTP-Info", "url=" + req.uri});
    } else if (req.method == "GET_PARAMETER" || req.method == "OPTIONS") {
      a.headers.push_back({"Session", opt_.session});
      if (req.method == "OPTIONS") a.headers.push_back({"Public", "DESCRIBE, SETUP, PLAY, GET_PARAMETER, OPTIONS"});
    } else {
      a.status = 501;
      a.reason = "Not Implemented";
    }
  }
  if (a.drop) return;
  const std::string& le = opt_.line_end;
  std::string text = "RTSP/1.0 " + std::to_string(a.status) + " " + a.reason + le;
  // cseq_offset lets a test answer with a CSeq that does not match the request. line_end replaces
  // the usual CRLF.
  text += "CSeq: " + std::to_string(req.cseq + opt_.cseq_offset) + le;
  for (auto& h : a.headers) text += h.first + ": " + h.second + le;
  if (!a.body.empty()) text += "Content-Length: " + std::to_string(a.body.size()) + le;
  text += le + a.body;
  write_all(text);
  // After the PLAY answer is sent, the connection can be shut down, or reading can be stopped so
  // that run and handle_bytes leave the client's bytes unread.
  if (req.method == "PLAY" && opt_.close_after_play) close_client();
  if (req.method == "PLAY" && opt_.stop_reading_after_play) {
    std::lock_guard<std::mutex> g(mu_);
    reading_stopped_ = true;
  }
}

void RtspServer::write_all(const std::string& text) { write_bytes(text, opt_.byte_by_byte); }

void RtspServer::write_bytes(const std::string& text, bool byte_by_byte) {
  // write_mu_ keeps whole messages from the run thread and from test threads from interleaving on
  // the socket.
  std::lock_guard<std::mutex> g(write_mu_);
  int fd;
  {
    std::lock_guard<std::mutex> g2(mu_);
    fd = client_dead_ ? -1 : client_fd_;
  }
  if (fd < 0) return;
  if (byte_by_byte) {
    for (char c : text) {
      // Sending one byte every 300 µs spreads a message over many reads. MSG_NOSIGNAL turns a
      // closed peer into an error instead of SIGPIPE, and sending stops at the first failure.
      if (send(fd, &c, 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return;
  }
  size_t off = 0;
  while (off < text.size()) {
    ssize_t n = send(fd, text.data() + off, text.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += size_t(n);
  }
}

std::vector<RtspRequest> RtspServer::requests() {
  std::lock_guard<std::mutex> g(mu_);
  return requests_;
}

bool RtspServer::wait_requests(size_t n, int timeout_ms) {
  std::unique_lock<std::mutex> g(mu_);
  return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= n; });
}

bool RtspServer::wait_method(const std::string& method, int timeout_ms) {
  std::unique_lock<std::mutex> g(mu_);
  return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] {
    for (auto& r : requests_)
      if (r.method == method) return true;
    return false;
  });
}

bool RtspServer::send_interleaved(int channel, const std::vector<uint8_t>& data) {
  std::string f;
  f += '$';
  f += char(channel);
  // The length field keeps only the low 16 bits of the size.
  f += char(data.size() >> 8);
  f += char(data.size() & 0xFF);
  f.append(data.begin(), data.end());
  {
    std::lock_guard<std::mutex> g(mu_);
    if (client_fd_ < 0) return false;
  }
  // The return value only reports that a client socket existed; a failed send is not reported.
  write_bytes(f, false);
  return true;
}

bool RtspServer::send_udp(int medium, const std::vector<uint8_t>& data, bool rtcp) {
  int fd, port;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  {
    std::lock_guard<std::mutex> g(mu_);
    if (medium < 0 || size_t(medium) >= udp_fds_.size()) return false;
    fd = rtcp ? udp_fds_[size_t(medium)].second : udp_fds_[size_t(medium)].first;
    port = rtcp ? client_ports_[size_t(medium)].second : client_ports_[size_t(medium)].first;
    if (!opt_.multicast_group.empty()) {
      inet_pton(AF_INET, opt_.multicast_group.c_str(), &to.sin_addr);
    } else {
      sockaddr_in peer{};
      socklen_t l = sizeof peer;
      // Without a multicast group, packets go to the address of the RTSP client's TCP peer, on the
      // port it named in SETUP.
      if (client_fd_ < 0 || getpeername(client_fd_, reinterpret_cast<sockaddr*>(&peer), &l) < 0) return false;
      to.sin_addr = peer.sin_addr;
    }
  }
  to.sin_port = htons(uint16_t(port));
  return sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == ssize_t(data.size());
}

std::vector<std::pair<int, std::vector<uint8_t>>> RtspServer::client_frames() {
  std::lock_guard<std::mutex> g(mu_);
  return frames_;
}

std::vector<std::vector<uint8_t>> RtspServer::client_rtcp() {
  std::lock_guard<std::mutex> g(mu_);
  return rtcp_;
}

bool RtspServer::wait_client_frames(size_t n, int timeout_ms) {
  std::unique_lock<std::mutex> g(mu_);
  return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return frames_.size() >= n; });
}

bool RtspServer::wait_client_rtcp(size_t n, int timeout_ms) {
  std::unique_lock<std::mutex> g(mu_);
  return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return rtcp_.size() >= n; });
}

bool RtspServer::wait_client_gone(int timeout_ms, size_t* unparsed) {
  std::unique_lock<std::mutex> g(mu_);
  bool gone = cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return client_dead_; });
  *unparsed = unparsed_at_end_;
  return gone;
}

void RtspServer::close_client() {
  std::lock_guard<std::mutex> g(mu_);
  // shutdown is used rather than close, so the descriptor stays valid for a concurrent send and
  // for run, which then reads end of stream and marks the client dead.
  if (client_fd_ >= 0) shutdown(client_fd_, SHUT_RDWR);
}

std::vector<std::pair<int, int>> RtspServer::client_ports() {
  std::lock_guard<std::mutex> g(mu_);
  return client_ports_;
}

}  // namespace sim
