#pragma once
// The asset list as a workbook for spreadsheet users (XLSX, written with
// libxlsxwriter): the layout's header lines, one row per asset as typed cells
// grouped by category, subtotals and the grand total as formulas that carry
// their computed values, and, for the synthetic layout with "Imprimir
// Agregados", a second sheet with the aggregated items. Fed by the same rows
// the printed layouts read. Part of reports/asset_list.

#include "asset_list_run.h"
#include "reporting/file_export.h"

#include <QString>

namespace data {
class Connection;
class DataSet;
}

namespace asset_list {

// Writes `rows` -- the open CDS_Analitico or CDS_Sintetico of the format
// `c.formato` -- to `path`, under the name as given. Header descriptions, the
// user name and the aggregated items are read on `connection`. The file
// appears complete or not at all; a failure throws reporting::ReportError with
// a Portuguese message.
void writeAssetListXlsx(const QString &path, data::Connection &connection, const data::DataSet &rows,
                        const Choices &c);

// The workbook as a file type of the preview's save dialog and of printing to
// a file: writes `rows` under the choices `c` they were read with. `connection`
// and `rows` must outlive the report that offers it.
reporting::FileExport workbookExport(data::Connection &connection, const data::DataSet &rows, const Choices &c);

} // namespace asset_list
