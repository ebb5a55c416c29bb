#!/usr/bin/env bash
# Installs the build into a temporary prefix, as the README's install command does into
# ~/.local, and checks that every file lands where the desktop's standards look for it: the
# programs, the icons in every size of the hicolor theme, the desktop entry, the MIME package,
# the thumbnailer entry, the manual pages, the bash completion of tolvane-cli and the AppStream
# description; then builds the MIME database from the installed package and
# checks that the desktop recognises a map by its name and by its content, shows it with
# Tolvane's icon and opens it with Tolvane. A second install, into a prefix with a space,
# checks that the entries name the programs where that install put them, and that they are
# found without the install's bin folder on the PATH.
#
#   install_test.sh BUILD_DIR PROGRAM...
set -uo pipefail

build=$1
shift
programs=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/first
share=$prefix/share
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# install_into PREFIX
install_into() {
    if ! cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1; then
        cat "$work/install.log" >&2
        fail "cmake --install --prefix '$1' failed"
    fi
}
install_into "$prefix"

for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
done

# The translations, where the programs look for them from their own folder. The desktop entry
# and the map type's description speak French and every language with a catalogue but English,
# their untagged language.
[ -f "$share/locale/en/LC_MESSAGES/tolvane.mo" ] || fail "share/locale/en/LC_MESSAGES/tolvane.mo is missing"
described_languages=(fr)
for catalogue in "$share"/locale/*/LC_MESSAGES/tolvane.mo; do
    language=${catalogue#"$share/locale/"}
    language=${language%%/*}
    [ "$language" = en ] || described_languages+=("$language")
done

# Width x height of a PNG file, from its IHDR chunk.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

hicolor=$share/icons/hicolor
for size in 16 22 24 32 48 64 128 256; do
    for icon in apps/tolvane mimetypes/application-x-warcraft3-map; do
        file=$hicolor/${size}x${size}/$icon.png
        if [ ! -f "$file" ]; then
            fail "${file#"$prefix"/} is missing"
        elif [ "$(png_size "$file")" != "${size}x${size}" ]; then
            fail "${file#"$prefix"/} is $(png_size "$file") pixels"
        fi
    done
done
for icon in apps/tolvane mimetypes/application-x-warcraft3-map; do
    xmllint --noout "$hicolor/scalable/$icon.svg" || fail "scalable/$icon.svg is not well-formed"
done

desktop=$share/applications/tolvane.desktop
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
# English is the untagged language, French a tagged one.
grep -qx 'GenericName=Map browser' "$desktop" || fail "the desktop entry's GenericName is not English"
! grep -q '^[A-Za-z]*\[en\]=' "$desktop" || fail "the desktop entry has a key tagged [en]"
for language in "${described_languages[@]}"; do
    for key in GenericName Comment Keywords; do
        grep -q "^$key\[$language\]=" "$desktop" || fail "the desktop entry has no $key[$language]"
    done
done

mime_package=$share/mime/packages/tolvane.xml
xmllint --noout "$mime_package" || fail "the MIME package is not well-formed"

entry=$share/thumbnailers/tolvane.thumbnailer
if [ -f "$entry" ]; then
    [ "$(head -n 1 "$entry")" = "[Thumbnailer Entry]" ] || fail "the thumbnailer entry's group"
    grep -qx 'MimeType=application/x-warcraft3-map;' "$entry" || fail "the thumbnailer's MimeType"
else
    fail "share/thumbnailers/tolvane.thumbnailer is missing"
fi

# The manual pages: one per program, which man finds from the install's bin folder on the
# PATH and renders without a complaint; tolvane-cli's gives every command with its options.
for program in "${programs[@]}"; do
    page=$(env -u MANPATH PATH="$prefix/bin:/usr/bin:/bin" man -w "$program" 2>&1)
    if [ "$page" != "$share/man/man1/$program.1.gz" ]; then
        fail "man finds '$page' for $program"
        continue
    fi
    complaints=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$complaints" ] || fail "man complains of $program's page: $complaints"
done
cli_page=$(MANWIDTH=200 man -l "$share/man/man1/tolvane-cli.1.gz" 2>/dev/null)
for text in "tolvane-cli roots add" "tolvane-cli roots remove" "tolvane-cli find [OPTIONS] [TEXT...]" \
    "--min-rating NUMBER:from 1 to 5" "--field TEXT:{title,author,description,players,comment}" \
    "Exit codes: 0 done"; do
    grep -qF -- "$text" <<<"$cli_page" || fail "tolvane-cli's manual page lacks '$text'"
done
# The window's, from its help and what the help does not say (its files).
if [[ " ${programs[*]} " == *" tolvane "* ]]; then
    window_page=$(MANWIDTH=200 man -l "$share/man/man1/tolvane.1.gz" 2>/dev/null)
    for text in "tolvane [OPTIONS] [PATH...]" "--settings TEXT" "Exit codes: 0 done, 2 usage." \
        "FILES" "catalogue.sqlite" "tolvane-cli(1), tolvane-thumbnailer(1)"; do
        grep -qF -- "$text" <<<"$window_page" || fail "tolvane's manual page lacks '$text'"
    done
fi

# The bash completion of tolvane-cli, where bash-completion looks for it, as a shell offers it.
completion=$share/bash-completion/completions/tolvane-cli
if [ ! -f "$completion" ]; then
    fail "share/bash-completion/completions/tolvane-cli is missing"
elif [ -f /usr/share/bash-completion/bash_completion ]; then
    mkdir -p "$work/complete"
    touch "$work/complete/Arena.w3x" "$work/complete/Aube.w3m"
    # completions LINE...: what the shell offers at the end of each LINE, sorted, on one line.
    completions() {
        (cd "$work/complete" && bash -c '
            source /usr/share/bash-completion/bash_completion
            source "$0"
            for line in "$@"; do
                COMP_LINE=$line COMP_POINT=${#line}
                read -ra COMP_WORDS <<<"$line"
                [[ $line == *" " ]] && COMP_WORDS+=("")
                COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
                COMPREPLY=()
                _tolvane_cli
                ((${#COMPREPLY[@]})) && printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
                echo
            done' "$completion" "$@")
    }
    cases=("tolvane-cli ro|roots "
        "tolvane-cli roots |add remove "
        "tolvane-cli --db x.sqlite roots r|remove "
        "tolvane-cli search --field a|author "
        "tolvane-cli find --min|--min-rating "
        "tolvane-cli info A|Arena.w3x Aube.w3m "
        "tolvane-cli tag --db A|Arena.w3x Aube.w3m "
        "tolvane-cli dupes |")
    lines=()
    for case in "${cases[@]}"; do lines+=("${case%%|*}"); done
    mapfile -t offered < <(completions "${lines[@]}")
    for index in "${!cases[@]}"; do
        expected=${cases[index]#*|}
        [ "${offered[index]-}" = "$expected" ] ||
            fail "completing '${lines[index]}' offers '${offered[index]-}', not '$expected'"
    done
else
    echo "note: bash-completion is not installed, the completion is not tried"
fi

# The AppStream description: valid, naming the desktop entry and the map type.
metainfo=$share/metainfo/org.example.tolvane.metainfo.xml
if [ ! -f "$metainfo" ]; then
    fail "share/metainfo/org.example.tolvane.metainfo.xml is missing"
else
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
            { cat "$work/appstream.log" >&2; fail "appstreamcli refuses the AppStream description"; }
    fi
    grep -q '<launchable type="desktop-id">tolvane.desktop</launchable>' "$metainfo" ||
        fail "the AppStream description does not name tolvane.desktop"
    grep -q '<mediatype>application/x-warcraft3-map</mediatype>' "$metainfo" ||
        fail "the AppStream description does not name the map type"
    grep -q '<summary>Browse Warcraft III maps: ' "$metainfo" ||
        fail "the AppStream description's summary is not English"
    for language in "${described_languages[@]}"; do
        for element in summary p; do
            grep -q "<$element xml:lang=\"$language\">..*</$element>" "$metainfo" ||
                fail "the AppStream description has no <$element> in '$language'"
        done
    done
fi

# The KDE thumbnail plugin, where the build made it: where Qt 5 looks below the prefix, with its
# service description where KDE looks for services.
if [ -f "$build/thumbnailer/kde/tolvanethumbnail.so" ]; then
    [ -f "$prefix/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)/qt5/plugins/tolvanethumbnail.so" ] ||
        fail "the KDE plugin is not under lib/<triplet>/qt5/plugins"
    grep -qx 'X-KDE-Library=tolvanethumbnail' "$share/kservices5/tolvanethumbnail.desktop" ||
        fail "share/kservices5/tolvanethumbnail.desktop does not name the plugin"
fi

# The MIME database of the installed package alone, and the desktop's own content-type guess
# over it: by name (either case), and by the "HM3W" header when the name says nothing.
if ! XDG_DATA_DIRS=$share update-mime-database "$share/mime" 2>"$prefix/mime.log" ||
    [ -s "$prefix/mime.log" ]; then
    cat "$prefix/mime.log" >&2
    fail "update-mime-database refused the package"
fi
samples=$prefix/samples
mkdir "$samples"
printf 'HM3W\0\0\0\0Carte\0' >"$samples/(2)Plaine.w3m"
printf 'HM3W\0\0\0\0Carte\0' >"$samples/DEFENSE.W3X"
printf 'HM3W\0\0\0\0Carte\0' >"$samples/carte-sans-extension"
printf 'ceci est un texte' >"$samples/notes-sans-extension"
content_type() {
    XDG_DATA_DIRS=$share XDG_DATA_HOME=$samples/none GIO_USE_VFS=local \
        gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
for map in "(2)Plaine.w3m" DEFENSE.W3X carte-sans-extension; do
    type=$(content_type "$samples/$map")
    [ "$type" = application/x-warcraft3-map ] || fail "$map is seen as '$type'"
done

# The icon names GLib offers for a map, which file managers look up in their theme: every one
# must be Tolvane's own, in hicolor. A generic name among them (application-x-generic) would
# be found first in the desktop's theme, and the map shown with that.
icons=$(XDG_DATA_DIRS=$share XDG_DATA_HOME=$samples/none GIO_USE_VFS=local \
    gio info -a standard::icon "$samples/DEFENSE.W3X" | sed -n 's/^ *standard::icon: //p')
[ -n "$icons" ] || fail "GLib offers no icon for a map"
for icon in ${icons//,/ }; do
    [[ $icon == *-symbolic ]] && continue
    [ -f "$hicolor/48x48/mimetypes/$icon.png" ] || fail "a map is offered the icon '$icon'"
done
type=$(content_type "$samples/notes-sans-extension")
[ "$type" != application/x-warcraft3-map ] || fail "a text file is seen as a map"
type_file=$share/mime/application/x-warcraft3-map.xml
grep -q '<comment>Warcraft III map</comment>' "$type_file" ||
    fail "the database has no description of the type"
grep -q '<comment xml:lang="fr">Carte Warcraft III</comment>' "$type_file" ||
    fail "the database has no French description of the type"
for language in "${described_languages[@]}"; do
    grep -q "<comment xml:lang=\"$language\">..*</comment>" "$type_file" ||
        fail "the database has no description of the type in '$language'"
done

# "Open with" and thumbnails, for an install at PREFIX: the entries name the installed programs
# by their absolute path; with a PATH that lacks the install's bin folder, GLib (which drops an
# entry whose program it cannot find) still takes Tolvane as the map type's default
# application, and the thumbnailer's Exec line, as a file manager fills it in, runs.
#
# check_entries PREFIX
check_entries() {
    local prefix=$1 share=$1/share
    local desktop=$share/applications/tolvane.desktop
    local entry=$share/thumbnailers/tolvane.thumbnailer
    local bin=$prefix/bin
    [ "$(sed -n 's/^TryExec=//p' "$desktop")" = "$bin/tolvane" ] ||
        fail "the desktop entry's TryExec does not name $bin/tolvane"
    [ "$(sed -n 's/^TryExec=//p' "$entry")" = "$bin/tolvane-thumbnailer" ] ||
        fail "the thumbnailer entry's TryExec does not name $bin/tolvane-thumbnailer"
    [[ $(sed -n 's/^Exec=//p' "$desktop") == *" %f" ]] || fail "the desktop entry does not pass the file"
    desktop-file-validate "$desktop" >/dev/null ||
        fail "the desktop entry installed in '$prefix' does not validate"

    if update-desktop-database "$share/applications" &&
        grep -qx 'application/x-warcraft3-map=tolvane.desktop;' \
            "$share/applications/mimeinfo.cache"; then
        local default
        default=$(env PATH=/usr/bin:/bin XDG_DATA_DIRS="$share" XDG_DATA_HOME="$samples/none" \
            XDG_CONFIG_HOME="$samples/none" XDG_CONFIG_DIRS="$samples/none" GIO_USE_VFS=local \
            gio mime application/x-warcraft3-map | head -n 1)
        [[ $default == *": tolvane.desktop" ]] ||
            fail "the type's default application, installed in '$prefix': '$default'"
    else
        fail "the desktop database does not give the map type to tolvane.desktop"
    fi

    # The Exec line as a file manager runs it: the value's escapes undone, the fields filled
    # in; the entry's quoting is the shell's for the characters it quotes. A file that is no
    # map gives no thumbnail (1); a program that is not found gives 127.
    local command
    command=$(sed -n 's/^Exec=//p' "$entry")
    command=${command//\\\\/\\}
    command=${command//%s/128}
    command=${command//%i/\"\$INPUT\"}
    command=${command//%o/\"\$OUTPUT\"}
    env -i PATH=/usr/bin:/bin INPUT="$samples/notes-sans-extension" \
        OUTPUT="$samples/thumbnail.png" sh -c "$command" 2>/dev/null
    local code=$?
    [ "$code" -eq 1 ] || fail "the thumbnailer's Exec, installed in '$prefix', exits with $code"
}
check_entries "$prefix"
second="$work/second prefix"
install_into "$second"
check_entries "$second"

[ "$failures" -eq 0 ] && echo "installed layout: every file in place"
exit $((failures > 0))
