/*
 * Tests the event loop library. Loops made by make_loop either run on a thread of their own or are
 * driven by hand through drive, and events and timers are attached and detached by commands that
 * any thread may queue. Each test checks the effect through the loop's own state: the command
 * queue and wakeup byte, the attached flag read atomically, the event list counted under the loop
 * mutex, and the libev watchers behind each event. Finalizer counts show that a detach leaves an
 * event alive and the unref frees it. Death tests check that the strict build stops the process on
 * a misused attach or detach.
 */
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/base.h"
#include "test_support.h"

namespace {

// Loops and their threads live until the process ends; keep them reachable.
// (Never destroyed: the leak check runs after static destructors.)
std::vector<void*>& g_loops = *new std::vector<void*>;
// Held by make_loop and start_loop_thread while they append to g_loops.
std::mutex g_loops_m;

// lenient picks the gsource flavour of both the init and the loop thread. The loop, and with
// with_thread its thread handle, go into g_loops. A loop made without a thread runs only through
// start_loop_thread or drive.
j_loop_t* make_loop(bool lenient, bool with_thread) {
  j_loop_t* loop = static_cast<j_loop_t*>(__malloc0(sizeof(j_loop_t)));
  EXPECT_EQ(lenient ? gsource_loop_init(loop) : j_loop_init(loop), 0);
  std::lock_guard<std::mutex> g(g_loops_m);
  g_loops.push_back(loop);
  if (with_thread) g_loops.push_back(j_thread_new(lenient ? __gsource_loop_thread : __loop_thread, loop, nullptr));
  return loop;
}

void start_loop_thread(j_loop_t* loop) {
  std::lock_guard<std::mutex> g(g_loops_m);
  g_loops.push_back(j_thread_new(__loop_thread, loop, nullptr));
}

int readable_bytes(int fd) {
  int n = -1;
  ioctl(fd, FIONREAD, &n);
  return n;
}

bool attached(j_event_t* ev) {
  // atomic_ref is used because the loop thread sets and clears the flag while the test thread
  // polls it.
  return std::atomic_ref<uint32_t>(ev->flags).load() & J_EVENT_FLAG_ATTACHED;
}

// Counts only what the loop has already put on its list; commands still queued are not counted.
int count_listed(j_loop_t* loop) {
  j_mutex_lock(loop->mutex);
  int n = 0;
  for (j_plist_t* p = loop->events; p; p = p->next) ++n;
  j_mutex_unlock(loop->mutex);
  return n;
}

TEST(NetLoop, OneWakeupByteForSeveralCommands) {
  j_loop_t* loop = make_loop(false, false);  // not running yet
  j_event_t* ev[3];
  for (auto& e : ev) {
    e = j_event_new(0, sizeof(j_event_t), -1);  // no socket, no timer
    EXPECT_TRUE(j_event_attach(e, loop));
  }
  // With no thread running, each attach only queues a command; wakeup_pending shows that a wakeup
  // is already outstanding, and the socket holds one byte, not three.
  EXPECT_EQ(loop->cmds->count, 3);
  EXPECT_EQ(loop->wakeup_pending, 1);
  EXPECT_TRUE(wait_until([&] { return readable_bytes(loop->sockets[0]) == 1; }));
  char byte = 0;
  // MSG_PEEK leaves the byte in place, so the loop thread still finds it when it starts.
  EXPECT_EQ(recv(loop->sockets[0], &byte, 1, MSG_PEEK), 1);
  EXPECT_EQ(byte, 'x');

  start_loop_thread(loop);
  for (auto& e : ev) EXPECT_TRUE(wait_until([&] { return attached(e); }));
  EXPECT_EQ(count_listed(loop), 3);
  EXPECT_EQ(readable_bytes(loop->sockets[0]), 0);
  for (auto& e : ev) {
    // Events made with no event flags and fd -1 have neither an io watcher nor a timer watcher
    // running.
    EXPECT_FALSE(ev_is_active(&e->io));
    EXPECT_FALSE(ev_is_active(&e->timer));
    j_event_detach(e, loop);
  }
  EXPECT_TRUE(wait_until([&] { return count_listed(loop) == 0; }));
  for (auto& e : ev) j_event_unref(e);
}

struct TimerProbe {
  std::atomic<int> fired{0};
  std::atomic<int> finalized{0};
  int detach_at = 1;
};

// Returns non-zero once fired reaches detach_at; with detach_at 3 the calls return 0, 0, 1, so the
// timer fires exactly three times.
int probe_timer(void* data) {
  TimerProbe* p = static_cast<TimerProbe*>(data);
  return ++p->fired >= p->detach_at ? 1 : 0;  // non-zero: detach
}

void probe_fin(void* data) { ++static_cast<TimerProbe*>(data)->finalized; }

TEST(NetLoop, CommandsFromOtherThreads) {
  j_loop_t* loop = make_loop(false, true);
  constexpr int kThreads = 4, kEach = 25;
  std::vector<TimerProbe> probes(kThreads * kEach);
  std::vector<std::thread> threads;
  std::vector<j_event_t*> timers(kThreads * kEach);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        int k = t * kEach + i;
        timers[k] = j_timer_new(probe_timer, &probes[k], probe_fin);
        EXPECT_EQ(j_timer_set_interval(timers[k], 1 + i % 3), 0);
        EXPECT_TRUE(j_event_attach(timers[k], loop));
        // Once the timer is attached, its interval can no longer be changed.
        EXPECT_EQ(j_timer_set_interval(timers[k], 5), -1);  // too late
      }
    });
  for (auto& t : threads) t.join();
  auto all_fired = [&] {
    for (auto& p : probes)
      if (p.fired == 0) return false;
    return true;
  };
  ASSERT_TRUE(wait_until([&] { return all_fired() && count_listed(loop) == 0; }));
  // Each timer has fired once and left the list, yet finalization waits for the unref.
  for (int k = 0; k < kThreads * kEach; ++k) {
    EXPECT_EQ(probes[k].fired.load(), 1);
    EXPECT_EQ(probes[k].finalized.load(), 0);
    j_event_unref(timers[k]);
    EXPECT_EQ(probes[k].finalized.load(), 1);
  }
}

