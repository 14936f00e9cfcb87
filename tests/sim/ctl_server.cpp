/*
 * Runs the simulated device's control side on top of CtlTcpServer. The loop thread hands received
 * bytes to on_data, which splits them into frames, records each in frames_ and passes it to
 * handle. handle picks the scripted or default reaction and queues the answer through send_locked
 * or send_unordered_locked. Every member reading or changing scripts_, params_, frames_ or the
 * flags takes mu_, the mutex the loop thread holds while it calls on_data and on_accept, so tests
 * can script, inspect and wait from their own thread while connections are live.
 */
#include "sim/ctl_server.h"

#include <chrono>

namespace sim {

namespace {
// 0x100000 is 1,048,576 bytes. A length field above it counts as a bad frame and closes the
// connection instead of waiting for that much data.
constexpr size_t kMaxPayload = 0x100000;  // what the simulated device accepts

// Standard base64 with '=' padding, 4 characters per 3 input bytes: the 12-byte Resolution gives
// 16 characters with no '=', while a 1-byte input gives 2 characters and "==".
std::string base64(const std::string& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(in[i])) << 16;
    if (i + 1 < in.size()) v |= uint32_t(uint8_t(in[i + 1])) << 8;
    if (i + 2 < in.size()) v |= uint8_t(in[i + 2]);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? abc[v & 63] : '=';
  }
  return out;
}
}

CtlServer::CtlServer(CtlDeviceIdentity id) : id_(std::move(id)) {}

CtlServer::~CtlServer() { stop(); }

void CtlServer::script(const std::string& wire_name, const CtlScript& s) {
  std::lock_guard<std::mutex> g(mu_);
  scripts_[wire_name] = s;
}

void CtlServer::clear_scripts() {
  std::lock_guard<std::mutex> g(mu_);
  scripts_.clear();
}

void CtlServer::set_close_on_accept(bool on) {
  std::lock_guard<std::mutex> g(mu_);
  close_on_accept_ = on;
}

void CtlServer::set_session(const std::string& s) {
  std::lock_guard<std::mutex> g(mu_);
  session_ = s;
}

void CtlServer::set_check_credentials(bool on) {
  std::lock_guard<std::mutex> g(mu_);
  check_credentials_ = on;
}

void CtlServer::set_param_store(bool on) {
  std::lock_guard<std::mutex> g(mu_);
  param_store_ = on;
}

void CtlServer::set_param(const std::string& param, const std::string& content_inner) {
  std::lock_guard<std::mutex> g(mu_);
  params_[param] = content_inner;
}

std::string CtlServer::param(const std::string& param) const {
  std::lock_guard<std::mutex> g(mu_);
  auto it = params_.find(param);
  return it == params_.end() ? std::string() : it->second;
}

std::vector<CtlFrameRecord> CtlServer::frames() const {
  std::lock_guard<std::mutex> g(mu_);
  return frames_;
}

std::vector<CtlFrameRecord> CtlServer::frames_named(const std::string& name) const {
  std::lock_guard<std::mutex> g(mu_);
  std::vector<CtlFrameRecord> v;
  for (auto& f : frames_)
    if (f.msg.name == name) v.push_back(f);
  return v;
}

size_t CtlServer::count(const std::string& name) const {
  std::lock_guard<std::mutex> g(mu_);
  size_t n = 0;
  for (auto& f : frames_)
    if (f.msg.name == name) ++n;
  return n;
}

// Relies on run() calling cv_.notify_all after every poll round. The predicate recounts frames_ on
// each wake-up, so frames recorded before the call already count.
bool CtlServer::wait_count(const std::string& name, size_t n, int timeout_ms) {
  std::unique_lock<std::mutex> g(mu_);
  return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] {
    size_t k = 0;
    for (auto& f : frames_)
      if (f.msg.name == name) ++k;
    return k >= n;
  });
}

