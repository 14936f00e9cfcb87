/*
 * Creates and removes Linux network namespaces for tests by running the ip command, and switches
 * the calling thread between namespaces with setns. Each namespace name is recorded in a fixed
 * table, so that an exit handler, a signal handler or a sanitizer death callback can remove the
 * bind mounts left in /run/netns. The first registration also deletes namespaces left behind by
 * dead processes. TestNetwork::create builds two namespaces joined by a veth pair; its destructor
 * deletes them and clears their table entries.
 */
#include "sim/netns.h"

#include <atomic>
#include <csignal>
#include <dirent.h>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sim {

namespace {

// Namespaces to remove at exit or on a signal: fixed storage, so that the
// signal handler only makes async-signal-safe calls.
constexpr int kMaxRegistered = 16;
// Each slot holds a name truncated to 95 characters. g_used marks which slots are live.
char g_registered[kMaxRegistered][96];
std::atomic<bool> g_used[kMaxRegistered];
std::mutex g_reg_mu;
std::once_flag g_handlers_once;

void remove_bind(const char* name) {
  // Plain copying only: this also runs in a signal handler.
  char path[128] = "/run/netns/";
  // 11 is the length of "/run/netns/". The loop leaves room for the NUL, so a longer name is cut
  // off rather than overrunning the buffer.
  size_t at = 11;
  for (size_t i = 0; name[i] != '\0' && at + 1 < sizeof(path); ++i) path[at++] = name[i];
  path[at] = '\0';
  // The mount is detached first so that unlink can remove the file that stands for the namespace.
  umount2(path, MNT_DETACH);
  unlink(path);
}

void cleanup_all() {
  for (int i = 0; i < kMaxRegistered; ++i) {
    // exchange clears each slot as it is taken, so a name is removed at most once even when atexit
    // and a signal handler both run.
    if (g_used[i].exchange(false)) remove_bind(g_registered[i]);
  }
}

void on_signal(int sig) {
  cleanup_all();
  // Restoring the default action and raising the signal again ends the process with that signal's
  // usual status.
  std::signal(sig, SIG_DFL);
  raise(sig);
}

// Lets a sanitizer's fatal report clean up too (it ends the process without
// running exit handlers). Present only in sanitizer builds.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

// Removes the namespaces of earlier runs whose process is gone (a run that
// was killed outright cannot clean up after itself).
void sweep_stale() {
  DIR* dir = opendir("/run/netns");
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(dir)) {
    int pid = 0;
    // Only names made by create ("kss-<pid>-...") are considered. kill with signal 0 failing with
    // ESRCH means that process no longer exists.
    if (std::sscanf(e->d_name, "kss-%d-", &pid) != 1 || pid <= 0) continue;
    if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) stale.push_back(e->d_name);
  }
  closedir(dir);
  // Deletion runs after closedir, so the directory is not changed while it is being read.
  for (const auto& name : stale) {
    const char* argv[] = {"ip", "netns", "del", name.c_str(), nullptr};
    run_quiet(argv);
  }
}

void install_handlers() {
  std::call_once(g_handlers_once, [] {
    sweep_stale();
    std::atexit(cleanup_all);
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(cleanup_all);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction sa {};
      sa.sa_handler = on_signal;
      sigemptyset(&sa.sa_mask);
      sigaction(sig, &sa, nullptr);
    }
  });
}

void register_ns(const std::string& name) {
  install_handlers();
  std::lock_guard<std::mutex> lock(g_reg_mu);
  for (int i = 0; i < kMaxRegistered; ++i) {
    // When all 16 slots are in use the name is not recorded, and only the TestNetwork destructor
    // removes it.
    if (!g_used[i].load()) {
      std::snprintf(g_registered[i], sizeof(g_registered[i]), "%s", name.c_str());
      g_used[i].store(true);
      return;
    }
  }
}

void unregister_ns(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_reg_mu);
  for (int i = 0; i < kMaxRegistered; ++i) {
    // Every slot holding this name is cleared, so the exit handlers do not try to remove it again.
    if (g_used[i].load() && name == g_registered[i]) g_used[i].store(false);
  }
}

int ip(std::initializer_list<const char*> args) {
  // There is room for "ip", up to 22 arguments and the terminating null.
  const char* argv[24];
  int n = 0;
  argv[n++] = "ip";
  for (const char* a : args) argv[n++] = a;
  argv[n] = nullptr;
  return run_quiet(argv);
}

// The per-process serial lets several TestNetworks in one process get distinct names.
std::atomic<int> g_serial{0};

}  // namespace

int run_quiet(const char* const argv[]) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The child sends stdout and stderr to /dev/null. If execvp cannot start the program, the
    // child exits with 127.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it. A child killed by a signal yields -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int netns_enter(const std::string& name, std::string* err) {
  // The descriptor is opened before switching namespaces. setns affects only the calling thread,
  // so /proc/thread-self is used rather than the process's namespace.
  int previous = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (previous < 0) {
    if (err) *err = std::string("cannot open own namespace: ") + std::strerror(errno);
    return -1;
  }
  std::string path = "/run/netns/" + name;
  int target = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (target < 0) {
    if (err) *err = "cannot open " + path + ": " + std::strerror(errno);
    close(previous);
    return -1;
  }
  int rc = setns(target, CLONE_NEWNET);
  // errno is saved before close can overwrite it.
  int e = errno;
  close(target);
  if (rc != 0) {
    if (err) *err = std::string("setns: ") + std::strerror(e);
    close(previous);
    return -1;
  }
  return previous;
}

