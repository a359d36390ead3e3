#!/usr/bin/env bash
# Configures and builds Veltrane in build/.
#   build.sh [cmake --build arguments]            everything: the program, tests and benchmarks
#   build.sh --program [cmake --build arguments]  only what the program needs: the run set of
#                                                 packages, no tests or benchmarks configured
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${1:-}" == --program ]]; then
    shift
    bash "$root/scripts/deps.sh" run
    if [[ -f "$root/build/CMakeCache.txt" ]]; then
        # A build folder the tests were configured in keeps them (their packages are there).
        cmake -S "$root" -B "$root/build" >/dev/null
    else
        cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_BUILD_TESTS=OFF \
            -DVELTRANE_BUILD_BENCH=OFF >/dev/null
    fi
else
    bash "$root/scripts/deps.sh" test
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_BUILD_TESTS=ON \
        -DVELTRANE_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$root/build" -j"$(nproc)" "$@"
