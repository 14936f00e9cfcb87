/*
 * Runs the simulated device's data channel. on_data splits each connection's bytes into frames: a
 * 4-byte prefix whose bytes 2 and 3 hold the length, then a 12-byte header with id, flag,
 * reserved, sequence and body length. Each frame is recorded in msgs_ and passed to handle, which
 * answers keepalives, opening requests, chunks and status requests as script_ directs. Sessions
 * are kept in sessions_ in accept order. The public readers and waiters take mu_, and the waiters
 * re-check their condition on cv_; on_accept, on_data, on_closed and their helpers take no lock
 * themselves. BlackholeListener fills a loopback accept queue so that a further connect hangs.
 */
#include "sim/ctl_data_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace sim {

namespace {
// A frame's length counts the 12 header bytes plus the body. A value outside 12..61440 closes the
// connection.
constexpr size_t kMaxLen = 61440;  // header + body
// 64 << 20 is 67108864 bytes. A larger announced size reserves only that much, and the file string
// still grows past it as chunks arrive.
constexpr size_t kMaxReserve = 64u << 20;  // what an announced size may reserve

// Gives the four big-endian bytes of v, used to build every reply body.
std::string be32s(uint32_t v) {
  std::string s;
  put_be32(s, v);
  return s;
}
}  // namespace

DataServer::DataServer() = default;
DataServer::~DataServer() { stop(); }

void DataServer::set_script(const DataScript& s) {
  std::lock_guard<std::mutex> g(mu_);
  script_ = s;
}

void DataServer::set_export_file_for(const std::string& ipv4, const std::string& file) {
  std::lock_guard<std::mutex> g(mu_);
  export_files_[ipv4] = file;
}

void DataServer::pair_control(CtlTcpServer* ctl) {
  std::lock_guard<std::mutex> g(mu_);
  paired_ = ctl;
}

// Takes no lock: both callers, send_status and handle, already work on guarded state. A negative
// delay turns the restart off; otherwise the data connection closes and so do the paired server's
// connections to the same local address, with the same delay.
void DataServer::after_done(int cid) {
  if (script_.close_after_done_ms < 0) return;
  close_locked(cid, script_.close_after_done_ms);
  if (paired_ != nullptr) paired_->close_address(local_address_locked(cid), script_.close_after_done_ms);
}

std::vector<DataMsgRecord> DataServer::messages() const {
  std::lock_guard<std::mutex> g(mu_);
  return msgs_;
}

std::vector<DataSession> DataServer::sessions() const {
  std::lock_guard<std::mutex> g(mu_);
  return sessions_;
}

DataSession DataServer::session(size_t index) const {
  std::lock_guard<std::mutex> g(mu_);
  // An index out of range yields a default session (conn 0, open_id 0) instead of failing.
  return index < sessions_.size() ? sessions_[index] : DataSession{};
}

size_t DataServer::session_count() const {
  std::lock_guard<std::mutex> g(mu_);
  return sessions_.size();
}

bool DataServer::wait_complete(size_t n, int timeout_ms) {
  std::unique_lock<std::mutex> g(mu_);
  // Only opened sessions count. A session whose opening announced no size (an export, announced 0)
  // counts as soon as it opens, since 0 >= 0.
  return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] {
    size_t k = 0;
    for (auto& s : sessions_)
      if (s.open_id && s.received >= s.announced) ++k;
    return k >= n;
  });
}

bool DataServer::wait_sessions(size_t n, int timeout_ms) {
  std::unique_lock<std::mutex> g(mu_);
  return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return sessions_.size() >= n; });
}

size_t DataServer::count_id(uint16_t id) const {
  std::lock_guard<std::mutex> g(mu_);
  size_t n = 0;
  for (auto& m : msgs_)
    if (m.id == id) ++n;
  return n;
}

bool DataServer::wait_id(uint16_t id, size_t n, int timeout_ms) {
  std::unique_lock<std::mutex> g(mu_);
  return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] {
    size_t k = 0;
    for (auto& m : msgs_)
      if (m.id == id) ++k;
    return k >= n;
  });
}

void DataServer::send_status(const std::string& local, uint32_t value) {
  std::lock_guard<std::mutex> g(mu_);
  for (const DataSession& s : sessions_) {
    // Only open upload sessions at that address get the status. Export sessions (0x0300) and
    // sessions not yet opened are skipped; the reply id is open_id + 2, that is 0x0102 or 0x0802.
    if (s.closed || s.local != local || (s.open_id != 0x0100 && s.open_id != 0x0800)) continue;
    send_locked(s.conn, data_msg(uint16_t(s.open_id + 2), 1, 0, ++out_seq_, be32s(value)));
    if (value == 100) after_done(s.conn);
  }
}

