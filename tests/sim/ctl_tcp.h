// A small single-threaded TCP server (127.0.0.1 on an ephemeral port unless
// told otherwise) that the
// simulated device's control and data servers build on: one poll loop,
// any number of connections, sends that may be delayed, closes on request.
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

class CtlTcpServer {
 public:
  CtlTcpServer();
  virtual ~CtlTcpServer();
  CtlTcpServer(const CtlTcpServer&) = delete;
  CtlTcpServer& operator=(const CtlTcpServer&) = delete;

  // Listens on 127.0.0.1 with an ephemeral port and starts the loop thread.
  bool start();
  // Listens on `ipv4` ("0.0.0.0": every address of the namespace the
  // calling thread is in) and `port` (0: ephemeral).
  bool start(const std::string& ipv4, uint16_t port);
  // Stops the thread and closes every socket (also done by the destructor;
  // derived classes call it from their own destructor).
  void stop();
  uint16_t port() const { return port_; }

  // Connections currently open / accepted since start.
  int open_connections() const;
  int accepted_total() const;
  // Closes every open connection (the device going away).
  void close_all();
  // Closes, `delay_ms` from now, the connections open now that reached the
  // address `local` (one device of several on the server).
  void close_address(const std::string& local, int delay_ms);
  // Sends raw bytes on every open connection.
  void send_raw_all(const std::string& bytes);
  // With it on, what is queued for one connection leaves in the order it
  // was queued: a delayed answer holds the answers after it, as a device
  // that handles one request at a time does. Off (the default), a later
  // answer may overtake a delayed one. What is queued with
  // send_unordered_locked stays out of that order either way.
  void set_in_order(bool on);
  // Sends now what was queued held (see send_locked), in the order it was
  // queued.
  void release_held();

 protected:
  // Called on the loop thread with mu_ held.
  virtual void on_accept(int cid) { (void)cid; }
  // New bytes are appended to `buf`; the handler consumes what it used.
  virtual void on_data(int cid, std::string& buf) = 0;
  virtual void on_closed(int cid) { (void)cid; }

  // Queue bytes for a connection; `delay_ms` later; `close_after` closes the
  // connection once they are written; `held` keeps them back until
  // release_held(). Callable with mu_ held (any thread).
  void send_locked(int cid, std::string bytes, int delay_ms = 0, bool close_after = false, bool held = false);
  // As send_locked, outside the in-order queue: the bytes neither wait for
  // what was queued before them nor hold back what is queued after them.
  void send_unordered_locked(int cid, std::string bytes, int delay_ms = 0, bool held = false);
  void close_locked(int cid, int delay_ms = 0);
  std::vector<int> open_ids_locked() const;
  // The address a connection was accepted on (the device it reached).
  std::string local_address_locked(int cid) const;

  mutable std::mutex mu_;
  std::condition_variable cv_;  // notified after every handled event

 private:
  struct Conn {
    int fd = -1;
    std::string in;
    std::string out;
    bool close_after_out = false;
    std::string local;
    uint64_t last_due = 0;  // of the last send queued (in-order mode)
  };
  struct Pending {
    uint64_t due;
    int cid;
    std::string bytes;
    bool close;
  };
  void queue_locked(int cid, std::string bytes, int delay_ms, bool close_after, bool held, bool ordered);
  void run();
  void wake();
  void flush(int cid, Conn& c);
  void drop(int cid);

  int listen_fd_ = -1;
  int wake_rd_ = -1, wake_wr_ = -1;
  uint16_t port_ = 0;
  std::thread th_;
  std::atomic<bool> running_{false};
  std::map<int, Conn> conns_;
  std::vector<Pending> pending_;
  int next_id_ = 1;
  int accepted_ = 0;
  bool in_order_ = false;
};

uint64_t sim_now_ms();

}  // namespace sim
