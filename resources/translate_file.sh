#!/usr/bin/env bash
# A desktop entry or an XML file (the MIME type, the AppStream description) in every language
# with a catalogue: msgfmt adds the translation of each of the French TEMPLATE's texts from
# every catalogue that PO_DIR/LINGUAS lists, then english_untagged.awk makes the English text
# the untagged one and tags the French "fr". OUTPUT is written beside itself and renamed.
#
#   translate_file.sh desktop|xml TEMPLATE PO_DIR OUTPUT
set -euo pipefail
kind=$1 template=$2 po_dir=$3 output=$4

msgfmt --"$kind" --template="$template" -d "$po_dir" -o "$output.msgfmt"
awk -v kind="$kind" -f "$(dirname "$0")/english_untagged.awk" "$output.msgfmt" >"$output.tmp"
rm -f "$output.msgfmt"
mv "$output.tmp" "$output"
