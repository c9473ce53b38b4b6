#!/usr/bin/python3
"""dbfread_dump.py TABLE: the table's records as python3-dbfread reads them, one JSON object
a line."""
import sys

from dbfread import DBF

from jsonl import print_record

for record in DBF(sys.argv[1], char_decode_errors="strict"):
    print_record(record)
