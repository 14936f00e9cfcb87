// The simulated device's data-channel server: accepts upload sessions
// (firmware 0x0100.., parameter import 0x0800..) and export sessions
// (0x0300..), answers keepalives, reports progress, and records every
// message it receives.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/ctl_tcp.h"
#include "sim/ctl_wire.h"

namespace sim {

struct DataMsgRecord {
  int conn = 0;
  std::string head;    // the 16 bytes of prefix and header, as received
  uint16_t id = 0;
  uint8_t flag = 0, reserved = 0;
  uint32_t seq = 0;
  uint32_t body_len = 0;
  std::string body;    // kept for every message but data chunks
  uint64_t t_ms = 0;
};

struct DataSession {
  int conn = 0;
  std::string local;             // the address the session reached (the device)
  uint16_t open_id = 0;          // 0x0100, 0x0800 or 0x0300; 0 before it
  std::string open_body;
  uint32_t announced = 0;        // file size from the opening request
  std::string file;              // chunk bytes in arrival order (not kept with DataScript::expect)
  size_t received = 0;           // chunk bytes that arrived
  bool as_expected = true;       // with DataScript::expect: every byte matched so far
  std::vector<uint32_t> chunk_sizes;
  std::vector<uint64_t> chunk_times;
  int status_requests = 0;
  int keepalives = 0;
  bool closed = false;
  bool completion_reported = false;
};

struct DataScript {
  enum class Open { Accept, Refuse, Silence, Close } open = Open::Accept;
  uint32_t refuse_code = 5;
  int open_delay_ms = 0;
  bool answer_keepalive = true;
  bool answer_status = true;
  int64_t close_after_bytes = -1;  // close once that many file bytes arrived
  bool silent_after_accept = false;  // no answer at all after the acceptance
  uint32_t accept_body_bytes = 4;    // bytes of the acceptance's body (its value is 4)
  // Export: the item sent after the acceptance.
  std::string export_file;
  size_t export_packet = 60000;      // data bytes per packet
  uint32_t export_magic = 0x55AA55AA;
  int64_t export_size_field = -1;    // item size as written (-1: the file's)
  int export_gap_after = -1;         // skip one number after this packet index
  uint8_t export_kind = 6;
  bool export_end = true;
  uint32_t export_first_no = 1;
  bool export_raw = false;           // export_file is the whole item (no magic and size head)
  int repeat_accept_after_ms = -1;   // uploads: accept a second time that long after the first
  int64_t status_value = -1;         // uploads: every status answer carries this (-1: the percent received)
  bool report_on_complete = false;   // uploads: send a status of 100 as soon as the whole file is in
  // Uploads: the file every session should receive. Each chunk is compared
  // with it where it lands instead of being kept (hundreds of sessions of a
  // megabyte each cost a loaded machine dearly), and DataSession::as_expected
  // tells the outcome. Null: the bytes are kept in DataSession::file.
  const std::string* expect = nullptr;
  // Uploads: once a status of 100 went out, the device restarts: it closes
  // the data channel that long after it (0: at once), and its control
  // connections on the paired control server (pair_control) with it.
  int close_after_done_ms = -1;
  // Export: the device goes away after sending this many data packets (no
  // end packet).
  int export_close_after_packets = -1;
};

class DataServer : public CtlTcpServer {
 public:
  DataServer();
  ~DataServer() override;

  void set_script(const DataScript& s);
  // Export of the device at `ipv4`: the file it holds instead of the
  // script's.
  void set_export_file_for(const std::string& ipv4, const std::string& file);
  // The control server of the same devices (close_after_done_ms).
  void pair_control(CtlTcpServer* ctl);
  std::vector<DataMsgRecord> messages() const;
  std::vector<DataSession> sessions() const;
  DataSession session(size_t index) const;  // in accept order
  size_t session_count() const;
  // Waits until `n` sessions have received their whole announced file.
  bool wait_complete(size_t n, int timeout_ms);
  bool wait_sessions(size_t n, int timeout_ms);
  size_t count_id(uint16_t id) const;
  bool wait_id(uint16_t id, size_t n, int timeout_ms);
  // Uploads: sends a status of `value` on the open upload sessions that
  // reached the address `local`, as a device does unasked once it has
  // checked the file; a status of 100 is followed by the restart of
  // DataScript::close_after_done_ms.
  void send_status(const std::string& local, uint32_t value);

 protected:
  void on_accept(int cid) override;
  void on_data(int cid, std::string& buf) override;
  void on_closed(int cid) override;

 private:
  void handle(int cid, const DataMsgRecord& m);
  DataSession* find(int cid);
  void send_export(int cid);
  // A status of 100 went out on `cid`.
  void after_done(int cid);

  DataScript script_;
  std::map<std::string, std::string> export_files_;
  CtlTcpServer* paired_ = nullptr;
  std::vector<DataMsgRecord> msgs_;
  std::vector<DataSession> sessions_;
  std::vector<bool> silent_;
  uint32_t out_seq_ = 0;
};

// A listening socket whose accept queue is full, so that a further connect
// to it never completes (its SYN is dropped). Loopback only.
class BlackholeListener {
 public:
  BlackholeListener();
  ~BlackholeListener();
  bool ok() const { return ok_; }
  uint16_t port() const { return port_; }

 private:
  int listen_fd_ = -1;
  std::vector<int> fillers_;
  uint16_t port_ = 0;
  bool ok_ = false;
};

}  // namespace sim
