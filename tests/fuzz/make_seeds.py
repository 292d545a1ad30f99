#!/usr/bin/env python3
"""Writes the starting inputs of the fuzz corpus: small valid files of each kind and the
damaged ones that matter (cut short, wrong magic, lengths past the end). Inputs the fuzzers
found later are added to the same folders by hand. Usage: make_seeds.py WORLD_TEXT_DIR OUT_DIR"""
import os
import struct
import sys

src, out = sys.argv[1], sys.argv[2]
CHARS = ".#Sh" "R+%B" "Mo*E" "LrzkD" "xU"


def put(target, name, data):
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def compile_text(text):
    head, rows, in_map = {}, [], False
    for line in text.splitlines():
        if in_map:
            if len(rows) < 40 and len(line) == 40:
                rows.append(line)
            continue
        t = line.strip()
        if not t or t.startswith(";"):
            continue
        key, _, value = t.partition(":")
        if key.strip() == "map":
            in_map = True
        else:
            head[key.strip()] = value.strip()
    rgb = int(head["colour"][1:], 16)
    bgr = ((rgb >> 16) & 255) | (rgb & 0xFF00) | ((rgb & 255) << 16)
    name = head["background"].encode()
    tiles = bytes(CHARS.index(c) for row in rows for c in row)
    return b"WLD" + tiles + struct.pack("<hiB", int(head["state"]), bgr, len(name)) + name


def world(tiles, state=-126, colour=0x0000FF, name=b"bg.bmp", tail=b""):
    return b"WLD" + bytes(tiles) + struct.pack("<hiB", state, colour, len(name)) + name + tail


def boxed():
    t = [0] * 1600
    for i in range(40):
        for x, y in ((i, 0), (i, 39), (0, i), (39, i)):
            t[40 * y + x] = 1
    t[40 * 5 + 5] = 2
    return t


texts = sorted(f for f in os.listdir(src) if f.endswith(".txt"))
for f in texts[:6]:
    text = open(os.path.join(src, f), encoding="latin-1").read()
    put("fuzz_world_text", f, text)
    put("fuzz_world_binary", f[:-4] + ".wld", compile_text(text))
    put("fuzz_world_load", f[:-4] + ".wld", compile_text(text) + bytes([2, 2, 3, 2, 6, 10, 2, 2, 1, 2] * 3))
first = open(os.path.join(src, texts[0]), encoding="latin-1").read()
put("fuzz_world_text", "no_map.txt", first.split("map:")[0])
put("fuzz_world_text", "short_row.txt", first.replace("#" * 40, "#" * 39, 1))
put("fuzz_world_text", "byte_order_mark.txt", b"\xef\xbb\xbf" + first.encode("latin-1"))
put("fuzz_world_text", "bad_char.txt", first.replace("S", "Q", 1))
put("fuzz_world_text", "bad_colour.txt", first.replace("colour:", "colour: #12", 1))
put("fuzz_world_text", "crlf.txt", first.replace("\n", "\r\n"))
put("fuzz_world_text", "empty.txt", "")

b = boxed()
damaged = {
    "magic.wld": b"WLX" + world(b)[3:],
    "empty.wld": b"",
    "magic_only.wld": b"WLD",
    "cut_map.wld": world(b)[:900],
    "cut_state.wld": world(b)[:1604],
    "cut_colour.wld": world(b)[:1607],
    "cut_length.wld": world(b)[:1609],
    "name_past_end.wld": world(b, name=b"bg.bmp")[:-3],
    "name_255.wld": world(b)[:1609] + b"\xff" + b"x" * 10,
    "codes_high.wld": world([c if c else 19 + (i % 200) for i, c in enumerate(b)]),
    "ufos_12.wld": world([18 if 40 * 2 + 2 <= i < 40 * 2 + 14 else c for i, c in enumerate(b)]),
    "slash.wld": world(b, name=b"sub/bg.bmp"),
    "dotdot.wld": world(b, name=b"../outside.bmp"),
    "absolute.wld": world(b, name=b"/etc/passwd"),
    "state_low.wld": world(b, state=-32768, colour=-1),
    "state_high.wld": world(b, state=32767, colour=0x7FFFFFFF),
    "rivals.wld": world([4 if i == 40 * 10 + 10 else 13 if i == 40 * 20 + 20 else c for i, c in enumerate(b)], state=-200),
}
for name, data in damaged.items():
    put("fuzz_world_binary", name, data)
    put("fuzz_world_load", name, data + bytes([2, 3, 6, 10, 18, 2] * 4))

# Settings: orvanto2.ini and orvanto.ini take the same bytes.
for name, data in {
    "empty": b"", "one": b"\x01", "hero2": b"\x02\x00", "dutch": struct.pack("<hhh", 1, -1, -1),
    "music1": struct.pack("<hhh", 0, 1, 1), "long": struct.pack("<hhh", 1, 0, 0) + b"tail" * 20, "five": b"\x01\x00\xff\xff\x00",
}.items():
    put("fuzz_settings", name, data)

