// Threads, mutexes, condition variables and thread-local keys, reached only
// through the function table j_thread_funcs (filled over POSIX threads), the
// thread record with its start function, and a small worker pool.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "j_mem.h"

typedef struct j_mutex j_mutex_t;      // opaque: a platform mutex in a guarded block
typedef struct j_cond j_cond_t;        // opaque: a condition variable in a guarded block
typedef struct j_private j_private_t;  // opaque: a thread-specific key in a guarded block
typedef pthread_t j_thread_handle_t;   // the platform's thread value, copied by value

typedef void* (*j_thread_func_t)(void* data);
typedef void (*j_destroy_notify_t)(void* data);

// An absolute deadline on the monotonic clock (CLOCK_MONOTONIC).
typedef struct j_time_val {
  int32_t tv_sec;
  int32_t tv_usec;
} j_time_val_t;

typedef struct j_thread_functions {
  j_mutex_t* (*mutex_new)(void);
  void (*mutex_lock)(j_mutex_t* mutex);
  bool (*mutex_trylock)(j_mutex_t* mutex);
  void (*mutex_unlock)(j_mutex_t* mutex);
  void (*mutex_free)(j_mutex_t* mutex);
  j_cond_t* (*cond_new)(void);
  void (*cond_signal)(j_cond_t* cond);
  void (*cond_broadcast)(j_cond_t* cond);
  void (*cond_wait)(j_cond_t* cond, j_mutex_t* mutex);
  // False on time-out (or a null cond/mutex), true otherwise. A null
  // deadline waits without limit.
  bool (*cond_timed_wait)(j_cond_t* cond, j_mutex_t* mutex, const j_time_val_t* deadline);
  void (*cond_free)(j_cond_t* cond);
  void (*thread_create)(j_thread_func_t start, void* data, unsigned long stack_size,
                        bool joinable, bool bound, int priority,
                        j_thread_handle_t* thread, int* error);
  void (*thread_yield)(void);
  int (*thread_join)(j_thread_handle_t* thread);
  void (*thread_exit)(void);
  void (*thread_set_priority)(j_thread_handle_t* thread, int priority);
  j_thread_handle_t (*thread_self)(j_thread_handle_t* thread);
  bool (*thread_equal)(const j_thread_handle_t* a, const j_thread_handle_t* b);
  j_private_t* (*private_new)(j_destroy_notify_t destructor);
  void* (*private_get)(j_private_t* key);
  void (*private_set)(j_private_t* key, void* value);
} j_thread_functions_t;

// The table every lock, wait and thread of the libraries goes through.
extern j_thread_functions_t j_thread_funcs;

// The POSIX implementations in the table.
j_mutex_t* j_mutex_new_posix_impl(void);
void j_mutex_lock_posix_impl(j_mutex_t* mutex);
bool j_mutex_trylock_posix_impl(j_mutex_t* mutex);
void j_mutex_unlock_posix_impl(j_mutex_t* mutex);
void j_mutex_free_posix_impl(j_mutex_t* mutex);
j_cond_t* j_cond_new_posix_impl(void);
void j_cond_signal_posix_impl(j_cond_t* cond);
void j_cond_broadcast_posix_impl(j_cond_t* cond);
void j_cond_wait_posix_impl(j_cond_t* cond, j_mutex_t* mutex);
bool j_cond_timed_wait_posix_impl(j_cond_t* cond, j_mutex_t* mutex, const j_time_val_t* deadline);
void j_cond_free_posix_impl(j_cond_t* cond);
void j_thread_create_posix_impl(j_thread_func_t start, void* data, unsigned long stack_size,
                                bool joinable, bool bound, int priority,
                                j_thread_handle_t* thread, int* error);
