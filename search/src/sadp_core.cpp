// The search library: request list, counter, duplicate-answer filter, the
// per-adapter transports and the receive and timer threads.
#include "search/vuri_zer.h"
#include "search/vuri_zer_test.h"

#include "compat/adapters.h"
#include "compat/sys.h"
#include "search/src/sadp_msg.h"
#include "search/src/sadp_pcap.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <poll.h>
#include <shared_mutex>
#include <sys/socket.h>
#include <unistd.h>

// Read at each context creation: 1 selects the alternate ether type, multicast group and port, and
// any other value selects the defaults.
int sadp_search_mode = 0;

// One outstanding request in the shared ReqList. The list holds one reference from creation, and a
// caller waiting in sadp_request_ex holds a second. deadline counts now_s() seconds. done, outcome
// and status are set together under mu by finish_req, which also wakes the waiter.
struct sadp_req_t {
  sadp_req_t* next = nullptr;
  sadp_req_t* prev = nullptr;
  std::atomic<int> ref{1};
  uint32_t deadline = 0;
  uint32_t req_no = 0;
  int kind = 0;  // 1 standing search, 2 one-shot
  std::mutex mu;
  std::condition_variable cv;
  int done = 0;
  uint32_t msg_id = 0;
  void* user = nullptr;
  sadp_cb_fn cb = nullptr;
  // How a one-shot request ended (under mu).
  int outcome = SADP_OUTCOME_TIMEOUT;
  int32_t status = 0;
};

