#!/usr/bin/env python3
"""Writes the small starting corpora in fuzz/corpus/<target>/: hand-made
inputs for each target, and files taken from the tests and examples.
Run from anywhere: fuzz/make_seeds.py. Existing seeds of the same name are
overwritten; other files in the folders are left as they are."""
import os
import shutil
import struct
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(TOP, "fuzz", "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def copy(target, *paths):
    for path in paths:
        full = os.path.join(TOP, path)
        with open(full, "rb") as f:
            put(target, os.path.basename(path), f.read())


def utf16(s):
    return s.encode("utf-16-le")


# --- applet loader: small valid applets
def text(s):
    units = s.encode("utf-16-le")
    return struct.pack("<i", len(units) // 2) + units


def applet(code, strings=(), globals_=(), libraries=(), resources=()):
    code_bytes = b"".join(code)
    header = bytearray(96)
    for offset, value in ((0, 3000), (24, len(code)), (28, len(code_bytes)), (32, len(strings)),
                          (40, len(libraries)), (48, len(resources)), (56, len(globals_))):
        struct.pack_into("<i", header, offset, value)
    body = code_bytes + b"".join(text(s) for s in strings) + b"".join(globals_)
    body += b"".join(text(s) for s in libraries)
    body += b"".join(struct.pack("<ii", rid, len(data)) + data for rid, data in resources)
    return bytes(header) + body


def op(code, operand=None, fmt="<i"):
    return bytes([code]) + (struct.pack(fmt, operand) if operand is not None else b"")


CINT, CFLOAT, CSTRING, ADD, HALT, SAVE, LOAD, LIBCALL = 0, 2, 3, 15, 40, 9, 8, 55
block = (struct.pack("<ii", 2, 2) + bytes([3, 0]) + struct.pack("<i", 2) + b"\x03" + text("g") + b"\x00" +
         struct.pack("<i", 5))
for name, data in {
    "halt": applet([op(HALT)]),
    "arith": applet([op(CINT, 2), op(CFLOAT, 1.5, "<d"), op(ADD), op(HALT)]),
    "strings": applet([op(CSTRING, 0), op(CSTRING, 1), op(ADD), op(HALT)], strings=("ab", "")),
    "globals": applet([op(CINT, 1), op(LOAD), op(CINT, 2), op(CINT, 7), op(SAVE), op(HALT)], globals_=(block,)),
    "memory": applet([op(CINT, 3), op(LIBCALL, (1 << 16) | 183), op(HALT)]),
    "sections": applet([op(HALT)], libraries=("first", "second.so"), resources=((7, b"abc"), (8, b""))),
}.items():
    put("applet_loader", name + ".app", data)

# --- compiler and function list: programs of the tests
programs = ["tests/e2e/hello.vn", "tests/e2e/functions.vn", "tests/e2e/preprocessor.vn",
            "tests/e2e/pointers.vn", "tests/e2e/exit_handler.vn", "tests/e2e/conversions.vn"]
copy("compiler", *programs)
copy("function_list", "tests/e2e/functions.vn", "tests/e2e/preprocessor.vn")
put("function_list", "unfinished.vn", b"int a(int x) {\n  return x;\n}\nstruct S { int f; };\nvoid b(\n#define X\nvoid c() { {")

# --- source decoding: every encoding the editor and the compiler read
sample = "void main() {\n  con_write_line(\"Gr\u00fc\u00dfe \u20ac \u2013 \U0001F600\");\n}\n"
put("source_decoding", "utf16le.vn", b"\xff\xfe" + sample.encode("utf-16-le"))
put("source_decoding", "utf16be.vn", b"\xfe\xff" + sample.encode("utf-16-be"))
put("source_decoding", "utf8.vn", sample.encode("utf-8"))
put("source_decoding", "utf8_mark.vn", b"\xef\xbb\xbf" + sample.encode("utf-8"))
put("source_decoding", "cp1252.vn", "// Gr\u00fc\u00dfe \u20ac \u2013 \u0153\n".encode("cp1252") + bytes(range(0x80, 0xa0)))
copy("source_decoding", "tests/e2e/utf16_source.vn", "tests/e2e/utf8_mark_source.vn")

# --- input scripts: those of the tests, and one line of each kind
copy("input_script", "tests/screenshots/drawing.input", "tests/e2e/forms/todo.input", "tests/examples/demo.input")
put("input_script", "every_word.input",
    b"# one of each\ntap 10 20\ndown 1 2\nmove 3 4\nup 5 6\nkey 13\nkey A\nchar x\nchar 0x41\n"
    b"char \xc3\xa9\nmenu 0x10\nwait 100\n\nclose\n")

# --- pop-up items (UTF-16 text as applets pass it)
put("popup_items", "menu.txt", utf16("Open^1|Save^2|---^0|Exit^0x10"))
put("popup_items", "separators.txt", utf16("A,  -5\tB\n+7,---,0|C"))

# --- registry texts: the first byte is the value type
put("registry_text", "hex.bin", b"\x03" + b"0123ABff")
put("registry_text", "dword.bin", b"\x04" + b"0x2a")
put("registry_text", "negative.bin", b"\x0b" + b"-42")
put("registry_text", "text.bin", b"\x01" + "h\u00e9llo".encode())
put("registry_text", "multi.bin", b"\x07" + b"a\\0b\\0")
put("registry_text", "key.bin", b"\x00" + utf16("HKCU\\Software\\Vantic Development"))

# --- capture writer: width, height, stride pad, depth choice, then pixels
put("capture_writer", "d24.bin", bytes([3, 2, 1, 5]) + bytes(range(32)))
put("capture_writer", "d16.bin", bytes([5, 3, 0, 4]) + bytes(range(7, 40)))
put("capture_writer", "d32.bin", bytes([1, 1, 3, 6]) + b"\xff\x00\x80\x7f")


# --- image decoding: scale, max width, max height, then the file
def bmp(width, height, bits, pixels, palette=b"", compression=0, masks=b""):
    header_size = 40
    offset = 14 + header_size + len(masks) + len(palette)
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + masks + palette + pixels


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + bytes(sum(([x * 40 % 256, y * 60 % 256, 128] for x in range(width)), []))
                   for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


params = bytes([0, 8, 8])  # scale 0, no limits
put("image_decode", "bmp24.bin", params + bmp(2, 2, 24, b"\x00\x00\xff\xff\xff\xff\x00\x00" * 2))
put("image_decode", "bmp8.bin", bytes([25, 40, 40]) + bmp(3, 1, 8, b"\x00\x01\x02\x00", palette=b"\x00\x00\x00\x00\xff\xff\xff\x00\x00\x00\xff\x00"))
put("image_decode", "bmp16.bin", bytes([0, 9, 9]) + bmp(2, 1, 16, b"\x1f\x00\xe0\x7f", compression=3,
                                                          masks=struct.pack("<III", 0x7C00, 0x03E0, 0x001F)))
put("image_decode", "bmp_rle8.bin", params + bmp(4, 2, 8, b"\x04\x01\x00\x00\x02\x00\x00\x02\x00\x01",
                                                  palette=b"\x00\x00\x00\x00\xff\x00\x00\x00", compression=1))
put("image_decode", "png.bin", bytes([200, 12, 20]) + png(4, 3))
put("image_decode", "gif.bin", params + bytes.fromhex(
    "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"))

# --- hostile arguments: records of 12 bytes, one call each: two bytes choose
# the row (modulo the rows the target calls), then one byte per argument
# chooses its value. Each seed calls 32 rows one after the other with the
# same choice for every argument: 0 the first value of each pool, 1 the
# registry and 1, 8 the pipe and 8, 11 a huge picture and 240.
for start in range(0, 256, 32):
    for choice in (0, 1, 8, 11):
        seed = b"".join(bytes([0, row]) + bytes([choice]) * 10 for row in range(start, start + 32))
        put("hostile_arguments", "rows%03d_arg%02d.bin" % (start, choice), seed)
