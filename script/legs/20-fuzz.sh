#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, ASan and UBSan in
# build/fuzz and runs them side by side, each for a bounded time
# (KARBEN_FUZZ_SECONDS, 120 by default) on a copy of its seed corpus; the
# committed corpus never grows. Any crash, leak, timeout or broken property
# fails the leg.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
cd "$KARBEN_ROOT"

BUILD=$KARBEN_ROOT/build/fuzz
SECONDS_PER_TARGET=${KARBEN_FUZZ_SECONDS:-120}
TARGETS=(fuzz_save_reader fuzz_item_table fuzz_number_text fuzz_patch fuzz_strict_json)

# The fuzz preset's environment, for the runs below as for its tests.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

ensure_packages clang-14 libclang-rt-14-dev cmake ninja-build libgtest-dev

start=$SECONDS
echo "-- Build ($BUILD)"
cmake --preset fuzz >/dev/null
if ! ninja -C "$BUILD" -t query "${TARGETS[0]}" >/dev/null 2>&1; then
    echo "No fuzz targets: tests/CMakeLists.txt must add tests/fuzz when KARBEN_FUZZ is on."
    exit 1
fi
cmake --build --preset fuzz --parallel "$KARBEN_JOBS"
built=$SECONDS

echo "-- Kept inputs, once each"
ctest --preset fuzz --parallel "$KARBEN_JOBS"

# Extra libFuzzer flags per target, into the array `flags`. The item table is
# 26,344 bytes, so its inputs may grow past that to reach the cut at the end.
extra_flags() {
    case $1 in
        fuzz_save_reader) flags=(-max_len=8192) ;;
        fuzz_item_table) flags=(-max_len=26400) ;;
        fuzz_number_text) flags=(-max_len=1024 "-dict=$KARBEN_ROOT/tests/fuzz/number_text.dict") ;;
        fuzz_patch) flags=(-max_len=2048 "-dict=$KARBEN_ROOT/tests/fuzz/patch.dict") ;;
        fuzz_strict_json) flags=(-max_len=4096 "-dict=$KARBEN_ROOT/tests/fuzz/strict_json.dict") ;;
        *) flags=() ;;
    esac
}

# One line of libFuzzer's final statistics: final_stat NAME LOG
final_stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1; }

# Side by side: with a core for each, they take as long as one. Here
# (15 cores) each runs at about two thirds of its speed alone, so 120 s side
# by side give each more than twice the runs of 30 s in turn, for 30 s more.
declare -A pids seeds
for target in "${TARGETS[@]}"; do
    name=${target#fuzz_}
    work=$BUILD/corpus/$name
    artifacts=$BUILD/artifacts/$name
    log=$BUILD/logs/$name.log
    rm -rf "$work" "$artifacts"
    mkdir -p "$work" "$artifacts" "$BUILD/logs"
    cp -a "$KARBEN_ROOT/tests/fuzz/corpus/$name/." "$work/"
    if [ -d "$KARBEN_ROOT/tests/fuzz/regressions/$name" ]; then
        cp -a "$KARBEN_ROOT/tests/fuzz/regressions/$name/." "$work/"
    fi
    seeds[$target]=$(find "$work" -type f | wc -l)

    extra_flags "$target"
    "$BUILD/tests/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -print_final_stats=1 \
        -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" "${flags[@]}" \
        "$work" >"$log" 2>&1 &
    pids[$target]=$!
done

failed=0
for target in "${TARGETS[@]}"; do
    name=${target#fuzz_}
    artifacts=$BUILD/artifacts/$name
    log=$BUILD/logs/$name.log
    rc=0
    wait "${pids[$target]}" || rc=$?

    runs=$(final_stat number_of_executed_units "$log")
    if [ "$rc" -ne 0 ] || [ -z "$runs" ]; then
        echo "$name: FAILED (exit $rc). Last lines of $log:"
        tail -n 40 "$log"
        for input in "$artifacts"/*; do
            [ -e "$input" ] || continue
            echo "Reproduce: $BUILD/tests/fuzz/$target $input"
            known=
            for seed in "$KARBEN_ROOT/tests/fuzz/corpus/$name"/*; do
                cmp -s "$input" "$seed" && known=$seed
            done
            if [ -n "$known" ]; then
                echo "A kept input still fails: ${known#"$KARBEN_ROOT"/}"
            else
                echo "Keep it as tests/fuzz/regressions/$name/$(basename "$input") and in tests/fuzz/corpus/$name/."
            fi
        done
        failed=1
        continue
    fi
    # "#123 DONE cov: 45 ft: 67 corp: 8/1234b ..." is libFuzzer's last status line.
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
    corpus=$(sed -n 's/.*corp: \([0-9]*\)\/\([^ ]*\).*/\1 inputs, \2/p' <<<"$done_line")
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
    printf '%-12s %9s runs, %6s exec/s, corpus %s (%s seeds, %s new), cov %s, peak %s MB\n' \
        "$name" "$runs" "$(final_stat average_exec_per_sec "$log")" "${corpus:-?}" "${seeds[$target]}" \
        "$(final_stat new_units_added "$log")" "${cov:-?}" "$(final_stat peak_rss_mb "$log")"
done

echo "-- Fuzz leg: build $((built - start)) s, fuzzing $((SECONDS - built)) s"
exit "$failed"
