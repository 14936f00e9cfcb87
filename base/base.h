// Base runtime library: guarded memory, threads, event loops on libev,
// loop-thread schedulers, net objects, socket watches, framing and the send
// ring.
#pragma once

#include "j_mem.h"
#include "j_thread_posix.h"
#include "j_event.h"
#include "j_scheduler.h"
#include "j_net.h"
#include "j_netio.h"
#include "j_io.h"
#include "j_hlio.h"
#include "j_netbuf.h"
#include "j_watch.h"