# Saves: ten records of world, hero, score, time.
def slots(recs):
    return b"".join(struct.pack("<hBhf", *r) for r in recs)

good = [(i + 1, i % 2, 10 * i, 60.0 * i) for i in range(10)]
for name, data in {
    "good": slots(good), "empty": b"", "short": slots(good)[:40], "one_record": slots(good)[:9],
    "tail": slots(good) + b"old tail bytes", "odd": slots([(-5, 7, -126, float("nan"))] * 10),
    "huge_world": slots([(30000, 255, 32767, 1e30)] * 10), "random": bytes((i * 37 + 11) & 255 for i in range(90)),
}.items():
    put("fuzz_saves", name, data)

# High scores: rows of length, name, hero, score, time, then the signature.
def rows(recs, sig=b"Orvanto high-score table, the Orvanto team"):
    out = b""
    for r in recs:
        if isinstance(r, int):
            out += struct.pack("<h", r)
        else:
            name, hero, score, t = r
            out += struct.pack("<h", len(name)) + name + struct.pack("<Bhf", hero, score, t)
    return out + sig

table = [(b"Quillon", 1, 50 - i, 300.0 + i) for i in range(10)]
for name, data in {
    "good": rows(table), "default": rows([(b" ", (i + 1) % 2, 0, 0.0) for i in range(10)]),
    "empty": b"", "zero_length": rows([0] + table[1:]), "minus_five": rows([-5] * 10),
    "long_name": rows([(b"A" * 300, 0, 9, 1.0)] + table[1:]), "past_end": struct.pack("<h", 30000) + b"abc",
    "cp1252": rows([(bytes(range(128, 160)), 0, 1, 2.0)] + table[1:]), "short": rows(table)[:50],
}.items():
    put("fuzz_high_scores", name, data)

# Replays: magic, version, world, hero, score, time, clock, seed, frames.
def replay(frames, world=1, hero=0, clock=36000.0, seed=1):
    out = b"ORVREPL\0" + struct.pack("<hhBhfdQi", 1, world, hero, 0, 0.0, clock, seed, len(frames))
    for f in frames:
        out += struct.pack("<h", len(f)) + b"".join(struct.pack("<BH", k, c) for k, c in f)
    return out

fly = [[(0, 38)]] + [[]] * 10 + [[(0, 37), (0, 32)], [(1, 37)], [(2, 80)], [(2, 80)], [(1, 38)]]
for name, data in {
    "fly": replay(fly), "empty_frames": replay([]), "hero1": replay(fly, hero=1, world=18),
    "cheat": replay([[(2, ord(c))] for c in "WHIRLIGO"] + [[(0, 39)]] * 5),
    "odd_keys": replay([[(0, 65535), (1, 40), (0, 0), (2, 27)]]), "cut": replay(fly)[:-2],
    "bad_hero": replay(fly, hero=2), "midnight": replay(fly, clock=86399.99),
}.items():
    put("fuzz_replay", name, data)


# Version 3: the speed always, then after the seed the rules version and the world's check sum.
def replay3(frames, world=1, speed=100, rules=1, world_sum=0x0123456789ABCDEF):
    out = b"ORVREPL\0" + struct.pack("<hhBBhfdQHQi", 3, world, 0, speed, 0, 0.0, 36000.0, 1, rules, world_sum,
                                      len(frames))
    for f in frames:
        out += struct.pack("<h", len(f)) + b"".join(struct.pack("<BH", k, c) for k, c in f)
    return out


for name, data in {
    "v3_fly": replay3(fly), "v3_slow": replay3(fly, speed=60), "v3_world_minus1": replay3(fly, world=-1),
    "v3_other_rules": replay3(fly, rules=7), "v3_cut": replay3(fly)[:-1],
}.items():
    put("fuzz_replay", name, data)

# Pictures whose headers claim gigabytes, next to small real pictures copied in by hand.
gif = b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
gif += b"," + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02\x4c\x01\0;"
put("fuzz_picture", "bomb.gif", gif)
put("fuzz_picture", "bomb_image.gif", b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0, 0, 0) + b"!\xf9\x04\x01\0\0\0\0"
    + b"," + struct.pack("<HHHHB", 0, 0, 40000, 40000, 0) + b"\x02\x02\x4c\x01\0;")
put("fuzz_picture", "bomb.bmp", b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 30000, -30000, 1, 24, 0, 0, 0, 0, 0, 0))
put("fuzz_picture", "bomb.jpg", b"\xff\xd8\xff\xc0" + struct.pack(">HBHHB", 17, 8, 65500, 65500, 3) + b"\x01\x11\0\x02\x11\x01\x03\x11\x01" + b"\0" * 100)
put("fuzz_picture", "bomb.png", b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + struct.pack(">IIBBBBB", 100000, 100000, 8, 2, 0, 0, 0) + b"\0\0\0\0")
put("fuzz_picture", "bomb.ppm", b"P6\n65535 65535\n255\n" + b"\0" * 64)
put("fuzz_picture", "bomb.pcx", b"\x0a\x05\x01\x08\0\0\0\0\xff\xff\xff\xff" + b"\0" * 116)
