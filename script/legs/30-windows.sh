#!/usr/bin/env bash
# Builds the core and its tests as 64-bit Windows programs with MinGW-w64 in
# build/windows and runs them under Wine with the Korean locale, so the ANSI
# code page is 949 as on the players' systems. The window is not built: Debian
# has no Qt for Windows.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$KARBEN_ROOT" || exit 1

BUILD=$KARBEN_ROOT/build/windows
LOCALE=ko_KR.UTF-8

# util-linux brings setpriv, which the tests use when run as root.
ensure_packages g++-mingw-w64-x86-64-posix wine64 wine locales googletest util-linux cmake ninja-build || exit 1

# Wine takes its code pages from the Unix locale; without this one it
# falls back to 1252 and every Hangul check fails.
has_locale() { locale -a 2>/dev/null | grep -qix 'ko_KR\.utf-\?8'; }
if ! has_locale; then
    echo "-- Generating the $LOCALE locale"
    if [ -f /etc/locale.gen ] && grep -q "^# *$LOCALE UTF-8" /etc/locale.gen; then
        # Listed there, a later locale-gen keeps it.
        as_root sed -i "s/^# *\($LOCALE UTF-8\)/\1/" /etc/locale.gen
    elif [ -f /etc/locale.gen ] && ! grep -q "^$LOCALE UTF-8" /etc/locale.gen; then
        echo "$LOCALE UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    fi
    as_root locale-gen --keep-existing >/dev/null || as_root localedef -i ko_KR -c -f UTF-8 "$LOCALE"
    has_locale || { echo "The $LOCALE locale could not be generated."; exit 1; }
fi

start=$SECONDS
echo "-- Build ($BUILD)"
cmake -S "$KARBEN_ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$KARBEN_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Debug \
    -DKARBEN_BUILD_EDITOR=OFF \
    -DKARBEN_BUILD_BENCH=OFF >/dev/null || exit 1
cmake --build "$BUILD" --parallel "$(nproc)" || exit 1
built=$SECONDS

# One prefix for this build folder, made once. No prompts for Wine's Mono and
# Gecko: the tests are console programs.
export WINEPREFIX=$BUILD/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "-- Creating the Wine prefix ($WINEPREFIX)"
    if ! wine wineboot --init >"$BUILD/wineboot.log" 2>&1; then
        cat "$BUILD/wineboot.log"
        exit 1
    fi
fi
# The tests start their own wineserver, with their own rights (see
# cmake/WineTest.cmake); wait until the one of wineboot or a last run is gone.
wineserver -w
prefixed=$SECONDS

echo "-- Windows tests under Wine ($LOCALE)"
ctest --test-dir "$BUILD" --output-on-failure --no-tests=error --parallel 2
rc=$?
wineserver -w
echo "-- Windows leg: build $((built - start)) s, Wine prefix $((prefixed - built)) s, tests $((SECONDS - prefixed)) s"
exit "$rc"
