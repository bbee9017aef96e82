// relacao-bens --formato movimentacao run as a program: the CSV's columns, the
// PDF and the workbook in the users' locale and without one (one convention
// on the page, a decimal point in the file), and bad periods refused with
// exit code 2 before anything is written.
#include "tests/support/asset_fixture.h"
#include "tests/support/csv_tools.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/xlsx_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a run leaves to check: the exit code, or -1 when the program did not finish, and the text
// of stderr, which the tests print when a check fails.
struct Result {
    int code;
    QString err;
};

} // namespace

class tst_relacao_bens_movimentacao : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void csvColumns();
    void outputsInEveryLocale_data();
    void outputsInEveryLocale();
    void badPeriods_data();
    void badPeriods();

private:
    Result run(const QStringList &args, const QString &lang = QStringLiteral("pt_BR.UTF-8"));
    QTemporaryDir m_dir;
    QString m_db;
};

void tst_relacao_bens_movimentacao::initTestCase()
{
    m_db = m_dir.filePath("db");
    writeAssetFixture(m_db, {1}).commit();
}

// Runs the program to its end against company 1 of the fixture, the fixed options first and the
// test's own after them. The regional settings are driven by lang and not by the machine the test
// runs on.
Result tst_relacao_bens_movimentacao::run(const QStringList &args, const QString &lang)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ATRIO_PASSWORD", "demo");
    env.insert("LANG", lang);
    // LC_ALL and the LC_* variables win over LANG, so one inherited from the machine could make
    // the pt_BR and C.UTF-8 rows run under the same settings.
    for (const char *v : {"LC_ALL", "LC_NUMERIC", "LC_TIME"}) env.remove(v);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RELACAO_BENS_EXE),
            QStringList{"--server", "sqlite:" + m_db, "--user", "DEMO", "--empresa", "1", "--formato", "movimentacao"} + args);
    // waitForFinished also returns false when the program could not start. The tests expect 0 or
    // 2, so -1 fails them in both cases.
    if (!p.waitForFinished(60000)) return {-1, "timeout"};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

void tst_relacao_bens_movimentacao::csvColumns()
{
    const QString out = m_dir.filePath("mov.csv");
    const Result r = run({"--de", "01/01/2024", "--ate", "31/12/2024", "--tipo", "todos", "--csv", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // readCsv looks values up by column name, so the column order and the line end are checked on
    // the raw bytes: split at the line feed, the header keeps its carriage return.
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("CATEGORIA,CUSTO_INICIAL,ADICOES,BAIXAS_CUSTO,CUSTO_FINAL,DEPRECIACAO_INICIAL,"
                                        "DEPRECIACAO_PERIODO,BAIXAS_DEPRECIACAO,DEPRECIACAO_FINAL,REAVALIACAO_INICIAL,"
                                        "REAVALIACAO_FINAL,LIQUIDO_INICIAL,LIQUIDO_FINAL\r"));
    const QList<QMap<QString, QString>> rows = readCsv(out);
    QStringList categories;
    for (const auto &row : rows) categories << row["CATEGORIA"];
    // The order is that of text and not of numbers, 10 before 2, which is why Moveis is rows[1]
    // below.
    QCOMPARE(categories, (QStringList{"10 - Veiculos", "2 - Moveis", "5 - Comodato", "7 - Sem dono"}));
    // Company 1's furniture in 2024: 101, 103, 104, 106, 107 open; 102 and 103
    // written off; 108 added; the ledger's entries of 2024 for 101, 102 and 104.
    const QMap<QString, QString> moveis = rows[1];
    // The eight values must add up: cost 4270 + 30 - 900 = 3400, depreciation 0 + 170 - 10 = 160.
    // The file has no thousands separator, where the PDF shows 4.270,00.
    QCOMPARE(moveis["CUSTO_INICIAL"], QString("4270"));
    QCOMPARE(moveis["ADICOES"], QString("30"));
    QCOMPARE(moveis["BAIXAS_CUSTO"], QString("900"));
    QCOMPARE(moveis["CUSTO_FINAL"], QString("3400"));
    QCOMPARE(moveis["DEPRECIACAO_INICIAL"], QString("0"));
    QCOMPARE(moveis["DEPRECIACAO_PERIODO"], QString("170"));
    QCOMPARE(moveis["BAIXAS_DEPRECIACAO"], QString("10"));
    QCOMPARE(moveis["DEPRECIACAO_FINAL"], QString("160"));
}

void tst_relacao_bens_movimentacao::outputsInEveryLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("pt_BR") << "pt_BR.UTF-8";
    QTest::newRow("no regional settings") << "C.UTF-8";
}

