#!/usr/bin/env bash
# Source coverage that the fuzz inputs reach: builds the replay programs with clang's source
# coverage into build/coverage, replays each target's inputs (the working corpus and seeds that
# fuzz/run.sh left in build/fuzz, the saved corpus and the regression inputs) and prints the
# line, region and branch coverage of the source files that target exercises.
#
#   fuzz/coverage.sh [TARGET...]          every target of fuzz/ when none is named
#   fuzz/coverage.sh --check [TARGET...]  only check that each target has its list of sources
#                                         and that they exist, building nothing
#
# Run fuzz/run.sh first for the working corpus; without it only the saved inputs replay. A
# target without a list of sources below fails before anything is built.
set -euo pipefail
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
cd "$root"
check_only=0
if [ "${1:-}" = --check ]; then
    check_only=1
    shift
fi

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
    settings_import) echo platform/settings_file.cpp platform/profile.cpp ;;
    tga) echo mapinfo/tga_decode.cpp ;;
    find_query) echo catalogue/catalogue_find.cpp catalogue/words.cpp ;;
    folder_map) echo mapinfo/map_source.cpp mapinfo/summary.cpp ;;
    input_uri) echo thumbnailer/input_uri.cpp ;;
    pe_version) echo play/pe_version.cpp ;;
    user_reg) echo play/install_path.cpp ;;
    *) return 1 ;;
    esac
}

# Every target's list, checked before anything is built: a target without one, or a listed file
# that is not there, stops the script.
declare -A sources
for name in "${targets[@]}"; do
    if ! sources[$name]=$(sources_of "$name"); then
        echo "coverage.sh: no source list for target '$name' (add one to sources_of)" >&2
        exit 1
    fi
    for file in ${sources[$name]}; do
        if [ ! -f "$file" ]; then
            echo "coverage.sh: '$file', listed for target '$name', is not there" >&2
            exit 1
        fi
    done
done
if [ $check_only -eq 1 ]; then
    echo "coverage.sh: every target (${#targets[@]}) has its list of sources"
    exit 0
fi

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
    # shellcheck disable=SC2086 # one word per source file
    llvm-cov-14 report "$build/fuzz/replay_$name" \
        -instr-profile="$profiles/$name.profdata" ${sources[$name]}
done
