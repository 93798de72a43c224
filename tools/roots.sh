# shellcheck shell=bash
# The toolchain roots in the cache folder: which were used last, and removing the others.
# Sourced by ./dev (and by tests/dev); expects as_root.

# A root's stamp is its .ready file; its time is when the root was last used.
touch_root() {
  touch -c "$1/.ready" 2>/dev/null || true
}

# Keeps the current root and the most recently used other one, so that two checkouts of
# different recipes do not rebuild each other's, and removes the rest and any unfinished
# root with the privileges that made them. The caller holds the cache's lock.
prune_roots() {
  local cache=$1 current=$2 d
  local -a old=()
  for d in "$cache"/root-*.tmp; do
    if [ -d "$d" ]; then old+=("$d"); fi
  done
  mapfile -t -O "${#old[@]}" old < <(
    for d in "$cache"/root-*; do
      if [ ! -d "$d" ] || [ -L "$d" ] || [[ $d == *.tmp ]] || [ "${d##*/}" = "$current" ]; then
        continue
      fi
      printf '%s %s\n' "$(stat -c %Y "$d/.ready" 2>/dev/null || stat -c %Y "$d")" "$d"
    done | sort -rn | tail -n +2 | cut -d' ' -f2-
  )
  for d in "${old[@]}"; do
    echo "dev: removing the old root $d" >&2
    as_root rm -rf -- "$d"
  done
}
