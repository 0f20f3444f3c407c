#!/usr/bin/env bash
# wine-window-check.sh BUILD GRAB: the Windows editor's real window under Wine.
#
# Starts BUILD/karben_editor.exe under Wine (the prefix BUILD/wineprefix, the
# Korean locale) on a private virtual display, from another folder, with the
# Windows path of slot 2 of a demo game folder made by
# BUILD/make_demo_game.exe, as the Explorer does for a save dropped onto the
# program. It waits for the window titled with that save, opens slot 1 of the
# same folder from the menu, presses "저장" without editing anything (the file
# must stay as it was), then deletes Save.001 and presses "저장" again (it must
# come back with the same bytes as before), then checks the frame
# (BUILD/window_frame_check.exe) and the message boxes of a start without a
# console (BUILD/program_file_tests.exe). GRAB (the host's
# tools/grab_display) saves a picture of the window as
# BUILD/real-window/editor-wine.png, whose path is printed.
set -euo pipefail

build=$(cd "$1" && pwd)
grab=$2
work=$build/real-window
game=$work/game
shot=$work/editor-wine.png

# The window's own layout, in pixels (its twips / 15): the client area's
# height, and the "저장" button's centre in the client area.
client_height=429
save_x=$(((6855 + 2160 / 2) / 15))
save_y=$(((5715 + 600 / 2) / 15))
title='카르벤 에디터 by 하랑소'

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ko_KR.UTF-8

xvfb_pid=
cleanup() {
    # Only this prefix's Wine processes, and the display started here.
    wineserver -k 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

fail() {
    echo "real-window check: $*" >&2
    if [ -s "$work/editor.log" ]; then
        echo "Wine's output:" >&2
        tail -n 20 "$work/editor.log" >&2
    fi
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1; shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

rm -rf "$work"
mkdir -p "$work"

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
echo "-- Real window under Wine on display $DISPLAY in $game"

# Every Wine process of the prefix (its desktop process too) must start with
# this display; one left from the tests would have none.
wineserver -w
wine "$build/make_demo_game.exe" "$(winepath -w "$game")" >"$work/demo.log" 2>&1 ||
    { cat "$work/demo.log" >&2; fail "no demo game folder"; }
cp "$game/Save.001" "$work/Save.001.before"

# Started elsewhere with a save: its folder is the game folder.
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && exec wine "$build/karben_editor.exe" "$(winepath -w "$game/Save.002")") \
    >"$work/editor.log" 2>&1 &

window_named() {
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
wait_for 90 window_named "$title \\[Save.002\\]" || fail "no window titled \"$title [Save.002]\" within 90 s"
eval "$(xdotool getwindowgeometry --shell "$window")"
menu_height=$((HEIGHT - client_height))
[ "$menu_height" -gt 0 ] || fail "the window is ${WIDTH}x$HEIGHT, smaller than its client area"

# Slot 1: a click on the menu, then the keyboard picks its first entry.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 30 $((menu_height / 2)) click 1
sleep 0.5
xdotool key Down Return
wait_for 20 window_named "$title \\[Save.001\\]" || fail "slot 1 did not open (title: $(xdotool getwindowname "$window"))"

# "저장" with nothing edited: only bytes that differ are written, so the
# file stays as it was, and no message comes.
message_box() { [ -n "$(xdotool search --onlyvisible --name "^카르벤 에디터\$" 2>/dev/null | head -n 1)" ]; }
save_button() { xdotool mousemove --window "$window" "$save_x" $((menu_height + save_y)) click 1; }
save_button
! wait_for 3 message_box || fail "the save without edits gave a message"
cmp "$work/Save.001.before" "$game/Save.001" || fail "the save without edits changed Save.001"
window_named "$title \\[Save.001\\]" || fail "the window went away or changed its title"
# Deleted after the load: "저장" makes it again under its name, whole.
rm "$game/Save.001"
save_button
wait_for 20 test -e "$game/Save.001" || fail "\"저장\" did not make the deleted Save.001 again within 20 s"
! message_box || fail "the save of the deleted file gave a message"
cmp "$work/Save.001.before" "$game/Save.001" || fail "the save made Save.001 with other bytes"
echo "-- Real window: started elsewhere with Save.002's Windows path, slot 1 opened and saved without edits (Save.001 unchanged), deleted and saved again (byte for byte the same)"

QT_QPA_PLATFORM=xcb "$grab" "$shot" 10 "$window" 2>"$work/grab.log" || fail "no screenshot: $(cat "$work/grab.log")"
echo "-- Screenshot of the editor under Wine: $shot"

# The frame as Windows sees it: fixed, without sizing border or maximize,
# and a maximize or resize request changes nothing.
(cd "$game" && wine "$build/window_frame_check.exe") >"$work/frame.log" 2>&1 ||
    { cat "$work/frame.log" >&2; fail "the window's frame is not fixed"; }
grep -E '^(ok|FAILED)' "$work/frame.log"
echo "-- Real window: the frame is fixed"

# Started as the Explorer starts it, without a console: --help, --version and
# a refused command line answer in a message box (BUILD/program_file_tests.exe
# reads and closes it).
wine "$build/program_file_tests.exe" --gtest_filter='EditorWithoutConsole*' >"$work/box.log" 2>&1 ||
    { cat "$work/box.log" >&2; fail "--help, --version or a refused command line did not answer in a box"; }
echo "-- Without a console: --help, --version and a refused command line (the path on a line of its own, the usage) in a message box"
