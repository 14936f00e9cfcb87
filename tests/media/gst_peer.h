// The GStreamer RTSP server of gst_rtsp_server.py as a child process: an
// independent peer for the media client. Started with Debian's own Python,
// stopped by closing its standard input.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class GstPeer {
 public:
  // Null script: the suites were not started through ctest.
  static const char* script() { return getenv("MEDIA_GST_SCRIPT"); }

  // Runs "serve" with the arguments; false (with `why`) when the peer
  // cannot run here.
  bool start(const std::vector<std::string>& args, std::string* why) {
    if (!script()) {
      *why = "MEDIA_GST_SCRIPT is not set (run through ctest)";
      return false;
    }
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) < 0 || pipe2(out, O_CLOEXEC) < 0) {
      *why = "pipe";
      return false;
    }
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
    int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    if (rc != 0) {
      pid_ = -1;
      *why = "cannot start /usr/bin/python3";
      return false;
    }
    std::string line;
    pollfd p{out_, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
      char buf[64];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, size_t(n));
    }
    if (line.rfind("READY ", 0) != 0) {
      *why = "the GStreamer RTSP server did not start (gir1.2-gst-rtsp-server-1.0, python3-gst-1.0 installed?)";
      return false;
    }
    port_ = atoi(line.c_str() + 6);
    return true;
  }

  int port() const { return port_; }
  static std::string host() {
    const char* ip = getenv("MEDIA_PEER_NETNS") ? getenv("MEDIA_PEER_IP") : nullptr;
    return ip ? ip : "127.0.0.1";
  }

  ~GstPeer() {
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
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  int port_ = 0;
};
