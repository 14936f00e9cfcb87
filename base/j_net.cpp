/*
 * Makes non-blocking IPv4 TCP sockets in guarded blocks and sends buffers until they are done or
 * the socket would block. A net starts with one reference, a mutex and a started one-loop
 * scheduler. A net must be killed with j_net_kill and emptied of ios before its last j_net_unref,
 * because j_net_free checks both.
 */
#include "j_net.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Socket object and helpers.

int j_sock_set_nonblock(j_sock_t* sock) {
  // Reads the current flags so that O_NONBLOCK is added to them rather than replacing them; if
  // either call fails, the flag bit stays unset.
  int fl = fcntl(sock->fd, F_GETFL);
  if (fl < 0 || fcntl(sock->fd, F_SETFL, fl | O_NONBLOCK) < 0) return -errno;
  sock->flags |= J_SOCK_FLAG_NONBLOCK;
  return 0;
}

j_sock_t* j_sock_tcp_new(int* err) {
  j_sock_t* sock = static_cast<j_sock_t*>(__malloc0(sizeof(j_sock_t)));
  sock->flags = J_SOCK_FLAG_CREATED | J_SOCK_FLAG_NONBLOCK;
  sock->fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int code = 0;
  if (sock->fd < 0)
    code = -errno;
  else
    code = j_sock_set_nonblock(sock);
  if (code == 0) return sock;
  // On failure the fd, if the socket was made, is closed before the block is freed.
  if (err) *err = code;
  if (sock->fd >= 0) close(sock->fd);
  __free(sock, sizeof(j_sock_t));
  return nullptr;
}

void j_sock_free(j_sock_t* sock) {
  if (!sock) return;
  if (sock->fd >= 0) close(sock->fd);
  sock->fd = -1;
  __free(sock, sizeof(j_sock_t));
}

int j_sock_send_all(const void* data, j_sock_t* sock, int len) {
  const char* p = static_cast<const char*>(data);
  int sent = 0;
  while (sent < len) {
    // MSG_NOSIGNAL turns a closed peer into -EPIPE instead of a signal, and EINTR retries the same
    // remainder. Example: with len 100, if 60 bytes are sent and then EAGAIN comes, the call
    // returns 60.
    ssize_t n = send(sock->fd, p + sent, static_cast<size_t>(len - sent), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return sent;
      return -errno;
    }
    sent += static_cast<int>(n);
  }
  return len;
}

// ---------------------------------------------------------------------------
// Net.

void j_net_init(j_net_t* net) {
  net->ref_count = 1;
  net->killed = 0;
  net->io_list = nullptr;
  net->mutex = j_mutex_new();
  net->sched = j_scheduler_new(1);
  j_scheduler_start(net->sched);
  net->on_add = nullptr;
  net->on_close = nullptr;
}

void j_net_kill(j_net_t* net) {
  j_mutex_lock(net->mutex);
  net->killed = 1;
  j_mutex_unlock(net->mutex);
}

void j_net_ref(j_net_t* net) { j_refobj_ref(net); }

void j_net_unref(j_net_t* net) {
  if (net && j_refobj_dec(net) == 0) j_net_free(net);
}

void j_net_free(j_net_t* net) {
  BUG_ON(!net->killed);
  BUG_ON(net->io_list);
  j_mutex_free(net->mutex);
  __free(net, sizeof(j_net_t));
}