namespace {

constexpr int kKindStanding = 1;
constexpr int kKindOneShot = 2;
constexpr int kMaxNics = 10;
constexpr int kOpenTries = 10;
// A standing search lasts a year of now_s() seconds before req_expire drops it.
constexpr uint32_t kStandingSeconds = 31536000;
constexpr uint32_t kQueryDevSeconds = 3;
constexpr unsigned kTimerPeriodMs = 1000;
// Used as bit flags: send_req and recv_thread test them with &, while ctx_create, nic_open and
// opr_nic_each compare them with ==.
constexpr int kTransportRaw = 1;
constexpr int kTransportUdp = 2;

// Reference-counted because both g_list and each context hold it. The sentinel head points to
// itself when the list is empty, and mu guards every link.
struct ReqList {
  std::atomic<int> ref{1};
  sadp_req_t head;  // sentinel of the circular list
  std::mutex mu;
  ReqList() { head.next = head.prev = &head; }
};

// Source of request numbers. req_create takes last+1 atomically, so with last at 1 the first
// request gets 2 and last becomes 2.
struct Counter {
  std::atomic<int> ref{1};
  std::atomic<uint32_t> last{1};
};

// One opened adapter. It has either a capture handle (cap_fd stays -1 when the handle cannot be
// polled) or a UDP multicast socket. id is written as the source id of every request sent on the
// adapter and is passed to the answer readers.
struct sadp_nic_t {
  pcap_t* cap = nullptr;
  int cap_fd = -1;
  int sock = -1;
  char ip[48] = {};
  char name[32] = {};
  char id[64] = {};
  std::mutex send_mu;  // sends from the caller's and the timer thread
};

// What one running start owns: the adapters, both threads, the wake-up pipe and the multicast
// group. cur_nic tells recv_func_pcap which adapter a capture dispatch belongs to, because the
// capture callback receives only the context.
struct sadp_ctx_t {
  ReqList* list = nullptr;
  Counter* counter = nullptr;
  pthread_t recv_thread{};
  pthread_t timer_thread{};
  bool recv_started = false;
  bool timer_started = false;
  std::atomic<int> run{0};
  int nic_count = 0;
  int cur_nic = 0;
  sadp_nic_t nics[kMaxNics];
  sockaddr_in group{};
  int transport = kTransportRaw;
  int mode = 0;
  int wake[2] = {-1, -1};  // wakes the receive loop at stop
  std::mutex timer_mu;
  std::condition_variable timer_cv;
};

// Process-wide state.
std::atomic<int> g_transport{kTransportRaw};
// Written only under g_api_mu, but read without it by use_running and the test read-outs.
std::atomic<bool> g_started{false};
std::mutex g_api_mu;  // start and stop
// Held shared by every call that uses the running context, exclusively
// while g_ctx changes: a stop waits for the calls under way, and no call finds
// a context that is being freed. A waiting request lets go of it before it
// waits.
std::shared_mutex g_use_mu;
ReqList* g_list = nullptr;
Counter* g_counter = nullptr;
sadp_ctx_t* g_ctx = nullptr;

// Duplicate-answer filter.
std::mutex g_dup_mu;
// -1 equals no 32-bit request number widened to 64 bits, so the first answer after dup_reset is
// never taken as a repeat.
int64_t g_dup_last_no = -1;
char g_dup_last_src[64] = {};

// Clock: whole seconds since the library's start, on the monotonic clock.
std::atomic<unsigned> g_scale{1};
// Set at static initialisation and again by set_time_scale; now_s counts from whichever of the two
// came last.
std::atomic<uint64_t> g_clock_start_ms{compat::monotonic_ms()};

// Test restriction of the adapter list.
std::mutex g_filter_mu;
// Empty means no restriction. opr_nic_each takes a copy under g_filter_mu before it walks the
// adapters.
std::vector<std::string> g_filter;

// Read once at static initialisation. Only the variable's presence matters: any value turns on the
// per-answer CU RSP lines.
bool g_debug = std::getenv("KESTRUNE_SEARCH_DEBUG") != nullptr;

// A hold on the running context for one call; owns no lock when the library
// is not running. A stop clears g_started first, so that calls made from then
// on take no hold and cannot keep it from its exclusive lock.
std::shared_lock<std::shared_mutex> use_running() {
  // Fast path without a lock; the empty shared_lock converts to false.
  if (!g_started.load()) return {};
  std::shared_lock<std::shared_mutex> use(g_use_mu);
  // Checked again once the hold is taken. A stop may have cleared the flag between the two loads,
  // and g_ctx may then already be null or about to become null. The hold is therefore dropped and
  // the caller sees false.
  if (!g_started.load()) use.unlock();
  return use;
}

// Scaled whole seconds. With scale 10, 2500 ms elapsed gives 2500*10/1000 = 25, so deadlines pass
// ten times faster. The cast keeps the low 32 bits.
uint32_t now_s() {
  uint64_t elapsed = compat::monotonic_ms() - g_clock_start_ms.load();
  return uint32_t(elapsed * g_scale.load() / 1000u);
}

// The timer's wait shrinks by the same scale but never goes below 1 ms. Scale 10 gives 100 ms;
// scale 5000 gives 0, which becomes 1.
unsigned timer_period_ms() {
  unsigned p = kTimerPeriodMs / g_scale.load();
  return p == 0 ? 1 : p;
}

// Deletes r on the last reference; the caller must not touch r afterwards.
void req_unref(sadp_req_t* r) {
  if (r->ref.fetch_sub(1) == 1) delete r;
}

// Accepts null.
void list_unref(ReqList* l) {
  if (l != nullptr && l->ref.fetch_sub(1) == 1) delete l;
}

void counter_unref(Counter* c) {
  if (c != nullptr && c->ref.fetch_sub(1) == 1) delete c;
}

// The caller holds the list's mu. r keeps its references, and the caller decides which of them to
// drop.
void unlink_req(sadp_req_t* r) {
  r->prev->next = r->next;
  r->next->prev = r->prev;
  // Poisoned: a use after unlinking faults at an address that tells why.
  r->next = reinterpret_cast<sadp_req_t*>(0x100100);
  r->prev = reinterpret_cast<sadp_req_t*>(0x200200);
}

// All three fields are written under r->mu, so a waiter whose predicate reads done under the same
// lock sees outcome and status together with it.
void finish_req(sadp_req_t* r, int outcome, int32_t status) {
  std::lock_guard<std::mutex> lock(r->mu);
  r->done = 1;
  r->outcome = outcome;
  r->status = status;
  r->cv.notify_all();
}

// Called at each context creation, so the first answer of a new start is not dropped as a repeat
// of the previous run's last answer.
void dup_reset() {
  std::lock_guard<std::mutex> lock(g_dup_mu);
  g_dup_last_no = -1;
  std::memset(g_dup_last_src, 0, sizeof(g_dup_last_src));
}

// True when the answer is not an immediate repetition of the previous one.
bool check_dup_rsp(uint32_t req_no, const char* src_id) {
  std::lock_guard<std::mutex> lock(g_dup_mu);
  bool dup = g_dup_last_no == int64_t(req_no) && std::strncmp(g_dup_last_src, src_id, 64) == 0;
  g_dup_last_no = req_no;
  std::strncpy(g_dup_last_src, src_id, 63);
  g_dup_last_src[63] = '\0';
  return !dup;
}

// ---------------------------------------------------------------- transports

int listen_mc(sadp_ctx_t* ctx, const char* ip) {
  uint16_t port = ntohs(ctx->group.sin_port);
  uint32_t addr = ntohl(ctx->group.sin_addr.s_addr);
  if (port < 1024 || (addr >> 28) != 0xE) {
    std::printf("%s error!: invalid port %d, addr %0#x\n", "__listen_mc", port, addr);
    return -1;
  }
  in_addr local{};
  // An address that does not parse falls back to INADDR_ANY, which leaves the outgoing interface
  // and the membership to the system.
  if (inet_pton(AF_INET, ip, &local) != 1) local.s_addr = htonl(INADDR_ANY);
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    std::printf("%s sock error!:%s\n", "__listen_mc", std::strerror(errno));
    return -1;
  }
  // Copies strerror's text before printing, since printf may change errno, then closes the socket.
  // Each setsockopt failure below returns -1 through this lambda.
  auto fail = [s](const char* line) {
    std::string err = std::strerror(errno);
    std::printf(line, err.c_str());
    std::printf("%s error!: %s\n", "__listen_mc", err.c_str());
    close(s);
    return -1;
  };
  int one = 1;
  if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0) return fail("error: setsockopt SO_REUSEADDR, (%s)\n");
  unsigned char ttl = 10;
  if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl)) != 0) return fail("error: setsockopt ttl, (%s)\n");
  // Asks for a 2 MiB receive buffer. The getsockopt that follows reads back what the kernel
  // actually granted, which may differ.
  int rcvbuf = 0x200000;
  if (setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof(rcvbuf)) != 0) return fail("error: setsockopt rcvbuf, (%s)\n");
  socklen_t len = sizeof(rcvbuf);
  if (getsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, &len) != 0) return fail("error: getsockopt rcvbuf, (%s)\n");
  std::printf("recv buf len %d\n", rcvbuf);
  // Requests leave on this adapter, whatever the routing table says.
  if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof(local)) != 0)
    return fail("error: setsockopt multicast if, (%s)\n");
  // Bound to the group's port on every local address. SO_REUSEADDR, set above, lets the sockets of
  // several adapters share that port.
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = ctx->group.sin_port;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(s, reinterpret_cast<sockaddr*>(&any), sizeof(any)) != 0) {
    std::printf("error: %s bind (%s)\n", "__listen_mc", std::strerror(errno));
    close(s);
    return -1;
  }
  // Joins the group on this adapter's own address, so each adapter's socket carries only its own
  // membership.
  ip_mreq mreq{};
  mreq.imr_multiaddr = ctx->group.sin_addr;
  mreq.imr_interface = local;
  if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof(mreq)) != 0) {
    std::printf("error: %s add mb group, (%s)\n", "__listen_mc", std::strerror(errno));
    close(s);
    return -1;
  }
  return s;
}

