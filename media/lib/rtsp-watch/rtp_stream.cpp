// Per-medium RTP and RTCP transport (interleaved, UDP unicast, multicast),
// the RTP payload parser with the medium's parameter record, and the
// receiver reports that answer RTCP.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "media/lib/rtsp-watch/rtsp_internal.h"
#include "protocol/protocol.h"

namespace {

// Gives each medium of an RTSP session its RTP and RTCP transport: a UDP port pair from a shared
// port map (transport 1), two unbound sockets that rtp_stream_set_multicast later binds and joins
// to a group (transport 2), or a pair of interleaved channel numbers on the RTSP connection.
// rtp_stream_add opens a stream, installs the single pass-through parser, links the stream into
// the media list and schedules its read watches. Each watch holds its own stream reference, which
// its finalize drops. Incoming RTP, from a socket or from interleaved delivery, is checked, its
// SSRC and sequence number are recorded, and it is handed whole to the session's data callback.
// RTCP is answered with a receiver report built by rtcp_make_rr. The last unref of a stream
// releases the parser, the sockets and the ports, then drops the session reference.
const int kRecvMax = 16384;
std::atomic<uint32_t> g_rr_ssrc_seq{0};
// Per-process random base for receiver SSRCs. rtp_stream_new adds 0x9E3779B9 times a counter that
// starts at 1, so the first stream gets base + 0x9E3779B9 and the second gets base + 0x3C6EF372.
// The multiplier is odd, so the values stay distinct until the counter wraps.
uint32_t g_rr_ssrc_base = [] {
  std::random_device rd;
  return uint32_t(rd());
}();

// Receiver SSRC of a stream: fixed for its life, distinct between streams.
uint32_t rr_ssrc_of(const rtp_stream_t* st) {
  // rtp_stream_new stores the SSRC in native byte order in bytes 8..11 of state_area. memcpy reads
  // it without any alignment assumption; rtcp_make_rr writes it out big-endian.
  uint32_t v;
  memcpy(&v, st->state_area + 8, 4);
  return v;
}

int rtsp_noop_fin(rtp_stream_t*) { return 0; }

// ---------------------------------------------------------------------------
// The one payload parser: every packet is passed on whole.

int rtp_fake_init(rtp_stream_t* st, rtp_parser_t*, int) {
  // Builds the medium's parameter record from its SDP section, attaches the session's SDP text and
  // reports it through data_cb with no packet. The record is freed right after the call, so the
  // callback must copy whatever it keeps. Fails only when the allocation fails.
  rtp_param_rec_t* rec = static_cast<rtp_param_rec_t*>(calloc(1, sizeof(rtp_param_rec_t)));
  if (!rec) return RTSP_ERR_FAILED;
  rtp_param_rec_fill(rec, st->sdp_media, st->kind);
  rtsp_s* s = st->session;
  if (s->data_cb) {
    if (s->sdp_text) snprintf(rec->sdp, sizeof rec->sdp, "%s", s->sdp_text);
    s->data_cb(s->user_data, nullptr, rec, 0);
  }
  free(rec);
  return 0;
}

// The packet goes out unchanged, RTP header included. Returning 0 makes both delivery paths pass
// it to data_cb; kind, ts and pt are already set by fill_desc.
int rtp_fake_parse(rtp_stream_t*, uint8_t* pkt, uint32_t len, rtp_pkt_desc_t* desc) {
  desc->data = pkt;
  desc->len = len;
  return 0;
}

// Both lists end with a null entry, which rtp_parser_has_name and rtp_parser_new rely on to stop.
const char* const kFakeNames[] = {"RTP-FAKE", nullptr};
const rtp_parser_ops_t kFakeOps = {kFakeNames, rtp_fake_init, rtp_fake_parse, rtsp_noop_fin};
const rtp_parser_ops_t* const kParsers[] = {&kFakeOps, nullptr};

bool rtp_parser_has_name(const rtp_parser_ops_t* ops, const char* name) {
  for (const char* const* n = ops->names; *n; ++n)
    if (strcmp(*n, name) == 0) return true;
  return false;
}

// Copies a base64 item of at most 512 decoded bytes.
void take_b64(const char* text, size_t len, uint8_t* dst, uint32_t* dst_len) {
  uint8_t* out = nullptr;
  size_t n = 0;
  // On a decode failure, or a result over 512 bytes, dst and dst_len are left as they were, which
  // is zero after the memset in rtp_param_rec_fill.
  if (!rtsp_base64_decode(text, len, &out, &n)) return;
  if (n <= 512) {
    memcpy(dst, out, n);
    *dst_len = uint32_t(n);
  }
  free(out);
}

// ---------------------------------------------------------------------------

void fill_desc(rtp_pkt_desc_t* d, const rtp_stream_t* st, const uint8_t* p) {
  d->kind = st->kind;
  // Reads the big-endian timestamp from bytes 4..7. The mask drops the marker bit from byte 1.
  // Callers run rtp_well_formed first.
  d->ts = (uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) | (uint32_t(p[6]) << 8) | p[7];
  d->pt = p[1] & 0x7F;
}

void note_packet(rtp_stream_t* st, const uint8_t* p) {
  // Sender SSRC from bytes 8..11 and sequence number from bytes 2..3. Both are atomics because
  // rtcp_make_rr reads last_seq when building a report.
  st->ssrc.store((uint32_t(p[8]) << 24) | (uint32_t(p[9]) << 16) | (uint32_t(p[10]) << 8) | p[11]);
  st->last_seq.store(uint16_t((p[2] << 8) | p[3]));
}

bool from_server(const rtp_stream_t* st, const sockaddr_in& from) {
  return from.sin_family == AF_INET && from.sin_addr.s_addr == st->session->server;
}

// Unicast packets count only when they come from the RTSP server.
bool source_ok(const rtp_stream_t* st, const sockaddr_in& from) {
  // Only the unicast transport (1) filters RTP by sender. Multicast and interleaved RTP are
  // accepted from any source.
  if (st->transport != 1) return true;
  return from_server(st, from);
}

// RTCP is answered, so it is taken from the RTSP server alone on every
// transport: a multicast port is bound to any address, and answering
// whoever writes to it would make the client a reflector.
bool rtcp_source_ok(const rtp_stream_t* st, const sockaddr_in& from) { return from_server(st, from); }

void rtp_stream_ref(rtp_stream_t* st) { st->ref.fetch_add(1); }

int rtsp_rtp_dispatch(gsource_t* src, int, void* user) {
  auto* st = static_cast<rtp_stream_t*>(user);
  rtsp_s* s = st->session;
  // The whole receive loop, including data_cb, runs under the session lock.
  j_mutex_lock(s->lock);
  // After a failure has been reported the owner expects no more callbacks.
  if (s->closed || s->failed) {
    j_mutex_unlock(s->lock);
    return 0;
  }
  uint8_t buf[kRecvMax];
  // A bounded number of datagrams per dispatch, under the session's lock:
  // a flooding sender neither holds the loop thread nor keeps the owner's
  // close waiting for the lock. What is left keeps the socket readable.
  for (int turn = 0; turn < RTP_RECV_TURN; ++turn) {
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    ssize_t n = recvfrom(st->rtp_sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
    if (n < 0) {
      if (errno == EINTR) continue;
      // EAGAIN ends the turn normally. Any other error removes the socket's events, so this watch
      // stops dispatching.
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        rtsp_log("[FC] Rtp recv failed, rtsp_s '%p', err:'%d', stop.", (void*)s, -errno);
        gsource_del_events(src, J_EVENT_READ | J_EVENT_WRITE);
      }
      break;
    }
    // A packet from another sender, or a malformed one, is dropped silently but still uses up one
    // turn of the budget.
    if (!source_ok(st, from) || !rtp_well_formed(buf, uint32_t(n))) continue;
    rtp_pkt_desc_t d{};
    fill_desc(&d, st, buf);
    note_packet(st, buf);
    int rc = st->parser->parse(st, buf, uint32_t(n), &d);
    // Parser result 0 delivers the packet and 2 skips it quietly. Any other value stops the watch.
    if (rc == 0) {
      if (s->data_cb) s->data_cb(s->user_data, &d, nullptr, 0);
    } else if (rc != 2) {
      rtsp_log("[FC] Rtp parse failed, rtsp_s '%p', stop.", (void*)s);
      gsource_del_events(src, J_EVENT_READ | J_EVENT_WRITE);
      break;
    }
  }
  j_mutex_unlock(s->lock);
  return 1;
}

int rtcp_recv(gsource_t* src, int, void* user) {
  auto* st = static_cast<rtp_stream_t*>(user);
  // Takes no session lock. The reply is sent back to the datagram's sender, which rtcp_source_ok
  // has already limited to the RTSP server.
  uint8_t buf[kRecvMax];
  for (int turn = 0; turn < RTCP_RECV_TURN; ++turn) {
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    ssize_t n = recvfrom(st->rtcp_sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) gsource_del_events(src, J_EVENT_READ);
      break;
    }
    if (!rtcp_source_ok(st, from) || !rtcp_well_formed(buf, uint32_t(n))) continue;
    uint8_t rr[48];
    rtcp_make_rr(rr, buf, uint32_t(n), st);
    sendto(st->rtcp_sock, rr, sizeof rr, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from), fl);
  }
  return 1;
}

