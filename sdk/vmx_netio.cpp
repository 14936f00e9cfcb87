// Host-name resolution for control connections: numeric addresses are
// answered at once, names become A queries on a resolver thread of their own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <udns.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/vmx_internal.h"
#include "sdk/vmx_test_seams.h"

namespace {

std::mutex g_dns_mu;
std::atomic<int> g_dns_gen{0};
std::string g_test_ns;
// Records of the resolver threads (plain storage: it outlives static
// destruction, as the detached threads do).
j_thread_t* g_dns_threads[64];
int g_dns_nthreads = 0;
uint16_t g_test_ns_port = 0;

struct dns_query_rec {
  unsigned char* dn;
  uint16_t port;
  void (*cb)(const sockaddr_in*, vmx_conn_t*, int);
  vmx_conn_t* conn;
};

struct dns_thread_arg {
  int sock;
  int gen;
};

void* __dns_thread(void* data) {
  auto* arg = static_cast<dns_thread_arg*>(data);
  int sock = arg->sock;
  int gen = arg->gen;
  delete arg;
  for (;;) {
    int t;
    {
      std::lock_guard<std::mutex> g(g_dns_mu);
      if (!g_vmx.dns_run.load() || g_dns_gen.load() != gen) break;
      t = dns_timeouts(&dns_defctx, -1, time(nullptr));
    }
    if (t <= 0) {
      usleep(10 * 1000);
      continue;
    }
    // poll, not select: the socket may lie above what an fd_set holds.
    pollfd pfd{sock, POLLIN, 0};
    int r = poll(&pfd, 1, t * 1000);
    time_t now = time(nullptr);
    if (r > 0 && (pfd.revents & POLLIN)) {
      std::lock_guard<std::mutex> g(g_dns_mu);
      if (!g_vmx.dns_run.load() || g_dns_gen.load() != gen) break;
      dns_ioevent(&dns_defctx, now);
    }
  }
  return nullptr;
}

// Parses an answer: the first A record of 4 bytes gives the address; AAAA
// records are passed over; other types are reported.
int __dns_parse_a(dnscc_t* qdn, dnscc_t* pkt, dnscc_t* cur, dnscc_t* end, void** result) {
  struct dns_parse p;
  struct dns_rr rr;
  dns_initparse(&p, qdn, pkt, cur, end);
  p.dnsp_qtyp = static_cast<enum dns_type>(0);
  while (dns_nextrr(&p, &rr) > 0) {
    if (rr.dnsrr_typ == DNS_T_A && rr.dnsrr_dsz == 4) {
      // The record data is the address in network order, as in_addr holds it.
      auto* a = static_cast<in_addr*>(malloc(sizeof(in_addr)));
      if (!a) return DNS_E_NOMEM;
      memcpy(&a->s_addr, rr.dnsrr_dptr, 4);
      *result = a;
      return 0;
    }
    if (rr.dnsrr_typ == DNS_T_AAAA) continue;
    printf("parse error dnsrr_typ:%d\n", int(rr.dnsrr_typ));
  }
  return DNS_E_NODATA;  // no usable A record (a broken answer has none either)
}

void __dns_a_cb(struct dns_ctx* ctx, void* result, void* data) {
  auto* q = static_cast<dns_query_rec*>(data);
  int status = dns_status(ctx);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(q->port);
  if (result)
    addr.sin_addr = *static_cast<in_addr*>(result);
  else if (status >= 0)
    status = DNS_E_NODATA;
  q->cb(&addr, q->conn, result ? 0 : status);
  free(result);
  free(q->dn);
  free(q);
}

}  // namespace

void vmx_test_set_dns_server(const char* ipv4, uint16_t port) {
  std::lock_guard<std::mutex> g(g_dns_mu);
  g_test_ns = ipv4 ? ipv4 : "";
  g_test_ns_port = port;
}

int vmx_dns_init(void) {
  int sock;
  {
    std::lock_guard<std::mutex> g(g_dns_mu);
    dns_init(&dns_defctx, 0);
    if (!g_test_ns.empty()) {
      dns_add_serv(&dns_defctx, nullptr);
      sockaddr_in sa{};
      sa.sin_family = AF_INET;
      sa.sin_port = htons(g_test_ns_port);
      inet_pton(AF_INET, g_test_ns.c_str(), &sa.sin_addr);
      dns_add_serv_s(&dns_defctx, reinterpret_cast<sockaddr*>(&sa));
    }
    dns_set_opt(&dns_defctx, DNS_OPT_TIMEOUT, 3);
    dns_set_opt(&dns_defctx, DNS_OPT_NTRIES, 2);
    dns_set_opt(&dns_defctx, DNS_OPT_NDOTS, 1);
    dns_set_opt(&dns_defctx, DNS_OPT_UDPSIZE, 4096);
    if (g_test_ns.empty()) dns_set_opt(&dns_defctx, DNS_OPT_PORT, 53);
    sock = dns_open(&dns_defctx);
  }
  if (sock < 0) return -1;
  g_vmx.dns_run.store(1);
  auto* arg = new dns_thread_arg{sock, g_dns_gen.fetch_add(1) + 1};
  // Thread records live as long as their (detached) threads; kept here.
  j_thread_t* th = j_thread_new(__dns_thread, arg, nullptr);
  if (th && g_dns_nthreads < 64) g_dns_threads[g_dns_nthreads++] = th;
  if (!th) {
    delete arg;
    return -1;
  }
  return 0;
}

void vmx_dns_uninit(void) {
  std::lock_guard<std::mutex> g(g_dns_mu);
  g_vmx.dns_run.store(0);
  g_dns_gen.fetch_add(1);
  dns_close(&dns_defctx);
}

int vmx_dns_resolve(const char* host, uint16_t port, vmx_conn_t* conn) {
  in_addr a{};
  if (inet_pton(AF_INET, host, &a) == 1) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr = a;
    __dns_cb(&addr, conn, 0);
    return 0;
  }
  unsigned char dn[DNS_MAXDN];
  int isabs = 0;
  if (dns_ptodn(host, 0, dn, sizeof dn, &isabs) <= 0) return -1;
  auto* q = static_cast<dns_query_rec*>(calloc(1, sizeof(dns_query_rec)));
  if (!q) return -1;
  unsigned n = dns_dnlen(dn);
  q->dn = static_cast<unsigned char*>(malloc(n));
  if (!q->dn) {
    free(q);
    return -1;
  }
  memcpy(q->dn, dn, n);
  q->port = port;
  q->cb = __dns_cb;
  q->conn = conn;
  std::lock_guard<std::mutex> g(g_dns_mu);
  if (!g_vmx.dns_run.load() ||
      !dns_submit_dn(&dns_defctx, q->dn, DNS_C_IN, DNS_T_A, isabs ? DNS_NOSRCH : 0, __dns_parse_a, __dns_a_cb, q)) {
    free(q->dn);
    free(q);
    return -1;
  }
  return 0;
}
