#!/bin/sh
# Runs a command in a network namespace of its own, joined by a veth pair to
# a second namespace for a peer that runs apart from the client (the
# GStreamer server binds the multicast ports it sends to). Client side
# 198.51.100.1, peer side 198.51.100.2, multicast routed over the pair.
# Exits 77 (skipped) where no namespace can be made.
if [ -z "$MEDIA_NETNS_INNER" ]; then
  if ! unshare -n true 2>/dev/null; then
    echo "skipped: cannot create a network namespace here (needs root)"
    exit 77
  fi
  exec unshare -n env MEDIA_NETNS_INNER=1 sh "$0" "$@"
fi
peer="krmedia$$"
if ! ip netns add "$peer"; then
  echo "skipped: cannot create the peer's network namespace"
  exit 77
fi
trap 'ip netns del "$peer" 2>/dev/null' EXIT INT TERM HUP
set -e
ip link set lo up
ip link add krm0 type veth peer name krm1 netns "$peer"
ip addr add 198.51.100.1/24 dev krm0
ip link set krm0 up
ip route add 224.0.0.0/4 dev krm0
ip -n "$peer" link set lo up
ip -n "$peer" addr add 198.51.100.2/24 dev krm1
ip -n "$peer" link set krm1 up
ip -n "$peer" route add 224.0.0.0/4 dev krm1
set +e
MEDIA_IN_NETNS=1 MEDIA_PEER_NETNS="$peer" MEDIA_PEER_IP=198.51.100.2 "$@"
