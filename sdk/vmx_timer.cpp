// Periodic work on the global timer loop.
#include "sdk/vmx_internal.h"

// Makes sure the global timer loop exists before attaching; the returned event is what
// vmx_timer_stop later detaches and releases.
j_event_t* vmx_timer_start(j_timer_func_t func, void* data, j_timer_data_fin_t fin, int ms) {
  j_timer_loop_init();
  j_event_t* t = j_timer_new(func, data, fin);
  j_timer_set_interval(t, ms);
  j_event_attach(t, timer_loop);
  return t;
}

void vmx_timer_stop(j_event_t* timer) {
  if (!timer) return;
  j_event_detach(timer, timer_loop);
  j_event_unref(timer);
}
