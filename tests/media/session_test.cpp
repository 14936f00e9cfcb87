// RTSP sessions against the scripted server: handshake over each
// transport, authentication, refusals, keep-alive, faults of the peer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "media_env.h"
#include "rtp_build.h"
#include "media/lib/rtsp-watch/rtsp_internal.h"
#include "sim/rtsp_server.h"

namespace {

using sim::RtspServer;

struct Started {
  Started() {
    rtsp_watch_init(1, 0.1, 0.008);
    rtsp_test_set_timers(20, 400);
  }
};

std::vector<std::string> methods(RtspServer& srv) {
  std::vector<std::string> m;
  for (auto& r : srv.requests()) m.push_back(r.method);
  return m;
}

// A session opened on the server and played until the server saw PLAY.
rtsp_s* play_session(RtspServer& srv, MediaRecorder& rec, int transport) {
  rtsp_s* s = new_session(&rec);
  EXPECT_EQ(rtsp_session_open(s, srv.url().c_str(), transport, nullptr, nullptr), 0);
  EXPECT_EQ(rtsp_session_play(s, 0, 0), 0);
  EXPECT_TRUE(srv.wait_method("PLAY", 5000));
  return s;
}

bool wait_params(MediaRecorder& rec, size_t n) {
  return rec.wait([n](MediaRecorder& r) { return r.params.size() >= n; });
}

TEST(NetSession, InterleavedHandshakeSetsUpEachMediumAndPlays) {
  Started st;
  RtspServer srv;
  ASSERT_TRUE(srv.start({}));
  auto& rec = make_recorder();
  rtsp_s* s = play_session(srv, rec, 0);
  auto reqs = srv.requests();
  ASSERT_EQ(methods(srv), (std::vector<std::string>{"DESCRIBE", "SETUP", "SETUP", "PLAY"}));
  for (size_t i = 0; i < reqs.size(); ++i) EXPECT_EQ(reqs[i].cseq, int(i) + 1);
  EXPECT_EQ(reqs[0].uri, srv.url());
  EXPECT_EQ(reqs[0].headers["Accept"], "application/sdp");
  EXPECT_EQ(reqs[0].headers.count("Authorization"), 0u);
  EXPECT_EQ(reqs[1].uri, srv.url() + "/trackID=0");
  EXPECT_EQ(reqs[1].headers["Transport"], "RTP/AVP/TCP;unicast;interleaved=0-1");
  EXPECT_EQ(reqs[1].headers.count("Session"), 0u);
  EXPECT_EQ(reqs[2].headers["Transport"], "RTP/AVP/TCP;unicast;interleaved=2-3");
  EXPECT_EQ(reqs[2].headers["Session"], "5A1E5A1E");
  EXPECT_EQ(reqs[3].uri, srv.url() + "/");
  EXPECT_EQ(reqs[3].headers["Range"], "npt=0.000-");
  EXPECT_EQ(reqs[3].headers["Session"], "5A1E5A1E");
  ASSERT_TRUE(wait_params(rec, 2));
  {
    std::lock_guard<std::mutex> g(rec.mu);
    EXPECT_EQ(rec.params[0].kind, 0u);
    EXPECT_EQ(rec.params[0].sps_len, 18u);  // Z0IAKeKQFAe2AtwEBAaQeJEV
    EXPECT_EQ(rec.params[0].pps_len, 4u);   // aM48gA==
    EXPECT_EQ(rec.params[0].sps[0], 0x67);
    EXPECT_NE(strstr(rec.params[0].sdp, "H264/90000"), nullptr);
    EXPECT_EQ(rec.params[1].kind, 1u);
    EXPECT_EQ(rec.params[1].sps_len, 0u);
  }
  EXPECT_EQ(rtsp_test_session_state(s), 1);

  // RTP on channel 0, RTCP on channel 1; runt and foreign-version packets
  // are dropped.
  auto rtp = rtpb::packet(96, 7, 90000, {0x65, 1, 2, 3});
  ASSERT_TRUE(srv.send_interleaved(0, {1, 2, 3}));
  auto v1 = rtp;
  v1[0] = 0x40;
  ASSERT_TRUE(srv.send_interleaved(0, v1));
  ASSERT_TRUE(srv.send_interleaved(2, rtpb::packet(8, 1, 160, std::vector<uint8_t>(160, 0xD5))));
  ASSERT_TRUE(srv.send_interleaved(0, rtp));
  ASSERT_TRUE(rec.wait([](MediaRecorder& r) { return r.packets.size() >= 2; }));
  {
    std::lock_guard<std::mutex> g(rec.mu);
    ASSERT_EQ(rec.packets.size(), 2u);
    EXPECT_EQ(rec.packets[0].kind, 1u);
    EXPECT_EQ(rec.packets[0].pt, 8);
    EXPECT_EQ(rec.packets[1].kind, 0u);
    EXPECT_EQ(rec.packets[1].ts, 90000u);
    EXPECT_EQ(rec.packets[1].data, rtp);
  }
  ASSERT_TRUE(srv.send_interleaved(1, rtpb::sender_report(0xCAFEBABE, 0x01020304, 0x05060708)));
  ASSERT_TRUE(srv.wait_client_frames(1, 5000));
  auto frames = srv.client_frames();
  EXPECT_EQ(frames[0].first, 1);
  ASSERT_EQ(frames[0].second.size(), 48u);
  EXPECT_EQ(frames[0].second[1], 201);
  EXPECT_TRUE(finish_session(s, rec));
  EXPECT_FALSE(rec.has_reason(254));
}

TEST(NetSession, UdpHandshakeBindsEvenPortPairsAndAnswersRtcpFromTheServerOnly) {
  Started st;
  RtspServer srv;
  ASSERT_TRUE(srv.start({}));
  auto& rec = make_recorder();
  rtsp_s* s = play_session(srv, rec, 1);
  auto ports = srv.client_ports();
  ASSERT_EQ(ports.size(), 2u);
  for (auto& p : ports) {
    EXPECT_EQ(p.first % 2, 0);
    EXPECT_EQ(p.second, p.first + 1);
    EXPECT_GE(p.first, 25000);
    EXPECT_LT(p.second, 30000);
  }
  EXPECT_NE(ports[0].first, ports[1].first);

  // A datagram from a stranger's socket is not taken.
  int stranger = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &to.sin_addr);
  sockaddr_in from = to;
  from.sin_port = 0;
  ASSERT_EQ(bind(stranger, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(uint16_t(ports[0].first));
  auto forged = rtpb::packet(96, 1, 1, {0x65, 9});
  sendto(stranger, forged.data(), forged.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(stranger);

  auto rtp = rtpb::packet(96, 100, 1234, {0x41, 1, 2});
  ASSERT_TRUE(srv.send_udp(0, rtp));
  ASSERT_TRUE(rec.wait([](MediaRecorder& r) { return !r.packets.empty(); }));
  ASSERT_TRUE(srv.send_udp(0, rtpb::sender_report(0x0A0B0C0D, 0x11223344, 0x55667788), true));
  ASSERT_TRUE(srv.wait_client_rtcp(1, 5000));
  {
    std::lock_guard<std::mutex> g(rec.mu);
    ASSERT_EQ(rec.packets.size(), 1u);
    EXPECT_EQ(rec.packets[0].data, rtp);
  }
  auto rr = srv.client_rtcp()[0];
  ASSERT_EQ(rr.size(), 48u);
  // RFC 3550: RR (201) with one report block, then SDES (202) with one chunk.
  EXPECT_EQ(rr[0], 0x81);
  EXPECT_EQ(rr[1], 201);
  EXPECT_EQ(rr[3], 7);
  EXPECT_EQ(std::vector<uint8_t>(rr.begin() + 8, rr.begin() + 12), (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
  EXPECT_EQ(std::vector<uint8_t>(rr.begin() + 16, rr.begin() + 20), (std::vector<uint8_t>{0, 0, 0, 100}));
  EXPECT_EQ(std::vector<uint8_t>(rr.begin() + 24, rr.begin() + 28), (std::vector<uint8_t>{0x33, 0x44, 0x55, 0x66}));
  EXPECT_EQ(rr[32], 0x81);
  EXPECT_EQ(rr[33], 202);
  EXPECT_EQ(rr[35], 3);
  EXPECT_EQ(std::vector<uint8_t>(rr.begin() + 4, rr.begin() + 8), std::vector<uint8_t>(rr.begin() + 36, rr.begin() + 40));
  EXPECT_TRUE(finish_session(s, rec));
}

struct AuthCase {
  const char* name;
  std::string auth;
  bool always_fails;
  const char* user;
  const char* password;
  bool plays;
  size_t describes;
};

TEST(NetSession, AuthenticationTable) {
  Started st;
  const AuthCase cases[] = {
      {"digest", "digest", false, "admin", "s3cret", true, 2},
      {"basic", "basic", false, "admin", "s3cret", true, 2},
      {"digest wrong password", "digest", false, "admin", "wrong", false, 2},
      {"basic refused twice", "basic", true, "admin", "s3cret", false, 2},
      {"no password", "digest", false, "admin", nullptr, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RtspServer::Options o;
    o.auth = c.auth;
    o.auth_always_fails = c.always_fails;
    RtspServer srv;
    ASSERT_TRUE(srv.start(o));
    auto& rec = make_recorder();
    rtsp_s* s = new_session(&rec);
    testing::internal::CaptureStderr();
    ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 0, c.user, c.password), 0);
    rtsp_session_play(s, 0, 0);
    if (c.plays) {
      ASSERT_TRUE(srv.wait_method("PLAY", 5000));
    } else {
      ASSERT_TRUE(rec.wait([](MediaRecorder& r) { return !r.reasons.empty(); }));
    }
    std::string err = testing::internal::GetCapturedStderr();
    auto reqs = srv.requests();
    size_t describes = 0;
    for (auto& r : reqs) describes += r.method == "DESCRIBE";
    EXPECT_EQ(describes, c.describes);
    if (c.plays) {
      EXPECT_EQ(reqs[1].cseq, 2);
      for (size_t i = 1; i < reqs.size(); ++i) {
        const std::string& a = reqs[i].headers["Authorization"];
        if (c.auth == "basic")
          EXPECT_EQ(a, "Basic YWRtaW46czNjcmV0");  // admin:s3cret
        else
          EXPECT_EQ(a, srv.expected_digest(reqs[i].method, reqs[i].uri));
      }
    } else {
      EXPECT_TRUE(rec.has_reason(254));
    }
    // Passwords never reach the diagnostics.
    EXPECT_EQ(err.find("s3cret"), std::string::npos);
    EXPECT_TRUE(finish_session(s, rec));
  }
}

TEST(NetSession, DigestMatchesAHandComputedResponse) {
  // MD5 values computed apart from this code base for user "admin",
  // password "s3cret", realm "Kestrune", nonce "f00dcafe", DESCRIBE of
  // rtsp://127.0.0.1:554/live/main.
  RtspServer srv;
  EXPECT_EQ(srv.expected_digest("DESCRIBE", "rtsp://127.0.0.1:554/live/main"),
            "Digest username=\"admin\", realm=\"Kestrune\", nonce=\"f00dcafe\", "
            "uri=\"rtsp://127.0.0.1:554/live/main\", response=\"cadd042602cdfb3d767376fe30b74a72\"");
}

TEST(NetSession, RefusedDescribeReports254Once) {
  Started st;
  RtspServer::Options o;
  o.describe_status = 404;
  RtspServer srv;
  ASSERT_TRUE(srv.start(o));
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 0, nullptr, nullptr), 0);
  ASSERT_TRUE(rec.wait([](MediaRecorder& r) { return !r.reasons.empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(methods(srv), std::vector<std::string>{"DESCRIBE"});
  EXPECT_TRUE(finish_session(s, rec));
  std::lock_guard<std::mutex> g(rec.mu);
  EXPECT_EQ(rec.reasons, (std::vector<int>{254, 255}));
}

// The requests of the open, keep-alives left out.
std::vector<std::string> open_methods(RtspServer& srv) {
  std::vector<std::string> m;
  for (auto& r : srv.requests()) {
    if (r.method != "OPTIONS" && r.method != "GET_PARAMETER") m.push_back(r.method);
  }
  return m;
}

// A request whose text does not fit is never sent cut short: the session
// fails at once, its connection is shut and the server has received only
// whole requests. Answers short enough for the reader make requests that
// do not fit: a Content-Base of 4,000 characters the SETUP, a session id of
// 4,050 the PLAY, one of 3,970 the OPTIONS keep-alive (the PLAY still
// fits). Met on a loop thread, the refusal is the owner's only report;
// met by rtsp_session_play, it is its result and the final report follows.
TEST(NetSession, ARequestThatDoesNotFitFailsTheSession) {
  Started st;
  const std::string kOneMedium =
      "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=x\r\nt=0 0\r\nm=video 0 RTP/AVP 96\r\n"
      "a=rtpmap:96 H264/90000\r\na=control:trackID=0\r\n";
  const std::string kBase = "rtsp://127.0.0.1/live/";
  const struct {
    const char* name;
    int transport;
    std::string content_base, session;
    bool play_once_set_up;  // rtsp_session_play sends the PLAY itself
    std::vector<std::string> sent;
  } cases[] = {
      {"SETUP, interleaved", 0, kBase + std::string(4000, 'b') + "/", "5A1E5A1E", false, {"DESCRIBE"}},
      {"SETUP, UDP", 1, kBase + std::string(4000, 'b') + "/", "5A1E5A1E", false, {"DESCRIBE"}},
      {"PLAY", 0, kBase, std::string(4050, 's'), false, {"DESCRIBE", "SETUP"}},
      {"PLAY by rtsp_session_play", 0, kBase, std::string(4050, 's'), true, {"DESCRIBE", "SETUP"}},
      {"keep-alive", 0, kBase, std::string(3970, 's') + ";timeout=2", false, {"DESCRIBE", "SETUP", "PLAY"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No keep-alive while the test waits for the set-up.
    rtsp_test_set_timers(c.play_once_set_up ? 600000 : 20, 400);
    RtspServer::Options o;
    o.sdp = kOneMedium;
    o.content_base = c.content_base;
    o.session = c.session;
    RtspServer srv;
    ASSERT_TRUE(srv.start(o));
    auto& rec = make_recorder();
    rtsp_s* s = new_session(&rec);
    // Asked for before the open, the PLAY goes out when the last SETUP is
    // answered, on the loop thread.
    if (!c.play_once_set_up) {
      EXPECT_EQ(rtsp_session_play(s, 0, 0), 0);
    }
    ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), c.transport, nullptr, nullptr), 0);
    if (c.play_once_set_up) {
      for (int i = 0; i < 6000 && rtsp_test_session_state(s) != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_EQ(rtsp_test_session_state(s), 1) << "never set up";
      EXPECT_EQ(rtsp_session_play(s, 0, 0), RTSP_ERR_FAILED);
    } else {
      ASSERT_TRUE(rec.wait([](MediaRecorder& r) { return !r.reasons.empty(); })) << "no failure was reported";
    }
    size_t unparsed = 0;
    ASSERT_TRUE(srv.wait_client_gone(60000, &unparsed)) << "the connection was kept";
    EXPECT_EQ(unparsed, 0u) << "the server received a request cut short";
    EXPECT_EQ(open_methods(srv), c.sent);
    // No OPTIONS naming the long session got out (a GET_PARAMETER naming
    // it is shorter than the PLAY and fits).
    for (auto& r : srv.requests()) {
      if (r.method == "OPTIONS") {
        EXPECT_EQ(r.headers.count("Session"), 0u);
      }
    }
    if (c.play_once_set_up) {
      EXPECT_TRUE(finish_session(s, rec));
      std::lock_guard<std::mutex> g(rec.mu);
      EXPECT_EQ(rec.reasons, std::vector<int>{255});
    } else {
      {
        std::lock_guard<std::mutex> g(rec.mu);
        EXPECT_EQ(rec.reasons, std::vector<int>{-RTSP_ERR_FAILED});
      }
      EXPECT_EQ(rtsp_session_destroy(s), 0);
    }
  }
  rtsp_test_set_timers(20, 400);
}

TEST(NetSession, KeepAliveByTimeoutParity) {
  Started st;
  struct Case {
    const char* session;
    const char* method;
    int timeout;
  } cases[] = {
      {"ABC;timeout=90", "OPTIONS", 90},
      {"ABC;timeout=60", "GET_PARAMETER", 60},
      {"ABC;timeout=0", "GET_PARAMETER", 60},
      {"ABC", "GET_PARAMETER", 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session);
    RtspServer::Options o;
    o.session = c.session;
    RtspServer srv;
    ASSERT_TRUE(srv.start(o));
    auto& rec = make_recorder();
    rtsp_s* s = new_session(&rec);
    ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 0, nullptr, nullptr), 0);
    rtsp_session_play(s, 0, 0);
    ASSERT_TRUE(srv.wait_method(c.method, 10000));
    EXPECT_EQ(rtsp_test_session_timeout(s), c.timeout);
    char id[64];
    rtsp_test_session_id(s, id, sizeof id);
    EXPECT_STREQ(id, "ABC");
    auto reqs = srv.requests();
    const auto& ka = reqs.back();
    EXPECT_EQ(ka.uri, srv.url());
    // Either keep-alive names the session, or a server does not count it.
    ASSERT_EQ(ka.headers.count("Session"), 1u);
    EXPECT_EQ(ka.headers.at("Session"), "ABC");
    if (std::string(c.method) == "OPTIONS") {
      EXPECT_EQ(ka.headers.at("Accept"), "application/sdp");
    }
    // the answer to a keep-alive is not awaited and changes nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rtsp_test_session_state(s), 1);
    EXPECT_TRUE(finish_session(s, rec));
  }
}

// The steps of a SETUP answer: the Transport values name the interleaved
// channels, the first Session value the session and its time-out, and a
// missing Session ends the set-up there.
TEST(NetSession, SetupAnswerTable) {
  Started st;
  struct Case {
    const char* name;
    const char* transport;
    const char* session;  // null: no Session header
    int rtp, rtcp;        // channels of the first medium
    const char* id;
    int timeout;
    bool plays;
  } cases[] = {
      {"channels from the answer", "RTP/AVP/TCP;unicast;interleaved=6-7", "S1", 6, 7, "S1", 60, true},
      {"Transport split at commas", "RTP/AVP/TCP;unicast;interleaved=4-5,RTP/AVP;unicast", "S1", 4, 5, "S1", 60, true},
      {"interleaved= without channels", "RTP/AVP/TCP;unicast;interleaved=", "S1", 0, 1, "S1", 60, true},
      {"session time-out", "RTP/AVP/TCP;unicast;interleaved=0-1", "S2;timeout=30", 0, 1, "S2", 30, true},
      {"time-out of 0", "RTP/AVP/TCP;unicast;interleaved=0-1", "S3;timeout=0", 0, 1, "S3", 60, true},
      {"no Session", "RTP/AVP/TCP;unicast;interleaved=0-1", nullptr, 0, 1, "", 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RtspServer::Options o;
    o.hook = [&c](const sim::RtspRequest& req, sim::RtspAnswer* a) {
      if (req.method != "SETUP") return false;
      a->headers = {{"Transport", c.transport}};
      if (c.session) a->headers.push_back({"Session", c.session});
      return true;
    };
    RtspServer srv;
    ASSERT_TRUE(srv.start(o));
    auto& rec = make_recorder();
    rtsp_s* s = new_session(&rec);
    testing::internal::CaptureStderr();
    ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 0, nullptr, nullptr), 0);
    rtsp_session_play(s, 0, 0);
    if (c.plays) {
      EXPECT_TRUE(srv.wait_method("PLAY", 5000));
      EXPECT_EQ(rtsp_test_session_state(s), 1);
    } else {
      EXPECT_TRUE(srv.wait_requests(2, 5000));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_EQ(methods(srv), (std::vector<std::string>{"DESCRIBE", "SETUP"}));
      EXPECT_EQ(rtsp_test_session_state(s), 0);
    }
    std::string err = testing::internal::GetCapturedStderr();
    if (!c.session) {
      EXPECT_NE(err.find("[FC] Server SETUP response, No 'Session:' field."), std::string::npos);
    }
    int rtp[4], rtcp[4];
    ASSERT_GE(rtsp_test_stream_ports(s, rtp, rtcp, 4), 1);
    EXPECT_EQ(rtp[0], c.rtp);
    EXPECT_EQ(rtcp[0], c.rtcp);
    char id[64];
    rtsp_test_session_id(s, id, sizeof id);
    EXPECT_STREQ(id, c.id);
    EXPECT_EQ(rtsp_test_session_timeout(s), c.timeout);
    EXPECT_TRUE(finish_session(s, rec));
  }
}

TEST(NetSession, PeerFaults) {
  Started st;
  struct Case {
    const char* name;
    RtspServer::Options opt;
    bool plays;
  };
  RtspServer::Options split;
  split.byte_by_byte = true;
  RtspServer::Options lf;
  lf.line_end = "\n";
  RtspServer::Options cr;
  cr.line_end = "\r";
  RtspServer::Options cseq;
  cseq.cseq_offset = 5;
  RtspServer::Options close_after;
  close_after.close_after_play = true;
  RtspServer::Options no_media;
  no_media.sdp = "v=0\r\ns=empty\r\n";
  RtspServer::Options empty_body;  // a body of no bytes is an SDP without media
  empty_body.hook = [](const sim::RtspRequest& req, sim::RtspAnswer* a) {
    if (req.method != "DESCRIBE") return false;
    a->headers = {{"Content-Length", "0"}};
    return true;
  };
  const Case cases[] = {
      {"split at every byte", split, true},   {"LF line ends", lf, true},     {"CR line ends", cr, true},
      {"wrong CSeq", cseq, false},            {"close after PLAY", close_after, true},
      {"SDP without media", no_media, false}, {"DESCRIBE body of no bytes", empty_body, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RtspServer srv;
    ASSERT_TRUE(srv.start(c.opt));
    auto& rec = make_recorder();
    rtsp_s* s = new_session(&rec);
    testing::internal::CaptureStderr();
    ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 0, nullptr, nullptr), 0);
    rtsp_session_play(s, 0, 0);
    if (c.plays) {
      EXPECT_TRUE(srv.wait_method("PLAY", 10000));
    } else {
      EXPECT_TRUE(srv.wait_requests(1, 5000));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_EQ(methods(srv), std::vector<std::string>{"DESCRIBE"});
    }
    std::string err = testing::internal::GetCapturedStderr();
    if (std::string(c.name) == "wrong CSeq") {
      EXPECT_NE(err.find("[FC] Unexpected RTSP response[wait_seq:1, cseq:6]."), std::string::npos);
    }
    if (std::string(c.name) == "SDP without media" || std::string(c.name) == "DESCRIBE body of no bytes") {
      EXPECT_NE(err.find("[FC] Media dosn't have stream!"), std::string::npos);
    }
    // Nothing but the final report reaches the owner.
    EXPECT_TRUE(finish_session(s, rec));
    std::lock_guard<std::mutex> g(rec.mu);
    EXPECT_EQ(rec.reasons, std::vector<int>{255});
  }
}

TEST(NetSession, RefusedConnectReportsTheErrorAndNoFinal) {
  Started st;
  const int port = unused_loopback_port();
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/x";
  int rc = rtsp_session_open(s, url.c_str(), 0, nullptr, nullptr);
  if (rc == 0) {
    ASSERT_TRUE(rec.wait([](MediaRecorder& r) { return !r.reasons.empty(); }));
    EXPECT_EQ(rec.reasons[0], ECONNREFUSED);
    EXPECT_EQ(rtsp_session_destroy(s), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> g(rec.mu);
    EXPECT_EQ(rec.reasons.size(), 1u);
  } else {
    EXPECT_EQ(rc, -ECONNREFUSED);
    EXPECT_TRUE(finish_session(s, rec));
  }
}

TEST(NetSession, UnansweredConnectTimesOutWith138) {
  Started st;
  // A listener whose accept queue is full drops further connection attempts.
  sockaddr_in a;
  int lfd = loopback_tcp(&a);
  listen(lfd, 0);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(c);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  std::string url = "rtsp://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x";
  ASSERT_EQ(rtsp_session_open(s, url.c_str(), 0, nullptr, nullptr), 0);
  ASSERT_TRUE(rec.wait([](MediaRecorder& r) { return !r.reasons.empty(); }, 10000));
  EXPECT_EQ(rec.reasons[0], 138);
  EXPECT_EQ(rtsp_session_destroy(s), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard<std::mutex> g(rec.mu);
    EXPECT_EQ(rec.reasons, std::vector<int>{138});
  }
  for (int c : fillers) close(c);
  close(lfd);
}

TEST(NetSession, OpenRefusesBadUrlsAndSecondOpens) {
  Started st;
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  testing::internal::CaptureStderr();
  EXPECT_EQ(rtsp_session_open(s, "", 0, nullptr, nullptr), -22);
  EXPECT_EQ(rtsp_session_open(s, "rtsp://127.0.0.1:554", 0, nullptr, nullptr), -22);
  EXPECT_EQ(rtsp_session_open(s, "rtsp://127.0.0.1/x", 0, nullptr, nullptr), -22);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[FC] Invalid url while open session."), std::string::npos);
  EXPECT_NE(err.find("[FC] Invalid URL given."), std::string::npos);
  EXPECT_NE(err.find("[FC] Session already opened."), std::string::npos);
  EXPECT_TRUE(finish_session(s, rec));
}

TEST(NetSession, CredentialsInTheUrlStayOutOfHostAndLogs) {
  Started st;
  RtspServer srv;
  ASSERT_TRUE(srv.start({}));
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  std::string url = "rtsp://admin:s3cret@127.0.0.1:" + std::to_string(srv.port()) + "/live/main";
  testing::internal::CaptureStderr();
  ASSERT_EQ(rtsp_session_open(s, url.c_str(), 0, nullptr, nullptr), 0);
  rtsp_session_play(s, 0, 0);
  ASSERT_TRUE(srv.wait_method("PLAY", 5000));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("s3cret"), std::string::npos);
  EXPECT_EQ(srv.requests()[0].uri, srv.url());
  char red[256];
  rtsp_url_redact(url.c_str(), red, sizeof red);
  EXPECT_EQ(std::string(red), srv.url());
  EXPECT_TRUE(finish_session(s, rec));
}

}  // namespace

