#!/usr/bin/env bash
# companyadmin over a fresh demo installation whose path holds "ñ" and "€": new companies from
# its base company (one named in UTF-8 on the command line), an emptied copy, renumbering, and the
# test company twice, after which no customer name of the source is left anywhere under QUB950
# and the company list has exactly one row 950 (read by python3-dbfread). Company folders linked
# to a folder outside are refused and what they point at stays byte for byte; a deleted company
# holding a hidden folder is not purged.
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/instalación ñ €"
mkdir "$root"
tool="$build/tools/companyadmin"
"$build/tests/fixtures/make_demo_installation" "$root" >/dev/null
"$build/tools/mkmodels" "$root/Modelos" >/dev/null
cp "$source/resources/trad.trd" "$root/bin/"

"$tool" "$root" create 2 "Nueva"
# A name typed in the terminal's UTF-8 is stored as the tables hold text (CP1252), and the
# tool's Spanish refusal reaches the terminal in UTF-8.
"$tool" "$root" create 5 "Ñandú €"
# Refused with a Spanish text (read from the translations under the root) in UTF-8, and status 1.
refused() {
    local expected=$1 status=0 refusal
    shift
    refusal=$("$tool" "$root" "$@" 2>&1) || status=$?
    if [ "$status" -ne 1 ] || ! printf '%s' "$refusal" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 ||
        ! printf '%s' "$refusal" | grep -q "$expected"; then
        echo "companyadmin $* gave status $status and: $refusal" >&2
        exit 1
    fi
}
refused "Ese número de empresa ya está ocupado" create 5 "Otra"
# 950 is the test company's, free in the list or not.
refused "El número 950 es el de la empresa de pruebas" create 950 "X"
refused "El número 950 es el de la empresa de pruebas" copy 1 950 "Real"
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
assert (5, "Ñandú €") in rows and (950, "Empresa de pruebas") in rows, rows
names = sorted(r["NOMBRE"].rstrip() for r in dbfread.DBF(root + "/QUB950/Clientes.dbf"))
assert names == ["Cliente 1", "Cliente 2"], names
PY
test -d "$root/QUB004" && test ! -e "$root/QUB003"

# Company folders that are links to a folder outside the installation.
outside="$scratch/fuera"
cp -r "$root/QUB001" "$outside"
sums() { (cd "$outside" && sha256sum -- * | sort); }
pristine=$(sums)
mv "$root/QUB950" "$scratch/QUB950"
ln -s "$outside" "$root/QUB950"
refused "es un enlace" test-company 1
ln -s "$outside" "$root/QUB021"
refused "es un enlace" empty 21
ln -s "$outside" "$root/QUB030"
refused "es un enlace" renumber 4 30 --replace
test "$(sums)" = "$pristine" || { echo "a file outside the installation changed" >&2; exit 1; }
test -L "$root/QUB950" && test -L "$root/QUB021" && test -L "$root/QUB030" && test -d "$root/QUB004"
rm "$root/QUB950" "$root/QUB021" "$root/QUB030"
mv "$scratch/QUB950" "$root/QUB950"

# Purging names and removes the folders it finds, whatever their spelling.
mkdir "$root/QUB12X" "$root/qub013"
purged=$("$tool" "$root" purge | sed 's|[\\/]$||; s|.*[\\/]||' | sort | tr '\n' ' ')
test "$purged" = "QUB12X qub013 " || { echo "purge reported: $purged" >&2; exit 1; }
test ! -e "$root/QUB12X" && test ! -e "$root/qub013"
# A deleted company holding a hidden folder is kept whole, and the purge says so.
mkdir -p "$root/QUB014/.oculta"
printf 'datos' >"$root/QUB014/Param.dbf"
refused "guarda la carpeta oculta .oculta" purge
test "$(cat "$root/QUB014/Param.dbf")" = datos && test -d "$root/QUB014/.oculta"

# A deleted company holding a folder its user may not empty is kept whole where it was, to be
# recovered, and the purge says why in Spanish; once the folder may be emptied, the next purge
# removes the company. Run as another user, whom the permission bits bind.
chmod 755 "$scratch"
chown -R nobody "$root"
rm -rf "$root/QUB014"
mkdir -p "$root/QUB015/cerrada"
printf 'datos' >"$root/QUB015/Param.dbf"
printf 'nota' >"$root/QUB015/cerrada/nota.txt"
chown nobody "$root/QUB015" "$root/QUB015/Param.dbf"
asAnother() { XDG_CONFIG_HOME="$root/tmp" setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
status=0
refusal=$(asAnother "$tool" "$root" purge 2>&1 >/dev/null) || status=$?
if [ "$status" -ne 1 ] || ! printf '%s' "$refusal" | grep -q "No se han podido eliminar" ||
    ! printf '%s' "$refusal" | grep -q "No tiene permiso" ||
    printf '%s' "$refusal" | grep -qi "cannot\|denied"; then
    echo "purge of a folder it may not empty gave status $status and: $refusal" >&2
    exit 1
fi
test "$(cat "$root/QUB015/Param.dbf")" = datos && test "$(cat "$root/QUB015/cerrada/nota.txt")" = nota
test ! -e "$root/.QUB015.borrar"
chown nobody "$root/QUB015/cerrada"
purged=$(asAnother "$tool" "$root" purge | sed 's|[\\/]$||; s|.*[\\/]||')
test "$purged" = "QUB015" || { echo "purge reported: $purged" >&2; exit 1; }
test ! -e "$root/QUB015" && test ! -e "$root/.QUB015.borrar"
