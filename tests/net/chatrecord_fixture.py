#!/usr/bin/python3
"""Writes two chat-log records with Python's struct module, independently of the
program's own writer, so the tests can compare bytes. Layout (little-endian, 328
bytes): int64 number, uint16 channel, 1+16 sender, 1+20 reserved, double time,
uint32 relay time, uint16 ttl, three flag bytes, 1+255 text, 7 zero bytes."""
import struct
import sys


def bounded(text, capacity):
    raw = text.encode("cp1251")[:capacity]
    return bytes([len(raw)]) + raw + bytes(capacity - len(raw))


def record(number, channel, sender, time, relay, ttl, encrypted, system, local, text):
    out = struct.pack("<qH", number, channel) + bounded(sender, 16) + bounded("", 20)
    out += struct.pack("<dIHBBB", time, relay, ttl, encrypted, system, local) + bounded(text, 255) + bytes(7)
    assert len(out) == 328
    return out


sys.stdout.buffer.write(
    record(123456789012, 3, "AAAABBBBCCCC", 45678.5, 4000000000, 65535, 1, 0, 1, "Привет, чатлане!")
    + record(-5, 255, "", 0.25, 0, 0, 0, 1, 0, "я" * 300))
