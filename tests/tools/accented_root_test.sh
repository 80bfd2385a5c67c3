#!/usr/bin/env bash
# The tools that take files of an installation, run as a person runs them over one whose path
# holds "ñ" and "€", with a temporary folder named the same way: a sheet stored under a Spanish
# name and listed back, a report of that table exported and read by python3-dbfread, pages of a
# sheet drawn to PDF, and the refusal of a damaged table in whole Spanish naming its folder.
# Nothing is left in the temporary folder.
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/instalación ñ €"
export TMPDIR="$scratch/tmp ñ €" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$root" "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$build/tests/fixtures/make_demo_installation" "$root" --examples >/dev/null
"$build/tools/mkmodels" "$root/Modelos" >/dev/null
cp "$source/resources/trad.trd" "$root/bin/"
sheettool="$build/tools/sheettool" reportrun="$build/tools/reportrun"

fail() {
    echo "$*" >&2
    exit 1
}
nothing_left() {
    [ -z "$(ls -A "$TMPDIR")" ] || fail "$1 left in the temporary folder: $(ls -A "$TMPDIR")"
}

test "$("$sheettool" store "$root/QUB001" 01 "Año Ñandú" "$root/ejemplos/hoja.txt")" = 2 ||
    fail "the sheet was not stored as number 2"
"$build/tools/dbfcheck" "$root/QUB001/Formhoja.dbf" >/dev/null
listed=$("$sheettool" candidates "$root" 01)
printf '%s\n' "$listed" | grep -qx "Empresa activa·01·2·Año Ñandú" || fail "listed: $listed"

"$reportrun" "$root/QUB001/Formhoja.dbf" TIPO,NUMERO,TEXTO --export-dbf "$root/hojas ñ.dbf"
nothing_left reportrun
/usr/bin/python3 - "$root" <<'PY'
import sys, dbfread
root = sys.argv[1]
stored = [(r["TIPO"], r["NUMERO"], r["TEXTO"].rstrip())
          for r in dbfread.DBF(root + "/QUB001/Formhoja.dbf", encoding="cp1252")]
assert ("01", 2, "Año Ñandú") in stored, stored
exported = [(r["TIPO"], r["NUMERO"], r["TEXTO"].rstrip())
            for r in dbfread.DBF(root + "/hojas ñ.dbf")]
assert exported == stored, (exported, stored)
PY

"$sheettool" page "$root/ejemplos/hoja.txt" --records 3 --pdf "$root/hoja ñ.pdf" >/dev/null
nothing_left "sheettool page"
pdftotext "$root/hoja ñ.pdf" - | grep -q "REF 3" || fail "the sheet's pages are not in the PDF"

printf 'no es una tabla' >"$root/QUB001/Roto ñ.dbf"
status=0
refusal=$("$reportrun" "$root/QUB001/Roto ñ.dbf" TEXTO 2>&1 >/dev/null) || status=$?
nothing_left "a refused report"
[ "$status" -eq 1 ] && printf '%s' "$refusal" | iconv -f UTF-8 -t UTF-8 >/dev/null &&
    printf '%s' "$refusal" | grep -qF "El fichero $root/QUB001/Roto ñ.dbf está dañado" ||
    fail "the damaged table gave status $status and: $refusal"