void watch_fin(gsource_t* src) { rtp_stream_unref(static_cast<rtp_stream_t*>(src->user_data)); }

gsource_t* make_watch(rtp_stream_t* st, int sock, int (*dispatch)(gsource_t*, int, void*)) {
  // The reference taken here keeps the stream alive while the watch can still dispatch; watch_fin
  // releases it.
  gsource_t* w = gsource_new(J_EVENT_READ, sizeof(gsource_t), sock);
  rtp_stream_ref(st);
  w->user_data = st;
  w->dispatch = dispatch;
  w->finalize = watch_fin;
  return w;
}

void set_nonblock(int fd) {
  // Ignores a negative descriptor, so a failed socket (-1 or -errno) may be passed in unchecked.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int udp_new_socket() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    rtsp_log("[FC] Create socket failed.");
    return -errno;
  }
  // Asks for a 2 MiB receive buffer; the call's result is not checked.
  int rcv = 0x200000;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
  set_nonblock(fd);
  return fd;
}

void rtp_port_pair_release(rtp_stream_t* st) {
  if (st->rtp_sock >= 0) close(st->rtp_sock);
  if (st->rtcp_sock >= 0) close(st->rtcp_sock);
  st->rtp_sock = st->rtcp_sock = -1;
  // Only transport 1 takes its ports from the shared map, so only transport 1 returns them, under
  // the same mutex used for allocation.
  if (st->transport == 1 && st->rtp_port > 0) {
    pthread_mutex_lock(&rtp_port_mutex);
    rtp_port_release(st->rtp_port);
    rtp_port_release(st->rtcp_port);
    pthread_mutex_unlock(&rtp_port_mutex);
    st->rtp_port = st->rtcp_port = 0;
  }
}

