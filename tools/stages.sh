# shellcheck shell=bash
# The stages of tools/inner.sh: building a preset, a ctest run and the fuzzers. Sourced, so
# that tests/dev can drive each stage with fake tools. Expects B (the build folder, relative
# to the work tree), jobs and src.
: "${B:?}" "${jobs:?}" "${src:?}"

passed=0
failed=0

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

# One ctest run, its tests added to the counts. ctest's own status counts as well as its
# summary: a run that stops without one (a crash, no tests found, an unreadable folder) or
# fails while the summary shows no failure counts as one failed test.
run_ctest() {
  local name=$1 dir=$2; shift 2
  local log=$B/ctest-$name.log rc=0
  ctest --test-dir "$dir" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log" ||
    rc=${PIPESTATUS[0]}
  local line total=0 fails=0
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n1 || true)
  if [ -n "$line" ]; then
    fails=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  fi
  local ok=$((total - fails))
  if [ -z "$line" ]; then
    echo "dev: ctest ($name) ended with status $rc and no summary" >&2
    fails=$((fails + 1))
  elif [ "$rc" != 0 ] && [ "$fails" = 0 ]; then
    echo "dev: ctest ($name) ended with status $rc although no test failed" >&2
    fails=1
  fi
  passed=$((passed + ok))
  failed=$((failed + fails))
}

# Runs each fuzzer for a few seconds on its corpus; no fuzzer at all is a failure.
run_fuzzers() {
  local seconds=$1 dir=$B/fuzz f found=0
  shopt -s nullglob
  for f in "$dir"/fuzz/fuzz_*; do
    if [ ! -f "$f" ] || [ ! -x "$f" ]; then continue; fi
    found=1
    local name corpus
    name=$(basename "$f")
    corpus=("$src/fuzz/corpus/${name#fuzz_}")
    [ -d "${corpus[0]}" ] || corpus=()
    mkdir -p "$B/fuzz/work/$name"
    if "$f" -max_total_time="$seconds" -print_final_stats=0 "$B/fuzz/work/$name" "${corpus[@]}" \
      >"$B/fuzz/$name.log" 2>&1; then
      echo "fuzz: $name ok"
      passed=$((passed + 1))
    else
      echo "fuzz: $name FAILED" >&2
      tail -n 40 "$B/fuzz/$name.log" >&2
      failed=$((failed + 1))
    fi
  done
  shopt -u nullglob
  if [ "$found" = 0 ]; then
    echo "dev: no fuzzer in $dir/fuzz" >&2
    failed=$((failed + 1))
  fi
}

