// Internals of the data-channel sessions that the tests reach: the upload
// record and the handlers of the device's answers to an upload and to a
// parameter export.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "sdk/vmx_internal.h"

// Reference-counted with a j_refobj_t head: made with malloc and a
// constructor, released by j_refobj_unref, whose finalizer runs the
// destructor before free().
struct vmx_upload {
  vmx_upload(bool firmware, const vmx_file_cb_t* file_, const vmx_progress_cb_t* progress_);
  static vmx_upload* make(bool firmware, const vmx_file_cb_t* file, const vmx_progress_cb_t* progress);
  static void destroy(void* obj) { static_cast<vmx_upload*>(obj)->~vmx_upload(); }

  int32_t count = 1;
  int32_t state = 0;
  j_refobj_fin_t finalizer = destroy;
  int ticks = 0;
  int period;
  std::atomic<int> phase{0};  // 0 waiting, 1 sending, 2 all sent, 3 ended by a read failure
  vmx_file_cb_t file = {};
  vmx_progress_cb_t progress = {};
  tarn_data_trans_t* trans = nullptr;
  int64_t size = 0;
  int64_t sent = 0;
  std::atomic<int> closed{0};
  uint16_t base_id;  // DATA_ID_UPGRADE or DATA_ID_IMPORT
};
static_assert(std::is_standard_layout_v<vmx_upload> && offsetof(vmx_upload, count) == offsetof(j_refobj_t, count) &&
                  offsetof(vmx_upload, finalizer) == offsetof(j_refobj_t, finalizer),
              "an upload starts with a j_refobj_t head");

// Answers to an upload (user value: its vmx_upload): the acceptance or
// refusal, and the status answers. A message is a data header and its body.
void __tr_up_rsp_cb(void* user, const uint8_t* msg, int err);
// Answers to a parameter export (user value: its vmx_stream_t): the opening
// result, then the data packets, reassembled into items.
void __tr_down_rsp_cb(void* user, const uint8_t* msg, int err);
