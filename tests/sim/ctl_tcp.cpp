/*
 * One loop thread owns the sockets. Each round it moves due pending_ entries into their
 * connection's out buffer and writes them. It then polls the wake pipe, the listener and every
 * connection, accepts new connections and appends received bytes to each in buffer for on_data.
 * Other threads only queue sends under mu_ through queue_locked, and wake() makes the poll return
 * early. mu_ is released only around poll, so the virtual handlers run with it held and may queue
 * sends.
 */
#include "sim/ctl_tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace sim {

uint64_t sim_now_ms() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

CtlTcpServer::CtlTcpServer() = default;

CtlTcpServer::~CtlTcpServer() { stop(); }

bool CtlTcpServer::start() { return start("127.0.0.1", 0); }

// getsockname after bind reads back the port the kernel picked when port is 0.
bool CtlTcpServer::start(const std::string& ipv4, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (::inet_pton(AF_INET, ipv4.c_str(), &a.sin_addr) != 1) return false;
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return false;
  int one = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  socklen_t len = sizeof a;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listen_fd_, 1024) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  port_ = ntohs(a.sin_port);
  int p[2];
  if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wake_rd_ = p[0];
  wake_wr_ = p[1];
  running_ = true;
  th_ = std::thread([this] { run(); });
  return true;
}

void CtlTcpServer::stop() {
  // exchange lets only the first caller wake and join the thread. A later call, such as the base
  // destructor after a derived one, finds every descriptor at -1 and only clears empty containers.
  if (running_.exchange(false)) {
    wake();
    th_.join();
  }
  std::lock_guard<std::mutex> g(mu_);
  for (auto& [id, c] : conns_) ::close(c.fd);
  conns_.clear();
  pending_.clear();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (wake_rd_ >= 0) ::close(wake_rd_);
  if (wake_wr_ >= 0) ::close(wake_wr_);
  listen_fd_ = wake_rd_ = wake_wr_ = -1;
}

// On a full pipe, write fails with EAGAIN and the failure is ignored; the pipe is already
// readable, so poll returns anyway.
void CtlTcpServer::wake() {
  if (wake_wr_ >= 0) {
    char x = 'x';
    ssize_t r = ::write(wake_wr_, &x, 1);
    (void)r;
  }
}

int CtlTcpServer::open_connections() const {
  std::lock_guard<std::mutex> g(mu_);
  return int(conns_.size());
}

int CtlTcpServer::accepted_total() const {
  std::lock_guard<std::mutex> g(mu_);
  return accepted_;
}

void CtlTcpServer::close_all() {
  std::lock_guard<std::mutex> g(mu_);
  for (int id : open_ids_locked()) close_locked(id);
}

void CtlTcpServer::close_address(const std::string& local, int delay_ms) {
  std::lock_guard<std::mutex> g(mu_);
  // close_locked only appends to pending_, so iterating conns_ here is not disturbed. The close
  // happens delay_ms later for connections still open then.
  for (auto& [id, c] : conns_)
    if (c.local == local) close_locked(id, delay_ms);
}

void CtlTcpServer::send_raw_all(const std::string& bytes) {
  std::lock_guard<std::mutex> g(mu_);
  for (int id : open_ids_locked()) send_locked(id, bytes);
}

std::string CtlTcpServer::local_address_locked(int cid) const {
  auto it = conns_.find(cid);
  return it == conns_.end() ? std::string() : it->second.local;
}

std::vector<int> CtlTcpServer::open_ids_locked() const {
  std::vector<int> v;
  for (auto& [id, c] : conns_) v.push_back(id);
  return v;
}

void CtlTcpServer::set_in_order(bool on) {
  std::lock_guard<std::mutex> g(mu_);
  in_order_ = on;
}

namespace {
// The due time of a held send: never, until release_held().
constexpr uint64_t kHeldDue = UINT64_MAX;
}  // namespace

// Resetting last_due as well stops later in-order sends from staying pinned behind the never-due
// value.
void CtlTcpServer::release_held() {
  std::lock_guard<std::mutex> g(mu_);
  const uint64_t now = sim_now_ms();
  for (auto& p : pending_)
    if (p.due == kHeldDue) p.due = now;
  for (auto& [id, c] : conns_)
    if (c.last_due == kHeldDue) c.last_due = now;
  wake();
}

void CtlTcpServer::send_locked(int cid, std::string bytes, int delay_ms, bool close_after, bool held) {
  queue_locked(cid, std::move(bytes), delay_ms, close_after, held, true);
}

void CtlTcpServer::send_unordered_locked(int cid, std::string bytes, int delay_ms, bool held) {
  queue_locked(cid, std::move(bytes), delay_ms, false, held, false);
}

