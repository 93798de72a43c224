#!/usr/bin/env bash
# The part of ./dev that runs inside the toolchain root.
set -euo pipefail
cmd=$1; shift
B=${PELLMORAN_BUILD:-build}
jobs=${PELLMORAN_JOBS:-$(nproc)}
src=$(pwd)
# shellcheck source=tools/stages.sh
source "$src/tools/stages.sh"

# A private X server and a persistent wineserver for the Windows tests.
start_windows_env() {
  export WINEPREFIX=$src/$B/windows/.wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export DISPLAY=:7
  Xvfb :7 -screen 0 1280x800x24 -nolisten tcp >"$B/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local deadline=$((SECONDS + 20))
  until xdpyinfo >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "dev: Xvfb did not start; the end of $B/xvfb.log:" >&2
      tail -n 20 "$B/xvfb.log" >&2
      return 1
    fi
    sleep 0.05
  done
  make_wine_prefix || return 1
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_windows_env() {
  wineserver -k 2>/dev/null || true
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}

mkdir -p "$B"
case "$cmd" in
  build)
    build native && build native-asan && build windows ;;
  run)
    build native
    exec "$B/native/src/bin/pellmoran-check/pellmoran-check" "$@" ;;
  test)
    check_format
    build native-asan
    build windows
    build fuzz
    run_ctest native-asan "$B/native-asan" -j"$jobs"
    trap stop_windows_env EXIT
    if start_windows_env; then
      run_ctest windows "$B/windows" -j4
    else
      failed=$((failed + 1))
    fi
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
  format)
    phase_begin "format"
    format_files | xargs -r -P "$jobs" clang-format --style=file -i
    phase_end "$(format_files | wc -l) files" ;;
  *)
    echo "dev: unknown command $cmd" >&2
    exit 2 ;;
esac
