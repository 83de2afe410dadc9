#!/usr/bin/env bash
# Packs the Debian package from a built build folder and checks it as a system takes it:
#   tests/package/check-package.sh [build folder, default build]
# Its control fields and file list, lintian (no error), desktop-file-validate, appstreamcli
# validate --no-net, the MIME type as update-mime-database reads it, the icons' sizes, and
# the programs and the bash completions run from the package unpacked into a scratch root.
# As root with CI set (or VELMIRA_PACKAGE_INSTALL=1) it also installs the package with dpkg
# and removes it again, unless a velmira-mixer is installed already.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=$(cd "${1:-build}" && pwd)

fail() {
    echo "check-package: $*" >&2
    exit 1
}

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
package=$(sed -n 's/^set(CPACK_PACKAGE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] && [ -n "$package" ] || fail "no CPack configuration in $build"
deb="$build/${package}_${version}_$(dpkg --print-architecture).deb"

echo "==> Packing $deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || fail "cpack wrote no $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "==> Control fields"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)', not sound"
depends=$(field Depends)
# dpkg-shlibdeps found the libraries the programs link.
for library in libqt6widgets6 libqt6multimedia6 libavcodec libavformat libswresample libflac \
    libebur128 libcairo2 libc6; do
    grep -q "\b$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(field Description | wc -l)" -gt 3 ] || fail "the description has no long text"

echo "==> File list"
expected="$scratch/expected"
{
    printf '%s\n' ./usr/bin/velmira ./usr/bin/velmira-check ./usr/bin/velmira-render \
        ./usr/share/applications/io.github.velmira.Mixer.desktop \
        ./usr/share/bash-completion/completions/velmira-check \
        ./usr/share/bash-completion/completions/velmira-render \
        "./usr/share/doc/$package/changelog.gz" "./usr/share/doc/$package/copyright" \
        ./usr/share/man/man1/velmira.1.gz ./usr/share/man/man1/velmira-check.1.gz \
        ./usr/share/man/man1/velmira-render.1.gz \
        ./usr/share/metainfo/io.github.velmira.Mixer.metainfo.xml \
        ./usr/share/mime/packages/velmira.xml \
        "./usr/share/velmira/Velmira Mixer - User's Guide.pdf"
    for size in 16 32 48 64 128 256; do
        echo "./usr/share/icons/hicolor/${size}x${size}/apps/velmira.png"
        echo "./usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-velmira-mix.png"
    done
} | LC_ALL=C sort >"$expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort >"$scratch/listed"
diff -u "$expected" "$scratch/listed" || fail "the package's files are not the ones expected"
dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$2 != "root/root" { bad = 1; print } END { exit bad }' ||
    fail "files not owned by root"

echo "==> lintian"
# Warnings are shown; an error fails. (As root it says that root is not recommended.)
tags=$(lintian --fail-on error "$deb" 2>&1) || { echo "$tags"; fail "lintian found errors"; }
grep -v "^running with root privileges" <<<"$tags" || true

root="$scratch/root"
dpkg -x "$deb" "$root"
share="$root/usr/share"

echo "==> desktop-file-validate, appstreamcli validate"
desktop-file-validate "$share/applications/io.github.velmira.Mixer.desktop"
metainfo="$share/metainfo/io.github.velmira.Mixer.metainfo.xml"
appstreamcli validate --no-net "$metainfo"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
# Its screenshots are the ones kept in docs/screens.
images=$(sed -n 's|.*<image>.*/\([^/]*\)</image>.*|\1|p' "$metainfo")
[ -n "$images" ] || fail "the metainfo shows no screenshot"
for image in $images; do
    [ -f "docs/screens/$image" ] || fail "screenshot $image is not in docs/screens"
done

echo "==> The mix file's type"
# It notes that the scratch root is not on the data path: only a failure is shown.
mime_output=$(update-mime-database "$share/mime" 2>&1) || fail "update-mime-database: $mime_output"
grep -qx 'application/x-velmira-mix:\*\.velmira' <(cut -d: -f2- "$share/mime/globs2") ||
    fail "update-mime-database made no glob for *.velmira"
grep -q 'velmira-mix' "$share/mime/magic" || fail "update-mime-database made no magic"
[ -f "$share/mime/application/x-velmira-mix.xml" ] || fail "no application/x-velmira-mix"

echo "==> Icon sizes"
# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
for icon in "$share"/icons/hicolor/*/*/*.png; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    [ "$(png_size "$icon")" = "$folder" ] || fail "$icon is $(png_size "$icon"), not $folder"
done

echo "==> The programs and the completion from the unpacked package"
[ "$("$root/usr/bin/velmira-render" --version)" = "velmira-render $version" ] ||
    fail "velmira-render --version: $("$root/usr/bin/velmira-render" --version)"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/velmira" --version)" = "velmira $version" ] ||
    fail "velmira --version: $("$root/usr/bin/velmira" --version)"
presets=$(bash -c 'source "$1" && COMP_WORDS=(velmira-render --preset "") COMP_CWORD=2 &&
                   _velmira_render && printf "%s\n" "${COMPREPLY[@]}"' _ \
          "$share/bash-completion/completions/velmira-render")
grep -qx Sleep <<<"$presets" || fail "the completion offers no preset: $presets"
[ "$("$root/usr/bin/velmira-check" --version)" = "velmira-check $version" ] ||
    fail "velmira-check --version: $("$root/usr/bin/velmira-check" --version)"
options=$(bash -c 'source "$1" && COMP_WORDS=(velmira-check --ag) COMP_CWORD=1 &&
                   _velmira_check && printf "%s\n" "${COMPREPLY[@]}"' _ \
          "$share/bash-completion/completions/velmira-check")
grep -qx -- --against <<<"$options" || fail "the completion offers no --against: $options"

if [ "$(id -u)" -eq 0 ] && { [ -n "${CI:-}" ] || [ "${VELMIRA_PACKAGE_INSTALL:-}" = 1 ]; }; then
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q installed; then
        echo "==> $package is installed already: not installing the package"
    else
        echo "==> dpkg -i, then dpkg --purge"
        trap 'dpkg --purge "$package" >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
        dpkg -i "$deb" >/dev/null
        [ "$(/usr/bin/velmira-render --version)" = "velmira-render $version" ] ||
            fail "the installed velmira-render does not run"
        [ -f /usr/share/mime/application/x-velmira-mix.xml ] ||
            fail "installing did not register application/x-velmira-mix"
        dpkg --purge "$package" >/dev/null
        [ ! -e /usr/bin/velmira-render ] || fail "dpkg --purge left /usr/bin/velmira-render"
        [ ! -e /usr/share/mime/application/x-velmira-mix.xml ] ||
            fail "dpkg --purge left application/x-velmira-mix registered"
    fi
fi
echo "==> The package $deb passed its checks."
