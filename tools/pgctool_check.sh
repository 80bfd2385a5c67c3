#!/usr/bin/env bash
# pgctool over a fresh demo installation: the plans listed, the conversion list of company 1,
# and its change to PGC2007, read back by an independent reader (python3-dbfread).
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
"$build/tests/fixtures/make_demo_installation" "$root" >/dev/null
"$build/tools/mkmodels" "$root/Modelos" >/dev/null
tool="$build/tools/pgctool"
fail() { echo "pgctool_check: $*" >&2; exit 1; }

list=$("$tool" "$root" list)
[ "$list" = $'PGC1990\tPlan General Contable 1990\nPGC2007\tPlan General Contable 2007' ] ||
    fail "list gave: $list"
rules=$("$tool" "$root" rules 1 PGC2007 2>/dev/null)
[ "$rules" = $'4300001 5700001\n4300003 5700003' ] || fail "rules gave: $rules"
"$tool" "$root" convert 1 PGC1850 2>/dev/null && fail "a plan not installed converted"
"$tool" "$root" convert 1 PGC2007 2>/dev/null || fail "convert failed"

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
