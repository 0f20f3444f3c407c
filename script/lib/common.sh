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

# What building and running the editor needs: compiler, CMake, Ninja,
# nlohmann's JSON header (the command line's strict JSON), Qt 6 Widgets with
# Qt's Korean texts, Korean fonts for Hangul (Baekmuk Gulim has the metrics
# of the window's 굴림; NanumGothic is the fallback), and a virtual display
# for machines without one.
KARBEN_RUN_PACKAGES=(
    g++ cmake ninja-build nlohmann-json3-dev
    qt6-base-dev qt6-translations-l10n
    fonts-baekmuk fonts-nanum
    xvfb xauth
)

# What the tests add: GoogleTest, the code style's clang-format, the
# checkers of the installed desktop entry and metainfo, what CPack needs for
# a Debian package (with help2man for its manual pages) and lintian to check
# it, and a FAT disk
# through FUSE, a file system without hard links (the save test skips it
# where FUSE is missing).
KARBEN_TEST_PACKAGES=(
    "${KARBEN_RUN_PACKAGES[@]}"
    libgtest-dev clang-format-14
    desktop-file-utils appstream dpkg-dev file help2man lintian
    fusefat dosfstools
)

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
        # Quiet when it works; all of it when it does not.
        local configured
        if ! configured=$(cmake --preset "$preset" "$@" 2>&1); then
            printf '%s\n' "$configured" >&2
            echo "Configuring the $preset preset failed (CMake's output above)." >&2
            return 1
        fi
        cmake --build --preset "$preset" --parallel "$KARBEN_JOBS"
    )
}

fi
