// The asset list report in the real preview window, without a screen: the
// statement's rows read as the batch front end reads them, then the preview
// shows the first page, goes forward page by page to the last one and back to
// the first. Prints the times and the peak resident memory (VmHWM) at each of
// these points. See ../README.md.

#include "data/client_dataset.h"
#include "data/format_settings.h"
#include "data/query.h"
#include "framework/U_Preview7.h"
#include "framework/NumEdit.h"
#include "framework/SpeedButton.h"
#include "reporting/viewer.h"
#include "reports/asset_list/asset_list_data.h"
#include "reports/asset_list/asset_list_reports.h"
#include "reporting/report.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/db_helpers.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

void print(const QString &s)
{
    std::fputs((s + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// A line of /proc/self/status in MiB (VmHWM: the peak so far; VmRSS: now).
double statusMiB(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void printPoint(const char *what, const QElapsedTimer &t)
{
    print(QStringLiteral("  %1 %2 s  peak %3 MiB  now %4 MiB")
              .arg(QString::fromLatin1(what), -34)
              .arg(double(t.elapsed()) / 1000.0, 8, 'f', 1)
              .arg(statusMiB("VmHWM"), 6, 'f', 1)
              .arg(statusMiB("VmRSS"), 6, 'f', 1));
}

// Lets the window paint and the viewer produce in the background.
void settle()
{
    QApplication::processEvents();
}

// The find field's text typed and Enter pressed: the time until the preview
// shows the page of the match.
void timeFind(TCF_Preview7 &preview, const QString &text)
{
    preview.SpeedButton3->click();
    settle();
    preview.B_Localizar->click();
    preview.E_Localizar->setText(text);
    QElapsedTimer t;
    t.start();
    QTest::keyClick(preview.E_Localizar, Qt::Key_Return);
    const qint64 ms = t.elapsed();
    print(QStringLiteral("  find \"%1\": page %2 in %3 ms  peak %4 MiB")
              .arg(text)
              .arg(preview.ppViewer1->absolutePageNo())
              .arg(ms)
              .arg(statusMiB("VmHWM"), 0, 'f', 1));
}

// Finds, from the first page, the asset that heads page `pageNo`.
void findFar(TCF_Preview7 &preview, reporting::Report &report, int pageNo)
{
    const int index = std::clamp(pageNo, 1, report.pageCount()) - 1;
    const QStringList assets = report.page(index).textsOf(QStringLiteral("ppDBBEM"));
    if (assets.isEmpty()) {
        print(QStringLiteral("  find: no asset on page %1").arg(index + 1));
        return;
    }
    // "code - description": the whole text, then the description alone
    const QString asset = assets.constFirst();
    timeFind(preview, asset);
    timeFind(preview, asset.section(QStringLiteral(" - "), 1));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    data::initFormatSettings();
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The asset list report in the preview window: first page, every page "
                                                 "forward to the last, and back. The password comes from ATRIO_PASSWORD."));
    cli.addHelpOption();
    cli.addOption({"server", "sqlite:FOLDER of a demo database", "server"});
    cli.addOption({"user", "database user", "user", "DEMO"});
    cli.addOption({"formato", "analitico or sintetico", "formato", "analitico"});
    cli.addOption({"localizar-pagina", "the page whose asset the find looks for from the first page (the last page "
                                       "when the report is shorter)", "page", "3001"});
    cli.process(app);
    if (!cli.isSet("server")) {
        std::fputs("preview-bench: --server sqlite:FOLDER is needed\n", stderr);
        return 2;
    }
    const bool analitico = cli.value("formato") != "sintetico";

    TGlobal_Library library;
    data::Connection &db = *library.DBXConnection;
    try {
        session::applyConnectionText(db, {cli.value("server"), cli.value("user"), qEnvironmentVariable("ATRIO_PASSWORD"), {}});
        db.open();
        // the report of every company, both dates the server's day, as relacao-bens runs it by default
        asset_list::Choices c;
        c.formato = analitico ? asset_list::Formato::Analitico : asset_list::Formato::Sintetico;
        const QDate today = session::GetDataHoraServidor(db).date();
        c.dataBase = c.aquisicaoInicial = c.aquisicaoFinal = c.baixaInicial = c.baixaFinal = today;
        asset_list::AssetListData chain(&db);
        asset_list::AssetListReports reports(&db, &chain, [&c] { return c; });
        if (!chain.reloadCompaniesAt(0)) throw std::runtime_error("no company list");
        c.empresaNome = chain.CDS_Empresa->fieldByName(QStringLiteral("Nome"))->asString();
        data::Query &q = analitico ? *chain.Q_Analitico : *chain.Q_Sintetico;
        data::ClientDataSet &rows = analitico ? *chain.CDS_Analitico : *chain.CDS_Sintetico;
        chain.saveStatementTexts();
        asset_list::prepareAssetStatement(q, analitico ? chain.SQL_Analitico : chain.SQL_Sintetico, c);
        q.beforeOpenHandler = [&](data::DataSet &) { asset_list::bindAssetStatement(q, c, c.formato); };

        QElapsedTimer t;
        t.start();
        print(QStringLiteral("preview-bench: %1, %2").arg(cli.value("server"), analitico ? "analitico" : "sintetico"));
        printPoint("connected", t);
        rows.open();
        printPoint(qPrintable(QStringLiteral("%1 rows read").arg(rows.recordCount())), t);

        reporting::Report *report = reports.report(c.formato);
        report->setDeviceType(reporting::DeviceType::Screen);
        TCF_Preview7 preview;
        int pages = 0;
        QTimer::singleShot(0, &preview, [&] {
            // the window starts the production when its page box takes the focus
            QElapsedTimer wait;
            wait.start();
            while (report->pageCount() == 0 && wait.elapsed() < 2000) settle();
            if (report->pageCount() == 0) preview.NumEdit1->setFocus();
            while (report->pageCount() == 0) settle();
            settle();
            printPoint("first page shown", t);
            while (!report->isComplete() || preview.ppViewer1->absolutePageNo() < report->pageCount()) {
                preview.SpeedButton5->click();
                settle();
            }
            pages = report->pageCount();
            printPoint(qPrintable(QStringLiteral("forward to the last page (%1)").arg(pages)), t);
            while (preview.ppViewer1->absolutePageNo() > 1) {
                preview.SpeedButton4->click();
                settle();
            }
            printPoint("back to the first page", t);
            findFar(preview, *report, cli.value("localizar-pagina").toInt());
            preview.close();
        });
        preview.Execute(report);
        if (pages == 0) throw std::runtime_error("the preview showed no page");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "preview-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
