// Job slots: the state of one job on one device, 300 of them, owned by the
// main window. The jobs that fill them arrive with the job commands; the main
// window reads only whether a job runs (the clear buttons and the close
// confirmation).
#pragma once

#include <cstdio>
#include <mutex>

#include "app/DeviceTable.h"

constexpr int kMaxTaskSlots = 300;

struct TaskSlot {
  int nUsing = 0;        // 1 while the slot is taken
  int index = 0;         // own position 0..299
  int nStatusIndex = 0;  // row of the job list
  int loginFlag = -1;    // -1 not logged in, 0 login started, 1 logged in, <-1 error
  int upgFlag = 0;       // 1 while a worker runs the job
  int stop = 0;          // 1 running, 2 asked to stop
  int percent = 0;       // 0..100, negative: error code
  void* pUsrHdl = nullptr;
  void* session = nullptr;
  struct {
    void* user = nullptr;
    void* fn = nullptr;
  } notify, event;
  NET_DEV_SADPINFO dev{};
  void* thread = nullptr;
  FILE* file = nullptr;
  std::mutex lock;
};

// The 300 slots (process-wide).
TaskSlot* TaskSlots();
// Zeroes every slot and gives it its index and fixed fields.
void ResetTaskSlots();
// True when any slot's job flag is set.
bool AnyJobRunning();

// The job-list lock and the slot-allocation lock.
std::mutex& JobListLock();
std::mutex& SlotAllocLock();
