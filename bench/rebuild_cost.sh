#!/usr/bin/env bash
# What a change to one file costs to rebuild: configures a fresh Release tree
# of SRC in BUILD (Makefiles, no compiler cache), builds the library's
# archives and then everything else, then touches each FILE (relative to SRC)
# in turn and rebuilds, printing the units compiled and the CPU seconds
# (user and system, of the whole build) and wall seconds.
#   bench/rebuild_cost.sh SRC BUILD FILE...
# e.g. bench/rebuild_cost.sh . /tmp/rebuild src/TA/Det-inl.hpp src/RRn/Lift-inl.hpp
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 SRC BUILD FILE..." >&2; exit 2; }
src="$(realpath "$1")"; build="$2"; shift 2
jobs="${JOBS:-8}"
rm -rf "$build"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null || exit 1
archives=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(tarn_[A-Za-z]*\)$/\1/p' | tr '\n' ' ')
/usr/bin/time -f "archives ($archives): %U user %S sys %e wall" cmake --build "$build" -j "$jobs" --target $archives >/dev/null
/usr/bin/time -f "everything else: %U user %S sys %e wall" cmake --build "$build" -j "$jobs" >/dev/null
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
for f in "$@"; do
  touch "$src/$f"
  /usr/bin/time -o "$log.time" -f "%U user %S sys %e wall" cmake --build "$build" -j "$jobs" >"$log" 2>&1
  echo "touch $f: $(grep -c 'Building CXX' "$log") units, $(cat "$log.time")"
  rm -f "$log.time"
done
