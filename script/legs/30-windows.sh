#!/usr/bin/env bash
# The Windows leg, all run under Wine with the Korean locale, so the ANSI code
# page is 949 as on the players' systems:
#   1. the core and its tests for 64-bit Windows (preset windows, build/windows);
#   2. Qt for Windows from Debian's qt6-base source, built once and cached
#      outside the clone (script/lib/qt-windows.sh);
#   3. karben_editor.exe and the window tests (preset windows-editor,
#      build/windows-editor), offscreen;
#   4. the real window on a virtual display: started from another folder with
#      a save's Windows path, slot 1 opened and saved without edits, byte for
#      byte, and a screenshot (script/lib/wine-window-check.sh);
#   5. the package for players (script/package-windows).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
source "$KARBEN_ROOT/script/lib/qt-windows.sh"
cd "$KARBEN_ROOT"

LOCALE=ko_KR.UTF-8

# util-linux brings setpriv, which the tests use when run as root; the real
# window needs a display, xdotool and the fonts the window uses under Wine.
ensure_packages g++-mingw-w64-x86-64-posix wine64 wine locales googletest util-linux cmake ninja-build \
    xvfb xauth xdotool fonts-baekmuk "${KARBEN_TEST_PACKAGES[@]}"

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

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# One prefix per build folder, made once. No prompts for Wine's Mono and
# Gecko: nothing here needs them.
ensure_wine_prefix() {
    export WINEPREFIX=$1/wineprefix
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "-- Creating the Wine prefix ($WINEPREFIX)"
        wine wineboot --init >"$1/wineboot.log" 2>&1 || { cat "$1/wineboot.log"; return 1; }
    fi
    # The tests start their own wineserver, with their own rights (see
    # cmake/WineTest.cmake); wait until the one of wineboot or a last run is gone.
    wineserver -w
}

# Windows programs run two at a time: each Wine process is heavy.
WINE_JOBS=$((KARBEN_JOBS < 4 ? 2 : KARBEN_JOBS / 2))

start=$SECONDS
echo "-- Core for Windows (build/windows)"
build_preset windows
ensure_wine_prefix "$KARBEN_ROOT/build/windows"
echo "-- Core tests under Wine ($LOCALE)"
ctest --preset windows --parallel "$WINE_JOBS"
wineserver -w
core=$SECONDS

ensure_qt_windows
qt=$SECONDS

echo "-- Editor for Windows (build/windows-editor)"
configure_windows_editor
cmake --build --preset windows-editor --parallel "$KARBEN_JOBS" --target karben_app editor_tests make_demo_game window_frame_check \
    program_file_tests console_tests
ensure_wine_prefix "$KARBEN_ROOT/build/windows-editor"
echo "-- Window tests under Wine ($LOCALE, offscreen)"
ctest --preset windows-editor --parallel "$WINE_JOBS" -L editor
wineserver -w
editor=$SECONDS

# The screenshot is taken by the host's own tool.
cmake --preset dev >/dev/null
cmake --build --preset dev --target grab_display >/dev/null
bash script/lib/wine-window-check.sh build/windows-editor build/dev/tools/grab_display
window=$SECONDS

bash script/package-windows
echo "-- Windows leg: core $((core - start)) s, Qt $((qt - core)) s, editor and window tests $((editor - qt)) s," \
    "real window $((window - editor)) s, package $((SECONDS - window)) s"