// The same value is used for the capture filter and for the link header of sent frames.
uint16_t ether_type(int mode) { return mode == 1 ? 0x8887 : 0x8888; }

// The capture device whose name is exactly the adapter's; empty if none.
std::string pcap_dev_name(const char* adapter) {
  auto& api = sadp::pcap_api();
  if (api.findalldevs == nullptr) return "";
  char errbuf[PCAP_ERRBUF_SIZE] = {};
  pcap_if_t* all = nullptr;
  if (api.findalldevs(&all, errbuf) == -1) {
    std::printf("Error in pcap_findalldevs: %s\n", errbuf);
    return "";
  }
  std::string found;
  for (pcap_if_t* d = all; d != nullptr; d = d->next) {
    if (d->name != nullptr && std::strcmp(d->name, adapter) == 0) {
      found = d->name;
      break;
    }
  }
  if (api.freealldevs != nullptr) api.freealldevs(all);
  return found;
}

// Opens the adapter with a 65536-byte snapshot, promiscuous mode off, a 100 ms read time-out, and
// a filter on the two bytes at offset 12. Every capture function is looked up at run time and may
// be absent; a missing one fails the open, or leaves *fd_out at -1.
pcap_t* listen_pcap(sadp_ctx_t* ctx, const char* adapter, int* fd_out) {
  auto& api = sadp::pcap_api();
  char filter[64];
  std::snprintf(filter, sizeof(filter), "ether[12:2]=0x%x", ether_type(ctx->mode));
  std::string dev = pcap_dev_name(adapter);
  if (dev.empty()) {
    std::printf("__pcap_dev_name, err, not find eth_name:%s\n", adapter);
    return nullptr;
  }
  if (api.open_live == nullptr) return nullptr;
  char errbuf[PCAP_ERRBUF_SIZE] = {};
  pcap_t* cap = api.open_live(dev.c_str(), 65536, 0, 100, errbuf);
  if (cap == nullptr) {
    std::printf("pcap_open_live, err:%s\n", errbuf);
    return nullptr;
  }
  auto fail = [&]() -> pcap_t* {
    if (api.close != nullptr) api.close(cap);
    return nullptr;
  };
  bpf_program prog{};
  if (api.compile == nullptr || api.compile(cap, &prog, filter, 0, 0xFFFFFFFFu) == -1) {
    std::printf("pcap_compile, filter:%s err:%s\n", filter, api.geterr != nullptr ? api.geterr(cap) : "");
    return fail();
  }
  int set = api.setfilter != nullptr ? api.setfilter(cap, &prog) : -1;
  // The compiled program is freed in both cases, before the result of setfilter is checked.
  if (api.freecode != nullptr) api.freecode(&prog);
  if (set == -1) {
    std::printf("pcap_setfilter filter:%s err:%s\n", filter, api.geterr != nullptr ? api.geterr(cap) : "");
    return fail();
  }
  *fd_out = -1;
  // -1 when the handle cannot be made non-blocking or gives no descriptor. A single such adapter
  // makes recv_thread fall back to blocking reads for all adapters.
  if (api.get_selectable_fd != nullptr && api.setnonblock != nullptr && api.setnonblock(cap, 1, errbuf) == 0)
    *fd_out = api.get_selectable_fd(cap);
  return cap;
}

void nic_close(sadp_nic_t& nic) {
  auto& api = sadp::pcap_api();
  if (nic.cap != nullptr && api.close != nullptr) {
    api.close(nic.cap);
  }
  nic.cap = nullptr;
  nic.cap_fd = -1;
  if (nic.sock >= 0) {
    close(nic.sock);
    nic.sock = -1;
  }
}

// Opens the entry at index nic_count; true when it was opened.
bool nic_open(sadp_ctx_t* ctx, const compat::Adapter& a) {
  // The slot at nic_count is filled first and is counted only if the open succeeds, so after a
  // failure the next adapter overwrites it. send_req reads six hex bytes back out of the id, after
  // its first '#'. Adding the index to the time gives adapters opened in the same second different
  // seeds.
  sadp_nic_t& nic = ctx->nics[ctx->nic_count];
  std::snprintf(nic.name, sizeof(nic.name), "%s", a.name.c_str());
  std::snprintf(nic.ip, sizeof(nic.ip), "%s", a.ipv4.c_str());
  std::srand(unsigned(std::time(nullptr)) + unsigned(ctx->nic_count) + 1u);
  int draw = std::rand() % 100;
  std::snprintf(nic.id, sizeof(nic.id), "#%s#%d#v%d", compat::format_mac(a.mac).c_str(), draw, 1);
  bool opened = false;
  // Up to ten tries. Each failure raises the group port by one, so a UDP open that fails at 23888
  // retries at 23889. The raised port stays in ctx->group and is used by later adapters and by
  // every send.
  for (int attempt = 0; attempt < kOpenTries && !opened; ++attempt) {
    if (ctx->transport == kTransportRaw) {
      if (sadp::pcap_api().lib == nullptr) {
        // No capture library: this adapter cannot carry raw frames at all.
        std::printf("pcap listen failed pcap %p\n", static_cast<void*>(nullptr));
        break;
      }
      nic.cap = listen_pcap(ctx, nic.name, &nic.cap_fd);
      if (nic.cap == nullptr) {
        std::printf("pcap listen failed pcap %p\n", static_cast<void*>(nic.cap));
      } else {
        opened = true;
      }
    } else {
      nic.sock = listen_mc(ctx, nic.ip);
      if (nic.sock < 0) {
        std::printf("mc listen failed %s\n", std::strerror(errno));
        nic.sock = -1;
      } else {
        opened = true;
      }
    }
    if (opened) {
      std::printf("err listen_open ret = %d\n", 0);
    } else {
      ctx->group.sin_port = htons(uint16_t(ntohs(ctx->group.sin_port) + 1));
    }
  }
  if (opened) ctx->nic_count++;
  return opened;
}

