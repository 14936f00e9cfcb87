// Internals of the frame assemblers: the buffer pool, the frame memory
// binding, the depacketiser context and the records between a fill and the
// depacketiser.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "media/media.h"

// ---- buffer pool
typedef struct buf_pool {
  struct buf_block* head;
  int32_t free_count;
  int32_t block_size;
  int32_t grow;
  int32_t total;
  uint32_t flags;                // bit 1: shared, the mutex guards the list
  std::atomic<int32_t> ref;      // 1 for the class table + 1 per taken block
  pthread_mutex_t mutex;
} buf_pool_t;

typedef struct buf_block {
  struct buf_block* next;
  buf_pool_t* pool;
  std::atomic<int32_t> ref;
} buf_block_t;

#define BUF_POOL_CLASSES 5
#define BUF_POOL_MAX_BLOCK 1049600

buf_pool_t* buf_pl_get(int size);
buf_pool_t* buf_pl_new(int block_size, int grow);
int __buf_fill(buf_pool_t* pool, int n);
buf_block_t* buf_pl_alloc(buf_pool_t* pool);
int buf_pl_put(buf_block_t* block);
void buf_pl_free(buf_pool_t* pool);
void __buf_drain(buf_pool_t* pool);
// The pool's count of blocks in all (total) or idle, read under its mutex.
int buf_pl_count(buf_pool_t* pool, bool total);

// ---- frame memory
typedef struct frm_mem {
  uint32_t reserve;
  uint32_t size;
  uint8_t* data;  // null when no buffer is held
} frm_mem_t;

struct h264_unpack_parm;
typedef int (*frm_mem_size_fn)(struct h264_unpack_parm* parm, int kind, uint32_t* size, uint32_t* reserve);
typedef frm_mem_t* (*frm_mem_alloc_fn)(frm_mem_t* out, struct h264_unpack_parm* parm, uint32_t size,
                                       uint32_t reserve);
typedef void (*frm_mem_free_fn)(frm_mem_t* mem);

typedef struct h264_unpack_parm {
  void* udata0;  // buf_pool_t*
  uint32_t frm_size;
  frm_mem_size_fn size;
  frm_mem_alloc_fn alloc;
  frm_mem_free_fn release;
} h264_unpack_parm_t;

#define FRM_SIZE (1024u * 1024u)
#define FRM_RESERVE ((uint32_t)sizeof(frm_hdr_t))

int frm_mem_size(h264_unpack_parm_t* parm, int kind, uint32_t* size, uint32_t* reserve);
frm_mem_t* frm_mem_alloc(frm_mem_t* out, h264_unpack_parm_t* parm, uint32_t size, uint32_t reserve);
void frm_mem_free(frm_mem_t* mem);

// ---- depacketiser
#define H264_CTX_MAGIC 0x55aa55

typedef struct h264_unpack_ctx {
  uint32_t magic;
  h264_unpack_parm_t parm;
  uint8_t start, end;
  uint8_t damaged;
  uint16_t last_seq;
  uint8_t nal_type;
  uint8_t frame_type;
  uint16_t width, height;
  uint16_t frame_counter;
  uint16_t drop;
  uint32_t expected;  // frm_checksum
  uint32_t ext;
  uint32_t ts;
  frm_mem_t buf;
  uint32_t buf_size;  // frm_buf_size
  uint32_t wpos;
  uint8_t nal_open;   // the current table entry was opened by a start
  uint8_t unit_type;  // NAL type of the open unit (an FU's from its start fragment)
  uint8_t has_idr;    // the current frame holds an IDR (H.265: IRAP) unit
} h264_unpack_ctx_t;

typedef struct frm_pkt {
  uint32_t ts;
  uint16_t seq;
  uint32_t hdr_len;
  uint32_t len;        // payload length
  const uint8_t* data; // payload
} frm_pkt_t;

typedef struct frm_info {
  uint32_t no;
  uint32_t ts;
  uint16_t type;
  uint16_t width, height;
  uint32_t ext;
  uint32_t len;        // frm_checksum of the packet fed
  frm_mem_t mem;       // on delivery
} frm_info_t;

struct frm_obj {
  frm_hdr_t* (*get)(frm_obj_t* f, int* len);
  frm_obj_t* (*ref)(frm_obj_t* f);
  void (*unref)(frm_obj_t* f);
  frm_mem_t mem;
  std::atomic<int32_t> count;
};

struct h264_framer {
  h264_unpack_ctx_t* ctx;
  buf_pool_t* pool;
  uint32_t pt;
};

h264_unpack_ctx_t* h264_unpack_new(const h264_unpack_parm_t* parm);
void h264_unpack_del(h264_unpack_ctx_t* ctx);
// Notes the sequence number of a packet of padding only.
void h264_unpack_padding(h264_unpack_ctx_t* ctx, uint16_t seq);
int h264_nal_header(const frm_pkt_t* pkt, h264_unpack_ctx_t* ctx, uint8_t* nal_hdr);
int h265_nal_header(const frm_pkt_t* pkt, h264_unpack_ctx_t* ctx, uint8_t* nal_hdr);
int h264_unpack_frm(h264_unpack_ctx_t* ctx, const frm_pkt_t* pkt, frm_info_t* frm, int is_h265);
int h264_unpack_jpeg(h264_unpack_ctx_t* ctx, frm_info_t* frm, const frm_pkt_t* pkt);
int h264_unpack_meta(h264_unpack_ctx_t* ctx, frm_info_t* frm, const frm_pkt_t* pkt);

// "err: %s(%d) : %s => assert (%s)\n": reports only.
void media_assert_line(const char* file, int line, const char* func, const char* cond);
