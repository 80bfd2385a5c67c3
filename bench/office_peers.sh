#!/usr/bin/env bash
# The office work of build/bench/dbf_bench's BM_OfficeWork, ours and Harbour's DBFCDX
# (bench/peers/office.prg, built here with Harbour's hbmk2), each on a table opened exclusive and
# shared with nobody else writing: how much sharing costs each engine on work that commits
# nothing. Not part of CI: Harbour is built outside the repository.
#   bench/office_peers.sh [rounds, default 3]
# HARBOUR names Harbour's installation (default /work/harbour), CORE the core both run on
# (default 1), WORK the folder the tables go in (default a new one under /tmp).
set -euo pipefail

rounds=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
ours=$root/build/bench/dbf_bench
harbourHome=${HARBOUR:-/work/harbour}
pin=(taskset -c "${CORE:-1}")
work=$(mktemp -d -p "${WORK:-/tmp}")
trap 'rm -rf "$work"' EXIT

[[ -x $ours ]] || { echo "build $ours first" >&2; exit 1; }
. "$root/bench/peers/harbour.sh"
harbourPeer office.prg "$work/office"

# dbf_bench's own scratch folder goes under TMPDIR.
oursMs=$(cd "$work" && TMPDIR=$work "${pin[@]}" "$ours" --benchmark_filter=OfficeWork \
    --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=$((rounds > 1)) \
    2>/dev/null | awk '$1 ~ /^BM_/ && ($1 ~ /_mean$/ || '"$rounds"' == 1) { print $1, $2 }')
exclusive=$(awk '$1 ~ /OfficeWork\/0/ { print $2 }' <<<"$oursMs")
shared=$(awk '$1 ~ /OfficeWork\/1/ { print $2 }' <<<"$oursMs")
printf '%-10s %14s %10s %8s\n' engine "exclusive ms" "shared ms" ratio
awk -v e="$exclusive" -v s="$shared" 'BEGIN { printf "%-10s %14.0f %10.0f %8.2f\n", "ours", e, s, s / e }'
if [[ -n $harbour ]]; then
    mkdir "$work/harbour"
    e=$(cd "$work/harbour" && "${pin[@]}" "$harbour" exclusive "$work/harbour" "$rounds")
    s=$(cd "$work/harbour" && "${pin[@]}" "$harbour" shared "$work/harbour" "$rounds")
    awk -v e="$e" -v s="$s" 'BEGIN { printf "%-10s %14.0f %10.0f %8.2f\n", "Harbour", e, s, s / e }'
fi
