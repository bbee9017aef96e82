"""Prints a workbook as JSON, read with openpyxl, for the tests to check.

For every sheet: its title, the frozen cell, the filter range, the printed
page header (its left and right parts), the column widths and every
non-empty cell with its type ("n" number, "s" text, "d" date,
"f" formula), its value (a formula's text), the value a reader that does not
recompute shows (the cached value of a formula) and its number format.
"""
import datetime
import json
import sys

import openpyxl


def plain(v):
    if isinstance(v, (datetime.datetime, datetime.date)):
        return v.isoformat()
    return v


def main(path):
    # Opened as streams: the reader goes by the file name's extension otherwise.
    with open(path, "rb") as f:
        formulas = openpyxl.load_workbook(f)
    with open(path, "rb") as f:
        cached = openpyxl.load_workbook(f, data_only=True)
    sheets = []
    for ws in formulas.worksheets:
        values = cached[ws.title]
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                cells[c.coordinate] = {
                    "type": "d" if c.is_date else c.data_type,
                    "value": plain(c.value),
                    "cached": plain(values[c.coordinate].value),
                    "format": c.number_format,
                    "bold": bool(c.font.b),
                }
        sheets.append({
            "title": ws.title,
            "freeze": ws.freeze_panes,
            "filter": ws.auto_filter.ref,
            "header": [ws.oddHeader.left.text or "", ws.oddHeader.right.text or ""],
            "maxRow": ws.max_row,
            "widths": {k: v.width for k, v in ws.column_dimensions.items()},
            "cells": cells,
        })
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
