#!/usr/bin/env bash
# Gathers every text to translate into one template: the sources' translation calls, and the
# texts of the desktop's files that the build translates from the catalogues (a desktop entry's
# GenericName, Comment and Keywords; the translatable elements of an XML file, as the ITS rules
# that gettext holds for its kind say: the MIME type's comment, the AppStream description).
#
#   gather_texts.sh SOURCE_DIR SOURCE_LIST OUTPUT XGETTEXT_OPTION...
#
# SOURCE_LIST names files relative to SOURCE_DIR, one a line: "*.desktop.in" a desktop entry,
# "*.xml" or "*.xml.in" an XML file, anything else a C++ source read with XGETTEXT_OPTION...
set -euo pipefail
source_dir=$1 source_list=$2 output=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

: >"$work/code" && : >"$work/desktop" && : >"$work/xml"
while IFS= read -r file; do
    case $file in
    '') ;;
    *.desktop.in) echo "$file" >>"$work/desktop" ;;
    *.xml | *.xml.in) echo "$file" >>"$work/xml" ;;
    *) echo "$file" >>"$work/code" ;;
    esac
done <"$source_list"

cd "$source_dir"
xgettext "$@" --force-po -f "$work/code" -o "$work/texts.pot"
common=(--join-existing --add-location=file --no-wrap --from-code=UTF-8 -o "$work/texts.pot")
if [ -s "$work/desktop" ]; then
    xgettext "${common[@]}" --language=Desktop --keyword --keyword=GenericName \
        --keyword=Comment --keyword=Keywords -f "$work/desktop"
fi
if [ -s "$work/xml" ]; then
    xgettext "${common[@]}" -f "$work/xml"
fi
# Without the time it was made, the template is the same from one run to the next, and so are
# the catalogues the update merges it into.
grep -v '^"POT-Creation-Date: ' "$work/texts.pot" >"$output"
