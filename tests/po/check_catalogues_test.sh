#!/usr/bin/env bash
# The catalogue check over a small source file and catalogues that each hold one fault: it must
# pass the sound catalogue and refuse every other.
#
#   check_catalogues_test.sh CHECK_SCRIPT XGETTEXT_OPTION...
set -euo pipefail
check=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/source.cpp" <<'CPP'
const char* a = translate("Bonjour");
std::string b = translateFormat("Carte %1$s de %2$s", name, author);
CPP
cat >"$work/entry.desktop.in" <<'DESKTOP'
[Desktop Entry]
Name=Tolvane
Comment=Parcourir les cartes
DESKTOP
cat >"$work/type.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-test"><comment>Carte de test</comment></mime-type>
</mime-info>
XML
printf '%s\n' source.cpp entry.desktop.in type.xml >"$work/sources.txt"
mkdir "$work/po"
echo en >"$work/po/LINGUAS"

header='msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
'
hello='msgid "Bonjour"
msgstr "Hello"
'
# The desktop's files: the entry's comment and the type's.
desktop='msgid "Parcourir les cartes"
msgstr "Browse maps"
'
mime='msgid "Carte de test"
msgstr "Test map"
'
# name | expected (pass or fail) | the catalogue's entries after its header
cases=(
    "sound|pass|$hello$desktop$mime
msgid \"Carte %1\$s de %2\$s\"
msgstr \"Map %1\$s by %2\$s\""
    "arguments reordered|pass|$hello$desktop$mime
msgid \"Carte %1\$s de %2\$s\"
msgstr \"%2\$s's map %1\$s\""
    "a text missing|fail|msgid \"Carte %1\$s de %2\$s\"
msgstr \"Map %1\$s by %2\$s\""
    "the desktop entry's text missing|fail|$hello$mime
msgid \"Carte %1\$s de %2\$s\"
msgstr \"Map %1\$s by %2\$s\""
    "the MIME type's text missing|fail|$hello$desktop
msgid \"Carte %1\$s de %2\$s\"
msgstr \"Map %1\$s by %2\$s\""
    "an empty translation|fail|$hello$desktop$mime
msgid \"Carte %1\$s de %2\$s\"
msgstr \"\""
    "a fuzzy translation|fail|$hello$desktop$mime
#, fuzzy
msgid \"Carte %1\$s de %2\$s\"
msgstr \"Map %1\$s by %2\$s\""
    "an argument dropped|fail|$hello$desktop$mime
msgid \"Carte %1\$s de %2\$s\"
msgstr \"Map %1\$s\""
    "an argument that does not exist|fail|$hello$desktop$mime
msgid \"Carte %1\$s de %2\$s\"
msgstr \"Map %1\$s by %3\$s\""
)

failures=0
for case in "${cases[@]}"; do
    name=${case%%|*}
    rest=${case#*|}
    expected=${rest%%|*}
    printf '%s\n%s\n' "$header" "${rest#*|}" >"$work/po/en.po"
    if bash "$check" "$work" "$work/sources.txt" "$work/po" "$@" >"$work/output" 2>&1; then
        outcome=pass
    else
        outcome=fail
    fi
    if [ "$outcome" != "$expected" ]; then
        echo "FAILED: $name: the check gave $outcome, expected $expected"
        cat "$work/output"
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] && echo "every case as expected"
exit $((failures > 0))
