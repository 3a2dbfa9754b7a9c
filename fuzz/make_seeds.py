#!/usr/bin/env python3
"""Writes small seed files for every fuzz target, one folder per target:

    python3 fuzz/make_seeds.py OUT_DIR [KAVELUND_CLI]

Each seed is a tiny picture (a few pixels to a few hundred) in one layout the target's reader
takes or refuses: every header kind, depth, compression, byte order, row order and chunk the
reader names, plus files that stop early. They are built byte by byte here (and, for the
library-backed targets, with Pillow, tiffcp and cjpeg when present); with KAVELUND_CLI the
program's own writers add their files too. scripts/fuzz.sh seeds merges them into
fuzz/corpus/NAME with libFuzzer's -merge=1, which keeps only the files that add coverage.
"""
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

OUT = sys.argv[1]
CLI = sys.argv[2] if len(sys.argv) > 2 else None
rng = random.Random(19)


def put(target, name, data):
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def noise(n):
    return bytes(rng.randrange(256) for _ in range(n))


def ramp(n, mod=256):
    return bytes((i * 7 + i // 5) % mod for i in range(n))


# ---------------------------------------------------------------- BMP and RLE

def row_stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def bmp(width, height, bits, compression=0, header=40, colours=None, masks=None, pixels=None,
        offbits=None, file_header=True, size_image=None, clr_used=0):
    if colours is None:
        colours = (1 << bits) if bits <= 8 else 0
    if pixels is None:
        pixels = ramp(row_stride(width, bits) * abs(height), 1 << min(bits, 8))
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
        table = b"".join(bytes((i * 40 % 256, i * 90 % 256, i * 20 % 256)) for i in range(colours))
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression,
                           len(pixels) if size_image is None else size_image, 2835, 2835, clr_used, 0)
        if header > 40:
            m = masks or (0, 0, 0, 0)
            extra = struct.pack("<IIII", *(list(m) + [0] * (4 - len(m))))
            info += (extra + bytes(header))[: header - 40]
        table = b"".join(bytes((i * 40 % 256, i * 90 % 256, i * 20 % 256, 0)) for i in range(colours))
        if header == 40 and compression == 3:
            table = struct.pack("<III", *masks[:3]) + table
    body = info + table
    if not file_header:
        return body + pixels
    off = 14 + len(body) if offbits is None else offbits
    return b"BM" + struct.pack("<IHHI", 14 + len(body) + len(pixels), 0, 0, off) + body + pixels


def rle8_stream(width, height):
    out = bytearray()
    for y in range(height):
        if y == 1:
            out += bytes((0, 2, 1, 1))  # delta: one right, one up (skips the rest of this row)
            continue
        out += bytes((3, 5))  # a run of three
        lit = bytes((y + i) % 256 for i in range(5))
        out += bytes((0, len(lit))) + lit + b"\0"  # absolute run, padded to a word
        out += bytes((0, 0))  # end of line
    return bytes(out + b"\0\1")


def rle4_stream(width, height):
    out = bytearray()
    for y in range(height):
        out += bytes((5, 0x12))  # five pixels alternating 1 and 2
        out += bytes((0, 3, 0x34, 0x50))  # absolute run of three nibbles, padded
        if y == 0:
            out += bytes((0, 2, 2, 0))
        out += bytes((0, 0))
    return bytes(out + b"\0\1")


def bmp_seeds():
    seeds = {}
    for bits in (1, 4, 8, 24):
        seeds[f"core{bits}.bmp"] = bmp(5, 3, bits, header=12)
    for bits in (1, 4, 8, 16, 24, 32):
        seeds[f"info{bits}.bmp"] = bmp(7, 3, bits)
    seeds["topdown8.bmp"] = bmp(6, -3, 8)
    seeds["topdown24.bmp"] = bmp(4, -2, 24)
    seeds["fields565.bmp"] = bmp(5, 2, 16, compression=3, masks=(0xF800, 0x07E0, 0x001F))
    seeds["fields32.bmp"] = bmp(3, 2, 32, compression=3, masks=(0xFF0000, 0xFF00, 0xFF))
    seeds["fields_odd.bmp"] = bmp(3, 2, 32, compression=3, masks=(0x3FF00000, 0x000FFC00, 0x3FF))
    seeds["v52.bmp"] = bmp(3, 2, 16, compression=3, header=52, masks=(0x7C00, 0x03E0, 0x001F))
    seeds["v56.bmp"] = bmp(3, 2, 32, compression=3, header=56, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000))
    seeds["v4.bmp"] = bmp(4, 2, 24, header=108)
    seeds["v5.bmp"] = bmp(4, 2, 8, header=124)
    seeds["v5_fields.bmp"] = bmp(4, 2, 16, compression=3, header=124, masks=(0xF800, 0x07E0, 0x001F))
    seeds["clrused.bmp"] = bmp(4, 2, 8, colours=5, clr_used=5)
    seeds["offbits0.bmp"] = bmp(4, 2, 4, offbits=0)
    seeds["offbits_far.bmp"] = bmp(4, 2, 8, offbits=14 + 40 + 1024 + 6) + bytes(6)
    seeds["dib8.dib"] = bmp(4, 3, 8, file_header=False)
    seeds["dib_core.dib"] = bmp(4, 3, 4, header=12, file_header=False)
    s8 = rle8_stream(12, 4)
    seeds["rle8.bmp"] = bmp(12, 4, 8, compression=1, pixels=s8)
    s4 = rle4_stream(12, 3)
    seeds["rle4.bmp"] = bmp(12, 3, 4, compression=2, pixels=s4)
    seeds["rle8_short.bmp"] = bmp(12, 4, 8, compression=1, pixels=s8[:9], size_image=len(s8))
    seeds["truncated24.bmp"] = bmp(9, 5, 24)[:80]
    return seeds


