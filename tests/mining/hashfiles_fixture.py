#!/usr/bin/python3
"""Writes the miner's six state files with Python's struct module, independently of
the program's writers, from the same inputs the test gives the program (all
little-endian, no headers):
  newhashs/cur_hash.dat    3 records of 48: key counter; found total mod and div 2^32-1; generator seconds
  newhashs/besthashs.dat   128 records of 32: hash (4 x uint32), found-at (double), level (byte), 7 zero
  newhashs/hcount.dat      128 levels x (total, 12 min, hour, day, days) uint32
  newhashs/h_<key>.dat     two tables of 257 records of 48: key, hash, found-at, 8 zero
  base/blocks.dat          1001 bytes
  base/klasters.dat        4097 uint32"""
import os
import struct
import sys

out = sys.argv[1]
os.makedirs(os.path.join(out, "newhashs"), exist_ok=True)
os.makedirs(os.path.join(out, "base"), exist_ok=True)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


key = (0x89ABCDEF, 3, 0, 0)
found_total = 5 * 4294967295 + 17
cur = struct.pack("<4I", *key) + bytes(32)
cur += struct.pack("<II", found_total % 4294967295, found_total // 4294967295) + bytes(40)
cur += struct.pack("<II", 123456, 0) + bytes(40)
write("newhashs/cur_hash.dat", cur)

best = b""
for s in range(1, 129):
    best += struct.pack("<4IdB", s * 3, 0x1000 * s, 0xFFFF0000 | s, s, 45000.25 + s, s % 100) + bytes(7)
write("newhashs/besthashs.dat", best)

counts = b""
for level in range(128):
    counts += struct.pack("<5I", *[level * 10 + k + 1 for k in range(5)])
counts = counts[:-4] + struct.pack("<I", 0xFFFFFFF0)
write("newhashs/hcount.dat", counts)


def table(first_key_w0):
    t = b""
    for s in range(257):
        t += struct.pack("<4I", first_key_w0 + s, 0, 0, 0x80000000)
        t += struct.pack("<4I", (~s) & 0xFFFFFFFF, s, 0, 0x0000FFFF)
        t += struct.pack("<d", 45393.5 + s / 1000.0) + bytes(8)
    return t


write("newhashs/h_%08X%08X%08X%08X.dat" % (key[3], key[2], key[1], key[0]), table(0) + table(1000))

write("base/blocks.dat", bytes(1 if i % 3 == 0 and i < 256 else 0 for i in range(1001)))
write("base/klasters.dat", b"".join(struct.pack("<I", i * 7 % 257) for i in range(4097)))
