#!/usr/bin/env bash
# Every first path step of the files git keeps (folders and top files) is named in the first
# column of the layout table, the table under "## Layout" of the guide.
#
#   layout_table_test.sh SOURCE_DIR GUIDE.md
set -euo pipefail
source_dir=$1
guide=$2

if ! steps=$(git -C "$source_dir" ls-files 2>/dev/null) || [ -z "$steps" ]; then
    echo "SKIP: $source_dir is no git checkout"
    exit 77
fi
mapfile -t steps < <(sed -E 's#^([^/]*)(/.*)?$#\1#; t' <<<"$steps" | awk '!seen[$0]++')
# Folders keep their slash, as the table names them ("cmake/").
for i in "${!steps[@]}"; do
    [ -d "$source_dir/${steps[$i]}" ] && steps[$i]+=/
done

# The backquoted names of the table's first column.
names=$(awk '/^## Layout$/ { on = 1; next } /^#/ { on = 0 }
             on && /^\| / { split($0, cells, "|"); print cells[2] }' "$guide" |
    grep -oE '`[^`]+`' | tr -d '`')
if [ -z "$names" ]; then
    echo "FAIL: no layout table under \"## Layout\" in $guide"
    exit 1
fi
missing=0
for step in "${steps[@]}"; do
    if ! grep -qxF -- "$step" <<<"$names"; then
        echo "FAIL: $step is not named in the layout table of $guide"
        missing=1
    fi
done
exit $missing
