#!/usr/bin/env bash
# Installs the build into an empty prefix and checks what a desktop and a user find there:
# every file in its place and nothing else, icons of the size their folder names, the desktop
# entry, metadata and manual pages accepted by their validators (each when installed), the
# thumbnailer entry with its keys and the command it names run as a file manager runs it, the
# Debian files naming the one contact address, the installed corvana-info running on its own,
# and the Debian package built from the same tree without a complaint from lintian.
# Usage: check_install.sh BUILD_DIR VERSION CONTACT
set -euo pipefail
build=$1
version=$2
contact=$3
id=org.corvana.Corvana

prefix=$(mktemp -d)
packages=$(mktemp -d)
trap 'rm -rf "$prefix" "$packages"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
skip() {
    echo "not checked: $*"
}

cmake --install "$build" --prefix "$prefix" >/dev/null

sizes=(16 24 32 48 64 128 256)
expected=(
    bin/corvana bin/corvana-info bin/corvana-thumbnailer libexec/corvana/corvana-reader
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    share/thumbnailers/corvana.thumbnailer
    share/man/man1/corvana.1.gz share/man/man1/corvana-info.1.gz
    share/man/man1/corvana-thumbnailer.1.gz
    share/doc/corvana/copyright share/doc/corvana/changelog.gz
)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [ "$installed" != "$wanted" ]; then
    fail "the installed tree differs from the expected one:"
    diff <(echo "$wanted") <(echo "$installed") >&2 || true
fi
for program in bin/corvana bin/corvana-info bin/corvana-thumbnailer libexec/corvana/corvana-reader; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done

# A PNG holds its width and height as big-endian words at bytes 16 to 23.
for size in "${sizes[@]}"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$icon" ] || continue
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$icon")
    width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
    height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
    [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] ||
        fail "the ${size}x${size} icon is ${width}x${height}"
done

desktop="$prefix/share/applications/$id.desktop"
for line in "Exec=corvana" "Icon=$id" "Categories=Graphics;3DGraphics;Viewer;"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
if command -v desktop-file-validate >/dev/null; then
    # It reports warnings on standard output and still exits 0.
    report=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$report" ] ||
        fail "desktop-file-validate: $report"
else
    skip "desktop entry (no desktop-file-validate)"
fi

