# Qt for Windows (64-bit, MinGW-w64 posix threads, static), built once from
# Debian's own qt6-base source of the host's Qt version and kept in a cache
# folder outside the clone. Debian ships no Qt for Windows; the host's Qt
# (qt6-base-dev) provides moc, rcc and uic for it.
#
#   source script/lib/qt-windows.sh; ensure_qt_windows   # sets KARBEN_QT_WINDOWS
#   bash script/lib/qt-windows.sh                        # builds if needed, prints the folder
#
# The cache folder is $KARBEN_CACHE_DIR (default $XDG_CACHE_HOME/karben or
# ~/.cache/karben). Each Qt is kept in a folder named after the Qt version,
# the compiler and a hash of everything that shapes the build
# (qt-6.4.2-mingw12-posix-static-<hash>); only a folder with its stamp is
# used, anything else there is removed and built again. The build folder
# (about 2.4 GB) is deleted once Qt is installed (about 100 MB).
#
# KARBEN_QT_JOBS sets the compiler jobs (default: KARBEN_JOBS, or all cores).

set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Bump when the way Qt is built changes in a way the options do not show.
KARBEN_QT_RECIPE=2

# Only what the editor and its tests use: Core, Gui, Widgets, Test, the
# windows and offscreen platforms, the Windows styles, accessibility.
# Debian's tarball has no sqlite or wintab.h, and the host's libraries are
# Linux ones: everything third-party comes from Qt's bundled copies.
KARBEN_QT_OPTIONS=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QPA_DEFAULT_PLATFORM=windows
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_sql_sqlite=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DINPUT_opengl=no
    -DFEATURE_opengl=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_direct2d=OFF
    -DFEATURE_directwrite3=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_doubleconversion=OFF
)

KARBEN_QT_PACKAGES=(
    qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix
    cmake ninja-build dpkg-dev xz-utils perl util-linux
)

# CPU seconds (user + system) of this shell's finished children so far, from
# /proc: bash's `times` cannot be read without a subshell, which starts at 0.
qt_children_cpu() {
    local stat
    read -r -a stat </proc/$$/stat
    echo $(((stat[15] + stat[16]) / $(getconf CLK_TCK)))
}

# The folder name of the Qt these options and tools give.
qt_windows_key() {
    local version mingw digest
    version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
    mingw=$(x86_64-w64-mingw32-g++-posix -dumpversion)
    digest=$({
        echo "recipe $KARBEN_QT_RECIPE"
        echo "qt6-base $version"
        dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
        printf '%s\n' "${KARBEN_QT_OPTIONS[@]}"
        cat "$KARBEN_ROOT/cmake/mingw-w64-x86_64.cmake"
    } | sha256sum | cut -c1-12)
    # 6.4.2+dfsg-10 -> 6.4.2
    version=${version%%[+-]*}
    version=${version#*:}
    echo "qt-$version-mingw${mingw}-static-$digest"
}

# apt-get with a private state folder: the system's sources with their
# source indexes, lists and downloads kept in $1, so the system's own
# package lists are never touched.
qt_private_apt() {
    local state=$1; shift
    apt-get -q \
        -o Dir::Etc::SourceList="$state/sources.list" \
        -o Dir::Etc::SourceParts="$state/sources.list.d" \
        -o Dir::State="$state/state" \
        -o Dir::Cache="$state/cache" \
        -o APT::Sandbox::User=root \
        "$@"
}

# Writes the system's sources, as source indexes, into the private state $1.
qt_private_sources() {
    local state=$1
    mkdir -p "$state/sources.list.d" "$state/state/lists/partial" "$state/cache/archives/partial"
    : >"$state/sources.list"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        # apt-get source reads only the source indexes: deb-src is all it needs.
        awk '/^Types:/ { print "Types: deb-src"; next } { print }' \
            /etc/apt/sources.list.d/debian.sources >"$state/sources.list.d/debian.sources"
    elif [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$state/sources.list"
    else
        echo "qt-windows: no /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list to take Debian's sources from" >&2
        return 1
    fi
}

# Ninja's "[n/m]" lines go to the log; every tenth of the way is shown with
# the minutes so far.
qt_progress() {
    local log=$1 start=$SECONDS shown=0 line count total step
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
        count=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
        step=$((count * 10 / total))
        if [ "$step" -gt "$shown" ]; then
            shown=$step
            printf -- '   Qt build: %3d %% (%d of %d steps, %d min %02d s)\n' \
                $((step * 10)) "$count" "$total" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60))
        fi
    done
}