namespace {

// Multicast against the scripted server, inside the namespace of
// in_netns.sh: the SETUP asks for multicast, the answer names the group,
// and RTP and RTCP sent to the group arrive; RTCP is answered.
TEST(NetnsSession, MulticastGroupFromTheSetupAnswer) {
  if (!getenv("MEDIA_IN_NETNS")) GTEST_SKIP() << "needs its own network namespace (run through ctest)";
  Started st;
  sim::RtspServer::Options o;
  o.bind_ip = "198.51.100.1";
  o.multicast_group = "239.255.7.7";
  o.multicast_port = 27000;
  sim::RtspServer srv;
  ASSERT_TRUE(srv.start(o));
  auto& rec = make_recorder();
  rtsp_s* s = play_session(srv, rec, 2);
  auto reqs = srv.requests();
  EXPECT_EQ(reqs[1].headers["Transport"], "RTP/AVP;multicast");
  auto rtp = rtpb::packet(96, 3, 3000, {0x65, 1});
  auto audio = rtpb::packet(8, 9, 160, std::vector<uint8_t>(160, 0xD5));
  for (int i = 0; i < 20 && rec.packets.size() < 2; ++i) {
    srv.send_udp(0, rtp);
    srv.send_udp(1, audio);
    rec.wait([](MediaRecorder& r) { return r.packets.size() >= 2; }, 200);
  }
  {
    std::lock_guard<std::mutex> g(rec.mu);
    ASSERT_GE(rec.packets.size(), 2u);
  }
  ASSERT_TRUE(srv.send_udp(0, rtpb::sender_report(0x99, 1, 2), true));
  EXPECT_TRUE(srv.wait_client_rtcp(1, 5000));
  EXPECT_TRUE(finish_session(s, rec));
}

}  // namespace

