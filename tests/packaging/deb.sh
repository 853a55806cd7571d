#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a temporary folder (nothing is installed on
# this machine), runs rpt2html from it, and checks that every file is where a desktop
# looks for it and that the dependencies were derived.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTALVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

fail=0
check() { if "$@"; then echo "ok   $*"; else echo "FAIL $*"; fail=1; fi; }

"$root/usr/bin/rpt2html" --version | grep -q '^rpt2html ' && echo "ok   rpt2html --version runs from the package"
id=net.corvane.TalvoraToHtml
for f in usr/bin/talvora2html usr/bin/rpt2html \
    usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/mime/packages/$id.xml usr/share/icons/hicolor/scalable/apps/$id.svg \
    usr/share/icons/hicolor/16x16/apps/$id.png usr/share/icons/hicolor/32x32/apps/$id.png \
    usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png \
    usr/share/man/man1/talvora2html.1 usr/share/man/man1/rpt2html.1; do
    check test -f "$root/$f"
done
check grep -q "^Icon=$id\$" "$root/usr/share/applications/$id.desktop"
check grep -q "^Exec=talvora2html %f\$" "$root/usr/share/applications/$id.desktop"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
    check grep -q "$lib" <<<"$depends"
done
[ $fail -eq 0 ] && echo "package checks passed: $(basename "$deb")"
exit $fail
