#!/usr/bin/env bash
# Peak resident memory and time of the program on inputs whose cost once grew
# with the square of their size (or faster), one run at a time under an
# address-space limit (default 4 GB), for one tarngen binary; run it for two
# binaries to compare them:
#   bench/growth.sh BIN [LIMIT_KB] [LABEL-PATTERN]
# e.g. bench/growth.sh build/tarngen 4000000 '^(chain|fork) ' for the ground
# chains alone. A run that meets the limit shows status 1 (out of memory).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(realpath "$1")"; limit="${2:-4000000}"; pattern="${3:-.}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
run() {  # label, then the arguments
  local label="$1"; shift
  [[ "$label" =~ $pattern ]] || return 0
  ( cd "$tmp" && ulimit -v "$limit" && /usr/bin/time -o "$tmp/time" -f '%M KB %e s status %x' timeout 300 "$bin" "$@" \
      >/dev/null 2>&1 )
  printf '%-22s %s\n' "$label" "$(tail -1 "$tmp/time")"
}
chain() {  # links, link
  local c="->" i
  for ((i = 0; i < $1; i++)); do c+="$2"; done
  echo "exists x (INF($c, x))"
}
repeat() {  # count, text
  local r="" i
  for ((i = 0; i < $1; i++)); do r+="$2"; done
  printf '%s' "$r"
}
wide() {  # width, operator
  local d="x -> x" i
  for ((i = 1; i < $1; i++)); do d+=" $2 x -> x"; done
  echo "exists x ($d)"
}
rules() {  # MB of rules, file
  awk -v size="$(($1 * 1000000))" 'BEGIN {
    print "(VAR x y)"; print "(RULES"
    for (i = 0; n < size; i++) {
      line = sprintf("  f%d(x, g(y, a%d)) -> h(b%d, k(c, d%d))", i % 1000, i % 777, i % 555, i % 333)
      print line; n += length(line) + 1
    }
    print ")" }' >"$2"
}
one_rule() {  # MB of the right-hand side, file: f(x) -> h(g(k(a,b,...),...),...)
  awk -v size="$(($1 * 1000000))" 'BEGIN {
    print "(VAR x)"; print "(RULES"; printf "  f(x) -> h(\n"
    k = "k("; for (j = 0; j < 50; j++) k = k (j ? "," : "") "a,b"; k = k ")"
    g = "g("; for (j = 0; j < 10; j++) g = g (j ? "," : "") k; g = g ")"
    for (n = 0; n < size; n += length(g) + 6) printf "%s    %s", (n ? ",\n" : ""), g
    print ")"; print ")" }' >"$2"
}
# Ground chains c0 -> c1 -> ... -> cN, and two chains of N rules from c0
# (bench/chain.sh): ->* holds about N^2 / 2 pairs (N^2 in the fork).
for kind in chain fork; do
  for n in 40 80 160 320; do
    "$here/chain.sh" "$n" "${kind/chain/}" >"$tmp/$kind.trs"
    for p in SN CR NFP UNC; do
      run "$kind $n $p" -S "$("$here/chain.sh" -s "$n" "${kind/chain/}")" -R 0 -D 0 "[1] $p" "$kind.trs"
    done
  done
done
rm -f "$tmp/chain.trs" "$tmp/fork.trs"
for n in 1000 4000 9000; do run "INF | chain $n" -S 'a 0' -D 0 -R 1 "$(chain $n ' | ->')"; done
for n in 1000 4000 9000; do run "INF => chain $n" -S 'a 0' -D 0 -R 1 "$(chain $n ' => ->')"; done
for n in 1000 3000 12000; do run "disjunction $n" -S 'a 0' -D 0 -R 1 "$(wide $n '|')"; done
for n in 1000 3000 9000; do run "implications $n" -S 'a 0' -D 0 -R 1 "$(wide $n '=>')"; done
# Deep property blocks, printed and released (an argument holds at most 128 KiB).
for n in 25000 50000 100000; do run "negations $n" -S 'a 0' -D 0 -R 0 "$(repeat $n '~')CR"; done
for n in 5000 10000 20000; do run "CR => chain $n" -S 'a 0' -D 0 -R 0 "$(repeat $n 'CR => ')CR"; done
for mb in 5 20 50; do
  rules "$mb" "$tmp/rules.trs"
  run "rules file ${mb} MB" -S 'a 0' -D 0 -r 1 -R 0 CR rules.trs
done
rm -f "$tmp/rules.trs"
for mb in 5 25; do
  one_rule "$mb" "$tmp/rule.trs"
  run "one rule ${mb} MB" -S 'a 0' -D 0 -r 1 -R 0 CR rule.trs
done