// Walks the adapters and opens each usable one; returns the count opened.
int opr_nic_each(sadp_ctx_t* ctx) {
  std::vector<compat::Adapter> adapters;
  if (compat::list_adapters(adapters) != 0) return 0;
  std::vector<std::string> filter;
  {
    std::lock_guard<std::mutex> lock(g_filter_mu);
    filter = g_filter;
  }
  for (const auto& a : adapters) {
    if (!filter.empty()) {
      bool keep = false;
      for (const auto& f : filter) keep = keep || f == a.name;
      if (!keep) continue;
    }
    if (a.loopback || !a.up) continue;
    if (ctx->transport == kTransportUdp && a.ipv4.empty()) continue;
    if (ctx->nic_count >= kMaxNics) {
      std::printf("too many adapters, %s left alone\n", a.name.c_str());
      continue;
    }
    nic_open(ctx, a);
  }
  return ctx->nic_count;
}

// Builds one request datagram and sends it on every opened adapter.
void send_req(sadp_ctx_t* ctx, uint32_t msg_id, uint32_t req_no, uint16_t type, const char* dst_id, const char* user,
              const char* password, const void* payload, uint32_t payload_len) {
  uint8_t buf[sadp::kBufferSize];
  sadp::Request r;
  r.dst_id = dst_id;
  r.msg_id = msg_id;
  r.req_no = req_no;
  r.type = type;
  r.port = ntohs(ctx->group.sin_port);
  r.user = user;
  r.password = password;
  r.payload = payload;
  r.payload_len = payload_len;
  bool raw = (ctx->transport & kTransportRaw) != 0;
  size_t off = raw ? sadp::kLinkHeaderSize : 0;
  uint16_t version = 0;
  size_t len = sadp::build_request(buf + off, sizeof(buf) - off, r, &version);
  // A zero length means build_request could not build the message; nothing is sent on any adapter.
  if (len == 0) return;
  std::printf("CU REQ: ID:0x%x, ver:%d\n", msg_id, version);
  if (raw) {
    std::memset(buf, 0xFF, 6);
    sadp::put_be16(buf + 12, ether_type(ctx->mode));
    buf[14] = buf[15] = 0;
  }
  uint8_t* dgram = buf + off;
  auto& api = sadp::pcap_api();
  for (int i = 0; i < ctx->nic_count; ++i) {
    sadp_nic_t& nic = ctx->nics[i];
    // Serialises sends on one adapter between the caller's thread and the timer thread's resends.
    // The buffer is local to each call.
    std::lock_guard<std::mutex> lock(nic.send_mu);
    // Each adapter's own id overwrites the source id in the shared buffer before that adapter's
    // send.
    sadp::put_text(dgram + sadp::kOffSrcId, sadp::kIdSize, nic.id);
    if (raw) {
      unsigned m[6] = {};
      const char* hash = std::strchr(nic.id, '#');
      // If the id has no '#' or the scan stops early, the missing MAC bytes stay 0.
      if (hash != nullptr) std::sscanf(hash + 1, "%02X:%02X:%02X:%02X:%02X:%02X", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
      for (int k = 0; k < 6; ++k) buf[6 + k] = uint8_t(m[k]);
      if (api.sendpacket == nullptr || nic.cap == nullptr) continue;
      if (api.sendpacket(nic.cap, buf, int(sadp::kLinkHeaderSize + len)) != 0)
        std::printf("SEND eth_name:%s, size:%d, [%s->%s] pcap send err\n", nic.name, int(payload_len), nic.id, dst_id);
    }
    if ((ctx->transport & kTransportUdp) != 0 && nic.sock >= 0) {
      ssize_t n = sendto(nic.sock, dgram, len, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&ctx->group),
                         sizeof(ctx->group));
      if (n <= 0)
        std::printf("SEND eth_name:%s, size:%d, [%s->%s] udp sock %d send err %s\n", nic.name, int(payload_len), nic.id,
                    dst_id, nic.sock, std::strerror(errno));
    }
  }
}

// ------------------------------------------------------------------ dispatch

enum DispatchResult { kNoRequest, kDelivered, kNotDelivered };