# ---------------------------------------------------------------- GIF

def lzw_gif(pixels, min_size):
    """GIF LZW with a real string table (codes grow, clear at 4096)."""
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    bits, acc, nbits, out = min_size + 1, 0, 0, bytearray()

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += bits
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table, nxt = {}, eoi + 1
    emit(clear)
    prefix = None
    for p in pixels:
        if prefix is None:
            prefix = p
            continue
        key = (prefix, p)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix)
        if nxt < 4096:
            table[key] = nxt
            nxt += 1
            if nxt > (1 << bits) and bits < 12:
                bits += 1
        else:
            emit(clear)
            table, nxt, bits = {}, eoi + 1, min_size + 1
        prefix = p
    if prefix is not None:
        emit(prefix)
    emit(eoi)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data, size=255):
    out = bytearray()
    for i in range(0, len(data), size):
        piece = data[i:i + size]
        out += bytes((len(piece),)) + piece
    return bytes(out + b"\0")


def gif_image(w, h, bits, left=0, top=0, interlaced=False, local=False, pixels=None):
    n = 1 << bits
    px = pixels if pixels is not None else bytes((x * 3 + y) % n for y in range(h) for x in range(w))
    flags = (0x40 if interlaced else 0) | ((0x80 | (bits - 1)) if local else 0)
    out = b"," + struct.pack("<HHHHB", left, top, w, h, flags)
    if local:
        out += bytes((255 - i * 37 % 256) for i in range(3 * n))
    m = max(2, bits)
    return out + bytes((m,)) + sub_blocks(lzw_gif(px, m))


def gif(w, h, bits, blocks, version=b"89a", global_table=True, background=0):
    flags = (0x80 | ((bits - 1) << 4) | (bits - 1)) if global_table else 0
    out = b"GIF" + version + struct.pack("<HHBBB", w, h, flags, background, 0)
    if global_table:
        out += bytes((i * 53 % 256) for i in range(3 * (1 << bits)))
    return out + b"".join(blocks) + b";"


def gce(disposal=0, delay=5, transparent=None):
    flags = (disposal << 2) | (1 if transparent is not None else 0)
    return b"\x21\xF9\x04" + struct.pack("<BHB", flags, delay, transparent or 0) + b"\0"