# The licence texts of Qt and of the bundled code a static program links,
# for the package to ship: from source folder $1 into $2.
qt_copy_licences() {
    local source=$1 into=$2 dir name file
    mkdir -p "$into/qtbase" "$into/3rdparty"
    cp "$source"/LICENSES/*.txt "$into/qtbase/"
    rm -f "$into/qtbase/LicenseRef-Qt-Commercial.txt"
    # Debian's own account of the source package and its licences.
    cp "$source/debian/copyright" "$into/debian-copyright"
    for dir in "$source"/src/3rdparty/*/; do
        name=$(basename "$dir")
        case $name in
            # Not in this build (other systems, or features turned off).
            android | gradle | wasm | xcb | VulkanMemoryAllocator | libjpeg | libpsl | dbus-ifaces) continue ;;
        esac
        for file in "$dir"*; do
            case $(basename "$file") in
                LICENSE* | LICENCE* | COPYING* | *-LICENSE* | *_LICENSE* | qt_attribution.json)
                    mkdir -p "$into/3rdparty/$name"
                    cp "$file" "$into/3rdparty/$name/"
                    ;;
            esac
        done
    done
}

# Builds and installs Qt into $1 from the source unpacked in $2, with its build in $3.
qt_build_into() {
    local prefix=$1 source=$2 build=$3 jobs=$4
    local log=$build.log start=$SECONDS cpu_start
    cpu_start=$(qt_children_cpu)
    echo "-- Qt for Windows: configure (log: $log)"
    if ! cmake -S "$source" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$KARBEN_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        "${KARBEN_QT_OPTIONS[@]}" >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        return 1
    fi
    echo "-- Qt for Windows: build with $jobs jobs (5 to 30 minutes)"
    if ! cmake --build "$build" --parallel "$jobs" 2>&1 | qt_progress "$log"; then
        tail -n 60 "$log" >&2
        return 1
    fi
    echo "-- Qt for Windows: install into $prefix"
    if ! cmake --install "$build" >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        return 1
    fi
    qt_copy_licences "$source" "$prefix/licenses"
    local cpu=$(($(qt_children_cpu) - cpu_start)) wall=$((SECONDS - start))
    echo "-- Qt for Windows: built in $((wall / 60)) min $((wall % 60)) s, $cpu CPU-seconds"
}

# Sets KARBEN_QT_WINDOWS to the installed Qt for Windows, building it first
# when the cache has no finished one for the current options and tools.
ensure_qt_windows() {
    ensure_packages "${KARBEN_QT_PACKAGES[@]}"
    local key prefix stamp work jobs lock
    key=$(qt_windows_key)
    prefix=$KARBEN_CACHE_DIR/$key
    stamp=$prefix/karben-qt.stamp
    jobs=${KARBEN_QT_JOBS:-$KARBEN_JOBS}
    mkdir -p "$KARBEN_CACHE_DIR"

    # One build at a time per key; a second run waits and then finds the stamp.
    exec {lock}>"$KARBEN_CACHE_DIR/$key.lock"
    if ! flock -n "$lock"; then
        echo "-- Qt for Windows: another run is building it; waiting"
        flock "$lock"
    fi
    if [ -f "$stamp" ]; then
        exec {lock}>&-
        KARBEN_QT_WINDOWS=$prefix
        echo "-- Qt for Windows: cached in $prefix"
        return 0
    fi
    if [ -e "$prefix" ]; then
        echo "-- Qt for Windows: $prefix has no stamp (an earlier build stopped); removing it"
        rm -rf "$prefix"
    fi

    local version
    version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
    work=$KARBEN_CACHE_DIR/$key.work
    rm -rf "$work"
    mkdir -p "$work/src"
    echo "-- Qt for Windows: fetching Debian's qt6-base $version source"
    qt_private_sources "$work/apt"
    qt_private_apt "$work/apt" update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; return 1; }
    (cd "$work/src" && qt_private_apt "$work/apt" source --only-source "qt6-base=$version") \
        >>"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log" >&2; return 1; }
    local source
    source=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    [ -n "$source" ] || { echo "qt-windows: apt-get source unpacked nothing" >&2; return 1; }

    qt_build_into "$prefix" "$source" "$work/build" "$jobs"
    {
        echo "key $key"
        echo "qt6-base $version"
        echo "built $(date -u +%Y-%m-%dT%H:%M:%SZ)"
        printf '%s\n' "${KARBEN_QT_OPTIONS[@]}"
    } >"$stamp.new"
    mv "$stamp.new" "$stamp"
    rm -rf "$work"
    exec {lock}>&-
    KARBEN_QT_WINDOWS=$prefix
    echo "-- Qt for Windows: ready in $prefix ($(du -sh "$prefix" | cut -f1))"
}

# Configures the windows-editor preset with the Qt of ensure_qt_windows. A
# build folder made with another Qt (other options, another cache) starts
# afresh: CMake keeps the Qt it found first.
configure_windows_editor() {
    local cache=$KARBEN_ROOT/build/windows-editor/CMakeCache.txt fresh=()
    if [ -f "$cache" ] && ! grep -qxF "Qt6_DIR:PATH=$KARBEN_QT_WINDOWS/lib/cmake/Qt6" "$cache"; then
        fresh=(--fresh)
    fi
    (cd "$KARBEN_ROOT" && cmake --preset windows-editor "${fresh[@]}" -DCMAKE_FIND_ROOT_PATH="$KARBEN_QT_WINDOWS" >/dev/null)
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    ensure_qt_windows >&2
    echo "$KARBEN_QT_WINDOWS"
fi
