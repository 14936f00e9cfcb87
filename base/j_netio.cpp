/*
 * Ties a connection to its watch, its net and a loop. j_net_io_new links the io and a new framing
 * watch both ways. j_net_add_io lists the io in the net, takes references for the net and the
 * list, runs the optional on-add hook, then places the io on the least-loaded scheduler slot.
 * Teardown goes through j_net_io_unlink from the owner side (del or kill) or the watch side
 * (close_by_watch), and at the last reference finalize releases the slot.
 */
#include "j_netio.h"

#include <atomic>
#include <cstdio>

#include "j_internal.h"
#include "j_watch.h"

static std::atomic<int32_t> net_io_total{0};

int32_t j_net_io_count(void) { return net_io_total.load(); }

j_net_io_t* j_net_io_new(int* err, j_sock_t* sock, const j_frame_ops* frame_ops,
                         const j_codec_ops* codec_ops, void* user_data) {
  j_net_io_t* io = static_cast<j_net_io_t*>(__malloc0(sizeof(j_net_io_t)));
  io->ref_count = 1;
  j_watch_t* watch = j_hlio_new(sock, frame_ops);
  if (!watch) {
    if (err) *err = J_ERR_NO_WATCH;
    __free(io, sizeof(j_net_io_t));
    return nullptr;
  }
  watch->codec_ops = codec_ops;
  BUG_ON(watch->priv_data);
  watch->priv_data = io;
  // The count is now 2: the caller's reference and the watch's, which reaches the io through
  // priv_data.
  j_net_io_ref(io);  // the watch's reference
  io->io_watch = watch;
  io->net = nullptr;
  io->mutex = j_mutex_new();
  io->user_data = user_data;
  net_io_total.fetch_add(1);
  return io;
}

void j_net_io_ref(j_net_io_t* io) { j_refobj_ref(io); }

void j_net_io_unref(j_net_io_t* net_io) {
  if (!net_io || j_refobj_dec(net_io) != 0) return;
  if (net_io->finalize) net_io->finalize(net_io->fin_arg);
  if (net_io->owner_release) net_io->owner_release(net_io->owner);
  // These checks hold only after j_net_io_kill or j_net_io_close_by_watch has unlinked the io, so
  // one of them must run before the last reference goes.
  BUG_ON(net_io->io_watch);
  BUG_ON(net_io->net);
  if (net_io->mutex) j_mutex_free(net_io->mutex);
  int32_t left = net_io_total.fetch_sub(1) - 1;
  fprintf(stdout, "Net net_io '%p' finalized, total %d left.\n", static_cast<void*>(net_io), left);
  __free(net_io, sizeof(j_net_io_t));
}

void j_net_io_set_reader(j_net_io_t* io, j_net_io_reader_t reader, void* user_data) {
  j_mutex_lock(io->mutex);
  io->reader = reader;
  io->user_data = user_data;
  j_mutex_unlock(io->mutex);
}

// The io's finalize: releases its place on a scheduler slot.
static void j_scheduler_slot_release(void* arg) {
  j_scheduler_slot_t* slot = static_cast<j_scheduler_slot_t*>(arg);
  // Undoes the load and scheduler reference taken in j_net_add_io. At zero only a message is
  // printed, because schedulers stay listed for the life of the process.
  std::atomic_ref<int32_t>(slot->load).fetch_sub(1);
  fprintf(stdout, "unref scheduler!\n");
  if (j_refobj_dec(slot->sched) == 0) fprintf(stdout, "free scheduler!!\n");
}

static j_scheduler_slot_t* j_scheduler_choose(j_scheduler_t* sched) {
  // With several loops, the scan keeps the lowest index among equal loads: loads {3, 1, 1} choose
  // slot 1.
  if (sched->loop_count == 1) return &sched->slots[0];
  if (sched->least < 0) BUG();
  int best = 0;
  int32_t best_load = std::atomic_ref<int32_t>(sched->slots[0].load).load();
  for (int i = 1; i < sched->loop_count; ++i) {
    int32_t load = std::atomic_ref<int32_t>(sched->slots[i].load).load();
    if (load < best_load) {
      best = i;
      best_load = load;
    }
  }
  sched->least = best;
  return &sched->slots[best];
}

