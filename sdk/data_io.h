// The data channel's loops and streams (internal).
#pragma once

#include <pthread.h>

#include <atomic>

#include "sdk/vmx_internal.h"

struct data_io {
  j_loop_t* loop;
  j_thread_t* thread;
  pthread_t tid;
  std::atomic<int> ready;
};

struct data_io_stream {
  gsource_t base;
  int fd;
  uint8_t* rbuf;
  int rfill;
  int rstate;  // 0 prefix, 1 rest
  uint8_t* sbuf;
  int s_off, s_len;  // bytes of sbuf sent / queued
  void* user;
  void (*handler)(void* user, const uint8_t* msg, int err);
  void (*user_fin)(void* user);
  int closing;
  int timeout;  // seconds a write may stall
  j_mutex_t* mutex;
  uint64_t last_progress_ms;
  int wcnt;
};

// 0: the first data_io (streams), 1: the second (session watchers).
data_io_t* data_io_get(int index);
data_io_stream_t* data_io_stream_new(int fd, void* user, int timeout);
int data_msg_read(data_io_stream_t* st);
// Bytes still waiting to be sent.
int data_stream_pending(data_io_stream_t* st);
