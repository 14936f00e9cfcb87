// Guarded memory, reference-counted object heads, intrusive and plain lists,
// the FIFO queue, and the fatal invariant reports BUG() and BUG_ON().
#pragma once

#include <cstddef>
#include <cstdint>

// Head and tail guard word of every guarded block.
#define J_MEM_MAGIC 0xF1F2F3F4u

// Allocates `size` bytes inside a guarded block: a magic word and the
// requested length in front, a second magic word right after the data area
// rounded up to a multiple of 4. Never returns null: heap exhaustion is BUG().
void* __malloc(size_t size);
// The same, with the `size` data bytes zeroed.
void* __malloc0(size_t size);
// Releases a guarded block. `size` must be the size it was allocated with; a
// wrong size, a damaged head or tail guard ends the process with a report.
// A null pointer is ignored.
void __free(void* ptr, size_t size);

// Fatal reports: print the line on standard error and exit with -1.
[[noreturn]] void j_bug(const char* file, int line);
[[noreturn]] void j_bug_on(const char* cond, const char* file, int line);

#define BUG() j_bug(__FILE__, __LINE__)
#define BUG_ON(cond)                              \
  do {                                            \
    if (cond) j_bug_on(#cond, __FILE__, __LINE__); \
  } while (0)

// ---------------------------------------------------------------------------
// Reference-counted objects.
//
// Every shared object begins with a signed 32-bit count changed only by
// atomic increment and decrement. Objects of the client library begin with
// the full head below and live on the ordinary heap (calloc/malloc); objects
// of this library keep their own finalizer and live in guarded blocks.
typedef void (*j_refobj_fin_t)(void* obj);

typedef struct j_refobj {
  int32_t count;             // the creator holds the first reference
  int32_t state;             // meaning belongs to the object
  j_refobj_fin_t finalizer;  // may be null
} j_refobj_t;

// Atomic increment of the count of any object whose first field is the count.
void j_refobj_ref(void* obj);
// Atomic decrement; returns the new count.
int32_t j_refobj_dec(void* obj);
// Release path of heap objects with a j_refobj_t head: at zero the finalizer
// (if any) runs, then the memory goes back to the ordinary heap with free().
void j_refobj_unref(void* obj);
// Release path of guarded objects whose first field is the count: at zero
// `finalize` (if not null) runs with the object, then the block is released
// with __free(obj, size).
void j_refobj_unref_guarded(void* obj, void (*finalize)(void* obj), size_t size);

// ---------------------------------------------------------------------------
// Intrusive circular list.
typedef struct j_list {
  struct j_list* next;
  struct j_list* prev;
} j_list_t;

#define J_LIST_POISON_NEXT ((j_list_t*)(uintptr_t)0x00100100)
#define J_LIST_POISON_PREV ((j_list_t*)(uintptr_t)0x00200200)

// An empty head points to itself.
void j_list_init(j_list_t* head);
bool j_list_empty(const j_list_t* head);
// Links `node` directly after `head` (the front of the list).
void j_list_add(j_list_t* node, j_list_t* head);
// Links `node` directly before `head` (the back of the list).
void j_list_add_tail(j_list_t* node, j_list_t* head);
// Unlinks `node` from its list and links it at the back of `head`'s list.
void j_list_move_tail(j_list_t* node, j_list_t* head);
// Unlinks `node`; its links then hold the poison values.
void j_list_del(j_list_t* node);

// The object that owns a link.
#define j_list_entry(ptr, type, member) \
  ((type*)((char*)(ptr) - offsetof(type, member)))
#define j_list_for_each(pos, head) \
  for ((pos) = (head)->next; (pos) != (head); (pos) = (pos)->next)
// Safe against removal of `pos` inside the body.
#define j_list_for_each_safe(pos, n, head)                  \
  for ((pos) = (head)->next, (n) = (pos)->next; (pos) != (head); \
       (pos) = (n), (n) = (pos)->next)

// ---------------------------------------------------------------------------
// Plain list: the holder keeps a pointer to the first node (null = empty).
// Nodes are guarded blocks; the first node's prev and the last one's next
// are null.
typedef struct j_plist {
  void* data;
  struct j_plist* next;
  struct j_plist* prev;
} j_plist_t;

// Puts a new node with `data` at the front; returns the new first node.
j_plist_t* j_plist_add(j_plist_t* list, void* data);
// Removes and frees the first node whose data is `data` (nothing happens
// when there is none); returns the new first node.
j_plist_t* j_plist_remove(j_plist_t* list, void* data);
// The first node whose data is `data`, or null.
j_plist_t* j_plist_find(j_plist_t* list, void* data);
// Frees every node (the data pointers are not touched).
void j_plist_free(j_plist_t* list);

// ---------------------------------------------------------------------------
// FIFO queue; nodes are guarded blocks of {data, next, prev}.
typedef j_plist_t j_queue_node_t;

typedef struct j_queue {
  j_queue_node_t* head;
  j_queue_node_t* tail;
  int32_t count;
} j_queue_t;

// A new empty queue record (guarded block).
j_queue_t* j_queue_new(void);
// Appends `data` after the tail.
void j_queue_push(j_queue_t* queue, void* data);
// Data of the head node, or null when the queue is empty.
void* j_queue_pop(j_queue_t* queue);
// Frees every node, then the queue record. Data pointers are not touched.
void j_queue_free(j_queue_t* queue);