// Linear search. The pointer it returns stays valid only until on_accept appends to sessions_.
DataSession* DataServer::find(int cid) {
  for (auto& s : sessions_)
    if (s.conn == cid) return &s;
  return nullptr;
}

void DataServer::on_accept(int cid) {
  DataSession s;
  s.conn = cid;
  s.local = local_address_locked(cid);
  sessions_.push_back(s);
}

void DataServer::on_closed(int cid) {
  if (DataSession* s = find(cid)) s->closed = true;
}

void DataServer::on_data(int cid, std::string& buf) {
  // Messages are taken from `at` on and the buffer is cut once at the end:
  // cutting it after every chunk moves what follows again and again.
  size_t at = 0;
  struct Consume {
    std::string& buf;
    size_t& at;
    ~Consume() { buf.erase(0, std::min(at, buf.size())); }
  } consume{buf, at};
  // The length sits in the 4-byte prefix, so fewer than 4 bytes waits for more. A whole frame is 4
  // + len bytes: 16 when the body is empty.
  while (buf.size() - at >= 4) {
    const char* p = buf.data() + at;
    size_t len = get_be16(p + 2);
    // Setting `at` to the end makes Consume drop the whole buffer, so nothing after the bad frame
    // is parsed.
    if (len < 12 || len > kMaxLen) {
      at = buf.size();
      close_locked(cid);
      return;
    }
    if (buf.size() - at < 4 + len) return;
    DataMsgRecord m;
    m.conn = cid;
    m.head.assign(p, 16);
    m.id = get_be16(p + 4);
    m.flag = uint8_t(p[6]);
    m.reserved = uint8_t(p[7]);
    m.seq = get_be32(p + 8);
    m.body_len = get_be32(p + 12);
    m.t_ms = sim_now_ms();
    size_t body = len - 12;
    // The body length in the header must match len - 12; a mismatch is treated like a bad length.
    if (m.body_len != body) {
      at = buf.size();
      close_locked(cid);
      return;
    }
    bool chunk = m.id == 0x0103 || m.id == 0x0803;
    if (chunk) {
      if (DataSession* s = find(cid)) {
        if (const std::string* want = script_.expect) {
          // The first test keeps `want->size() - s->received` from wrapping. A mismatch only
          // clears as_expected: received still advances and the session stays open.
          if (s->received > want->size() || body > want->size() - s->received ||
              memcmp(want->data() + s->received, p + 16, body) != 0)
            s->as_expected = false;
        } else {
          s->file.append(p + 16, body);
        }
        s->received += body;
        s->chunk_sizes.push_back(uint32_t(body));
        s->chunk_times.push_back(m.t_ms);
      }
    } else {
      m.body.assign(p + 16, body);
    }
    // The frame is consumed and recorded before handle runs, so a waiter woken by a reply already
    // finds it in msgs_.
    at += 4 + len;
    msgs_.push_back(m);
    handle(cid, m);
  }
}

