# shellcheck shell=bash
# The interactive session of ./dev run: its sandbox is recorded while it runs, so that
# ./dev shell can join it (its /tmp, and with it the wineserver, its processes and its Wine
# prefix) instead of starting a sandbox of its own, where a program would talk to another
# wineserver and never see the running program's windows, shortcuts or input.
# Sourced by ./dev (and by tests/dev).

# A process's start time in clock ticks since boot (field 22 of its stat line), which tells a
# process from a later one that got the same id.
process_start() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  # The command name, in parentheses, may hold blanks; the fields after it do not.
  stat=${stat##*) }
  # shellcheck disable=SC2086 # split into the fields on purpose
  set -- $stat
  [ $# -ge 20 ] || return 1
  echo "${20}"
}

# Reads bubblewrap's --info-fd report on standard input and writes "PID START" of the
# sandbox's first process to the file RECORD, through a file beside it so that a reader never
# sees half a record. It writes as soon as the process id has been read, then reads the report
# to its end, so that bubblewrap never writes into a closed pipe.
record_session() {
  local record=$1 line pid="" start
  while IFS= read -r line; do
    if [[ $line =~ \"child-pid\":\ *([0-9]+) ]]; then
      pid=${BASH_REMATCH[1]}
      break
    fi
  done
  if [ -n "$pid" ] && start=$(process_start "$pid"); then
    echo "$pid $start" >"$record.new" && mv -f "$record.new" "$record"
  fi
  cat >/dev/null
  [ -f "$record" ]
}

# The recorded session's process id when that process still runs; fails otherwise.
live_session() {
  local record=$1 pid start now
  [ -f "$record" ] || return 1
  read -r pid start <"$record" || return 1
  [[ $pid =~ ^[0-9]+$ ]] && [ -n "$start" ] || return 1
  now=$(process_start "$pid") || return 1
  [ "$now" = "$start" ] || return 1
  echo "$pid"
}

# The nsenter options for the namespaces of process PID that differ from this process's own:
# entering one that is already ours would need privileges that joining does not.
session_namespaces() {
  local pid=$1 ns flag
  for ns in user:--user mnt:--mount pid:--pid ipc:--ipc uts:--uts net:--net; do
    flag=${ns#*:}
    ns=${ns%%:*}
    [ "$(readlink "/proc/$pid/ns/$ns")" = "$(readlink "/proc/self/ns/$ns")" ] && continue
    printf '%s\n' "$flag"
    # Inside a namespace of its own the caller keeps its ids, which map to root there.
    [ "$ns" = user ] && printf '%s\n' --preserve-credentials
  done
  return 0
}