namespace {

// SETUP addresses: the base without its final '/', then the control value
// from behind its last '/'; a medium without a control is set up at the
// base itself.
TEST(NetSession, SetupUriFromContentBaseAndControl) {
  Started st;
  sim::RtspServer::Options o;
  o.content_base = "rtsp://127.0.0.1/cam/";
  o.sdp =
      "v=0\r\ns=x\r\nm=video 0 RTP/AVP 96\r\na=control:rtsp://127.0.0.1/cam/track=5\r\n"
      "m=audio 0 RTP/AVP 0\r\nm=meta 0 RTP/AVP 107\r\na=control:m1\r\n";
  sim::RtspServer srv;
  ASSERT_TRUE(srv.start(o));
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  testing::internal::CaptureStderr();
  ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 0, nullptr, nullptr), 0);
  rtsp_session_play(s, 0, 0);
  ASSERT_TRUE(srv.wait_method("PLAY", 5000));
  testing::internal::GetCapturedStderr();
  auto reqs = srv.requests();
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_EQ(reqs[1].uri, "rtsp://127.0.0.1/cam/track=5");
  EXPECT_EQ(reqs[2].uri, "rtsp://127.0.0.1/cam/");
  EXPECT_EQ(reqs[3].uri, "rtsp://127.0.0.1/cam/m1");
  EXPECT_EQ(reqs[3].headers["Transport"], "RTP/AVP/TCP;unicast;interleaved=4-5");
  EXPECT_EQ(reqs[4].uri, "rtsp://127.0.0.1/cam/");
  ASSERT_TRUE(rec.wait([](MediaRecorder& r) { return r.params.size() >= 3; }));
  {
    std::lock_guard<std::mutex> g(rec.mu);
    EXPECT_EQ(rec.params[2].kind, 2u);  // "meta"
  }
  EXPECT_TRUE(finish_session(s, rec));
}

}  // namespace

