#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "test_support.h"

namespace {

// Schedulers live until the process ends (never destroyed: the leak check
// runs after static destructors).
std::vector<loop_sched_t*>& g_scheds = *new std::vector<loop_sched_t*>;

int slot_of(loop_sched_t* s, gsource_t* src) {
  for (int i = 0; i < s->count; ++i)
    if (src->loop == s->slots[i].loop) return i;
  return -1;
}

gsource_t* new_source() { return gsource_new(0, sizeof(gsource_t), -1); }

TEST(NetSched, PlacementByWeight) {
  struct Case {
    int loops;
    std::vector<int> weights;
    std::vector<int> slots;    // expected slot of each source
    std::vector<int> totals;   // expected slot totals afterwards
  } cases[] = {
      {2, {10, 5, 5}, {0, 1, 1}, {10, 10}},
      {3, {4, 4, 4, 1, 1}, {0, 1, 2, 0, 1}, {5, 5, 4}},  // ties go to the lowest slot
      {2, {0, 0, 7}, {0, 0, 0}, {7, 0}},                 // nothing placed yet: slot 0
  };
  for (const Case& c : cases) {
    loop_sched_t* s = loop_sched_new(c.loops);
    g_scheds.push_back(s);
    std::vector<gsource_t*> srcs;
    for (size_t i = 0; i < c.weights.size(); ++i) {
      srcs.push_back(new_source());
      j_mutex_lock(s->mutex);
      loop_sched_add(s, srcs.back(), c.weights[i]);
      j_mutex_unlock(s->mutex);
      EXPECT_EQ(slot_of(s, srcs.back()), c.slots[i]) << "source " << i;
    }
    int sum = 0;
    for (int i = 0; i < c.loops; ++i) {
      EXPECT_EQ(s->slots[i].weight, c.totals[i]) << "slot " << i;
      sum += c.totals[i];
    }
    EXPECT_EQ(s->total_weight, sum);
    for (gsource_t* src : srcs) {
      loop_sched_del(s, src);
      gsource_unref(src);
    }
    EXPECT_EQ(s->total_weight, 0);
    EXPECT_EQ(s->placed, nullptr);
  }
}

TEST(NetSched, RemovalTakesTheNewestPlacementOnly) {
  loop_sched_t* s = loop_sched_new(2);
  g_scheds.push_back(s);
  gsource_t* a = new_source();
  loop_sched_add(s, a, 3);  // slot 0, attached there
  loop_sched_add(s, a, 7);  // slot 1 by weight; the attach is refused
  EXPECT_EQ(s->slots[0].weight, 3);
  EXPECT_EQ(s->slots[1].weight, 7);
  loop_sched_del(s, a);
  EXPECT_EQ(s->slots[0].weight, 3);
  EXPECT_EQ(s->slots[1].weight, 0);
  EXPECT_EQ(s->total_weight, 3);
  ASSERT_NE(s->placed, nullptr);
  EXPECT_EQ(s->placed->next, nullptr);

  gsource_t* stranger = new_source();
  testing::internal::CaptureStdout();
  loop_sched_del(s, stranger);
  // Loop threads of earlier tests may print their own lines meanwhile: look
  // for the message, once, without a line end of its own.
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string msg = "Can't del nonexistent gsource object in scheduler.";
  const size_t at = out.find(msg);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(msg, at + 1), std::string::npos) << out;
  EXPECT_TRUE(at + msg.size() == out.size() || out[at + msg.size()] != '\n') << out;
  EXPECT_EQ(s->total_weight, 3);

  loop_sched_del(s, a);
  EXPECT_EQ(s->total_weight, 0);
  EXPECT_TRUE(wait_until([&] { return !(std::atomic_ref<uint32_t>(a->flags).load() & J_EVENT_FLAG_ATTACHED); }));
  gsource_unref(a);
  gsource_unref(stranger);
  loop_sched_tune(0.1, 0.008);
}

}  // namespace
