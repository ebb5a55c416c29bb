#!/usr/bin/env bash
# Source coverage that the fuzz inputs reach: builds the replay programs with clang's source
# coverage into build/coverage, replays each target's inputs (the working corpus and seeds that
# fuzz/run.sh left in build/fuzz, the saved corpus and the regression inputs) and prints the
# line, region and branch coverage of the source files that target exercises.
#
#   fuzz/coverage.sh [TARGET...]      every target of fuzz/ when none is named
#
# Run fuzz/run.sh first for the working corpus; without it only the saved inputs replay.
set -euo pipefail
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)

# shellcheck source=fuzz/targets.sh
source "$root/fuzz/targets.sh"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(fuzz_targets)
fi

# The library sources that each target is there to exercise.
sources_of() {
    case $1 in
    archive) echo archive/*.cpp compress/*.cpp ;;
    decompress_sector) echo compress/*.cpp ;;
    explode) echo compress/explode.cpp ;;
    huffman) echo compress/huffman.cpp ;;
    adpcm) echo compress/adpcm.cpp ;;
    w3i) echo mapinfo/info_texts.cpp mapinfo/map_text.cpp mapinfo/replace_all.cpp \
        mapinfo/trigger_strings.cpp ;;
    preview) echo mapinfo/minimap.cpp mapinfo/jpeg_codec.cpp ;;
    markers) echo mapinfo/minimap.cpp ;;
    settings) echo platform/profile.cpp ;;
    *) echo "no source list for target '$1'" >&2 && return 1 ;;
    esac
}

build=$root/build/coverage
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
    -DTOLVANE_TESTS=ON -DTOLVANE_GUI=OFF -DTOLVANE_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/replay_}"

profiles=$build/profiles
mkdir -p "$profiles"
for name in "${targets[@]}"; do
    rm -f "$profiles/$name".*
    mapfile -t inputs < <(fuzz_inputs "$name")
    # libjpeg's warnings about damaged streams go to the standard error stream.
    echo "== $name: $(LLVM_PROFILE_FILE="$profiles/$name.profraw" \
        "$build/fuzz/replay_$name" "${inputs[@]}" 2>/dev/null)"
    llvm-profdata-14 merge -sparse "$profiles/$name.profraw" -o "$profiles/$name.profdata"
    # shellcheck disable=SC2046 # one word per source file
    (cd "$root" && llvm-cov-14 report "$build/fuzz/replay_$name" \
        -instr-profile="$profiles/$name.profdata" $(sources_of "$name"))
done
