// Frame buffer pools in five size classes and the frame memory binding of
// the depacketisers.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/frame_internal.h"

namespace {

struct size_class {
  int block_size;
  int grow;
  buf_pool_t* pool;
};

size_class g_classes[BUF_POOL_CLASSES] = {
    {400, 64, nullptr}, {1600, 64, nullptr}, {10400, 64, nullptr}, {153600, 16, nullptr}, {1049600, 8, nullptr}};
pthread_mutex_t g_classes_mu = PTHREAD_MUTEX_INITIALIZER;

}  // namespace

void media_assert_line(const char* file, int line, const char* func, const char* cond) {
  fprintf(stderr, "err: %s(%d) : %s => assert (%s)\n", file, line, func, cond);
}

int __buf_fill(buf_pool_t* pool, int n) {
  fprintf(stderr, ">>>>>>>>>>> __buf_fill, pool:%p, alloc:%d objs:%d size:%d*400, num:%d\n", (void*)pool, pool->total,
          pool->free_count, pool->block_size / 400, n);
  for (int i = 0; i < n; ++i) {
    auto* b = static_cast<buf_block_t*>(malloc(size_t(pool->block_size)));
    if (!b) {
      fprintf(stderr, "buf oom!\n");
      return FRM_ERR_FAIL;
    }
    b->pool = nullptr;
    new (&b->ref) std::atomic<int32_t>(0);
    b->next = pool->head;
    pool->head = b;
    pool->free_count++;
    pool->total++;
  }
  return 0;
}

void __buf_drain(buf_pool_t* pool) {
  while (pool->head) {
    buf_block_t* b = pool->head;
    pool->head = b->next;
    free(b);
    pool->free_count--;
    pool->total--;
  }
}

buf_pool_t* buf_pl_new(int block_size, int grow) {
  if (block_size <= 0 || block_size < int(sizeof(buf_block_t))) return nullptr;
  auto* p = static_cast<buf_pool_t*>(calloc(1, sizeof(buf_pool_t)));
  if (!p) return nullptr;
  new (&p->ref) std::atomic<int32_t>(1);
  p->flags = 3;
  p->block_size = block_size;
  p->grow = grow;
  if (__buf_fill(p, grow) != 0) {
    fprintf(stderr, "buf alloc failed\n");
    __buf_drain(p);
    free(p);
    return nullptr;
  }
  pthread_mutex_init(&p->mutex, nullptr);
  return p;
}

int buf_pl_count(buf_pool_t* pool, bool total) {
  // A pool's mutex may be taken under the class table's, never the other way.
  if (pool->flags & 2) pthread_mutex_lock(&pool->mutex);
  int n = total ? pool->total : pool->free_count;
  if (pool->flags & 2) pthread_mutex_unlock(&pool->mutex);
  return n;
}

buf_pool_t* buf_pl_get(int size) {
  int c = 0;
  while (c < BUF_POOL_CLASSES && g_classes[c].block_size < size) ++c;
  if (c == BUF_POOL_CLASSES) {
    fprintf(stderr, "%s >>>>>>>>>> err, BUF_POOL SUPPORT MAX_MTU:%d, mtu:%d\n", "buf_pl_get", BUF_POOL_MAX_BLOCK, size);
    return nullptr;
  }
  pthread_mutex_lock(&g_classes_mu);
  if (g_classes[c].pool) {
    for (auto& k : g_classes)
      if (k.pool)
        fprintf(stderr, "%s >>>>>>>>>> buf_pool_objs size:%d*400, num:%d\n", "buf_pl_get", k.block_size / 400,
                buf_pl_count(k.pool, false));
  } else {
    g_classes[c].pool = buf_pl_new(g_classes[c].block_size, g_classes[c].grow);
    fprintf(stderr, "%s >>>>>>>>>> buf_pool_new size:%d*400, num:%d\n", "buf_pl_get", g_classes[c].block_size / 400,
            g_classes[c].grow);
  }
  buf_pool_t* p = g_classes[c].pool;
  pthread_mutex_unlock(&g_classes_mu);
  return p;
}

buf_block_t* buf_pl_alloc(buf_pool_t* pool) {
  while (!pool->head)
    if (__buf_fill(pool, pool->grow) != 0 && !pool->head) return nullptr;
  buf_block_t* b = pool->head;
  pool->head = b->next;
  pool->free_count--;
  b->ref.store(1);
  b->pool = pool;
  pool->ref.fetch_add(1);
  return b;
}

int buf_pl_put(buf_block_t* block) {
  if (!block || !block->pool) return FRM_ERR_FAIL;
  buf_pool_t* pool = block->pool;
  if (pool->flags & 2) pthread_mutex_lock(&pool->mutex);
  if (pool->total > 20 * pool->grow) {
    free(block);
    pool->total--;
  } else {
    block->next = pool->head;
    pool->head = block;
    pool->free_count++;
  }
  if (pool->flags & 2) pthread_mutex_unlock(&pool->mutex);
  if (pool->ref.fetch_sub(1) == 1) buf_pl_free(pool);
  return 0;
}

void buf_pl_free(buf_pool_t* pool) {
  __buf_drain(pool);
  if (pool->free_count != 0) fprintf(stderr, "buf pool: BUG()!!!!!!!\n");
  if (pool->flags & 2) pthread_mutex_destroy(&pool->mutex);
  free(pool);
}

// ---------------------------------------------------------------------------
// Frame memory.

int frm_mem_size(h264_unpack_parm_t* parm, int kind, uint32_t* size, uint32_t* reserve) {
  if (kind != 3) {
    media_assert_line("src\\h264_framer", __LINE__, "frm_mem_size", "0");
    return FRM_ERR_FAIL;
  }
  *size = parm->frm_size - FRM_RESERVE;
  *reserve = FRM_RESERVE;
  return int(*size);
}

frm_mem_t* frm_mem_alloc(frm_mem_t* out, h264_unpack_parm_t* parm, uint32_t size, uint32_t reserve) {
  auto* pool = static_cast<buf_pool_t*>(parm->udata0);
  buf_block_t* b = nullptr;
  if (pool) {
    if (pool->flags & 2) pthread_mutex_lock(&pool->mutex);
    b = buf_pl_alloc(pool);
    if (pool->flags & 2) pthread_mutex_unlock(&pool->mutex);
  }
  out->reserve = reserve;
  out->size = size;
  // A frame must fit the block behind its head.
  if (b && sizeof(buf_block_t) + size_t(reserve) + size > size_t(pool->block_size)) {
    buf_pl_put(b);
    b = nullptr;
  }
  if (!b) {
    out->data = nullptr;
    media_assert_line("src\\h264_framer", __LINE__, "frm_mem_alloc", "0");
    return out;
  }
  out->data = reinterpret_cast<uint8_t*>(b) + sizeof(buf_block_t) + reserve;
  return out;
}

void frm_mem_free(frm_mem_t* mem) {
  if (!mem || !mem->data) return;
  auto* b = reinterpret_cast<buf_block_t*>(mem->data - mem->reserve - sizeof(buf_block_t));
  if (b->ref.fetch_sub(1) == 1) buf_pl_put(b);
}