void DataServer::handle(int cid, const DataMsgRecord& m) {
  DataSession* s = find(cid);
  if (!s) return;
  // Silence applies only after the opening request; keepalives before it are still answered.
  bool silent = s->open_id && script_.silent_after_accept;
  switch (m.id) {
    case 0x0000:
      ++s->keepalives;
      if (script_.answer_keepalive && !silent) send_locked(cid, data_msg(0, 0, 0, ++out_seq_, ""));
      return;
    case 0x0100:
    case 0x0800:
    case 0x0300: {
      s->open_id = m.id;
      s->open_body = m.body;
      // The file size sits at a fixed body offset: byte 1280 for 0x0100 and byte 1028 for 0x0800.
      // A shorter body leaves announced at 0.
      if (m.id == 0x0100 && m.body.size() >= 1284) s->announced = get_be32(m.body.data() + 1280);
      if (m.id == 0x0800 && m.body.size() >= 1032) s->announced = get_be32(m.body.data() + 1028);
      // Room for the announced file at once: growing a string of a megabyte
      // step by step costs hundreds of sessions a great deal.
      if (!script_.expect) s->file.reserve(std::min<size_t>(s->announced, kMaxReserve));
      using O = DataScript::Open;
      if (script_.open == O::Silence) return;
      if (script_.open == O::Close) {
        close_locked(cid, script_.open_delay_ms);
        return;
      }
      // Accept answers 0; Refuse answers refuse_code, which is 5 by default.
      uint32_t v = script_.open == O::Accept ? 0 : script_.refuse_code;
      if (m.id == 0x0300) {
        std::string body = be32s(v) + be32s(0) + be32s(0) + be32s(0) + be32s(0);
        send_locked(cid, data_msg(0x0301, 1, 0, ++out_seq_, body), script_.open_delay_ms);
        if (v == 0) send_export(cid);
      } else {
        std::string body = be32s(v);
        // resize pads or truncates the value. With 8 the body is v and four zero bytes; with 2 it
        // is only the value's top two bytes.
        body.resize(script_.accept_body_bytes, '\0');
        send_locked(cid, data_msg(uint16_t(m.id + 1), 1, 0, ++out_seq_, body), script_.open_delay_ms);
        if (script_.repeat_accept_after_ms >= 0)
          send_locked(cid, data_msg(uint16_t(m.id + 1), 1, 0, ++out_seq_, body),
                      script_.open_delay_ms + script_.repeat_accept_after_ms);
      }
      // With close_after_bytes 0 an accepted session closes 1 ms after the acceptance's delay, so
      // no chunk is awaited.
      if (v == 0 && script_.close_after_bytes == 0) close_locked(cid, script_.open_delay_ms + 1);
      return;
    }
    case 0x0103:
    case 0x0803:
      // No return follows, so the completion report below can still go out on the chunk that
      // triggered the close.
      if (script_.close_after_bytes > 0 && int64_t(s->received) >= script_.close_after_bytes)
        close_locked(cid);
      if (script_.report_on_complete && !s->completion_reported && s->announced &&
          s->received >= s->announced) {
        s->completion_reported = true;
        send_locked(cid, data_msg(uint16_t(m.id - 1), 1, 0, ++out_seq_, be32s(100)));
        after_done(cid);
      }
      return;
    case 0x0102:
    case 0x0802: {
      ++s->status_requests;
      if (!script_.answer_status || silent) return;
      // 64-bit arithmetic keeps received * 100 from overflowing: 512000 of 1024000 gives 50. An
      // announced size of 0 gives 0.
      uint32_t pct = s->announced ? uint32_t(uint64_t(s->received) * 100 / s->announced) : 0;
      if (script_.status_value >= 0) pct = uint32_t(script_.status_value);
      send_locked(cid, data_msg(m.id, 1, 0, ++out_seq_, be32s(pct)));
      if (pct == 100) after_done(cid);
      return;
    }
    default:
      return;
  }
}

// Sends the item as numbered packets of export_packet bytes. Each has a 12-byte head: number, kind
// byte, end flag 0, two zero bytes, then the data length. A 130000-byte item with packets of 60000
// goes out as 60000, 60000 and 10000 bytes numbered 1, 2, 3; with export_gap_after 0 they are
// numbered 1, 3, 4. An empty item sends only the end packet.
void DataServer::send_export(int cid) {
  const DataScript& sc = script_;
  auto own = export_files_.find(local_address_locked(cid));
  const std::string& file = own != export_files_.end() ? own->second : sc.export_file;
  std::string item = sc.export_raw ? file
                                    : be32s(sc.export_magic) +
                                          be32s(sc.export_size_field >= 0 ? uint32_t(sc.export_size_field)
                                                                          : uint32_t(file.size())) +
                                          file;
  uint32_t no = sc.export_first_no;
  size_t pos = 0;
  int index = 0;
  while (pos < item.size()) {
    size_t n = std::min(sc.export_packet, item.size() - pos);
    std::string body = be32s(no);
    body.push_back(char(sc.export_kind));
    body.push_back(0);
    body.push_back(0);
    body.push_back(0);
    body += be32s(uint32_t(n));
    body += item.substr(pos, n);
    send_locked(cid, data_msg(0x0303, 0, 0, ++out_seq_, body), sc.open_delay_ms);
    pos += n;
    no += (index == sc.export_gap_after) ? 2 : 1;
    ++index;
    if (index == sc.export_close_after_packets) {
      close_locked(cid, sc.open_delay_ms);
      return;
    }
  }
  // The end packet takes the next number and carries end flag 1 and length 0.
  if (sc.export_end) {
    std::string body = be32s(no);
    body.push_back(char(sc.export_kind));
    body.push_back(1);
    body.push_back(0);
    body.push_back(0);
    body += be32s(0);
    send_locked(cid, data_msg(0x0303, 0, 0, ++out_seq_, body), sc.open_delay_ms);
  }
}

// Port 0 lets the kernel choose a port, which getsockname then reads back. Any failed step returns
// with ok_ false.
BlackholeListener::BlackholeListener() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_fd_, 0) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return;
  port_ = ntohs(a.sin_port);
  // Fill the accept queue: connect until a connect stays pending.
  for (int i = 0; i < 8; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    fillers_.push_back(fd);
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (r != 0 && errno != EINPROGRESS) return;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 300) == 0) {
      ok_ = true;  // this one hangs: the queue is full
      return;
    }
  }
}

// The filler sockets stay open for the object's whole life, which keeps the accept queue full.
BlackholeListener::~BlackholeListener() {
  for (int fd : fillers_) ::close(fd);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

}  // namespace sim
