// Two schedulers of loop threads: loop_sched_t spreads lenient sources over
// n loops by weight; j_scheduler_t spreads net ios over its loops by load.
#pragma once

#include <cstdint>

#include "j_event.h"

typedef struct loop_sched_slot {
  int32_t weight;      // sum of the weights placed here
  j_loop_t* loop;      // null when it could not be made
  j_thread_t* thread;  // null when it could not be started
} loop_sched_slot_t;

typedef struct loop_sched_place {
  int32_t weight;
  gsource_t* src;
  loop_sched_slot_t* slot;
} loop_sched_place_t;

typedef struct loop_sched {
  loop_sched_slot_t* slots;
  j_mutex_t* mutex;        // held by callers around add and del
  int32_t count;           // number of loops
  int32_t total_weight;
  j_plist_t* placed;       // loop_sched_place_t records, newest first
} loop_sched_t;

// n loops, each with its own thread.
loop_sched_t* loop_sched_new(int n);
// Places the source on the slot with the smallest total weight (the lowest
// index among equals) and attaches it there.
void loop_sched_add(loop_sched_t* sched, gsource_t* src, int weight);
// Removes the newest placement of the source and detaches it.
void loop_sched_del(loop_sched_t* sched, gsource_t* src);
// Keeps a when 0 < a <= 1 and b when 0 < b <= 0.01 (seconds); unused.
void loop_sched_tune(double a, double b);

// ---------------------------------------------------------------------------
typedef struct j_scheduler j_scheduler_t;

typedef struct j_scheduler_slot {
  int32_t load;            // live ios placed here (atomic)
  j_loop_t* loop;
  j_thread_t* thread;
  j_scheduler_t* sched;
} j_scheduler_slot_t;

struct j_scheduler {
  int32_t ref_count;       // 1, plus one per live io placed (atomic)
  int32_t loop_count;
  int32_t least;           // index of the least-loaded slot
  j_scheduler_slot_t* slots;
};

// A scheduler record with `loops` slots, not started.
j_scheduler_t* j_scheduler_new(int loops);
// Makes each slot's loop and starts its thread.
void j_scheduler_start(j_scheduler_t* sched);
