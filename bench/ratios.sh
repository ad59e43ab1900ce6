#!/usr/bin/env bash
# Wall times of the search workloads (bench/SearchBench.cpp) for two tarngen
# binaries, run side by side: each repetition runs both at -j 1 and -j 8 in
# turn, and the medians are compared.
#   bench/ratios.sh OLD NEW [REPS]     REPS defaults to 5
set -uo pipefail
old="$(realpath "$1")"; new="$(realpath "$2")"; reps="${3:-5}"
workloads=(
  "W1|-S 'a 0 b 0 c 0 d 0' -R 6 'CR & ~WCR'"
  "W2|-S 'a 0 f 1' -R 2 -D 4 'CR & ~WCR'"
  "W3|-S 'a 0 g 2' -R 1 -D 3 'CR & ~WCR'"
  "W4|-S 'a 0 b 0 c 0 d 0' -R 6 'forall x, y (exists z (x ->* z & y ->* z)) & ~CR'"
)
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
wall() {  # binary jobs args
  local out
  out="$(mktemp)"
  eval "/usr/bin/time -o \"\$out\" -f '%e' \"\$1\" -j $2 $3" >/dev/null 2>&1
  tail -1 "$out"
  rm -f "$out"
}
printf '%-4s %9s %9s %6s   %9s %9s %6s   %8s %8s\n' "" "old -j1" "new -j1" "ratio" "old -j8" "new -j8" "ratio" \
  "old j1/8" "new j1/8"
for w in "${workloads[@]}"; do
  name="${w%%|*}"; args="${w#*|}"
  o1=(); n1=(); o8=(); n8=()
  for _ in $(seq "$reps"); do
    o1+=("$(wall "$old" 1 "$args")"); n1+=("$(wall "$new" 1 "$args")")
    o8+=("$(wall "$old" 8 "$args")"); n8+=("$(wall "$new" 8 "$args")")
  done
  a="$(printf '%s\n' "${o1[@]}" | median)"; b="$(printf '%s\n' "${n1[@]}" | median)"
  c="$(printf '%s\n' "${o8[@]}" | median)"; d="$(printf '%s\n' "${n8[@]}" | median)"
  awk -v n="$name" -v a="$a" -v b="$b" -v c="$c" -v d="$d" \
    'BEGIN {printf "%-4s %8.2fs %8.2fs %6.2f   %8.2fs %8.2fs %6.2f   %8.2f %8.2f\n", n, a, b, b / a, c, d, d / c, a / c, b / d}'
done
