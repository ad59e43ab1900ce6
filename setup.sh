#!/usr/bin/env bash
# Installs the Debian packages that the requested build needs and builds into
# build/.
#
#   ./setup.sh            everything: the library, the program and the tests,
#                         with the packages of every group below
#   ./setup.sh TARGET...  only these targets and what they need, e.g.
#                         ./setup.sh tarngen for the program alone, which
#                         needs the program's packages only
#
# CMAKE_BUILD_PARALLEL_LEVEL in the environment is the number of compile jobs
# (unset: as many as the machine has cores). Running it again installs nothing
# and only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")"

# The packages, by what needs them: the library and the program; the tests;
# the benchmarks (-DTARN_BENCH=ON); what .ci/run needs besides, for its second
# compiler, its sanitizer runtimes and the layout check.
program_packages=(g++ cmake make libboost1.81-dev libjemalloc-dev)
test_packages=(libgtest-dev libgmock-dev)
bench_packages=(libbenchmark-dev)
ci_packages=(clang libclang-rt-14-dev clang-format-14)

# Whether the build directory was configured with this option on.
cache=build/CMakeCache.txt
configured_on() {
  local value
  value=$(sed -n "s/^$1:[A-Z]*=//p" "$cache" 2>/dev/null) || return 1
  case "${value^^}" in
    ON | 1 | YES | TRUE | Y) return 0 ;;
    *) return 1 ;;
  esac
}

# The targets of the library and the program need no tests; any other target,
# and the whole build, needs them configured. A build directory configured with
# the tests needs their packages whatever it builds: cmake configures it again
# when a CMakeLists.txt changes.
tests=OFF
[ $# -gt 0 ] || tests=ON
for t in "$@"; do
  case "$t" in
    tarngen | tarnapp | tarnlib | tarn_*) ;;
    *) tests=ON ;;
  esac
done
packages=("${program_packages[@]}")
if [ $# -eq 0 ]; then
  packages+=("${test_packages[@]}" "${bench_packages[@]}" "${ci_packages[@]}")
else
  if [ "$tests" = ON ] || configured_on BUILD_TESTING; then packages+=("${test_packages[@]}"); fi
  if configured_on TARN_BENCH; then packages+=("${bench_packages[@]}"); fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
fi

# TARN_WERROR=ON in the environment makes every compiler warning an error (as
# CI builds); given, it also applies to a build directory configured before.
settings=()
if [ ! -f "$cache" ]; then
  settings+=(-DCMAKE_BUILD_TYPE=Release "-DBUILD_TESTING=$tests")
elif [ "$tests" = ON ] && ! configured_on BUILD_TESTING; then
  settings+=(-DBUILD_TESTING=ON)
fi
if [ -n "${TARN_WERROR:-}" ]; then settings+=("-DTARN_WERROR=$TARN_WERROR"); fi
if [ ${#settings[@]} -gt 0 ]; then
  cmake -S . -B build "${settings[@]}"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