// Returns 0 with both sockets bound, a negative errno from a failed bind, or RTSP_ERR_FAILED when
// the port map is exhausted.
int rtp_port_pair_bind(rtp_stream_t* st) {
  int first_failed = -1;
  for (;;) {
    int rtp = 0, rtcp = 0;
    pthread_mutex_lock(&rtp_port_mutex);
    int rc = rtsp_port_pair_alloc(&rtp, &rtcp);
    int first = 0, end = 0, used = 0;
    rtp_port_map_range(&first, &end, &used);
    pthread_mutex_unlock(&rtp_port_mutex);
    if (rc != 0) {
      rtsp_log("[FC] System out of ports, range: [%d, %d).", first, end);
      return RTSP_ERR_FAILED;
    }
    // Returns this round's pair to the map. It runs before any retry or error return.
    auto release = [&] {
      pthread_mutex_lock(&rtp_port_mutex);
      rtp_port_release(rtp);
      rtp_port_release(rtcp);
      pthread_mutex_unlock(&rtp_port_mutex);
    };
    int port = rtp;
    int fd = udp_socket_open(&port);
    int which = 0;
    int fd2 = -1;
    if (fd >= 0) {
      which = 1;
      port = rtcp;
      fd2 = udp_socket_open(&port);
      // When the RTCP bind fails, the RTP socket is closed and fd takes the RTCP error, so the
      // failure path below handles both cases. `which` records which bind failed, for the log.
      if (fd2 < 0) {
        close(fd);
        fd = fd2;
      }
    }
    if (fd >= 0) {
      st->rtp_sock = fd;
      st->rtcp_sock = fd2;
      st->rtp_port = rtp;
      st->rtcp_port = rtcp;
      set_nonblock(fd);
      set_nonblock(fd2);
      return 0;
    }
    release();
    // A busy port triggers a retry with the next pair. The first RTP port that failed is
    // remembered: for example, if 5000 is busy and the allocator later offers 5000 again, every
    // pair has been tried and the loop gives up.
    if (fd == -EADDRINUSE) {
      if (first_failed < 0) {
        first_failed = rtp;
      } else if (first_failed == rtp) {
        rtsp_log("[FC] System out of port, range:[%d, %d).", first, end);
        return RTSP_ERR_FAILED;
      }
      continue;
    }
    rtsp_log(which == 0 ? "[FC] Bind rtp socket on port '%d' failed." : "[FC] Bind rtcp socket on port '%d' failed.",
             which == 0 ? rtp : rtcp);
    return fd;
  }
}

