#!/usr/bin/env bash
# A random ground system for the benchmarks, printed on standard output: RULES
# rules between random terms of depth at most DEPTH (default 2) over the
# constants c0 ... c9, the unary f and g and the binary h.
#   bench/ground.sh RULES SEED [DEPTH]
#   bench/ground.sh -s          the symbols for -S
set -euo pipefail
if [ "${1:-}" = "-s" ]; then
  echo "c0 0 c1 0 c2 0 c3 0 c4 0 c5 0 c6 0 c7 0 c8 0 c9 0 f 1 g 1 h 2"
  exit 0
fi
[ $# -ge 2 ] || { echo "usage: $0 RULES SEED [DEPTH] | -s" >&2; exit 2; }
awk -v rules="$1" -v seed="$2" -v depth="${3:-2}" '
  function term(d,   r) {
    r = int(rand() * 4)
    if (d == 0 || r < 2) return "c" int(rand() * 10)
    if (r == 2) return (rand() < 0.5 ? "f" : "g") "(" term(d - 1) ")"
    return "h(" term(d - 1) ", " term(d - 1) ")"
  }
  BEGIN {
    srand(seed)
    printf "(SIG"; for (i = 0; i < 10; i++) printf " (c%d 0)", i; print " (f 1) (g 1) (h 2))"
    print "(RULES"
    for (i = 0; i < rules; i++) printf "  %s -> %s\n", term(depth), term(depth)
    print ")"
  }'
