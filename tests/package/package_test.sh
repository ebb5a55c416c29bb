#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder, as
# `cmake --build BUILD_DIR --target package` does, and checks it without installing it: every
# file it must hold and nothing outside /usr; entries that name the programs under /usr/bin;
# control data whose dependencies name the package of every shared library the programs load,
# and that recommends Qt's translations, which the window loads;
# no maintainer scripts, the databases being updated by the triggers of the packages that own
# them; the same bytes from a second build; and lintian's verdict, pedantic, without errors or
# warnings. Exits 77 (skipped) when dpkg-deb or lintian is missing.
#
# With --kde, the KDE thumbnail plugin is checked too, in its own package, tolvane-kde, which
# depends on this version of tolvane, and which alone loads Qt 5.
#
#   package_test.sh BUILD_DIR [--kde] PROGRAM...
set -uo pipefail

build=$1
shift
kde=false
if [ "${1-}" = --kde ]; then
    kde=true
    shift
fi
programs=("$@")

for tool in dpkg-deb dpkg-shlibdeps lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (./dev installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack did not make the package" >&2
    exit 1
fi
packages=("$work"/out/*.deb)
expected_names=(tolvane)
$kde && expected_names+=(tolvane-kde)
if [ ${#packages[@]} -ne ${#expected_names[@]} ]; then
    echo "FAIL: cpack made ${#packages[@]} packages: ${packages[*]}" >&2
    exit 1
fi
deb=$(ls "$work"/out/tolvane_*.deb 2>/dev/null)
if [ ! -f "$deb" ]; then
    echo "FAIL: cpack made no tolvane package: ${packages[*]}" >&2
    exit 1
fi
echo "package: ${deb##*/}"

# The file list: every file the desktop needs, and nothing outside /usr.
dpkg-deb --contents "$deb" | awk '{ print $NF }' | sed 's|^\./|/|; s|/$||' >"$work/files"
expected=(/usr/share/applications/tolvane.desktop /usr/share/mime/packages/tolvane.xml
    /usr/share/thumbnailers/tolvane.thumbnailer /usr/share/doc/tolvane/copyright
    /usr/share/doc/tolvane/changelog.gz /usr/share/bash-completion/completions/tolvane-cli
    /usr/share/metainfo/org.example.tolvane.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/tolvane.svg
    /usr/share/icons/hicolor/scalable/mimetypes/application-x-warcraft3-map.svg)
for program in "${programs[@]}"; do
    expected+=("/usr/bin/$program" "/usr/share/man/man1/$program.1.gz")
done
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/tolvane.png"
        "/usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-warcraft3-map.png")
done
for file in "${expected[@]}"; do
    grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done
outside=$(grep -v '^/usr\(/\|$\)' "$work/files" | grep -vx '/\?')
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"

# The entries name the programs where the package puts them.
mkdir "$work/tree"
dpkg-deb --extract "$deb" "$work/tree"
grep -qx 'Exec=/usr/bin/tolvane %f' "$work/tree/usr/share/applications/tolvane.desktop" ||
    fail "the desktop entry does not run /usr/bin/tolvane"
grep -qx 'Exec=/usr/bin/tolvane-thumbnailer -s %s %i %o' \
    "$work/tree/usr/share/thumbnailers/tolvane.thumbnailer" ||
    fail "the thumbnailer entry does not run /usr/bin/tolvane-thumbnailer"

# The control data: name, version, architecture, and a dependency on the package of every
# shared library that a program loads.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tolvane ] || fail "the package is named '$(field Package)'"
version=$(sed -n 's/^project(Tolvane VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ "$(field Version)" = "$version" ] || fail "version '$(field Version)', not '$version'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "architecture '$(field Architecture)'"
depends=$(field Depends)
echo "Depends: $depends"
for program in "${programs[@]}"; do
    for library in $(objdump -p "$work/tree/usr/bin/$program" | awk '$1 == "NEEDED" { print $2 }'); do
        path=$(ldconfig -p | awk -v lib="$library" '$1 == lib { print $NF; exit }')
        owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null)
        owner=${owner%%:*}
        if [ -z "$owner" ]; then
            fail "no package owns $library, which $program loads"
        elif [[ ", $depends," != *", $owner "* && ", $depends," != *", $owner,"* ]]; then
            fail "$program loads $library of $owner, which the package does not depend on"
        fi
    done
done

# Qt's translations of its own texts (the window's standard buttons), which the window loads
# at run time, so that no library dependency brings them: their package is recommended.
if [[ " ${programs[*]} " == *" tolvane "* ]]; then
    translations=$(qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null)
    owner=$(dpkg -S "$translations/qtbase_fr.qm" 2>/dev/null)
    owner=${owner%%:*}
    recommends=$(field Recommends)
    if [ -z "$owner" ]; then
        fail "no package holds Qt's French translation in '$translations'"
    elif [[ ", $recommends, $depends," != *", $owner"[,\ ]* ]]; then
        fail "the window loads Qt's translations of $owner, which the package does not recommend"
    fi
    # The fonts with the glyphs of the Chinese and Korean texts.
    [[ ", $recommends," == *", fonts-noto-cjk,"* ]] || fail "the package does not recommend fonts-noto-cjk"
