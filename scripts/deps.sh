# Installs the Debian packages named in the arguments that are not installed yet.
# Sourced by run.sh and test.sh; needs root or sudo only when something is missing.
install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev qt6-base-dev python3 bc
    # The window's tests switch Qt's accessibility on through its platform side.
    qt6-base-private-dev)
# Checking the desktop files, building the Debian package and checking it with lintian.
PACKAGING_PACKAGES=(desktop-file-utils appstream dpkg-dev file lintian)

# docs/screenshot.sh: the window on a virtual screen, driven and photographed.
SCREENSHOT_PACKAGES=(xvfb xauth xdotool imagemagick)

# The fuzz targets need clang and its sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# The modern page checked as a reader gets it: an HTML checker, and a real browser,
# headless.
BROWSER_PACKAGES=(chromium tidy)

# rpt2html for Windows: cross-compiled with MinGW-w64 (its POSIX threads variant) and tested
# under Wine; GoogleTest is built for it from the sources libgtest-dev ships.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64)
