# Shared by the scripts in script/. Source it; do not run it.

KARBEN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Packages every build needs: compiler, CMake, Ninja, GoogleTest, the code
# style's clang-format, Qt 6 Widgets with Qt's Korean texts, Korean fonts for
# Hangul (Baekmuk Gulim has the metrics of the window's 굴림; NanumGothic is
# the fallback), a virtual display for machines without one, and the checkers
# of the installed desktop entry and metainfo.
KARBEN_BASE_PACKAGES=(
    g++ cmake ninja-build pkg-config clang-format-14
    libgtest-dev libgmock-dev
    qt6-base-dev qt6-translations-l10n
    fonts-baekmuk fonts-nanum
    xvfb xauth
    desktop-file-utils appstream
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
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
    if [ -z "${KARBEN_APT_UPDATED:-}" ]; then
        as_root apt-get update -q || return 1
        KARBEN_APT_UPDATED=1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures and builds one build folder: build_tree DIR [cmake args...]
build_tree() {
    local dir=$1; shift
    cmake -S "$KARBEN_ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
    cmake --build "$dir" --parallel "$(nproc)"
}
