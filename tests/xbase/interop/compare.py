#!/usr/bin/python3
"""compare.py EXPECTED.jsonl ACTUAL.jsonl: prints every difference; exit status 1 if any."""
import sys

from jsonl import differences, read_jsonl

diffs = differences(read_jsonl(sys.argv[1]), read_jsonl(sys.argv[2]))
for line in diffs:
    print(line)
sys.exit(1 if diffs else 0)
