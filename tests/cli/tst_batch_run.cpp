// The batch run in this process, on the real embedded database: meeting a
// database lost while it runs (while the rows are read and while the
// aggregated items are fetched for the printed report, after the CSV and the
// workbook were written), so the fault strikes at that very moment; and its
// CSVs and workbook written packet by packet as the rows arrive.
#include "tests/support/asset_fixture.h"
#include "tests/support/database_faults.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/xlsx_tools.h"
#include "cli/batch_run.h"
#include "data/client_dataset.h"
#include "data/connection.h"
#include "data/format_settings.h"
#include "demo/demo_generator.h"
#include "reports/asset_list/asset_list_data.h"

#include <QSqlDriver>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(asset_list::Formato)

class tst_batch_run : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void databaseLostDuringRun_data();
    void databaseLostDuringRun();
    void packetsWriteTheSameFiles_data();
    void packetsWriteTheSameFiles();
    void outputsGrowWhileRowsArrive();

private:
    cli::BatchOptions options(const QTemporaryDir &out) const;
    cli::BatchOptions demoOptions(asset_list::Formato f, int packetRows, const QTemporaryDir &out) const;
    QTemporaryDir m_dir;
    QString m_db;
    QString m_demo;
};

void tst_batch_run::initTestCase()
{
    data::pinBrazilianPortuguese();
    m_db = m_dir.filePath("db");
    writeAssetFixture(m_db, {1}).commit();

    demo::DemoOptions o;
    o.out = m_dir.filePath("demo");
    o.assets = 150;
    o.seed = 7;
    o.rolePassword = qEnvironmentVariable("ATRIO_ROLE_PASSWORD");
    o.passwordIterations = 1000;
    demo::generateDemoDatabase(o);
    m_demo = o.out;
}

// Every company of the demo register, its three outputs for spreadsheets.
cli::BatchOptions tst_batch_run::demoOptions(asset_list::Formato f, int packetRows, const QTemporaryDir &out) const
{
    cli::BatchOptions o;
    o.server = "sqlite:" + m_demo;
    o.user = "DEMO";
    o.password = "demo";
    o.choices.formato = f;
    o.choices.tipo = asset_list::Tipo::Todos;
    o.choices.imprimirAgregado = f == asset_list::Formato::Sintetico;
    o.packetRows = packetRows;
    o.outputs = {{"--csv", QFile::encodeName(out.filePath("bens.csv"))},
                 {"--csv-planilha", QFile::encodeName(out.filePath("planilha.csv"))},
                 {"--xlsx", QFile::encodeName(out.filePath("bens.xlsx"))}};
    return o;
}

cli::BatchOptions tst_batch_run::options(const QTemporaryDir &out) const
{
    cli::BatchOptions o;
    o.server = "sqlite:" + m_db;
    o.user = "DEMO";
    o.password = "demo";
    o.choices.empresa = 1;
    o.choices.formato = asset_list::Formato::Sintetico;
    o.choices.tipo = asset_list::Tipo::Todos;
    o.choices.imprimirAgregado = true;
    // The printed report last: the aggregated items are fetched once the
    // other two outputs were written.
    o.outputs = {{"--csv", QFile::encodeName(out.filePath("bens.csv"))},
                 {"--xlsx", QFile::encodeName(out.filePath("bens.xlsx"))},
                 {"--pdf", QFile::encodeName(out.filePath("bens.pdf"))}};
    return o;
}

void tst_batch_run::databaseLostDuringRun_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("atAggregates");  // else while the rows are read
    const std::pair<const char *, test_support::FileFault> faults[] = {
        {"removido", test_support::FileFault::Removed},
        {"ilegível", test_support::FileFault::Unreadable},
        {"bloqueado", test_support::FileFault::Locked}};
    for (const auto &[name, fault] : faults)
        for (const bool atAggregates : {false, true})
            QTest::addRow("%s, %s", name, atAggregates ? "agregados" : "linhas") << int(fault) << atAggregates;
}

void tst_batch_run::databaseLostDuringRun()
{
    QFETCH(int, fault);
    QFETCH(bool, atAggregates);
    QTemporaryDir out;
    test_support::DatabaseFault lost(m_db + "/ATRIO_FIS.db", test_support::FileFault(fault));
    bool struck = false;
    const cli::ChainWatcher watch = [&](asset_list::AssetListData &chain) {
        // A lock is waited for a while before it is reported; not that long here.
        const QVariant handle = chain.Q_Sintetico->connection()->sqlDatabase().driver()->handle();
        sqlite3_busy_timeout(*static_cast<sqlite3 *const *>(handle.constData()), 300);
        data::DataSet *moment = atAggregates ? static_cast<data::DataSet *>(chain.Q_Agregado) : chain.Q_Sintetico;
        connect(moment, &data::DataSet::beforeOpen, &chain, [&] {
            struck = true;
            lost.apply();
        });
    };
    QString message;
    QTextStream err(&message);
    QCOMPARE(int(cli::runBatch(options(out), err, watch)), int(cli::ExitFailure));
    err.flush();
    QVERIFY(struck);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(message.contains(lost.expectedMessage()), qPrintable(message));
    QString outside = message;
    outside.remove(QRegularExpression("\\([^()]*\\)"));
    QVERIFY2(!outside.contains(QRegularExpression("\\b(database|file|locked|is|not)\\b")), qPrintable(message));
    // No output, not even the two written before the fault, and no temporary file.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());

    lost.undo();
    message.clear();
    QCOMPARE(int(cli::runBatch(options(out), err)), int(cli::ExitOk));
    err.flush();
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"bens.csv", "bens.pdf", "bens.xlsx"}));
    const QString t = pdfText(out.filePath("bens.pdf"));
    QVERIFY2(t.contains("95.000,00") && t.contains("Agregados"), qPrintable(t));
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The workbook as the reader sees it, but for the time it was written.
QJsonArray workbookCells(const QString &path)
{
    const XlsxBook book = readXlsx(path);
    QJsonArray sheets;
    if (!book.error.isEmpty()) return {book.error};
    for (const XlsxSheet &s : book.sheets) {
        QJsonObject cells = s.cells;
        for (auto it = s.cells.begin(); it != s.cells.end(); ++it)
            if (s.text(it.key()) == "Emissão:") cells.remove(QString(it.key()).replace(u'A', u'B'));
        sheets.append(QJsonObject{{"title", s.title}, {"filter", s.filter}, {"freeze", s.freeze},
                                  {"widths", s.widths}, {"cells", cells}});
    }
    return sheets;
}

