#!/usr/bin/env bash
# The part of ./dev that runs inside the toolchain root.
set -euo pipefail
cmd=$1; shift
B=${PELLMORAN_BUILD:-build}
jobs=${PELLMORAN_JOBS:-$(nproc)}
src=$(pwd)

build() {
  local preset=$1 dir=$B/$1
  if [ ! -f "$dir/build.ninja" ]; then
    cmake --preset "$preset" -B "$dir" -Wno-dev >"$B/configure-$preset.log" 2>&1 ||
      { cat "$B/configure-$preset.log" >&2; return 1; }
  fi
  # Quiet when it works; the whole log when it does not.
  if ! cmake --build "$dir" -j"$jobs" >"$B/build-$preset.log" 2>&1; then
    cat "$B/build-$preset.log" >&2
    return 1
  fi
}

# A private X server and a persistent wineserver for the Windows tests.
start_windows_env() {
  export WINEPREFIX=$src/$B/windows/.wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export DISPLAY=:7
  Xvfb :7 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  local deadline=$((SECONDS + 20))
  until xdpyinfo >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || { echo "dev: Xvfb did not start" >&2; return 1; }
    sleep 0.05
  done
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    echo "dev: creating the Wine prefix (once)" >&2
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    # The default desktop becomes a 1280x800 virtual desktop, so that it keeps the name
    # Default (any other name reads as a locked input desktop) and X focus follows it.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.ready"
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_windows_env() {
  wineserver -k 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}

passed=0
failed=0
run_ctest() {
  local dir=$1; shift
  local log=$B/ctest-$(basename "$dir").log
  local rc=0
  ctest --test-dir "$dir" --output-on-failure "$@" 2>&1 | tee "$log" || true
  rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n1 || true)
  if [ -n "$line" ]; then
    local f t
    f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + t - f))
    failed=$((failed + f))
  elif [ "$rc" != 0 ]; then
    failed=$((failed + 1))
  fi
  return 0
}

# Runs each fuzzer for a few seconds on its corpus.
run_fuzzers() {
  local seconds=$1 dir=$B/fuzz
  shopt -s nullglob
  for f in "$dir"/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    local name corpus
    name=$(basename "$f")
    corpus=$src/fuzz/corpus/${name#fuzz_}
    mkdir -p "$B/fuzz/work/$name"
    if "$f" -max_total_time="$seconds" -print_final_stats=0 "$B/fuzz/work/$name" \
        $([ -d "$corpus" ] && echo "$corpus") >"$B/fuzz/$name.log" 2>&1; then
      echo "fuzz: $name ok"
      passed=$((passed + 1))
    else
      echo "fuzz: $name FAILED" >&2
      tail -n 40 "$B/fuzz/$name.log" >&2
      failed=$((failed + 1))
    fi
  done
}

mkdir -p "$B"
case "$cmd" in
  build)
    build native && build native-asan && build windows ;;
  run)
    build native
    exec "$B/native/src/bin/pellmoran-check/pellmoran-check" "$@" ;;
  test)
    build native-asan
    build windows
    build fuzz
    run_ctest "$B/native-asan" -j"$jobs"
    start_windows_env
    trap stop_windows_env EXIT
    run_ctest "$B/windows" -j4
    stop_windows_env
    trap - EXIT
    run_fuzzers "${FUZZ_SECONDS:-3}"
    echo "tests: $passed passed, $failed failed"
    [ "$failed" = 0 ] && [ "$passed" -gt 0 ] ;;
  bench)
    build bench
    for b in "$B"/bench/bench/bench_*; do [ -x "$b" ] && "$b" "$@"; done ;;
  fuzz)
    build fuzz
    run_fuzzers "${FUZZ_SECONDS:-600}"
    echo "fuzz: $passed passed, $failed failed"
    [ "$failed" = 0 ] ;;
esac