namespace {

// An RTP port that another program holds: its pair is given back and the
// next pair is bound. Runs in a namespace of its own, where no other test
// process holds the first ports of the range.
TEST(NetnsSession, UdpSkipsAPortInUse) {
  if (!getenv("MEDIA_IN_NETNS")) GTEST_SKIP() << "needs its own network namespace (run through ctest)";
  Started st;
  pthread_mutex_lock(&rtp_port_mutex);
  rtp_port_map_init();
  pthread_mutex_unlock(&rtp_port_mutex);
  int holder = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(25000);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << strerror(errno);
  sim::RtspServer srv;
  ASSERT_TRUE(srv.start({}));
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  testing::internal::CaptureStderr();
  ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 1, nullptr, nullptr), 0);
  rtsp_session_play(s, 0, 0);
  ASSERT_TRUE(srv.wait_method("PLAY", 5000));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[FC] Bind socket failed on port '25000'."), std::string::npos);
  auto ports = srv.client_ports();
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0], std::make_pair(25002, 25003));
  EXPECT_EQ(ports[1], std::make_pair(25004, 25005));
  EXPECT_TRUE(finish_session(s, rec));
  close(holder);
  // the streams gave their ports back
  int first = 0, end = 0, used = 0;
  pthread_mutex_lock(&rtp_port_mutex);
  rtp_port_map_range(&first, &end, &used);
  pthread_mutex_unlock(&rtp_port_mutex);
  EXPECT_EQ(used, 0);
}

