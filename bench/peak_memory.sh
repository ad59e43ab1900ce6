#!/usr/bin/env bash
# Peak resident memory and time of the decisions that used to blow up, one at
# a time under an address-space limit (default 4 GB), for one tarngen binary:
#   bench/peak_memory.sh BIN [LIMIT_KB]
# pairs-N is 'exists x1, y1, ..., xN, yN (x1 -> y1 & ... & xN -> yN)'.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(realpath "$1")"; limit="${2:-4000000}"
run() {  # label, then the arguments
  local label="$1"; shift
  local out
  out="$(mktemp)"
  ( ulimit -v "$limit"; /usr/bin/time -o "$out" -f '%M KB %e s' timeout 300 "$bin" "$@" >/dev/null 2>&1 )
  printf '%-10s %s\n' "$label" "$(tail -1 "$out")"
  rm -f "$out"
}
pairs() {  # the formula of N independent existential pairs
  local vars="" body="" i
  for i in $(seq 1 "$1"); do
    vars="$vars${vars:+, }x$i, y$i"; body="$body${body:+ & }x$i -> y$i"
  done
  echo "exists $vars ($body)"
}
cd "$here/blowup" || exit 2
run gwcr-fh -S 'a 0 f 1 h 3' -R 0 -D 0 '[1] GWCR' gwcr-fh.trs
run cr-gwcr -S 'a 0 f 1 h 3' -R 0 -D 0 'CR | [1] GWCR' gwcr-fh.trs
run gwcr-wn -S 'a 0 f 1 h 3' -R 0 -D 0 '~[1] GWCR & WN' gwcr-fh.trs
run unc-1 -S 'a 0 b 0 g 2' -R 0 -D 0 '[1] UNC' unc-1.trs
run unc-2 -S 'a 0 b 0 g 2' -R 0 -D 0 '[1] UNC' unc-2.trs
run pairs-6 -S 'a 0 f 1' -D 1 -R 1 "$(pairs 6)"
run pairs-8 -S 'a 0 f 1' -D 1 -R 1 "$(pairs 8)"
