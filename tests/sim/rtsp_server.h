// A scripted RTSP server for the media client's tests: it answers DESCRIBE,
// SETUP, PLAY, GET_PARAMETER and OPTIONS like a device (with Basic or
// Digest challenges when asked), records every request, and sends RTP and
// RTCP over the RTSP connection (interleaved) or UDP from its own ports.
// Faults: answers split at every byte, other line ends, a wrong CSeq, a
// close after PLAY, refused or unanswered statuses.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

struct RtspRequest {
  std::string method, uri;
  std::map<std::string, std::string> headers;  // first value of each name
  std::string raw;
  int cseq = -1;
};

struct RtspAnswer {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;  // after CSeq
  std::string body;
  bool drop = false;  // send nothing
};

class RtspServer {
 public:
  struct Options {
    std::string bind_ip = "127.0.0.1";
    std::string auth;  // "", "basic", "digest"
    std::string user = "admin", password = "s3cret";
    std::string realm = "Kestrune", nonce = "f00dcafe";
    bool auth_always_fails = false;  // every request gets 401
    int describe_status = 200;
    std::string sdp;                 // DESCRIBE body; a default video+audio SDP when empty
    std::string content_base;        // "" = the request URI with a final '/'
    std::string session = "5A1E5A1E;timeout=60";
    std::string line_end = "\r\n";
    bool byte_by_byte = false;       // every answer one byte at a time
    int cseq_offset = 0;             // added to the CSeq of every answer
    bool close_after_play = false;
    // After answering PLAY the client's connection is no longer read (its
    // receive buffer is small): what the client sends piles up on its side.
    bool stop_reading_after_play = false;
    std::string multicast_group;     // multicast SETUP answers name this group
    int multicast_port = 0;
    // Overrides the answer of a request when it returns true.
    std::function<bool(const RtspRequest&, RtspAnswer*)> hook;
  };

  RtspServer();
  ~RtspServer();
  RtspServer(const RtspServer&) = delete;
  RtspServer& operator=(const RtspServer&) = delete;

  // Listens on an ephemeral TCP port; false when it cannot.
  bool start(const Options& opt);
  void stop();
  int port() const { return port_; }
  std::string url(const std::string& path = "/live/main") const;

  std::vector<RtspRequest> requests();
  // Waits until `n` requests arrived (or the time runs out).
  bool wait_requests(size_t n, int timeout_ms);
  // Waits until a request of `method` arrived.
  bool wait_method(const std::string& method, int timeout_ms);
  // Interleaved frame on the RTSP connection.
  bool send_interleaved(int channel, const std::vector<uint8_t>& data);
  // Datagram to the client's RTP (rtcp = false) or RTCP port of medium
  // `medium` (in SETUP order), from the server's own port pair.
  bool send_udp(int medium, const std::vector<uint8_t>& data, bool rtcp = false);
  // Interleaved frames and RTCP datagrams the client sent.
  std::vector<std::pair<int, std::vector<uint8_t>>> client_frames();
  std::vector<std::vector<uint8_t>> client_rtcp();
  bool wait_client_frames(size_t n, int timeout_ms);
  bool wait_client_rtcp(size_t n, int timeout_ms);
  // Closes the client's connection.
  void close_client();
  // Waits until the client ended its connection; *unparsed gets how many
  // of the bytes it sent formed no whole request or frame.
  bool wait_client_gone(int timeout_ms, size_t* unparsed);
  // Client ports from the SETUP Transport headers, in order.
  std::vector<std::pair<int, int>> client_ports();
  int accepted() const { return accepted_.load(); }

  // "Digest ..." value that the client must send for (method, uri).
  std::string expected_digest(const std::string& method, const std::string& uri) const;

  static std::string default_sdp();

 private:
  void run();
  void handle_bytes();
  void answer(const RtspRequest& req);
  void write_all(const std::string& text);
  void write_bytes(const std::string& text, bool byte_by_byte);
  bool authorized(const RtspRequest& req) const;

  Options opt_;
  int listen_fd_ = -1, client_fd_ = -1;
  bool client_dead_ = false;  // the client closed: its socket is no longer read
  bool reading_stopped_ = false;  // stop_reading_after_play took effect
  size_t unparsed_at_end_ = 0;    // bytes left in inbuf_ when the client ended
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::string inbuf_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<RtspRequest> requests_;
  std::vector<std::pair<int, std::vector<uint8_t>>> frames_;
  std::vector<std::vector<uint8_t>> rtcp_;
  std::vector<std::pair<int, int>> client_ports_;
  std::vector<std::pair<int, int>> udp_fds_;  // per medium: server RTP and RTCP sockets
  std::mutex write_mu_;
};

}  // namespace sim