TEST(NetLoop, SourceThatDetachesItselfIsFinalizedOnce) {
  j_loop_t* loop = make_loop(false, true);
  TimerProbe probe;
  probe.detach_at = 3;
  j_event_t* t = j_timer_new(probe_timer, &probe, probe_fin);
  j_timer_set_interval(t, 2);
  j_event_attach(t, loop);
  EXPECT_TRUE(wait_until([&] { return probe.fired == 3 && count_listed(loop) == 0; }));
  // This pause gives a fourth firing time to show up if the detach had not stopped the timer.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(probe.fired.load(), 3);
  EXPECT_FALSE(attached(t));
  EXPECT_EQ(probe.finalized.load(), 0);
  j_event_unref(t);
  EXPECT_EQ(probe.finalized.load(), 1);
}

struct IoProbe {
  std::atomic<int> reads{0};
  std::atomic<int> timeouts{0};
};

// Drains the socket so the next read event needs new bytes, and counts reads and timeouts
// separately.
int io_probe_dispatch(j_event_t* ev, int revents, void* user) {
  IoProbe* p = static_cast<IoProbe*>(user);
  if (revents & EV_READ) {
    char buf[64];
    while (read(ev->fd, buf, sizeof buf) > 0) {
    }
    ++p->reads;
  }
  if (revents & EV_TIMER) ++p->timeouts;
  return 1;
}

