# shellcheck shell=bash disable=SC2154 # root is set by the script that sources this file
# The fuzz targets and their input folders, for fuzz/run.sh and fuzz/coverage.sh (sourced; the
# caller sets root to the repository's top folder).

# The name of every target, one per line: fuzz/NAME_fuzz.cpp.
fuzz_targets() {
    local source
    for source in "$root"/fuzz/*_fuzz.cpp; do
        basename "$source" _fuzz.cpp
    done
}

# The input folders of target $1 that exist, one per line: the working corpus and the seeds
# under build/fuzz, then the saved corpus and the regression inputs of fuzz/.
fuzz_inputs() {
    local folder
    for folder in "$root/build/fuzz/corpus/$1" "$root/build/fuzz/seeds/$1" \
        "$root/fuzz/corpus/$1" "$root/fuzz/regressions/$1"; do
        if [ -d "$folder" ]; then
            echo "$folder"
        fi
    done
}
