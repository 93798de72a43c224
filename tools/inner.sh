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

# The Wine prefix and settings of the interactive session, which ./dev shell joins.
run_environment() {
  export WINEPREFIX=$src/$B/run/.wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# The program under Wine on the caller's display, in a prefix of its own, with Notepad beside
# it to act on, until it exits; whatever else runs in the session ends with it.
run_interactive() {
  run_environment
  mkdir -p "$B/run"
  echo "$DISPLAY" >"$B/run/display"
  make_wine_prefix || return 1
  echo "dev: Pellmoran runs on $DISPLAY beside Notepad (Ctrl+Space opens the palette, Exit in" \
    "the tray menu ends it); ./dev shell joins this session, e.g. ./dev shell wine PROGRAM" >&2
  wine notepad </dev/null >/dev/null 2>&1 &
  local rc=0
  wine "$B/windows/src/windows/pellmoran.exe" || rc=$?
  wineserver -k 2>/dev/null || true
  wait
  return "$rc"
}

# The main road as a demo on a private display: screenshots and the history in $B/demo.
run_demo() {
  trap stop_windows_env EXIT
  start_windows_env || return 1
  local rc=0
  PELLMORAN_BINARY=$src/$B/windows PELLMORAN_SOURCE=$src PYTHONDONTWRITEBYTECODE=1 \
    python3 tools/demo.py "$B/demo" || rc=$?
  stop_windows_env
  trap - EXIT
  return "$rc"
}

# The desktop program's figures under Wine (start-up, dispatch, working set, sizes), with the
# browser fixture in the prefix where the browser lives.
run_wine_figures() {
  trap stop_windows_env EXIT
  start_windows_env || return 1
  local rc=0
  cmake -DPROGRAM="$B/windows/tests/windows/browser_fixture.exe" \
    -P tests/windows/install_browser_fixture.cmake >/dev/null || rc=$?
  [ "$rc" = 0 ] && { PELLMORAN_BINARY=$src/$B/windows PELLMORAN_SOURCE=$src \
    PYTHONDONTWRITEBYTECODE=1 python3 bench/wine_figures.py || rc=$?; }
  stop_windows_env
  trap - EXIT
  return "$rc"
}

mkdir -p "$B"
case "$cmd" in
  build)
    build native && build native-asan && build windows ;;
  run)
    if [ $# -gt 0 ]; then
      build native
      exec "$B/native/src/bin/pellmoran-check/pellmoran-check" "$@"
    fi
    build windows
    if [ -n "${DISPLAY:-}" ]; then
      run_interactive
    else
      run_demo
    fi ;;
  test)
    check_format
    check_scripts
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
  join)
    # Inside the running session of ./dev run (see ./dev shell).
    run_environment
    DISPLAY=$(<"$B/run/display")
    export DISPLAY
    if [ $# -eq 0 ]; then exec bash -l; else exec "$@"; fi ;;
  bench)
    build bench
    results=$B/bench/results
    mkdir -p "$results"
    rm -f "$results"/*.json "$B/bench/wine_figures.json"
    for b in "$B"/bench/bench/bench_*; do
      [ -x "$b" ] &&
        "$b" --benchmark_out="$results/$(basename "$b").json" --benchmark_out_format=json "$@"
    done
    # The journal against jq with the checker as ./dev run builds it.
    build native
    python3 bench/history_vs_jq.py "$B/native/src/bin/pellmoran-check/pellmoran-check" \
      "$results/history_vs_jq.json"
    build windows
    wine_rc=0
    run_wine_figures || wine_rc=$?
    python3 bench/figures_table.py "$results" "$B/bench/wine_figures.json"
    [ "$wine_rc" = 0 ] ;;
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
