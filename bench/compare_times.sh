#!/usr/bin/env bash
# Wall time and peak resident memory of the benchmark searches for two
# tarngen binaries, side by side: each repetition runs the old binary and then
# the new one, so that both meet the same load; the medians and their ratio.
#   bench/compare_times.sh OLD NEW [REPETITIONS] [NAME-PATTERN]
# e.g. bench/compare_times.sh /tmp/base/build/tarngen build/tarngen 5 'W1|W4'
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OLD NEW [REPETITIONS] [NAME-PATTERN]" >&2; exit 2; }
old="$(realpath "$1")"; new="$(realpath "$2")"; reps="${3:-5}"; pattern="${4:-.}"
names=(); runs=()
add() { names+=("$1"); runs+=("$2"); }
w1="-S 'a 0 b 0 c 0 d 0' -R 6 'CR & ~WCR'"
w2="-S 'a 0 f 1' -R 2 -D 4 'CR & ~WCR'"
w3="-S 'a 0 g 2' -R 1 -D 3 'CR & ~WCR'"
w4="-S 'a 0 b 0 c 0 d 0' -R 6 'forall x, y (exists z (x ->* z & y ->* z)) & ~CR'"
w5="-S 'a 0 b 0 c 0 d 0 e 0 f 0' -R 3 'CR & ~WCR'"
# W2 one level deeper: larger automata per candidate.
d5="-S 'a 0 f 1' -R 2 -D 5 'CR & ~WCR'"
h0="-S 'a 0 b 0 f 1' '~ exists x (x = x)'"
# Searches that run to their end: U1 over two systems that only the keyword's
# own symmetry shows exchangeable, U2 and U3 over systems of two and three rules.
u1="-n 2 -S 'a 0 b 0 f 1' -R 2 -D 1 '[0] CR & [1] CR & COM([0],[1]) & ~CR'"
u2="-S 'a 0 f 1' -R 3 -D 3 'WN & ~SN & CR & ~NFP'"
u3="-S 'a 0 b 0 f 1' -R 3 -D 2 'UNC & ~CR & SN'"
for j in 1 8; do
  add "W1 -j $j" "-j $j $w1"; add "W2 -j $j" "-j $j $w2"; add "W3 -j $j" "-j $j $w3"
  add "W4 -j $j" "-j $j $w4"; add "W5 -j $j" "-j $j $w5"; add "D5 -j $j" "-j $j $d5"
done
add "U1" "-j 1 $u1"; add "U2" "-j 1 $u2"; add "U3" "-j 1 $u3"
add "H0" "$h0"
add "H1" "--history $h0"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
printf '%-8s %10s %10s %7s %10s %10s\n' run old_s new_s ratio old_MB new_MB
for i in "${!names[@]}"; do
  [[ "${names[$i]}" =~ $pattern ]] || continue
  for _ in $(seq 1 "$reps"); do
    for which in old new; do
      bin="${!which}"
      eval "/usr/bin/time -f '%e %M' -o '$tmp/t' \"\$bin\" ${runs[$i]}" >/dev/null 2>&1
      cat "$tmp/t" >>"$tmp/$i.$which"
    done
  done
  ot="$(cut -d' ' -f1 "$tmp/$i.old" | median)"; nt="$(cut -d' ' -f1 "$tmp/$i.new" | median)"
  om="$(cut -d' ' -f2 "$tmp/$i.old" | median)"; nm="$(cut -d' ' -f2 "$tmp/$i.new" | median)"
  printf '%-8s %10.3f %10.3f %7.3f %10.1f %10.1f\n' "${names[$i]}" "$ot" "$nt" \
    "$(awk -v a="$nt" -v b="$ot" 'BEGIN {print (b > 0 ? a / b : 0)}')" \
    "$(awk -v m="$om" 'BEGIN {print m / 1024}')" "$(awk -v m="$nm" 'BEGIN {print m / 1024}')"
done
