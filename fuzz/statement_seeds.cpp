// Writes the statement fuzzer's seeds of the report's own statements, from
// the texts the program carries, so that the seeds follow the statements: the
// company list, the analytic and synthetic statements with every filter in
// place of its marker, the aggregated items and the movement of the books.
// The build runs it (target statement_seeds).
//   fuzz_statement_seeds OUTPUT_FOLDER

#include "reports/asset_list/asset_list_movement.h"
#include "reports/asset_list/asset_list_sql.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace {

// The statement with each filter text where its marker stands.
QString withFilters(const QStringList &lines)
{
    QString text = lines.join(u'\n');
    for (const auto &[marker, filter] : {std::pair{asset_list::kFiltro1, asset_list::kTextoFiltro1},
                                         std::pair{asset_list::kFiltro2, asset_list::kTextoFiltro2},
                                         std::pair{asset_list::kFiltro3, asset_list::kTextoFiltro3},
                                         std::pair{asset_list::kFiltro4, asset_list::kTextoFiltro4}})
        text.replace(marker, filter);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_statement_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "fuzz_statement_seeds: cannot create %s\n", argv[1]);
        return 1;
    }
    const std::pair<const char *, QString> seeds[] = {
        {"report_companies.sql", asset_list::sqlEmpresa().join(u'\n')},
        {"report_analytic.sql", withFilters(asset_list::sqlAnalitico())},
        {"report_analytic_markers.sql", asset_list::sqlAnalitico().join(u'\n')},
        {"report_synthetic.sql", withFilters(asset_list::sqlSintetico())},
        {"report_synthetic_markers.sql", asset_list::sqlSintetico().join(u'\n')},
        {"report_aggregated.sql", asset_list::sqlAgregado().join(u'\n')},
        {"report_movement.sql", asset_list::sqlMovimentacao().join(u'\n')},
    };
    for (const auto &[name, text] : seeds) {
        QSaveFile f(out.filePath(QLatin1String(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
            std::fprintf(stderr, "fuzz_statement_seeds: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