def gif_seeds():
    s = {}
    for bits in (1, 2, 4, 8):
        s[f"still{bits}.gif"] = gif(6, 4, bits, [gif_image(6, 4, bits)], version=b"87a")
    s["interlaced.gif"] = gif(5, 11, 4, [gif_image(5, 11, 4, interlaced=True)])
    s["local_table.gif"] = gif(4, 4, 2, [gif_image(4, 4, 3, local=True)], global_table=False)
    s["no_table.gif"] = gif(4, 3, 2, [gif_image(4, 3, 2)], global_table=False)
    frames = []
    for i, disposal in enumerate((0, 1, 2, 3)):
        frames += [gce(disposal, 3 + i, transparent=1 if i % 2 else None),
                   gif_image(3, 2, 2, left=i, top=i % 2)]
    s["animated.gif"] = gif(8, 4, 2, [b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x02\x00\x00"] + frames, background=3)
    text = b"\x21\x01\x0C" + struct.pack("<HHHHBBBB", 0, 0, 24, 8, 8, 8, 1, 0) + sub_blocks(b"Hi there")
    s["plain_text.gif"] = gif(24, 8, 2, [gce(1, 10), text, gif_image(2, 2, 2)])
    s["comment.gif"] = gif(3, 3, 1, [b"\x21\xFE" + sub_blocks(b"made for fuzzing"), gif_image(3, 3, 1)])
    s["beyond_screen.gif"] = gif(4, 4, 2, [gif_image(6, 3, 2, left=2, top=3)])
    big = bytes((x ^ y) % 256 for y in range(40) for x in range(60))
    s["long_codes.gif"] = gif(60, 40, 8, [gif_image(60, 40, 8, pixels=big)])
    s["truncated.gif"] = s["long_codes.gif"][: len(s["long_codes.gif"]) // 2]
    s["zero_size.gif"] = gif(0, 0, 2, [gif_image(0, 0, 2)])
    return s


# ---------------------------------------------------------------- PCX

def pcx_rle(line):
    out, i = bytearray(), 0
    while i < len(line):
        j = i
        while j < len(line) and line[j] == line[i] and j - i < 63:
            j += 1
        if j - i > 1 or line[i] >= 0xC0:
            out += bytes((0xC0 | (j - i), line[i]))
        else:
            out.append(line[i])
        i = j
    return bytes(out)


def pcx(w, h, bits, planes, version=5, encoded=True, bpl=None, tail=False, cross_lines=False):
    bpl = bpl or ((w * bits + 15) // 16) * 2
    head = struct.pack("<BBBBHHHHHH", 10, version, 1 if encoded else 0, bits, 0, 0, w - 1, h - 1, 72, 72)
    head += bytes((i * 16 % 256) for i in range(48)) + b"\0" + struct.pack("<BHH", planes, bpl, 1)
    head += bytes(128 - len(head))
    raw = b"".join(bytes(((x + y * 3) * 5 if x % 4 else y) % 256 for x in range(bpl)) for y in range(h * planes))
    body = pcx_rle(raw) if encoded and cross_lines else \
        b"".join(pcx_rle(raw[i:i + bpl]) for i in range(0, len(raw), bpl)) if encoded else raw
    if tail:
        body += b"\x0C" + bytes((i * 3 % 256) for i in range(768))
    return head + body


def pcx_seeds():
    s = {}
    for bits, planes in ((1, 1), (1, 2), (1, 3), (1, 4), (2, 1), (4, 1), (8, 1), (8, 3), (8, 4)):
        s[f"p{bits}x{planes}.pcx"] = pcx(9, 3, bits, planes, tail=(bits, planes) == (8, 1))
    s["raw8.pcx"] = pcx(5, 3, 8, 1, encoded=False, tail=True)
    s["v0.pcx"] = pcx(6, 2, 1, 4, version=0)
    s["v2.pcx"] = pcx(6, 2, 4, 1, version=2)
    s["v3.pcx"] = pcx(6, 2, 1, 1, version=3)
    s["v4.pcx"] = pcx(6, 2, 8, 1, version=4)
    s["wide_bpl.pcx"] = pcx(5, 2, 8, 1, bpl=9, tail=True)
    s["runs_cross_lines.pcx"] = pcx(16, 4, 8, 1, cross_lines=True, tail=True)
    s["truncated.pcx"] = pcx(30, 8, 8, 3)[:300]
    return s


# ---------------------------------------------------------------- Targa

def tga(w, h, kind, depth, cmap_len=0, cmap_bits=24, first=0, descriptor=0, ident=b"", rle=False,
        pixels=None):
    head = struct.pack("<BBBHHBHHHHBB", len(ident), 1 if cmap_len else 0, kind, first, cmap_len,
                       cmap_bits if cmap_len else 0, 0, 0, w, h, depth, descriptor)
    cmap = bytes((i * 29 % 256) for i in range(cmap_len * ((cmap_bits + 7) // 8)))
    bpp = (depth + 7) // 8
    if depth == 4:
        raw = bytes(((x * 2 + y) % 16) << 4 | ((x * 2 + 1) % 16) for y in range(h) for x in range((w + 1) // 2))
    else:
        raw = bytes(((x // 3 + y) * 37 + k) % 256 for y in range(h) for x in range(w) for k in range(bpp))
    if pixels is not None:
        raw = pixels
    if rle:
        out, px = bytearray(), [raw[i:i + bpp] for i in range(0, len(raw), bpp)]
        i = 0
        while i < len(px):
            j = i
            while j < len(px) and px[j] == px[i] and j - i < 128:
                j += 1
            if j - i > 1:
                out += bytes((0x80 | (j - i - 1),)) + px[i]
                i = j
            else:
                k = i
                while k < len(px) and (k + 1 >= len(px) or px[k + 1] != px[k]) and k - i < 128:
                    k += 1
                k = max(k, i + 1)
                out += bytes((k - i - 1,)) + b"".join(px[i:k])
                i = k
        raw = bytes(out)
    return head + ident + cmap + raw


def tga_seeds():
    s = {}
    for bits in (15, 16, 24, 32):
        s[f"map8_{bits}.tga"] = tga(5, 3, 1, 8, cmap_len=16, cmap_bits=bits)
        s[f"true{bits}.tga"] = tga(5, 3, 2, bits)
        s[f"true{bits}_rle.tga"] = tga(7, 3, 10, bits, rle=True)
    s["map4.tga"] = tga(7, 3, 1, 4, cmap_len=16)
    s["map_first.tga"] = tga(4, 2, 1, 8, cmap_len=8, first=3, pixels=bytes((3, 4, 5, 10, 0, 3, 7, 9)))
    s["map_rle.tga"] = tga(9, 4, 9, 8, cmap_len=32, rle=True)
    s["map_odd_bits.tga"] = tga(3, 2, 1, 8, cmap_len=4, cmap_bits=8)
    s["grey.tga"] = tga(6, 4, 3, 8)
    s["grey_rle.tga"] = tga(6, 4, 11, 8, rle=True)
    s["top_first.tga"] = tga(4, 3, 2, 24, descriptor=0x20)
    s["right_first.tga"] = tga(4, 3, 3, 8, descriptor=0x10)
    s["both_flips.tga"] = tga(4, 3, 10, 32, descriptor=0x38, rle=True)
    s["ident.tga"] = tga(3, 2, 2, 24, ident=b"Kavelund\0")
    s["truncated_rle.tga"] = tga(20, 10, 10, 24, rle=True)[:70]
    return s


# ---------------------------------------------------------------- ILBM

def chunk(cid, data):
    return cid + struct.pack(">I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def byterun1(row):
    out, i = bytearray(), 0
    while i < len(row):
        j = i
        while j < len(row) and row[j] == row[i] and j - i < 128:
            j += 1
        if j - i >= 3:
            out += bytes(((257 - (j - i)) & 0xFF, row[i]))
            i = j
        else:
            k = min(len(row), i + 128)
            k = i + max(1, min(k - i, 2))
            out += bytes((k - i - 1,)) + row[i:k]
            i = k
    return bytes(out)


def ilbm(w, h, planes, compression=0, masking=0, camg=None, cmap_entries=None, extra=b"", body=True,
         form=b"ILBM"):
    bmhd = struct.pack(">HHhhBBBBHBBHH", w, h, 0, 0, planes, masking, compression, 0, 0, 10, 11, w, h)
    rowbytes = ((w + 15) // 16) * 2
    rows = []
    for y in range(h):
        for p in range(planes + (1 if masking == 1 else 0)):
            rows.append(bytes(((x + y + p) * 0x35 if x % 3 else 0xFF) % 256 for x in range(rowbytes)))
    data = b"".join(byterun1(r) for r in rows) if compression else b"".join(rows)
    n = cmap_entries if cmap_entries is not None else min(1 << planes, 256)
    parts = extra + chunk(b"BMHD", bmhd)
    if n:
        parts += chunk(b"CMAP", bytes((i * 17 % 256) for i in range(3 * n)))
    if camg is not None:
        parts += chunk(b"CAMG", struct.pack(">I", camg))
    if body:
        parts += chunk(b"BODY", data)
    return b"FORM" + struct.pack(">I", 4 + len(parts)) + form + parts


def iff_seeds():
    s = {}
    for planes in (1, 2, 4, 5, 8):
        s[f"planes{planes}.iff"] = ilbm(7, 3, planes)
        s[f"planes{planes}_rle.iff"] = ilbm(21, 3, planes, compression=1)
    s["mask.iff"] = ilbm(5, 3, 4, masking=1, compression=1)
    s["ham6.iff"] = ilbm(8, 2, 6, camg=0x800, cmap_entries=16)
    s["ham8.iff"] = ilbm(8, 2, 8, camg=0x800, cmap_entries=64)
    s["halfbrite.iff"] = ilbm(8, 2, 6, camg=0x80, cmap_entries=32)
    s["planes24.iff"] = ilbm(4, 2, 24, cmap_entries=0)
    s["no_cmap.iff"] = ilbm(4, 2, 3, cmap_entries=0)
    s["odd_chunk.iff"] = ilbm(4, 2, 2, extra=chunk(b"ANNO", b"odd"))
    s["no_body.iff"] = ilbm(4, 2, 2, body=False)
    s["pbm.iff"] = ilbm(4, 2, 8, form=b"PBM ")
    s["truncated.iff"] = ilbm(40, 10, 5, compression=1)[:120]
    return s


# ---------------------------------------------------------------- TIFF (built by hand)

def lzw_tiff(data):
    """TIFF LZW: codes most significant bit first, widths switched one code early."""
    clear, eoi = 256, 257
    bits, acc, nbits, out = 9, 0, 0, bytearray()

    def emit(code):
        nonlocal acc, nbits
        acc = (acc << bits) | code
        nbits += bits
        while nbits >= 8:
            out.append((acc >> (nbits - 8)) & 0xFF)
            nbits -= 8
        acc &= (1 << nbits) - 1

    table, nxt = {}, 258
    emit(clear)
    prefix = None
    for b in data:
        key = (prefix, b)
        if prefix is None:
            prefix = b
            continue
        if key in table:
            prefix = table[key]
            continue
        emit(prefix)
        table[key] = nxt
        nxt += 1
        if nxt + 1 >= (1 << bits):
            if bits == 12:
                emit(clear)
                table, nxt, bits = {}, 258, 9
            else:
                bits += 1
        prefix = b
    if prefix is not None:
        emit(prefix)
    emit(eoi)
    if nbits:
        out.append((acc << (8 - nbits)) & 0xFF)
    return bytes(out)


def packbits(data):
    out, i = bytearray(), 0
    while i < len(data):
        j = i
        while j < len(data) and data[j] == data[i] and j - i < 128:
            j += 1
        if j - i >= 2:
            out += bytes(((257 - (j - i)) & 0xFF, data[i]))
            i = j
        else:
            k = i + 1
            while k < len(data) and k - i < 128 and (k + 1 >= len(data) or data[k + 1] != data[k]):
                k += 1
            out += bytes((k - i - 1,)) + data[i:k]
            i = k
    return bytes(out)


def tiff(w, h, bits, samples=1, photometric=1, compression=1, order="<", rows_per_strip=None,
         predictor=None, colormap=False, fill_order=None, extra_tags=(), planar=None, short_counts=False,
         next_ifd=None, prefix=b"", version=42, strip_data=None):
    rps = rows_per_strip or h
    row = (w * bits * samples + 7) // 8
    strips = []
    for y0 in range(0, h, rps):
        raw = bytes(((x * 13 + y * 7) if (x // 4 + y) % 3 else 0) % 256
                    for y in range(y0, min(h, y0 + rps)) for x in range(row))
        if predictor == 2 and bits == 8:
            rows = [raw[i:i + row] for i in range(0, len(raw), row)]
            raw = b"".join(bytes([r[0]] + [(r[i] - r[i - samples]) % 256 if i >= samples else r[i]
                                           for i in range(1, len(r))]) for r in rows)
        strips.append(lzw_tiff(raw) if compression == 5 else packbits(raw) if compression == 32773 else raw)
    if strip_data is not None:
        strips = strip_data
    tags = [(256, 3, [w]), (257, 3, [h]), (258, 3, [bits] * samples), (259, 3, [compression]),
            (262, 3, [photometric]), (277, 3, [samples]), (278, 4, [rps])]
    if predictor:
        tags.append((317, 3, [predictor]))
    if colormap:
        n = 1 << bits
        tags.append((320, 3, [(i * 4099 * (c + 1)) % 65536 for c in range(3) for i in range(n)]))
    if fill_order:
        tags.append((266, 3, [fill_order]))
    if planar:
        tags.append((284, 3, [planar]))
    tags += list(extra_tags)
    tags += [(282, 5, [72, 1]), (283, 5, [72, 1]), (296, 3, [2])]
    # Layout: header, strips, then out-of-line values, then the directory.
    body = bytearray(struct.pack(order + "2sHI", b"II" if order == "<" else b"MM", version, 0))
    offsets = []
    for st in strips:
        offsets.append(len(body))
        body += st
        if len(body) % 2:
            body += b"\0"
    ctype = 3 if short_counts else 4
    tags += [(273, 4, offsets), (279, ctype, [len(st) for st in strips])]
    tags.sort(key=lambda t: t[0])
    size = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8}
    fmt = {1: "B", 2: "B", 3: "H", 4: "I", 5: "I"}
    entries = []
    for tag, typ, values in tags:
        count = len(values) // 2 if typ == 5 else len(values)
        packed = struct.pack(order + fmt[typ] * len(values), *values)
        if len(packed) <= 4:
            entries.append(struct.pack(order + "HHI", tag, typ, count) + packed + bytes(4 - len(packed)))
        else:
            entries.append(struct.pack(order + "HHII", tag, typ, count, len(body)))
            body += packed
            if len(body) % 2:
                body += b"\0"
    ifd = len(body)
    body += struct.pack(order + "H", len(entries)) + b"".join(entries)
    body += struct.pack(order + "I", next_ifd if next_ifd is not None else 0)
    struct.pack_into(order + "I", body, 4, ifd)
    return prefix + bytes(body)


def tiff_seeds():
    s = {}
    for order, name in (("<", "ii"), (">", "mm")):
        s[f"grey8_{name}.tif"] = tiff(6, 4, 8, order=order)
        s[f"rgb_{name}.tif"] = tiff(5, 3, 8, samples=3, photometric=2, order=order)
        s[f"palette4_{name}.tif"] = tiff(7, 3, 4, photometric=3, colormap=True, order=order)
    s["bilevel_white0.tif"] = tiff(19, 4, 1, photometric=0)
    s["bilevel_black0.tif"] = tiff(19, 4, 1, photometric=1)
    s["grey4.tif"] = tiff(9, 3, 4)
    s["palette8.tif"] = tiff(5, 4, 8, photometric=3, colormap=True, rows_per_strip=1)
    s["lzw_grey.tif"] = tiff(40, 12, 8, compression=5, rows_per_strip=5)
    s["lzw_rgb_predictor.tif"] = tiff(21, 6, 8, samples=3, photometric=2, compression=5, predictor=2)
    s["lzw_grey_predictor_mm.tif"] = tiff(17, 5, 8, compression=5, predictor=2, order=">")
    s["packbits_grey.tif"] = tiff(30, 5, 8, compression=32773, rows_per_strip=2)
    s["packbits_bilevel.tif"] = tiff(40, 6, 1, compression=32773)
    s["fill_order2.tif"] = tiff(16, 2, 1, fill_order=2)
    s["short_counts.tif"] = tiff(8, 2, 8, short_counts=True)
    s["planar2.tif"] = tiff(4, 2, 8, samples=3, photometric=2, planar=2)
    s["many_strips.tif"] = tiff(3, 9, 8, rows_per_strip=1)
    s["tiled.tif"] = tiff(4, 4, 8, extra_tags=((322, 3, [16]), (323, 3, [16])))
    s["bigtiff_version.tif"] = tiff(2, 2, 8, version=43)
    s["gray_response.tif"] = tiff(3, 2, 4, extra_tags=((290, 3, [3]), (291, 3, list(range(0, 1600, 100)))))
    s["old_subfile.tif"] = tiff(3, 2, 8, extra_tags=((254, 4, [0]), (255, 3, [1]), (330, 4, [0])))
    s["next_ifd_loop.tif"] = tiff(3, 2, 8, next_ifd=8)
    s["prefixed.tif"] = tiff(3, 2, 8, prefix=b"\0" * 16)
    # CCITT modified Huffman: a white run of 8 then a black run of 8 per row (codes written
    # most significant bit first, each row starting on a byte).
    row = bytes((0b10011000, 0b00010110))  # white 8 = 10011, black 8 = 000101, padding
    s["ccitt_mh.tif"] = tiff(16, 3, 1, photometric=0, compression=2, strip_data=[row * 3])
    s["ccitt_mh_bad.tif"] = tiff(16, 3, 1, photometric=0, compression=2, strip_data=[b"\xFF\x00\x12"])
    s["lzw_bad.tif"] = tiff(8, 8, 8, compression=5, strip_data=[noise(40)])
    s["truncated.tif"] = tiff(30, 10, 8, samples=3, photometric=2)[:200]
    return s


# ---------------------------------------------------------------- PNG (built by hand)

def png_chunk(cid, data):
    return struct.pack(">I", len(data)) + cid + data + struct.pack(">I", zlib.crc32(cid + data) & 0xFFFFFFFF)


ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def png(w, h, depth, colour, interlace=0, chunks=(), filters=(0, 1, 2, 3, 4), bad_crc=False):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = bytearray()

    def rows(pw, ph):
        stride = (pw * depth * channels + 7) // 8
        for y in range(ph):
            raw.append(filters[y % len(filters)])
            raw.extend(bytes(((x * 31 + y * 17) % 256) for x in range(stride)))

    if interlace:
        for x0, y0, dx, dy in ADAM7:
            pw, ph = (w - x0 + dx - 1) // dx, (h - y0 + dy - 1) // dy
            if pw > 0 and ph > 0:
                rows(pw, ph)
    else:
        rows(w, h)
    if colour == 3:
        raw = bytearray(b if i % ((w * depth + 7) // 8 + 1) == 0 else b % (1 << depth) if depth == 8 else b
                        for i, b in enumerate(raw))
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
    for cid, data in chunks:
        out += png_chunk(cid, data)
    idat = png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    if bad_crc:
        idat = idat[:-1] + bytes((idat[-1] ^ 1,))
    return out + idat + png_chunk(b"IEND", b"")


def png_seeds():
    s = {}
    plte = (b"PLTE", bytes((i * 11 % 256) for i in range(3 * 16)))
    for depth in (1, 2, 4, 8, 16):
        s[f"grey{depth}.png"] = png(9, 3, depth, 0)
    for depth in (1, 2, 4, 8):
        s[f"palette{depth}.png"] = png(9, 3, depth, 3, chunks=[plte] if depth <= 4 else
                                      [(b"PLTE", bytes((i * 7 % 256) for i in range(3 * 256)))])
    for depth in (8, 16):
        s[f"rgb{depth}.png"] = png(5, 3, depth, 2)
        s[f"grey_alpha{depth}.png"] = png(5, 3, depth, 4)
        s[f"rgba{depth}.png"] = png(5, 3, depth, 6)
    s["interlaced_rgb.png"] = png(11, 9, 8, 2, interlace=1)
    s["interlaced_palette.png"] = png(10, 10, 4, 3, interlace=1, chunks=[plte])
    s["trns_palette.png"] = png(6, 2, 4, 3, chunks=[plte, (b"tRNS", bytes((0, 128, 255)))])
    s["trns_grey.png"] = png(6, 2, 8, 0, chunks=[(b"tRNS", struct.pack(">H", 3))])
    s["trns_rgb.png"] = png(6, 2, 8, 2, chunks=[(b"tRNS", struct.pack(">HHH", 1, 2, 3))])
    s["ancillary.png"] = png(4, 2, 8, 2, chunks=[(b"gAMA", struct.pack(">I", 45455)),
                                                  (b"pHYs", struct.pack(">IIB", 2835, 2835, 1)),
                                                  (b"bKGD", struct.pack(">HHH", 1, 2, 3)),
                                                  (b"tEXt", b"Comment\0fuzz seed")])
    s["bad_crc.png"] = png(4, 2, 8, 0, bad_crc=True)
    s["truncated.png"] = png(30, 20, 8, 2)[:120]
    s["palette_missing.png"] = png(4, 2, 8, 3)
    return s


# ---------------------------------------------------------------- library-made files

def have(tool):
    return shutil.which(tool) is not None


def pillow_pictures():
    try:
        from PIL import Image
    except ImportError:
        return None
    rgb = Image.new("RGB", (13, 7))
    rgb.putdata([((x * 19) % 256, (y * 37) % 256, (x * y * 5) % 256) for y in range(7) for x in range(13)])
    return Image, rgb


def jpeg_seeds(tmp):
    s = {}
    pics = pillow_pictures()
    if not pics:
        return s
    Image, rgb = pics
    grey, cmyk = rgb.convert("L"), rgb.convert("CMYK")
    for name, img, kw in (("baseline", rgb, {"quality": 75}),
                          ("sub444", rgb, {"subsampling": 0}), ("sub422", rgb, {"subsampling": 1}),
                          ("progressive", rgb, {"progressive": True}),
                          ("optimized", rgb, {"optimize": True}), ("grey", grey, {}),
                          ("cmyk", cmyk, {}), ("q100", rgb, {"quality": 100}),
                          ("exif", rgb, {"exif": b"Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0"})):
        b = io.BytesIO()
        img.save(b, "JPEG", **kw)
        s[name + ".jpg"] = b.getvalue()
    if have("cjpeg"):
        ppm = os.path.join(tmp, "in.ppm")
        rgb.save(ppm)
        for name, args in (("arithmetic", ["-arithmetic"]), ("restart", ["-restart", "1B"]),
                           ("progressive_grey", ["-progressive", "-grayscale"]),
                           ("smooth", ["-smooth", "50", "-sample", "2x1"])):
            r = subprocess.run(["cjpeg"] + args + [ppm], capture_output=True)
            if r.returncode == 0:
                s[name + ".jpg"] = r.stdout
    s["truncated.jpg"] = s["baseline.jpg"][: len(s["baseline.jpg"]) * 2 // 3]
    return s


def libtiff_seeds(tmp):
    s = dict(tiff_seeds())
    pics = pillow_pictures()
    if not pics:
        return s
    Image, rgb = pics
    variants = [("rgb_lzw", rgb, "tiff_lzw"), ("rgb_deflate", rgb, "tiff_adobe_deflate"),
                ("rgb_packbits", rgb, "packbits"), ("rgb_jpeg", rgb, "jpeg"),
                ("grey_lzw", rgb.convert("L"), "tiff_lzw"), ("palette", rgb.convert("P"), None),
                ("rgba", rgb.convert("RGBA"), None), ("cmyk", rgb.convert("CMYK"), None),
                ("g3", rgb.convert("1"), "group3"), ("g4", rgb.convert("1"), "group4"),
                ("ccitt", rgb.convert("1"), "tiff_ccitt"), ("grey16", rgb.convert("L").convert("I").convert("I;16"), None)]
    for name, img, comp in variants:
        path = os.path.join(tmp, name + ".tif")
        try:
            img.save(path, "TIFF", **({"compression": comp} if comp else {}))
        except (OSError, ValueError, KeyError):
            continue
        s[name + ".tif"] = open(path, "rb").read()
    if have("tiffcp"):
        src = os.path.join(tmp, "rgb_src.tif")
        rgb.save(src, "TIFF")
        for name, args in (("tiled", ["-t", "-w", "16", "-l", "16"]), ("separate", ["-p", "separate"]),
                           ("big_endian_lzw2", ["-B", "-c", "lzw:2"]), ("strips1", ["-r", "1"]),
                           ("zip_tiled", ["-t", "-w", "16", "-l", "16", "-c", "zip"]),
                           ("bigtiff", ["-8"])):
            out = os.path.join(tmp, name + ".tif")
            if subprocess.run(["tiffcp"] + args + [src, out], capture_output=True).returncode == 0:
                s["tiffcp_" + name + ".tif"] = open(out, "rb").read()
    return s


# ---------------------------------------------------------------- the program's own writers

def cli_seeds(tmp):
    """Files from kavelund-cli convert: every writer at every depth it takes."""
    if not CLI:
        return {}
    src = os.path.join(tmp, "src.bmp")
    with open(src, "wb") as f:
        f.write(bmp(11, 5, 24))
    out = {}
    for fmt, ext, target in (("bmp", "bmp", "bmp_fuzz"), ("rle4", "bmp", "rle_fuzz"), ("rle8", "bmp", "rle_fuzz"),
                             ("gif", "gif", "gif_fuzz"), ("tiff", "tif", "tiff_fuzz"), ("pcx", "pcx", "pcx_fuzz"),
                             ("iff", "iff", "iff_fuzz"), ("tga", "tga", "tga_fuzz")):
        for depth in ("1", "4", "8", "24"):
            for compress in ([], ["--compress"]):
                name = f"cli_{fmt}{depth}{'c' if compress else ''}.{ext}"
                path = os.path.join(tmp, name)
                r = subprocess.run([CLI, "convert", src, path, "--format", fmt, "--depth", depth] + compress,
                                   capture_output=True)
                if r.returncode == 0 and os.path.exists(path):
                    out.setdefault(target, {})[name] = open(path, "rb").read()
    return out


def catalog_seeds(tmp):
    """A catalog built by kavelund-cli over a tiny picture, packed as catalog_fuzz reads it:
    u16 index length, the index file, the data file."""
    if not CLI:
        return {}
    folder = os.path.join(tmp, "pictures")
    os.makedirs(folder)
    # One picture: each record carries a thumbnail of some 40 KB.
    with open(os.path.join(folder, "a.gif"), "wb") as f:
        f.write(gif(5, 3, 2, [gif_image(5, 3, 2)]))
    cat = os.path.join(tmp, "seed.cat")
    r = subprocess.run([CLI, "catalog", "--file", cat, "build", folder], capture_output=True)
    index = [p for p in os.listdir(tmp) if p.lower().endswith(".cix")]
    if r.returncode != 0 or not os.path.exists(cat) or not index:
        return {}
    idx = open(os.path.join(tmp, index[0]), "rb").read()
    data = open(cat, "rb").read()
    if len(idx) > 0xFFFF or len(data) > 60000:
        return {}
    return {"built.catfuzz": struct.pack("<H", len(idx)) + idx + data}


def main():
    tmp = tempfile.mkdtemp()
    try:
        bmps = bmp_seeds()
        for name, data in bmps.items():
            put("bmp_fuzz", name, data)
            put("bmp_bytes_fuzz", name, data)
        for name in ("rle8.bmp", "rle4.bmp", "rle8_short.bmp"):
            put("rle_fuzz", name, bmps[name])
        put("rle_fuzz", "stream8x3", bytes((8, 3)) + rle8_stream(9, 4))
        put("rle_fuzz", "stream4", bytes((12, 2)) + rle4_stream(13, 3))
        for target, seeds in (("gif_fuzz", gif_seeds()), ("pcx_fuzz", pcx_seeds()), ("tga_fuzz", tga_seeds()),
                              ("iff_fuzz", iff_seeds()), ("tiff_fuzz", tiff_seeds()), ("png_fuzz", png_seeds()),
                              ("jpeg_fuzz", jpeg_seeds(tmp)), ("libtiff_fuzz", libtiff_seeds(tmp)),
                              ("catalog_fuzz", catalog_seeds(tmp))):
            for name, data in seeds.items():
                put(target, name, data)
        for target, seeds in cli_seeds(tmp).items():
            for name, data in seeds.items():
                put(target, name, data)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


main()
