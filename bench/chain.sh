#!/usr/bin/env bash
# A ground system of constants for the benchmarks of ->*, printed on standard
# output:
#   bench/chain.sh N            c0 -> c1, c1 -> c2, ..., c(N-1) -> cN
#   bench/chain.sh N fork       two chains from c0: c0 -> a0, a0 -> a1, ...,
#                               a(N-2) -> a(N-1), and the same with b
#   bench/chain.sh -s N [fork]  the symbols for -S: 'c0 0 c1 0 ...'
set -euo pipefail
sig=0
if [ "${1:-}" = "-s" ]; then sig=1; shift; fi
[ $# -ge 1 ] || { echo "usage: $0 [-s] N [fork]" >&2; exit 2; }
n="$1"; fork="${2:-}"
awk -v n="$n" -v fork="$fork" -v sig="$sig" 'BEGIN {
  syms = ""; rules = ""
  if (fork != "fork") {
    for (i = 0; i <= n; i++) syms = syms (i ? " " : "") "c" i
    for (i = 0; i < n; i++) rules = rules sprintf("  c%d -> c%d\n", i, i + 1)
  } else {
    syms = "c0"
    for (k = 0; k < 2; k++) {
      x = k ? "b" : "a"
      for (i = 0; i < n; i++) syms = syms " " x i
      rules = rules sprintf("  c0 -> %s0\n", x)
      for (i = 0; i + 1 < n; i++) rules = rules sprintf("  %s%d -> %s%d\n", x, i, x, i + 1)
    }
  }
  if (sig) { m = split(syms, s, " "); out = ""; for (i = 1; i <= m; i++) out = out (i > 1 ? " " : "") s[i] " 0"; print out; exit }
  m = split(syms, s, " "); printf "(SIG"; for (i = 1; i <= m; i++) printf " (%s 0)", s[i]; print ")"
  printf "(RULES\n%s)\n", rules }'
