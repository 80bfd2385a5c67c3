"""A table of ours beside the twin Harbour's DBFCDX writes of it (bench/peers/readall.prg TABLE
TWIN), byte by byte, for bench/written_peers.sh:
    python3 twin.py TABLE TWIN
Prints one line per difference and nothing when the two agree. Left aside, as both forms are
the format's: a field an append left blank (Harbour writes the 0 or "F" it reads), memo block
numbers, the date of the last update, the header's length (Harbour ends the field list
with 0x0D 0x00, ours with 0x0D alone), the code page mark (Harbour leaves it 0), a field's
displacement in the record (FoxPro's, which Harbour leaves 0). The .cdx is compared tag by tag,
its header and the entries its leaves hold, not page by page: a table whose records were
deleted keeps its free pages, which a twin made afresh has not, and an entry may share more or
fewer of its key's bytes with the one before it and mean the same key. Its header's root and
free list pointers, change counter (bytes 8-11), Harbour's own mark (bytes 16-23: header and
page lengths, "RCHB") and bytes 500-501, which the format reserves, are left aside. The .fpt
differs by design (Harbour keeps a list of free blocks in it); its memos are compared as read.
"""
import glob
import os
import struct
import sys


def dbf_parts(path):
    b = open(path, "rb").read()
    count, hlen, rlen = struct.unpack("<IHH", b[4:12])
    fields = []
    p = 32
    while p < hlen and b[p] != 0x0D:
        d = b[p:p + 32]
        fields.append((d[0:11].split(b"\0")[0].decode("latin-1"), d[0:12], d[16:19], d[19:32],
                       chr(d[11])))
        p += 32
    return b, count, hlen, rlen, fields


def sibling(path, ext):
    base = os.path.splitext(path)[0]
    for f in glob.glob(glob.escape(base) + ".*"):
        if os.path.splitext(f)[1].lower() == ext:
            return f
    return None


def same_value(kind, x, y):
    """A field left blank by an append is the same as Harbour's writing of the blank it reads
    (0, "F"); memo fields point to blocks each engine places its own way."""
    if x == y or kind in "MGP":
        return True
    if x.strip() == b"":
        blank = {"N": lambda v: v.strip(b" 0.") == b"", "F": lambda v: v.strip(b" 0.") == b"",
                 "L": lambda v: v in (b"F", b"f", b"?"), "D": lambda v: v.strip() == b""}
        return kind in blank and blank[kind](y)
    return False


def compare_dbf(ours, twin, out):
    a, ca, ha, ra, fa = dbf_parts(ours)
    b, cb, hb, rb, fb = dbf_parts(twin)
    for name, off in (("version", 0), ("flags", 28)):
        if a[off] != b[off]:
            out.append("dbf %s byte %d: ours %#04x, harbour %#04x" % (name, off, a[off], b[off]))
    if (ca, ra) != (cb, rb):
        out.append("dbf records %d of %d bytes, harbour %d of %d" % (ca, ra, cb, rb))
    for x, y in zip(fa, fb):
        if x[1:] != y[1:]:
            out.append("dbf field %s descriptor: ours %s, harbour %s" % (
                x[0], (x[1] + x[2] + x[3]).hex(), (y[1] + y[2] + y[3]).hex()))
    if len(fa) != len(fb):
        out.append("dbf %d fields, harbour %d" % (len(fa), len(fb)))
    shown = 0
    for r in range(min(ca, cb)):
        x = a[ha + r * ra:ha + (r + 1) * ra]
        y = b[hb + r * rb:hb + (r + 1) * rb]
        if x == y:
            continue
        o = 1
        for name, d, lens, _, kind in fa:
            ln = lens[0]
            if not same_value(kind, x[o:o + ln], y[o:o + ln]) and shown < 20:
                out.append("dbf record %d %s: ours %r, harbour %r" % (r + 1, name, x[o:o + ln], y[o:o + ln]))
                shown += 1
            o += ln
        if x[0] != y[0]:
            out.append("dbf record %d deletion flag: ours %r, harbour %r" % (r + 1, x[0:1], y[0:1]))
    ta, tb = a[ha + ca * ra:], b[hb + cb * rb:]
    if ta != tb:
        out.append("dbf after the records: ours %r, harbour %r" % (ta[:8], tb[:8]))


def leaves(data, root, key_length):
    """The entries of a tag's tree, leaf after leaf from the leftmost: (key, record) with each
    key's trailing blanks given back."""
    page = root
    while not struct.unpack("<H", data[page:page + 2])[0] & 2:
        page = struct.unpack(">I", data[page + 12 + key_length + 4:page + 12 + key_length + 8])[0]
    entries = []
    while page not in (0xFFFFFFFF, 0) and page + 512 <= len(data):
        node = data[page:page + 512]
        count = struct.unpack("<H", node[2:4])[0]
        recmask = struct.unpack("<I", node[14:18])[0]
        dupmask, trailmask, recbits, dupbits, _, size = node[18:24]
        end, previous = 512, b""
        for k in range(count):
            e = int.from_bytes(node[24 + k * size:24 + (k + 1) * size], "little")
            dup = (e >> recbits) & dupmask
            trail = (e >> (recbits + dupbits)) & trailmask
            end -= key_length - dup - trail
            previous = previous[:dup] + node[end:end + key_length - dup - trail] + b" " * trail
            entries.append((previous, e & recmask))
        page = struct.unpack("<I", node[8:12])[0]
    return entries


def tags(data):
    """Each tag's name, header page and key length, from the file's directory."""
    found = {}
    for name, header in leaves(data, struct.unpack("<I", data[0:4])[0], 10):
        found[name.rstrip(b" \0").decode("latin-1")] = header
    return found


def compare_cdx(ours, twin, out):
    """Tag by tag, wherever each engine put its pages: the header but for the root and free
    list pointers, and the entries the leaves hold."""
    a, b = open(ours, "rb").read(), open(twin, "rb").read()
    masked = set(range(0, 12)) | set(range(16, 24)) | {500, 501}
    ta, tb = tags(a), tags(b)
    if list(ta) != list(tb):
        out.append("cdx tags %s, harbour %s" % (list(ta), list(tb)))
    for name in ta:
        if name not in tb:
            continue
        x, y = a[ta[name]:ta[name] + 1024], b[tb[name]:tb[name] + 1024]
        for pos in range(1024):
            if pos not in masked and x[pos] != y[pos]:
                out.append("cdx %s header byte %d: ours %#04x, harbour %#04x" % (name, pos, x[pos], y[pos]))
        length = struct.unpack("<H", x[12:14])[0]
        ea = leaves(a, struct.unpack("<I", x[0:4])[0], length)
        eb = leaves(b, struct.unpack("<I", y[0:4])[0], length)
        if ea != eb:
            first = next((i for i, (u, v) in enumerate(zip(ea, eb)) if u != v), min(len(ea), len(eb)))
            out.append("cdx %s entries: %d, harbour %d; first apart at %d: ours %r, harbour %r" % (
                name, len(ea), len(eb), first, ea[first:first + 1], eb[first:first + 1]))


def main(table, twin):
    out = []
    compare_dbf(table, twin, out)
    x, y = sibling(table, ".cdx"), sibling(twin, ".cdx")
    if (x is None) != (y is None):
        out.append("cdx present: ours %s, harbour %s" % (x is not None, y is not None))
    elif x:
        compare_cdx(x, y, out)
    for line in out:
        print(line)


main(sys.argv[1], sys.argv[2])
