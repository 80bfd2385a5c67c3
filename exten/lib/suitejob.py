"""The job key file as the suite's scripts read it.

A job key file is a dBASE table of records CLASE (C1), NOMBRE (C30), TIPO (C1), NUMERO (N16.4),
DECIMALES (N1) and TEXTO (C128): job parameters have CLASE "C" (a name written twice keeps its
last value), data keys CLASE "D" (a name written twice keeps its first). TIPO "C" means the
value is the text, any other letter that it is the number with DECIMALES decimals.
"""
import sys

from dbfread import DBF

ENCODING = "cp1252"


def _value(record):
    if (record["TIPO"] or "C") == "C":
        return (record["TEXTO"] or "").strip()
    return record["NUMERO"] or 0


class Job:
    def __init__(self, path):
        self.path = path
        self.parameters = {}
        self.keys = {}
        self.decimals = {}
        table = DBF(path, encoding=ENCODING, char_decode_errors="replace", ignore_missing_memofile=True)
        for record in table:
            name = (record["NOMBRE"] or "").strip()
            kind = (record["CLASE"] or "").strip()
            if kind == "C":
                self.parameters[name] = _value(record)
            elif kind == "D" and name not in self.keys:
                self.keys[name] = _value(record)
                self.decimals[name] = record["DECIMALES"] or 0

    def parameter(self, name, default=""):
        return self.parameters.get(name, default)

    def numbered(self, name):
        """The values of NAME.1, NAME.2 ... up to the first one missing."""
        values, k = [], 1
        while "%s.%d" % (name, k) in self.parameters:
            values.append(self.parameters["%s.%d" % (name, k)])
            k += 1
        return values


def native(path):
    """A path the suite wrote: backslashes become slashes."""
    return path.replace("\\", "/")


def job_from_arguments():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: %s KEYFILE\n" % sys.argv[0])
        sys.exit(1)
    return Job(sys.argv[1])
