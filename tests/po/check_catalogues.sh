#!/usr/bin/env bash
# Fails when a text of the sources has no translation in a catalogue of PO_DIR (missing, empty or
# fuzzy), or when a translation's format arguments differ from its text's: the texts are
# gathered as the build gathers them (po/gather_texts.sh: the sources and the desktop's
# files), merged into each catalogue listed in PO_DIR/LINGUAS, and the result checked by
# msgfmt --check.
#
#   check_catalogues.sh SOURCE_DIR SOURCE_LIST PO_DIR XGETTEXT_OPTION...
set -euo pipefail
source_dir=$1 source_list=$2 po_dir=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$(dirname "$0")/../../po/gather_texts.sh" "$source_dir" "$source_list" "$work/texts.pot" "$@"

status=0
for language in $(grep -v '^#' "$po_dir/LINGUAS"); do
    po=$po_dir/$language.po
    merged=$work/$language.po
    msgmerge --quiet --no-fuzzy-matching -o "$merged" "$po" "$work/texts.pot"
    for kind in untranslated only-fuzzy; do
        texts=$(msgattrib --"$kind" --no-obsolete --no-wrap "$merged" | grep '^msgid "..*"' || true)
        if [ -n "$texts" ]; then
            echo "$po: $( [ $kind = untranslated ] && echo 'texts without a translation' ||
                echo 'fuzzy translations (not used)'):"
            echo "$texts"
            status=1
        fi
    done
    if ! msgfmt --check -o /dev/null "$merged"; then
        echo "$po: msgfmt --check refuses it (above), merged with the sources' texts"
        status=1
    fi
done
exit $status
