#!/usr/bin/env bash
# Installs the build into a temporary prefix, as the README's install command does into
# ~/.local, and checks that every file lands where the desktop's standards look for it: the
# programs, the icons in every size of the hicolor theme, the desktop entry, the MIME package
# and the thumbnailer entry; then builds the MIME database from the installed package and
# checks that the desktop recognises a map by its name and by its content and opens it with
# Tolvane.
#
#   install_test.sh BUILD_DIR PROGRAM...
set -uo pipefail

build=$1
shift
programs=("$@")

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
share=$prefix/share
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
    cat "$prefix/install.log" >&2
    fail "cmake --install failed"
fi

for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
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

mime_package=$share/mime/packages/tolvane.xml
xmllint --noout "$mime_package" || fail "the MIME package is not well-formed"

entry=$share/thumbnailers/tolvane.thumbnailer
if [ -f "$entry" ]; then
    [ "$(head -n 1 "$entry")" = "[Thumbnailer Entry]" ] || fail "the thumbnailer entry's group"
    try_exec=$(sed -n 's/^TryExec=//p' "$entry")
    if [ -z "$try_exec" ] || [ ! -x "$prefix/bin/$try_exec" ]; then
        fail "the thumbnailer entry's TryExec ($try_exec) is not an installed program"
    fi
    grep -qx 'Exec=tolvane-thumbnailer -s %s %i %o' "$entry" || fail "the thumbnailer's Exec"
    grep -qx 'MimeType=application/x-warcraft3-map;' "$entry" || fail "the thumbnailer's MimeType"
else
    fail "share/thumbnailers/tolvane.thumbnailer is missing"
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
type=$(content_type "$samples/notes-sans-extension")
[ "$type" != application/x-warcraft3-map ] || fail "a text file is seen as a map"
grep -q 'Carte Warcraft III' "$share/mime/application/x-warcraft3-map.xml" ||
    fail "the database has no description of the type"

# "Open with": the desktop entry opens the type, and GLib, with the installed programs on the
# PATH as the README asks, takes it as the type's default application.
grep -qx 'Exec=tolvane %f' "$desktop" || fail "the desktop entry does not pass the file"
if update-desktop-database "$share/applications" &&
    grep -qx 'application/x-warcraft3-map=tolvane.desktop;' "$share/applications/mimeinfo.cache"; then
    default=$(PATH=$prefix/bin:$PATH XDG_DATA_DIRS=$share XDG_DATA_HOME=$samples/none \
        XDG_CONFIG_HOME=$samples/none XDG_CONFIG_DIRS=$samples/none GIO_USE_VFS=local \
        gio mime application/x-warcraft3-map | head -n 1)
    [[ $default == *": tolvane.desktop" ]] || fail "the type's default application: '$default'"
else
    fail "the desktop database does not give the map type to tolvane.desktop"
fi

[ "$failures" -eq 0 ] && echo "installed layout: every file in place"
exit $((failures > 0))
