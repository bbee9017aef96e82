// Writes the archive reader's seeds of the asset list's two layouts
// (corpus/archive_reader/analitico.raf and sintetico.raf): the reports of the
// asset list tests' hand-worked register, every company, as the preview saves
// them. Needs ATRIO_ROLE_PASSWORD, as the tests do.
//   fuzz_layout_archives OUTPUT_FOLDER

#include "tests/support/asset_fixture.h"

#include "data/format_settings.h"
#include "reporting/report.h"
#include "reports/asset_list/asset_list_reports.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_layout_archives OUTPUT_FOLDER\n");
        return 2;
    }
    data::pinBrazilianPortuguese();
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("db"));
    writeAssetFixture(db).commit();
    TGlobal_Library library;
    session::applyConnectionText(*library.DBXConnection, {QStringLiteral("sqlite:") + db, QStringLiteral("DEMO"),
                                                          QStringLiteral("demo"), QStringLiteral("1")});
    library.DBXConnection->open();
    for (const auto &[formato, name] : {std::pair{asset_list::Formato::Analitico, "analitico.raf"},
                                        std::pair{asset_list::Formato::Sintetico, "sintetico.raf"}}) {
        asset_list::AssetListData chain(library.DBXConnection);
        chain.saveStatementTexts();
        asset_list::Choices c = allCompaniesChoices(formato);
        c.tipo = asset_list::Tipo::Todos;
        asset_list::AssetListReports reports(library.DBXConnection, &chain, [&c] { return c; });
        openAssetRows(chain, c);
        reporting::Report &report = *reports.report(formato);
        report.setDeviceType(reporting::DeviceType::ArchiveFile);
        report.setOutputFileName(QDir(QString::fromLocal8Bit(argv[1])).filePath(QString::fromLatin1(name)));
        report.printToDevices();
    }
    return 0;
}
