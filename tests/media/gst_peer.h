// The GStreamer RTSP server of gst_rtsp_server.py as a child process: an
// independent peer for the media client. Started with Debian's own Python,
// stopped by closing its standard input.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

class GstPeer {
 public:
  // Null script: the suites were not started through ctest.
  static const char* script() { return getenv("MEDIA_GST_SCRIPT"); }

  // Runs "serve" with the arguments and waits until it listens. False when
  // it does not: where the peer cannot run here at all (no Python, no
  // GStreamer RTSP server installed) `why` says so and the caller skips;
  // where it should run but did not come up, the server's output is a test
  // failure recorded here.
  bool start(const std::vector<std::string>& args, std::string* why) {
    if (!script()) {
      *why = "MEDIA_GST_SCRIPT is not set (run through ctest)";
      return false;
    }
    if (access("/usr/bin/python3", X_OK) != 0) {
      *why = "/usr/bin/python3 is not installed";
      return false;
    }
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) < 0 || pipe2(out, O_CLOEXEC) < 0) {
      ADD_FAILURE() << "pipe: " << strerror(errno);
      *why = "pipe";
      return false;
    }
    // What the server says on its standard error (GStreamer's warnings, a
    // Python trace) goes to a file of its own, read when it fails: a pipe
    // nobody reads could fill and stop the server while it streams.
    char log_path[] = "/tmp/kestrune-gst-peer-XXXXXX";
    log_ = mkostemp(log_path, O_CLOEXEC);
    if (log_ >= 0) unlink(log_path);
    std::vector<std::string> argv_s = {"/usr/bin/python3", script(), "serve"};
    // In the namespace test the peer runs in a namespace of its own.
    if (const char* ns = getenv("MEDIA_PEER_NETNS")) {
      argv_s.insert(argv_s.begin(), {"/usr/sbin/ip", "netns", "exec", ns});
      argv_s.insert(argv_s.end(), {"--bind", getenv("MEDIA_PEER_IP") ? getenv("MEDIA_PEER_IP") : "127.0.0.1"});
    }
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    if (log_ >= 0) posix_spawn_file_actions_adddup2(&fa, log_, 2);
    int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    if (rc != 0) {
      pid_ = -1;
      ADD_FAILURE() << "cannot start /usr/bin/python3: " << strerror(rc);
      *why = "cannot start /usr/bin/python3";
      return false;
    }
    // The first start on a machine builds GStreamer's plugin registry, and
    // a loaded machine takes its time over that: the wait only catches a
    // server that never comes up.
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartWaitS);
    bool closed = false;
    while (!closed && ready_line(said) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) <= 0) continue;
      char buf[256];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) closed = true;
      else said.append(buf, size_t(n));
    }
    size_t at = ready_line(said);
    if (at != std::string::npos) {
      port_ = atoi(said.c_str() + at + 6);
      return true;
    }
    // The script tells a missing package apart from a server that fails.
    if (size_t m = said.find("MISSING "); m != std::string::npos && (m == 0 || said[m - 1] == '\n')) {
      *why = "GStreamer's RTSP server cannot run here: " + said.substr(m + 8, said.find('\n', m) - m - 8);
      return false;
    }
    *why = "the GStreamer RTSP server did not come up";
    ADD_FAILURE() << "the GStreamer RTSP server did not come up within " << kStartWaitS << " s"
                  << (closed ? " (it ended)" : "") << "; its output:\n"
                  << said << server_errors();
    return false;
  }

  int port() const { return port_; }

  // The server's standard error so far (the last 16 kB of it).
  std::string server_errors() const {
    if (log_ < 0) return "";
    off_t size = lseek(log_, 0, SEEK_END);
    off_t from = size > 16384 ? size - 16384 : 0;
    std::string text(size_t(size - from), '\0');
    ssize_t n = pread(log_, text.data(), text.size(), from);
    text.resize(n > 0 ? size_t(n) : 0);
    return text;
  }

  static std::string host() {
    const char* ip = getenv("MEDIA_PEER_NETNS") ? getenv("MEDIA_PEER_IP") : nullptr;
    return ip ? ip : "127.0.0.1";
  }

  ~GstPeer() {
    if (log_ >= 0) close(log_);
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
      for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  static constexpr int kStartWaitS = 120;

  // Where the line "READY <port>" starts in what the server said.
  static size_t ready_line(const std::string& said) {
    for (size_t at = said.find("READY "); at != std::string::npos; at = said.find("READY ", at + 1))
      if ((at == 0 || said[at - 1] == '\n') && said.find('\n', at) != std::string::npos) return at;
    return std::string::npos;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, log_ = -1;
  int port_ = 0;
};

// What a case against the server shows where it fails: the client's log (the
// process's standard error, captured from construction to end_capture())
// and the standard error of every server it watches. Declared after the
// servers, so that it reports while they still hold their output; it ends
// the capture also where an assertion leaves the case early.
class GstFailureOutput {
 public:
  GstFailureOutput() : first_part_(parts()) {
    testing::internal::CaptureStderr();
    capturing_ = true;
  }
  ~GstFailureOutput() {
    end_capture();
    const testing::TestResult* r = result();
    bool failed = false;
    for (int i = first_part_; r && i < r->total_part_count(); ++i) failed |= r->GetTestPartResult(i).failed();
    if (!failed) return;
    std::string text = "---- the client's log ----\n" + shown(client_log_);
    for (auto& [name, peer] : peers_) text += "---- standard error of " + name + " ----\n" + shown(peer->server_errors());
    fprintf(stderr, "%s---- end ----\n", text.c_str());
  }
  GstFailureOutput(const GstFailureOutput&) = delete;
  GstFailureOutput& operator=(const GstFailureOutput&) = delete;

  void watch(const GstPeer& peer, const std::string& name) { peers_.push_back({name, &peer}); }

  // Ends the capture; the client's log.
  const std::string& end_capture() {
    if (capturing_) client_log_ = testing::internal::GetCapturedStderr();
    capturing_ = false;
    return client_log_;
  }

 private:
  static const testing::TestResult* result() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? info->result() : nullptr;
  }
  static std::string shown(const std::string& text) {
    if (text.empty()) return "(nothing)\n";
    return text.back() == '\n' ? text : text + "\n";
  }
  // Failures recorded before construction belong to someone else.
  static int parts() { return result() ? result()->total_part_count() : 0; }

  int first_part_;
  bool capturing_ = false;
  std::string client_log_;
  std::vector<std::pair<std::string, const GstPeer*>> peers_;
};
