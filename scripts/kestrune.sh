#!/usr/bin/env bash
# Set-up, build and run for a Debian 12 machine, as root. Idempotent.
#   scripts/kestrune.sh run    install, build the program, start it
#   scripts/kestrune.sh test   install, build the test configuration, run ctest; then the same
#                              for the unit, net and netns tests under ThreadSanitizer
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-run}"
jobs="$(nproc)"

packages=(
  build-essential cmake ninja-build pkg-config git iproute2
  libgtest-dev libgmock-dev libbenchmark-dev
  libev-dev libudns-dev libmxml-dev libtinyxml-dev libpcap-dev libmd-dev
  qt6-base-dev qt6-translations-l10n fonts-wqy-microhei
)
# The media client's tests run against GStreamer's RTSP server as an
# independent peer (Debian's own Python sees its gi module); the media
# benchmark times GStreamer's depayloader through its check harness.
test_packages=(
  util-linux python3-gi gir1.2-gst-rtsp-server-1.0 python3-gst-1.0
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
  libgstreamer1.0-dev
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

case "$mode" in
  run)
    install_packages
    cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$here/build" -j "$jobs"
    if [ ! -x "$here/build/bin/kestrune" ]; then
      echo "the build left no program at $here/build/bin/kestrune" >&2
      exit 1
    fi
    exec "$here/build/bin/kestrune"
    ;;
  test)
    packages+=("${test_packages[@]}")
    install_packages
    # GStreamer builds its plugin registry at its first use, which takes long
    # on a busy machine: build it once here rather than inside a test's wait.
    # A failure is only reported; the media tests then say what is wrong.
    /usr/bin/python3 "$here/tests/media/gst_rtsp_server.py" warm ||
      echo "GStreamer's RTSP server is not ready here; the media client's tests against it will say why" >&2
    cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKESTRUNE_TESTS=ON -DKESTRUNE_SANITIZE=ON -DKESTRUNE_BENCH=ON
    cmake --build "$here/build-test" -j "$jobs"
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$here/build-test" --output-on-failure -j "$jobs"
    # The unit, loopback and namespace suites again under ThreadSanitizer,
    # in a build of their own (the 300-device runs stay out: too slow there).
    cmake -S "$here" -B "$here/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKESTRUNE_TESTS=ON -DKESTRUNE_TSAN=ON
    cmake --build "$here/build-tsan" -j "$jobs"
    ctest --test-dir "$here/build-tsan" --output-on-failure -j "$jobs" -L 'unit|net|netns' -LE slow
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