void netns_return(int previous) {
  if (previous < 0) return;
  if (setns(previous, CLONE_NEWNET) != 0) std::perror("setns back");
  close(previous);
}

// If entering fails, previous_ stays -1, ok() returns false and the destructor does nothing.
NetnsScope::NetnsScope(const std::string& name) { previous_ = netns_enter(name, nullptr); }

NetnsScope::~NetnsScope() { netns_return(previous_); }

std::unique_ptr<TestNetwork> TestNetwork::create(std::string* why) {
  if (geteuid() != 0) {
    if (why) *why = "network namespaces need root";
    return nullptr;
  }
  int pid = int(getpid());
  int k = g_serial.fetch_add(1);
  auto net = std::make_unique<TestNetwork>();
  net->host_ns = "kss-" + std::to_string(pid) + "-" + std::to_string(k) + "-h";
  net->dev_ns = "kss-" + std::to_string(pid) + "-" + std::to_string(k) + "-d";
  // Example: pid 4242 and serial 0 give "ksh4242x0". Taking the pid mod 10^7 and the serial mod
  // 100 keeps names within Linux's 15-character interface name limit.
  net->host_if = "ksh" + std::to_string(pid % 10000000) + "x" + std::to_string(k % 100);
  net->dev_if = "ksd" + std::to_string(pid % 10000000) + "x" + std::to_string(k % 100);
  if (ip({"netns", "add", net->host_ns.c_str()}) != 0) {
    if (why) *why = "ip netns add failed (no namespace support or no iproute2)";
    // Clearing both names makes the destructor of the returned-away object skip them.
    net->host_ns.clear();
    net->dev_ns.clear();
    return nullptr;
  }
  register_ns(net->host_ns);
  if (ip({"netns", "add", net->dev_ns.c_str()}) != 0) {
    if (why) *why = "ip netns add failed for the second namespace";
    net->dev_ns.clear();
    return nullptr;  // the destructor removes the first
  }
  register_ns(net->dev_ns);
  const char* h = net->host_ns.c_str();
  const char* d = net->dev_ns.c_str();
  std::string host_cidr = net->host_ip + "/24";
  std::string dev_cidr = net->dev_ip + "/24";
  // The veth pair is created in the host namespace, and its peer is moved into the device
  // namespace in the same command. The && chain stops at the first failing step. On failure,
  // dropping net runs the destructor, which deletes both namespaces.
  bool ok = ip({"-n", h, "link", "add", net->host_if.c_str(), "type", "veth", "peer", "name", net->dev_if.c_str(),
                "netns", d}) == 0 &&
            ip({"-n", h, "addr", "add", host_cidr.c_str(), "dev", net->host_if.c_str()}) == 0 &&
            ip({"-n", d, "addr", "add", dev_cidr.c_str(), "dev", net->dev_if.c_str()}) == 0 &&
            ip({"-n", h, "link", "set", "lo", "up"}) == 0 && ip({"-n", d, "link", "set", "lo", "up"}) == 0 &&
            ip({"-n", h, "link", "set", net->host_if.c_str(), "up"}) == 0 &&
            ip({"-n", d, "link", "set", net->dev_if.c_str(), "up"}) == 0;
  if (!ok) {
    if (why) *why = "could not set up the veth pair in the test namespaces";
    return nullptr;
  }
  return net;
}

bool TestNetwork::add_device_addresses(const std::vector<std::string>& ipv4s, std::string* why) {
  char path[] = "/tmp/kss-addr-XXXXXX";
  // One temporary file serves both batches. Each run truncates and rewinds it before writing.
  int fd = mkstemp(path);
  if (fd < 0) {
    if (why) *why = "cannot write the address batch";
    return false;
  }
  // Addresses in the device namespace, then the host's routes.
  std::string dev_batch, host_batch;
  for (const std::string& a : ipv4s) {
    dev_batch += "addr add " + a + "/32 dev " + dev_if + "\n";
    if (a.rfind("198.51.100.", 0) != 0) host_batch += "route add " + a + "/32 dev " + host_if + "\n";
  }
  auto run_batch = [&](const std::string& ns, const std::string& text) {
    // An empty batch succeeds without running ip, so an empty list returns true.
    if (text.empty()) return true;
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return false;
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) return false;
    return ip({"-n", ns.c_str(), "-batch", path}) == 0;
  };
  bool ok = run_batch(dev_ns, dev_batch) && run_batch(host_ns, host_batch);
  close(fd);
  unlink(path);
  if (!ok && why) *why = "could not add the device addresses";
  return ok;
}

TestNetwork::~TestNetwork() {
  // The device namespace is deleted before the host namespace. remove_bind covers the case where
  // ip failed, and unregistering keeps the exit handlers from trying again.
  for (const std::string* ns : {&dev_ns, &host_ns}) {
    if (ns->empty()) continue;
    ip({"netns", "del", ns->c_str()});
    remove_bind(ns->c_str());  // in case ip could not
    unregister_ns(*ns);
  }
}

}  // namespace sim