// accepted_total takes mu_ itself, so this polls every 5 ms instead of waiting on cv_. One last
// check after the deadline catches an accept made during the final sleep.
bool CtlServer::wait_accepted(int n, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (accepted_total() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return accepted_total() >= n;
}

int CtlServer::bad_frames() const {
  std::lock_guard<std::mutex> g(mu_);
  return bad_frames_;
}

// out_seq_ is pre-incremented for each message on each connection, so the first unsolicited
// message carries 0x70000001. Channel -1 leaves the Channel element out.
void CtlServer::send_message_all(const std::string& name, const std::string& content_inner) {
  std::lock_guard<std::mutex> g(mu_);
  for (int id : open_ids_locked())
    send_locked(id, ctl_frame(++out_seq_, ctl_message(name, false, 0, "", -1, content_inner)));
}

void CtlServer::send_answer_all(uint32_t seq, const std::string& name, int err) {
  std::lock_guard<std::mutex> g(mu_);
  for (int id : open_ids_locked())
    send_locked(id, ctl_frame(seq, ctl_message(name, true, err, "", 0, "")));
}

void CtlServer::on_accept(int cid) {
  if (close_on_accept_) close_locked(cid);
}

// Consumes only whole frames. A partial frame stays in buf until more bytes arrive.
void CtlServer::on_data(int cid, std::string& buf) {
  while (buf.size() >= kCtlHeader) {
    // With a wrong magic the stream can no longer be framed, so all buffered bytes are discarded
    // and a close is queued.
    if (get_be32(buf.data()) != kCtlMagic) {
      ++bad_frames_;
      buf.clear();
      close_locked(cid);
      return;
    }
    size_t len = get_be32(buf.data() + 8);
    if (len > kMaxPayload) {
      ++bad_frames_;
      buf.clear();
      close_locked(cid);
      return;
    }
    if (buf.size() < kCtlHeader + len) return;
    CtlFrameRecord f;
    f.conn = cid;
    // raw keeps the NUL padding. xml is cut at the first NUL so that padding never reaches the
    // parser.
    f.raw = buf.substr(0, kCtlHeader + len);
    f.seq = get_be32(buf.data() + 4);
    f.length = uint32_t(len);
    f.xml = std::string(buf.data() + kCtlHeader, len);
    size_t nul = f.xml.find('\0');
    if (nul != std::string::npos) f.xml.resize(nul);
    f.msg = ctl_parse(f.xml);
    f.t_ms = sim_now_ms();
    buf.erase(0, kCtlHeader + len);
    // The frame is recorded before handle runs, so count and wait_count see a request even when
    // its script is Silence or Close.
    frames_.push_back(f);
    handle(cid, f);
  }
}

std::string CtlServer::default_content(const std::string& name) const {
  if (name == "POST_NET_DEV_MSG_LOGIN")
    return "<UserInfo><UserName>" + xml_escape(id_.user) +
           "</UserName><PassWord></PassWord><LocalRight>255</LocalRight>"
           "<RemoteRight>255</RemoteRight><Reserve>0</Reserve></UserInfo>";
  if (name == "POST_NET_DEV_MSG_KEEPALIVE")
    return "<TimeEx><Zone>8</Zone><Year>2026</Year><Month>12</Month><Date>14</Date>"
           "<Hour>12</Hour><Minute>0</Minute><Second>0</Second><Day>1</Day>"
           "<MilliSec>0</MilliSec></TimeEx>";
  if (name == "POST_NET_DEV_MSG_CAPABILITIES") {
    std::string resolution(12, '\0');
    // Only bytes 0, 4 and 8 are set, each truncated to char. The defaults {14, 6, 4} fill those
    // three bytes and leave the other nine zero.
    for (int s = 0; s < 3; ++s) resolution[4 * s] = char(id_.resolutions[s]);
    return "<ProductName>" + xml_escape(id_.product_name) +
           "</ProductName><DevType>1</DevType><EncChnCount>1</EncChnCount>"
           "<EthCount>1</EthCount><ChannelCap><StreamCount>" + std::to_string(id_.stream_count) +
           "</StreamCount><Resolution>" + base64(resolution) + "</Resolution></ChannelCap>";
  }
  // This is checked before the version default, so with the store on, a kept NET_DEV_PARAM_VERSION
  // replaces the identity text.
  if (param_store_ && name.rfind("GET_", 0) == 0) {
    auto it = params_.find(name.substr(4));
    if (it != params_.end()) return it->second;
  }
  if (name == "GET_NET_DEV_PARAM_VERSION")
    return "<SerialNo>" + xml_escape(id_.serial) + "</SerialNo><SoftwareVer>" +
           xml_escape(id_.software_version) + "</SoftwareVer><HardwareVer>" +
           xml_escape(id_.hardware_version) + "</HardwareVer>";
  return "";
}

void CtlServer::handle(int cid, const CtlFrameRecord& f) {
  if (!f.msg.ok || f.msg.type != "REQ") return;  // answers to our own messages
  CtlScript s;
  // A positive count is used up one request at a time. With count 2, the second matching request
  // erases the script and the third gets a default CtlScript (Answer, Err 0). A count of -1 never
  // expires.
  auto it = scripts_.find(f.msg.name);
  if (it != scripts_.end()) {
    s = it->second;
    if (it->second.count > 0 && --it->second.count == 0) scripts_.erase(it);
  }
  int err = s.err;
  // A scripted nonzero Err wins. Credentials are compared only when the script would accept the
  // log-in.
  if (f.msg.name == "POST_NET_DEV_MSG_LOGIN" && check_credentials_ && err == 0) {
    if (ctl_content_text(f.xml, "User/UserName") != id_.user ||
        ctl_content_text(f.xml, "User/PassWord") != id_.password)
      err = 3;
  }
  // A keepalive is answered beside the request the device is working on:
  // in in-order mode its answer neither waits for the answers queued before
  // it nor holds back the ones after it.
  const bool keepalive = f.msg.name == "POST_NET_DEV_MSG_KEEPALIVE" || f.msg.name == "POST_MSG_USERKEEPALIVE";
  // Every action honours the script's delay, but only the final Answer passes hold, so Garbage and
  // BadXml answers are never held.
  auto answer = [&](std::string bytes, bool held) {
    if (keepalive)
      send_unordered_locked(cid, std::move(bytes), s.delay_ms, held);
    else
      send_locked(cid, std::move(bytes), s.delay_ms, false, held);
  };
  switch (s.action) {
    case CtlAction::Silence:
      return;
    case CtlAction::Close:
      // The close goes through the ordered path, so in in-order mode it waits behind answers
      // already queued on this connection.
      close_locked(cid, s.delay_ms);
      return;
    case CtlAction::Garbage:
      answer(std::string("\x01\x02\x03\x04garbage-not-a-frame!", 24), false);
      return;
    case CtlAction::BadXml:
      answer(ctl_frame(f.seq, "this is not a message"), false);
      return;
    case CtlAction::Answer:
      break;
  }
  // Reached only for the Answer action. The value is stored before the answer is queued, so a GET_
  // that follows already sees it.
  if (param_store_ && err == 0 && f.msg.name.rfind("SET_", 0) == 0)
    params_[f.msg.name.substr(4)] = f.msg.content_xml;
  std::string session;
  // Both log-ins hand out a session: the device one and the platform user one.
  if ((f.msg.name == "POST_NET_DEV_MSG_LOGIN" || f.msg.name == "POST_MSG_USERLOGIN") && err == 0)
    session = session_.empty() ? "sess-" + std::to_string(cid) : session_;
  std::string content;
  if (err == 0) content = s.has_content ? s.content : default_content(f.msg.name);
  // A request without Channel gives -1, which ctl_message leaves out. Non-numeric text becomes 0
  // through atoi.
  int channel = f.msg.channel.empty() ? -1 : std::atoi(f.msg.channel.c_str());
  answer(ctl_frame(f.seq, ctl_message(f.msg.name, true, err, session, channel, content)), s.hold);
}

}  // namespace sim
