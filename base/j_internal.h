// Calls between the watch and the net io inside the library.
#pragma once

#include "j_netio.h"

// The watch closed the io (peer closed, error): kill it without closing the
// watch again, take it off its net and call the net's on-close hook.
void j_net_io_close_by_watch(j_net_io_t* io, int err);
// The watch completed a pending connect.
void j_net_io_connect_done(j_net_io_t* io);
// Hands a decoded packet to the io's reader: the reader's result, or
// J_ERR_CLOSING / J_ERR_NO_READER.
int j_net_io_deliver(j_watch_t* watch, void* packet);
