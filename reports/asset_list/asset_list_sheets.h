#pragma once
// The sheets of the asset list's workbook, a file each: the lists' (a row per
// asset), the aggregated items' and the movement's. A sheet is a table fed a
// row of the data set at a time as the rows arrive (the library keeps only
// the current row in memory) and closed with what goes under it once the
// last has come. A new sheet is one more maker here, in a file of its own,
// and one more case where the workbook picks its sheets by format
// (asset_list_xlsx.cpp). Part of reports/asset_list.

#include "asset_list_workbook_writer.h"

#include <memory>

namespace data {
class Connection;
class DataSet;
class StagedFile;
}

namespace asset_list::workbook {

class Table {
public:
    virtual ~Table() = default;
    // Row `row` of the data set has come.
    virtual void add(int row) = 0;
    // The last row has come.
    virtual void finish() = 0;
};

// What a sheet is made with; it outlives the sheets.
struct SheetContext {
    lxw_workbook *wb;
    const Formats &formats;
    const CompanyNames &companies;
    data::Connection &connection;  // for what a sheet reads beside the rows
    const data::DataSet &rows;     // the format's rows, open
    const Choices &choices;
    const QByteArray &header;      // the printed page header of every sheet
    const data::StagedFile &out;   // the file, for a refusal that names it
};

// The analytic or synthetic layout's sheet: a row per asset, the total of the
// visible rows and the summary by category.
std::unique_ptr<Table> assetSheet(const SheetContext &s);
// The aggregated items, each beside its main asset.
std::unique_ptr<Table> aggregateSheet(const SheetContext &s);
// The movement: a row per category and its total.
std::unique_ptr<Table> movementSheet(const SheetContext &s);

} // namespace asset_list::workbook