int j_net_add_io(j_net_io_t* net_io, j_net_t* net, void* arg, int call_hook) {
  j_mutex_lock(net->mutex);
  if (net->killed) {
    j_mutex_unlock(net->mutex);
    return J_ERR_NET_KILLED;
  }
  if (j_plist_find(net->io_list, net_io)) {
    j_mutex_unlock(net->mutex);
    return J_ERR_EXIST;
  }
  net->io_list = j_plist_add(net->io_list, net_io);
  j_mutex_lock(net_io->mutex);
  BUG_ON(net_io->net);
  net_io->net = net;
  j_mutex_unlock(net_io->mutex);
  j_net_ref(net);
  j_net_io_ref(net_io);  // the list's reference
  // The hook is called after the net's lock is dropped, because a refusal goes through
  // j_net_del_io, which takes that lock again.
  j_net_on_add_t hook = call_hook ? net->on_add : nullptr;
  j_mutex_unlock(net->mutex);
  if (hook) {
    int r = hook(net_io, arg);
    if (r) {
      j_net_del_io(net, net_io);
      return r;
    }
  }

  // Placement comes after the hook so a refused io never counts toward a slot. The load and
  // scheduler reference taken here go back through finalize at the io's last reference.
  j_scheduler_slot_t* slot = j_scheduler_choose(net->sched);
  std::atomic_ref<int32_t>(slot->load).fetch_add(1);
  j_refobj_ref(slot->sched);
  j_mutex_lock(net_io->mutex);
  if (net_io->io_watch && slot->loop) j_event_attach(&net_io->io_watch->base, slot->loop);
  BUG_ON(net_io->finalize);
  net_io->finalize = j_scheduler_slot_release;
  net_io->fin_arg = slot;
  j_mutex_unlock(net_io->mutex);
  return 0;
}

namespace {

// Takes io off the net's list (the net's lock held); false when it was not on it.
bool j_net_unlist_io(j_net_t* net, j_net_io_t* io) {
  if (!j_plist_find(net->io_list, io)) return false;
  net->io_list = j_plist_remove(net->io_list, io);
  return true;
}

// Parts an io from its watch and its net; the caller drops the references
// it is handed.
struct j_net_io_links {
  j_watch_t* watch;
  j_net_t* net;
};
j_net_io_links j_net_io_unlink(j_net_io_t* io) {
  // Swapping under the io's lock means only the first of kill and close_by_watch gets the watch
  // and net; the second sees nulls, so each reference is dropped once.
  j_mutex_lock(io->mutex);
  j_net_io_links links{io->io_watch, io->net};
  io->io_watch = nullptr;
  io->net = nullptr;
  j_mutex_unlock(io->mutex);
  return links;
}

}  // namespace

int j_net_del_io(j_net_t* net, j_net_io_t* io) {
  j_mutex_lock(net->mutex);
  bool found = j_net_unlist_io(net, io);
  j_mutex_unlock(net->mutex);
  if (!found) return J_ERR_NOT_IN_NET;
  // Kill must come first: if the list held the last reference, j_net_io_unref needs the watch and
  // net already cleared.
  j_net_io_kill(io);
  j_net_io_unref(io);
  return 0;
}

void j_net_io_kill(j_net_io_t* io) {
  auto [watch, net] = j_net_io_unlink(io);
  if (watch) {
    j_watch_close(watch);
    j_watch_unref(watch);
  }
  if (net) j_net_unref(net);
}

void j_net_io_close_by_watch(j_net_io_t* io, int err) {
  if (!io) return;
  auto [watch, net] = j_net_io_unlink(io);
  if (watch) j_watch_unref(watch);
  if (!net) return;
  j_mutex_lock(net->mutex);
  bool found = j_net_unlist_io(net, io);
  j_net_on_close_t on_close = net->on_close;
  j_mutex_unlock(net->mutex);
  // Only the caller that took the io off the list runs on_close and drops the list's reference,
  // and it does so outside the net's lock.
  if (found) {
    if (on_close) on_close(io, err, io->user_data);
    j_net_io_unref(io);
  }
  j_net_unref(net);
}

void j_net_io_connect_done(j_net_io_t* io) {
  if (!io) return;
  j_mutex_lock(io->mutex);
  j_net_t* net = io->net;
  // The net reference keeps the net alive across the unlocked check, and connected runs only while
  // the io is still listed.
  if (net) j_net_ref(net);
  j_mutex_unlock(io->mutex);
  if (!net) return;
  j_mutex_lock(net->mutex);
  bool listed = j_plist_find(net->io_list, io) != nullptr;
  j_mutex_unlock(net->mutex);
  if (listed && io->connected) io->connected(io, io->user_data);
  j_net_unref(net);
}

int j_net_io_deliver(j_watch_t* watch, void* packet) {
  j_net_io_t* io = watch->priv_data;
  if (!io) return J_ERR_CLOSING;
  j_mutex_lock(io->mutex);
  bool has_watch = io->io_watch != nullptr;
  j_net_io_reader_t reader = io->reader;
  void* user_data = io->user_data;
  j_mutex_unlock(io->mutex);
  // The reader and its user value are copied under the lock and called after the lock is released;
  // the reader's result goes back to the framing io.
  if (!has_watch || !reader) return J_ERR_NO_READER;
  return reader(io, packet, user_data);
}

int j_net_io_write(j_net_io_t* io, void* packet) {
  j_mutex_lock(io->mutex);
  j_watch_t* watch = io->io_watch;
  // The extra watch reference keeps the watch alive once the io's lock is dropped, and closing is
  // checked under the watch's own lock.
  if (watch) j_watch_ref(watch);
  j_mutex_unlock(io->mutex);
  if (!watch) return 0;
  int r;
  j_mutex_lock(watch->mutex);
  if (watch->closing)
    r = J_ERR_CLOSING;
  else
    r = j_watch_send(watch, packet);
  j_mutex_unlock(watch->mutex);
  j_watch_unref(watch);
  return r;
}
