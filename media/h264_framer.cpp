// Stand-in of the frame assembler: an empty context that refuses packets.
#include <cstdlib>

#include "media/media.h"

struct h264_frm {
  int in_use;
  int total;
};

h264_frm_t* _frm_init(void) { return static_cast<h264_frm_t*>(calloc(1, sizeof(h264_frm_t))); }
void _frm_fin(h264_frm_t* f) { free(f); }
int h264_frm_objs_in_use(h264_frm_t* f) { return f ? f->in_use : 0; }
int h264_frm_objs_total(h264_frm_t* f) { return f ? f->total : 0; }
int h264_frm_fill(int, const uint8_t*, h264_frm_t*, frm_obj_t**, int) { return -1; }
int h264_jpeg_fill(const uint8_t*, h264_frm_t*, int, frm_obj_t**) { return -1; }
int h264_meta_fill(const uint8_t*, h264_frm_t*, int, frm_obj_t**) { return -1; }
int h264_g711_fill(int, frm_hdr_t*, const uint8_t*, uint32_t, int) { return -1; }
int h264_aac_fill(uint32_t, int, frm_hdr_t*, const uint8_t*) { return -1; }
frm_hdr_t* frm_obj_get(frm_obj_t*, int* len) {
  if (len) *len = 0;
  return nullptr;
}
void frm_obj_unref(frm_obj_t*) {}
