/*
 * Provides the base memory and container helpers. __malloc and __malloc0 wrap each block in a head
 * holding a magic word and the requested length, plus a tail magic word after the data. __free
 * checks all three before freeing, so a caller must pass back the exact size it asked for.
 * Reference counts are the first int32 of an object and change atomically. The lists are an
 * intrusive circular list, a null-terminated pointer list and a FIFO queue, all with nodes from
 * __malloc.
 */
#include "j_mem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Block layout: [magic][length][data rounded up to 4][magic].
constexpr size_t kHead = 8;
constexpr size_t kTail = 4;

size_t round4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

uint32_t load_u32(const unsigned char* p) {
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

void store_u32(unsigned char* p, uint32_t v) { memcpy(p, &v, sizeof v); }

// Example: size 10 rounds to 12, so the block is 24 bytes, with the magic at 0, the length at 4,
// the data at 8 and the tail magic at 20; the caller gets raw+8. A null raw, meaning the
// allocation failed, ends the process.
void* guard(unsigned char* raw, size_t size) {
  if (!raw) BUG();
  const int32_t length = static_cast<int32_t>(size);
  store_u32(raw, J_MEM_MAGIC);
  memcpy(raw + 4, &length, sizeof length);
  store_u32(raw + kHead + round4(size), J_MEM_MAGIC);
  return raw + kHead;
}

}  // namespace

void j_bug(const char* file, int line) {
  fprintf(stderr, "BUG() at file:%s line:%d !\n", file, line);
  fflush(stderr);
  exit(-1);
}

void j_bug_on(const char* cond, const char* file, int line) {
  fprintf(stderr, "BUG_ON(%s) at file:%s line:%d !\n", cond, file, line);
  fflush(stderr);
  exit(-1);
}

void* __malloc(size_t size) {
  return guard(static_cast<unsigned char*>(malloc(round4(size) + kHead + kTail)), size);
}

void* __malloc0(size_t size) {
  // calloc keeps large untouched blocks (send rings) lazily zeroed.
  return guard(static_cast<unsigned char*>(calloc(1, round4(size) + kHead + kTail)), size);
}

void __free(void* ptr, size_t size) {
  if (!ptr) return;
  unsigned char* raw = static_cast<unsigned char*>(ptr) - kHead;
  if (load_u32(raw) != J_MEM_MAGIC) {
    fprintf(stderr, "__free(), head->magic != MAGIC!!!\n");
    BUG();
  }
  int32_t length;
  memcpy(&length, raw + 4, sizeof length);
  // A negative or different length means the size passed differs from the allocated one, or the
  // head was overwritten.
  if (length < 0 || static_cast<size_t>(length) != size) {
    fprintf(stderr, "__free(), head->length(%d) != size(%d)!!!\n", length, static_cast<int>(size));
    BUG();
  }
  // A write past the rounded data end overwrites this word; writes into the rounding padding go
  // unseen.
  if (load_u32(raw + kHead + round4(size)) != J_MEM_MAGIC) {
    fprintf(stderr, "__free(), tail->magic != MAGIC!!!\n");
    BUG();
  }
  free(raw);
}

// ---------------------------------------------------------------------------

void j_refobj_ref(void* obj) {
  // A relaxed increment suffices, because the caller already holds a reference and publishes
  // nothing through it.
  std::atomic_ref<int32_t>(*static_cast<int32_t*>(obj)).fetch_add(1, std::memory_order_relaxed);
}

int32_t j_refobj_dec(void* obj) {
  // fetch_sub returns the old value, so subtracting one gives the new count. acq_rel makes earlier
  // writes to the object visible to the thread that drops the count to zero.
  return std::atomic_ref<int32_t>(*static_cast<int32_t*>(obj)).fetch_sub(1, std::memory_order_acq_rel) - 1;
}

