#!/usr/bin/env bash
# The stages of ./dev against fake tools: what each one counts, prints and leaves behind.
# Usage: stages_test.sh WORK_TREE
# shellcheck disable=SC2016 # the fake tools' bodies expand when they run
set -euo pipefail
tree=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
PATH=$work/bin:$PATH
problems=0

expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAILED: %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"
    problems=$((problems + 1))
  fi
}

expect_in() {
  if ! grep -qF -- "$2" <<<"$3"; then
    printf 'FAILED: %s\n  expected to contain: %s\n  got: %s\n' "$1" "$2" "$3"
    problems=$((problems + 1))
  fi
}

# fake NAME BODY: a tool of that name on PATH running BODY.
fake() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# stage COMMAND...: runs the command with the stage library loaded and fresh counts in a
# project folder under $work/project; prints "PASSED FAILED STATUS", its standard error
# going to $work/stderr.
stage() {
  (
    cd "$work/project"
    B=build jobs=2 src=$work/project
    # shellcheck source=tools/stages.sh
    source "$tree/tools/stages.sh"
    set +e
    "$@" >"$work/stdout" 2>"$work/stderr"
    local status=$?
    echo "$passed $failed $status"
  )
}

rm -rf "$work/project" && mkdir -p "$work/project/build"

