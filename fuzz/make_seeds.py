#!/usr/bin/env python3
"""Writes a few small, valid applets as a starting corpus for the loader fuzzer."""
import os
import struct
import sys


def text(s):
    units = s.encode("utf-16-le")
    return struct.pack("<i", len(units) // 2) + units


def applet(code, strings=(), globals_=(), libraries=(), resources=()):
    code_bytes = b"".join(code)
    header = bytearray(96)
    instructions = len(code)
    for offset, value in ((0, 3000), (24, instructions), (28, len(code_bytes)), (32, len(strings)),
                          (40, len(libraries)), (48, len(resources)), (56, len(globals_))):
        struct.pack_into("<i", header, offset, value)
    body = code_bytes + b"".join(text(s) for s in strings) + b"".join(globals_)
    body += b"".join(text(s) for s in libraries)
    body += b"".join(struct.pack("<ii", rid, len(data)) + data for rid, data in resources)
    return bytes(header) + body


def op(code, operand=None, fmt="<i"):
    return bytes([code]) + (struct.pack(fmt, operand) if operand is not None else b"")


CINT, CFLOAT, CSTRING, ADD, HALT, SAVE, LOAD, LIBCALL = 0, 2, 3, 15, 40, 9, 8, 55
block = struct.pack("<ii", 2, 2) + bytes([3, 0]) + struct.pack("<i", 2) + b"\x03" + text("g") + b"\x00" + struct.pack("<i", 5)
seeds = {
    "halt": applet([op(HALT)]),
    "arith": applet([op(CINT, 2), op(CFLOAT, 1.5, "<d"), op(ADD), op(HALT)]),
    "strings": applet([op(CSTRING, 0), op(CSTRING, 1), op(ADD), op(HALT)], strings=("ab", "")),
    "globals": applet([op(CINT, 1), op(LOAD), op(CINT, 2), op(CINT, 7), op(SAVE), op(HALT)], globals_=(block,)),
    "memory": applet([op(CINT, 3), op(LIBCALL, (1 << 16) | 183), op(HALT)]),
    "sections": applet([op(HALT)], libraries=("first", "second.so"), resources=((7, b"abc"), (8, b""))),
}
out = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus-loader"
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name + ".app"), "wb") as f:
        f.write(data)
