#!/usr/bin/env python3
"""Builds the town list maps/towns.csv from GeoNames data as Debian ships it.

Sources (Debian 12 packages, installed only to run this script):
  libgeonames0        the GResource /com/lomiri/geonames/cities.compiled: about 24,000
                      cities of 15,000 inhabitants or more (GeoNames, CC BY 4.0)
  libgeonames-common  ru/LC_MESSAGES/geonames.mo: Russian names by geonameid, by
                      country code and by country code + "." + region code

The list is Windows-1251 text with CR LF line ends, ";" between fields, no quoting:
  id; country; country code; country (Russian); region (Russian); ASCII name;
  name; latitude; longitude; population
The program reads the English country (field 2), the name (7), latitude (8),
longitude (9) and population (10). The towns of Russia, Ukraine and Belarus come
first, largest first, so that a home town's number is its line number; the
largest towns of the rest of the world follow, up to exactly 8450 lines.

  python3 data/maps/make_towns.py [OUTPUT]     (default: skeleton/maps/towns.csv)
"""
import gettext
import os
import struct
import subprocess
import sys
import unicodedata

LIBRARY = "/usr/lib/x86_64-linux-gnu/libgeonames.so.0"
RESOURCE = "/com/lomiri/geonames/cities.compiled"
RUSSIAN = "/usr/share/locale/ru/LC_MESSAGES/geonames.mo"

LINES = 8450
HOME_LINES = 999  # the "Города" grid shows 999 home towns
HOME = ("Russia", "Ukraine", "Belarus")

# Home towns that the Russian catalogue has no name for.
RUSSIAN_NAMES = {
    "11238229": "Обручевский",
    "710035": "Мирноград",
    "8341919": "Вараш",
    "709354": "Торецк",
    "704679": "Подольск",
    "501320": "Рошаль",
    "711841": "Болград",
}

# Letters that do not decompose into a Latin letter and marks.
ASCII_LETTERS = {
    "ß": "ss", "æ": "ae", "Æ": "AE", "ø": "o", "Ø": "O", "đ": "d", "Đ": "D",
    "ł": "l", "Ł": "L", "ı": "i", "œ": "oe", "Œ": "OE", "ə": "e", "Ə": "E",
    "ǝ": "e", "‘": "'", "’": "'", "ʼ": "'", "ʻ": "'", "`": "'",
}


def cities(blob):
    """The records of the compiled GVariant array a(sssssssudd)."""
    size = len(blob)
    table = struct.unpack_from("<I", blob, size - 4)[0]
    ends = struct.unpack_from("<%dI" % ((size - table) // 4), blob, table)
    start = 0
    for end in ends:
        start = (start + 7) & ~7
        rec = blob[start:end]
        width = 1 if len(rec) < 256 else 2  # framing offsets of the tuple
        offsets = [int.from_bytes(rec[len(rec) - width * (k + 1):len(rec) - width * k], "little")
                   for k in range(7)]
        texts, pos = [], 0
        for stop in offsets:
            texts.append(rec[pos:stop - 1].decode("utf-8"))
            pos = stop
        pos = (pos + 3) & ~3
        population = struct.unpack_from("<I", rec, pos)[0]
        pos = (pos + 4 + 7) & ~7
        latitude, longitude = struct.unpack_from("<dd", rec, pos)
        geonameid, name, region_code, region, country_code, country, _zone = texts
        yield dict(id=geonameid, name=name, region_code=region_code, region=region,
                   cc=country_code, country=country, population=population,
                   lat=latitude, lon=longitude)
        start = end


def ascii_text(text):
    out = []
    for ch in unicodedata.normalize("NFKD", text):
        if unicodedata.combining(ch):
            continue
        ch = ASCII_LETTERS.get(ch, ch)
        out.append(ch if all(ord(c) < 128 for c in ch) else "?")
    return "".join(out).replace(";", ",").strip()


def cp1251_or(text, fallback):
    text = text.replace(";", ",").strip()
    try:
        text.encode("cp1251")
        return text
    except UnicodeEncodeError:
        return fallback


def number(value):
    text = "%.5f" % value
    return text.rstrip("0").rstrip(".") if "." in text else text


def line_of(town, russian):
    plain = ascii_text(town["name"])
    name = RUSSIAN_NAMES.get(town["id"]) or russian.get(town["id"]) or ""
    name = cp1251_or(name, plain) or plain
    country = cp1251_or(russian.get(town["cc"], ""), ascii_text(town["country"]))
    region = cp1251_or(russian.get(town["cc"] + "." + town["region_code"], ""), ascii_text(town["region"]))
    fields = [town["id"], ascii_text(town["country"]), town["cc"], country, region, plain, name,
              number(town["lat"]), number(town["lon"]), str(town["population"])]
    line = ";".join(fields)
    while len(line.encode("cp1251")) > 255:  # the reader's limit; the region gives way first
        fields[4] = fields[4][:-1]
        line = ";".join(fields)
    return line


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "skeleton", "maps", "towns.csv")
    blob = subprocess.run(["gresource", "extract", LIBRARY, RESOURCE], check=True, capture_output=True).stdout
    with open(RUSSIAN, "rb") as f:
        russian = gettext.GNUTranslations(f)._catalog
    towns = list(cities(blob))
    order = lambda t: (-t["population"], int(t["id"]))
    home = sorted((t for t in towns if t["country"] in HOME), key=order)[:HOME_LINES]
    world = sorted((t for t in towns if t["country"] not in HOME), key=order)[:LINES - len(home)]
    lines = [line_of(t, russian) for t in home + world]
    assert len(lines) == LINES, len(lines)
    assert any(l.split(";")[6] == "Екатеринбург" for l in lines)
    with open(out, "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp1251"))
    print("%s: %d towns, %d of them home towns" % (out, len(lines), len(home)))


if __name__ == "__main__":
    main()
