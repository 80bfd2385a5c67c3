#!/usr/bin/env bash
# Our table engine against Harbour's DBFCDX on the same customer-accounts work: the BM_Cuentas*
# phases of build/bench/peer_work_bench and bench/peers/cuentas.prg built with Harbour's
# `hbmk2 -gtcgi`. Harbour is optional (built outside the repository); without it ours runs alone.
#   bench/compare_peers.sh [records, default 1000000] [rounds, default 1]
# HARBOUR_CUENTAS names the Harbour driver (default /work/harbour/cuentas), CORES the cores
# both are pinned to (default 2-7).
set -euo pipefail

records=${1:-1000000}
rounds=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
ours=$root/build/bench/peer_work_bench
harbour=${HARBOUR_CUENTAS:-/work/harbour/cuentas}
pin=(taskset -c "${CORES:-2-7}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -x $ours ]] || { echo "build $ours first" >&2; exit 1; }
if [[ ! -x $harbour ]]; then
    echo "Harbour driver absent ($harbour): our engine alone"
    harbour=
fi

# The record count in a table's header, to check both sides made the same table.
recordsIn() { od -An -tu4 -j4 -N4 "$1" | tr -d ' '; }

# Rounds alternate the two so that both meet the same machine load; each gets a fresh folder
# so that neither reads the other's files from the page cache.
for ((r = 1; r <= rounds; r++)); do
    mkdir "$work/ours"
    start=$SECONDS
    # Phase lines carry the CPU time in column 4 (milliseconds, as the bench asks) and
    # peak_MB among the counters; a phase that failed its own check prints ERROR instead.
    TMPDIR=$work/ours PEER_WORK_TABLE=$work/ours/CLIENTES.DBF PEER_WORK_RECORDS=$records \
        "${pin[@]}" "$ours" --benchmark_filter=Cuentas 2>&1 |
        awk '/ERROR/ { print "ours: " $0 > "/dev/stderr" }
             /^BM_Cuentas/ && $5 == "ms" { name = $1; sub(/^BM_Cuentas/, "", name); sub(/\/.*/, "", name)
                 peak = $0; sub(/.*peak_MB=/, "", peak); sub(/ .*/, "", peak); print name, $4, peak }' \
            >>"$work/ours.txt"
    echo "round $r: ours $((SECONDS - start)) s, $(recordsIn "$work/ours/CUENTAS.DBF") records"
    rm -rf "$work/ours"

    [[ -n $harbour ]] || continue
    mkdir "$work/harbour"
    start=$SECONDS
    (cd "$work/harbour" && "${pin[@]}" "$harbour" "$records") |
        awk -v n="$records" '{ print $1, $2, $4 }
             $6 != ($1 == "RandomNameSeeks" ? 100000 : n) { print "Harbour: " $1 " counted " $6 > "/dev/stderr" }' \
            >>"$work/harbour.txt"
    echo "round $r: Harbour $((SECONDS - start)) s, $(recordsIn "$work/harbour/CUENTAS.dbf") records"
    rm -rf "$work/harbour"
done

# Mean CPU and highest peak per phase over the rounds, phases in the order they ran.
touch "$work/harbour.txt"
awk 'FNR == 1 { side++ }
     { if (!seen[$1]++) order[++phases] = $1
       cpu[side, $1] += $2; runs[side, $1]++; if ($3 > peak[side, $1]) peak[side, $1] = $3 }
     END {
       printf "%-20s %10s %11s %13s %8s %11s\n", "phase", "ours ms", "Harbour ms", "ours/Harbour", "ours MB", "Harbour MB"
       for (i = 1; i <= phases; i++) {
         p = order[i]; o = cpu[1, p] / runs[1, p]
         if (runs[2, p]) { h = cpu[2, p] / runs[2, p]
           printf "%-20s %10.1f %11.1f %13.2f %8.1f %11.1f\n", p, o, h, h ? o / h : 0, peak[1, p], peak[2, p] }
         else printf "%-20s %10.1f %11s %13s %8.1f %11s\n", p, o, "-", "-", peak[1, p], "-"
       } }' "$work/ours.txt" "$work/harbour.txt"
