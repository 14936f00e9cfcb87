#!/usr/bin/python3
"""Independent peer for the media client's tests, on Debian's GStreamer.

  serve  --port P [--auth none|basic|digest] [--user U] [--password W]
         [--multicast GROUP] [--bind ADDR] [--session-timeout S] [--no-rtcp]
      An RTSP server with one mount, /test: H.264 video (640x480, 25 fps)
      and G.711 A-law audio. Prints "READY <port>" once it listens and runs
      until its standard input closes. A session time-out gives every
      session that many seconds and ends expired sessions each second;
      --no-rtcp keeps the server from sending RTCP, so that no report of
      the client refreshes its session.
  record --out FILE [--frames N]
      Writes an H.264 RTP stream (1280x720) to FILE, each packet behind a
      two-byte length (RFC 4571).
  warm
      Builds GStreamer's plugin registry (its first use on a machine does)
      and checks that every element the server needs is there.

Where the GStreamer RTSP server or an element of it is not installed, every
command prints "MISSING <what>" and exits with 3.
"""
import argparse
import os
import sys
import threading

MISSING = 3

try:
    import gi

    gi.require_version("Gst", "1.0")
    gi.require_version("GstRtspServer", "1.0")
    gi.require_version("GstRtsp", "1.0")
    from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402
except (ImportError, ValueError) as e:
    print("MISSING %s (python3-gi, python3-gst-1.0, gir1.2-gst-rtsp-server-1.0)" % e, flush=True)
    sys.exit(MISSING)

LAUNCH = (
    "( videotestsrc is-live=true pattern=ball ! video/x-raw,width=640,height=480,framerate=25/1 "
    "! x264enc tune=zerolatency key-int-max=25 speed-preset=ultrafast "
    "! rtph264pay name=pay0 pt=96 config-interval=1 "
    "audiotestsrc is-live=true ! audio/x-raw,rate=8000,channels=1 ! alawenc "
    "! rtppcmapay name=pay1 pt=8 )"
)


# The elements of LAUNCH and the package each comes from.
ELEMENTS = (
    ("videotestsrc", "gstreamer1.0-plugins-base"),
    ("audiotestsrc", "gstreamer1.0-plugins-base"),
    ("alawenc", "gstreamer1.0-plugins-good"),
    ("rtph264pay", "gstreamer1.0-plugins-good"),
    ("rtppcmapay", "gstreamer1.0-plugins-good"),
    ("x264enc", "gstreamer1.0-plugins-ugly"),
)


def missing_elements():
    return ["%s (%s)" % (name, package) for name, package in ELEMENTS if Gst.ElementFactory.find(name) is None]


def warm(_args):
    # Gst.init in main() has built the registry by now.
    missing = missing_elements()
    if missing:
        print("MISSING elements: %s" % ", ".join(missing), flush=True)
        return MISSING
    print("WARM %d plugins" % len(Gst.Registry.get().get_plugin_list()), flush=True)
    return 0


def serve(args):
    missing = missing_elements()
    if missing:
        print("MISSING elements: %s" % ", ".join(missing), flush=True)
        return MISSING
    server = GstRtspServer.RTSPServer()
    server.set_address(args.bind)
    server.set_service(str(args.port))
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(LAUNCH)
    factory.set_shared(True)
    protocols = GstRtsp.RTSPLowerTrans.TCP | GstRtsp.RTSPLowerTrans.UDP
    if args.multicast:
        protocols |= GstRtsp.RTSPLowerTrans.UDP_MCAST
        pool = GstRtspServer.RTSPAddressPool()
        pool.add_range(args.multicast, args.multicast, 26000, 26010, 1)
        factory.set_address_pool(pool)
    factory.set_protocols(protocols)
    if args.no_rtcp:
        factory.set_enable_rtcp(False)
    if args.session_timeout > 0:

        def on_new_session(_client, session):
            session.set_timeout(args.session_timeout)

        server.connect("client-connected", lambda _s, client: client.connect("new-session", on_new_session))
        pool = server.get_session_pool()
        GLib.timeout_add_seconds(1, lambda: pool.cleanup() >= 0)
    if args.auth != "none":
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, "user")
        if args.auth == "basic":
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC)
            auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password), token)
        else:
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
            auth.add_digest(args.user, args.password, token)
        server.set_auth(auth)
        factory.add_role_from_structure(
            Gst.Structure.new_from_string(
                "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true"
            )
        )
    server.get_mount_points().add_factory("/test", factory)
    loop = GLib.MainLoop()
    if server.attach(None) == 0:
        print("FAILED", flush=True)
        return 1
    print("READY %d" % server.get_bound_port(), flush=True)

    def watch_stdin():
        try:
            while sys.stdin.read(1):
                pass
        finally:
            GLib.idle_add(loop.quit)

    threading.Thread(target=watch_stdin, daemon=True).start()
    loop.run()
    return 0


def run_to_eos(pipeline):
    bus = pipeline.get_bus()
    pipeline.set_state(Gst.State.PLAYING)
    msg = bus.timed_pop_filtered(300 * Gst.SECOND, Gst.MessageType.EOS | Gst.MessageType.ERROR)
    pipeline.set_state(Gst.State.NULL)
    if msg is None or msg.type == Gst.MessageType.ERROR:
        raise RuntimeError("pipeline failed: %s" % (msg.parse_error() if msg else "time-out"))


def record(args):
    p = Gst.parse_launch(
        "videotestsrc num-buffers=%d pattern=smpte ! video/x-raw,width=1280,height=720,framerate=25/1 "
        "! x264enc key-int-max=25 speed-preset=ultrafast bitrate=4000 "
        "! rtph264pay pt=96 mtu=1400 config-interval=1 ! rtpstreampay ! filesink location=%s"
        % (args.frames, args.out)
    )
    run_to_eos(p)
    return 0


def main():
    Gst.init(None)
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--port", type=int, default=0)
    s.add_argument("--bind", default="127.0.0.1")
    s.add_argument("--auth", default="none", choices=["none", "basic", "digest"])
    s.add_argument("--user", default="admin")
    s.add_argument("--password", default="s3cret")
    s.add_argument("--multicast", default="")
    s.add_argument("--session-timeout", type=int, default=0)
    s.add_argument("--no-rtcp", action="store_true")
    r = sub.add_parser("record")
    r.add_argument("--out", required=True)
    r.add_argument("--frames", type=int, default=250)
    sub.add_parser("warm")
    args = ap.parse_args()
    return {"serve": serve, "record": record, "warm": warm}[args.cmd](args)


if __name__ == "__main__":
    sys.exit(main())
