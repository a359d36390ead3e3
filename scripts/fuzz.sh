#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for the given number of seconds, starting from the corpus in fuzz/corpus. New inputs found go
# to the working corpus in the build folder, not into the repository; an input that crashes is kept
# there as an artifact and makes the script fail.
#
#   scripts/fuzz.sh [seconds per target, default 60] [build folder, default build/fuzz] [target...]
#
# Targets: IsValidProxy, ProxyListFile, ImportScanner (default: all of them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build/fuzz}
targets=("${@:3}")
((${#targets[@]} > 0)) || targets=(IsValidProxy ProxyListFile ImportScanner)

if ! command -v clang++ >/dev/null; then
    echo "clang++ is missing: run scripts/deps.sh" >&2
    exit 1
fi
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

status=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target/"
    mkdir -p "$corpus" "$artifacts"
    echo "Fuzzing $target for $seconds s"
    if ! "$build/${target}_fuzzer" "$corpus" "$root/fuzz/corpus/$target" \
        -dict="$root/fuzz/proxy.dict" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" 2>"$build/$target.log"; then
        echo "$target: a failure; its input is in $artifacts" >&2
        tail -n 40 "$build/$target.log" >&2
        status=1
    else
        grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/$target.log" || true
    fi
done
exit $status
