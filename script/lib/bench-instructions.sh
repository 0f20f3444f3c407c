#!/usr/bin/env bash
# The part of script/bench --instructions after the build: the key measures
# timed as script/bench times them, then counted under callgrind, and one
# table of both ratios on standard output.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bin=$KARBEN_ROOT/build/bench/bench
out=$KARBEN_ROOT/build/bench/instructions
rm -rf "$out"
mkdir -p "$out"

# The window's measures count only their timed part (bench/Measured.h).
window=(LoadSaveFile/1rows LoadSaveFile/101rows LoadSaveFile/1000000rows
    create_controls/1rows create_controls/101rows create_controls_texts/1rows create_controls_texts/101rows
    read_step/1000000rows)
programs=(editor_startup empty_window text_window)

joined() { local IFS='|'; echo "$*"; }

echo "== Times (report: build/bench/instructions/times-report.txt)" >&2
"$bin/karben_bench" --benchmark_color=false \
    --benchmark_filter="^(window/($(joined "${window[@]}"))|process/($(joined "${programs[@]}")))/" \
    >"$out/times-table.txt" 2>"$out/times-report.txt"
# "NAME SECONDS" for each median.
awk '/_median/ {
        name = $1; sub(/\/(iterations|min_time|repeats|manual_time|real_time).*/, "", name)
        scale = ($3 == "ns") ? 1e-9 : ($3 == "us") ? 1e-6 : ($3 == "ms") ? 1e-3 : 1
        printf "%s %.9g\n", name, $2 * scale
    }' "$out/times-report.txt" >"$out/times.txt"

export QT_QPA_PLATFORM=offscreen
unset QT_QPA_PLATFORMTHEME KARBEN_BENCH_OPEN_SLOT
# The files the timed run made are used as they are.
export KARBEN_BENCH_KEEP_DATA=1
size=$("$bin/karben_bench" --print_window_size 2>/dev/null | tail -n 1)

counted() { valgrind --tool=callgrind --callgrind-out-file="$1" "${@:2}"; }
total() { awk '/^(totals|summary):/ { print $2; exit }' "$1"; }

echo "== Instructions (callgrind; files: build/bench/instructions)" >&2
for measure in "${window[@]}"; do
    file=$out/window-${measure//\//-}
    echo "   window/$measure" >&2
    KARBEN_BENCH_COUNTING=1 counted "$file.%p" "$bin/karben_bench" --benchmark_color=false \
        --benchmark_filter="^window/$measure/" >"$file.log" 2>&1
    # The median of the iterations' dumps.
    for dump in "$file".*; do
        if grep -q '^desc: Trigger: Client Request: measured' "$dump" 2>/dev/null; then
            total "$dump"
        fi
    done | sort -n | awk '{ v[NR] = $1 } END { if (NR) print "window/'"$measure"'", v[int((NR + 1) / 2)] }' \
        >>"$out/counts.txt"
done
cd "$bin/bench-data"
for program in "${programs[@]}"; do
    echo "   process/$program" >&2
    case $program in
    editor_startup) command=("$bin/karben_bench_editor") ;;
    empty_window) command=("$bin/karben_bench_minimal" "$size") ;;
    text_window) command=("$bin/karben_bench_minimal" "$size" text) ;;
    esac
    counted "$out/process-$program.out" "${command[@]}" >"$out/process-$program.log" 2>&1
    echo "process/$program $(total "$out/process-$program.out")" >>"$out/counts.txt"
done

# measure | its baseline | what the row says
rows=(
    "window/LoadSaveFile/101rows|window/LoadSaveFile/1rows|open a slot (LoadSaveFile), 101 items / 1 item"
    "window/LoadSaveFile/1000000rows|window/LoadSaveFile/1rows|open a slot (LoadSaveFile), 1,000,000 items / 1 item"
    "window/read_step/1000000rows|window/LoadSaveFile/1rows|read step alone, 1,000,000 items / open a slot, 1 item"
    "window/LoadSaveFile/1rows|window/create_controls_texts/1rows|LoadSaveFile, 1 item / the same visible controls holding its texts"
    "window/LoadSaveFile/101rows|window/create_controls_texts/101rows|LoadSaveFile, 101 items / the same visible controls holding its texts"
    "window/LoadSaveFile/1rows|window/create_controls/1rows|LoadSaveFile, 1 item / create and show the same visible controls"
    "window/LoadSaveFile/101rows|window/create_controls/101rows|LoadSaveFile, 101 items / create and show the same visible controls"
    "process/editor_startup|process/text_window|start-up (process) / window with one line of Korean text"
    "process/editor_startup|process/empty_window|start-up (process) / empty Qt window"
)
echo "Time: medians of one run, pinned to one CPU. Instructions: callgrind, the measured part only (median of" \
    "the iterations) for the window, the whole process for start-up."
echo
echo "| measure / baseline | time | time ratio | instructions | instruction ratio |"
echo "|---|---:|---:|---:|---:|"
for row in "${rows[@]}"; do
    IFS='|' read -r measure baseline text <<<"$row"
    awk -v m="$measure" -v b="$baseline" -v text="$text" '
        function shown(s) { return s >= 1e-3 ? sprintf("%.2f ms", s * 1e3) : sprintf("%.1f µs", s * 1e6) }
        function millions(n) { return sprintf("%.2f M", n / 1e6) }
        FILENAME ~ /times/ { t[$1] = $2 } FILENAME ~ /counts/ { c[$1] = $2 }
        END {
            time = (m in t && b in t && t[b] > 0) ? shown(t[m]) " / " shown(t[b]) " | " sprintf("%.2f", t[m] / t[b]) : "— | —"
            count = (m in c && b in c && c[b] > 0) ? millions(c[m]) " / " millions(c[b]) " | " sprintf("%.2f", c[m] / c[b]) : "— | —"
            printf "| %s | %s | %s |\n", text, time, count
        }' "$out/times.txt" "$out/counts.txt"
done