void CtlTcpServer::queue_locked(int cid, std::string bytes, int delay_ms, bool close_after, bool held, bool ordered) {
  // Negative delays count as zero.
  uint64_t due = held ? kHeldDue : sim_now_ms() + uint64_t(std::max(delay_ms, 0));
  auto it = conns_.find(cid);
  if (ordered && it != conns_.end()) {
    // Equal due times keep their queued order (the sort is stable).
    if (in_order_) due = std::max(due, it->second.last_due);
    it->second.last_due = due;
  }
  // A send for an unknown cid is still queued; run discards it when it comes due.
  pending_.push_back({due, cid, std::move(bytes), close_after});
  wake();
}

// An empty send flagged close. flush drops the connection only once out is empty, so every earlier
// byte is written first.
void CtlTcpServer::close_locked(int cid, int delay_ms) { send_locked(cid, std::string(), delay_ms, true); }

// Writes as much as the socket takes, and EAGAIN leaves the rest for a later POLLOUT. MSG_NOSIGNAL
// turns a write to a closed peer into an error instead of SIGPIPE. Any error or zero-byte write
// drops the connection, after which c is no longer valid.
void CtlTcpServer::flush(int cid, Conn& c) {
  while (!c.out.empty()) {
    ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      c.out.erase(0, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    drop(cid);
    return;
  }
  if (c.close_after_out) drop(cid);
}

void CtlTcpServer::drop(int cid) {
  auto it = conns_.find(cid);
  if (it == conns_.end()) return;
  ::close(it->second.fd);
  conns_.erase(it);
  // on_closed runs with mu_ held, after the entry has been erased.
  on_closed(cid);
}

void CtlTcpServer::run() {
  std::vector<pollfd> fds;
  std::vector<int> ids;
  char buf[65536];
  while (running_) {
    int timeout = 200;
    {
      std::unique_lock<std::mutex> g(mu_);
      // Deliver due sends in order.
      uint64_t now = sim_now_ms();
      std::stable_sort(pending_.begin(), pending_.end(),
                       [](const Pending& a, const Pending& b) { return a.due < b.due; });
      size_t i = 0;
      for (; i < pending_.size() && pending_[i].due <= now; ++i) {
        auto it = conns_.find(pending_[i].cid);
        if (it == conns_.end()) continue;
        it->second.out += pending_[i].bytes;
        if (pending_[i].close) it->second.close_after_out = true;
        flush(pending_[i].cid, it->second);
      }
      pending_.erase(pending_.begin(), pending_.begin() + long(i));
      // The remaining front entry is due after now, so the timeout is positive. A held entry
      // (UINT64_MAX) caps it at 200 ms.
      if (!pending_.empty()) timeout = int(std::min<uint64_t>(200, pending_.front().due - now));
      fds.clear();
      ids.clear();
      fds.push_back({wake_rd_, POLLIN, 0});
      ids.push_back(0);
      fds.push_back({listen_fd_, POLLIN, 0});
      // Ids 0 and -1 mark the wake pipe and the listener. Connection ids start at 1, so they never
      // clash.
      ids.push_back(-1);
      for (auto& [id, c] : conns_) {
        short ev = POLLIN;
        if (!c.out.empty()) ev |= POLLOUT;
        fds.push_back({c.fd, ev, 0});
        ids.push_back(id);
      }
    }
    // mu_ is not held here, so other threads can queue sends while poll waits.
    int r = ::poll(fds.data(), fds.size(), timeout);
    if (r < 0 && errno != EINTR) break;
    std::unique_lock<std::mutex> g(mu_);
    for (size_t i = 0; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      if (ids[i] == 0) {
        while (::read(wake_rd_, buf, sizeof buf) > 0) {
        }
        continue;
      }
      if (ids[i] == -1) {
        // Accepts until accept4 fails, so a burst of connections is taken in one round.
        for (;;) {
          int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
          if (fd < 0) break;
          int one = 1;
          setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          int id = next_id_++;
          conns_[id].fd = fd;
          sockaddr_in local{};
          socklen_t local_len = sizeof local;
          char text[INET_ADDRSTRLEN] = {};
          if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) == 0 &&
              ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) != nullptr)
            conns_[id].local = text;
          ++accepted_;
          // The entry exists before on_accept, so the handler can queue a send or a close for it.
          on_accept(id);
        }
        continue;
      }
      int id = ids[i];
      auto it = conns_.find(id);
      if (it == conns_.end()) continue;
      if (fds[i].revents & POLLOUT) {
        flush(id, it->second);
        // flush may have dropped the connection, so the iterator is looked up again.
        it = conns_.find(id);
        if (it == conns_.end()) continue;
      }
      // POLLHUP and POLLERR also lead to recv, which then reports end of stream or the error, and
      // the connection is dropped.
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        for (;;) {
          ssize_t n = ::recv(it->second.fd, buf, sizeof buf, 0);
          if (n > 0) {
            it->second.in.append(buf, size_t(n));
            on_data(id, it->second.in);
            it = conns_.find(id);
            if (it == conns_.end()) break;
            continue;
          }
          if (n < 0 && errno == EINTR) continue;
          if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
          drop(id);
          break;
        }
      }
    }
    // Wakes wait_count callers after every round, whether or not a frame arrived.
    cv_.notify_all();
  }
}

}  // namespace sim
