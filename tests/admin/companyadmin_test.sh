#!/usr/bin/env bash
# companyadmin over a fresh demo installation: new companies from its base company (one named in
# UTF-8 on the command line), an emptied copy, renumbering, and the test company twice, after
# which no customer name of the source is left anywhere under QUB950 and the company list has
# exactly one row 950 (read by python3-dbfread).
set -euo pipefail
build=$1 source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
tool="$build/tools/companyadmin"
"$build/tests/fixtures/make_demo_installation" "$root" >/dev/null
"$build/tools/mkmodels" "$root/Modelos" >/dev/null
cp "$source/resources/trad.trd" "$root/bin/"

"$tool" "$root" create 2 "Nueva"
# A name typed in the terminal's UTF-8 is stored as the tables hold text (CP1252), and the
# tool's Spanish refusal reaches the terminal in UTF-8.
"$tool" "$root" create 5 "Ñandú €"
if refusal=$("$tool" "$root" create 5 "Otra" 2>&1); then
    echo "a number in use was accepted" >&2
    exit 1
fi
if ! printf '%s' "$refusal" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 ||
    ! printf '%s' "$refusal" | grep -q "número"; then
    echo "the refusal is not Spanish in UTF-8: $refusal" >&2
    exit 1
fi
# 950 is the test company's, free in the list or not.
if "$tool" "$root" copy 1 950 "Real" 2>/dev/null; then
    echo "a copy was given the test company's number" >&2
    exit 1
fi
# The demo company lacks most tables: the copy takes them from the models, saying so.
"$tool" "$root" copy 1 3 "Copia vaciada" --empty 2>/dev/null
"$tool" "$root" renumber 3 4
if "$tool" "$root" renumber 4 2 2>/dev/null; then
    echo "renumbering onto a listed company was accepted" >&2
    exit 1
fi
"$tool" "$root" test-company 1
"$tool" "$root" test-company 1

if grep -rl -e "Mueblesa" -e "Comercial Levante" "$root/QUB950"; then
    echo "the test company keeps a customer's name" >&2
    exit 1
fi
/usr/bin/python3 - "$root" <<'PY'
import sys, dbfread
root = sys.argv[1]
rows = [(r["NUMERO"], r["NOMBRE"].rstrip())
        for r in dbfread.DBF(root + "/Comun/Empresas.dbf", encoding="cp1252")]
assert [n for n, _ in rows].count(950) == 1, rows
assert (2, "Nueva") in rows and (4, "Copia vaciada") in rows, rows
assert (5, "Ñandú €") in rows, rows
names = sorted(r["NOMBRE"].rstrip() for r in dbfread.DBF(root + "/QUB950/Clientes.dbf"))
assert names == ["Cliente 1", "Cliente 2"], names
PY
test -d "$root/QUB004" && test ! -e "$root/QUB003"

# Purging names and removes the folders it finds, whatever their spelling.
mkdir "$root/QUB12X" "$root/qub013"
purged=$("$tool" "$root" purge | sed 's|[\\/]$||; s|.*[\\/]||' | sort | tr '\n' ' ')
test "$purged" = "QUB12X qub013 " || { echo "purge reported: $purged" >&2; exit 1; }
test ! -e "$root/QUB12X" && test ! -e "$root/qub013"
