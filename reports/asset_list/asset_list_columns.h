#pragma once
// The column catalogue of the asset list's workbook: for each sheet, its
// columns in order, each with its heading, the statement's field it shows,
// how its values are written and what the total row holds in it. The CSV for
// spreadsheets heads its columns from it too. Part of reports/asset_list.

#include "asset_list_run.h"

#include <QHash>
#include <QString>

#include <span>

namespace asset_list {

namespace workbook {

// How a column's values are written.
enum class Kind {
    Plain,      // as the value comes: number, date or text
    Company,    // the company's code, which the statement pads: code and name
    Money,      // number, "R$ #,##0.00"
    Rate,       // a rate in percent points (20 = 20 %): a percentage cell
    Date,       // date, "dd/mm/yyyy"
    Years,      // number, as many decimals as it has
    ExitValue,  // the exit invoice's value, which the statement formats as "R$ 1.234,50"
};

// What the total row and the summary by category hold in a column.
enum class Total {
    None,
    Sum,    // a sum of the visible rows
    Count,  // the number of visible assets
};

struct Column {
    const char *heading;  // UTF-8
    const char *field;
    Kind kind = Kind::Plain;
    Total total = Total::None;
};

// The lists' sheet: the analytic or the synthetic layout's fields, a row per
// asset, after its company and category.
std::span<const Column> assetColumns(Formato f);

// The aggregated items, each beside its main asset (fields of the main
// asset's row are marked by a leading "*").
std::span<const Column> aggregateColumns();

// The movement's: the category, then its figures, headed as the CSV's captions.
std::span<const Column> movementColumns();

} // namespace workbook

// The captions of the layout's columns by the statement's field names, as
// the workbook heads them; for a CSV read in a spreadsheet.
QHash<QString, QString> columnCaptions(Formato f);

} // namespace asset_list
