# Shared by the scripts in script/. Source it; do not run it. Every script
# starts with `set -euo pipefail` (a failing step stops it), and so do these
# functions expect.

if [ -z "${KARBEN_COMMON_LOADED:-}" ]; then
KARBEN_COMMON_LOADED=1

KARBEN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Parallel jobs for builds and tests; the Qt build has its own (KARBEN_QT_JOBS).
KARBEN_JOBS=${KARBEN_JOBS:-$(nproc)}

# Builds kept between clones (Qt for Windows), outside the clone.
KARBEN_CACHE_DIR=${KARBEN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/karben}

# One id per run of a script and the legs it starts (they are new shells and
# inherit it), so `apt-get update` runs at most once per run.
if [ -z "${KARBEN_RUN_ID:-}" ]; then
    KARBEN_RUN_ID="$$-$(date +%s%N)"
    export KARBEN_RUN_ID
fi

# Packages every build needs: compiler, CMake, Ninja, GoogleTest, the code
# style's clang-format, Qt 6 Widgets with Qt's Korean texts, Korean fonts for
# Hangul (Baekmuk Gulim has the metrics of the window's 굴림; NanumGothic is
# the fallback), a virtual display for machines without one, and the checkers
# of the installed desktop entry and metainfo, and what CPack needs for a
# Debian package.
KARBEN_BASE_PACKAGES=(
    g++ cmake ninja-build pkg-config clang-format-14
    libgtest-dev libgmock-dev
    qt6-base-dev qt6-translations-l10n
    fonts-baekmuk fonts-nanum
    xvfb xauth
    desktop-file-utils appstream dpkg-dev file
)

# What the tests add: a FAT disk through FUSE, a file system without hard
# links (the save test skips it where FUSE is missing).
KARBEN_TEST_PACKAGES=(fusefat dosfstools)

# Another apt or dpkg (an unattended upgrade, a second leg) is waited for,
# up to ten minutes, instead of failing on its lock.
KARBEN_APT_WAIT=(-o DPkg::Lock::Timeout=600)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# `apt-get update` once per run, however many scripts of the run ask.
apt_update_once() {
    local stamp=$KARBEN_ROOT/build/.apt-updated
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$KARBEN_RUN_ID" ]; then
        return 0
    fi
    as_root apt-get update -q "${KARBEN_APT_WAIT[@]}"
    mkdir -p "$(dirname "$stamp")"
    echo "$KARBEN_RUN_ID" >"$stamp"
}

# Installs the named Debian packages that are not installed yet.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_update_once
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${KARBEN_APT_WAIT[@]}" "${missing[@]}"
}

# Configures and builds with one of the CMakePresets.json presets:
# build_preset NAME [extra cmake -D arguments...]
build_preset() {
    local preset=$1; shift
    (
        cd "$KARBEN_ROOT"
        cmake --preset "$preset" "$@" >/dev/null
        cmake --build --preset "$preset" --parallel "$KARBEN_JOBS"
    )
}

fi