void j_thread_yield_posix_impl(void);
int j_thread_join_posix_impl(j_thread_handle_t* thread);
void j_thread_exit_posix_impl(void);
void j_thread_set_priority_posix_impl(j_thread_handle_t* thread, int priority);
j_thread_handle_t j_thread_self_posix_impl(j_thread_handle_t* thread);
bool j_thread_equal_posix_impl(const j_thread_handle_t* a, const j_thread_handle_t* b);
j_private_t* j_private_new_posix_impl(j_destroy_notify_t destructor);
void* j_private_get_posix_impl(j_private_t* key);
void j_private_set_posix_impl(j_private_t* key, void* value);

// Shorthands for the table's slots.
inline j_mutex_t* j_mutex_new(void) { return j_thread_funcs.mutex_new(); }
inline void j_mutex_lock(j_mutex_t* m) { j_thread_funcs.mutex_lock(m); }
inline bool j_mutex_trylock(j_mutex_t* m) { return j_thread_funcs.mutex_trylock(m); }
inline void j_mutex_unlock(j_mutex_t* m) { j_thread_funcs.mutex_unlock(m); }
inline void j_mutex_free(j_mutex_t* m) { j_thread_funcs.mutex_free(m); }
// Holds a mutex from its construction to the end of its scope. Code that
// must call out (a callback, a blocking write) decides under the guard and
// acts after the scope closes, so every lock is paired inside one block.
class j_mutex_guard {
 public:
  explicit j_mutex_guard(j_mutex_t* m) : m_(m) { j_mutex_lock(m_); }
  ~j_mutex_guard() { j_mutex_unlock(m_); }
  j_mutex_guard(const j_mutex_guard&) = delete;
  j_mutex_guard& operator=(const j_mutex_guard&) = delete;

 private:
  j_mutex_t* m_;
};
inline j_cond_t* j_cond_new(void) { return j_thread_funcs.cond_new(); }
inline void j_cond_signal(j_cond_t* c) { j_thread_funcs.cond_signal(c); }
inline void j_cond_broadcast(j_cond_t* c) { j_thread_funcs.cond_broadcast(c); }
inline void j_cond_wait(j_cond_t* c, j_mutex_t* m) { j_thread_funcs.cond_wait(c, m); }
inline bool j_cond_timed_wait(j_cond_t* c, j_mutex_t* m, const j_time_val_t* deadline) {
  return j_thread_funcs.cond_timed_wait(c, m, deadline);
}
inline void j_cond_free(j_cond_t* c) { j_thread_funcs.cond_free(c); }

// ---------------------------------------------------------------------------
// Thread record: a detached thread running start(data); `result` holds what
// start returned. The record lives as long as the process.
typedef struct j_thread {
  j_thread_func_t func;
  void* data;
  void* result;
  j_thread_handle_t handle;
} j_thread_t;

// Starts a detached thread with the platform's default stack. Returns null
// and writes the platform error to `error` (when given) on failure.
j_thread_t* j_thread_new(j_thread_func_t start, void* data, int* error);

// ---------------------------------------------------------------------------
// Worker pool fed by a FIFO of jobs.
typedef void (*j_thread_pool_func_t)(void* job, void* user_data);

typedef struct j_thread_pool_queue {
  int32_t ref_count;  // starts at 1
  j_queue_t jobs;
  j_mutex_t* mutex;
  j_cond_t* cond;
} j_thread_pool_queue_t;

typedef struct j_thread_pool {
  j_thread_pool_func_t func;
  void* user_data;
  j_thread_pool_queue_t* queue;
  int32_t max_threads;      // -1: one more worker per spawn
  int32_t running_threads;  // workers started
} j_thread_pool_t;

// Creates the pool and its queue and starts the workers at once. The pool
// function owns every job it is given; null jobs are never given.
j_thread_pool_t* j_thread_pool_new(j_thread_pool_func_t func, void* user_data, int max_threads);
// Queues a job and wakes one worker. Any thread may push.
void j_thread_pool_push(j_thread_pool_t* pool, void* job);