rtp_stream_t* rtp_stream_new(rtsp_s* s) {
  auto* st = static_cast<rtp_stream_t*>(calloc(1, sizeof(rtp_stream_t)));
  new (&st->ref) std::atomic<int32_t>(1);
  new (&st->ssrc) std::atomic<uint32_t>(0);
  new (&st->last_seq) std::atomic<uint16_t>(0);
  st->rtp_sock = st->rtcp_sock = -1;
  st->transport = s->transport;
  // The counter's post-increment value starts at 1, so no stream gets the bare base.
  uint32_t rr = g_rr_ssrc_base + 0x9E3779B9u * (g_rr_ssrc_seq.fetch_add(1) + 1);
  memcpy(st->state_area + 8, &rr, 4);
  // Transport 1 binds a port pair now, and a failure frees the stream. Transport 2 creates unbound
  // sockets. Any other transport is interleaved: it takes channels n and n+1 and advances the
  // session counter by 2.
  if (s->transport == 1) {
    int rc = rtp_port_pair_bind(st);
    if (rc != 0) {
      rtsp_log("[FC] Init RTP sock failed, err:%d", rc);
      free(st);
      return nullptr;
    }
  } else if (s->transport == 2) {
    st->rtp_sock = udp_new_socket();
    st->rtcp_sock = udp_new_socket();
  } else {
    st->interleaved = 1;
    st->rtp_port = s->next_channel;
    st->rtcp_port = s->next_channel + 1;
    s->next_channel += 2;
  }
  return st;
}

void rtp_stream_free(rtp_stream_t* st) {
  // The parser's fin runs before its struct is freed. Interleaved streams own no sockets or ports.
  if (st->parser) {
    st->parser->fin(st);
    free(st->parser);
  }
  if (st->parser_state && st->parser_state != st->state_area) rtsp_log("[FC] rtp ssrc sanity check failed!");
  if (!st->interleaved) rtp_port_pair_release(st);
  // The session pointer is saved before the stream is freed, and the session reference is dropped
  // last.
  rtsp_s* s = st->session;
  free(st);
  if (s) rtsp_session_unref(s);
}

void rtp_stream_start_watches(rtp_stream_t* st) {
  // Interleaved streams, and streams without an RTP watch, schedule nothing. rtsp_sched_add gets
  // 10 for a video RTP watch, 5 for any other RTP watch and 1 for RTCP.
  if (st->interleaved || !st->rtp_watch) return;
  const bool video = strstr(sdp_str(&st->sdp_media->media), "video") != nullptr;
  rtsp_sched_add(st->rtp_watch, video ? 10 : 5);
  if (st->rtcp_watch) rtsp_sched_add(st->rtcp_watch, 1);
}

void rtp_stream_stop_watches(rtp_stream_t* st) {
  // Each watch is descheduled, its reference dropped and its pointer cleared, so a second call
  // does nothing.
  for (gsource_t** w : {&st->rtcp_watch, &st->rtp_watch}) {
    if (!*w) continue;
    rtsp_sched_del(*w);
    gsource_unref(*w);
    *w = nullptr;
  }
}

