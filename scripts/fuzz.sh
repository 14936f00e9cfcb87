#!/usr/bin/env bash
# Long runs of a parser's fuzz target under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang and libFuzzer, Release build in
# build-fuzz/).
#   scripts/fuzz.sh TARGET SECONDS
# TARGET: the name of a fuzz target, e.g. unpack, search_answer,
# device_table, ctl_frames, data_channel, media_rtsp (without one: the list).
# The run starts from the committed corpus (tests/<lib>/corpus/TARGET/) and
# its dictionary, keeps what it finds in build-fuzz/fuzz-corpus/TARGET/ and
# writes crashing inputs to build-fuzz/fuzz-artifacts/. With
# KESTRUNE_FUZZ_MINIMISE=1 the committed corpus is replaced afterwards by the
# smallest set of inputs that reaches every edge the committed and found ones
# reach together. More libFuzzer options may follow SECONDS. The data_channel
# target takes inputs of up to 65,800 bytes unless a -max_len is given.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:-}"
seconds="${2:-}"
shift 2 || true

# A target lives in tests/<lib>/fuzz_TARGET.cpp with its corpus in
# tests/<lib>/corpus/TARGET/, or (the media client's) in
# tests/<lib>/fuzz/fuzz_NAME.cpp as target <lib>_NAME with its corpus in
# tests/<lib>/corpus/NAME/.
targets=$(cd "$here/tests" && {
  grep -l 'KESTRUNE_FUZZ_TARGET(' */fuzz_*.cpp 2>/dev/null | sed 's|.*/fuzz_||; s|\.cpp$||'
  ls */fuzz/fuzz_*.cpp 2>/dev/null | sed 's|^\([^/]*\)/fuzz/fuzz_\(.*\)\.cpp$|\1_\2|'
} | sort | tr '\n' ' ')
lib="" name=""
if [ -n "$target" ]; then
  if source_file=$(grep -l 'KESTRUNE_FUZZ_TARGET(' "$here"/tests/*/"fuzz_$target.cpp" 2>/dev/null | head -1) &&
    [ -n "$source_file" ]; then
    lib=$(basename "$(dirname "$source_file")")
    name="$target"
  elif [ -f "$here/tests/${target%%_*}/fuzz/fuzz_${target#*_}.cpp" ]; then
    lib="${target%%_*}"
    name="${target#*_}"
  fi
fi
if [ -z "$lib" ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options]; targets: $targets" >&2
  exit 2
fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "SECONDS must be a whole number" >&2
  exit 2
fi

# clang and its libFuzzer runtime (Debian ships the runtime apart, in
# libclang-rt-<version>-dev).
have_runtime() { compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; }
if ! command -v clang++ >/dev/null || ! have_runtime; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang
  if ! have_runtime; then
    major=$(clang++ -dumpversion | cut -d. -f1)
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "libclang-rt-$major-dev"
  fi
fi

build="${KESTRUNE_FUZZ_BUILD:-$here/build-fuzz}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTRUNE_TESTS=ON -DKESTRUNE_SANITIZE=ON -DKESTRUNE_FUZZ=ON
fi
cmake --build "$build" --target "fuzz_$target"

committed="$here/tests/$lib/corpus/$name"
dict="$here/tests/$lib/corpus/$name.dict"
work="$build/fuzz-corpus/$target"
mkdir -p "$work" "$build/fuzz-artifacts"

# The data channel's export items run over several messages of up to
# 61,440 bytes, and the reassembly buffer grows past 64 KiB: with libFuzzer's
# default of 4,096 bytes (or the corpus's largest input) a large item is
# barely reached. The caller's own -max_len wins.
max_len_option=()
if [ "$target" = data_channel ]; then
  max_len_option=(-max_len=65800)
  for option in "$@"; do
    case "$option" in -max_len=*) max_len_option=() ;; esac
  done
fi

# Both outputs closed: the libraries log what they refuse (libFuzzer and the
# sanitizers still report).
dict_option=()
[ -f "$dict" ] && dict_option=(-dict="$dict")
"$build/bin/fuzz_$target" "$work" "$committed" "${dict_option[@]}" "${max_len_option[@]}" \
  -max_total_time="$seconds" -close_fd_mask=3 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" "$@"

if [ "${KESTRUNE_FUZZ_MINIMISE:-0}" = 1 ]; then
  merged="$build/fuzz-merged/$target"
  rm -rf "$merged"
  mkdir -p "$merged"
  # Edges only, and the smallest set that covers them: counting how often an
  # edge is hit would keep hundreds of inputs.
  "$build/bin/fuzz_$target" -set_cover_merge=1 -use_counters=0 -close_fd_mask=3 "$merged" "$committed" "$work"
  # Seeds typed by hand keep their names; the rest are named by content (the
  # 40 hex digits of their SHA-1), and only those are replaced.
  find "$committed" -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
  for f in "$merged"/*; do
    cmp -s "$f" "$committed/$(basename "$f")" 2>/dev/null && continue
    found=0
    for g in "$committed"/*; do
      if cmp -s "$f" "$g"; then found=1; break; fi
    done
    [ "$found" = 1 ] || cp "$f" "$committed/"
  done
  echo "committed corpus: $(ls "$committed" | wc -l) files in $committed"
fi
