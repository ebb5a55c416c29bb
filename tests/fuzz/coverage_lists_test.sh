#!/usr/bin/env bash
# fuzz/coverage.sh reports each target on the sources it is there to exercise: every target has
# its list, whose files exist, and a target without one is refused before anything is built.
#
#   coverage_lists_test.sh COVERAGE_SCRIPT
set -euo pipefail
script=$1

bash "$script" --check
if refusal=$(bash "$script" --check unlisted 2>&1); then
    echo "FAIL: a target without a list of sources was taken: $refusal"
    exit 1
fi
if ! grep -qF "no source list for target 'unlisted'" <<<"$refusal"; then
    echo "FAIL: the refusal does not name the target: $refusal"
    exit 1
fi
