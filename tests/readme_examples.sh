#!/usr/bin/env bash
# Runs the example commands of a Markdown guide and compares what they print
# with the text the guide shows after them.
#
#   tests/readme_examples.sh GUIDE.md TARNGEN
#
# In the guide:
#   - a fenced block whose first line starts with "$ " holds examples: every
#     "$ " line is a command, and the lines up to the next command or the end
#     of the block are exactly what it prints (standard error joined to
#     standard output, as a terminal shows it);
#   - a fenced block right after a line "File `NAME`:" is a file that the
#     examples use.
# Fences start at the beginning of a line.
# The files are written to a scratch directory first; every command then runs
# there under bash, with build/tarngen standing for TARNGEN. A line
# "./setup.sh [TARGET...] && build/tarngen ..." must repeat one of the
# commands, so that the set-up example is checked too.
set -uo pipefail
export LC_ALL=C.UTF-8

[ $# -eq 2 ] || { echo "usage: $0 GUIDE.md TARNGEN" >&2; exit 2; }
guide="$1"
bin="$(realpath "$2")" || exit 2
[ -x "$bin" ] || { echo "$0: $2 is not an executable" >&2; exit 2; }
mapfile -t lines <"$guide" || exit 2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/build" && ln -s "$bin" "$work/build/tarngen"

fail=0
problem() {  # line message
  echo "$guide:$1: $2"
  fail=1
}

# Example commands: text, line number, and the range of their expected lines.
cmds=() cmd_line=() exp_from=() exp_to=()
setup_cmds=() setup_line=()
n=${#lines[@]}
i=0
while ((i < n)); do
  line="${lines[i]}"
  if [[ "$line" =~ ^[[:space:]]*\./setup\.sh(\ [A-Za-z0-9_.-]+)*\ \&\&\ (build/tarngen\ .*)$ ]]; then
    setup_cmds+=("${BASH_REMATCH[2]}")
    setup_line+=($((i + 1)))
  fi
  if [[ "$line" != '```'* ]]; then
    i=$((i + 1))
    continue
  fi
  # A fence opens: find where it closes.
  start=$((i + 1))
  j=$start
  while ((j < n)) && [[ "${lines[j]}" != '```'* ]]; do j=$((j + 1)); done
  if ((j >= n)); then
    problem $((i + 1)) "fenced block is not closed"
    break
  fi
  if ((i > 0)) && [[ "${lines[i - 1]}" =~ ^File\ \`([^\`]+)\`:$ ]]; then
    name="${BASH_REMATCH[1]}"
    if [[ "$name" == */* || -e "$work/$name" ]]; then
      problem $((i + 1)) "file name $name is not a fresh plain name"
    else
      printf '%s\n' "${lines[@]:start:j-start}" >"$work/$name"
    fi
  elif ((start < j)) && [[ "${lines[start]}" == '$ '* ]]; then
    k=$start
    while ((k < j)); do
      cmds+=("${lines[k]#\$ }")
      cmd_line+=($((k + 1)))
      k=$((k + 1))
      exp_from+=("$k")
      while ((k < j)) && [[ "${lines[k]}" != '$ '* ]]; do k=$((k + 1)); done
      exp_to+=("$k")
    done
  fi
  i=$((j + 1))
done

[ ${#cmds[@]} -gt 0 ] || problem 1 "no example commands found"

for s in "${!setup_cmds[@]}"; do
  found=0
  for c in "${cmds[@]}"; do [ "$c" = "${setup_cmds[s]}" ] && found=1; done
  [ $found -eq 1 ] || problem "${setup_line[s]}" "no checked example runs: ${setup_cmds[s]}"
done

for c in "${!cmds[@]}"; do
  from=${exp_from[c]} to=${exp_to[c]}
  if ((to > from)); then
    printf '%s\n' "${lines[@]:from:to-from}" >"$work/expected"
  else
    : >"$work/expected"
  fi
  (cd "$work" && timeout 120 bash -c "${cmds[c]}" >"$work/actual" 2>&1)
  if ! cmp -s "$work/expected" "$work/actual"; then
    problem "${cmd_line[c]}" "the output of \`${cmds[c]}' differs from the guide (- guide, + program):"
    diff -u --label guide --label program "$work/expected" "$work/actual" | tail -n +3
  fi
done

echo "${#cmds[@]} example commands checked"
exit $fail
