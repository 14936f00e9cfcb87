// Stream objects: the holder of a parameter export and, when listed, a
// supervised live stream (internal).
#pragma once

#include <atomic>
#include <cstddef>

#include "media/media.h"
#include "sdk/vmx_internal.h"

typedef frm_hdr_t vmx_frm_hdr_t;

// Largest item the export reassembles.
#define VMX_EXPORT_ITEM_MAX (16u * 1024u * 1024u)

enum { ST_DISCONNECTED = 0, ST_OBTAINED_URL = 1, ST_OPENED = 2 };

struct vmx_stream {
  int32_t count;
  int32_t killed;
  j_refobj_fin_t finalizer;
  j_list_t link;
  j_mutex_t* mutex;
  char url[256];
  char user[32];
  char password[32];
  int transport;
  std::atomic<int> state;  // stream use: ST_*; export: 1 while an item is in progress
  int ttl;                 // stream use: 100 ms ticks; export: number of the last packet
  vmx_stream_cb_t cb;
  int opened;
  int busy;  // stream use: the supervision acts on it off the list's lock
  void* session;
  int timeout;
  size_t counter;  // stream use: last frame number; export: bytes gathered
  size_t size;     // stream use: first-frame flag; export: expected item size
  uint8_t* buf;
  size_t buf_cap;
  int item_kind;  // export: kind of the item in progress
};

// The supervision (timer thread) and the session's data callback (media
// loop thread) both touch the ttl and the opened flag of a live stream.
inline std::atomic_ref<int> stream_ttl(vmx_stream_t* s) { return std::atomic_ref<int>(s->ttl); }
inline std::atomic_ref<int> stream_opened(vmx_stream_t* s) { return std::atomic_ref<int>(s->opened); }

// A stream on the list has both links set; a fresh or removed one has not.
inline bool stream_listed(const vmx_stream_t* s) { return s->link.next && s->link.next != J_LIST_POISON_NEXT; }
// With the list's lock held: waits until the supervision no longer acts on
// the stream (an open, a reopen or an expiry callback under way).
void stream_wait_idle(vmx_list_t* list, vmx_stream_t* s);

int __stream2_open(vmx_stream_t* s);
int __stream2_close(vmx_stream_t* s);
