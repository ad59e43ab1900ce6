#!/usr/bin/env bash
# Runs setup.sh with stand-ins for dpkg, apt-get, sudo, id, nproc and cmake
# first on the path, and compares the commands it gives them with the
# expected ones: which packages it asks for, how it configures and with how
# many jobs it builds. Nothing is installed or built.
#
#   tests/setup_packages.sh SETUP.sh
set -uo pipefail

[ $# -eq 1 ] || { echo "usage: $0 SETUP.sh" >&2; exit 2; }
setup="$(realpath "$1")" || exit 2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
stand_in() {  # name body
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
# The packages in FAKE_INSTALLED are installed; the machine has 7 cores.
stand_in dpkg '[ "$1" = -s ] || exit 2
case " $FAKE_INSTALLED " in *" $2 "*) exit 0 ;; esac
exit 1'
stand_in apt-get 'echo "${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=$DEBIAN_FRONTEND }${FAKE_SUDO:-}apt-get $*" >>"$FAKE_LOG"'
stand_in sudo 'FAKE_SUDO="sudo " exec "$@"'
stand_in id '[ "$1" = -u ] && echo "$FAKE_UID"'
stand_in nproc 'echo 7'
stand_in cmake 'echo "cmake $*" >>"$FAKE_LOG"'

program="g++ cmake make libboost1.81-dev libjemalloc-dev"
all="$program libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format-14"

fail=0
# A run of setup.sh in a directory of its own, holding build/CMakeCache.txt
# with the given lines unless they are "none", as the user uid with the given
# packages installed, the environment holding only PATH and the given
# variables.
check() {  # name installed uid cache env args expected
  local name="$1" installed="$2" uid="$3" cache="$4" vars="$5" args="$6" expected="$7"
  local dir="$work/case" log="$work/log"
  rm -rf "$dir" "$log"
  mkdir -p "$dir/build"
  cp "$setup" "$dir/setup.sh"
  [ "$cache" = none ] || printf '%s\n' "$cache" >"$dir/build/CMakeCache.txt"
  : >"$log"
  local status
  # shellcheck disable=SC2086 # vars and args are lists of words
  env -i PATH="$work/bin:$PATH" FAKE_LOG="$log" FAKE_INSTALLED="$installed" FAKE_UID="$uid" $vars \
    bash "$dir/setup.sh" $args >"$work/out" 2>&1
  status=$?
  local got
  got="$(cat "$log")"
  if [ "$status" -ne 0 ] || [ "$got" != "$expected" ]; then
    echo "FAIL: $name: ./setup.sh $args (status $status)"
    echo "  expected:"
    printf '%s\n' "$expected" | sed 's/^/    /'
    echo "  got:"
    [ -z "$got" ] || printf '%s\n' "$got" | sed 's/^/    /'
    sed 's/^/  | /' "$work/out"
    fail=1
  fi
}

check "the program on a bare machine asks for the program's packages alone" "" 0 none \
  "CMAKE_BUILD_PARALLEL_LEVEL=2" "tarngen" \
  "apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y $program
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j 2 --target tarngen"

check "without a target everything is installed and built, with a job per core" "" 0 none "" "" \
  "apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y $all
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
cmake --build build -j 7"

check "the library's archives need no more than the program" "cmake" 0 none "" "tarnlib tarn_TA tarnapp" \
  "apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y g++ make libboost1.81-dev libjemalloc-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j 7 --target tarnlib --target tarn_TA --target tarnapp"

check "a test's target adds the test packages, as sudo for a user" "$program" 1000 none \
  "CMAKE_BUILD_PARALLEL_LEVEL=3" "tarngen test_Util" \
  "sudo apt-get update
DEBIAN_FRONTEND=noninteractive sudo apt-get install -y libgtest-dev libgmock-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
cmake --build build -j 3 --target tarngen --target test_Util"

check "everything installed, a configured build is only built" "$all" 0 "BUILD_TESTING:BOOL=ON" "" "" \
  "cmake --build build -j 7"

check "a build configured with the tests needs their packages for the program too" "$program" 0 \
  "BUILD_TESTING:BOOL=ON" "" "tarngen" \
  "apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y libgtest-dev libgmock-dev
cmake --build build -j 7 --target tarngen"

check "a build configured without the tests is configured with them for everything" "$all" 0 \
  "BUILD_TESTING:BOOL=OFF" "TARN_WERROR=ON" "" \
  "cmake -S . -B build -DBUILD_TESTING=ON -DTARN_WERROR=ON
cmake --build build -j 7"

check "the program alone leaves a build configured without the tests so" "$program" 0 \
  "BUILD_TESTING:BOOL=OFF" "" "tarngen" \
  "cmake --build build -j 7 --target tarngen"

check "a build configured with the benchmarks adds their package" "$program libgtest-dev libgmock-dev" 0 \
  "BUILD_TESTING:BOOL=ON
TARN_BENCH:BOOL=on" "" "bench_DecisionBench" \
  "apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y libbenchmark-dev
cmake --build build -j 7 --target bench_DecisionBench"

check "the warnings switch reconfigures a configured build" "$program" 0 "BUILD_TESTING:BOOL=OFF" \
  "TARN_WERROR=ON CMAKE_BUILD_PARALLEL_LEVEL=1" "tarngen" \
  "cmake -S . -B build -DTARN_WERROR=ON
cmake --build build -j 1 --target tarngen"

exit $fail
