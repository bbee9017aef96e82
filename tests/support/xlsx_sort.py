"""Sorts a workbook's table as a spreadsheet user would: the data rows of the
first sheet's filter range in reverse order, moved with their values and
formats, everything outside the range left in place. Saved to a new file.

Usage: xlsx_sort.py IN OUT
"""
import copy
import sys

import openpyxl
from openpyxl.utils.cell import range_boundaries


def main(src, dst):
    with open(src, "rb") as f:
        wb = openpyxl.load_workbook(f)
    ws = wb.worksheets[0]
    min_col, min_row, max_col, max_row = range_boundaries(ws.auto_filter.ref)
    rows = []
    for r in range(min_row + 1, max_row + 1):
        rows.append([(ws.cell(r, c).value, copy.copy(ws.cell(r, c)._style)) for c in range(min_col, max_col + 1)])
    rows.reverse()
    for i, cells in enumerate(rows):
        for j, (value, style) in enumerate(cells):
            cell = ws.cell(min_row + 1 + i, min_col + j)
            cell.value = value
            cell._style = style
    wb.save(dst)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
