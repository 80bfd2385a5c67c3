"""Python's dbfread reading one table for bench/written_peers.sh: the lines before the tags that
bench/peers/readall.prg prints (dbfread reads no index), in the same form:
    python3 readall.py TABLE
"""
import struct
import sys
import zlib

from dbfread import DBF, FieldParser


class Raw(FieldParser):
    """Text as its bytes, numbers as the number they write; memos as dbfread finds them."""

    def parseC(self, field, data):
        return data

    def parseN(self, field, data):
        text = data.strip(b" \0")
        try:
            return float(text) if text else 0.0
        except ValueError:
            return 0.0

    parseF = parseN


def escaped(data):
    return "".join(chr(b) if 32 <= b <= 126 and b not in b"|\\" else "\\x%02x" % b for b in data)


def value(field, v):
    t = field.type
    if t in "MGWP":
        if v is None:
            v = b""
        if isinstance(v, str):
            v = v.encode("latin-1")
        return "%d:%08x" % (len(v), zlib.crc32(v) & 0xFFFFFFFF)
    if t == "C":
        return escaped(v)
    if t in "NF":
        text = "%.*f" % (field.decimal_count, v)
        return text.lstrip("-") if text.strip("-0.") == "" else text
    if t == "D":
        return v.strftime("%Y%m%d") if v else "        "
    if t == "L":
        return "T" if v else "F"
    return "?" + t


def main(path):
    table = DBF(path, encoding="latin-1", parserclass=Raw, char_decode_errors="strict")
    with open(path, "rb") as f:
        head = f.read(32)
        count, header, length = struct.unpack("<IHH", head[4:12])
        flags = []
        for n in range(count):
            f.seek(header + n * length)
            flags.append(f.read(1) == b"*")
    print("reccount %d" % count)
    for field in table.fields:
        print("field %s %s %d %d" % (field.name, field.type, field.length, field.decimal_count))
    kept = iter(table.records)
    gone = iter(table.deleted)
    for n, deleted in enumerate(flags, 1):
        record = next(gone if deleted else kept)
        cells = [value(field, record[field.name]) for field in table.fields]
        print("%d%s|%s" % (n, "*" if deleted else "", "|".join(cells)))


main(sys.argv[1])
