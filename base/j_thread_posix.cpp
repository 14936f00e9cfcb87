/*
 * Fills the j_thread_funcs table with POSIX versions of mutexes, condition variables, threads and
 * thread-specific keys. Each opaque handle is a heap block that holds the pthread object, and the
 * helpers below cast it back. A thread record and a worker pool sit on top of the table.
 * j_thread_pool_new spawns workers that block on the queue's condition variable, pop a job under
 * the queue mutex and run it with the mutex released. j_thread_pool_push appends a job and signals
 * one waiter. Failing platform calls are printed and execution continues.
 */
#include "j_thread_posix.h"

#include <errno.h>
#include <sched.h>

#include <atomic>
#include <cstdio>
#include <climits>
#include <ctime>

// Prints the error line of a checked platform call and carries on.
#define J_THREAD_CHECK(err, name, what)                                                      \
  do {                                                                                       \
    int _e = (err);                                                                          \
    if (_e)                                                                                  \
      fprintf(stderr, "file %s: line %d (%s): error '%d' during '%s'", __FILE__, __LINE__, \
              name, _e, what);                                                               \
  } while (0)

namespace {

// Each handle points at a block sized for the pthread object by the matching _new function, so
// these casts only undo that typing.
pthread_mutex_t* pm(j_mutex_t* m) { return reinterpret_cast<pthread_mutex_t*>(m); }
pthread_cond_t* pc(j_cond_t* c) { return reinterpret_cast<pthread_cond_t*>(c); }
pthread_key_t* pk(j_private_t* k) { return reinterpret_cast<pthread_key_t*>(k); }

// Scheduling priority for each of the priorities 0..99: the other policy
// takes only 0, so the table is flat; it is kept as a table so that a
// real-time policy can map the range.
int priority_map(int priority) {
  (void)priority;
  return 0;
}

}  // namespace

// An init error is printed and the block is still returned. j_mutex_free_posix_impl later destroys
// it and releases sizeof(pthread_mutex_t) bytes.
j_mutex_t* j_mutex_new_posix_impl(void) {
  j_mutex_t* result = static_cast<j_mutex_t*>(__malloc(sizeof(pthread_mutex_t)));
  J_THREAD_CHECK(pthread_mutex_init((pthread_mutex_t*)result, NULL), "j_mutex_new_posix_impl",
                 "pthread_mutex_init((pthread_mutex_t*)result, NULL)");
  return result;
}

void j_mutex_lock_posix_impl(j_mutex_t* mutex) { pthread_mutex_lock(pm(mutex)); }

// EBUSY means the mutex is held elsewhere and returns false silently. Other errors are printed and
// also give false; only 0 means the lock is now held.
bool j_mutex_trylock_posix_impl(j_mutex_t* mutex) {
  int err = pthread_mutex_trylock(pm(mutex));
  if (err == EBUSY) return false;
  J_THREAD_CHECK(err, "j_mutex_trylock_posix_impl", "pthread_mutex_trylock");
  return err == 0;
}

void j_mutex_unlock_posix_impl(j_mutex_t* mutex) { pthread_mutex_unlock(pm(mutex)); }

void j_mutex_free_posix_impl(j_mutex_t* mutex) {
  J_THREAD_CHECK(pthread_mutex_destroy((pthread_mutex_t*)mutex), "j_mutex_free_posix_impl",
                 "pthread_mutex_destroy((pthread_mutex_t*)mutex)");
  __free(mutex, sizeof(pthread_mutex_t));
}

j_cond_t* j_cond_new_posix_impl(void) {
  j_cond_t* result = static_cast<j_cond_t*>(__malloc(sizeof(pthread_cond_t)));
  // Deadlines are absolute times on the monotonic clock.
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  J_THREAD_CHECK(pthread_cond_init((pthread_cond_t*)result, &attr), "j_cond_new_posix_impl",
                 "pthread_cond_init((pthread_cond_t*)result, NULL)");
  // The condition variable keeps the monotonic clock after the attribute is destroyed.
  pthread_condattr_destroy(&attr);
  return result;
}

void j_cond_signal_posix_impl(j_cond_t* cond) { pthread_cond_signal(pc(cond)); }

void j_cond_broadcast_posix_impl(j_cond_t* cond) { pthread_cond_broadcast(pc(cond)); }

void j_cond_wait_posix_impl(j_cond_t* cond, j_mutex_t* mutex) { pthread_cond_wait(pc(cond), pm(mutex)); }

