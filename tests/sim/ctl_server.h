// The simulated device's control-connection server: reads control frames,
// records every frame it receives, and answers log-in, keepalive,
// capabilities and parameter get/set as a device does. Each message name can
// be scripted: answer with an Err value, delay, stay silent, close the
// connection or send garbage. In in-order mode (set_in_order) keepalives
// are still answered at once: only the other answers keep their order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/ctl_tcp.h"
#include "sim/ctl_wire.h"

namespace sim {

// Who the simulated device is on its control side. The fields carry the
// names and defaults of the search simulator's device identity, so that one
// simulated device can be found, logged into and upgraded.
struct CtlDeviceIdentity {
  std::string serial = "KS0";
  std::string software_version = "V2.7.3 build 201231";
  std::string hardware_version = "HW1.0";
  std::string product_name = "KS-IPC";
  std::string user = "admin";
  std::string password = "sim-pass-7";  // the account the device accepts
  // Capabilities: video streams of channel 0, and the largest resolution
  // code of each stream (bytes 0, 4 and 8 of the 12-byte Resolution).
  int stream_count = 1;
  int resolutions[3] = {14, 6, 4};
};

struct CtlFrameRecord {
  int conn = 0;                 // connection id (1, 2, ... in accept order)
  std::string raw;              // header + payload, byte for byte
  uint32_t seq = 0;
  uint32_t length = 0;          // payload length field
  std::string xml;              // payload up to the first NUL
  CtlParsed msg;                // what the XML says
  uint64_t t_ms = 0;            // monotonic arrival time
};

enum class CtlAction {
  Answer,     // answer with the scripted Err (and content)
  Silence,    // read it, answer nothing
  Close,      // close the connection on receipt
  Garbage,    // answer with bytes that are not a frame (bad magic)
  BadXml,     // answer with a well-formed frame whose text is not a message
};

struct CtlScript {
  CtlAction action = CtlAction::Answer;
  int err = 0;
  int delay_ms = 0;
  bool has_content = false;
  std::string content;  // inner XML of Content when has_content
  int count = -1;       // how many messages it applies to (-1: all)
  bool hold = false;    // the answer waits for release_held()
};

class CtlServer : public CtlTcpServer {
 public:
  explicit CtlServer(CtlDeviceIdentity id = {});
  ~CtlServer() override;

  const CtlDeviceIdentity& identity() const { return id_; }

  // Scripts the handling of one wire name ("POST_NET_DEV_MSG_LOGIN", ...).
  void script(const std::string& wire_name, const CtlScript& s);
  void clear_scripts();
  // Closes every new connection as soon as it is accepted.
  void set_close_on_accept(bool on);
  // The session text handed out at log-in (default "sess-<conn>").
  void set_session(const std::string& s);
  // Checks the log-in credentials against the identity (refusal Err 3).
  void set_check_credentials(bool on);
  // Parameter store: with it on, a SET_<param> keeps its content and a
  // GET_<param> answers the kept content (or the one given with set_param).
  // <param> is the wire name without its "SET_" / "GET_" prefix.
  void set_param_store(bool on);
  void set_param(const std::string& param, const std::string& content_inner);
  std::string param(const std::string& param) const;

  std::vector<CtlFrameRecord> frames() const;
  std::vector<CtlFrameRecord> frames_named(const std::string& name) const;
  size_t count(const std::string& name) const;
  // Waits until at least n frames named `name` were received.
  bool wait_count(const std::string& name, size_t n, int timeout_ms);
  bool wait_accepted(int n, int timeout_ms);
  // Number of frames with a bad header (connections closed for it).
  int bad_frames() const;

  // Sends an unsolicited device message (request) on every open connection.
  void send_message_all(const std::string& name, const std::string& content_inner);
  // Sends an answer with a given sequence number on every open connection.
  void send_answer_all(uint32_t seq, const std::string& name, int err);

 protected:
  void on_data(int cid, std::string& buf) override;

 private:
  void handle(int cid, const CtlFrameRecord& f);
  std::string default_content(const std::string& name) const;

  CtlDeviceIdentity id_;
  std::map<std::string, CtlScript> scripts_;
  bool close_on_accept_ = false;
  bool check_credentials_ = false;
  bool param_store_ = false;
  std::map<std::string, std::string> params_;
  std::string session_;
  std::vector<CtlFrameRecord> frames_;
  int bad_frames_ = 0;
  uint32_t out_seq_ = 0x70000000;

  void on_accept(int cid) override;
};

}  // namespace sim
