"""Shared helpers of the interoperability scripts: values in the record format of `ismdb dump`
(field names in lower case, text as UTF-8, dates "YYYY-MM-DD", date-times
"YYYY-MM-DDTHH:MM:SS", binary data as {"base64": ...}) and a tolerant comparison."""
import base64
import datetime
import decimal
import json
import math


def to_json_value(v):
    if v is None or isinstance(v, bool):
        return v
    if isinstance(v, bytes):
        return {"base64": base64.b64encode(v).decode("ascii")}
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y-%m-%dT%H:%M:%S")
    if isinstance(v, datetime.date):
        return v.strftime("%Y-%m-%d")
    if isinstance(v, decimal.Decimal):
        return float(v)
    if isinstance(v, str):
        return v.rstrip(" ")
    if isinstance(v, (int, float)):
        return v
    raise TypeError("unexpected value %r of %s" % (v, type(v)))


def print_record(record):
    print(json.dumps({k.lower(): to_json_value(v) for k, v in record.items()},
                     ensure_ascii=False))


def read_jsonl(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def same(a, b):
    if isinstance(a, str) and isinstance(b, str):
        return a.rstrip(" ") == b.rstrip(" ")
    if a == "" and b is None or a is None and b == "":
        return True  # an empty memo: one reader gives "", another nothing
    if isinstance(a, bool) or isinstance(b, bool):
        return a is b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-9)
    return a == b


def differences(expected, actual):
    """Lines describing how two lists of records differ; empty when they agree."""
    out = []
    if len(expected) != len(actual):
        out.append("%d records expected, %d read" % (len(expected), len(actual)))
    for n, (e, a) in enumerate(zip(expected, actual), start=1):
        for key in sorted(set(e) | set(a)):
            if key not in a:
                out.append("record %d: field %s missing" % (n, key))
            elif key not in e:
                out.append("record %d: unexpected field %s" % (n, key))
            elif not same(e[key], a[key]):
                out.append("record %d field %s: expected %r, read %r" % (n, key, e[key], a[key]))
    return out
