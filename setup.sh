#!/usr/bin/env bash
# Installs what the build needs (Debian packages only; clang++ for the second
# compiler that .ci/run builds with) and builds into build/.
#
#   ./setup.sh            everything: the library, the program and the tests
#   ./setup.sh TARGET...  only these targets and what they need, e.g.
#                         ./setup.sh tarngen for the program alone
#
# Running it again installs nothing and only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ clang libclang-rt-14-dev clang-format-14 cmake make libgtest-dev libgmock-dev libboost1.81-dev libbenchmark-dev libjemalloc-dev)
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
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release ${TARN_WERROR:+"-DTARN_WERROR=$TARN_WERROR"}
elif [ -n "${TARN_WERROR:-}" ]; then
  cmake -S . -B build "-DTARN_WERROR=$TARN_WERROR"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j "$(nproc)" "${targets[@]}"
