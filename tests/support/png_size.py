#!/usr/bin/env python3
"""Reads a PNG whole, as a picture viewer would: the signature, every chunk's checksum, the
header, the image data inflated to exactly the rows the header promises, and the end chunk last.
Prints WIDTHxHEIGHT and ends with 0 for a whole picture; says what is wrong and ends with 1
otherwise (a file cut short, an empty one, another kind of file)."""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def main(path):
    data = open(path, "rb").read()
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return "not a PNG (%d bytes)" % len(data)
    pos, header, idat, ended = 8, None, b"", False
    while pos < len(data):
        if pos + 8 > len(data):
            return "cut short in a chunk header"
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            return "cut short in chunk %r" % kind
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            return "bad checksum in chunk %r" % kind
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            ended = pos + 12 + length == len(data)
            break
        pos += 12 + length
    if header is None or not ended:
        return "no header or no end"
    width, height, depth, colour, _, _, interlace = header
    if interlace != 0 or colour not in CHANNELS:
        return "a form this reader does not take"
    row = (width * CHANNELS[colour] * depth + 7) // 8
    if len(zlib.decompress(idat)) != height * (1 + row):
        return "the image data does not fill the picture"
    print("%dx%d" % (width, height))
    return None


if __name__ == "__main__":
    try:
        problem = main(sys.argv[1])
    except (OSError, zlib.error) as error:
        problem = str(error)
    if problem:
        print(problem)
        sys.exit(1)
