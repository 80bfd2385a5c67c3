#!/usr/bin/env bash
# Our table engine and Harbour's DBFCDX (in FoxPro's lock scheme) on one shared table at the same
# moment, then each engine's processes alone on the same work, side by side. Not part of CI:
# Harbour is built outside the repository, and this runs against an installed copy of it.
#   bench/shared_peers.sh [--kill|--kill-commit|--plain|--memos|--walks|--seeks|--locks]
#       [ops per process, default 4000]
#       [speed ops, default 20000] [rounds, default 3]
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
# STABLE=1: our writers in the stable concurrency mode, where standing on a record locks it,
# their increments made standing on the counter without a lock of their own; the shared run
# alone.
#
# --kill: the shared run alone, with one writer of each engine killed (SIGKILL) once it has
# written a random number of its steps (SEED seeds the choice). Each writer reports every step
# written, so a killed one's appends and increments are known but for its step in flight, which
# may or may not have landed; the survivors' must match exactly. A record left blank by an
# append cut short stands; ours gets its blank keys from the next append of ours after it, or,
# killed last, from the next open of ours to write, which the check makes first, as our own
# fork test expects. A writer killed while it writes its index pages leaves its step's record
# with its keys in some tags and not in others (Harbour writes a record before its keys; ours
# saves its writes beside the index first, and the next lock of ours writes them again, but a
# Harbour writer that locks the index first goes on over what it finds), so that record alone
# is left out of the tags' comparison, for the checks of both engines, dbfcheck and the
# readers' seeks. A Harbour writer killed
# while it moves keys from one leaf to the next may lose a key beside its own (seen once in
# about twenty runs: the fifth key after its append's was gone, in Harbour's check too); the
# run then fails, as it should, for the index is damaged.
# --kill-commit: a writer killed among its index writes, then only Harbour's writers, trial by
# trial (TRIALS, default 24), once with ours killed and once with Harbour's at the same write. On
# a fresh table of 2,000 records, the writer runs under strace, which kills it (SIGKILL) at its
# Nth write (pwrite64) to T.CDX or T.CDX.redo, N at random; then two Harbour writers go on with
# HARBOUROPS steps each (default 500: about 2 s). Counted for each: trials where a Harbour
# writer after the kill crashed or erred, read-only opens of ours refused, indexes dbfcheck
# finds damaged and tables no open of ours accepts (both after an open of ours to write, which
# finishes a save if it still can), and keys missing against the records, summed over the
# tags. Each trial's line names the write the kill fell on (file, offset+length; for ours its
# place after the commit's save: 1 is the change counter at offset 8, the directory header at 0
# comes last) and dbfcheck's first difference; the files of a damaged trial stay for a look.
# Reported, not judged: Harbour's own kill damages too.
# --plain: the shared run alone, on a table without an index (the DBF and its memo): FoxPro's
# lock scheme puts the locks elsewhere then, and both engines must agree on where. The seeks
# become reads by record number, each record's memo checked against it.
#
# --memos: memos alone, on a table without an index of 2,000 records. Writers of each engine lock
# records of their own share and give them a new name and memo (now and then an empty one);
# a reader of each engine (opened shared, read-only) reads records at random, each one's ID,
# name and memo, until the writers end. A memo may be another version of its record's (nobody
# read under a lock) or blank; another record's text or one not whole is a fault of what that
# reader read. MEMOFILE=harbour (the default with Harbour) has Harbour make the table, its .fpt
# with FlexFile's list of free blocks, which Harbour's writers hand out again to any record;
# MEMOFILE=ours has ours make it. MEMOWRITERS names the writers' engines (default "ours ours
# harbour harbour"). Then both checks, dbfcheck and dbfread read the files.
#
# --walks: walks along an order while others change the records under it, on a table with its
# three tags of 2,000 records. Writers of each engine (WALKWRITERS, default "ours ours harbour
# harbour") lock records of their own share (even IDs) and give them a new name and memo,
# delete or recall them, and append now and then; a walker of each engine (opened shared,
# read-only, deleted records hidden) walks the name tag end to end, forward and back in turn,
# until the writers end. The records of odd ID keep their names: each walk must meet each of
# them once, in order, and no deleted record. Harbour's walker follows a record another moved
# to its new place (its key refresh seeks the record's new key), skipping what lies between:
# reported, not judged. Then both checks, dbfcheck and dbfread read the files.
#
# --seeks: seeks while others rename records, with the walks' writers on a table like theirs of
# 64 records, each renamed often. A seeker
# of each engine (opened shared, read-only, deleted records hidden) reads the name of a record
# at random and seeks a name it read a little earlier, until the writers end: a record found
# must hold the name sought, and not be deleted. Harbour writes a record before the keys that
# go with it, so a seek may find the record under the key it is leaving. Harbour's seeker does
# not look again: reported, not judged. STABLE=1: our seeker opened to write, in the stable
# concurrency mode (each record it stands on locked and read again). Then both checks, dbfcheck
# and dbfread read the files.
#
# --locks: one engine holds the table (shared with its file lock, shared, or exclusive) while the
# other tries what needs it: RLOCK, a change, a memo, APPEND, FLOCK and an exclusive open (and
# Harbour PACK and ZAP on a shared open). Each must be refused with the table, its memos and
# its index as they were (hashed before and after), and each done once the holder lets go. Then
# both checks, dbfcheck and dbfread read the files.
#
# The speed runs: four processes of one engine on one table (appends, locked increments,
# seeks), then the other's on a table of its own; and one process of ours on the same work
# alone, shared and exclusive. Wall milliseconds from the start of the first to the end of the
# last, the mean over the rounds.
set -euo pipefail