// Expects a j_refobj_t whose count is its first field. The object is released with plain free, so
// it must come from malloc or calloc, not __malloc.
void j_refobj_unref(void* obj) {
  if (j_refobj_dec(obj) != 0) return;
  j_refobj_t* ro = static_cast<j_refobj_t*>(obj);
  if (ro->finalizer) ro->finalizer(obj);
  free(obj);
}

// Meant for __malloc blocks: size must be the allocation size, or __free aborts.
void j_refobj_unref_guarded(void* obj, void (*finalize)(void* obj), size_t size) {
  if (j_refobj_dec(obj) != 0) return;
  if (finalize) finalize(obj);
  __free(obj, size);
}

// ---------------------------------------------------------------------------

void j_list_init(j_list_t* head) { head->next = head->prev = head; }

bool j_list_empty(const j_list_t* head) { return head->next == head; }

static void list_link(j_list_t* node, j_list_t* prev, j_list_t* next) {
  next->prev = node;
  node->next = next;
  node->prev = prev;
  prev->next = node;
}

static void list_unlink(j_list_t* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
}

void j_list_add(j_list_t* node, j_list_t* head) { list_link(node, head, head->next); }

void j_list_add_tail(j_list_t* node, j_list_t* head) { list_link(node, head->prev, head); }

void j_list_move_tail(j_list_t* node, j_list_t* head) {
  list_unlink(node);
  j_list_add_tail(node, head);
}

// Poisoned links make a later use of the removed node read the poison values instead of live
// neighbours.
void j_list_del(j_list_t* node) {
  list_unlink(node);
  node->next = J_LIST_POISON_NEXT;
  node->prev = J_LIST_POISON_PREV;
}

// ---------------------------------------------------------------------------

j_plist_t* j_plist_add(j_plist_t* list, void* data) {
  j_plist_t* node = static_cast<j_plist_t*>(__malloc(sizeof(j_plist_t)));
  node->data = data;
  node->prev = nullptr;
  node->next = list;
  if (list) list->prev = node;
  return node;
}

j_plist_t* j_plist_find(j_plist_t* list, void* data) {
  for (j_plist_t* n = list; n; n = n->next)
    if (n->data == data) return n;
  return nullptr;
}

// Removes only the first node holding data, if there is one. The returned head changes when that
// node was the first.
j_plist_t* j_plist_remove(j_plist_t* list, void* data) {
  j_plist_t* node = j_plist_find(list, data);
  if (!node) return list;
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  if (node == list) list = node->next;
  __free(node, sizeof(j_plist_t));
  return list;
}

void j_plist_free(j_plist_t* list) {
  while (list) {
    j_plist_t* next = list->next;
    __free(list, sizeof(j_plist_t));
    list = next;
  }
}

// ---------------------------------------------------------------------------

j_queue_t* j_queue_new(void) { return static_cast<j_queue_t*>(__malloc0(sizeof(j_queue_t))); }

void j_queue_push(j_queue_t* queue, void* data) {
  j_queue_node_t* node = static_cast<j_queue_node_t*>(__malloc(sizeof(j_queue_node_t)));
  node->data = data;
  node->next = nullptr;
  node->prev = queue->tail;
  if (queue->tail)
    queue->tail->next = node;
  else
    queue->head = node;
  queue->tail = node;
  queue->count++;
}

// Takes from the head, so items come out in push order. It returns null both when the queue is
// empty and when a null was pushed.
void* j_queue_pop(j_queue_t* queue) {
  j_queue_node_t* node = queue->head;
  if (!node) return nullptr;
  queue->head = node->next;
  if (queue->head)
    queue->head->prev = nullptr;
  else
    queue->tail = nullptr;
  queue->count--;
  void* data = node->data;
  __free(node, sizeof(j_queue_node_t));
  return data;
}

void j_queue_free(j_queue_t* queue) {
  if (!queue) return;
  j_plist_free(queue->head);
  __free(queue, sizeof(j_queue_t));
}
