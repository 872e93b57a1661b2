#!/usr/bin/python3
"""Reads and writes dBase III tables with Debian's python3-dbf, an implementation
independent of ours, so the tests can check that both agree on the bytes.

  dbf_interop.py dump FILE CODEPAGE     print the table as JSON
  dbf_interop.py write FILE CODEPAGE    create FILE from a JSON description on stdin

The JSON of `dump`: {"fields": [[name, type, length, decimals], ...],
                     "records": [{"deleted": bool, "values": [text, ...]}, ...]}
with values as text: "C" without trailing blanks, "D" as YYYY-MM-DD, "L" as T/F,
numbers as Python's repr; an empty field is "".

The JSON for `write`: {"fields": "NAME C(10); N N(6,2); ...", "records": [[...], ...],
                       "deleted": [record index, ...]} with dates as YYYY-MM-DD,
numbers as numbers, logicals as true/false, null for an empty field.
"""
import datetime
import json
import sys

import dbf


def text_of(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, str):
        return value.rstrip()
    if isinstance(value, float) and value.is_integer():
        return repr(int(value))
    return repr(value)


def dump(path, codepage):
    table = dbf.Table(path, codepage=codepage)
    table.open(dbf.READ_ONLY)
    try:
        fields = []
        for name in table.field_names:
            info = table.field_info(name)
            fields.append([name.upper(), chr(info[0]), info[1], info[2]])
        records = []
        for record in table:
            records.append({"deleted": bool(dbf.is_deleted(record)),
                            "values": [text_of(v) for v in record]})
    finally:
        table.close()
    json.dump({"fields": fields, "records": records}, sys.stdout, ensure_ascii=False)


def value_for(kind, value):
    if value is None:
        return None
    if kind == "D":
        return datetime.date.fromisoformat(value)
    return value


def write(path, codepage):
    request = json.load(sys.stdin)
    table = dbf.Table(path, request["fields"], dbf_type="db3", codepage=codepage)
    table.open(dbf.READ_WRITE)
    try:
        kinds = [chr(table.field_info(n)[0]) for n in table.field_names]
        for row in request["records"]:
            table.append(tuple(value_for(k, v) for k, v in zip(kinds, row)))
        for index in request.get("deleted", []):
            dbf.delete(table[index])
    finally:
        table.close()


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("dump", "write"):
        sys.stderr.write(__doc__)
        return 2
    (dump if sys.argv[1] == "dump" else write)(sys.argv[2], sys.argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
