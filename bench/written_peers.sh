#!/usr/bin/env bash
# Every table the program's writers leave, read by Harbour's DBFCDX and by Python's dbfread beside
# our engine, each reader's account compared line by line. Not part of CI: Harbour is built
# outside the repository. Run after building the tools, the program and build/bench/written_peer:
#   bench/written_peers.sh [TABLE.dbf ...]
# BUILD names the build folder (default build), HARBOUR Harbour's installation (default
# /work/harbour; hbmk2 in its bin/), WORK the folder the run's files go in (default a new one
# under /tmp, kept when a reader disagreed). Given tables, only those are read; else the run
# lays out a demo installation (scripts/lay-out-demo), runs the import on it under a virtual
# display when Xvfb and xdotool are installed (Enter pressed on its dialog), then the company
# administration (create, copies whole, emptied and emptied up to a date, the test company, a
# recovery, a renumbering), a change of chart of accounts, a list report exported with its
# totals, a page table and a stored sheet, and reads every .dbf under the installation.
#
# For each table, build/bench/written_peer (ours) and bench/peers/readall.prg (Harbour) print
# the record count, the fields, every record in file order (text bytes, numbers with their
# decimals, dates, logicals, each memo's length and CRC-32), and per tag its key, FOR, direction,
# key count, the records in its order and whether a seek of each record's own key finds a record
# with that key; bench/peers/readall.py (dbfread) prints the same up to the tags. Harbour also
# writes a twin of each table (its structure, records and tags made in the same order) that
# bench/peers/twin.py sets beside ours byte by byte, the .dbf and the .cdx, leaving aside what
# each engine may write its own way (its docstring names it). A table whose accounts differ is
# named with the differences (ours "<", the other ">"; "twin": the bytes that differ); the
# status is 1 when any does.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD:-$root/build}" && pwd)
harbourHome=${HARBOUR:-/work/harbour}
ours=$build/bench/written_peer
work=$(mktemp -d -p "${WORK:-/tmp}")
status=0
trap '((status == 0)) && rm -rf "$work" || echo "files kept in $work"' EXIT
[[ -x $ours ]] || { echo "build $ours first" >&2; exit 1; }

. "$root/bench/peers/harbour.sh"
harbourPeer readall.prg "$work/readall"
python=/usr/bin/python3
"$python" -c 'import dbfread' 2>/dev/null || python=

# The import's dialog ("Clientes GoldMine") pressed with Enter, then its closing message: on a
# display of its own.
runImport() {
    local demo=$1
    if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
        echo "no Xvfb or xdotool: the import is left out"
        return
    fi
    local display=:$((90 + RANDOM % 100)) xvfb app window
    Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    (cd "$demo/bin" && DISPLAY=$display exec timeout 120 ./clientesgoldmine 1 >"$work/import.log" 2>&1) &
    app=$!
    window=$(DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --name \
        "^Clientes GoldMine\$" | head -1) || true
    sleep 1
    for _ in $(seq 30); do
        kill -0 "$app" 2>/dev/null || break
        [[ -n $window ]] && DISPLAY=$display xdotool key --window "$window" Return 2>/dev/null || true
        sleep 1
        window=$(DISPLAY=$display xdotool search --onlyvisible --name . 2>/dev/null | tail -1) || true
    done
    wait "$app" || echo "the import ended with status $?"
    kill "$xvfb"
}

tables=("$@")
if ((${#tables[@]} == 0)); then
    demo=$work/demo
    tools=$build/tools
    "$root/scripts/lay-out-demo" "$build" "$demo" >/dev/null
    runImport "$demo"
    {
        "$tools/companyadmin" "$demo" create 2 "Segunda empresa"
        "$tools/companyadmin" "$demo" copy 1 3 "Copia entera"
        "$tools/companyadmin" "$demo" copy 1 4 "Copia vaciada" --empty
        "$tools/companyadmin" "$demo" copy 1 7 "Copia vaciada a fecha" --empty-partial 31/12/2024
        "$tools/companyadmin" "$demo" copy 1 9 "Para vaciar"
        "$tools/companyadmin" "$demo" empty 9 --partial 31/12/2024
        "$tools/companyadmin" "$demo" test-company 1
        "$tools/companyadmin" "$demo" recover 5 "Empresa recuperada"
        "$tools/companyadmin" "$demo" renumber 3 8
        "$tools/pgctool" "$demo" convert 8 PGC2007
        "$tools/reportrun" "$demo/QUB001/Clientes.dbf" NUMERO:15,NOMBRE:90,CUENTA:30,BRUTO:30:S \
            --export-dbf "$demo/tmp/listado.dbf" --totals-dbf "$demo/tmp/totales.dbf"
        "$tools/pagetool" "$demo/ejemplos/paginas.txt" --table "$demo/tmp/PAGINAS.DBF"
        "$tools/sheettool" store "$demo/QUB001" 01 "Factura corta" "$demo/ejemplos/hoja.txt"
    } >"$work/writers.log" 2>&1 || { status=1; cat "$work/writers.log"; exit 1; }
    # The contact manager's files are read by the import, never written: dBASE IV with .dbt
    # memos and an .mdx, which DBFCDX does not read, and dbfread counts each .dbt memo's 8-byte
    # block header into its text.
    echo "company 1's customers after the import: $("$ours" "$demo/QUB001/Clientes.dbf" | head -1)"
    mapfile -t tables < <(find "$demo" -iname '*.dbf' -not -path "$demo/GoldMine/*" | sort)
fi

compared=0
differing=0
for table in "${tables[@]}"; do
    name=${table#"$work"/}
    out=$work/read/${name//\//_}
    mkdir -p "$work/read"
    "$ours" "$table" >"$out.ours" 2>&1 || true
    verdicts=()
    if [[ -n $harbour ]]; then
        mkdir -p "$out.twin"
        (cd "$work" && "$harbour" "$table" "$out.twin/twin.dbf" >"$out.harbour" 2>&1) || true
        diff "$out.ours" "$out.harbour" >"$out.harbour.diff" || verdicts+=(harbour)
        if [[ -n $python && -f $out.twin/twin.dbf ]]; then
            "$python" "$root/bench/peers/twin.py" "$table" "$out.twin/twin.dbf" >"$out.twin.diff" 2>&1
            [[ -s $out.twin.diff ]] && verdicts+=(twin)
        fi
    fi
    if [[ -n $python ]]; then
        "$python" "$root/bench/peers/readall.py" "$table" >"$out.dbfread" 2>&1 || true
        grep -v -e '^tag ' -e '^walk' -e '^seek ' -e '^key error' "$out.ours" |
            diff - "$out.dbfread" >"$out.dbfread.diff" || verdicts+=(dbfread)
    fi
    compared=$((compared + 1))
    if ((${#verdicts[@]} > 0)); then
        differing=$((differing + 1))
        status=1
        echo "== $name: ${verdicts[*]} read it otherwise"
        for v in "${verdicts[@]}"; do head -c 2000 "$out.$v.diff"; done
    fi
done
echo "$compared tables read, $differing read otherwise by another reader"
exit "$status"