rtp_stream_t* rtp_stream_open(rtsp_media_list_t* ml, const sdp_media_t* m) {
  rtsp_s* s = ml->session;
  rtp_stream_t* st = rtp_stream_new(s);
  if (!st) return nullptr;
  st->sdp_media = m;
  // The session reference is taken before the parser is set up. On any later failure,
  // rtp_stream_unref frees the stream and drops that reference with it.
  rtsp_session_ref(s);
  st->session = s;
  st->parser_arg = 0;
  st->parser = rtp_parser_new();
  if (!st->parser) {
    rtsp_log("[FC] Init RTP parser failed, mime:'%s'", "RTP");
    rtp_stream_unref(st);
    return nullptr;
  }
  const char* name = sdp_str(&m->media);
  // The SDP media name maps to a kind: video 0, audio 1, meta 2, anything else 3.
  st->kind = strcmp(name, "video") == 0 ? 0 : strcmp(name, "audio") == 0 ? 1 : strcmp(name, "meta") == 0 ? 2 : 3;
  // If init fails, the parser is freed directly and its fin is not run.
  if (st->parser->init(st, st->parser, st->parser_arg) != 0) {
    free(st->parser);
    st->parser = nullptr;
    rtp_stream_unref(st);
    return nullptr;
  }
  // rtp_stream_free checks parser_state against state_area. Any other value is only logged there.
  st->parser_state = st->state_area;
  // Multicast watches are created later, by rtp_stream_set_multicast, once the ports are known.
  if (s->transport == 1) {
    st->rtp_watch = make_watch(st, st->rtp_sock, rtsp_rtp_dispatch);
    st->rtcp_watch = make_watch(st, st->rtcp_sock, rtcp_recv);
  }
  return st;
}

}  // namespace

// ---------------------------------------------------------------------------

rtp_parser_t* rtp_parser_new(void) {
  // Returns a heap copy of the first parser that lists the name "RTP-FAKE", or null if none does.
  // rtp_stream_free frees it.
  for (const rtp_parser_ops_t* const* ops = kParsers; *ops; ++ops) {
    if (!rtp_parser_has_name(*ops, "RTP-FAKE")) continue;
    auto* p = static_cast<rtp_parser_t*>(calloc(1, sizeof(rtp_parser_t)));
    p->init = (*ops)->init;
    p->parse = (*ops)->parse;
    p->fin = (*ops)->fin;
    return p;
  }
  return nullptr;
}

bool rtsp_base64_decode(const char* text, size_t len, uint8_t** out, size_t* out_len) {
  // The input must be non-empty and a multiple of 4 long. Trailing '=' signs lower the output
  // length: "QUJD" gives 3 bytes and "QUI=" gives 2.
  if (!text || len == 0 || len % 4) return false;
  size_t pad = (text[len - 1] == '=') ? (text[len - 2] == '=' ? 2 : 1) : 0;
  size_t n = 3 * (len / 4) - pad;
  // Four spare bytes hold the last full quad's write and a terminating zero at n. The caller frees
  // *out.
  auto* buf = static_cast<uint8_t*>(malloc(n + 4));
  if (!buf) return false;
  size_t w = 0;
  for (size_t i = 0; i < len; i += 4) {
    uint8_t tri[3];
    pt_base64_decode_quad(text + i, tri);
    // Only the last quad is cut short by the padding.
    size_t take = (i + 4 == len) ? 3 - pad : 3;
    memcpy(buf + w, tri, take);
    w += take;
  }
  buf[n] = 0;
  *out = buf;
  *out_len = n;
  return true;
}

void rtp_param_rec_fill(rtp_param_rec_t* rec, const sdp_media_t* m, uint32_t kind) {
  memset(rec, 0, sizeof *rec);
  rec->kind = kind;
  if (!m) return;
  // H.264 form: sprop-parameter-sets=SPS,PPS, with the value ending at ';'. The first item goes to
  // sps; everything after the first comma goes to pps.
  const char* fmtp = sdp_attribute_get(&m->attributes, "fmtp");
  const char* key = "sprop-parameter-sets=";
  if (fmtp && strstr(fmtp, key)) {
    const char* v = strstr(fmtp, key) + strlen(key);
    size_t vlen = strcspn(v, ";");
    const char* comma = static_cast<const char*>(memchr(v, ',', vlen));
    if (comma) {
      take_b64(v, size_t(comma - v), rec->sps, &rec->sps_len);
      take_b64(comma + 1, vlen - size_t(comma + 1 - v), rec->pps, &rec->pps_len);
    } else {
      take_b64(v, vlen, rec->sps, &rec->sps_len);
    }
  } else if (fmtp) {
    // H.265 names its sets apart: the first SPS and the first PPS.
    auto take_named = [fmtp](const char* name, uint8_t* dst, uint32_t* dst_len) {
      const char* at = strstr(fmtp, name);
      if (!at) return;
      const char* v = at + strlen(name);
      // An H.265 value ends at ';', ',' or a space.
      take_b64(v, strcspn(v, ";, "), dst, dst_len);
    };
    take_named("sprop-sps=", rec->sps, &rec->sps_len);
    take_named("sprop-pps=", rec->pps, &rec->pps_len);
  }
  const char* pri = sdp_attribute_get(&m->attributes, "pri");
  const char* mkey = "meta-inf=";
  // The meta record comes from the base64 after meta-inf= in the "pri" attribute.
  if (pri && strstr(pri, mkey)) {
    const char* v = strstr(pri, mkey) + strlen(mkey);
    take_b64(v, strcspn(v, ";"), rec->meta, &rec->meta_len);
  }
}