// Shutdown closes every listed session (playing over UDP, playing
// interleaved, never opened); each owner gets its final report, no session
// can be made until the next start-up, which begins with a clear port map.
TEST(NetSession, ShutdownClosesListedSessionsAndStartsAgain) {
  Started st;
  RtspServer srv_udp, srv_tcp;
  ASSERT_TRUE(srv_udp.start({}));
  ASSERT_TRUE(srv_tcp.start({}));
  auto& rec_udp = make_recorder();
  auto& rec_tcp = make_recorder();
  auto& rec_idle = make_recorder();
  play_session(srv_udp, rec_udp, 1);
  play_session(srv_tcp, rec_tcp, 0);
  ASSERT_NE(new_session(&rec_idle), nullptr);
  rtsp_watch_deinit();
  for (MediaRecorder* rec : {&rec_udp, &rec_tcp, &rec_idle}) {
    EXPECT_TRUE(rec->wait([](MediaRecorder& r) { return !r.reasons.empty(); }));
    std::lock_guard<std::mutex> g(rec->mu);
    EXPECT_EQ(rec->reasons, std::vector<int>{255});
  }
  EXPECT_FALSE(rtsp_watch_started());
  EXPECT_EQ(rtsp_session_new(), nullptr);
  rtsp_watch_init(1, 0.1, 0.008);
  int first = 0, end = 0, used = 0;
  pthread_mutex_lock(&rtp_port_mutex);
  rtp_port_map_range(&first, &end, &used);
  pthread_mutex_unlock(&rtp_port_mutex);
  EXPECT_EQ(used, 0);
  rtsp_s* again = rtsp_session_new();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(rtsp_session_destroy(again), 0);
}

}  // namespace
