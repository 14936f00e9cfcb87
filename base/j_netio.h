// Net io: one connection of a net, coupling a non-blocking socket with a
// watch and a framing io, a reader of decoded packets and a connect-done
// callback.
#pragma once

#include <cstdint>

#include "j_net.h"

typedef struct j_watch j_watch_t;
typedef struct j_frame_ops j_frame_ops;
typedef struct j_codec_ops j_codec_ops;

// 0: the reader took the packet; anything else: the framing io frees it, and
// J_ERR_READER_FULL (a reader that cannot keep up) also ends the io.
// The reader runs on the io's loop thread with the watch locked: it hands
// the packet on and must not write to or kill its own io from there.
typedef int (*j_net_io_reader_t)(j_net_io_t* io, void* packet, void* user_data);
typedef void (*j_net_io_connected_t)(j_net_io_t* io, void* user_data);

struct j_net_io {
  int32_t ref_count;
  j_watch_t* io_watch;     // cleared when killed
  j_net_t* net;            // cleared when killed
  j_mutex_t* mutex;        // guards io_watch, net, reader
  j_net_io_reader_t reader;
  j_net_io_connected_t connected;     // once, when a pending connect completes
  void (*finalize)(void* arg);        // at the last reference: slot release
  void* fin_arg;
  void* user_data;                    // passed to reader and connected
  void (*owner_release)(void* owner); // at the last reference, after finalize
  void* owner;
};

// Number of net ios alive.
int32_t j_net_io_count(void);

// A new io on a non-blocking socket object; the io takes the socket over
// only on success. Null with J_ERR_NO_WATCH in `err` on failure.
j_net_io_t* j_net_io_new(int* err, j_sock_t* sock, const j_frame_ops* frame_ops,
                         const j_codec_ops* codec_ops, void* user_data);
void j_net_io_ref(j_net_io_t* io);
// Drops a reference; at zero: finalize, owner release, free.
void j_net_io_unref(j_net_io_t* io);
// Sets the reader and its user value (safe while the io runs).
void j_net_io_set_reader(j_net_io_t* io, j_net_io_reader_t reader, void* user_data);
// Adds the io to the net and attaches it to a loop. 0, J_ERR_NET_KILLED,
// J_ERR_EXIST, or the on-add hook's refusal (when call_hook is set).
int j_net_add_io(j_net_io_t* io, j_net_t* net, void* arg, int call_hook);
// Removes the io (without the on-close hook) and kills it. 0 or
// J_ERR_NOT_IN_NET.
int j_net_del_io(j_net_t* net, j_net_io_t* io);
// Detaches the io from its watch and net and closes the watch.
void j_net_io_kill(j_net_io_t* io);
// Formats and sends a packet: the formatted length (> 0), 0 (nothing sent:
// no watch, or the ring is full), or a negative code.
int j_net_io_write(j_net_io_t* io, void* packet);
