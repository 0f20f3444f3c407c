#!/usr/bin/env bash
# script/bench --cli after the build: karben_save's rows. dump, get /money,
# set --in-place of one field, patch and apply of every amount, at 10^4,
# 10^5 and 10^6 items and on a 64 MB save, each beside its floor measured in
# the same run, with peak memory; the median of three runs.
#   floors: reading the file once; a 4-byte synced write; jq -c . of the dump;
#   for set --in-place: reading once, a synced copy and a 4-byte synced write.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

program=${KARBEN_BENCH_CLI_PROGRAM:-$KARBEN_ROOT/build/bench/cli/karben_save}
work=${KARBEN_BENCH_CLI_WORK:-$KARBEN_ROOT/build/bench/cli-bench}
rm -rf "$work"
mkdir -p "$work/state" "$work/data"
cd "$work"
# Journals and the versions set --in-place keeps go to folders of this run's
# own: a versions folder the user has filled would add its trimming.
export XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data

# save FILE ITEMS EXTRAS: five characters, EXTRAS extra entries each.
make_save() {
    python3 - "$@" <<'PY'
import array, struct, sys
out, items, extras = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
b = bytearray((k * 31 + 12) & 255 for k in range(97)) + struct.pack('<i', 987654)
b += bytes((k * 31 + 19) & 255 for k in range(300)) + struct.pack('<i', items)
a = array.array('i')
for k in range(items):
    n = k % 100000
    a.append((n * 7 + 3) % 136); a.append(1 + (n * 13) % 40)
b += a.tobytes() + struct.pack('<i', 5)
for c in range(5):
    rec = bytearray((k * 7 + c) & 255 for k in range(322))
    rec[200:240] = (b'Arin%d' % c).ljust(40, b'\0')
    for v in range(13): rec += struct.pack('<i', 10 * v + c)
    b += rec + struct.pack('<i', extras) + bytes((k * 3 + c) & 255 for k in range(8 * extras))
open(out, 'wb').write(b)
PY
}

# edits DUMP PATCH APPLY: every amount changed, as a patch and as an edited dump.
make_edits() {
    python3 - "$@" <<'PY'
import json, sys
dump = json.load(open(sys.argv[1]))
ops = []
for i, item in enumerate(dump['items']):
    item['amount'] = item['amount'] % 40 + 41
    ops.append({'op': 'replace', 'path': '/items/%d/amount' % i, 'value': item['amount']})
json.dump(ops, open(sys.argv[2], 'w'), separators=(',', ':'))
json.dump(dump, open(sys.argv[3], 'w'), separators=(',', ':'))
PY
}

# measure RUNS COMMAND...: "SECONDS PEAK_KIB" of the median run (the clock
# of the shell: time(1) gives only hundredths).
measure() {
    local runs=$1 i start end
    shift
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        # KARBEN_BENCH_CLI_TIMEOUT (seconds) stops a run that takes too long.
        /usr/bin/time -o time.txt -f "%M" ${KARBEN_BENCH_CLI_TIMEOUT:+timeout "$KARBEN_BENCH_CLI_TIMEOUT"} "$@" \
            >/dev/null 2>err.txt || {
            echo "failed: $* ($(head -c 300 err.txt))" >&2
            echo "nan nan"
            continue
        }
        end=$EPOCHREALTIME
        echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(tail -n 1 time.txt)"
    done | sort -n | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'
}

floor_set() {
    cat "$1" >/dev/null
    cp "$1" copy.sav
    sync copy.sav
    dd if=/dev/zero of=copy.sav bs=4 count=1 conv=notrunc,fsync status=none
}
export -f floor_set

printf '%-22s %10s %10s %8s %10s %8s\n' row seconds floor ratio peak_MiB target
row() { # NAME SECONDS_PEAK FLOOR TARGET
    read -r seconds peak <<<"$2"
    read -r floor _ <<<"$3"
    awk -v n="$1" -v s="$seconds" -v p="$peak" -v f="$floor" -v t="$4" 'BEGIN {
        r = (f > 0) ? s / f : 0
        printf "%-22s %10.3f %10.3f %8.2f %10.1f %8s\n", n, s, f, r, p / 1024, t }'
}

declare -A dump_seconds patch_seconds apply_seconds
for size in 10000 100000 1000000 64MB; do
    runs=3
    if [ "$size" = 64MB ]; then
        # About 64 MB: half items, half extra entries.
        make_save save.sav 4194000 838800
    else
        make_save save.sav "$size" 0
    fi
    "$program" dump save.sav >dump.json
    make_edits dump.json patch.json edited.json
    read_floor=$(measure "$runs" cat save.sav)
    cp save.sav floor.sav
    write_floor=$(measure "$runs" dd if=/dev/zero of=floor.sav bs=4 count=1 conv=notrunc,fsync status=none)
    jq_floor=$(measure "$runs" jq -c . dump.json)
    set_floor=$(measure "$runs" bash -c 'floor_set save.sav')
    dump=$(measure "$runs" "$program" dump save.sav)
    row "dump/$size" "$dump" "$jq_floor" "jq -c"
    row "get_money/$size" "$(measure "$runs" "$program" get save.sav /money)" "$read_floor" ""
    # On a copy: the others compare with the save as dumped.
    cp save.sav set.sav
    # Another amount each run, or the second would change nothing; in a
    # shell, as the floor is.
    set=$(measure "$runs" bash -c '"$0" set set.sav "/money=$RANDOM" --in-place' "$program")
    row "set_in_place/$size" "$set" "$set_floor" "$([ "$size" = 64MB ] && echo '<= 4')"
    row "set_vs_4_bytes/$size" "$set" "$write_floor" ""
    patch=$(measure "$runs" "$program" patch save.sav --patch patch.json --dry-run)
    row "patch/$size" "$patch" "$dump" "$([ "$size" = 1000000 ] && echo '<= 3')"
    apply=$(measure "$runs" "$program" apply edited.json --to save.sav --dry-run)
    row "apply/$size" "$apply" "$dump" "$([ "$size" = 1000000 ] && echo '<= 3')"
    dump_seconds[$size]=${dump%% *}
    patch_seconds[$size]=${patch%% *}
    apply_seconds[$size]=${apply%% *}
done
# Linear: ten times the items, at most twelve times the time.
for name in dump patch apply; do
    declare -n seconds="${name}_seconds"
    awk -v n="$name" -v a="${seconds[100000]}" -v b="${seconds[1000000]}" 'BEGIN {
        printf "%-22s %10s %10s %8.2f %10s %8s\n", n "/growth_10^6/10^5", "", "", (a > 0) ? b / a : 0, "", "<= 12" }'
done