// Finds the request by number under the list's lock and takes a reference, so the record survives
// the callback, which runs without the lock. A one-shot request is unlinked at the first answer,
// so later answers with its number find nothing. The result is kNotDelivered when there is no
// callback or the answer is a repeat.
DispatchResult dispatch(sadp_ctx_t* ctx, const sadp::Header& h, uint8_t* payload, const char* src_id) {
  sadp_req_t* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(ctx->list->mu);
    for (sadp_req_t* r = ctx->list->head.next; r != &ctx->list->head; r = r->next) {
      if (r->req_no == h.req_no) {
        found = r;
        break;
      }
    }
    if (found == nullptr) return kNoRequest;
    // Unlinking under the lock means neither req_expire nor a second answer can also finish this
    // request.
    if (found->kind == kKindOneShot) unlink_req(found);
    found->ref.fetch_add(1);
  }
  DispatchResult result = kNotDelivered;
  if (found->cb != nullptr && check_dup_rsp(h.req_no, src_id)) {
    sadp_rsp_t rsp{};
    rsp.msg_id = h.msg_id;
    rsp.status = h.status;
    rsp.payload_len = h.payload_len;
    rsp.payload = payload;
    std::memcpy(rsp.src_id, src_id, 64);
    rsp.src_id[63] = '\0';
    // The callback receives the address of the stored user field, not the user pointer itself.
    found->cb(&found->user, &rsp);
    result = kDelivered;
  }
  if (found->kind == kKindOneShot) {
    // Status 0 counts as answered and any other status as refused; a waiter receives the raw
    // status as well.
    finish_req(found, h.status == 0 ? SADP_OUTCOME_ANSWERED : SADP_OUTCOME_REFUSED, h.status);
    req_unref(found);  // the list's reference
  }
  // Drops the reference taken above. For a one-shot request with no waiter, this deletes the
  // record.
  req_unref(found);
  return result;
}

void recv_func_mc(sadp_ctx_t* ctx, int index) {
  uint8_t buf[sadp::kBufferSize];
  sadp_nic_t& nic = ctx->nics[index];
  std::memset(buf, 0, sadp::kHeaderSize);
  sockaddr_in from{};
  socklen_t from_len = sizeof(from);
  ssize_t n = recvfrom(nic.sock, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &from_len);
  if (n < 1) {
    std::printf("%s recvfrom err (%s)\n", "__recv_func_mc", std::strerror(errno));
    return;
  }
  sadp::Answer a;
  // An answer the reader rejects, given this adapter's id, is dropped silently.
  if (!sadp::read_udp_answer(buf, size_t(n), nic.id, &a)) return;
  if (g_debug) {
    char addr[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, addr, sizeof(addr));
    std::printf("CU RSP: ID:0x%x, req_no %u, src_id %s, from %s:%u\n", a.h.msg_id, a.h.req_no, a.src_id, addr,
                unsigned(ntohs(from.sin_port)));
  }
  dispatch(ctx, a.h, a.payload, a.src_id);
}

// Capture callback. The context arrives through the user argument, and the adapter through
// ctx->cur_nic, which recv_thread sets just before each dispatch.
void recv_func_pcap(u_char* user, const pcap_pkthdr* hdr, const u_char* bytes) {
  uint8_t buf[sadp::kBufferSize];
  auto* ctx = reinterpret_cast<sadp_ctx_t*>(user);
  sadp_nic_t& nic = ctx->nics[ctx->cur_nic];
  sadp::Answer a;
  if (!sadp::read_raw_answer(bytes, hdr->caplen, nic.id, buf, sizeof(buf), &a)) return;
  if (g_debug)
    std::printf("CU RSP: ID:0x%x, req_no %u, src_id %s, from %02X:%02X:%02X:%02X:%02X:%02X\n", a.h.msg_id, a.h.req_no,
                a.src_id, bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11]);
  // Only capture answers are logged when not delivered. This includes repeats dropped by the
  // filter and requests without a callback.
  if (dispatch(ctx, a.h, a.payload, a.src_id) == kNotDelivered)
    std::printf("check Invalid src_id %s, req_no %d\n", a.src_id, int(a.h.req_no));
}

// Works in two ways. When every capture handle has a pollable descriptor, or the transport is UDP,
// one poll covers the wake pipe and all adapters. Otherwise the thread loops over blocking
// dispatches and sees run cleared only between them, each one bounded by the 100 ms read time-out.
void* recv_thread(void* arg) {
  auto* ctx = static_cast<sadp_ctx_t*>(arg);
  auto& api = sadp::pcap_api();
  // Without a dispatch function, capture handles are never read.
  bool raw = (ctx->transport & kTransportRaw) != 0 && api.dispatch != nullptr;
  bool udp = (ctx->transport & kTransportUdp) != 0;
  bool selectable = true;
  // One handle without a descriptor switches the whole loop to blocking reads.
  for (int i = 0; i < ctx->nic_count; ++i)
    if (raw && ctx->nics[i].cap != nullptr && ctx->nics[i].cap_fd < 0) selectable = false;
  // One wait over the wake-up pipe and every adapter's descriptor. poll, not
  // select: descriptors of a busy process may lie above FD_SETSIZE.
  pollfd fds[kMaxNics + 1];
  int owner[kMaxNics + 1];
  nfds_t nfds = 0;
  fds[nfds] = {ctx->wake[0], POLLIN, 0};
  owner[nfds++] = -1;
  for (int i = 0; i < ctx->nic_count; ++i) {
    int fd = -1;
    if (udp) fd = ctx->nics[i].sock;
    if (raw && selectable) fd = ctx->nics[i].cap_fd;
    if (fd >= 0) {
      fds[nfds] = {fd, POLLIN, 0};
      owner[nfds++] = i;
    }
  }
  while (ctx->run.load()) {
    if (raw && !selectable) {
      // Blocking reads, each bounded by the capture handle's read time-out.
      for (int i = 0; i < ctx->nic_count && ctx->run.load(); ++i) {
        if (ctx->nics[i].cap == nullptr) continue;
        ctx->cur_nic = i;
        api.dispatch(ctx->nics[i].cap, 0, recv_func_pcap, reinterpret_cast<u_char*>(ctx));
      }
      continue;
    }
    for (nfds_t k = 0; k < nfds; ++k) fds[k].revents = 0;
    // The wait is 100 ms for capture and 1 s for UDP. In both cases the wake pipe ends the wait
    // early at a stop.
    int n = poll(fds, nfds, raw ? 100 : 1000);
    if (n <= 0) continue;
    // Any event on the pipe, readable or hang-up, ends the thread; the byte is never read.
    if (fds[0].revents != 0) break;
    for (nfds_t k = 1; k < nfds; ++k) {
      if ((fds[k].revents & POLLIN) == 0) continue;
      int i = owner[k];
      sadp_nic_t& nic = ctx->nics[i];
      if (raw && nic.cap != nullptr) {
        ctx->cur_nic = i;
        api.dispatch(nic.cap, 0, recv_func_pcap, reinterpret_cast<u_char*>(ctx));
      }
      if (udp && nic.sock >= 0) recv_func_mc(ctx, i);
    }
  }
  return nullptr;
}

