#!/usr/bin/env python3
"""Turns a case dump (from gdi_cases.exe) into the fixtures: cases.txt (one line a case: its name,
whether alpha counts, and the numbers it recorded), rgb.png (the cases' RGB bytes, 16 tiles of 64 x 64
a row, in table order) and alpha.png (their alpha bytes, as grey, in the same places)."""
import struct
import sys
import zlib

SIZE, PER_ROW = 64, 16


def read_dump(path):
    data = open(path, "rb").read()
    pos, cases = 0, []
    while pos < len(data):
        (n,) = struct.unpack_from("<I", data, pos)
        pos += 4
        name = data[pos:pos + n].decode()
        pos += n
        alpha, nv = struct.unpack_from("<II", data, pos)
        pos += 8
        vals = struct.unpack_from("<%di" % nv, data, pos)
        pos += 4 * nv
        px = data[pos:pos + SIZE * SIZE * 4]
        pos += SIZE * SIZE * 4
        cases.append((name, alpha, vals, px))
    return cases


def write_png(path, width, height, channels, rows):
    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    colour = {1: 0, 3: 2}[channels]
    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main():
    dump, outdir = sys.argv[1], sys.argv[2]
    cases = read_dump(dump)
    with open(outdir + "/cases.txt", "w") as f:
        for name, alpha, vals, _ in cases:
            f.write(" ".join([name, str(alpha)] + [str(v) for v in vals]) + "\n")
    tiles_y = (len(cases) + PER_ROW - 1) // PER_ROW
    w, h = PER_ROW * SIZE, tiles_y * SIZE
    rgb = [bytearray(w * 3) for _ in range(h)]
    alp = [bytearray(w) for _ in range(h)]
    for i, (_, _, _, px) in enumerate(cases):
        tx, ty = (i % PER_ROW) * SIZE, (i // PER_ROW) * SIZE
        for y in range(SIZE):
            row, arow = rgb[ty + y], alp[ty + y]
            for x in range(SIZE):
                b, g, r, a = px[(y * SIZE + x) * 4:(y * SIZE + x) * 4 + 4]
                o = (tx + x) * 3
                row[o:o + 3] = bytes((r, g, b))
                arow[tx + x] = a
    write_png(outdir + "/rgb.png", w, h, 3, [bytes(r) for r in rgb])
    write_png(outdir + "/alpha.png", w, h, 1, [bytes(r) for r in alp])
    print("%d cases" % len(cases))


if __name__ == "__main__":
    main()
