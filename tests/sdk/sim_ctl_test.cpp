// The simulated device's control server as the suites rely on it, seen from
// a plain socket: in in-order mode a held answer holds the answers after
// it, while keepalives are still answered at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "sim/ctl_server.h"
#include "sim/ctl_wire.h"

namespace {

// Only catches a hang: every answer awaited here is due at once.
constexpr int kHangMs = 30000;

class Client {
 public:
  explicit Client(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  bool request(uint32_t seq, const std::string& name) {
    const std::string frame = sim::ctl_frame(seq, sim::ctl_message(name, false, 0, "sess-1", 0, ""));
    return ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size());
  }

  // The next answer's sequence number and name; false when none came
  // within the hang bound or the connection ended.
  bool answer(uint32_t* seq, std::string* name) {
    std::string head, xml;
    if (!read_exact(sim::kCtlHeader, &head)) return false;
    if (sim::get_be32(head.data()) != sim::kCtlMagic) return false;
    if (!read_exact(sim::get_be32(head.data() + 8), &xml)) return false;
    *seq = sim::get_be32(head.data() + 4);
    const sim::CtlParsed msg = sim::ctl_parse(xml.substr(0, xml.find('\0')));
    *name = msg.type == "RES" ? msg.name : "not an answer: " + msg.type;
    return true;
  }

 private:
  bool read_exact(size_t n, std::string* out) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    out->clear();
    while (out->size() < n) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      const int r = ::poll(&p, 1, int(left));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      char buf[4096];
      const ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out->size()), 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out->append(buf, size_t(got));
    }
    return true;
  }

  int fd_ = -1;
};

constexpr const char* kKeepalive = "POST_NET_DEV_MSG_KEEPALIVE";
constexpr const char* kHeldGet = "GET_NET_DEV_PARAM_TIME";
constexpr const char* kLaterGet = "GET_NET_DEV_PARAM_VERSION";

// A device that handles one request at a time keeps the session alive while
// an answer is held: each keepalive is answered at once, and the answers
// queued behind the held one still wait for it and then follow it in order.
TEST(NetSimCtl, InOrderModeAnswersKeepalivesAtOnceAndKeepsTheOtherAnswersInOrder) {
  sim::CtlServer dev;
  ASSERT_TRUE(dev.start());
  dev.set_in_order(true);
  sim::CtlScript held;
  held.hold = true;
  held.count = 1;
  dev.script(kHeldGet, held);
  Client c(dev.port());
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c.request(1, kHeldGet));
  ASSERT_TRUE(c.request(2, kKeepalive));
  ASSERT_TRUE(c.request(3, kLaterGet));
  ASSERT_TRUE(c.request(4, kKeepalive));

  // Both keepalive answers come while the first answer is held; the answer
  // to request 3, queued before the second keepalive, has not overtaken the
  // held one.
  uint32_t seq = 0;
  std::string name;
  ASSERT_TRUE(c.answer(&seq, &name)) << "no keepalive answer while an answer is held";
  EXPECT_EQ(seq, 2u);
  EXPECT_EQ(name, kKeepalive);
  ASSERT_TRUE(c.answer(&seq, &name));
  EXPECT_EQ(seq, 4u);
  EXPECT_EQ(name, kKeepalive);

  dev.release_held();
  ASSERT_TRUE(c.answer(&seq, &name));
  EXPECT_EQ(seq, 1u);
  EXPECT_EQ(name, kHeldGet);
  ASSERT_TRUE(c.answer(&seq, &name));
  EXPECT_EQ(seq, 3u);
  EXPECT_EQ(name, kLaterGet);
}

}  // namespace
