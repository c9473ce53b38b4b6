#!/usr/bin/python3
"""dbf_dump.py TABLE: the table's records as python3-dbf reads them, one JSON object a line."""
import sys

import dbf

from jsonl import print_record

table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
names = table.field_names
for row in table:
    if dbf.is_deleted(row):
        continue
    print_record({name: row[name] for name in names})
table.close()
