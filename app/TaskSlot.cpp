#include "app/TaskSlot.h"

#include <cstring>

namespace {
TaskSlot g_slots[kMaxTaskSlots];
std::mutex g_job_list_lock;
std::mutex g_slot_alloc_lock;
}  // namespace

TaskSlot* TaskSlots() { return g_slots; }

void ResetTaskSlots() {
  for (int i = 0; i < kMaxTaskSlots; ++i) {
    TaskSlot& s = g_slots[i];
    std::lock_guard<std::mutex> g(s.lock);
    s.nUsing = 0;
    s.index = i;
    s.nStatusIndex = 0;
    s.loginFlag = -1;
    s.upgFlag = 0;
    s.stop = 0;
    s.percent = 0;
    s.pUsrHdl = nullptr;
    s.session = nullptr;
    s.notify.user = &s;
    s.event.user = &s;
    std::memset(&s.dev, 0, sizeof s.dev);
    s.thread = nullptr;
    s.file = nullptr;
  }
}

bool AnyJobRunning() {
  for (TaskSlot& s : g_slots) {
    std::lock_guard<std::mutex> g(s.lock);
    if (s.upgFlag == 1) return true;
  }
  return false;
}

std::mutex& JobListLock() { return g_job_list_lock; }
std::mutex& SlotAllocLock() { return g_slot_alloc_lock; }
