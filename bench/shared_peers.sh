#!/usr/bin/env bash
# Our table engine and Harbour's DBFCDX (in FoxPro's lock scheme) on one shared table at the same
# moment, then each engine's processes alone on the same work, side by side. Not part of CI:
# Harbour is built outside the repository, and this runs against an installed copy of it.
#   bench/shared_peers.sh [ops per process, default 4000] [speed ops, default 20000] [rounds, default 3]
# HARBOUR names Harbour's installation (default /work/harbour; hbmk2 in its bin/), CORES the
# cores every process is pinned to (default 2-7), WORK the folder the tables go in (default a new
# one under /tmp; one under /dev/shm leaves out the disk's syncs). Without Harbour ours runs
# alone.
#
# The shared run: two writers of each engine (appends with memos, locked increments of eight
# counters, renames with a new memo, seeks of their own records), and one reader of each
# engine opened shared (ours read-only too) seeking the counters until the writers end. Then:
# the record count equals the appends, the counters' sum the increments, every tag holds each
# record once in the order of a sort of the data (as each engine walks it), every memo is its
# record's; dbfcheck and Python's dbfread read the files; no process failed or missed a seek.
#
# The speed runs: four processes of one engine on one table (appends, locked increments,
# seeks), then the other's on a table of its own; and one process of ours on the same work
# alone, shared and exclusive. Wall milliseconds from the start of the first to the end of the
# last, the mean over the rounds.
set -euo pipefail

ops=${1:-4000}
speedOps=${2:-20000}
rounds=${3:-3}
filler=20000
root=$(cd "$(dirname "$0")/.." && pwd)
ours=$root/build/bench/shared_peer
dbfcheck=$root/build/tools/dbfcheck
harbourHome=${HARBOUR:-/work/harbour}
pin=(taskset -c "${CORES:-2-7}")
work=$(mktemp -d -p "${WORK:-/tmp}")
trap 'rm -rf "$work"' EXIT

[[ -x $ours && -x $dbfcheck ]] || { echo "build $ours and $dbfcheck first" >&2; exit 1; }
harbour=
if [[ -x $harbourHome/bin/hbmk2 ]]; then
    harbour=$work/shared
    (cd "$work" && "$harbourHome/bin/hbmk2" -q -gtcgi -o"$harbour" "$root/bench/peers/shared.prg" \
        >"$work/hbmk2.log" 2>&1) || { cat "$work/hbmk2.log" >&2; exit 1; }
else
    echo "Harbour absent ($harbourHome/bin/hbmk2): our engine alone"
fi

status=0
fail() { echo "FAULT: $*"; status=1; }

# Runs one process of an engine in the background, its output in $work/out.N.
launched=0
launch() {
    local engine=$1; shift
    local program=$ours
    [[ $engine == harbour ]] && program=$harbour
    launched=$((launched + 1))
    "${pin[@]}" "$program" "$@" >"$work/out.$launched" 2>"$work/err.$launched" &
    pids[$launched]=$!
    names[$launched]="$engine $*"
}
# Waits for processes by number; a status other than 0 or a stderr line is a fault.
reap() {
    local n
    for n in "$@"; do
        local code=0
        wait "${pids[$n]}" || code=$?
        if ((code != 0)) || [[ -s $work/err.$n ]]; then
            fail "${names[$n]}: status $code $(head -c 300 "$work/err.$n")"
        fi
    done
    return 0
}
# Sums a column of the workers' last lines: 1 appends, 2 increments, 4 seeks, 5 missed.
total() {
    local column=$1; shift
    local n sum=0
    for n in "$@"; do sum=$((sum + $(tail -1 "$work/out.$n" | awk -v c="$column" '{ print $c + 0 }'))); done
    echo "$sum"
}
now() { date +%s%N; }

# ---- The shared run ----------------------------------------------------------------------
table=$work/mixed/CLIENTES.DBF
mkdir "$work/mixed"
"$ours" create "$table" "$filler" >/dev/null
launch ours read "$table" "$work/stop"
readers=($launched)
if [[ -n $harbour ]]; then
    launch harbour read "$table" "$work/stop"
    readers+=($launched)
fi
writers=()
for w in 1 2 3 4; do
    engine=ours
    [[ -n $harbour && $w -gt 2 ]] && engine=harbour
    launch $engine work "$table" "$w" "$ops" office
    writers+=($launched)