// On every tick, each listed request for the device-info message is sent again to all devices
// under its own number, with the list's lock held.
void req_resend(sadp_ctx_t* ctx) {
  std::lock_guard<std::mutex> lock(ctx->list->mu);
  for (sadp_req_t* r = ctx->list->head.next; r != &ctx->list->head; r = r->next) {
    if (r->msg_id == SADP_MSG_ID_DEV_INFO)
      send_req(ctx, r->msg_id, r->req_no, sadp::kTypeQuery, SADP_DST_ALL_DEVICE, nullptr, nullptr, nullptr, 0);
  }
}

// Saves next before unlinking, because unlink_req overwrites r's links. The test is strictly
// below: created at second 10 with interval 3, the deadline is 13, and the request goes on the
// first tick that reads 14. The callback runs with the list's lock held and receives status 1 with
// no payload.
void req_expire(sadp_ctx_t* ctx) {
  std::lock_guard<std::mutex> lock(ctx->list->mu);
  uint32_t now = now_s();
  sadp_req_t* r = ctx->list->head.next;
  while (r != &ctx->list->head) {
    sadp_req_t* next = r->next;
    if (r->deadline < now) {
      unlink_req(r);
      if (r->cb != nullptr) {
        sadp_rsp_t rsp{};
        rsp.msg_id = r->msg_id;
        rsp.status = 1;
        r->cb(&r->user, &rsp);
      }
      finish_req(r, SADP_OUTCOME_TIMEOUT, 1);
      req_unref(r);
    }
    r = next;
  }
}

// Waits one period, or until the stop's notify, which ends the loop at once. On each tick, resends
// happen before expiry.
void* timer_thread(void* arg) {
  auto* ctx = static_cast<sadp_ctx_t*>(arg);
  while (ctx->run.load()) {
    {
      std::unique_lock<std::mutex> lock(ctx->timer_mu);
      ctx->timer_cv.wait_for(lock, std::chrono::milliseconds(timer_period_ms()), [ctx] { return !ctx->run.load(); });
    }
    if (!ctx->run.load()) break;
    req_resend(ctx);
    req_expire(ctx);
  }
  return nullptr;
}

// ------------------------------------------------------------------ context

void ctx_free(sadp_ctx_t* ctx) {
  for (int i = 0; i < ctx->nic_count; ++i) nic_close(ctx->nics[i]);
  sadp::pcap_release();  // bound again by the next sadp_pcap_load
  for (int fd : ctx->wake)
    if (fd >= 0) close(fd);
  delete ctx;
}

// Clears run, then wakes both threads: a byte on the pipe for the receive poll, and a notify for
// the timer wait. The notify is sent under timer_mu, so it cannot slip between the timer's check
// of run and its wait. Only threads that started are joined.
void ctx_stop_threads(sadp_ctx_t* ctx) {
  ctx->run.store(0);
  if (ctx->wake[1] >= 0) {
    char b = 1;
    ssize_t ignored = write(ctx->wake[1], &b, 1);
    (void)ignored;
  }
  {
    std::lock_guard<std::mutex> lock(ctx->timer_mu);
    ctx->timer_cv.notify_all();
  }
  if (ctx->recv_started) pthread_join(ctx->recv_thread, nullptr);
  if (ctx->timer_started) pthread_join(ctx->timer_thread, nullptr);
  ctx->recv_started = ctx->timer_started = false;
}

// Returns the context, or null; *no_adapter tells why it failed.
sadp_ctx_t* ctx_create(int transport, bool* no_adapter) {
  *no_adapter = false;
  auto* ctx = new (std::nothrow) sadp_ctx_t();
  if (ctx == nullptr) return nullptr;
  dup_reset();
  ctx->transport = transport;
  ctx->mode = sadp_search_mode == 1 ? 1 : 0;
  ctx->group.sin_family = AF_INET;
  if (transport == kTransportUdp) {
    ctx->group.sin_port = htons(ctx->mode == 1 ? 23887 : 23888);
    inet_pton(AF_INET, ctx->mode == 1 ? "238.88.88.87" : "238.88.88.88", &ctx->group.sin_addr);
  }
  if (pipe2(ctx->wake, O_CLOEXEC) != 0) {
    ctx->wake[0] = ctx->wake[1] = -1;
    ctx_free(ctx);
    return nullptr;
  }
  if (opr_nic_each(ctx) == 0) {
    std::printf("opr_nic_each failed\n");
    *no_adapter = true;
    ctx_free(ctx);
    return nullptr;
  }
  // The context takes its own references on the global list and counter only once adapters are
  // open. The failure path below drops them again.
  ctx->list = g_list;
  g_list->ref.fetch_add(1);
  ctx->counter = g_counter;
  g_counter->ref.fetch_add(1);
  ctx->run.store(1);
  if (pthread_create(&ctx->recv_thread, nullptr, recv_thread, ctx) != 0) {
    std::printf("thread recv create failed\n");
  } else {
    ctx->recv_started = true;
    if (pthread_create(&ctx->timer_thread, nullptr, timer_thread, ctx) != 0) {
      std::printf("thread timer create failed\n");
    } else {
      ctx->timer_started = true;
      return ctx;
    }
  }
  // Stops whichever thread did start before freeing anything.
  ctx_stop_threads(ctx);
  list_unref(ctx->list);
  counter_unref(ctx->counter);
  ctx_free(ctx);
  return nullptr;
}

