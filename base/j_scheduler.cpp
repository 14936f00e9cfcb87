/*
 * Runs two placement schemes over loop threads. loop_sched_t puts lenient sources on the slot with
 * the least total weight and keeps a placement record so that removal can subtract it.
 * j_scheduler_t holds slots whose load net ios raise and lower. Both records go on a mutex-guarded
 * process-wide list when made and are never taken off it. j_scheduler_new makes the record only,
 * and j_scheduler_start must follow to make each slot's loop and thread.
 */
#include "j_scheduler.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

// Schedulers are never freed: their loop threads run until the process
// ends. They stay listed here so that nothing mistakes them for lost memory
// once their owner (a net) is gone.
static std::mutex live_scheds_mutex;
static j_plist_t* live_scheds = nullptr;

static void keep_for_life(void* sched) {
  std::lock_guard<std::mutex> guard(live_scheds_mutex);
  live_scheds = j_plist_add(live_scheds, sched);
}

// ---------------------------------------------------------------------------
// Weighted scheduler of lenient loops.

static double sched_tune_a = 0.1;
static double sched_tune_b = 0.008;

void loop_sched_tune(double a, double b) {
  // Values outside the ranges are ignored without notice.
  if (a > 0 && a <= 1) sched_tune_a = a;
  if (b > 0 && b <= 0.01) sched_tune_b = b;
}

loop_sched_t* loop_sched_new(int n) {
  if (n < 1) n = 1;
  loop_sched_t* sched = static_cast<loop_sched_t*>(__malloc0(sizeof(loop_sched_t)));
  sched->slots = static_cast<loop_sched_slot_t*>(__malloc0(sizeof(loop_sched_slot_t) * n));
  sched->mutex = j_mutex_new();
  sched->count = n;
  sched->total_weight = 0;
  sched->placed = nullptr;
  keep_for_life(sched);
  // A loop that fails to initialise leaves the slot's loop null, and a thread that fails to start
  // is only reported.
  for (int i = n - 1; i >= 0; --i) {
    loop_sched_slot_t* slot = &sched->slots[i];
    slot->weight = 0;
    j_loop_t* loop = static_cast<j_loop_t*>(__malloc0(sizeof(j_loop_t)));
    if (gsource_loop_init(loop) < 0) {
      __free(loop, sizeof(j_loop_t));
      loop = nullptr;
    }
    slot->loop = loop;
    int err = 0;
    slot->thread = j_thread_new(__gsource_loop_thread, loop, &err);
    if (!slot->thread) fprintf(stdout, "Can't start loop thread: %s", strerror(err));
  }
  return sched;
}

void loop_sched_add(loop_sched_t* sched, gsource_t* src, int weight) {
  // Starting from total_weight, the first slot strictly below the running smallest wins: weights
  // {5, 2, 2} pick slot 1, and all-zero weights keep slot 0.
  int32_t smallest = sched->total_weight;
  int chosen = 0;
  for (int i = 0; i < sched->count; ++i) {
    if (sched->slots[i].weight < smallest) {
      smallest = sched->slots[i].weight;
      chosen = i;
    }
  }
  loop_sched_slot_t* slot = &sched->slots[chosen];
  // The weight is counted even when the slot has no loop to attach to.
  if (slot->loop) gsource_attach(src, slot->loop);
  slot->weight += weight;
  sched->total_weight += weight;
  loop_sched_place_t* place = static_cast<loop_sched_place_t*>(__malloc0(sizeof(loop_sched_place_t)));
  place->weight = weight;
  place->src = src;
  place->slot = slot;
  sched->placed = j_plist_add(sched->placed, place);
}

void loop_sched_del(loop_sched_t* sched, gsource_t* src) {
  loop_sched_place_t* place = nullptr;
  // Placements are added at the front, so the first match is the newest.
  for (j_plist_t* n = sched->placed; n; n = n->next) {
    loop_sched_place_t* p = static_cast<loop_sched_place_t*>(n->data);
    if (p->src == src) {
      place = p;
      break;
    }
  }
  if (!place) {
    fprintf(stdout, "Can't del nonexistent gsource object in scheduler.");
    return;
  }
  sched->total_weight -= place->weight;
  sched->placed = j_plist_remove(sched->placed, place);
  // The loop to detach from is read from the source itself.
  if (src->loop) gsource_detach(src, src->loop);
  place->slot->weight -= place->weight;
  __free(place, sizeof(loop_sched_place_t));
}

// ---------------------------------------------------------------------------
// Load scheduler of net ios.

j_scheduler_t* j_scheduler_new(int loops) {
  if (loops < 1) loops = 1;
  j_scheduler_t* sched = static_cast<j_scheduler_t*>(__malloc0(sizeof(j_scheduler_t)));
  sched->ref_count = 1;
  sched->loop_count = loops;
  sched->least = 0;
  sched->slots = static_cast<j_scheduler_slot_t*>(__malloc0(sizeof(j_scheduler_slot_t) * loops));
  keep_for_life(sched);
  return sched;
}

void j_scheduler_start(j_scheduler_t* sched) {
  for (int i = 0; i < sched->loop_count; ++i) {
    j_scheduler_slot_t* slot = &sched->slots[i];
    // The thread starts only when the loop was made. slot->sched lets an io's slot release drop
    // its scheduler reference.
    slot->load = 0;
    j_loop_t* loop = static_cast<j_loop_t*>(__malloc0(sizeof(j_loop_t)));
    if (j_loop_init(loop) < 0) {
      __free(loop, sizeof(j_loop_t));
      loop = nullptr;
    }
    slot->loop = loop;
    slot->thread = loop ? j_thread_new(__loop_thread, loop, nullptr) : nullptr;
    slot->sched = sched;
  }
}
