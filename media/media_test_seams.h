// Hooks that only the test suites reach.
#pragma once

#include "media/media.h"

// Session timers: the keep-alive tick (1000 ms) and the connect wait
// (3000 ms); 0 restores the built-in value.
void rtsp_test_set_timers(int tick_ms, int connect_wait_ms);
// Read-outs of a session.
int rtsp_test_session_ref(rtsp_s* s);
int rtsp_test_session_state(rtsp_s* s);
int rtsp_test_session_timeout(rtsp_s* s);
// Copies the session id ("" when none).
void rtsp_test_session_id(rtsp_s* s, char* out, int out_size);
// Local RTP ports of the session's streams (UDP) or channels (interleaved),
// in SETUP order; returns how many were written.
int rtsp_test_stream_ports(rtsp_s* s, int* rtp, int* rtcp, int max);
// The memory the send queue of the session's RTSP connection holds: the
// blocks of its queued chunks, their chunk records and the block being
// sent, as the allocator has them (0 without a connection). *counted gets the queued bytes the
// connection counts against its limit, *chunks the chunks queued.
size_t rtsp_test_send_queue_held(rtsp_s* s, uint32_t* counted, int* chunks);
// The next `n` chunk records of RTSP send queues fail to allocate, as when
// memory runs out (0 ends it).
void rtsp_test_fail_chunk_records(int n);