// Creates a request and appends it to the list; *req_no receives its number
// (the record itself may be gone once it has been sent, unless held).
sadp_req_t* req_create(uint32_t msg_id, int kind, uint32_t interval, const sadp_cb_t* cb, bool waiter,
                       uint32_t* req_no) {
  sadp_ctx_t* ctx = g_ctx;
  auto* r = new (std::nothrow) sadp_req_t();
  if (r == nullptr) return nullptr;
  r->msg_id = msg_id;
  r->kind = kind;
  r->deadline = now_s() + interval;
  r->req_no = ctx->counter->last.fetch_add(1) + 1;
  if (cb != nullptr) {
    r->user = cb->user;
    r->cb = cb->cb;
  }
  if (waiter) r->ref.fetch_add(1);
  *req_no = r->req_no;
  std::lock_guard<std::mutex> lock(ctx->list->mu);
  sadp_req_t* head = &ctx->list->head;
  r->prev = head->prev;
  r->next = head;
  head->prev->next = r;
  head->prev = r;
  return r;
}

// The limits are chosen by the transport bit.
size_t payload_limit(int transport) {
  return (transport & kTransportRaw) != 0 ? sadp::kMaxPayloadRaw : sadp::kMaxPayloadUdp;
}

}  // namespace

// ------------------------------------------------------------------ interface

