#!/usr/bin/env bash
# Fails when a catalogue of PO_DIR is not what the update (tolvane-po-update) would make of it:
# the texts are gathered as the build gathers them (po/gather_texts.sh) and merged into a copy
# of each catalogue listed in PO_DIR/LINGUAS as the update merges them; the copy must equal the
# catalogue, but for the time the texts were gathered. Run the update and commit its result when
# this fails, so that nobody else gets an unrelated diff from it.
#
#   check_current.sh SOURCE_DIR SOURCE_LIST PO_DIR XGETTEXT_OPTION...
set -euo pipefail
source_dir=$1 source_list=$2 po_dir=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$(dirname "$0")/../../po/gather_texts.sh" "$source_dir" "$source_list" "$work/texts.pot" "$@"

without_date() { grep -v '^"POT-Creation-Date: ' "$1"; }
status=0
for language in $(grep -v '^#' "$po_dir/LINGUAS"); do
    po=$po_dir/$language.po
    cp "$po" "$work/$language.po"
    msgmerge --quiet --update --backup=none --no-wrap "$work/$language.po" "$work/texts.pot"
    msgattrib --no-obsolete --no-wrap -o "$work/$language.po" "$work/$language.po"
    if ! diff -u <(without_date "$po") <(without_date "$work/$language.po") >"$work/diff"; then
        echo "$po is not what tolvane-po-update makes of it:"
        head -40 "$work/diff"
        status=1
    fi
done
exit $status