# The thumbnailer entry: one group, each key once, nothing else; every MIME type one the
# system's database knows, and every type it gives .stl, .3mf and .obj files among them, when
# it is installed; and the command run as a file manager runs it, with no display, on a
# triangle.
thumbnailer="$prefix/share/thumbnailers/corvana.thumbnailer"
if [ -f "$thumbnailer" ]; then
    [ "$(head -n 1 "$thumbnailer")" = "[Thumbnailer Entry]" ] ||
        fail "the thumbnailer entry does not start with its group"
    for key in TryExec Exec MimeType; do
        [ "$(grep -c "^$key=" "$thumbnailer")" -eq 1 ] || fail "the thumbnailer entry lacks $key once"
    done
    stray=$(grep -vE '^(\[Thumbnailer Entry\]|(TryExec|Exec|MimeType)=.*|#.*|)$' "$thumbnailer" || true)
    [ -z "$stray" ] || fail "the thumbnailer entry has stray lines: $stray"
    grep -qxF "TryExec=corvana-thumbnailer" "$thumbnailer" || fail "the thumbnailer's TryExec"
    exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
    [ "$exec_line" = "corvana-thumbnailer -s %s %i %o" ] || fail "the thumbnailer's Exec: $exec_line"
    types=$(sed -n 's/^MimeType=//p' "$thumbnailer")
    case $types in
    *';') ;;
    *) fail "the thumbnailer's MimeType does not end with a semicolon" ;;
    esac
    for type in model/stl model/3mf model/obj; do
        grep -qF ";$type;" <<<";$types" || fail "the thumbnailer's MimeType lacks $type"
    done
    mime=/usr/share/mime
    if [ -f "$mime/types" ] && [ -f "$mime/aliases" ] && [ -f "$mime/globs2" ]; then
        for type in ${types//;/ }; do
            grep -qxF "$type" "$mime/types" || grep -q "^$type " "$mime/aliases" ||
                fail "the MIME database does not know $type"
        done
        # A file manager asks for the type the database gives the file's name; where two
        # types claim an extension (Debian 12 gives *.obj to TGIF drawings as well), either.
        for extension in stl 3mf obj; do
            claims=$(awk -F: -v glob="*.$extension" '$3 == glob { print $2 }' "$mime/globs2")
            [ -n "$claims" ] || fail "the MIME database gives no type to *.$extension"
            for type in $claims; do
                grep -qF ";$type;" <<<";$types" ||
                    fail "the thumbnailer's MimeType lacks $type, the type of *.$extension"
            done
        done
    else
        skip "the thumbnailer's MIME types (no shared MIME database)"
    fi
    perl -e 'binmode STDOUT; print pack("a80 V", "triangle", 1),
        pack("f<12 v", 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0)' >"$prefix/thumb.stl"
    command=${exec_line//%s/128}
    command=${command//%i/$prefix/thumb.stl}
    command=${command//%o/$prefix/thumb.png}
    # The words of the line, as a file manager splits it.
    read -r -a words <<<"$command"
    if ! env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS PATH="$prefix/bin:/usr/bin:/bin" \
        "${words[@]}"; then
        fail "the thumbnailer's command failed: $command"
    elif [ "$(head -c 8 "$prefix/thumb.png" | od -An -tx1 | tr -d ' ')" != 89504e470d0a1a0a ]; then
        fail "the thumbnailer's command wrote no PNG"
    else
        read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$prefix/thumb.png")
        width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
        height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
        [ "$width" -eq 128 ] || [ "$height" -eq 128 ] ||
            fail "the thumbnail is ${width}x${height}, not 128 on its longer side"
    fi
    rm -f "$prefix/thumb.stl" "$prefix/thumb.png"
fi

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metadata lacks release $version"
if command -v appstreamcli >/dev/null; then
    report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli: $report"
else
    skip "metadata (no appstreamcli)"
fi

for page in corvana corvana-info corvana-thumbnailer; do
    file="$prefix/share/man/man1/$page.1.gz"
    [ -f "$file" ] || continue
    zgrep -qF "Corvana $version" "$file" || fail "$page.1 does not name version $version"
    zgrep -qF "$contact" "$file" || fail "$page.1 does not name $contact"
    if command -v lexgrog >/dev/null; then
        lexgrog "$file" >/dev/null 2>&1 || fail "lexgrog cannot read $page.1"
    else
        skip "$page.1 with lexgrog (not installed)"
    fi
    if command -v man >/dev/null; then
        report=$(MANWIDTH=80 man -l "$file" 2>&1 >/dev/null) && [ -z "$report" ] ||
            fail "man -l $page.1: $report"
    else
        skip "$page.1 with man (not installed)"
    fi
done

doc="$prefix/share/doc/corvana"
# A release without its changelog entry would ship the last one's.
[ "$(zcat "$doc/changelog.gz" | head -n 1)" = "corvana ($version) unstable; urgency=medium" ] ||
    fail "the changelog does not start with version $version"
zgrep -qF " -- The Corvana developers <$contact>  " "$doc/changelog.gz" ||
    fail "the changelog's entry is not signed with $contact"
grep -qxF "Upstream-Contact: The Corvana developers <$contact>" "$doc/copyright" ||
    fail "the copyright file does not name $contact"

info="$prefix/bin/corvana-info"
if [ -x "$info" ]; then
    [ "$("$info" --version)" = "corvana-info $version" ] || fail "corvana-info --version"
    # One triangle in binary STL.
    model="$prefix/triangle.stl"
    perl -e 'binmode STDOUT; print pack("a80 V", "triangle", 1),
        pack("f<12 v", 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0)' >"$model"
    output=$("$info" "$model") || fail "the installed corvana-info fails on a triangle"
    case $output in
    *'"triangles":1'*'"maximum":[1,1,0]'* | *'"maximum":[1,1,0]'*'"triangles":1'*) ;;
    *) fail "the installed corvana-info printed: $output" ;;
    esac
    # The same triangle as OFF, read by the installed corvana-reader.
    printf 'OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n' >"$prefix/triangle.off"
    output=$("$info" "$prefix/triangle.off") ||
        fail "the installed corvana-info fails on a triangle in OFF"
    case $output in
    *'"kind":"off"'*'"maximum":[1,1,0]'*'"triangles":1'*) ;;
    *) fail "the installed corvana-info printed for OFF: $output" ;;
    esac
fi

# Only errors and warnings fail; the info tags the build flags cause are left to the report.
if ! command -v lintian >/dev/null; then
    skip "the Debian package with lintian (not installed)"
elif ! command -v dpkg-shlibdeps >/dev/null; then
    skip "the Debian package (no dpkg-shlibdeps to build it)"
elif ! cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$packages/cpack.log" 2>&1; then
    fail "cpack could not build the package: $(tail -n 5 "$packages/cpack.log")"
else
    deb=$(echo "$packages"/corvana_*.deb)
    control=$(dpkg-deb --field "$deb" Maintainer)
    [ "$control" = "The Corvana developers <$contact>" ] || fail "the package's maintainer is $control"
    report=$(lintian --display-info "$deb" 2>&1) || true
    echo "$report"
    if grep -qE '^[EW]: ' <<<"$report"; then
        fail "lintian reports errors or warnings"
    fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed tree checked"
