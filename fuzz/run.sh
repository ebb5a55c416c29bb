#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build/fuzz and runs each for SECONDS seconds:
#
#   fuzz/run.sh SECONDS [TARGET...]      every target of fuzz/ when none is named
#
# Each run starts from the seeds (written afresh by make_fuzz_seeds from the test fixtures and
# the real maps), the saved corpus and the regression inputs of fuzz/, and keeps what it finds
# in a working corpus under build/fuzz/corpus/TARGET. Crash, leak, hang and sanitizer inputs
# land in build/fuzz/artifacts/TARGET/; the run's output is in build/fuzz/logs/TARGET.log.
# Exits non-zero when any target failed. Extra libFuzzer options may be given in FUZZ_OPTIONS
# (for instance "-jobs=2 -workers=2").
set -euo pipefail
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [TARGET...]" >&2
    exit 2
fi
seconds=$1
shift

# shellcheck source=fuzz/targets.sh
source "$root/fuzz/targets.sh"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(fuzz_targets)
fi

build=$root/build/fuzz
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTOLVANE_FUZZ=ON -DTOLVANE_SANITIZE=ON -DTOLVANE_TESTS=ON \
    -DTOLVANE_GUI=OFF -DTOLVANE_BENCH=OFF >/dev/null
cmake --build "$build" --target make_fuzz_seeds "${targets[@]/#/fuzz_}"

rm -rf "$build/seeds"
"$build/fuzz/make_fuzz_seeds" "$build/seeds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for name in "${targets[@]}"; do
    corpus=$build/corpus/$name
    artifacts=$build/artifacts/$name
    log=$build/logs/$name.log
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    mapfile -t inputs < <(fuzz_inputs "$name")
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$artifacts/")
    # libjpeg reports every damaged stream on the standard error stream; the fuzzer's own
    # report goes to a copy of it that stays open.
    [ "$name" = preview ] && options+=(-close_fd_mask=2)
    # shellcheck disable=SC2206 # FUZZ_OPTIONS is a list of options
    options+=(${FUZZ_OPTIONS:-})
    echo "== fuzz_$name for ${seconds}s"
    status=0
    # With -jobs, libFuzzer writes the workers' logs into the current folder.
    (cd "$(dirname "$log")" && "$build/fuzz/fuzz_$name" "${options[@]}" "${inputs[@]}") \
        >"$log" 2>&1 || status=$?
    grep -E '^(stat::number_of_executed_units|#[0-9]+[[:space:]]+DONE)' "$log" || true
    if [ $status -ne 0 ]; then
        echo "fuzz_$name failed (exit $status); see $log" >&2
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|broken property|artifact_prefix|Test unit written)' "$log" >&2 || true
        failed+=("$name")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
fi
