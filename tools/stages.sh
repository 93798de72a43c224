# shellcheck shell=bash
# The stages of tools/inner.sh: configuring and building a preset, a ctest run, the fuzzers,
# the format and script checks and the Wine prefix. Sourced, so that tests/dev can drive each
# stage with fake tools. Expects B (the build folder, relative to the work tree), jobs and src.
: "${B:?}" "${jobs:?}" "${src:?}"

passed=0
failed=0

# One line per phase on standard error: its name when it begins, its time when it ends.
phase_begin() {
  phase_t0=$SECONDS
  printf 'dev: %s ... ' "$1" >&2
}
phase_end() {
  printf '%s%d s\n' "${1:+$1, }" $((SECONDS - phase_t0)) >&2
}

# What a configured build folder was made from. `cmake --build` reconfigures by itself when a
# CMakeLists.txt changes, but never for the presets, and a changed toolchain file needs a fresh
# cache, since the compilers it chose stay cached.
configure_inputs_hash() {
  cat CMakePresets.json cmake/mingw-w64.cmake | sha256sum | cut -d' ' -f1
}

build() {
  local preset=$1 dir=$B/$1 want have=""
  phase_begin "build $preset"
  want=$(configure_inputs_hash)
  [ -f "$dir/.configured" ] && have=$(<"$dir/.configured")
  if [ ! -f "$dir/build.ninja" ] || [ "$have" != "$want" ]; then
    local fresh=()
    [ -f "$dir/CMakeCache.txt" ] && fresh=(--fresh)
    if ! cmake --preset "$preset" -B "$dir" "${fresh[@]}" -Wno-dev >"$B/configure-$preset.log" 2>&1; then
      phase_end "configure FAILED"
      cat "$B/configure-$preset.log" >&2
      return 1
    fi
    echo "$want" >"$dir/.configured"
  fi
  # Quiet when it works; the whole log when it does not.
  if ! cmake --build "$dir" -j"$jobs" >"$B/build-$preset.log" 2>&1; then
    phase_end FAILED
    cat "$B/build-$preset.log" >&2
    return 1
  fi
  phase_end
}

# One ctest run, its tests added to the counts. ctest's own status counts as well as its
# summary: a run that stops without one (a crash, no tests found, an unreadable folder) or
# fails while the summary shows no failure counts as one failed test.
run_ctest() {
  local name=$1 dir=$2; shift 2
  local log=$B/ctest-$name.log rc=0 t0=$SECONDS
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
  printf 'dev: test %s ... %d passed, %d failed, %d s\n' "$name" "$ok" "$fails" \
    $((SECONDS - t0)) >&2
}

