#!/usr/bin/env python3
"""Fails when SQL naming an order table appears outside the order tables' unit.

The order tables (Orders and the rows hanging on it, Customers, Retouches,
the digital-delivery tables, the print files of components) are read and written by one unit alone:
document/orders/OrderTables*.{h,cpp}. Everything else calls its functions or
prepares its statement texts. This check reads the string literals of every
C++ file (comments and includes left out; literals that follow each other
read as one, as the compiler joins them) and refuses one that names an order
table after FROM, JOIN, INTO, UPDATE or TABLE, or qualifies a column with an
order table's name. The released schema scripts, the tests, the benchmarks
and the fuzzers are left out.

Usage: check-order-sql.py [ROOT]   (default: the tree this script is in)
"""
import bisect
import os
import re
import sys

ORDER_TABLES = (r"Orders|OrderCosts|OrderSurcharges|OrderTaxes|OrderItems|OrderItemText|"
                r"OrderItemIdentify(?:Status|Contacts|Subjects|Families|Folders)|OrderComponents|"
                r"OrderComponentImages|OrderComponentFiles|OrderNoteReads|Retouches|Customers|"
                r"DigitalDelivery(?:Components|Objects|Queue)?")
STATEMENT = re.compile(r"(?:\b(?i:FROM|JOIN|INTO|UPDATE|TABLES?)\s+`?(%s)`?(?![\w.])"
                       r"|(?<![\w/.`])`?(%s)`?\.`?[A-Za-z_])" % (ORDER_TABLES, ORDER_TABLES))
TOKEN = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)
INCLUDE = re.compile(r"^[ \t]*#[ \t]*include\b", re.M)
LEFT_OUT_FOLDERS = {"tests", "bench", "fuzz", ".git", "node_modules"}


def in_unit(path):
    folder, name = os.path.split(path)
    return folder == "document/orders" and name.startswith("OrderTables")


def literals(text):
    """The string literals of the file outside includes, as (line, text)."""
    found = []
    for match in TOKEN.finditer(text):
        token = match.group(0)
        if not token.startswith('"'):
            continue
        line_start = text.rfind("\n", 0, match.start()) + 1
        if INCLUDE.match(text, line_start):
            continue
        found.append((text.count("\n", 0, match.start()) + 1, token[1:-1]))
    return found


def statements(text):
    """The lines whose literals name an order table in SQL."""
    parts = literals(text)
    joined, starts = "", []
    for _, content in parts:
        starts.append(len(joined))
        joined += content + " "
    lines = set()
    for match in STATEMENT.finditer(joined):
        lines.add(parts[bisect.bisect_right(starts, match.start()) - 1][0])
    return sorted(lines)


def sources(root):
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        top = relative.split(os.sep)[0]
        folders[:] = [f for f in folders if f not in LEFT_OUT_FOLDERS and
                      not (relative == "." and f.startswith("build"))]
        if relative.replace(os.sep, "/") == "document/schema" or top.startswith("build"):
            folders[:] = []
            continue
        for name in files:
            if name.endswith((".cpp", ".h")):
                path = os.path.normpath(os.path.join(relative, name)).replace(os.sep, "/")
                yield path


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    failures = []
    for path in sorted(sources(root)):
        if in_unit(path):
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            lines = statements(source.read())
        for line in lines:
            failures.append("%s:%d: SQL naming an order table outside document/orders/OrderTables*: "
                            "move the statement into the order tables' unit and call it" % (path, line))
    for failure in failures:
        print(failure)
    print("%d statements naming an order table outside its unit" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
