#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, unpacks it into a temporary folder
# (nothing is installed on this machine), runs both programs from it, and checks that
# every file is where a desktop looks for it, that the dependencies were derived, and
# that installing it takes no other program's file types.
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(packaging/build-deb.sh)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

fail=0
check() { if "$@"; then echo "ok   $*"; else echo "FAIL $*"; fail=1; fi; }

# Errors and warnings fail; what lintian only suggests is shown.
as_root=()
[ "$(id -u)" -eq 0 ] && as_root=(--allow-root)
if lintian "${as_root[@]}" --fail-on error,warning --display-info "$deb"; then
    echo "ok   lintian: no errors or warnings"
else
    echo "FAIL lintian"
    fail=1
fi

check "$root/usr/bin/rpt2html" --version
QT_QPA_PLATFORM=offscreen check "$root/usr/bin/talvora2html" --version
id=net.corvane.TalvoraToHtml
doc=usr/share/doc/talvora2html
for f in usr/bin/talvora2html usr/bin/rpt2html \
    usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/mime/packages/$id.xml usr/share/icons/hicolor/scalable/apps/$id.svg \
    usr/share/icons/hicolor/16x16/apps/$id.png usr/share/icons/hicolor/32x32/apps/$id.png \
    usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png \
    usr/share/man/man1/talvora2html.1.gz usr/share/man/man1/rpt2html.1.gz \
    usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/rpt2html/rpt2html-publish.so $doc/copyright $doc/changelog.gz; do
    check test -f "$root/$f"
done
# The manual page as built, its options written in from the program's option table.
check grep -qx ' *--netrc-file FILE' <<<"$(MANWIDTH=80 man -l "$root/usr/share/man/man1/rpt2html.1.gz" 2>/dev/null)"
# Stripped, and built with Debian's hardening: bound at load time, fortified calls.
for binary in talvora2html rpt2html; do
    check grep -q ', stripped$' <<<"$(file -L "$root/usr/bin/$binary")"
    check grep -q 'BIND_NOW' <<<"$(readelf -d "$root/usr/bin/$binary")"
    check grep -q '_chk@' <<<"$(nm -D "$root/usr/bin/$binary")"
done
entry="$root/usr/share/applications/$id.desktop"
check grep -q "^Icon=$id\$" "$entry"
check grep -q "^Exec=talvora2html %f\$" "$entry"
check grep -qx "Categories=Office;" "$entry"
check grep -qx "StartupWMClass=Talvora rpt files to HTML" "$entry"
# The program opens race reports only: it must not become the default for other text.
check grep -qx "MimeType=text/x-talvora-report;" "$entry"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libssh-4; do
    check grep -q "$lib" <<<"$depends"
done
module="$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/rpt2html/rpt2html-publish.so"
check grep -q ', stripped$' <<<"$(file -L "$module")"
check grep -q 'BIND_NOW' <<<"$(readelf -d "$module")"
# Publishing's module is found where the package put it.
mkdir -p "$root/www"
printf 'RESULTS\r\n' >"$root/week.rpt"
check "$root/usr/bin/rpt2html" -q -d "$root" --publish "file://$root/www/" "$root/week.rpt"
check test -f "$root/www/week.html"
[ $fail -eq 0 ] && echo "package checks passed: $(basename "$deb")"
exit $fail
