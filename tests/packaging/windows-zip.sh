#!/usr/bin/env bash
# Makes the Windows ZIP from the windows preset's build, unpacks it into a temporary folder
# and checks that it holds the program, the README and the licence, and nothing else, and
# that the program runs alone from there under Wine (no DLL beside it).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/windows
version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=rpt2html-$version-windows-x86_64.zip
(cd "$build" && cpack -G ZIP >/dev/null)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail=0
check() { if "$@"; then echo "ok   $*"; else echo "FAIL $*"; fail=1; fi; }

check test -f "$build/$zip"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$build/$zip" "$root"
check test "$(cd "$root" && ls | sort | tr '\n' ' ')" = "LICENSE.txt README.txt rpt2html.exe "
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
check test "$(wine "$root/rpt2html.exe" --version | tr -d '\r')" = "rpt2html $version"
# Only Windows's own libraries: the compiler's runtime is linked in.
dlls=$(x86_64-w64-mingw32-objdump -p "$root/rpt2html.exe" | sed -n 's/^\tDLL Name: //p' | sort -u)
for dll in $dlls; do
    case "${dll,,}" in
    kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | api-ms-win-*) ;;
    *) echo "FAIL needs $dll"; fail=1 ;;
    esac
done
exit $fail