// Stops every stream's watches, drops the list's references and frees the
// nodes.
void rtp_stream_list_free(rtsp_media_list_t* ml) {
  for (rtp_stream_node_t* n = ml->head; n;) {
    // next is saved before the node is freed. The unref may free the stream if the list held its
    // last reference.
    rtp_stream_node_t* next = n->next;
    rtp_stream_stop_watches(n->stream);
    rtp_stream_unref(n->stream);
    free(n);
    n = next;
  }
  ml->head = ml->tail = nullptr;
}

// Answers an RTCP packet over the RTSP connection, on the stream's RTCP
// channel.
void rtcp_send_interleaved(rtp_stream_t* st, const uint8_t* data, uint32_t len) {
  rtsp_s* s = st->session;
  uint8_t rr[48];
  rtcp_make_rr(rr, data, len, st);
  rtsp_msg_t* msg = nullptr;
  // The report goes out as an interleaved data message on the stream's RTCP channel, and only when
  // the session has a watch. The message is freed whether or not it was sent.
  rtsp_msg_new_data(&msg, st->rtcp_port);
  rtsp_msg_set_rtcp_body(msg, rr);
  if (s->watch) rtsp_watch_send_message(msg, s->watch);
  rtsp_msg_free(msg);
}

void rtp_stream_unref(rtp_stream_t* st) {
  if (st && st->ref.fetch_sub(1) == 1) rtp_stream_free(st);
}

rtp_stream_t* rtp_stream_add(rtsp_media_list_t* ml, const sdp_media_t* m) {
  rtp_stream_t* st = rtp_stream_open(ml, m);
  if (!st) return nullptr;
  // The new node is appended at the tail. Watches start at once, which does nothing for
  // interleaved streams.
  auto* node = static_cast<rtp_stream_node_t*>(calloc(1, sizeof(rtp_stream_node_t)));
  node->stream = st;
  node->prev = ml->tail;
  if (ml->tail) ml->tail->next = node;
  ml->tail = node;
  if (!ml->head) ml->head = node;
  rtp_stream_start_watches(st);
  return st;
}

void rtp_stream_set_multicast(rtp_stream_t* st, const rtp_mcast_dest_t* d) {
  // Applies only to a socket stream whose id matches the destination's cseq and that has no RTP
  // watch yet, so a repeated destination is ignored. A failed bind closes that socket, and no
  // watch is made for it.
  if (st->interleaved || d->cseq != st->id || st->rtp_watch) return;
  if (udp_bind_port(&st->rtp_sock, d->rtp_port) == 0) {
    udp_join_group(st->rtp_sock, d->group);
    st->rtp_watch = make_watch(st, st->rtp_sock, rtsp_rtp_dispatch);
  }
  if (udp_bind_port(&st->rtcp_sock, d->rtcp_port) == 0) {
    udp_join_group(st->rtcp_sock, d->group);
    st->rtcp_watch = make_watch(st, st->rtcp_sock, rtcp_recv);
  }
  rtp_stream_start_watches(st);
}

int rtp_stream_deliver_interleaved(rtsp_media_list_t* ml, int channel, uint8_t* data, uint32_t len) {
  // Rejects frames of kRecvMax or more, the same size the socket path reads into.
  if (len >= uint32_t(kRecvMax)) return -EINVAL;
  rtsp_s* s = ml->session;
  for (rtp_stream_node_t* n = ml->head; n; n = n->next) {
    rtp_stream_t* st = n->stream;
    if (st->rtp_port == channel) {
      // No session lock is taken on this path. A nonzero parser result just drops the packet; on
      // the socket path it stops the watch. A channel that matches no stream is ignored.
      if (!rtp_well_formed(data, len)) return 0;
      rtp_pkt_desc_t d{};
      fill_desc(&d, st, data);
      note_packet(st, data);
      if (st->parser->parse(st, data, len, &d) == 0 && s->data_cb) s->data_cb(s->user_data, &d, nullptr, 0);
      return 0;
    }
    if (st->rtcp_port == channel) {
      if (rtcp_well_formed(data, len)) rtcp_send_interleaved(st, data, len);
      return 0;
    }
  }
  return 0;
}

