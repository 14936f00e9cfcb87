/*
 * Exercises the base library's threading layer: mutexes and condition variables waited on with
 * absolute monotonic deadlines, a scope guard, thread creation with stack-size and priority
 * limits, per-thread keys, threads that keep their start function's result, and a fixed-size
 * worker pool. Deadlines come from deadline_in_ms, which reads CLOCK_MONOTONIC, so
 * j_cond_timed_wait is checked against that clock. Thread records, keys and pools are kept in
 * statics or never freed, so they outlive the tests that make them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <ctime>
#include <set>
#include <thread>

#include "base/base.h"
#include "test_support.h"

namespace {

// Adds ms to the monotonic now in microseconds, then splits the sum into seconds and the
// microsecond rest; for example now 5.999500 s plus 30 ms is 6029500 us, giving {6, 29500}.
j_time_val_t deadline_in_ms(int ms) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long us = now.tv_sec * 1000000LL + now.tv_nsec / 1000 + ms * 1000LL;
  return j_time_val_t{static_cast<int32_t>(us / 1000000), static_cast<int32_t>(us % 1000000)};
}

TEST(Thread, TimedWait) {
  j_mutex_t* m = j_mutex_new();
  j_cond_t* c = j_cond_new();
  j_mutex_lock(m);

  // Null objects: false at once.
  EXPECT_FALSE(j_cond_timed_wait(nullptr, m, nullptr));
  // Microseconds of a whole second or more: true at once, no wait.
  j_time_val_t far = {0x7fffffff, 1000000};
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(j_cond_timed_wait(c, m, &far));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));  // a hang, not a slow return
  // Time-out.
  j_time_val_t soon = deadline_in_ms(30);
  EXPECT_FALSE(j_cond_timed_wait(c, m, &soon));
  j_mutex_unlock(m);

  // A signal before the deadline.
  std::atomic<bool> flag{false};
  std::thread t([&] {
    j_mutex_lock(m);
    flag = true;
    j_cond_signal(c);
    j_mutex_unlock(m);
  });
  j_mutex_lock(m);
  bool signalled = true;
  // The flag, read under the mutex, covers the worker having run before this thread waits; the
  // loop covers wakeups without the flag set. A time-out ends the loop with signalled false.
  while (!flag && signalled) {
    j_time_val_t later = deadline_in_ms(3000);
    signalled = j_cond_timed_wait(c, m, &later);
  }
  j_mutex_unlock(m);
  t.join();
  EXPECT_TRUE(signalled);
  EXPECT_TRUE(flag);

  // The mutex is free again here; once this thread holds it, a trylock from another thread must
  // fail.
  EXPECT_TRUE(j_mutex_trylock(m));
  std::thread([&] { EXPECT_FALSE(j_mutex_trylock(m)); }).join();
  j_mutex_unlock(m);
  j_cond_free(c);
  j_mutex_free(m);
}

// Start routine that stores the running thread's actual stack size through the size_t pointer it
// is given.
void* report_stack(void* arg) {
  pthread_attr_t attr;
  pthread_getattr_np(pthread_self(), &attr);
  size_t size = 0;
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  *static_cast<size_t*>(arg) = size;
  return nullptr;
}

// The guard holds the mutex for its scope and lets it go on every way out
// of it, a thrown exception included.
TEST(Thread, MutexGuardHoldsForItsScope) {
  j_mutex_t* m = j_mutex_new();
  // Tries from a fresh thread, so the answer does not depend on how the mutex treats a trylock by
  // its own owner.
  auto free_elsewhere = [m] {
    bool got = false;
    std::thread([&] {
      got = j_mutex_trylock(m);
      if (got) j_mutex_unlock(m);
    }).join();
    return got;
  };
  {
    j_mutex_guard g(m);
    EXPECT_FALSE(free_elsewhere());
  }
  EXPECT_TRUE(free_elsewhere());
  try {
    j_mutex_guard g(m);
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(free_elsewhere());
  j_mutex_free(m);
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

TEST(Thread, CreateStackSizeAndRefusals) {
  size_t small = 0, deflt = 0;
  j_thread_handle_t h;
  int err = -1;
  // Asks for a 100-byte stack; the check below expects it raised to the larger of 8192 and
  // PTHREAD_STACK_MIN.
  j_thread_funcs.thread_create(report_stack, &small, 100, true, false, 0, &h, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(j_thread_funcs.thread_join(&h), 0);
  const size_t floor = 8192 > PTHREAD_STACK_MIN ? 8192 : PTHREAD_STACK_MIN;
  if (kThreadSanitizer)
    EXPECT_GE(small, floor);  // ThreadSanitizer enlarges small stacks for itself
  else
    EXPECT_EQ(small, floor);
  err = -1;
  j_thread_funcs.thread_create(report_stack, &deflt, 0, true, false, 0, &h, &err);
  ASSERT_EQ(err, 0);
  j_thread_funcs.thread_join(&h);
  // With 0 asked, the default stack must be larger than that floor.
  EXPECT_GT(deflt, floor);

  // Refused: no start function, or a priority above 99.
  err = 12345;
  j_thread_funcs.thread_create(nullptr, nullptr, 0, true, false, 0, &h, &err);
  j_thread_funcs.thread_create(report_stack, &small, 0, true, false, 100, &h, &err);
  EXPECT_EQ(err, 12345);

  j_thread_handle_t self1, self2;
  j_thread_funcs.thread_self(&self1);
  // thread_self both fills a handle passed to it and returns one; the two must compare equal.
  self2 = j_thread_funcs.thread_self(nullptr);
  EXPECT_TRUE(j_thread_funcs.thread_equal(&self1, &self2));
}

TEST(Thread, NewThreadRunsAndKeepsResult) {
  static std::atomic<int> ran{0};
  static j_thread_t* th;  // thread records live as long as the process
  th = j_thread_new(
      [](void* d) -> void* {
        ran = 1;
        return d;
      },
      reinterpret_cast<void*>(0x1234), nullptr);
  ASSERT_NE(th, nullptr);
  // The new thread writes result while this thread polls it, so it is read atomically here.
  EXPECT_TRUE(wait_until([&] { return std::atomic_ref<void*>(th->result).load() != nullptr; }));
  EXPECT_EQ(th->result, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(ran.load(), 1);
}

TEST(Thread, PrivateKeys) {
  static j_private_t* key;  // keys are never deleted
  key = j_thread_funcs.private_new(nullptr);
  int a = 1, b = 2;
  j_thread_funcs.private_set(key, &a);
  std::thread([&] {
    // Keys hold one value per thread: a new thread starts with null, not with this thread's value.
    EXPECT_EQ(j_thread_funcs.private_get(key), nullptr);
    j_thread_funcs.private_set(key, &b);
    EXPECT_EQ(j_thread_funcs.private_get(key), &b);
  }).join();
  EXPECT_EQ(j_thread_funcs.private_get(key), &a);
  EXPECT_EQ(j_thread_funcs.private_get(nullptr), nullptr);
  j_thread_funcs.private_set(nullptr, &a);  // ignored
}

// State shared by all pool_func calls and guarded by m: running counts jobs inside pool_func at
// once, max_running its peak, and jobs and workers record what ran and on which threads.
struct PoolProbe {
  std::mutex m;
  std::condition_variable cv;
  int running = 0;
  int max_running = 0;
  int done = 0;
  bool release = false;
  std::set<std::thread::id> workers;
  std::vector<void*> jobs;
};

void pool_func(void* job, void* user) {
  PoolProbe* p = static_cast<PoolProbe*>(user);
  std::unique_lock<std::mutex> g(p->m);
  p->jobs.push_back(job);
  p->workers.insert(std::this_thread::get_id());
  p->max_running = std::max(p->max_running, ++p->running);
  p->cv.notify_all();
  // Each job blocks until a second one runs beside it, so the test can only finish if the pool
  // really runs two jobs at once; after that, release lets the third job through without a
  // partner.
  p->cv.wait(g, [&] { return p->release || p->running >= 2; });
  p->release = true;  // once two ran together, let everyone through
  --p->running;
  ++p->done;
  p->cv.notify_all();
}

TEST(Thread, PoolOfTwoRunsEveryJobAtMostTwoAtATime) {
  // Pools and their workers live until the process ends (never destroyed:
  // the leak check runs after static destructors).
  static std::vector<void*>& keep = *new std::vector<void*>;
  PoolProbe& probe = *new PoolProbe;
  j_thread_pool_t* pool = j_thread_pool_new(pool_func, &probe, 2);
  keep.push_back(&probe);
  keep.push_back(pool);
  EXPECT_EQ(pool->running_threads, 2);
  int jobs[3];
  // The null job is expected to be dropped, so done reaches 3 and not 4.
  j_thread_pool_push(pool, nullptr);  // never handed to the pool function
  for (int& j : jobs) j_thread_pool_push(pool, &j);
  std::unique_lock<std::mutex> g(probe.m);
  // Waits on the same mutex and condition variable that pool_func notifies after each change, so
  // done is read consistently.
  ASSERT_TRUE(probe.cv.wait_for(g, std::chrono::seconds(5), [&] { return probe.done == 3; }));
  EXPECT_EQ(probe.max_running, 2);
  EXPECT_EQ(probe.workers.size(), 2u);
  EXPECT_EQ(probe.jobs.size(), 3u);
  for (void* j : probe.jobs) EXPECT_NE(j, nullptr);
}

}  // namespace