extern "C" {

// Always returns 0. A failed bind only makes the next start use UDP multicast; a running context
// keeps its transport.
int sadp_pcap_load(void) {
  if (!sadp::pcap_bind()) {
    g_transport.store(kTransportUdp);
    return 0;
  }
  g_transport.store(kTransportRaw);
  return 0;
}

// Serialised with uninit by g_api_mu, and does nothing when already running. Creates a new global
// list and counter for each start. If raw capture opened no adapter, it retries once with UDP and
// keeps UDP for later starts; on failure it undoes everything it created.
int sadp_cu_init(void) {
  std::lock_guard<std::mutex> lock(g_api_mu);
  if (g_started.load()) return 0;
  std::printf("****************************************\n");
  std::printf("* lib : %s\n", SADP_LIB_NAME);
  std::printf("* ver : %s\n", SADP_LIB_VERSION);
  std::printf("* date: %s %s\n", __DATE__, __TIME__);
  std::printf("****************************************\n");
  compat::socket_startup();
  g_list = new ReqList();
  g_counter = new Counter();
  bool no_adapter = false;
  sadp_ctx_t* ctx = ctx_create(g_transport.load(), &no_adapter);
  if (ctx == nullptr && no_adapter && g_transport.load() == kTransportRaw) {
    std::printf("raw capture opened no adapter, search falls back to UDP multicast\n");
    g_transport.store(kTransportUdp);
    ctx = ctx_create(kTransportUdp, &no_adapter);
  }
  if (ctx == nullptr) {
    std::printf("%s error!\n", "sadp_cu_init");
    list_unref(g_list);
    counter_unref(g_counter);
    g_list = nullptr;
    g_counter = nullptr;
    compat::socket_cleanup();
    std::fflush(stdout);
    return -1;
  }
  {
    // g_ctx and g_started change together under the exclusive lock, so a call that sees the flag
    // and takes its hold also sees the context.
    std::unique_lock<std::shared_mutex> use(g_use_mu);
    g_ctx = ctx;
    g_started.store(true);
  }
  std::printf("%s success!\n", "sadp_cu_init");
  std::fflush(stdout);
  return 0;
}

int sadp_cu_uninit(void) {
  std::lock_guard<std::mutex> lock(g_api_mu);
  if (!g_started.load()) return 0;
  g_started.store(false);
  sadp_ctx_t* ctx = nullptr;
  {
    // Once this is held no call uses the context: those under way have ended.
    std::unique_lock<std::shared_mutex> use(g_use_mu);
    ctx = g_ctx;
    g_ctx = nullptr;
  }
  // Threads are joined before the list is drained, so no dispatch or expiry runs alongside the
  // loop below.
  ctx_stop_threads(ctx);
  {
    std::lock_guard<std::mutex> list_lock(ctx->list->mu);
    sadp_req_t* head = &ctx->list->head;
    // Each remaining request is finished as stopped without a callback and loses the list's
    // reference. A waiter keeps its own reference until it returns.
    while (head->next != head) {
      sadp_req_t* r = head->next;
      unlink_req(r);
      // A caller still waiting in sadp_request returns now.
      finish_req(r, SADP_OUTCOME_STOPPED, 0);
      req_unref(r);
    }
  }
  // The context's references go first, then the globals'; the last of these deletes the already
  // emptied list.
  counter_unref(ctx->counter);
  list_unref(ctx->list);
  ctx_free(ctx);
  list_unref(g_list);
  counter_unref(g_counter);
  g_list = nullptr;
  g_counter = nullptr;
  compat::socket_cleanup();
  std::fflush(stdout);
  return 0;
}

// The returned record is the handle for sadp_query_close. The list holds its only reference, and a
// stop or close frees it.
sadp_req_t* sadp_query(uint32_t msg_id, const sadp_cb_t* cb) {
  auto use = use_running();
  if (!use) return nullptr;
  uint32_t req_no = 0;
  sadp_req_t* r = req_create(msg_id, kKindStanding, kStandingSeconds, cb, false, &req_no);
  if (r == nullptr) return nullptr;
  send_req(g_ctx, msg_id, req_no, sadp::kTypeQuery, SADP_DST_ALL_DEVICE, nullptr, nullptr, nullptr, 0);
  return r;
}

// The handle is only compared against listed records, never dereferenced, unless it is found. The
// list's reference is dropped outside the lock; a dispatch already under way keeps the record
// alive through its own reference until its callback returns.
int sadp_query_close(sadp_req_t* req) {
  auto use = use_running();
  if (req == nullptr || !use) return -1;
  sadp_ctx_t* ctx = g_ctx;
  {
    std::lock_guard<std::mutex> lock(ctx->list->mu);
    // Only a request that is still in the list is closed: a handle closed
    // twice, or one the library already dropped, is left alone.
    bool present = false;
    for (sadp_req_t* r = ctx->list->head.next; r != &ctx->list->head && !present; r = r->next) present = r == req;
    if (!present) return -1;
    unlink_req(req);
  }
  req_unref(req);
  return 0;
}

// One-shot request with no waiter: its record goes with the first answer, or at expiry after about
// three seconds. Returns 0 once sent, not once answered.
int sadp_query_dev(const char* dst_id, uint32_t msg_id, const sadp_cb_t* cb) {
  auto use = use_running();
  if (!use || dst_id == nullptr) return -1;
  uint32_t req_no = 0;
  if (req_create(msg_id, kKindOneShot, kQueryDevSeconds, cb, false, &req_no) == nullptr) return -1;
  send_req(g_ctx, msg_id, req_no, sadp::kTypeQuery, dst_id, nullptr, nullptr, nullptr, 0);
  return 0;
}

// outcome and status are preset, so a call that fails early or does not wait still reports
// NOT_WAITED and 0. A negative time-out becomes 0, so the deadline is the current second and the
// request expires on the first tick after that second ends.
int sadp_request_ex(const void* payload, int timeout_s, uint32_t msg_id, const char* dst_id, const char* user,
                    const char* password, uint32_t payload_len, int wait, int* outcome, int32_t* status) {
  if (outcome != nullptr) *outcome = SADP_OUTCOME_NOT_WAITED;
  if (status != nullptr) *status = 0;
  auto use = use_running();
  if (!use || dst_id == nullptr) return -1;
  sadp_ctx_t* ctx = g_ctx;
  if (size_t(payload_len) > payload_limit(ctx->transport) || (payload == nullptr && payload_len != 0)) {
    std::printf("sadp_request: payload size %u refused\n", payload_len);
    return -1;
  }
  uint32_t interval = timeout_s < 0 ? 0u : uint32_t(timeout_s);
  uint32_t req_no = 0;
  sadp_req_t* r = req_create(msg_id, kKindOneShot, interval, nullptr, wait != 0, &req_no);
  if (r == nullptr) return -1;
  send_req(ctx, msg_id, req_no, sadp::kTypeData, dst_id, user, password, payload, payload_len);
  // The request holds its own reference: a stop may come while it waits.
  use.unlock();
  if (wait != 0) {
    int out;
    int32_t st;
    {
      std::unique_lock<std::mutex> lock(r->mu);
      // No time limit of its own: an answer, req_expire or uninit calls finish_req and ends the
      // wait.
      r->cv.wait(lock, [r] { return r->done != 0; });
      out = r->outcome;
      st = r->status;
    }
    req_unref(r);
    if (outcome != nullptr) *outcome = out;
    if (status != nullptr) *status = st;
  }
  return 0;
}

// Same as sadp_request_ex, without reporting how a waited request ended.
int sadp_request(const void* payload, int timeout_s, uint32_t msg_id, const char* dst_id, const char* user,
                 const char* password, uint32_t payload_len, int wait) {
  return sadp_request_ex(payload, timeout_s, msg_id, dst_id, user, password, payload_len, wait, nullptr, nullptr);
}

}  // extern "C"

// ------------------------------------------------------------------ test seams

namespace vuri_zer_test {

// 0 is taken as 1. now_s restarts from 0, so deadlines set earlier are compared against the new
// count.
void set_time_scale(unsigned scale) {
  g_scale.store(scale == 0 ? 1 : scale);
  g_clock_start_ms.store(compat::monotonic_ms());
}

void set_adapter_filter(const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> lock(g_filter_mu);
  g_filter = names;
}

void set_capture_library_names(const std::vector<std::string>& names) { sadp::pcap_set_names(names); }

// While running, the context's transport; otherwise the one the next start will try first.
int transport() { return g_started.load() && g_ctx != nullptr ? g_ctx->transport : g_transport.load(); }

int adapter_count() { return g_started.load() && g_ctx != nullptr ? g_ctx->nic_count : 0; }

std::string adapter_id(int i) {
  if (!g_started.load() || g_ctx == nullptr || i < 0 || i >= g_ctx->nic_count) return "";
  return g_ctx->nics[i].id;
}

// Shows the port after any raising by nic_open; it reads 0 under raw transport.
int group_port() { return g_started.load() && g_ctx != nullptr ? ntohs(g_ctx->group.sin_port) : 0; }

}  // namespace vuri_zer_test
