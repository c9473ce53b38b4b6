#!/usr/bin/python3
"""dbf_write.py RECORDS.jsonl OUT.dbf KIND CODEPAGE FIELDS: writes the records with python3-dbf.
KIND is vfp or db3, FIELDS its field list ("kod C(10); sum N(12,2); ..."). Text goes in as
str, dates and date-times parsed from the record format, currency as Decimal so that no
binary rounding creeps in."""
import datetime
import decimal
import sys

import dbf

from jsonl import read_jsonl

records_path, out, kind, codepage, fields = sys.argv[1:6]
table = dbf.Table(out, fields, dbf_type=kind, codepage=codepage)
table.open(dbf.READ_WRITE)
types = {name: table.field_info(name).field_type for name in table.field_names}


def value(name, v):
    kind = chr(types[name]) if isinstance(types[name], int) else str(types[name])
    if v is None:
        return None
    if kind.endswith("D"):
        return datetime.date.fromisoformat(v)
    if kind.endswith("T"):
        return datetime.datetime.fromisoformat(v)
    if kind.endswith("Y"):
        return decimal.Decimal(repr(v))
    return v


for record in read_jsonl(records_path):
    table.append({name: value(name, v) for name, v in record.items()})
table.close()