// The bytes of the files this process has open under `folder`, named or not
// (a file already removed, or made without a name, still counts).
qint64 openBytesUnder(const QString &folder)
{
    qint64 bytes = 0;
    const QString prefix = QFileInfo(folder).canonicalFilePath() + u'/';
    for (const QString &fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName("/proc/self/fd/" + fd).constData(), target, sizeof target);
        if (n <= 0 || !QFile::decodeName(QByteArray(target, int(n))).startsWith(prefix)) continue;
        struct stat st {};
        if (::fstat(fd.toInt(), &st) == 0 && S_ISREG(st.st_mode)) bytes += st.st_size;
    }
    return bytes;
}

} // namespace

void tst_batch_run::packetsWriteTheSameFiles_data()
{
    QTest::addColumn<asset_list::Formato>("formato");
    QTest::addColumn<int>("packetRows");
    const std::pair<const char *, asset_list::Formato> formats[] = {
        {"sintético com agregados", asset_list::Formato::Sintetico},
        {"analítico", asset_list::Formato::Analitico},
        {"movimentação", asset_list::Formato::Movimentacao}};
    // One row a packet puts every pair of rows across a packet's edge (an
    // analytic asset with two exit invoices, a category and the next one).
    for (const auto &[name, f] : formats)
        for (const int rows : {1, 3})
            QTest::addRow("%s, %d por pacote", name, rows) << f << rows;
}

void tst_batch_run::packetsWriteTheSameFiles()
{
    QFETCH(asset_list::Formato, formato);
    QFETCH(int, packetRows);
    QTemporaryDir whole, packets;
    QString message;
    QTextStream err(&message);
    int fetches = 0;
    const cli::ChainWatcher count = [&](asset_list::AssetListData &chain) {
        for (data::DataSet *rows : {chain.CDS_Analitico, chain.CDS_Sintetico, chain.CDS_Movimentacao})
            connect(rows, &data::DataSet::rowsAppended, &chain, [&] { ++fetches; });
    };
    QCOMPARE(int(cli::runBatch(demoOptions(formato, -1, whole), err)), int(cli::ExitOk));
    QCOMPARE(int(cli::runBatch(demoOptions(formato, packetRows, packets), err, count)), int(cli::ExitOk));
    err.flush();
    QVERIFY2(message.isEmpty(), qPrintable(message));
    const QByteArray csv = fileBytes(whole.filePath("bens.csv"));
    const int rows = int(csv.count("\r\n")) - 1;
    QVERIFY2(rows > packetRows, qPrintable(QString::number(rows)));
    // The rows after the first packet came one packet at a time.
    QCOMPARE(fetches, (rows - 1) / packetRows);
    QCOMPARE(fileBytes(packets.filePath("bens.csv")), csv);
    QCOMPARE(fileBytes(packets.filePath("planilha.csv")), fileBytes(whole.filePath("planilha.csv")));
    const QJsonArray book = workbookCells(whole.filePath("bens.xlsx"));
    QVERIFY2(book.size() >= 2, qPrintable(QJsonDocument(book).toJson()));
    QCOMPARE(workbookCells(packets.filePath("bens.xlsx")), book);
}

void tst_batch_run::outputsGrowWhileRowsArrive()
{
    QTemporaryDir out, temporary;
    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // What the CSV and the workbook's working files hold each time a packet arrives.
    QList<std::pair<qint64, qint64>> seen;
    const cli::ChainWatcher watch = [&](asset_list::AssetListData &chain) {
        connect(chain.CDS_Analitico, &data::DataSet::rowsAppended, &chain,
                [&] { seen.append({openBytesUnder(out.path()), openBytesUnder(temporary.path())}); });
    };
    cli::BatchOptions o = demoOptions(asset_list::Formato::Analitico, 20, out);
    o.outputs.removeAt(1);
    QString message;
    QTextStream err(&message);
    const int code = int(cli::runBatch(o, err, watch));
    qputenv("TMPDIR", savedTmpdir);
    QCOMPARE(code, int(cli::ExitOk));
    QVERIFY2(seen.size() >= 5, qPrintable(QString::number(seen.size())));
    // Before the last packet came, each CSV line so far was in the file, and
    // the workbook's rows so far in its working files.
    for (qsizetype k = 1; k < seen.size(); ++k) QVERIFY2(seen[k].first > seen[k - 1].first, qPrintable(QString::number(k)));
    QVERIFY(seen.first().first > 0);
    QVERIFY2(seen.last().second > seen.first().second, qPrintable(QString::number(seen.last().second)));
    QVERIFY(QFileInfo(out.filePath("bens.csv")).size() > seen.last().first);
    QVERIFY(readXlsx(out.filePath("bens.xlsx")).error.isEmpty());
}

QTEST_MAIN(tst_batch_run)
#include "tst_batch_run.moc"