variant=office
case ${1:-} in
--kill) variant=kill && shift ;;
--kill-commit) variant=killcommit && shift ;;
--plain) variant=plain && shift ;;
--memos) variant=memos && shift ;;
--walks) variant=walks && shift ;;
--seeks) variant=seeks && shift ;;
--locks) variant=locks && shift ;;
esac
ops=${1:-4000}
speedOps=${2:-20000}
rounds=${3:-3}
filler=20000
root=$(cd "$(dirname "$0")/.." && pwd)
ours=$root/build/bench/shared_peer
dbfcheck=$root/build/tools/dbfcheck
harbourHome=${HARBOUR:-/work/harbour}
pin=(taskset -c "${CORES:-2-7}")
RANDOM=${SEED:-$$}
work=$(mktemp -d -p "${WORK:-/tmp}")
# Harbour writes its runtime errors to hb_out.log where it runs: with the run's files.
cd "$work"
status=0
# The tables of a run that found a fault stay for a look.
trap '((status == 0)) && rm -rf "$work" || echo "files kept in $work"' EXIT

[[ -x $ours && -x $dbfcheck ]] || { echo "build $ours and $dbfcheck first" >&2; exit 1; }
. "$root/bench/peers/harbour.sh"
harbourPeer shared.prg "$work/shared"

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
# Waits for processes by number; a status other than 0 or a stderr line is a fault. Not so an
# end by SIGKILL of a process in $killed, nor, with judgeMisses set, status 4 (misses).
reap() {
    local n
    for n in "$@"; do
        local code=0
        wait "${pids[$n]}" || code=$?
        [[ " ${killed[*]:-} " == *" $n "* ]] && ((code == 128 + 9)) && code=0
        [[ -n ${judgeMisses:-} ]] && ((code == 4)) && code=0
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
# Writers of the engines in $engines (ours in place of Harbour's without it), each run as
# "MODE TABLE WRITER WRITERS $ops"; their numbers in $writers.
launchWriters() {
    local mode=$1 table=$2 w
    [[ -n $harbour ]] || engines=(${engines[@]/harbour/ours})
    writers=()
    for ((w = 1; w <= ${#engines[@]}; w++)); do
        launch "${engines[w - 1]}" "$mode" "$table" "$w" "${#engines[@]}" "$ops"
        writers+=($launched)
    done
}
# Both engines' checks of a table whose writers appended APPENDS records, dbfcheck and dbfread.
checkFiles() {
    local table=$1 appends=$2
    "$ours" check "$table" "$appends" 0 >"$work/check.ours" || fail "our check: $(cat "$work/check.ours")"
    if [[ -n $harbour ]]; then
        (cd "$(dirname "$table")" && "$harbour" check "$table" >"$work/check.harbour" 2>&1) ||
            fail "Harbour's check: $(cat "$work/check.harbour")"
    fi
    "$dbfcheck" "$table" >"$work/dbfcheck" 2>&1 || fail "dbfcheck: $(cat "$work/dbfcheck")"
    /usr/bin/python3 -c 'import sys, dbfread; print(len(list(dbfread.DBF(sys.argv[1]))))' "$table" \
        >"$work/dbfread" 2>&1 || fail "dbfread: $(cat "$work/dbfread")"
    echo "checks: ours $(tail -1 "$work/check.ours"), Harbour $(tail -1 "$work/check.harbour" 2>/dev/null || echo -)"
}

# ---- Memos alone --------------------------------------------------------------------------
if [[ $variant == memos ]]; then
    table=$work/memos/MEMOS.DBF
    mkdir "$work/memos"
    maker=${MEMOFILE:-$([[ -n $harbour ]] && echo harbour || echo ours)}
    if [[ $maker == harbour ]]; then
        (cd "$work/memos" && "$harbour" create "$table" 2000)
    else
        "$ours" create "$table" $((2000 - 8)) plain >/dev/null
    fi
    launch ours memoread "$table" "$work/stop"
    readers=($launched)
    [[ -n $harbour ]] && launch harbour memoread "$table" "$work/stop" && readers+=($launched)
    engines=(${MEMOWRITERS:-ours ours harbour harbour})
    launchWriters memos "$table"
    reap "${writers[@]}"
    touch "$work/stop"
    # Harbour reads a memo without any lock (its build leaves HB_MEMO_SAFELOCK out), so its
    # reader meets its own writers' blocks given out again, and at times a block past the end
    # of a file they cut short: reported, judged only when every writer is ours.
    judged=("${readers[@]}")
    [[ " ${engines[*]} " == *" harbour "* ]] && judged=("${readers[0]}")
    judgeMisses=1 reap "${judged[@]}"
    echo "memos ($maker's .fpt): writers ${engines[*]}, $ops steps each"
    for n in "${readers[@]}"; do
        if [[ " ${judged[*]} " != *" $n "* ]]; then
            wait "${pids[$n]}" || true
            [[ ! -s $work/err.$n ]] || echo "${names[$n]%% *} reader (not judged): $(head -c 200 "$work/err.$n")"
        fi
        read -r reads own other blank crossed torn < <(tail -n 1 "$work/out.$n")
        echo "${names[$n]%% *} reader: $reads reads; own $own, other version $other, blank $blank," \
            "crossed $crossed, torn $torn"
        [[ " ${judged[*]} " == *" $n "* ]] || continue
        ((crossed + torn == 0)) || fail "${names[$n]%% *} reader: $(head -n 4 "$work/out.$n")"
    done
    checkFiles "$table" 0
    exit $status
fi

# ---- Locks held by the other engine ---------------------------------------------------------
if [[ $variant == locks ]]; then
    [[ -n $harbour ]] || { echo "--locks needs Harbour"; exit 1; }
    table=$work/locks/CLIENTES.DBF
    mkdir "$work/locks"
    "$ours" create "$table" 16 >/dev/null
    files=("$table" "${table%.DBF}.FPT" "${table%.DBF}.CDX")
    # HOLDER HOW TRIER WANT: TRIER tries while HOLDER holds the table as HOW; "-": nobody holds.
    round=0
    tryWhileHeld() {
        local holder=$1 how=$2 trier=$3 want=$4 held= before
        round=$((round + 1))
        if [[ $holder != - ]]; then
            launch "$holder" hold "$table" "$how" "$work/stop.$round"
            held=$launched
            until grep -q '^held' "$work/out.$held" || ! kill -0 "${pids[$held]}" 2>/dev/null; do sleep 0.05; done
        fi
        before=$(sha256sum "${files[@]}")
        launch "$trier" try "$table" "$want"
        reap "$launched"
        if [[ $want != granted && $before != "$(sha256sum "${files[@]}")" ]]; then
            fail "$trier wrote while $holder held the table ($how)"
        fi
        echo "$holder holding ($how), $trier: $(tr '\n' ',' <"$work/out.$launched")"
        if [[ -n $held ]]; then
            touch "$work/stop.$round"
            reap "$held"
        fi
    }
    tryWhileHeld harbour flock ours refused
    tryWhileHeld - - ours granted
    tryWhileHeld ours flock harbour refused
    tryWhileHeld - - harbour granted
    tryWhileHeld ours shared harbour exclusive
    tryWhileHeld harbour shared ours exclusive
    tryWhileHeld harbour exclusive ours refused
    tryWhileHeld ours exclusive harbour refused
    checkFiles "$table" 2
    exit $status
fi

# ---- Walks and seeks ----------------------------------------------------------------------
# A reader of each engine (MODE walk or seek) on a table of RECORDS filler rows, started once
# each says it is ready, and the walks' writers; the readers' last lines "count ... bad" are
# judged for ours, reported for Harbour's.
besideWalkWriters() {
    local mode=$1 records=$2 what=$3
    table=$work/$mode/CLIENTES.DBF
    mkdir "$work/$mode"
    "$ours" create "$table" "$records" >/dev/null
    launch ours "$mode" "$table" "$work/stop" ${STABLE:+stable}
    readers=($launched)
    [[ -n $harbour ]] && launch harbour "$mode" "$table" "$work/stop" && readers+=($launched)
    for n in "${readers[@]}"; do
        until grep -q '^ready' "$work/out.$n" || ! kill -0 "${pids[$n]}" 2>/dev/null; do sleep 0.05; done
    done
    engines=(${WALKWRITERS:-ours ours harbour harbour})
    launchWriters walkwork "$table"
    reap "${writers[@]}"
    touch "$work/stop"
    judgeMisses=1 reap "${readers[@]}"
    echo "${mode}s: writers ${engines[*]}, $ops steps each"
    for n in "${readers[@]}"; do
        local line
        line=$(tail -n 1 "$work/out.$n")
        echo "${names[$n]%% *} ${mode}er: $(printf "$what" $line)"
        [[ ${names[$n]} == harbour* ]] && continue
        ((${line##* } == 0)) || fail "${names[$n]%% *} ${mode}er: $(grep -v ready "$work/out.$n" | head -n 4)"
    done
    checkFiles "$table" "$(total 1 "${writers[@]}")"
    exit $status
}
# The walkers start once they know the order of the names that stay; the seekers on a small
# table, whose records are each renamed often.
[[ $variant == walks ]] && besideWalkWriters walk 2000 '%s walks, %s bad'
[[ $variant == seeks ]] && besideWalkWriters seek 64 '%s seeks, %s found, %s bad'

# ---- A writer killed mid-commit, then Harbour's writers -------------------------------------
if [[ $variant == killcommit ]]; then
    [[ -n $harbour ]] || { echo "--kill-commit needs Harbour"; exit 1; }
    command -v strace >/dev/null || { echo "--kill-commit needs strace"; exit 1; }
    trials=${TRIALS:-24}
    dumper=$root/build/tools/dbfdump
    [[ -x $dumper ]] || { echo "build $dumper first" >&2; exit 1; }
    status=1 # the files stay for a look
    harbourOps=${HARBOUROPS:-500}
    # One trial: VICTIM (ours or harbour) killed at its index write $2, then Harbour's writers;
    # its line "VICTIM crashes damaged unopenable lost readonly what-was-killed" in $work/trials.
    killCommitTrial() {
        local victim=$1 at=$2 dir=$work/trial table index program=$ours crashes=0 damaged=0
        local unopenable=0 readOnly=0 lost=0 where records n code
        rm -rf "$dir" && mkdir "$dir"
        table=$dir/T.DBF index=$dir/T.CDX
        "$ours" create "$table" 2000 >/dev/null
        [[ $victim == harbour ]] && program=$harbour
        { (cd "$dir" && exec "${pin[@]}" strace -f -qq -y -o "$dir/strace" -P "$index" -P "$index.redo" \
            -e trace=pwrite64 -e inject=pwrite64:signal=KILL:when="$at" \
            "$program" work "$table" 1 100000 office steps >"$dir/victim.out" 2>"$dir/victim.err") || true; } 2>/dev/null
        # The write killed; for ours, how many writes of its commit came before it since its save.
        where=$(awk '/pwrite64/ { last = $0; since++ } /T\.CDX\.redo>/ { since = 0 }
            END {
                n = split(last, f, /[<>]/); file = f[2]; sub(/.*\//, "", file)
                match(last, /, [0-9]+, [0-9]+\) = \?$/); split(substr(last, RSTART + 2), a, /[,)]/)
                printf "%s %d+%d", file, a[2], a[1]
                if (v == "ours") printf ", write %d after the save", since
            }' v="$victim" "$dir/strace")
        for n in 1 2; do
            (cd "$dir" && exec timeout 120 "${pin[@]}" "$harbour" work "$table" $((n + 2)) "$harbourOps" \
                office >"$dir/h$n.out" 2>"$dir/h$n.err") &
            hpids[n]=$!
        done
        for n in 1 2; do
            wait "${hpids[n]}" && code=0 || code=$?
            ((code == 0)) && [[ ! -s $dir/h$n.err ]] && continue
            crashes=$((crashes + 1))
            echo "Harbour writer after a kill of $victim's: status $code:" \
                "$(grep -m1 -i 'error' "$dir/h$n.err")" >>"$work/errors"
        done
        records=$(od -An -tu4 -j4 -N4 "$table" | tr -d ' ')
        # A read-only open first, as a reader would meet the index; then our open to write, which
        # finishes a save a kill of ours left, dbfcheck, and the keys each tag holds.
        "$dumper" "$table" --tags >"$dir/readonly" 2>&1 || readOnly=1
        "$ours" work "$table" 9 0 office >"$dir/open.out" 2>&1 || unopenable=1
        "$dbfcheck" "$table" >"$dir/dbfcheck" 2>&1 || damaged=1
        if "$dumper" "$table" --tags >"$dir/tags" 2>&1; then
            lost=$(awk -v r="$records" '$6 ~ /^claves/ { if (r > $5) l += r - $5 } END { print l + 0 }' "$dir/tags")
        else
            unopenable=1
        fi
        echo "$victim $crashes $damaged $unopenable $lost $readOnly $where" >>"$work/trials"
        echo "$victim killed at index write $at ($where): Harbour writers failed $crashes," \
            "read-only refused $readOnly, damaged $damaged, unopenable $unopenable," \
            "keys missing $lost of $records records x3" \
            "$(grep -m1 -v 'como al reconstruirla' "$dir/dbfcheck" | head -c 160)"
        ((damaged + unopenable == 0)) || cp -r "$dir" "$work/kept.$victim.$at"
    }
    for ((t = 1; t <= trials; t++)); do
        at=$((20 + RANDOM % 400))
        killCommitTrial ours "$at"
        killCommitTrial harbour "$at"
    done
    echo "killed mid-commit, then 2 Harbour writers of $harbourOps steps; $trials trials each:"
    for victim in ours harbour; do
        awk -v v=$victim '$1 == v { c += ($2 > 0); d += $3; u += $4; l += $5; r += $6; n++ }
            END { printf "%-8s killed: Harbour failed after it in %d, read-only refused %d, damaged %d, unopenable %d, keys missing %d (%d trials)\n", v, c, r, d, u, l, n }' "$work/trials"
    done
    [[ -s $work/errors ]] && sort "$work/errors" | uniq -c | sort -rn | head -n 10
    exit 0
fi

# ---- The shared run ----------------------------------------------------------------------
# Kills writer process $1 once it has reported step $2 written, a few milliseconds on, so that
# the kill falls anywhere in a step.
killAt() {
    local n=$1 at=$2 step
    while kill -0 "${pids[$n]}" 2>/dev/null; do
        step=$(tail -n 1 "$work/out.$n" | awk '$1 == "step" { print $2 }')
        if ((${step:-0} >= at)); then
            sleep 0.00$((RANDOM % 10))
            kill -KILL "${pids[$n]}" 2>/dev/null || true # unless it is over
            return
        fi
        sleep 0.00$((RANDOM % 10))
    done
}
# The steps process $1 reported written.
stepsOf() { grep '^step' "$work/out.$1" | tail -n 1 | awk '{ print $2 }' | grep . || echo 0; }

table=$work/mixed/CLIENTES.DBF
mkdir "$work/mixed"
"$ours" create "$table" "$filler" "$([[ $variant == plain ]] && echo plain)" >/dev/null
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
    option=$([[ $variant == kill ]] && echo steps || true)
    [[ $engine == ours && -n ${STABLE:-} && $variant != kill ]] && option=stable
    launch $engine work "$table" "$w" "$ops" office "$option"
    writers+=($launched)
done
killed=() killers=() survivors=("${writers[@]}") killedSpec=()
if [[ $variant == kill ]]; then
    # Our first writer and Harbour's first (our second without Harbour), each once it has
    # written between a tenth and nine tenths of its steps.
    killed=("${writers[0]}" "${writers[2]}")
    survivors=("${writers[1]}" "${writers[3]}")
    for n in "${killed[@]}"; do
        killAt "$n" $((ops / 10 + (RANDOM * 32768 + RANDOM) % (ops * 8 / 10 + 1))) &
        killers+=($!)
    done
fi
reap "${writers[@]}"
for k in "${killers[@]}"; do wait "$k"; done
touch "$work/stop"
judgeMisses=$([[ $variant == kill ]] && echo 1) reap "${readers[@]}"
for n in "${killed[@]}"; do
    if [[ $(tail -n 1 "$work/out.$n") != step* ]]; then
        survivors+=("$n") # it ended before its kill
        continue
    fi
    set -- ${names[$n]} # engine work TABLE WRITER ...
    killedSpec+=("$1:$4:$(stepsOf "$n")")
done
appends=$(total 1 "${survivors[@]}")
increments=$(total 2 "${survivors[@]}")
missed=$(total 5 "${survivors[@]}")
whose=
[[ $variant == kill ]] && whose="survivors' "
echo "shared run ($variant): ${names[${writers[0]}]%% *} x2, ${names[${writers[3]}]%% *} x2 writers of $ops steps;" \
    "$whose$appends appends, $increments increments, $(total 4 "${writers[@]}" "${readers[@]}") seeks" \
    "${killedSpec[*]:+; killed (engine:writer:steps written) ${killedSpec[*]}}"
OUR_WRITERS=$([[ -n $harbour ]] && echo 1 2) \
    "$ours" check "$table" "$appends" "$increments" "${killedSpec[@]}" >"$work/check.ours" || true
grep -q '^check ok' "$work/check.ours" || fail "our check: $(cat "$work/check.ours")"
grep -q "(filler $filler," "$work/check.ours" || fail "our check: not $filler filler records"
grep '^killed' "$work/check.ours" || true
# The records Harbour's kill left unfinished: their numbers and IDs.
unfinished=$(awk '$1 == "unfinished" { print $2 }' "$work/check.ours" | paste -sd,)
unfinishedIds=$(awk '$1 == "unfinished" { print $3 }' "$work/check.ours")
[[ -z $unfinished ]] || echo "left out of the tags' comparison: records $unfinished"
# A reader's miss is a fault, but for a record Harbour's kill left unfinished.
for n in "${readers[@]}"; do
    reported=$(tail -n 1 "$work/out.$n" | awk '{ print $5 + 0 }')
    ids=$(awk '$1 == "missed" { print $2 }' "$work/out.$n")
    ((reported == $(grep -c . <<<"$ids"))) || fail "${names[$n]}: $reported seeks missed"
    for id in $ids; do
        [[ $variant == kill ]] && grep -qx "$id" <<<"$unfinishedIds" && continue
        fail "${names[$n]}: missed ID $id"
    done
done
((missed == 0)) || fail "$missed seeks missed by writers"
if [[ -n $harbour ]]; then
    (cd "$work/mixed" && "$harbour" check "$table" "$unfinished" >"$work/check.harbour" 2>&1) || true
    grep -q '^check ok' "$work/check.harbour" || fail "Harbour's check: $(cat "$work/check.harbour")"
fi
# dbfcheck names each tag's first difference from its rebuild: one may only be at a record
# left unfinished.
if ! "$dbfcheck" "$table" >"$work/dbfcheck" 2>&1; then
    awk -v left=",$unfinished," '
        / DIFIERE: la clave / {
            x = $9; y = $13; sub(/,$/, "", x); sub(/;$/, "", y)
            if (index(left, "," x ",") || index(left, "," y ",")) next
        }
        / DIFIERE: [0-9]+ claves, reconstruida [0-9]+$/ && left != ",," { next }
        { bad = bad || / DIFIERE|dbfcheck/ }
        END { exit bad }' "$work/dbfcheck" || fail "dbfcheck: $(cat "$work/dbfcheck")"
fi
records=$(awk '$1 == "records" { print $2 }' "$work/check.ours")
/usr/bin/python3 - "$table" "${records:-0}" >"$work/dbfread" 2>&1 <<'EOF' || fail "dbfread: $(cat "$work/dbfread")"
import sys, dbfread
table, count = sys.argv[1], int(sys.argv[2])
rows = list(dbfread.DBF(table, encoding='cp1252'))
assert len(rows) == count, f'{len(rows)} records, {count} expected'
for r in rows:
    name = r['NAME'].rstrip()
    notes = r['NOTES'] or ''
    # An append a kill cut short stands blank, memo and all.
    memo = f"ID {int(r['ID'])} NAME {name} " if r['ID'] or name else ''
    assert notes.startswith(memo) and (memo or not notes), f"record {r['ID']}: {notes[:40]!r}"
EOF
echo "checks: ours $(tail -1 "$work/check.ours"), Harbour $(tail -1 "$work/check.harbour" 2>/dev/null || echo -)," \
    "dbfcheck $(wc -l <"$work/dbfcheck") lines, dbfread ${records:-?} records"
[[ $variant == office && -z ${STABLE:-} ]] || exit $status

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
