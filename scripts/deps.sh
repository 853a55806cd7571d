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
    # Installing a server (openssh-server for the publishing tests) would start it as the
    # machine's own service: a policy-rc.d that refuses every start holds them back for the
    # install, unless the machine has a policy of its own.
    local policy=/usr/sbin/policy-rc.d held=""
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\n# Put here by install_missing for one install; removed after it.\nexit 101\n' |
            $sudo tee "$policy" >/dev/null && $sudo chmod 755 "$policy" && held=yes
    fi
    local status=0
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
        status=$?
    [ -n "$held" ] && $sudo rm -f "$policy"
    return $status
}

# Each list holds what the scripts that install it use, and nothing more.

# Building both programs; the release build (run.sh) has the benchmarks too. rpt2html
# publishes with libcurl (FTP, FTPS) and libssh (SFTP with the server's atomic rename).
BUILD_PACKAGES=(g++ cmake ninja-build libcli11-dev qt6-base-dev libbenchmark-dev
    libcurl4-openssl-dev libssh-dev)

# The test suites: GoogleTest, Python for the browser checks, an HTML parser that follows
# the standard to hold the frame reader to, and Qt's platform side, through which the
# window's tests switch accessibility on. The publishing tests start their own servers on
# 127.0.0.1: OpenSSH's sshd (and ssh-keygen for its keys) and an FTP server.
TEST_PACKAGES=(libgtest-dev python3 python3-html5lib qt6-base-private-dev openssh-server
    openssh-client python3-pyftpdlib)

# Checking the desktop files and the manual page (which configuring with tests asks for),
# building the Debian package and checking it with lintian.
PACKAGING_PACKAGES=(desktop-file-utils appstream groff-base dpkg-dev file lintian)

# bench/run: its scripts time with Python and work out ratios with bc.
BENCH_PACKAGES=(python3 bc)

# docs/screenshot.sh: the window on a virtual screen, driven and photographed.
SCREENSHOT_PACKAGES=(xvfb xauth xdotool imagemagick)

# The fuzz targets: only the core is built, with clang and its sanitizer runtimes.
FUZZ_PACKAGES=(cmake ninja-build clang libclang-rt-14-dev)

# The modern page checked as a reader gets it: an HTML checker, a real browser, headless,
# and npm, which fetches the accessibility engine the browser runs (a Node.js that brings
# its own npm will do).
BROWSER_PACKAGES=(chromium tidy)
command -v npm >/dev/null 2>&1 || BROWSER_PACKAGES+=(npm)

# rpt2html for Windows: cross-compiled with MinGW-w64 (its POSIX threads variant) and tested
# under Wine; GoogleTest is built for it from the sources libgtest-dev ships, CLI11's
# headers are the same; Python unpacks the ZIP to check it.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 libcli11-dev
    libgtest-dev python3)