fi

# The KDE plugin's package: the plugin where Qt 5 looks for plugins and its service
# description; a dependency on this very tolvane and on the libraries the plugin loads; Qt 5
# there and nowhere else, Qt 6 everywhere else.
qt_libraries() { objdump -p "$1" | awk '$1 == "NEEDED" { print $2 }' | grep -o 'libQt[56]' | sort -u; }
for program in "${programs[@]}"; do
    [ "$(qt_libraries "$work/tree/usr/bin/$program")" != libQt5 ] ||
        fail "$program loads Qt 5"
done
if $kde; then
    kde_deb=$(ls "$work"/out/tolvane-kde_*.deb 2>/dev/null)
    mkdir "$work/kde"
    if [ -f "$kde_deb" ] && dpkg-deb --extract "$kde_deb" "$work/kde"; then
        plugins=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt5/plugins
        plugin=$work/kde$plugins/tolvanethumbnail.so
        service=$work/kde/usr/share/kservices5/tolvanethumbnail.desktop
        if [ ! -f "$plugin" ]; then
            fail "tolvane-kde has no $plugins/tolvanethumbnail.so"
        else
            [ "$(qt_libraries "$plugin")" = libQt5 ] || fail "the KDE plugin loads $(qt_libraries "$plugin")"
            nm -D --defined-only "$plugin" | grep -qw new_creator || fail "the KDE plugin has no new_creator"
        fi
        grep -qx 'MimeType=application/x-warcraft3-map;' "$service" 2>/dev/null ||
            fail "tolvane-kde's service description does not name the map type"
        grep -qx 'X-KDE-ServiceTypes=ThumbCreator' "$service" 2>/dev/null ||
            fail "tolvane-kde's service description is no ThumbCreator"
        kde_depends=$(dpkg-deb --field "$kde_deb" Depends)
        echo "tolvane-kde Depends: $kde_depends"
        [[ ", $kde_depends," == *", tolvane (= $version),"* ]] ||
            fail "tolvane-kde does not depend on tolvane (= $version)"
        [[ $kde_depends == *libkf5kiowidgets5* ]] || fail "tolvane-kde does not depend on KF5's KIO"
        [[ $(field Depends) != *libqt5* && $(field Depends) != *libkf5* ]] ||
            fail "tolvane depends on Qt 5 or KF5"
    else
        fail "no tolvane-kde package to open"
    fi
fi

# No maintainer scripts: the folders that hold the desktop's databases each have a trigger.
for package in "${packages[@]}"; do
    dpkg-deb --ctrl-tarfile "$package" | tar -t | sed 's|^\./||' | grep -E '^(pre|post)(inst|rm)$' &&
        fail "${package##*/} has maintainer scripts"
done
for folder in /usr/share/mime/packages /usr/share/applications /usr/share/icons/hicolor; do
    grep -qsE "^interest(-noawait)? $folder\$" /var/lib/dpkg/info/*.triggers ||
        echo "note: no installed package watches $folder with a trigger"
done

# The control data names a maintainer and a home page, and the changelog's entry is the
# version's, dated as the package's files are (the commit's time, not the build's).
[[ $(field Maintainer) =~ ^[^\<\>]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "maintainer '$(field Maintainer)'"
[[ $(field Homepage) == https://* ]] || fail "home page '$(field Homepage)'"
entry=$(zcat "$work/tree/usr/share/doc/tolvane/changelog.gz")
[[ $entry == "tolvane ($version) unstable; urgency=medium"* ]] || fail "the changelog's entry: $entry"
changelog_date=$(date -u -d "$(printf '%s\n' "$entry" | sed -n 's/^ -- .*>  //p')" +%s)
file_date=$(stat -c %Y "$work/tree/usr/bin/tolvane-cli")
[ "$changelog_date" = "$file_date" ] ||
    fail "the changelog is dated $changelog_date, the package's files $file_date"

# A second build of the same tree, a second later, gives the same bytes.
sleep 1
if cpack --config "$build/CPackConfig.cmake" -B "$work/again" >"$work/cpack.log" 2>&1; then
    for package in "${packages[@]}"; do
        cmp "$package" "$work/again/${package##*/}" ||
            fail "a second build gives another ${package##*/}"
    done
else
    cat "$work/cpack.log" >&2
    fail "cpack did not make the package a second time"
fi

# lintian's verdict, pedantic tags included: nothing but notes (printed for the reader).
lintian --pedantic --fail-on error,warning,pedantic --tag-display-limit 0 "${packages[@]}" \
    >"$work/lintian.log" 2>&1
verdict=$?
grep -v '^running with root privileges' "$work/lintian.log"
[ "$verdict" -eq 0 ] || fail "lintian finds errors, warnings or pedantic faults in the packages"

[ "$failures" -eq 0 ] && echo "package: every check passed"
exit $((failures > 0))