// A null cond or mutex returns false at once, the same as a time-out. The caller must hold the
// mutex. True also covers spurious wake-ups, so callers recheck their predicate.
bool j_cond_timed_wait_posix_impl(j_cond_t* cond, j_mutex_t* mutex, const j_time_val_t* deadline) {
  if (!cond || !mutex) return false;
  if (!deadline) {
    J_THREAD_CHECK(pthread_cond_wait(pc(cond), pm(mutex)), "j_cond_timed_wait_posix_impl",
                   "pthread_cond_timedwait");
    return true;
  }
  // The deadline {5, 250000} becomes 5 s plus 250000000 ns, a wait until 5.25 s on the monotonic
  // clock.
  const int64_t nsec = static_cast<int64_t>(deadline->tv_usec) * 1000;
  if (nsec >= 1000000000LL) return true;
  struct timespec end;
  end.tv_sec = deadline->tv_sec;
  end.tv_nsec = static_cast<long>(nsec);
  int err = pthread_cond_timedwait(pc(cond), pm(mutex), &end);
  // ETIMEDOUT is the only result mapped to false; other errors are printed and give true.
  if (err == ETIMEDOUT) return false;
  J_THREAD_CHECK(err, "j_cond_timed_wait_posix_impl", "pthread_cond_timedwait");
  return true;
}

void j_cond_free_posix_impl(j_cond_t* cond) {
  J_THREAD_CHECK(pthread_cond_destroy((pthread_cond_t*)cond), "j_cond_free_posix_impl",
                 "pthread_cond_destroy((pthread_cond_t*)cond)");
  __free(cond, sizeof(pthread_cond_t));
}

// A null start or a priority above 99 returns without writing thread or error. error receives
// pthread_create's result, so 0 means the thread started.
void j_thread_create_posix_impl(j_thread_func_t start, void* data, unsigned long stack_size,
                                bool joinable, bool bound, int priority,
                                j_thread_handle_t* thread, int* error) {
  static const char* name = "j_thread_create_posix_impl";
  if (!start || priority > 99) return;
  pthread_attr_t attr;
  J_THREAD_CHECK(pthread_attr_init(&attr), name, "pthread_attr_init(&attr)");
  // Zero keeps the platform default. Any other size is raised to 8192, then to PTHREAD_STACK_MIN
  // if that is larger: a request of 4096 becomes 8192, or the platform minimum if higher.
  if (stack_size) {
    if (stack_size < 8192) stack_size = 8192;
    // The platform refuses stacks below its own minimum.
    if (stack_size < static_cast<unsigned long>(PTHREAD_STACK_MIN)) stack_size = PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attr, stack_size);
  }
  // bound asks for system contention scope, so the thread competes with every thread of the
  // system.
  if (bound) pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM);
  J_THREAD_CHECK(
      pthread_attr_setdetachstate(&attr, joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED),
      name, "pthread_attr_setdetachstate(&attr, joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED)");
  int err = pthread_create(thread, &attr, start, data);
  J_THREAD_CHECK(err, name, "pthread_create");
  J_THREAD_CHECK(pthread_attr_destroy(&attr), name, "pthread_attr_destroy(&attr)");
  if (error) *error = err;
}

void j_thread_yield_posix_impl(void) {}

// Waits for a joinable thread to end and discards its return value; any join error is printed.
int j_thread_join_posix_impl(j_thread_handle_t* thread) {
  void* ignore = nullptr;
  J_THREAD_CHECK(pthread_join(*(pthread_t*)thread, &ignore), "j_thread_join_posix_impl",
                 "pthread_join(*(pthread_t*)thread, &ignore)");
  return 0;
}

void j_thread_exit_posix_impl(void) { pthread_exit(nullptr); }

// Priorities outside 0..99 are ignored. The thread's current policy is read and kept, and only its
// priority is replaced.
void j_thread_set_priority_posix_impl(j_thread_handle_t* thread, int priority) {
  static const char* name = "j_thread_set_priority_posix_impl";
  if (priority > 99 || priority < 0) return;
  int policy = 0;
  struct sched_param sched;
  J_THREAD_CHECK(pthread_getschedparam(*(pthread_t*)thread, &policy, &sched), name,
                 "pthread_getschedparam(*(pthread_t*)thread, &policy, &sched)");
  sched.sched_priority = priority_map(priority);
  J_THREAD_CHECK(pthread_setschedparam(*(pthread_t*)thread, policy, &sched), name,
                 "pthread_setschedparam(*(pthread_t*)thread, policy, &sched)");
}

j_thread_handle_t j_thread_self_posix_impl(j_thread_handle_t* thread) {
  pthread_t self = pthread_self();
  if (thread) *thread = self;
  return self;
}

bool j_thread_equal_posix_impl(const j_thread_handle_t* a, const j_thread_handle_t* b) {
  return pthread_equal(*a, *b) != 0;
}

// The platform runs a non-null destructor on each exiting thread whose value for this key is
// non-null.
j_private_t* j_private_new_posix_impl(j_destroy_notify_t destructor) {
  j_private_t* result = static_cast<j_private_t*>(__malloc(sizeof(pthread_key_t)));
  J_THREAD_CHECK(pthread_key_create((pthread_key_t*)result, destructor), "j_private_new_posix_impl",
                 "pthread_key_create((pthread_key_t*)result, destructor)");
  return result;
}