void rtp_media_list_free(rtsp_media_list_t* ml) {
  if (!ml) return;
  sdp_message_free(ml->sdp);
  ml->sdp = nullptr;
  rtp_stream_list_free(ml);
  rtsp_strfree(ml->base_url);
  free(ml);
}

bool rtcp_well_formed(const uint8_t* p, uint32_t len) {
  // Requires version 2 and packet type 200..204 (SR, RR, SDES, BYE, APP). The length field counts
  // 32-bit words minus one, so words = 6 needs at least 28 bytes.
  if (len < 8 || (p[0] >> 6) != 2) return false;
  if (p[1] < 200 || p[1] > 204) return false;
  uint32_t words = (uint32_t(p[2]) << 8) | p[3];
  return (words + 1) * 4 <= len;
}

// The first 32 bytes are a receiver report (V2, one block, length 7). The last 16 are an SDES
// header (length 3) with the same SSRC; its items stay zero.
uint8_t* rtcp_make_rr(uint8_t out[48], const uint8_t* pkt, uint32_t len, const rtp_stream_t* st) {
  memset(out, 0, 48);
  const uint32_t me = rr_ssrc_of(st);
  auto put32 = [&](int off, uint32_t v) {
    out[off] = uint8_t(v >> 24);
    out[off + 1] = uint8_t(v >> 16);
    out[off + 2] = uint8_t(v >> 8);
    out[off + 3] = uint8_t(v);
  };
  out[0] = 0x81;
  out[1] = 201;
  out[3] = 7;
  put32(4, me);
  // Block source SSRC is the sender's SSRC from bytes 4..7 of the received packet. The highest
  // sequence number is last_seq, with no cycle count.
  if (len >= 8) memcpy(out + 8, pkt + 4, 4);
  put32(16, st->last_seq.load());
  // Last-SR field: bytes 10..13, the middle 32 bits of an SR's NTP timestamp. Fraction lost,
  // jitter and delay stay zero.
  if (len >= 14) memcpy(out + 24, pkt + 10, 4);
  out[32] = 0x81;
  out[33] = 202;
  out[35] = 3;
  put32(36, me);
  return out;
}

int udp_socket_open(int* port) {
  int fd = udp_new_socket();
  if (fd < 0) return fd;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(uint16_t(*port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    int e = errno;
    rtsp_log("[FC] Bind socket failed on port '%d'.", *port);
    close(fd);
    return -e;
  }
  // Port 0 lets the kernel pick one, which getsockname reads back into *port. Any failure closes
  // the socket and returns -errno.
  if (*port == 0) {
    socklen_t l = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l) < 0) {
      int e = errno;
      rtsp_log("[FC] getsockname() failed.");
      close(fd);
      return -e;
    }
    *port = ntohs(a.sin_port);
  }
  return fd;
}

int udp_bind_port(int* sock, int port) {
  if (*sock < 0) return RTSP_ERR_FAILED;
  int one = 1;
  // SO_REUSEADDR lets several sockets on this host bind the same multicast port.
  setsockopt(*sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(uint16_t(port));
  if (bind(*sock, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    int e = errno;
    rtsp_log("[FC] Bind socket failed on port '%d'.", port);
    // On failure the socket is closed and *sock becomes -1, so callers can tell it is unusable.
    close(*sock);
    *sock = -1;
    return -e;
  }
  return 0;
}

int udp_join_group(int sock, const char* group) {
  unsigned char loop = 1;
  // With loopback on, group traffic sent from this host is also received. group must be dotted
  // IPv4 text, or -EINVAL is returned.
  if (setsockopt(sock, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) < 0) {
    int e = errno;
    rtsp_log("setsockopt():IP_MULTICAST_LOOP");
    return -e;
  }
  ip_mreq mreq{};
  if (inet_pton(AF_INET, group, &mreq.imr_multiaddr) != 1) return -EINVAL;
  mreq.imr_interface.s_addr = htonl(INADDR_ANY);
  if (setsockopt(sock, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) < 0) {
    int e = errno;
    rtsp_log("setsockopt():IP_ADD_MEMBERSHIP");
    return -e;
  }
  return 0;
}