# --- ctest runs: the counts come from the summary and from ctest's own status.
ctest_cases=(
  "passes@@echo '100% tests passed, 0 tests failed out of 3'@@3 0 0"
  "fails with a summary@@echo '60% tests passed, 2 tests failed out of 5'; exit 8@@3 2 0"
  "one test, failed@@echo '0% tests passed, 1 test failed out of 1'; exit 8@@0 1 0"
  "fails without a summary@@echo 'Test project /x'; exit 8@@0 1 0"
  "crashes before its summary@@echo '1/3 Test #1: a ... Passed'; kill -SEGV \$\$@@0 1 0"
  "finds no tests@@echo 'No tests were found!!!'; exit 8@@0 1 0"
  "fails although its summary shows none@@echo '100% tests passed, 0 tests failed out of 2'; exit 1@@2 1 0"
  "prints a summary only inside a test's output@@echo '  100% tests passed, 0 tests failed out of 9'; exit 8@@0 1 0"
  "ends cleanly without a summary@@echo 'Test project /x'@@0 1 0"
)
for c in "${ctest_cases[@]}"; do
  name=${c%%@@*} rest=${c#*@@}
  fake ctest "echo \"\$*\" >\"$work/ctest-args\"; ${rest%@@*}"
  expect "ctest $name" "${rest##*@@}" "$(stage run_ctest unit "$work/project/build/unit" -j3)"
done
expect "ctest is told that no tests is an error" \
  "--test-dir $work/project/build/unit --output-on-failure --no-tests=error -j3" \
  "$(<"$work/ctest-args")"
fake ctest "echo '60% tests passed, 2 tests failed out of 5'; exit 8"
stage run_ctest unit "$work/project/build/unit" >/dev/null
expect_in "a ctest stage prints its counts" "dev: test unit ... 3 passed, 2 failed" \
  "$(<"$work/stderr")"
expect_in "a ctest stage keeps its log" "2 tests failed out of 5" \
  "$(cat "$work/project/build/ctest-unit.log")"

# --- fuzzers: each counts once; a fuzz build without fuzzers is a failure.
mkdir -p "$work/project/build/fuzz/fuzz" "$work/project/fuzz/corpus/good"
expect "no fuzzers" "0 1 0" "$(stage run_fuzzers 7)"
printf '#!/bin/sh\necho "$@" >"%s/fuzz-args"\n' "$work" >"$work/project/build/fuzz/fuzz/fuzz_good"
printf '#!/bin/sh\necho "==1==ERROR: AddressSanitizer" >&2; exit 1\n' \
  >"$work/project/build/fuzz/fuzz/fuzz_bad"
chmod +x "$work/project/build/fuzz/fuzz/fuzz_"*
expect "one fuzzer passes, one fails" "1 1 0" "$(stage run_fuzzers 7)"
expect "a fuzzer runs for the seconds given, on its corpus" \
  "-max_total_time=7 -print_final_stats=0 build/fuzz/work/fuzz_good $work/project/fuzz/corpus/good" \
  "$(<"$work/fuzz-args")"
expect_in "a failed fuzzer's log is shown" "AddressSanitizer" "$(<"$work/stderr")"
rm "$work/project/build/fuzz/fuzz/fuzz_bad"

# --- a fuzzer's .options file beside it gives its flags; only its [libfuzzer] section counts.
options_file=$work/project/build/fuzz/fuzz/fuzz_good.options
options_cases=(
  "one setting@@[libfuzzer]\nmax_len = 131136\n@@-max_len=131136 "
  "spaces, comments and other sections@@# the cap and a bit\n[afl]\nmax_len = 9\n\n [libfuzzer] \n; two flags\nmax_len=300\n  timeout =  25  \n@@-max_len=300 -timeout=25 "
  "no last line feed@@[libfuzzer]\nmax_len = 64@@-max_len=64 "
  "an empty file@@@@"
)
for c in "${options_cases[@]}"; do
  name=${c%%@@*} rest=${c#*@@}
  printf '%b' "${rest%@@*}" >"$options_file"
  expect "options: $name" "1 0 0" "$(stage run_fuzzers 3)"
  expect "options: $name: the flags" \
    "-max_total_time=3 -print_final_stats=0 ${rest##*@@}build/fuzz/work/fuzz_good $work/project/fuzz/corpus/good" \
    "$(<"$work/fuzz-args")"
done
printf '[libfuzzer]\nmax_len = 64\n' >"$options_file"
chmod +x "$options_file"
expect "options: an executable .options file is not a fuzzer" "1 0 0" "$(stage run_fuzzers 3)"
printf '[libfuzzer]\nmax_len 300\n' >"$options_file"
rm -f "$work/fuzz-args"
expect "options: a line that is not a setting fails the fuzzer" "0 1 0" "$(stage run_fuzzers 3)"
expect "options: a line that is not a setting: the fuzzer does not run" "no" \
  "$([ -e "$work/fuzz-args" ] && echo yes || echo no)"
expect_in "options: a line that is not a setting is named" "not a setting: max_len 300" \
  "$(<"$work/stderr")"
rm "$options_file"

# --- configuring: again when the presets or the toolchain file change, fresh then.
mkdir -p "$work/project/cmake"
echo '{}' >"$work/project/CMakePresets.json"
echo 'set(A 1)' >"$work/project/cmake/mingw-w64.cmake"
fake cmake "
if [ \"\$1\" = --preset ]; then
  echo \"configure \$*\" >>\"$work/cmake-calls\"
  mkdir -p \"\$4\" && touch \"\$4/build.ninja\" \"\$4/CMakeCache.txt\"
else
  echo \"build\" >>\"$work/cmake-calls\"
  [ ! -f \"$work/build-fails\" ] || { echo 'error: x.cpp:1: oops'; exit 1; }
fi"
configure_steps=(
  "first build@@:@@configure --preset p -B build/p -Wno-dev|build"
  "unchanged@@:@@build"
  "presets changed@@echo '{\"version\": 6}' >CMakePresets.json@@configure --preset p -B build/p --fresh -Wno-dev|build"
  "toolchain changed@@echo 'set(A 2)' >cmake/mingw-w64.cmake@@configure --preset p -B build/p --fresh -Wno-dev|build"
  "build folder emptied@@rm -rf build/p@@configure --preset p -B build/p -Wno-dev|build"
)
for c in "${configure_steps[@]}"; do
  name=${c%%@@*} rest=${c#*@@}
  (cd "$work/project" && eval "${rest%@@*}")
  rm -f "$work/cmake-calls"
  expect "build: $name" "0 0 0" "$(stage build p)"
  expect "build: $name: cmake runs" "${rest##*@@}" "$(paste -sd'|' "$work/cmake-calls")"
done
touch "$work/build-fails"
expect "a failed build stops" "0 0 1" "$(stage build p)"
expect_in "a failed build shows its log" "error: x.cpp:1: oops" "$(<"$work/stderr")"
rm "$work/build-fails"

# --- the format check names what clang-format would change, C++ files only.
mkdir -p "$work/project/src/m" "$work/project/tests" "$work/project/bench" "$work/project/fuzz"
echo 'int a;' >"$work/project/src/m/a.cpp"
echo 'int  b;' >"$work/project/tests/b.h"
echo 'x  y' >"$work/project/src/m/notes.txt"
fake clang-format 'f=${!#}; sed "s/  / /g" "$f"'
expect "format: one file unformatted" "0 1 0" "$(stage check_format)"
expect_in "format: the file is named" "  tests/b.h" "$(<"$work/stderr")"
expect "format: only that file" "" "$(grep -E 'a\.cpp|notes' "$work/stderr" || true)"
echo 'int b;' >"$work/project/tests/b.h"
expect "format: all formatted" "1 0 0" "$(stage check_format)"

# --- the script checks: the root's shellcheck and pyflakes over the scripts of a small tree,
# each finding shown as the tool prints it.
expect "scripts: a tree without scripts fails both" "0 2 0" "$(stage check_scripts)"
expect_in "scripts: no shell scripts is named" "no files for shellcheck" "$(<"$work/stderr")"
(
  cd "$work/project"
  mkdir -p .ci tools/root tests/a/b tests/e2e bench
  printf '%s\n' '#!/usr/bin/env bash' 'set -eu' '# shellcheck source=tools/lib.sh' \
    'source "$(dirname "$0")/tools/lib.sh"' 'greet "$@"' >dev
  printf '%s\n' '# shellcheck shell=bash' 'greet() { echo "hello $1"; }' >tools/lib.sh
  printf '%s\n' '#!/bin/sh' 'exec ./dev "$@"' >.ci/run
  printf '%s\n' '#!/usr/bin/env bash' 'echo "${1:-}"' >tools/root/b.sh
  cp tools/root/b.sh tools/runner
  cp tools/root/b.sh tests/a/b/c.sh
  printf '%s\n' 'import sys' 'print(sys.argv)' >tools/gen.py
  printf '%s\n' '#!/usr/bin/env python3' 'import sys' 'print(sys.argv)' >tools/pyrun
  cp tools/gen.py tests/e2e/d.py
  # Outside what the checks read, findings do not count.
  printf '%s\n' '#!/bin/sh' 'echo $1' >bench/x.sh
  printf '%s\n' 'import os' >bench/x.py
  printf '%s\n' 'echo $1' >tools/notes.txt
)
expect "scripts: a clean tree passes both" "2 0 0" "$(stage check_scripts)"
expect_in "scripts: shellcheck reads the shell scripts" "shellcheck ... ok, 6 files" \
  "$(<"$work/stderr")"
expect_in "scripts: pyflakes reads the Python scripts" "pyflakes3 ... ok, 3 files" \
  "$(<"$work/stderr")"
# script_case NAME FILE BODY TOOL FINDING: FILE holding BODY fails TOOL's stage alone, which
# shows FINDING and names FILE; FILE is clean again afterwards.
script_case() {
  local file=$work/project/$2 stderr
  cp "$file" "$work/clean-script"
  printf '%s' "$3" >"$file"
  expect "scripts: a finding in $1" "1 1 0" "$(stage check_scripts)"
  stderr=$(<"$work/stderr")
  expect_in "scripts: a finding in $1: its stage fails" "$4 ... FAILED" "$stderr"
  expect_in "scripts: a finding in $1: the finding is shown" "$5" "$stderr"
  expect_in "scripts: a finding in $1: the file is named" "$2" "$stderr"
  cp "$work/clean-script" "$file"
}
unquoted=$'#!/usr/bin/env bash\nrm -rf $1/cache\n'
unused=$'import os\nprint("x")\n'
script_case "the entry point" dev "$unquoted" shellcheck SC2086
script_case "the CI script" .ci/run "$unquoted" shellcheck SC2086
script_case "a script of the root's recipe" tools/root/b.sh "$unquoted" shellcheck SC2086
script_case "a tool without an extension" tools/runner "$unquoted" shellcheck SC2086
script_case "a test script in a nested folder" tests/a/b/c.sh "$unquoted" shellcheck SC2086
script_case "a sourced library" tools/lib.sh $'# shellcheck shell=bash\ngreet() { echo hello $1; }\n' \
  shellcheck SC2086
script_case "a Python tool" tools/gen.py "$unused" pyflakes3 "'os' imported but unused"
script_case "a Python tool without an extension" tools/pyrun $'#!/usr/bin/env python3\n'"$unused" \
  pyflakes3 "'os' imported but unused"
script_case "an end-to-end test" tests/e2e/d.py $'print(undefined_name)\n' pyflakes3 \
  "undefined name 'undefined_name'"
script_case "an end-to-end test that does not parse" tests/e2e/d.py $'def f(:\n' pyflakes3 \
  "tests/e2e/d.py:1:"
expect "scripts: clean again" "2 0 0" "$(stage check_scripts)"

# --- the Wine prefix is ready only when it was made.
export WINEPREFIX=$work/project/build/windows/.wine
fake wine 'exit 0'
fake wineserver 'exit 0'
fake wineboot 'echo "wine: could not load kernel32.dll, status c0000135" >&2; exit 1'
expect "wineboot fails" "0 0 1" "$(stage make_wine_prefix)"
expect "wineboot fails: not ready" "no" "$([ -e "$WINEPREFIX/.ready" ] && echo yes || echo no)"
expect_in "wineboot fails: its message is shown" "could not load kernel32.dll" "$(<"$work/stderr")"
fake wineboot 'mkdir -p "$WINEPREFIX"; exit 0'
expect "wineboot makes no registry" "0 0 1" "$(stage make_wine_prefix)"
expect "wineboot makes no registry: not ready" "no" \
  "$([ -e "$WINEPREFIX/.ready" ] && echo yes || echo no)"
fake wineboot 'mkdir -p "$WINEPREFIX" && touch "$WINEPREFIX/system.reg"'
fake wine 'echo "reg: access denied" >&2; exit 1'
expect "the registry settings fail" "0 0 1" "$(stage make_wine_prefix)"
expect "the registry settings fail: not ready" "no" \
  "$([ -e "$WINEPREFIX/.ready" ] && echo yes || echo no)"
fake wine 'exit 0'
expect "wineboot works" "0 0 0" "$(stage make_wine_prefix)"
expect "wineboot works: ready" "yes" "$([ -e "$WINEPREFIX/.ready" ] && echo yes || echo no)"

# --- wine-run: a GoogleTest program's verdict is its own report, not Wine's status.
# The fake Wine writes REPORT (a file of $work/reports, or none) where the program was told to,
# prints a line on each stream and ends with STATUS.
mkdir -p "$work/reports"
fake wine '
printf "%s\n" "$*" >"'"$work"'/wine-args"
echo "program output"; echo "program errors" >&2
for a in "$@"; do
  case $a in --gtest_output=xml:Z:*) path=${a#--gtest_output=xml:Z:}; path=${path//\\//} ;; esac
done
[ -z "$REPORT" ] || [ -z "${path-}" ] || cp "'"$work"'/reports/$REPORT" "$path"
exit "$STATUS"'
# report NAME TESTS FAILURES ERRORS REST: a report as GoogleTest writes it on Windows, its summary
# element with these counts followed by REST.
report() {
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\r\n'
    printf '<testsuites tests="%s" failures="%s" disabled="0" errors="%s" name="AllTests">\r\n' \
      "$2" "$3" "$4"
    printf '%b' "$5"
  } >"$work/reports/$1"
}
report clean 6 0 0 '  <testsuite name="S" tests="6"></testsuite>\r\n</testsuites>\r\n'
report failed 6 1 0 '  <testsuite name="S" tests="6" failures="1"></testsuite>\r\n</testsuites>\r\n'
report erroneous 6 0 1 '  <testsuite name="S" errors="1"></testsuite>\r\n</testsuites>\r\n'
report empty 0 0 0 '</testsuites>\r\n'
report cut 6 0 0 '  <testsuite name="S" tests="6">'
wine_run_cases=(
  "passes@@clean 0@@0"
  "killed by the Wine server after a clean report@@clean 137@@0"
  "killed before writing a report@@- 137@@137"
  "ends without a report@@- 0@@1"
  "reports a failure although its status is 0@@failed 0@@1"
  "reports a failure and fails@@failed 1@@1"
  "reports an erroneous test@@erroneous 0@@1"
  "killed after a report with a failure@@failed 137@@137"
  "reports no test@@empty 0@@1"
  "was cut short while writing its report@@cut 137@@137"
  "fails after a clean report@@clean 3@@3"
)
for c in "${wine_run_cases[@]}"; do
  name=${c%%@@*} rest=${c#*@@}
  read -r rep status <<<"${rest%@@*}"
  [ "$rep" = - ] && rep=""
  got=$(REPORT=$rep STATUS=$status "$tree/tools/wine-run" --gtest prog.exe --gtest_brief=1 \
    >"$work/stdout" 2>"$work/stderr"; echo $?)
  expect "wine-run: a program that $name" "${rest##*@@}" "$got"
  expect "wine-run: a program that $name: its output" "program output" "$(<"$work/stdout")"
  expect_in "wine-run: a program that $name: its errors" "program errors" "$(<"$work/stderr")"
done
expect "wine-run: the program is told where to write its report" \
  "prog.exe --gtest_brief=1 --gtest_output=xml:Z:" "$(sed -E 's/(xml:Z:).*/\1/' "$work/wine-args")"
REPORT=clean STATUS=137 "$tree/tools/wine-run" --gtest prog.exe >/dev/null 2>"$work/stderr" || true
expect_in "wine-run: a kill after a clean report is named" "killed (137) after its report" \
  "$(<"$work/stderr")"
REPORT=failed STATUS=0 "$tree/tools/wine-run" --gtest prog.exe >/dev/null 2>"$work/stderr" || true
expect_in "wine-run: a failed report is named" "shows 1 failed and 0 erroneous of 6 tests" \
  "$(<"$work/stderr")"
REPORT="" STATUS=137 "$tree/tools/wine-run" --gtest prog.exe >/dev/null 2>"$work/stderr" || true
expect_in "wine-run: a missing report is named" "wrote no test report (Wine's status 137)" \
  "$(<"$work/stderr")"
# Any other program keeps Wine's status and its own arguments.
for status in 0 1 137; do
  got=$(REPORT=clean STATUS=$status "$tree/tools/wine-run" check.exe a b >/dev/null 2>&1; echo $?)
  expect "wine-run: another program's status $status" "$status" "$got"
done
expect "wine-run: another program's arguments" "check.exe a b" "$(<"$work/wine-args")"
expect "wine-run: leaves no files behind" "" \
  "$(find "${TMPDIR:-/tmp}" -maxdepth 2 -name report.xml -newer "$work/reports/cut" 2>/dev/null)"

# --- old roots: the current one and the most recently used other one stay.
roots=$work/cache
for r in root-current root-a root-b root-c root-d.tmp; do mkdir -p "$roots/$r/usr"; done
touch "$roots/root-current/.ready" "$roots/root-a/.ready" "$roots/root-b/.ready"
touch -d '3 days ago' "$roots/root-current/.ready" "$roots/root-a/.ready"
touch -d '1 day ago' "$roots/root-b/.ready"
touch -d '2 days ago' "$roots/root-c" # no stamp: the folder's own time
mkdir -p "$work/elsewhere" && ln -s "$work/elsewhere" "$roots/root-link"
echo keep >"$roots/debootstrap.log"
(
  # shellcheck disable=SC2317
  as_root() { echo "$*" >>"$work/as-root"; "$@"; }
  # shellcheck source=tools/roots.sh
  source "$tree/tools/roots.sh"
  prune_roots "$roots" root-current 2>/dev/null
)
expect "prune: what stays" "debootstrap.log root-b root-current root-link" \
  "$(cd "$roots" && echo *)"
expect "prune: removed with privileges" \
  "rm -rf -- $roots/root-d.tmp|rm -rf -- $roots/root-c|rm -rf -- $roots/root-a" \
  "$(paste -sd'|' "$work/as-root")"

# --- the interactive session's record: written from bubblewrap's report, live only while the
# very process it names runs.
(
  # shellcheck source=tools/session.sh
  source "$tree/tools/session.sh"
  record=$work/session
  # A process whose name holds a blank and a parenthesis, as a command name may.
  cp "$(command -v sleep)" "$work/bin/run) x"
  "$work/bin/run) x" 60 &
  running=$!
  report() { printf '{\n    "child-pid": %s,\n    "cgroup-namespace": 4026531835\n}\n' "$1"; }

  expect "session: no record" "none" "$(live_session "$record" || echo none)"
  report "$running" | record_session "$record"
  expect "session: recorded" "$running $(sed 's/.*) //' "/proc/$running/stat" | cut -d' ' -f20)" \
    "$(<"$record")"
  expect "session: live" "$running" "$(live_session "$record" || echo none)"
  expect "session: no file is left beside the record" "session" "$(cd "$work" && echo session*)"
  expect "session: the whole report is read, so that bubblewrap never writes into a closed pipe" \
    "" "$( { report "$running"; echo more; } | { record_session "$record"; cat; })"
  expect "session: its own namespaces need not be entered" "" "$(session_namespaces "$running")"

  echo "$running 1" >"$record"
  expect "session: the process id now names another process" "none" \
    "$(live_session "$record" || echo none)"
  for garbage in "" "x y" "$running"; do
    echo "$garbage" >"$record"
    expect "session: a record reading '$garbage'" "none" "$(live_session "$record" || echo none)"
  done

  rm -f "$record"
  expect "session: a report without a process id" "1 no" "$(
    printf '{\n    "cgroup-namespace": 4026531835\n}\n' | record_session "$record"
    echo "$? $([ -e "$record" ] && echo yes || echo no)"
  )"

  report "$running" | record_session "$record"
  kill "$running"
  wait "$running" 2>/dev/null || true
  expect "session: ended" "none" "$(live_session "$record" || echo none)"
  rm -f "$record"
  expect "session: an ended process is not recorded" "1 no" "$(
    report "$running" | record_session "$record"
    echo "$? $([ -e "$record" ] && echo yes || echo no)"
  )"
  [ "$problems" = 0 ]
) || problems=$((problems + 1))

if [ "$problems" != 0 ]; then
  echo "$problems failed"
  exit 1
fi
echo "all stages behave"