void* j_private_get_posix_impl(j_private_t* key) {
  if (!key) return nullptr;
  return pthread_getspecific(*pk(key));
}

void j_private_set_posix_impl(j_private_t* key, void* value) {
  if (!key) return;
  pthread_setspecific(*pk(key), value);
}

// Positional initialization: this order must match the slot order of j_thread_functions_t, or each
// shorthand calls the wrong function.
j_thread_functions_t j_thread_funcs = {
    j_mutex_new_posix_impl,        j_mutex_lock_posix_impl,         j_mutex_trylock_posix_impl,
    j_mutex_unlock_posix_impl,     j_mutex_free_posix_impl,         j_cond_new_posix_impl,
    j_cond_signal_posix_impl,      j_cond_broadcast_posix_impl,     j_cond_wait_posix_impl,
    j_cond_timed_wait_posix_impl,  j_cond_free_posix_impl,          j_thread_create_posix_impl,
    j_thread_yield_posix_impl,     j_thread_join_posix_impl,        j_thread_exit_posix_impl,
    j_thread_set_priority_posix_impl, j_thread_self_posix_impl,     j_thread_equal_posix_impl,
    j_private_new_posix_impl,      j_private_get_posix_impl,        j_private_set_posix_impl,
};

// ---------------------------------------------------------------------------

static void* j_thread_trampoline(void* arg) {
  // th is the record from j_thread_new, which is never freed once the thread has started, so it
  // stays valid after func returns.
  j_thread_t* th = static_cast<j_thread_t*>(arg);
  // Read by other threads while the thread runs on (threads are not joined).
  std::atomic_ref<void*>(th->result).store(th->func(th->data), std::memory_order_release);
  return nullptr;
}

// The zero-filled record starts as a detached, unbound thread with the default stack at priority
// 0, with the record as the trampoline's argument. On a nonzero error the record is freed, the
// error is copied out if asked, and null is returned.
j_thread_t* j_thread_new(j_thread_func_t start, void* data, int* error) {
  j_thread_t* th = static_cast<j_thread_t*>(__malloc0(sizeof(j_thread_t)));
  th->func = start;
  th->data = data;
  th->result = nullptr;
  int err = 0;
  j_thread_funcs.thread_create(j_thread_trampoline, th, 0, false, false, 0, &th->handle, &err);
  if (err) {
    if (error) *error = err;
    __free(th, sizeof(j_thread_t));
    return nullptr;
  }
  return th;
}

// ---------------------------------------------------------------------------

static void* j_thread_pool_worker(void* arg) {
  j_thread_pool_t* pool = static_cast<j_thread_pool_t*>(arg);
  j_thread_pool_queue_t* q = pool->queue;
  for (;;) {
    j_mutex_lock(q->mutex);
    void* job = nullptr;
    // The outer loop repeats when the pop yields null, so func never gets a null job. The inner
    // wait rechecks count after each wake-up, because another worker may have emptied the queue
    // first.
    while (!job) {
      while (q->jobs.count == 0) j_cond_wait(q->cond, q->mutex);
      job = j_queue_pop(&q->jobs);
    }
    // Releasing the mutex before func lets other workers pop and pushers queue while a job runs.
    j_mutex_unlock(q->mutex);
    pool->func(job, pool->user_data);
  }
  return nullptr;
}

// With max_threads -1 each call starts one worker. Otherwise workers start until running_threads
// reaches max_threads or a start fails: 4 on a fresh pool starts 4, and 0 starts none.
static void j_thread_pool_spawn(j_thread_pool_t* pool) {
  for (;;) {
    if (pool->max_threads != -1 && pool->running_threads >= pool->max_threads) return;
    if (!j_thread_new(j_thread_pool_worker, pool, nullptr)) return;
    pool->running_threads++;
    if (pool->max_threads == -1) return;
  }
}

// The queue's mutex and condition variable must exist before spawn, since workers lock them at
// once.
j_thread_pool_t* j_thread_pool_new(j_thread_pool_func_t func, void* user_data, int max_threads) {
  j_thread_pool_t* pool = static_cast<j_thread_pool_t*>(__malloc0(sizeof(j_thread_pool_t)));
  pool->func = func;
  pool->user_data = user_data;
  pool->max_threads = max_threads;
  j_thread_pool_queue_t* q = static_cast<j_thread_pool_queue_t*>(__malloc0(sizeof(j_thread_pool_queue_t)));
  q->ref_count = 1;
  q->mutex = j_mutex_new();
  q->cond = j_cond_new();
  pool->queue = q;
  j_thread_pool_spawn(pool);
  return pool;
}

void j_thread_pool_push(j_thread_pool_t* pool, void* job) {
  j_thread_pool_queue_t* q = pool->queue;
  j_mutex_lock(q->mutex);
  j_queue_push(&q->jobs, job);
  // The signal wakes one waiting worker. If none is waiting, the job stays queued for the next
  // worker that checks count.
  j_cond_signal(q->cond);
  j_mutex_unlock(q->mutex);
}
