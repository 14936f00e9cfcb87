#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/base.h"
#include "test_support.h"

void use_threadsafe_death_tests() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

namespace {

// Blocks handed to a failing __free stay reachable, so the leak checker of
// the dying child has nothing to say.
void* g_keep[4];

uint32_t word_at(const void* p, ptrdiff_t off) {
  uint32_t v;
  memcpy(&v, static_cast<const char*>(p) + off, sizeof v);
  return v;
}

TEST(Mem, BlockLayoutAndZeroSize) {
  struct Case {
    size_t size;
    ptrdiff_t tail;  // offset of the tail magic from the data pointer
  } cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {8, 8}, {13, 16}};
  for (const Case& c : cases) {
    void* p = __malloc(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(word_at(p, -8), J_MEM_MAGIC) << c.size;
    int32_t len;
    memcpy(&len, static_cast<char*>(p) - 4, sizeof len);
    EXPECT_EQ(len, static_cast<int32_t>(c.size));
    EXPECT_EQ(word_at(p, c.tail), J_MEM_MAGIC) << c.size;
    __free(p, c.size);
  }
  __free(nullptr, 123);  // ignored
}

TEST(Mem, Malloc0ZeroesTheData) {
  unsigned char* p = static_cast<unsigned char*>(__malloc0(37));
  for (int i = 0; i < 37; ++i) ASSERT_EQ(p[i], 0);
  __free(p, 37);
}

TEST(MemDeath, FreeChecksStopTheProcess) {
  use_threadsafe_death_tests();
  // Wrong size: the stored length is shown, then the BUG line.
  EXPECT_EXIT(
      {
        g_keep[0] = __malloc(5);
        __free(g_keep[0], 8);
      },
      testing::ExitedWithCode(255),
      "__free\\(\\), head->length\\(5\\) != size\\(8\\)!!!\nBUG\\(\\) at file:.* line:[0-9]+ !");
  // One byte written past a block whose size is a multiple of 4.
  EXPECT_EXIT(
      {
        g_keep[1] = __malloc(8);
        static_cast<char*>(g_keep[1])[8] = 'x';
        __free(g_keep[1], 8);
      },
      testing::ExitedWithCode(255), "__free\\(\\), tail->magic != MAGIC!!!\nBUG\\(\\) at file:");
  // A pointer that never came from the allocator.
  static uint32_t fake[8];
  memset(fake, 0x11, sizeof fake);
  EXPECT_EXIT(__free(&fake[2], 4),
      testing::ExitedWithCode(255), "__free\\(\\), head->magic != MAGIC!!!\nBUG\\(\\) at file:");
}

TEST(MemDeath, BugReports) {
  use_threadsafe_death_tests();
  EXPECT_EXIT(BUG(), testing::ExitedWithCode(255), "^BUG\\(\\) at file:.*mem_test.cpp line:[0-9]+ !\n");
  int items = 3;
  EXPECT_EXIT(BUG_ON(items > 2), testing::ExitedWithCode(255),
              "^BUG_ON\\(items > 2\\) at file:.*mem_test.cpp line:[0-9]+ !\n");
  BUG_ON(items > 5);  // a false condition does nothing
}

struct Counted {
  j_refobj_t head;
  int* finalized;
};

void counted_fin(void* obj) { ++*static_cast<Counted*>(obj)->finalized; }

TEST(Mem, RefobjReleasePaths) {
  int finalized = 0;
  // Heap object: finalizer once, then free().
  Counted* c = static_cast<Counted*>(calloc(1, sizeof(Counted)));
  c->head.count = 1;
  c->head.finalizer = counted_fin;
  c->finalized = &finalized;
  j_refobj_ref(c);
  j_refobj_unref(c);
  EXPECT_EQ(finalized, 0);
  j_refobj_unref(c);
  EXPECT_EQ(finalized, 1);

  // Guarded object: own finalizer, released with its size.
  Counted* g = static_cast<Counted*>(__malloc0(sizeof(Counted)));
  g->head.count = 2;
  g->finalized = &finalized;
  j_refobj_unref_guarded(g, counted_fin, sizeof(Counted));
  EXPECT_EQ(finalized, 1);
  j_refobj_unref_guarded(g, counted_fin, sizeof(Counted));
  EXPECT_EQ(finalized, 2);
}

struct Item {
  int value;
  j_list_t link;
};

TEST(Mem, ListLinksAndPoison) {
  j_list_t head;
  j_list_init(&head);
  EXPECT_TRUE(j_list_empty(&head));
  Item a{1, {}}, b{2, {}}, c{3, {}};
  j_list_add(&a.link, &head);
  j_list_add(&b.link, &head);  // front: b a
  j_list_t other;
  j_list_init(&other);
  j_list_add(&c.link, &other);
  j_list_move_tail(&a.link, &other);  // other: c a
  EXPECT_EQ(head.next, &b.link);
  EXPECT_EQ(head.prev, &b.link);
  EXPECT_EQ(j_list_entry(other.prev, Item, link)->value, 1);
  EXPECT_EQ(j_list_entry(other.next, Item, link)->value, 3);

  j_list_del(&c.link);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c.link.next), 0x00100100u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c.link.prev), 0x00200200u);
  EXPECT_EQ(other.next, &a.link);
  EXPECT_EQ(a.link.prev, &other);
  j_list_del(&a.link);
  EXPECT_TRUE(j_list_empty(&other));
}

TEST(Mem, PlainListRemoval) {
  int x = 1, y = 2, z = 3, absent = 4;
  j_plist_t* l = nullptr;
  l = j_plist_add(l, &x);
  l = j_plist_add(l, &y);
  l = j_plist_add(l, &z);  // z y x
  EXPECT_EQ(l->prev, nullptr);
  l = j_plist_remove(l, &absent);
  EXPECT_EQ(l->data, &z);
  l = j_plist_remove(l, &y);  // middle
  EXPECT_EQ(l->next->data, &x);
  EXPECT_EQ(l->next->prev, l);
  l = j_plist_remove(l, &z);  // first
  EXPECT_EQ(l->data, &x);
  EXPECT_EQ(l->prev, nullptr);
  l = j_plist_remove(l, &x);
  EXPECT_EQ(l, nullptr);
}

TEST(Mem, QueueOrderAndEmptyPop) {
  j_queue_t* q = j_queue_new();
  EXPECT_EQ(j_queue_pop(q), nullptr);
  EXPECT_EQ(q->count, 0);
  int v[3];
  for (int& i : v) j_queue_push(q, &i);
  EXPECT_EQ(q->count, 3);
  EXPECT_EQ(j_queue_pop(q), &v[0]);
  EXPECT_EQ(j_queue_pop(q), &v[1]);
  EXPECT_EQ(q->head, q->tail);
  EXPECT_EQ(j_queue_pop(q), &v[2]);
  EXPECT_EQ(q->head, nullptr);
  EXPECT_EQ(q->tail, nullptr);
  EXPECT_EQ(j_queue_pop(q), nullptr);
  EXPECT_EQ(q->count, 0);
  j_queue_push(q, &v[0]);  // freed with the queue, data untouched
  j_queue_free(q);
}

}  // namespace