void tst_relacao_bens_movimentacao::outputsInEveryLocale()
{
    QFETCH(QString, lang);
    // The locale is part of both names, so a row cannot pass by reading what the row before it
    // wrote.
    const QString pdf = m_dir.filePath("mov-" + lang + ".pdf");
    const QString xlsx = m_dir.filePath("mov-" + lang + ".xlsx");
    const Result r = run({"--de", "01/01/2024", "--ate", "31/12/2024", "--pdf", pdf, "--xlsx", xlsx}, lang);
    QVERIFY2(r.code == 0, qPrintable(r.err));

    QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {pdf}), "Page size"), QString("842 x 595 pts (A4)"));
    const QString text = pdfText(pdf);
    for (const char *s : {"Movimentação do Imobilizado", "Período:", "01/01/2024 a 31/12/2024", "Depreciação acumulada",
                          "Valor líquido contábil", "2 - Moveis", "4.270,00", "3.400,00", "Total"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    // Every amount of the page in the Brazilian convention.
    QVERIFY2(!text.contains(QRegularExpression("\\d,\\d{3}\\.\\d{2}\\b")), qPrintable(text));
    // The pattern above finds 4,270.00; this one finds amounts below a thousand, such as 30.00. A
    // correct 4.270,00 passes, because 4.27 is followed by another digit and not by a word
    // boundary.
    QVERIFY(!text.contains(QRegularExpression("\\b\\d+\\.\\d{2}\\b")));

    const XlsxBook book = readXlsx(xlsx);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const XlsxSheet &s = book.sheets.value(0);
    // own categories of company 1: 10 and 2, rows 2 and 3; the total of the visible rows two rows under them
    QCOMPARE(s.text("A5"), QString("Total"));
    QCOMPARE(s.text("E5"), QString("=SUBTOTAL(109,E2:E3)"));
    // Column E is the closing cost: 3400 of Moveis in E3 leaves 90000 for Veiculos in E2. The
    // value stored beside the formula is checked as well as the formula itself.
    QCOMPARE(s.cached("E5").toDouble(), 93400.0);
    QCOMPARE(s.value("B3").toDouble(), 4270.0);
}

void tst_relacao_bens_movimentacao::badPeriods_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("end before start") << QStringList{"--de", "31/12/2024", "--ate", "01/01/2024"}
                                      << "Período inválido: a data final (01/01/2024) é anterior à inicial (31/12/2024).";
    // With no --ate the end date changes from day to day, so only the part of the message after it
    // is compared.
    QTest::newRow("start after the server's date")
        << QStringList{"--de", "01/01/9999"} << "é anterior à inicial (01/01/9999).";
    // 01/01/0001 is a real date but has no day before it, so the first start accepted is
    // 02/01/0001. Year 0, in the next row, already fails as a date and gets the other message.
    QTest::newRow("no day before the start") << QStringList{"--de", "01/01/0001", "--ate", "31/12/2024"}
                                             << "as datas devem estar entre 02/01/0001 e 31/12/9999";
    QTest::newRow("year 0") << QStringList{"--de", "01/01/0000", "--ate", "31/12/2024"}
                            << "Data inválida para --de: 01/01/0000";
    QTest::newRow("no such day") << QStringList{"--de", "01/01/2024", "--ate", "31/02/2024"}
                                 << "Data inválida para --ate: 31/02/2024";
}

void tst_relacao_bens_movimentacao::badPeriods()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QString out = m_dir.filePath("recusado.csv");
    const Result r = run(args + QStringList{"--csv", out});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The rows share this file name, so a file written by one refused run would fail the rows
    // after it too.
    QVERIFY(!QFile::exists(out));
}

// The class is declared in a .cpp file, so the code moc generates for it has to be included below,
// or the program would not link.
QTEST_MAIN(tst_relacao_bens_movimentacao)
#include "tst_relacao_bens_movimentacao.moc"