# The libFuzzer flags in FILE, a fuzzer's .options file: each "key = value" line of its
# [libfuzzer] section as -key=value, one a line. A missing file gives none; a line that is
# neither a section, a setting, a comment nor blank fails, so that a slip never drops a flag.
fuzzer_options() {
  local file=$1 line section=""
  [ -f "$file" ] || return 0
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ^[[:space:]]*([#\;].*)?$ ]]; then
      continue
    elif [[ $line =~ ^[[:space:]]*\[([^]]*)\][[:space:]]*$ ]]; then
      section=${BASH_REMATCH[1]}
    elif [[ $line =~ ^[[:space:]]*([A-Za-z_]+)[[:space:]]*=[[:space:]]*([^[:space:]]+)[[:space:]]*$ ]]; then
      [ "$section" = libfuzzer ] && printf -- '-%s=%s\n' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    else
      echo "dev: $file: not a setting: $line" >&2
      return 1
    fi
  done <"$file"
}

# Runs each fuzzer for the seconds given on its corpus, with the flags of the .options file
# beside it (its input length above all); no fuzzer at all is a failure.
run_fuzzers() {
  local seconds=$1 dir=$B/fuzz f found=0
  shopt -s nullglob
  for f in "$dir"/fuzz/fuzz_*; do
    if [ ! -f "$f" ] || [ ! -x "$f" ] || [[ $f == *.options ]]; then continue; fi
    found=1
    local name corpus options
    name=$(basename "$f")
    corpus=("$src/fuzz/corpus/${name#fuzz_}")
    [ -d "${corpus[0]}" ] || corpus=()
    if ! options=$(fuzzer_options "$f.options"); then
      phase_begin "fuzz $name"
      phase_end "options FAILED"
      failed=$((failed + 1))
      continue
    fi
    mapfile -t options <<<"$options"
    [ -n "${options[0]}" ] || options=()
    mkdir -p "$B/fuzz/work/$name"
    phase_begin "fuzz $name"
    if "$f" -max_total_time="$seconds" -print_final_stats=0 "${options[@]}" "$B/fuzz/work/$name" \
      "${corpus[@]}" >"$B/fuzz/$name.log" 2>&1; then
      phase_end ok
      passed=$((passed + 1))
    else
      phase_end FAILED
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

# The C++ files clang-format keeps, relative to the work tree.
format_files() {
  find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort
}

# The files clang-format would change, one a line.
unformatted_files() {
  # shellcheck disable=SC2016
  format_files | xargs -r -P "$jobs" -I{} sh -c \
    'clang-format --style=file "$1" | cmp -s - "$1" || echo "$1"' sh {} | LC_ALL=C sort
}

# A stage of its own, so that a formatting slip names its files first and the tests still run.
check_format() {
  local -a bad
  phase_begin "format check"
  mapfile -t bad < <(unformatted_files)
  if [ "${#bad[@]}" = 0 ]; then
    phase_end ok
    passed=$((passed + 1))
  else
    phase_end FAILED
    echo "dev: not formatted (./dev format formats them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    failed=$((failed + 1))
  fi
}

# The scripts under DIR named *.EXT, and those without an extension whose first line starts
# them with one of the INTERPRETERS (a pattern such as "bash|sh"), one a line.
scripts_in() {
  local dir=$1 ext=$2 interpreters=$3 f line
  [ -d "$dir" ] || return 0
  while IFS= read -r -d '' f; do
    if [[ $f == *."$ext" ]]; then
      echo "$f"
    elif [[ ${f##*/} != *.* ]] && IFS= read -r line <"$f" &&
      [[ $line =~ ^#!.*[/[:space:]]($interpreters)([[:space:]]|$) ]]; then
      echo "$f"
    fi
  done < <(find "$dir" -type f -print0)
}

# The shell scripts shellcheck reads, relative to the work tree: the entry point, the CI
# script, the tools and the test scripts.
shell_script_files() {
  local f
  for f in dev .ci/run; do
    [ -f "$f" ] && echo "$f"
  done
  scripts_in tools sh 'bash|sh'
  [ ! -d tests ] || find tests -type f -name '*.sh'
}

# The Python scripts pyflakes reads: the tools and the end-to-end tests.
python_script_files() {
  scripts_in tools py 'python3?'
  scripts_in tests/e2e py 'python3?'
}

# lint_stage TOOL LIST [ARG...]: runs TOOL with the ARGs over the files LIST prints, as a stage
# of its own; what it finds is shown as it prints it. No files at all means the list is wrong.
lint_stage() {
  local tool=$1 list=$2 out rc=0
  shift 2
  local -a files
  phase_begin "$tool"
  mapfile -t files < <("$list" | LC_ALL=C sort -u)
  if ! command -v "$tool" >/dev/null; then
    phase_end FAILED
    echo "dev: $tool is not in the toolchain root (tools/root/packages.txt)" >&2
  elif [ "${#files[@]}" = 0 ]; then
    phase_end FAILED
    echo "dev: no files for $tool" >&2
  else
    out=$("$tool" "$@" -- "${files[@]}" 2>&1) || rc=$?
    if [ "$rc" = 0 ]; then
      phase_end "ok, ${#files[@]} files"
      passed=$((passed + 1))
      return 0
    fi
    phase_end FAILED
    echo "dev: what $tool found in the ${#files[@]} files it read (status $rc):" >&2
    printf '%s\n' "$out" >&2
  fi
  failed=$((failed + 1))
}

# Beside the format check: shellcheck over the shell scripts, following what they source from
# the work tree, and pyflakes over the Python ones. Findings fail the stage; the tests still run.
check_scripts() {
  lint_stage shellcheck shell_script_files --external-sources --color=never
  lint_stage pyflakes3 python_script_files
}

# The Wine prefix, made once; it is marked ready only when every step of making it worked.
make_wine_prefix() {
  [ -f "$WINEPREFIX/.ready" ] && return 0
  local log=$B/wine-prefix.log
  phase_begin "Wine prefix (once)"
  rm -rf "$WINEPREFIX"
  # The default desktop becomes a 1280x800 virtual desktop, so that it keeps the name
  # Default (any other name reads as a locked input desktop) and X focus follows it.
  if ! {
    wineboot -i &&
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f &&
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f &&
      wineserver -w
  } >"$log" 2>&1 </dev/null; then
    wine_prefix_failed "$log"
    return 1
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wineboot left no registry in $WINEPREFIX" >>"$log"
    wine_prefix_failed "$log"
    return 1
  fi
  touch "$WINEPREFIX/.ready"
  phase_end
}

wine_prefix_failed() {
  phase_end FAILED
  echo "dev: making the Wine prefix $WINEPREFIX failed; the end of $1:" >&2
  tail -n 40 "$1" >&2
}