TEST(NetLoop, IoActivityKeepsTheTimerFromFiring) {
  j_loop_t* loop = make_loop(false, true);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
  IoProbe probe;
  j_event_t* ev = j_event_new(J_EVENT_READ, sizeof(j_event_t), sv[0]);
  // A 300 ms timeout, against a byte every 30 ms. Bytes may be merged into one read, hence the
  // lower bound of 10 reads. The timeout may come only once the writes stop.
  ev->interval = 300;
  ev->dispatch = io_probe_dispatch;
  ev->user_data = &probe;
  j_event_attach(ev, loop);
  for (int i = 0; i < 20; ++i) {  // a byte every 30 ms for 600 ms
    ASSERT_EQ(write(sv[1], "b", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_EQ(probe.timeouts.load(), 0);
  EXPECT_GE(probe.reads.load(), 10);
  EXPECT_TRUE(wait_until([&] { return probe.timeouts.load() >= 1; }, 2000));
  j_event_detach(ev, loop);
  EXPECT_TRUE(wait_until([&] { return count_listed(loop) == 0; }));
  j_event_unref(ev);
  close(sv[0]);
  close(sv[1]);
}

TEST(NetLoop, GlobalTimerLoop) {
  // A second init keeps the first loop and thread.
  j_timer_loop_init();
  j_loop_t* first = timer_loop;
  j_timer_loop_init();
  EXPECT_EQ(timer_loop, first);
  ASSERT_NE(timer_th, nullptr);
  TimerProbe probe;
  probe.detach_at = 2;
  j_event_t* t = j_timer_new(probe_timer, &probe, probe_fin);
  j_timer_set_interval(t, 1);
  j_event_attach(t, timer_loop);
  EXPECT_TRUE(wait_until([&] { return probe.fired == 2 && !attached(t); }));
  j_event_unref(t);
  EXPECT_EQ(probe.finalized.load(), 1);
}

// Runs whatever the loop has to do right now on the calling thread (the
// loop has no thread of its own).
void drive(j_loop_t* loop) {
  // Three non-blocking iterations; none of them waits for events.
  for (int i = 0; i < 3; ++i) ev_run(loop->loop, EVRUN_NOWAIT);
}

TEST(NetLoop, LenientSources) {
  j_loop_t* loop = make_loop(true, false);
  j_loop_t* other = make_loop(true, false);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
  // gsource_new drops the unknown 0x40 bit and starts interval at -1.
  gsource_t* src = gsource_new(J_EVENT_READ | J_EVENT_WRITE | 0x40, sizeof(gsource_t) + 16, sv[0]);
  EXPECT_EQ(src->events, J_EVENT_READ | J_EVENT_WRITE);
  EXPECT_EQ(src->interval, -1);
  src->interval = 0;  // 0: no timer in the lenient build
  src->dispatch = [](j_event_t*, int, void*) { return 1; };
  EXPECT_TRUE(gsource_attach(src, loop));
  EXPECT_FALSE(gsource_attach(src, other));  // refused, no stop
  drive(loop);
  ASSERT_TRUE(attached(src));
  EXPECT_TRUE(ev_is_active(&src->io));
  EXPECT_FALSE(ev_is_active(&src->timer));

  gsource_del_events(src, J_EVENT_WRITE);
  EXPECT_EQ(src->events, J_EVENT_READ);
  EXPECT_EQ(src->io.events & (EV_READ | EV_WRITE), EV_READ);
  gsource_del_events(src, J_EVENT_WRITE);  // nothing to remove
  EXPECT_TRUE(ev_is_active(&src->io));

  // The argument is in seconds and interval is stored in milliseconds, at least 1: 0 gives
  // interval 1 and repeat 1 µs, 1 gives 1000, and 0.0004 is raised to 1.
  gsource_set_timer(src, 0);
  EXPECT_EQ(src->interval, 1);
  EXPECT_DOUBLE_EQ(src->timer.repeat, 0.000001);
  EXPECT_TRUE(ev_is_active(&src->timer));
  gsource_set_timer(src, 1);
  EXPECT_EQ(src->interval, 1000);
  EXPECT_DOUBLE_EQ(src->timer.repeat, 1.0);
  gsource_set_timer(src, 0.0004);
  EXPECT_EQ(src->interval, 1);

  gsource_detach(src, other);  // not compared: queued on the other loop, finds nothing
  drive(other);
  EXPECT_TRUE(attached(src));
  gsource_detach(src, loop);
  drive(loop);
  // Detaching stops both the io watcher and the timer watcher.
  EXPECT_FALSE(attached(src));
  EXPECT_FALSE(ev_is_active(&src->io));
  EXPECT_FALSE(ev_is_active(&src->timer));
  gsource_unref(src);
  close(sv[0]);
  close(sv[1]);
}

TEST(NetLoopDeath, AttachingTwiceStopsTheProcess) {
  use_threadsafe_death_tests();
  // Runs in a child process. The event is pushed to g_loops so that the leak checker still reaches
  // it. The loop has no thread, so the detach is only queued when the second attach arrives.
  EXPECT_EXIT(
      {
        j_loop_t* loop = make_loop(false, false);
        j_event_t* ev = j_event_new(0, sizeof(j_event_t), -1);
        g_loops.push_back(ev);
        j_event_attach(ev, loop);
        j_event_detach(ev, loop);
        j_event_attach(ev, loop);
      },
      testing::ExitedWithCode(255), "BUG\\(\\) at file:.*j_event.cpp line:[0-9]+ !");
  // The strict build stops the process on a detach from a loop the event was not attached to,
  // where the lenient build above leaves the event attached.
  EXPECT_EXIT(
      {
        j_loop_t* a = make_loop(false, false);
        j_loop_t* b = make_loop(false, false);
        j_event_t* ev = j_event_new(0, sizeof(j_event_t), -1);
        g_loops.push_back(ev);
        j_event_attach(ev, a);
        j_event_detach(ev, b);
      },
      testing::ExitedWithCode(255), "BUG\\(\\) at file:.*j_event.cpp");
}

}  // namespace
