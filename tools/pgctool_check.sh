#!/usr/bin/env bash
# pgctool over a fresh demo installation: the plans listed, the conversion list of company 1,
# and its change to PGC2007, read back by an independent reader (python3-dbfread). A company
# folder linked to a folder outside, or holding a table linked there, is refused in Spanish and
# what the links point at stays byte for byte.
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/instalación"
mkdir "$root"
"$build/tests/fixtures/make_demo_installation" "$root" >/dev/null
"$build/tools/mkmodels" "$root/Modelos" >/dev/null
cp "$source/resources/trad.trd" "$root/bin/"
tool="$build/tools/pgctool"
fail() { echo "pgctool_check: $*" >&2; exit 1; }

# Company 1 as it stands, outside the installation, reached through a linked company folder
# (2) and through a linked chart of accounts in a real one (3).
outside="$scratch/fuera"
cp -r "$root/QUB001" "$outside"
ln -s "$outside" "$root/QUB002"
mkdir "$root/QUB003"
cp "$outside"/* "$root/QUB003/"
rm "$root/QUB003/Cuentas.dbf"
ln -s "$outside/Cuentas.dbf" "$root/QUB003/Cuentas.dbf"
sums() { (cd "$outside" && find . -type f -exec sha256sum {} + && find . -exec stat -c '%n %s %Y' {} +) | sort; }
pristine=$(sums)
for company in 2 3; do
    status=0
    refusal=$("$tool" "$root" convert $company PGC2007 2>&1) || status=$?
    [ "$status" -eq 1 ] && printf '%s' "$refusal" | grep -q \
        "QUB00$company no es una carpeta propia de la instalación: es un enlace a otro sitio" ||
        fail "convert $company gave status $status and: $refusal"
done
[ "$(sums)" = "$pristine" ] || fail "a file outside the installation changed"
rm -r "$root/QUB002" "$root/QUB003"

list=$("$tool" "$root" list)
[ "$list" = $'PGC1990\tPlan General Contable 1990\nPGC2007\tPlan General Contable 2007' ] ||
    fail "list gave: $list"
rules=$("$tool" "$root" rules 1 PGC2007 2>/dev/null)
[ "$rules" = $'4300001 5700001\n4300003 5700003' ] || fail "rules gave: $rules"
"$tool" "$root" convert 1 PGC1850 2>/dev/null && fail "a plan not installed converted"
# A tool without windows opens no browser: it says where the report of the change is, and every
# line it writes on the standard error begins with its name.
mkdir "$scratch/abridor"
printf '#!/bin/sh\necho "$@" >>"%s/abierto"\n' "$scratch" >"$scratch/abridor/xdg-open"
chmod +x "$scratch/abridor/xdg-open"
report=$(PATH="$scratch/abridor:$PATH" "$tool" "$root" convert 1 PGC2007 2>"$scratch/err") ||
    fail "convert failed: $(cat "$scratch/err")"
sleep 0.2
[ ! -e "$scratch/abierto" ] || fail "convert opened $(cat "$scratch/abierto")"
[ "$(dirname "$report")" = "$root/tmp" ] && [ -f "$report" ] || fail "convert printed: $report"
grep -q "Informe de cambios en cuentas" "$report" || fail "$report is not the change's report"
if grep -v -e '^pgctool: ' -e '^  ' "$scratch/err"; then fail "convert wrote lines not its own"; fi

/usr/bin/python3 - "$root/QUB001" <<'PY'
import sys
from dbfread import DBF
folder = sys.argv[1]
accounts = [r['CUENTA'].strip() for r in DBF(folder + '/Cuentas.dbf', encoding='cp1252')]
assert accounts == ['5700001', '5700003', '5720001', '7000001'], accounts
customers = [r['CUENTA'].strip() for r in DBF(folder + '/Clientes.dbf', encoding='cp1252')]
assert customers == ['5700001', '5700003'], customers
params = {r['ETIQUETA'].strip(): r['TEXTO'].strip() for r in DBF(folder + '/Param.dbf', encoding='cp1252')}
assert params['PGC'] == 'PGC2007', params.get('PGC')
groups = open(folder + '/apcuentas.dat', 'rb').read()
assert groups == b'1\xb7Financiaci\xf3n b\xe1sica\r\n4\xb7Acreedores y deudores\r\n', groups
PY
