"""List-report export to a CSV file (semicolon separated, Windows-1252, CR LF lines).

The job names the report's data table (FDATOS), the destination (DESTINO) and, per printed
column k, its header (CABECERA.k) and decimals (DECIMALES.k); column k is field k of the data
table.
"""
import os
import sys

# This script's own name would hide the standard csv module.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path = [p for p in sys.path if os.path.abspath(p or ".") != HERE]
import csv  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import suitejob  # noqa: E402
from dbfread import DBF  # noqa: E402


def text(value, decimals):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "S" if value else "N"
    if isinstance(value, (int, float)):
        return ("%.*f" % (int(decimals), value)).replace(".", ",")
    if hasattr(value, "strftime"):
        return value.strftime("%d/%m/%Y")
    return str(value).rstrip()


def main():
    job = suitejob.job_from_arguments()
    data = suitejob.native(job.parameter("FDATOS"))
    target = suitejob.native(job.parameter("DESTINO"))
    if not data or not target:
        sys.stderr.write("csv.py: the job names no FDATOS or DESTINO\n")
        return 2
    headers = job.numbered("CABECERA")
    decimals = job.numbered("DECIMALES")
    table = DBF(data, encoding=suitejob.ENCODING, char_decode_errors="replace",
                ignore_missing_memofile=True)
    fields = table.field_names[: len(headers)] if headers else table.field_names
    with open(target, "w", encoding=suitejob.ENCODING, errors="replace", newline="") as out:
        writer = csv.writer(out, delimiter=";", lineterminator="\r\n")
        writer.writerow(headers or fields)
        for record in table:
            writer.writerow([text(record[f], decimals[k] if k < len(decimals) else 0)
                             for k, f in enumerate(fields)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
