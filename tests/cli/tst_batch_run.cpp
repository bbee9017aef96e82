// The batch run meeting a database lost while it runs: while the rows are read
// and while the aggregated items are fetched for the printed report, after the
// CSV and the workbook were written. Run in this process, on the real
// embedded database, so the fault strikes at that very moment.
#include "tests/support/asset_fixture.h"
#include "tests/support/database_faults.h"
#include "tests/support/pdf_tools.h"
#include "cli/batch_run.h"
#include "data/client_dataset.h"
#include "data/connection.h"
#include "data/format_settings.h"
#include "reports/asset_list/asset_list_data.h"

#include <QSqlDriver>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

class tst_batch_run : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void databaseLostDuringRun_data();
    void databaseLostDuringRun();

private:
    cli::BatchOptions options(const QTemporaryDir &out) const;
    QTemporaryDir m_dir;
    QString m_db;
};

void tst_batch_run::initTestCase()
{
    data::pinBrazilianPortuguese();
    m_db = m_dir.filePath("db");
    writeAssetFixture(m_db, {1}).commit();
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

QTEST_MAIN(tst_batch_run)
#include "tst_batch_run.moc"