done
reap "${writers[@]}"
touch "$work/stop"
reap "${readers[@]}"
appends=$(total 1 "${writers[@]}")
increments=$(total 2 "${writers[@]}")
missed=$(total 5 "${writers[@]}" "${readers[@]}")
echo "shared run: ${names[${writers[0]}]%% *} x2, ${names[${writers[3]}]%% *} x2 writers of $ops steps;" \
    "$appends appends, $increments increments, $(total 4 "${writers[@]}" "${readers[@]}") seeks ($missed missed)"
((missed == 0)) || fail "$missed seeks missed"
"$ours" check "$table" "$appends" "$increments" >"$work/check.ours" || true
grep -q '^check ok' "$work/check.ours" || fail "our check: $(cat "$work/check.ours")"
if [[ -n $harbour ]]; then
    (cd "$work/mixed" && "$harbour" check "$table" >"$work/check.harbour" 2>&1) || true
    grep -q '^check ok' "$work/check.harbour" || fail "Harbour's check: $(cat "$work/check.harbour")"
fi
"$dbfcheck" "$table" >"$work/dbfcheck" 2>&1 || fail "dbfcheck: $(cat "$work/dbfcheck")"
/usr/bin/python3 - "$table" "$((filler + 8 + appends))" >"$work/dbfread" 2>&1 <<'EOF' || fail "dbfread: $(cat "$work/dbfread")"
import sys, dbfread
table, count = sys.argv[1], int(sys.argv[2])
rows = list(dbfread.DBF(table, encoding='cp1252'))
assert len(rows) == count, f'{len(rows)} records, {count} expected'
for r in rows:
    name = r['NAME'].rstrip()
    memo = f"ID {int(r['ID'])} NAME {name} "
    assert (r['NOTES'] or '').startswith(memo), f"record {int(r['ID'])}: {r['NOTES'][:40]!r}"
EOF
echo "checks: ours $(tail -1 "$work/check.ours"), Harbour $(tail -1 "$work/check.harbour" 2>/dev/null || echo -)," \
    "dbfcheck $(wc -l <"$work/dbfcheck") tags, dbfread $((filler + 8 + appends)) records"

# ---- Speed ---------------------------------------------------------------------------------
# One engine's processes at once on a fresh table; the wall milliseconds in $elapsed.
timed() {
    local engine=$1 processes=$2 mode=${3:-shared} p started list=()
    rm -rf "$work/speed" && mkdir "$work/speed"
    "$ours" create "$work/speed/CLIENTES.DBF" "$filler" >/dev/null
    sync
    started=$(now)
    for ((p = 1; p <= processes; p++)); do
        launch "$engine" work "$work/speed/CLIENTES.DBF" "$p" "$speedOps" speed \
            "$([[ $mode == exclusive ]] && echo exclusive)"
        list+=($launched)
    done
    reap "${list[@]}"
    elapsed=$((($(now) - started) / 1000000))
    local m
    m=$(total 5 "${list[@]}")
    ((m == 0)) || fail "$engine: $m seeks missed"
    "$ours" check "$work/speed/CLIENTES.DBF" "$(total 1 "${list[@]}")" "$(total 2 "${list[@]}")" \
        >"$work/check.speed" || fail "$engine $processes $mode: $(cat "$work/check.speed")"
}

declare -A ms
for ((r = 1; r <= rounds; r++)); do
    for run in "ours 4" "harbour 4" "ours 1 shared" "ours 1 exclusive" "harbour 1 shared" "harbour 1 exclusive"; do
        set -- $run
        [[ $1 == harbour && -z $harbour ]] && continue
        timed "$@"
        ms[$run]=$((${ms[$run]:-0} + elapsed))
    done
done
echo "speed: $speedOps steps per process (append with memo, locked increment, two seeks), $filler records first, $rounds rounds"
printf '%-22s %10s\n' "run" "wall ms"
for run in "ours 4" "harbour 4" "ours 1 shared" "ours 1 exclusive" "harbour 1 shared" "harbour 1 exclusive"; do
    [[ -n ${ms[$run]:-} ]] && printf '%-22s %10d\n' "$run" $((ms[$run] / rounds))
done
if [[ -n $harbour ]]; then
    awk -v o="${ms[ours 4]}" -v h="${ms[harbour 4]}" 'BEGIN { printf "four processes: ours/Harbour %.2f\n", o / h }'
fi
awk -v s="${ms[ours 1 shared]}" -v e="${ms[ours 1 exclusive]}" 'BEGIN { printf "ours alone: shared/exclusive %.2f\n", s / e }'
exit $status
