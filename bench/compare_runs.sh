#!/usr/bin/env bash
# Runs every line of bench/runs.txt with two tarngen binaries and compares
# standard output, standard error and exit status byte for byte.
#   bench/compare_runs.sh OLD NEW        compare two binaries
#   bench/compare_runs.sh --record BIN DIR   keep BIN's outputs in DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
data="$here/../tests/app/data"
runs="${RUNS:-$here/runs.txt}"

run_all() {  # binary outdir
  local bin dir n=0
  bin="$(realpath "$1")"; dir="$2"
  mkdir -p "$dir"
  while IFS= read -r line; do
    case "$line" in '#'*|'') continue ;; esac
    n=$((n + 1))
    (cd "$data" && eval "timeout 120 \"\$bin\" $line" >"$dir/$n.out" 2>"$dir/$n.err"; echo $? >"$dir/$n.rc")
    sed -e "s|^$(basename "$bin"): |tarngen: |" -i "$dir/$n.err"
    echo "$line" >"$dir/$n.args"
  done <"$runs"
  echo "$n"
}

if [ "${1:-}" = "--record" ]; then
  run_all "$2" "$3" >/dev/null
  exit 0
fi
[ $# -eq 2 ] || { echo "usage: $0 OLD NEW | --record BIN DIR" >&2; exit 2; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
n="$(run_all "$1" "$tmp/old")"
run_all "$2" "$tmp/new" >/dev/null
fail=0
for i in $(seq 1 "$n"); do
  for k in out err rc; do
    if ! cmp -s "$tmp/old/$i.$k" "$tmp/new/$i.$k"; then
      echo "DIFFERS ($k): $(cat "$tmp/old/$i.args")"
      diff "$tmp/old/$i.$k" "$tmp/new/$i.$k" | head -20
      fail=1
    fi
  done
done
[ $fail -eq 0 ] && echo "all $n runs identical"
exit $fail
