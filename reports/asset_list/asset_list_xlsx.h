#pragma once
// The asset list as a workbook for spreadsheet users (XLSX, written with
// libxlsxwriter): the layout's sheet is one table, a row per asset with its
// company and category, that a user can sort and filter; under it the total
// of the visible rows (SUBTOTAL) and a summary by category (SUMIFS), every
// formula with its computed value. For the synthetic layout with "Imprimir
// Agregados" a sheet of the aggregated items beside their assets; the
// report's choices on a sheet of their own and in every sheet's printed
// header. "Movimentação" is one table of a row per category and its total.
// Fed by the same rows the printed layouts read. Part of
// reports/asset_list.

#include "asset_list_run.h"
#include "reporting/file_export.h"

#include <QString>

#include <memory>

namespace data {
class Connection;
class DataSet;
class StagedFile;
}

namespace asset_list {

// A workbook of `rows` -- the open CDS_Analitico, CDS_Sintetico or
// CDS_Movimentacao of the format `c.formato` -- written into the staged file
// `out` as the rows arrive: begun with the data set open (rows or none yet),
// fed with the rows that came since at each writeArrived(), completed at
// finish() with the totals and summaries under the tables; the owner of `out`
// then puts it in place. Header descriptions, the user name and the
// aggregated items are read on `connection`. A failure throws
// data::FileError with a Portuguese message; a register that a sheet cannot
// hold is refused as soon as that is certain.
class AssetListWorkbook {
public:
    AssetListWorkbook(data::StagedFile &out, data::Connection &connection, const data::DataSet &rows, const Choices &c);
    ~AssetListWorkbook();
    AssetListWorkbook(const AssetListWorkbook &) = delete;
    AssetListWorkbook &operator=(const AssetListWorkbook &) = delete;
    void writeArrived();
    void finish();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

// The rows `rows` holds, as one workbook under `path` (the name as given),
// which appears complete or not at all (see AssetListWorkbook).
void writeAssetListXlsx(const QString &path, data::Connection &connection, const data::DataSet &rows,
                        const Choices &c);

// The workbook as a file type of the preview's save dialog and of printing to
// a file: writes `rows` under the choices `c` they were read with. `connection`
// and `rows` must outlive the report that offers it.
reporting::FileExport workbookExport(data::Connection &connection, const data::DataSet &rows, const Choices &c);

} // namespace asset_list
