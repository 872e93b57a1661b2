#!/usr/bin/python3
"""Packs day records with Python's struct module, written apart from the C++ code,
so the tests can check the 56-byte layout and the day export byte for byte.

  dayrecord_struct.py < records.json > bytes

records.json is a list of objects with the fields RecordNo, Day, WeekdayName (text,
at most 2 characters, stored as a Windows-1251 short string), MonthDay, CellColour,
Weight, Waist, ChatMessages, IBCounter, PeersCount, HashsCount, TimeWork, HasData.
"""
import json
import struct
import sys

# little-endian, no alignment: explicit pad bytes where the record has them
LAYOUT = "<H2xi3sBIdH2xiiiiiB7x"
assert struct.calcsize(LAYOUT) == 56


def short_string(text, capacity):
    raw = text.encode("cp1251")[:capacity]
    return bytes([len(raw)]) + raw.ljust(capacity, b"\0")


def pack(r):
    return struct.pack(LAYOUT, r["RecordNo"], r["Day"], short_string(r["WeekdayName"], 2), r["MonthDay"],
                       r["CellColour"], r["Weight"], r["Waist"], r["ChatMessages"], r["IBCounter"],
                       r["PeersCount"], r["HashsCount"], r["TimeWork"], r["HasData"])


sys.stdout.buffer.write(b"".join(pack(r) for r in json.load(sys.stdin)))
