// relacao-bens run as a program: CSV of the chosen statement, the workbook
// beside it, and the exit
// codes and messages for bad input, with no file left behind.
#include "tests/support/asset_fixture.h"
#include "tests/support/csv_tools.h"
#include "tests/support/password_reader.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/small_disk.h"
#include "tests/support/xlsx_tools.h"
#include "cli/csv_export.h"

#include "cli/output_files.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Runs the relacao-bens executable as a child process against a fixture database and judges it
// from outside, by exit code, standard error, standard output and the files in its folders.
// initTestCase() builds the shared database once; tests that need other data build or copy their
// own. Plain cases go through run(), which waits for the end, while tests that act in mid-run
// start QProcess themselves and hold the child still with a named pipe. Snapshots of a folder
// before and after show what a run changed. Result carries what run() saw, with code -1 for a run
// that did not end in time.
struct Result {
    int code;
    QString err;
    QByteArray out = {};
};

// A folder's entries and the bytes of its regular files, by the names' bytes.
QMap<QByteArray, QByteArray> snapshot(const QString &folder)
{
    // Keyed by raw bytes, because a name that is not valid UTF-8 would not survive the trip
    // through QString.
    QMap<QByteArray, QByteArray> entries;
    for (const QByteArray &path : cli::filesOfFolder(QFile::encodeName(folder))) {
        struct stat st {};
        // Whatever is not a regular file keeps this marker and is never opened: reading a named
        // pipe could block or steal its data. Since lstat does not follow links, a symbolic link
        // gets the marker too.
        QByteArray content = "<não é arquivo comum>";
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            QFile f;
            // Opened by its bytes with fopen, then handed to QFile, which closes the handle
            // through AutoCloseHandle. Opening by QString could miss a file whose name is not
            // UTF-8.
            std::FILE *h = std::fopen(path.constData(), "rb");
            content = h && f.open(h, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? f.readAll() : "<ilegível>";
        }
        entries.insert(path.mid(path.lastIndexOf('/') + 1), content);
    }
    return entries;
}

// A named pipe whose reader (this test) holds it open without reading, its
// buffer made as small as it goes: a run writing into it stops there, with
// every other output written and staged, waiting to take its name.
struct SlowReader {
    // Stays -1 when the pipe could not be made or opened, and the destructor then closes nothing.
    int fd = -1;
    explicit SlowReader(const QByteArray &path)
    {
        // O_NONBLOCK lets the reading end open at once, with no writer yet, and makes later reads
        // return instead of waiting. O_CLOEXEC keeps this end out of the child, which would
        // otherwise hold a reader of its own pipe.
        if (::mkfifo(path.constData(), 0600) == 0) fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // waitForWriter() relies on this size: it takes 4096 unread bytes as a full buffer.
        if (fd >= 0) ::fcntl(fd, F_SETPIPE_SZ, 4096);
    }
    ~SlowReader()
    {
        if (fd >= 0) ::close(fd);
    }
    // Waits until the writer filled the buffer, so it is blocked in a write.
    bool waitForWriter(const QProcess &p) const
    {
        // Looks every 5 ms at the unread bytes, which FIONREAD reports without consuming them.
        // False means that the run ended, or 60 seconds passed, before the buffer filled.
        QElapsedTimer waited;
        waited.start();
        for (int n = 0; p.state() == QProcess::Running && waited.elapsed() < 60000; QThread::msleep(5))
            if (::ioctl(fd, FIONREAD, &n) == 0 && n >= 4096) return true;
        return false;
    }
    // Everything the writer writes, until it closes its end.
    QByteArray readAll(QProcess &p) const
    {
        QByteArray all;
        char buffer[65536];
        for (;;) {
            // The poll waits up to 100 ms for data, so the loop does not spin while the run is
            // busy elsewhere.
            pollfd pfd{fd, POLLIN, 0};
            ::poll(&pfd, 1, 100);
            // A read of 0 says only that no writer has the pipe open, which is also so before the
            // run opens it. It therefore counts as the end only once the process has stopped;
            // until then waitForFinished(10) gives the run time and refreshes the state that
            // QProcess reports.
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) all.append(buffer, n);
            else if (n == 0 && p.state() != QProcess::Running) return all;
            else if (n == 0 || errno == EAGAIN) p.waitForFinished(10);
        }
    }
};

// What a run left in its temporary folder: Qt's runtime folder aside, which
// Qt makes there when XDG_RUNTIME_DIR is not set.
QMap<QByteArray, QByteArray> leftIn(const QString &tmp)
{
    // erase() returns the next element, so the loop below steps forward by itself only when an
    // entry is kept.
    QMap<QByteArray, QByteArray> left = snapshot(tmp);
    for (auto it = left.begin(); it != left.end();) it = it.key().startsWith("runtime-") ? left.erase(it) : std::next(it);
    return left;
}

// The environment of a run: the demo password, Brazilian Portuguese, and
// `tmp` as the temporary folder.
QProcessEnvironment runEnvironment(const QString &tmp = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ATRIO_PASSWORD", "demo");
    env.insert("LANG", "pt_BR.UTF-8");
    // LC_ALL overrides LANG, and the other two override it for numbers and dates, so values
    // inherited from the tester's shell would defeat the language set above.
    for (const char *v : {"LC_ALL", "LC_NUMERIC", "LC_TIME"}) env.remove(v);
    if (!tmp.isEmpty()) env.insert("TMPDIR", tmp);
    return env;
}

} // namespace

class tst_relacao_bens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void syntheticCsv();
    void analyticCsvQuotesAndNulls();
    void syntheticPdf();
    void analyticPdfHeaderLines();
    void onePageOneConvention_data();
    void onePageOneConvention();
    void amountsWithoutBinaryRest();
    void xlsxRowsAreTheCsvRows_data();
    void xlsxRowsAreTheCsvRows();
    void spreadsheetCsvIsTheCsv();
    void badInput_data();
    void badInput();
    void wrongPassword();
    void unwritableTarget();
    void outputs_data();
    void outputs();
    void standardOutput();
    void nonUtf8Name();
    void killedRunsFilesGoWithTheNextRunNotALiveOnes();
    void interruption_data();
    void interruption();
    void devicesAndPipesWrittenInto();
    void closedPipeEndsQuietly();
    void nonDumpableWithAPassword();
    void trueCauses_data();
    void trueCauses();
    void fullTemporaryFolder_data();
    void fullTemporaryFolder();

private:
    Result run(const QStringList &args, const QByteArray &password = "demo", const QString &program = QString(),
               const QString &db = {}, const QString &tmp = {});
    QTemporaryDir m_dir;
    QString m_db;
    // LANG for the runs started by run(). A test that changes it must put it back before its first
    // check, because a failed check returns from the test at once.
    QString m_lang = QStringLiteral("pt_BR.UTF-8");
};

void tst_relacao_bens::initTestCase()
{
    m_db = m_dir.filePath("db");
    auto w = writeAssetFixture(m_db, {1});
    // A description with the CSV delimiter and a quote inside.
    w.exec("UPDATE ATRIO_FIS.BEM SET DESCRICAO = 'Mesa \"grande\", de jantar' WHERE ID_BEM = 1");
    // The runs are separate processes with their own connections, so they see the fixture only
    // once it is committed.
    w.commit();
}

// Puts the server and user options before the test's own arguments, and uses the shared database
// unless `db` names another. With `program` set, a shell runs that line, with the executable as $0
// and the arguments as $@. After 60 seconds it gives up with code -1, and the QProcess destructor
// then kills the child.
Result tst_relacao_bens::run(const QStringList &args, const QByteArray &password, const QString &program,
                             const QString &db, const QString &tmp)
{
    QProcess p;
    // The program takes its number and date formats from the user's locale:
    // Brazilian Portuguese, as our users have it.
    QProcessEnvironment env = runEnvironment(tmp);
    // Replaces the demo password from runEnvironment(), so that a test can pass a wrong one.
    env.insert("ATRIO_PASSWORD", QString::fromUtf8(password));
    env.insert("LANG", m_lang);
    p.setProcessEnvironment(env);
    const QStringList all = QStringList{"--server", "sqlite:" + (db.isEmpty() ? m_db : db), "--user", "DEMO"} + args;
    if (program.isEmpty())
        p.start(QStringLiteral(RELACAO_BENS_EXE), all);
    else  // a shell line, for arguments QProcess cannot pass as bytes
        p.start("/bin/sh", QStringList{"-c", program, QStringLiteral(RELACAO_BENS_EXE)} + all);
    if (!p.waitForFinished(60000)) return {-1, "timeout"};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()), p.readAllStandardOutput()};
}

void tst_relacao_bens::syntheticCsv()
{
    const QString out = m_dir.filePath("sint.csv");
    const Result r = run({"--empresa", "1", "--formato", "sintetico", "--categoria", "10", "--csv", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Split at the line feed alone, so each line keeps its carriage return; the expected lines
    // therefore end in \r, which also checks the CR LF line ends.
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 3);  // header, one asset, and the empty rest after the last CR LF
    QCOMPARE(lines[0], QByteArray("ID_BEM,CODIGO_BEM,CATEGORIA,BEM,CODIGO_EMPRESA,VALOR_MERCADO,DATA_AQUISICAO,DATA_ATIVACAO,DEPRECIADO,"
                                  "DATA_DEPRECIADO,DATA_BAIXA,VALOR_ORIGINAL,VALOR_ORIGINAL_AGREGADO,VALOR_BASE_DEPRECIACAO,"
                                  "VIDA_UTIL,TAXA_DEPRECIACAO,VALOR_DEPRECIACAO_ACUMULADA,VALOR_DEPRECIACAO_REAVA,"
                                  "VALOR_BASE_REAVALIACAO,TAXA_DEPRECIACAO_NORMAL,TAXA_ANUAL_REAVALIACAO,VALOR_REAVALIACAO,"
                                  "VALOR_DEPRECIACAO_TRANS_BEM,CONSIDERA_DEPRECIACAO_ACUM,VALOR_DEPRECIACAO_TRANS_REA,"
                                  "SUBTOTAL_VALOR_ORIGINAL,TOTAL_VALOR_ORIGINAL,VALOR_RESIDUAL,TEMPO_RESIDUAL\r"));
    // Dates are year first and amounts have no thousands separator, although the run's locale is
    // Brazilian. Two commas in a row are a field without a value.
    QCOMPARE(lines[1], QByteArray("4,201,10 - Veiculos,Caminhao, 00001,,2021-01-01,2021-01-01,0,,,90000,0,90000,5,20,0,0,0,0,0,0,,0,,"
                                  "90000,90000,90000,5\r"));
}

void tst_relacao_bens::analyticCsvQuotesAndNulls()
{
    const QString out = m_dir.filePath("anal.csv");
    const Result r = run({"--empresa", "1", "--objeto-custo", "100", "--csv", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const QStringList lines = text.split("\r\n");
    // The header, one asset, and the empty text after the last line end.
    QCOMPARE(lines.size(), 3);
    // The comma in the description forces the quotes around the field, and the quotes inside it
    // are doubled. Only the start of the line is compared. The last two figures agree with those
    // before them: 1200 less 60 is 1140, and 5 × 1140 / 1200 is 4.75, written with a dot.
    QVERIFY2(lines[1].startsWith("1,101,2 - Moveis,\"101 - Mesa \"\"grande\"\", de jantar\", 00001,11 - Marca A,21 - Modelo A,S-1,"
                                 "100 - Administracao,1 - Sala 1,1000,2020-01-10,2020-02-01,0,,,500 - Fornecedor X,1001,1200,1200,5,20,"
                                 "60,0,2024-03-31,ABC-1234,,,R$ ,0,0,0,0,,0,0,1140,4.75"),
             qPrintable(lines[1]));
}

void tst_relacao_bens::syntheticPdf()
{
    const QString out = m_dir.filePath("sint.pdf");
    const Result r = run({"--empresa", "1", "--formato", "sintetico", "--tipo", "todos", "--agregados", "--pdf", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString meta = pdfTool("pdfinfo", {out});
    // 842 by 595 points is A4 lying on its side.
    QVERIFY2(meta.contains(QRegularExpression("Page size:\\s+842 x 595 pts")), qPrintable(meta));
    const QString t = pdfText(out);
    // The header says what the options chose; the totals include the aggregated items.
    QVERIFY2(t.contains("Relação de Bens - Sintético"), qPrintable(t));
    QVERIFY2(t.contains(" 01 - Alfa Ltda"), qPrintable(t));
    QVERIFY2(t.contains("Total Geral"), qPrintable(t));
    QVERIFY2(t.contains("95.000,00"), qPrintable(t));  // the aggregated items are assets among them
    QVERIFY2(t.contains("Usuário: DEMO"), qPrintable(t));
}

void tst_relacao_bens::analyticPdfHeaderLines()
{
    const QString out = m_dir.filePath("anal.pdf");
    const Result r = run({"--empresa", "1", "--categoria", "2", "--objeto-custo", "100", "--tipo", "todos", "--opcao",
                          "ativos", "--data-base", "31/03/2024", "--pdf", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Only the page header of the first page: the category bar below repeats the category.
    const QStringList lines =
        pdfTool("pdftotext", {"-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W", "595", "-H", "120", "-layout", out, "-"})
            .split(u'\n');
    // Gives the rest of the first line that starts with the caption. When there is none, it
    // returns a text naming the caption, so the failed comparison says which line was missing.
    const auto line = [&lines](const QString &caption) {
        for (const QString &l : lines)
            if (l.trimmed().startsWith(caption)) return l.trimmed().mid(caption.size()).trimmed();
        return QStringLiteral("<sem a linha %1>").arg(caption);
    };
    QCOMPARE(line("Empresa:"), QString("01 - Alfa Ltda"));
    QCOMPARE(line("Objeto Custo:"), QString("100 - Administracao"));
    QCOMPARE(line("Opção:"), QString("Ativos - Data Base: 31/03/2024"));
    QCOMPARE(line("Categoria:"), QString("2 - Moveis"));
    QCOMPARE(line("Tipo:"), QString("Todos"));
}

void tst_relacao_bens::onePageOneConvention_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("formato");
    // No regional settings (cron, a bare server) means the users' own.
    for (const char *lang : {"pt_BR.UTF-8", "C.UTF-8"})
        for (const char *formato : {"analitico", "sintetico"})
            QTest::addRow("%s, %s", lang, formato) << QString::fromLatin1(lang) << QString::fromLatin1(formato);
}

void tst_relacao_bens::onePageOneConvention()
{
    QFETCH(QString, lang);
    QFETCH(QString, formato);
    const QString out = m_dir.filePath("convencao-" + formato + ".pdf");
    // Set for this one run and restored right after it, ahead of the first check, so a failure
    // here does not leave the later tests in another language.
    m_lang = lang;
    const Result r = run({"--empresa", "1", "--tipo", "todos", "--formato", formato, "--pdf", out});
    m_lang = QStringLiteral("pt_BR.UTF-8");
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString t = pdfText(out);
    // Every amount of the page, the statement's "R$" texts among them.
    static const QRegularExpression amount(QStringLiteral(R"((?<![\d.,])-?\d{1,3}(?:[.,]\d{3})*[.,]\d{2}(?![\d.,]))"));
    // The first pattern takes an amount in either convention, the second only the Brazilian one.
    // "1,234.50" is thus found by the first and then rejected by the second, while "1.234,50"
    // passes both. The guards at both ends of the first keep it from matching a piece of a longer
    // number.
    static const QRegularExpression brazilian(QStringLiteral(R"(^-?\d{1,3}(?:\.\d{3})*,\d{2}$)"));
    int amounts = 0;
    for (auto it = amount.globalMatch(t); it.hasNext(); ++amounts) {
        const QString a = it.next().captured(0);
        QVERIFY2(brazilian.match(a).hasMatch(), qPrintable(a));
    }
    // Without a minimum, a page whose amounts were not recognised at all would pass the loop
    // unchecked.
    QVERIFY(amounts >= 10);
    QVERIFY(t.contains("90.000,00"));
    // Only the analytic statement is expected to show this text with its currency sign.
    if (formato == "analitico") QVERIFY2(t.contains("R$ 1.234,50"), qPrintable(t));
    static const QRegularExpression date(QStringLiteral(R"(\b\d\d/\d\d/\d{4}\b)"));
    QVERIFY(date.match(t).hasMatch());
}

void tst_relacao_bens::amountsWithoutBinaryRest()
{
    // Sixty monthly entries of 1569.44: added in binary floating point they
    // make 94166.4000000001, and the residual value 5833.59999999992.
    const QString db = m_dir.filePath("noise");
    auto w = writeAssetFixture(db, {1});
    // The round base makes the residual easy to follow: 60 × 1569.44 is 94166.40, and 100000 less
    // that is 5833.60.
    w.exec("UPDATE ATRIO_FIS.BEM SET VALOR_BASE_DEPRECIACAO = 100000 WHERE ID_BEM = 4");
    // Each date is counted from 31 January 2021, not from the previous one, so a short month does
    // not shift those after it: February gives the 28th and March the 31st again. The last entry
    // falls on 31 December 2025.
    for (int m = 0; m < 60; ++m)
        w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO (ID_BEM, DATA_REFERENCIA, VALOR) "
                              "VALUES (4, '%1 00:00:00', 1569.44)")
                   .arg(QDate(2021, 1, 31).addMonths(m).toString(Qt::ISODate)));
    w.commit();
    const QString csv = m_dir.filePath("noise.csv");
    const QString xlsx = m_dir.filePath("noise.xlsx");
    const Result r = run({"--empresa", "1", "--formato", "sintetico", "--categoria", "10", "--csv", csv, "--xlsx", xlsx},
                         "demo", QString(), db);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QList<QMap<QString, QString>> records = readCsv(csv);
    QCOMPARE(records.size(), 1);
    // Compared as text, so a single stray digit from the binary sum would show.
    QCOMPARE(records[0]["VALOR_DEPRECIACAO_ACUMULADA"], QString("94166.4"));
    QCOMPARE(records[0]["VALOR_RESIDUAL"], QString("5833.6"));
    const XlsxBook book = readXlsx(xlsx);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    // Row 2: the one asset; L and P its depreciation and residual value, the total in row 4.
    QVERIFY(book.sheets[0].value("L2").toDouble() == 94166.4);
    // An exact comparison on purpose: a tolerance would hide the very remainder this test is
    // about.
    QVERIFY(book.sheets[0].value("P2").toDouble() == 5833.6);
    // With a single asset the total equals its residual value.
    QVERIFY(book.sheets[0].cached("P4").toDouble() == 5833.6);
}

void tst_relacao_bens::xlsxRowsAreTheCsvRows_data()
{
    // The statement's field in each column of the sheet, in order.
    QTest::addColumn<QString>("formato");
    // The position in the list gives the column. In the synthetic list the accumulated
    // depreciation is twelfth, so column L, and the residual value sixteenth, so column P;
    // amountsWithoutBinaryRest() reads those two cells by letter. Moving a column in the sheet
    // means changing both tests.
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("synthetic") << "sintetico"
                               << QStringList{"CODIGO_EMPRESA", "CATEGORIA", "CODIGO_BEM", "BEM", "DATA_AQUISICAO", "DATA_ATIVACAO", "DATA_BAIXA",
                                              "VALOR_ORIGINAL", "TAXA_DEPRECIACAO", "VALOR_MERCADO",
                                              "VALOR_BASE_DEPRECIACAO", "VALOR_DEPRECIACAO_ACUMULADA", "VALOR_REAVALIACAO",
                                              "VALOR_BASE_REAVALIACAO", "VALOR_DEPRECIACAO_REAVA", "VALOR_RESIDUAL",
                                              "TEMPO_RESIDUAL", "TAXA_DEPRECIACAO_NORMAL", "TAXA_ANUAL_REAVALIACAO"};
    // Thirty fields, so the last four lie beyond column Z, in AA to AD.
    QTest::newRow("analytic") << "analitico"
                              << QStringList{"CODIGO_EMPRESA", "CATEGORIA", "BEM", "MARCA", "MODELO", "DATA_ATIVACAO", "NUMERO_SERIE",
                                             "NUMERO_PLACA_REGISTRO", "VALOR_MERCADO", "OBJETO_CUSTO", "LOCAL",
                                             "DATA_AQUISICAO", "FORNECEDOR", "NOTA", "VALOR_ORIGINAL",
                                             "VALOR_BASE_DEPRECIACAO", "VIDA_UTIL", "TAXA_DEPRECIACAO",
                                             "VALOR_DEPRECIACAO_ACUMULADA", "DATA_ACUMULADA", "VALOR_BASE_REAVALIACAO",
                                             "TEMPO_RESIDUAL", "VALOR_DEPRECIACAO_REAVA", "VALOR_RESIDUAL",
                                             "TAXA_DEPRECIACAO_NORMAL", "TAXA_ANUAL_REAVALIACAO", "DATA_BAIXA",
                                             "TIPO_BAIXA", "NOTA_SAIDA", "VALOR_TOTAL"};
}

void tst_relacao_bens::xlsxRowsAreTheCsvRows()
{
    QFETCH(QString, formato);
    QFETCH(QStringList, fields);
    const QString csv = m_dir.filePath(formato + ".csv");
    const QString xlsx = m_dir.filePath(formato + ".xlsx");
    const Result r = run({"--empresa", "1", "--tipo", "todos", "--formato", formato, "--csv", csv, "--xlsx", xlsx});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QList<QMap<QString, QString>> records = readCsv(csv);
    // The sheet has one row per asset: an asset's further analytic rows follow its first.
    for (int i = int(records.size()) - 1; i > 0; --i)
        if (records[i]["ID_BEM"] == records[i - 1]["ID_BEM"]) records.removeAt(i);
    const XlsxBook book = readXlsx(xlsx);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const XlsxSheet &s = book.sheets[0];
    QCOMPARE(s.text("A1"), QString("Empresa"));
    int record = 0;
    // The first empty cell in column A ends the assets, which keeps the totals below them out of
    // the comparison.
    for (int row = 2; row <= s.maxRow && !s.cell("A" + QString::number(row)).isEmpty(); ++row) {
        QVERIFY2(record < records.size(), "more asset rows than records");
        const QMap<QString, QString> &rec = records[record++];
        for (int col = 0; col < fields.size(); ++col) {
            // Column 3 in row 2 is D2. Column 29 leaves 3 when divided by 26, so it is D with an A
            // before it: AD2. This holds for up to 52 columns.
            const QString cell = QString(QChar(u'A' + col % 26)).prepend(col >= 26 ? "A" : "") + QString::number(row);
            const QString field = fields[col];
            // No exit invoice, no value.
            QString expected = field == "VALOR_TOTAL" ? rec[field].trimmed() : rec[field];
            // The CSV has a bare currency sign where there is no exit invoice, while the cell is
            // expected to be empty.
            if (expected == "R$") expected.clear();
            // The company by its code (as the company list writes it) and name.
            if (field == "CODIGO_EMPRESA") expected = expected.trimmed().right(2) + " - Alfa Ltda";
            QString actual;
            // The cell's type decides how it is compared: numbers through csvNumber(), so that
            // both sides are written alike, dates by their day, and everything else as plain text.
            if (s.type(cell) == "n") {
                const double v = s.value(cell).toDouble();
                actual = cli::csvNumber(field.startsWith("TAXA_") ? v * 100 : v);  // a percentage cell holds the fraction
                // Step by step, "R$ 1.234,50" loses the sign, then the thousands dot, then gets a
                // decimal dot: 1234.50. csvNumber() then writes it as it writes the cell's value.
                if (field == "VALOR_TOTAL")  // "R$ 1.234,50" as the statement formats it
                    expected = cli::csvNumber(expected.remove("R$ ").remove('.').replace(',', '.').toDouble());
            } else if (s.type(cell) == "d") {
                // The first ten characters are the date, year first as in the CSV; a time after it
                // is cut off.
                actual = s.text(cell).left(10);
            } else {
                actual = s.text(cell);
            }
            QVERIFY2(actual == expected, qPrintable(QString("%1 (%2): %3, CSV %4").arg(cell, field, actual, expected)));
        }
    }
    // Catches a sheet that stops early; the check inside the loop catches one with too many rows.
    QCOMPARE(record, int(records.size()));
}

void tst_relacao_bens::spreadsheetCsvIsTheCsv()
{
    // A negative amount, and a description with ";" and quotes that a
    // spreadsheet would run.
    const QString db = m_dir.filePath("planilha");
    auto w = writeAssetFixture(db, {1});
    // The text starts with "=", contains the semicolon that separates the spreadsheet form, and
    // has quotes. The amount is negative with one decimal, so it begins with a character that
    // would earn a text an apostrophe.
    w.exec("UPDATE ATRIO_FIS.BEM SET DESCRICAO = '=1+1; \"caro\"', VALOR_MERCADO = -1234.5 WHERE ID_BEM = 4");
    w.commit();
    const QString csv = m_dir.filePath("programas.csv");
    const QString sheet = m_dir.filePath("planilha.csv");
    const Result r = run({"--empresa", "1", "--tipo", "todos", "--formato", "sintetico", "--csv", csv, "--csv-planilha",
                          sheet},
                         "demo", QString(), db);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(sheet);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    QVERIFY(f.readAll().startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> programs = readCsvRows(csv);
    const QList<QStringList> spreadsheet = readCsvRows(sheet, u';');
    QCOMPARE(spreadsheet.size(), programs.size());
    // Guards the loop below against a statement with hardly any rows, which would prove little.
    QVERIFY(programs.size() > 5);
    // the report's captions, the field's name where the report has none
    const QStringList headings = spreadsheet[0];
    QCOMPARE(headings.size(), programs[0].size());
    QCOMPARE(headings[programs[0].indexOf("VALOR_ORIGINAL")], QString("Valor Original"));
    QCOMPARE(headings[programs[0].indexOf("BEM")], QString("Descrição"));
    QCOMPARE(headings[programs[0].indexOf("ID_BEM")], QString("ID_BEM"));
    // the same values, each in the spreadsheet's convention
    static const QRegularExpression isoDate(QStringLiteral(R"(^(\d{4})-(\d\d)-(\d\d)$)"));
    // Both patterns are anchored at each end, so they take whole fields only. A description with
    // digits in it matches neither and must be identical in the two files.
    static const QRegularExpression number(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
    for (int i = 1; i < programs.size(); ++i) {
        QCOMPARE(spreadsheet[i].size(), programs[i].size());
        for (int k = 0; k < programs[i].size(); ++k) {
            const QString v = programs[i][k];
            QString expected = v;
            // 2021-01-01 becomes 01/01/2021, and a number such as 4.75 becomes 4,75. A whole
            // number has no dot and is left as it is.
            if (const auto d = isoDate.match(v); d.hasMatch())
                expected = d.captured(3) + '/' + d.captured(2) + '/' + d.captured(1);
            else if (number.match(v).hasMatch())
                expected = QString(v).replace(u'.', u',');
            QVERIFY2(spreadsheet[i][k] == expected,
                     qPrintable(QString("%1, %2: %3, CSV %4").arg(i).arg(programs[0][k], spreadsheet[i][k], v)));
        }
    }
    const int bem = int(programs[0].indexOf("BEM"));
    const int mercado = int(programs[0].indexOf("VALOR_MERCADO"));
    QCOMPARE(programs[1][bem], QString("'=1+1; \"caro\""));  // 201, first of its category
    QCOMPARE(spreadsheet[1][mercado], QString("-1234,5"));  // numbers never altered
}

void tst_relacao_bens::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--modo", "x"} << "Opção desconhecida";
    // Well formed, but February has no 30th: the calendar is checked and not just the shape.
    QTest::newRow("date that is not a date") << QStringList{"--opcao", "ativos", "--data-base", "30/02/2024"} << "Data inválida";
    // A company outside the user's reach gets the same words as one that does not exist, in the
    // next row, so the answer does not tell the two apart.
    QTest::newRow("company the user may not use") << QStringList{"--empresa", "3"} << "Empresa 3 não encontrada";
    QTest::newRow("company that does not exist") << QStringList{"--empresa", "99"} << "Empresa 99 não encontrada";
}

void tst_relacao_bens::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QString out = m_dir.filePath("bad.csv");
    const Result r = run(args + QStringList{"--csv", out});
    // Code 2 is for input refused as given; a wrong password or a folder that cannot be written
    // gives 1 in the tests below.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(out));
}

void tst_relacao_bens::wrongPassword()
{
    const QString out = m_dir.filePath("pwd.csv");
    const Result r = run({"--csv", out}, "errada");
    QCOMPARE(r.code, 1);
    // Oracle's number for an invalid user name or password, which the program reports although the
    // database here is SQLite.
    QVERIFY2(r.err.contains("ORA-01017"), qPrintable(r.err));
    // The rejected password must not be repeated in the message, which may end up in a log.
    QVERIFY(!r.err.contains("errada"));
    QVERIFY(!QFile::exists(out));
}

void tst_relacao_bens::unwritableTarget()
{
    // A folder that cannot exist: under a regular file (root may write anywhere else).
    QFile blocker(m_dir.filePath("arquivo"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString out = m_dir.filePath("arquivo/sub/out.csv");
    const Result r = run({"--csv", out});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("Não foi possível"), qPrintable(r.err));
    QVERIFY(!QFile::exists(out));
    const QStringList leftovers = QDir(m_dir.path()).entryList({"*.csv*"}, QDir::Files);
    QVERIFY2(!leftovers.contains("out.csv"), qPrintable(leftovers.join(',')));
}

void tst_relacao_bens::outputs_data()
{
    // "@" stands for a fresh folder holding: "a" (a file), "ro" (a read-only
    // file), "senha" (the password), "null" (a character device, or a link to
    // one where nodes cannot be made), "bloco" (a block device, where nodes can
    // be made), "socket", "fifo" (a named pipe), "pasta" (a folder),
    // "ligacao-a" (a symbolic link to "a") and "banco" (a hard link to a file of
    // the database).
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("sizeLimit");  // bytes a file of the run may have; 0: no limit
    // The same device may be named for two outputs, since it is written into and not replaced. Two
    // outputs to one regular file are refused further down.
    QTest::newRow("character device, written into") << QStringList{"--csv", "@/null", "--pdf", "@/null"} << 0 << "" << 0;
    QTest::newRow("block device") << QStringList{"--csv", "@/bloco"} << 2 << "não pode ser gravada: é um dispositivo" << 0;
    QTest::newRow("socket") << QStringList{"--csv", "@/socket"} << 2 << "não pode ser gravada: é um socket" << 0;
    QTest::newRow("folder") << QStringList{"--pdf", "@/pasta"} << 2 << "indica uma pasta" << 0;
    QTest::newRow("folder with a slash") << QStringList{"--pdf", "@/novo/"} << 2 << "indica uma pasta" << 0;
    QTest::newRow("same file twice") << QStringList{"--csv", "@/a", "--pdf", "@/./pasta/../a"} << 2 << "são o mesmo arquivo" << 0;
    // Neither name leads to a file yet, so there is no file identity to compare; the two paths
    // have to be resolved to one folder and one name.
    QTest::newRow("same new file twice") << QStringList{"--csv", "@/novo.txt", "--pdf", "@/pasta/../novo.txt"} << 2 << "são o mesmo arquivo" << 0;
    QTest::newRow("same file through a link") << QStringList{"--csv", "@/ligacao-a", "--pdf", "@/a"} << 2 << "são o mesmo arquivo" << 0;
    QTest::newRow("over the password file") << QStringList{"--password-file", "@/senha", "--csv", "@/senha"} << 2 << "que esta execução lê" << 0;
    // "banco" is a hard link, so its path has nothing in common with the database's. Only the
    // identity of the file gives it away.
    QTest::newRow("over a database file") << QStringList{"--pdf", "@/banco"} << 2 << "que esta execução lê" << 0;
    QTest::newRow("standard output and a file") << QStringList{"--csv", "-", "--pdf", "@/b.pdf"} << 2 << "única saída" << 0;
    QTest::newRow("read-only file") << QStringList{"--csv", "@/ro"} << 2 << "somente leitura" << 0;
    // 304 characters with the extension, where the usual Linux file systems allow 255 bytes in a
    // name.
    QTest::newRow("name too long") << QStringList{"--csv", "@/" + QString(300, u'x') + ".csv"} << 2 << "longo demais" << 0;
    QTest::newRow("second output failing") << QStringList{"--csv", "@/a", "--pdf", "@/falta/b.pdf"} << 1 << "a pasta" << 0;
    // A full disk, as a file size limit: the CSV of one asset fits, the second output does not.
    const QStringList oneAsset{"--empresa", "1", "--formato", "sintetico", "--categoria", "10"};
    QTest::newRow("second output failing while written (PDF)")
        << oneAsset + QStringList{"--csv", "@/a", "--pdf", "@/b.pdf"} << 1
        << "Não foi possível gravar o arquivo \"@/b.pdf\": falha na gravação" << 2000;
    QTest::newRow("second output failing while written (workbook)")
        << oneAsset + QStringList{"--csv", "@/a", "--xlsx", "@/b.xlsx"} << 1
        << "Não foi possível gravar o arquivo \"@/b.xlsx\": falha na gravação" << 2000;
}

void tst_relacao_bens::outputs()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    // Above zero, the run goes through a shell that ignores SIGXFSZ before it sets the limit. An
    // ignored signal stays ignored across exec, so the program itself meets the failed write.
    QFETCH(int, sizeLimit);
    QTemporaryDir dir;
    const QByteArray at = QFile::encodeName(dir.path());
    // A failed check in this lambda returns from the lambda alone; the test carries on with the
    // failure recorded.
    const auto write = [&](const char *name, const QByteArray &content) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write("a", "conteúdo anterior");
    write("ro", "somente leitura");
    write("senha", "demo\n");
    QVERIFY(QFile::setPermissions(dir.filePath("ro"), QFileDevice::ReadOwner));
    if (::mknod(at + "/null", S_IFCHR | 0666, makedev(1, 3)) != 0) QVERIFY(::symlink("/dev/null", at + "/null") == 0);
    // Only the row that names the block device is skipped where nodes cannot be made; the others
    // do without it.
    if (::mknod(at + "/bloco", S_IFBLK | 0600, makedev(7, 200)) != 0 && QByteArray(QTest::currentDataTag()) == "block device")
        QSKIP("device nodes cannot be made here");
    QVERIFY(::mknod(at + "/socket", S_IFSOCK | 0600, 0) == 0);
    QVERIFY(::mkfifo(at + "/fifo", 0600) == 0);
    QVERIFY(QDir(dir.path()).mkdir("pasta"));
    QVERIFY(::symlink("a", at + "/ligacao-a") == 0);
    // A hard link needs both names on one file system, which holds because both folders are made
    // in the system's temporary folder.
    QVERIFY(::link(QFile::encodeName(m_db + "/main.db"), at + "/banco") == 0);
    // Taken once every entry is in place, so the comparison at the end covers the devices, links
    // and pipe as well as the files.
    const auto before = snapshot(dir.path());
    const auto databaseBefore = snapshot(m_db);

    // A write beyond the limit fails (EFBIG) instead of ending the program.
    const QString limited = sizeLimit > 0 ? QString("trap '' XFSZ; exec prlimit --fsize=%1 \"$0\" \"$@\"").arg(sizeLimit)
                                          : QString();
    // Only an "@" at the start of an argument is replaced here. In the message it can stand
    // anywhere, as in a quoted path, so there each one is replaced.
    const Result r = run(args.replaceInStrings(QRegularExpression("^@"), dir.path()), "demo", limited);
    message.replace("@", dir.path());
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(snapshot(dir.path()), before);  // nothing replaced, nothing left
    QCOMPARE(snapshot(m_db), databaseBefore);
    QVERIFY(r.out.isEmpty());
}

void tst_relacao_bens::standardOutput()
{
    QTemporaryDir dir;
    Result r = run({"--empresa", "1", "--formato", "sintetico", "--csv", dir.filePath("a.csv")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = run({"--empresa", "1", "--formato", "sintetico", "--csv", "-"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The bytes on standard output must be those a file gets, with no message mixed in.
    QCOMPARE(r.out, snapshot(dir.path()).value("a.csv"));
    QVERIFY(r.out.startsWith("ID_BEM,CODIGO_BEM,"));
    r = run({"--empresa", "1", "--pdf", "-"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.startsWith("%PDF-"));
    // The start and end marks together show that the document came through whole and was not cut
    // short.
    QVERIFY(r.out.trimmed().endsWith("%%EOF"));
}

void tst_relacao_bens::nonUtf8Name()
{
    QTemporaryDir dir;
    // "r\xe9l.csv" (Latin-1) given by a shell, which passes the bytes as they are.
    const Result r = run({"--empresa", "1"}, "demo",
                         QStringLiteral("cd '%1' && exec \"$0\" \"$@\" --csv \"$(printf 'r\\351l.csv')\"").arg(dir.path()));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Octal 351 in the shell line is the byte E9. The name must come back as that one byte,
    // neither re-encoded as UTF-8 nor replaced.
    QCOMPARE(snapshot(dir.path()).keys(), QList<QByteArray>{QByteArray("r\xe9l.csv")});
    QVERIFY(snapshot(dir.path()).first().startsWith("ID_BEM,CODIGO_BEM,"));
    ::unlink(QFile::encodeName(dir.path()) + "/r\xe9l.csv");  // a name Qt cannot remove

    // The database in a folder of such a name ("b\xe1nco").
    QVERIFY(QDir().mkpath(dir.filePath("banco")));
    // The copies are made under a plain name, since Qt cannot address the Latin-1 one. The folder
    // is renamed afterwards by its bytes.
    for (const QByteArray &file : cli::filesOfFolder(QFile::encodeName(m_db)))
        QVERIFY(QFile::copy(QFile::decodeName(file), dir.filePath("banco/") + QFileInfo(QFile::decodeName(file)).fileName()));
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/b\xe1nco";
    QVERIFY(::rename(QFile::encodeName(dir.filePath("banco")).constData(), latin1.constData()) == 0);
    // This shell line leaves out $@, so the server and user that run() adds are not passed on, and
    // the ones written here take their place.
    const Result fromLatin1 = run({}, "demo",
                                  QStringLiteral("cd '%1' && exec \"$0\" --server \"sqlite:$(printf 'b\\341nco')\" --user DEMO "
                                                 "--empresa 1 --csv saida.csv")
                                      .arg(dir.path()));
    QVERIFY2(fromLatin1.code == 0, qPrintable(fromLatin1.err));
    QVERIFY(snapshot(dir.path()).value("saida.csv").startsWith("ID_BEM,CODIGO_BEM,"));
    // Removed by bytes because the temporary folder's own cleanup, which goes through Qt names,
    // could not do it.
    for (const QByteArray &file : cli::filesOfFolder(latin1)) ::unlink(file.constData());
    ::rmdir(latin1.constData());
}

void tst_relacao_bens::killedRunsFilesGoWithTheNextRunNotALiveOnes()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("saida"), tmp = dir.filePath("tmp");
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(tmp));
    {
        QFile f(out + "/a.csv");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("conteúdo anterior");
    }
    // Starts a run without waiting for its end, with `tmp` as its temporary folder, so that
    // whatever it leaves there can be told from other programs' files.
    const auto start = [&](QProcess &p, const QStringList &outputs) {
        p.setProcessEnvironment(runEnvironment(tmp));
        p.start(QStringLiteral(RELACAO_BENS_EXE),
                QStringList{"--server", "sqlite:" + m_db, "--user", "DEMO", "--empresa", "1"} + outputs);
        QVERIFY(p.waitForStarted());
    };
    // The prefix marks both the locks and the staged files.
    const auto staged = [](const QString &folder) {
        QList<QByteArray> names;
        for (const QByteArray &name : snapshot(folder).keys())
            if (name.startsWith(".relacao-bens-")) names << name;
        return names;
    };
    // Killed with its outputs written and staged, the PDF half-way into a pipe.
    SlowReader pipe(QFile::encodeName(out + "/pipe"));
    QVERIFY(pipe.fd >= 0);
    const auto before = snapshot(out);
    QProcess killed;
    start(killed, {"--csv", out + "/a.csv", "--xlsx", out + "/c.xlsx", "--pdf", out + "/pipe"});
    // From here the run is stuck in a write, with the CSV and the workbook staged but not yet
    // under their final names.
    QVERIFY2(pipe.waitForWriter(killed), "the run never wrote into the pipe");
    // SIGKILL cannot be caught, so the run has no chance to clean up after itself.
    killed.kill();
    QVERIFY(killed.waitForFinished());
    const QList<QByteArray> leftOut = staged(out), leftTmp = staged(tmp);
    QVERIFY2(leftOut.size() == 4, leftOut.join(' ').constData());  // two staged files and their locks
    QVERIFY2(leftTmp.isEmpty(), leftTmp.join(' ').constData());  // the PDF's staged file had no name
    // The old content is still there, because outputs take their names only after the last one is
    // written, and the pipe kept that from happening.
    QCOMPARE(snapshot(out).value("a.csv"), before.value("a.csv"));
    QVERIFY(!snapshot(out).contains("c.xlsx"));

    // A live run in the same folders takes the killed run's files away, not its own.
    SlowReader livePipe(QFile::encodeName(out + "/pipe2"));
    QProcess live;
    start(live, {"--csv", out + "/d.csv", "--pdf", out + "/pipe2"});
    QVERIFY2(livePipe.waitForWriter(live), "the run never wrote into the pipe");
    const QList<QByteArray> liveOut = staged(out), liveTmp = staged(tmp);
    for (const QByteArray &name : leftOut + leftTmp)
        QVERIFY2(!liveOut.contains(name) && !liveTmp.contains(name), name.constData());
    // One staged file and its lock, for the CSV; the killed run's four are gone.
    QCOMPARE(liveOut.size(), 2);
    QCOMPARE(liveTmp.size(), 0);
    // Other runs in the same folders meanwhile leave the live run's files alone.
    Result r = run({"--empresa", "1", "--csv", out + "/e.csv"}, "demo", {}, {}, tmp);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = run({"--empresa", "1", "--csv", "-"}, "demo", {}, {}, tmp);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Exactly the live run's entries: the two finished runs neither touched them nor left any of
    // their own.
    QCOMPARE(staged(out), liveOut);
    QCOMPARE(staged(tmp), liveTmp);
    // The live run ends well.
    QVERIFY(livePipe.readAll(live).startsWith("%PDF-"));
    QCOMPARE(live.exitCode(), 0);
    QVERIFY(staged(out).isEmpty() && leftIn(tmp).isEmpty());
    QCOMPARE(snapshot(out).value("a.csv"), before.value("a.csv"));
    QVERIFY(snapshot(out).value("d.csv").startsWith("ID_BEM,CODIGO_BEM,"));
}

void tst_relacao_bens::interruption_data()
{
    // The moment the signal comes: before anything is staged (the run reads
    // its password from a named pipe), or with two outputs written and staged
    // and the third being written into a named pipe.
    QTest::addColumn<int>("sig");
    // True: caught with files staged. False: caught while waiting for the password.
    QTest::addColumn<bool>("staged");
    const QList<QPair<int, const char *>> signals_{{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto &[sig, name] : signals_) {
        QTest::addRow("%s reading the password", name) << sig << false;
        QTest::addRow("%s with outputs staged", name) << sig << true;
    }
}

void tst_relacao_bens::interruption()
{
    QFETCH(int, sig);
    QFETCH(bool, staged);
    QTemporaryDir dir;
    const QString out = dir.filePath("saida"), tmp = dir.filePath("tmp");
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(tmp));
    {
        QFile f(out + "/a.csv");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("conteúdo anterior");
    }
    QStringList args{"--server", "sqlite:" + m_db, "--user", "DEMO", "--empresa", "1", "--csv", out + "/a.csv",
                     "--xlsx", out + "/c.xlsx"};
    // Made only in the staged rows. It must outlive the run, whose write would fail if the reader
    // closed first.
    std::unique_ptr<SlowReader> pipe;
    const QByteArray passwordPipe = QFile::encodeName(out + "/senha");
    if (staged) {
        pipe = std::make_unique<SlowReader>(QFile::encodeName(out + "/pdf"));
        QVERIFY(pipe->fd >= 0);
        args << "--pdf" << out + "/pdf";
    } else {
        QVERIFY(::mkfifo(passwordPipe.constData(), 0600) == 0);
        args << "--password-file" << out + "/senha";
    }
    // Taken after the pipes are made, so they count among the entries that must still be there at
    // the end.
    const auto before = snapshot(out);
    QProcess p;
    p.setProcessEnvironment(runEnvironment(tmp));
    p.start(QStringLiteral(RELACAO_BENS_EXE), args);
    QVERIFY(p.waitForStarted());
    int passwordWriter = -1;
    if (staged) {
        // Signalling earlier could catch the run before it staged anything, and the row would then
        // test the other case.
        QVERIFY2(pipe->waitForWriter(p), "the run never wrote into the pipe");
        QCOMPARE(snapshot(out).size(), before.size() + 4);  // two staged files and their locks
    } else {
        // The pipe opens for writing once the run opened it for reading.
        QElapsedTimer waited;
        waited.start();
        // A writing end opened with O_NONBLOCK fails until a reader exists, so the first success
        // shows that the run has reached the password. Nothing is ever written to the pipe, which
        // leaves the run waiting there.
        while ((passwordWriter = ::open(passwordPipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0
               && p.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::msleep(5);
        QVERIFY(passwordWriter >= 0);
    }
    ::kill(pid_t(p.processId()), sig);
    QVERIFY(p.waitForFinished(30000));
    // Closed only after the run has ended. Earlier, the run would read an end of file and could
    // stop for that reason instead of the signal.
    if (passwordWriter >= 0) ::close(passwordWriter);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The run must catch the signal and exit by itself; a process killed by the signal would be
    // reported as a crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // The shell's convention: 129 for SIGHUP, 130 for SIGINT and 143 for SIGTERM.
    QCOMPARE(p.exitCode(), 128 + sig);
    QVERIFY2(err.contains("relacao-bens: execução interrompida") && err.contains("arquivos provisórios"), qPrintable(err));
    QCOMPARE(snapshot(out), before);
    QCOMPARE(leftIn(tmp), (QMap<QByteArray, QByteArray>()));
}

void tst_relacao_bens::devicesAndPipesWrittenInto()
{
    QTemporaryDir dir;
    const QString tmp = dir.filePath("tmp");
    QVERIFY(QDir().mkpath(tmp));
    // The null device, as benchmarks use it: written into, never replaced.
    Result r = run({"--empresa", "1", "--csv", "/dev/null", "--pdf", "/dev/null"}, "demo", {}, {}, tmp);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    struct stat st {};
    // Run by root, a rename over the path could have turned the device into a regular file, so its
    // kind is checked again.
    QVERIFY(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
    // A named pipe with a reader gets what a file would.
    r = run({"--empresa", "1", "--csv", dir.filePath("a.csv")}, "demo", {}, {}, tmp);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    SlowReader pipe(QFile::encodeName(dir.filePath("pipe")));
    QVERIFY(pipe.fd >= 0);
    QProcess p;
    p.setProcessEnvironment(runEnvironment(tmp));
    p.start(QStringLiteral(RELACAO_BENS_EXE),
            {"--server", "sqlite:" + m_db, "--user", "DEMO", "--empresa", "1", "--csv", dir.filePath("pipe")});
    QVERIFY(p.waitForStarted());
    // The pipe must carry the same bytes as the file written by the run before.
    QCOMPARE(pipe.readAll(p), snapshot(dir.path()).value("a.csv"));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    // Still a pipe: the run wrote into it and did not put a file in its place.
    QVERIFY(::lstat(QFile::encodeName(dir.filePath("pipe")).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    QCOMPARE(leftIn(tmp), (QMap<QByteArray, QByteArray>()));
}

void tst_relacao_bens::closedPipeEndsQuietly()
{
    // The reader is gone before the report is written ("| true"; "| head -c10" when the report is long).
    QTemporaryDir dir;
    const QString tmp = dir.filePath("tmp");
    QVERIFY(QDir().mkpath(tmp));
    const QString code = dir.filePath("codigo");
    const Result r = run({"--empresa", "1", "--pdf", "-"}, "demo",
                         QStringLiteral("(\"$0\" \"$@\"; echo $? > '%1') | true").arg(code), {}, tmp);
    // This is the code of "true", the last command in the pipeline. The program's own code is
    // saved to a file by the subshell and checked below.
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QFile f(code);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // 128 plus 13, the number of SIGPIPE: what a shell reports for a program ended by a closed
    // pipe.
    QCOMPARE(f.readAll().trimmed(), QByteArray("141"));
    QCOMPARE(leftIn(tmp), (QMap<QByteArray, QByteArray>()));
}

void tst_relacao_bens::nonDumpableWithAPassword()
{
    uid_t owner = 0, runAs = 0;
    // A control run with an ordinary program, without which the result for root below would prove
    // nothing about the program under test.
    QVERIFY(test_support::ownerWhileReadingPassword("/bin/cat", {"@"}, &owner, &runAs));
    QCOMPARE(owner, runAs);  // an ordinary program's entries are its user's
    QVERIFY(test_support::ownerWhileReadingPassword(
        QStringLiteral(RELACAO_BENS_EXE),
        {"--server", "sqlite:/nao/existe", "--user", "DEMO", "--password-file", "@", "--csv", "/nao/existe.csv"}, &owner,
        &runAs));
    // Linux gives the /proc entries of a process that is not dumpable to root, whoever runs it, so
    // owner 0 shows that dumping was off while the password was read.
    QCOMPARE(owner, uid_t(0));
}

void tst_relacao_bens::trueCauses_data()
{
    // "@" stands for a fresh folder holding "banco" (a copy of the database,
    // changed as `database` says), "arquivo" (a regular file) and "pasta".
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("database");  // what is done to the copy: "", "sem-esquema", "esquema-pasta", "esquema-vazio"
    QTest::addColumn<QString>("tmpdir");    // empty: the system's
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");  // empty: nothing on standard error
    const QStringList csv{"--empresa", "1", "--csv", "@/saida.csv"};
    QTest::newRow("schema file missing") << csv << "sem-esquema" << "" << 1
        << "ORA-01157: não foi possível abrir o arquivo do esquema ATRIO_FIS (@/banco/ATRIO_FIS.db): o arquivo não existe";
    QTest::newRow("schema file a folder") << csv << "esquema-pasta" << "" << 1
        << "ORA-01157: não foi possível abrir o arquivo do esquema ATRIO_FIS (@/banco/ATRIO_FIS.db): o caminho indica uma pasta";
    QTest::newRow("schema file empty") << csv << "esquema-vazio" << "" << 1
        << "ORA-01157: não foi possível abrir o arquivo do esquema ATRIO_FIS (@/banco/ATRIO_FIS.db): o arquivo está vazio";
    // The value begins with a dash, yet it must be reported as a bad company code and not as an
    // unknown option.
    QTest::newRow("negative company") << QStringList{"--empresa", "-1", "--csv", "@/saida.csv"} << "" << "" << 2
                                      << "Código de empresa inválido: -1";
    QTest::newRow("password file a folder") << QStringList{"--password-file", "@/pasta", "--csv", "@/saida.csv"} << ""
                                            << "" << 2
                                            << "Não foi possível ler o arquivo de senha @/pasta: o caminho indica uma pasta";
    QTest::newRow("TMPDIR missing") << QStringList{"--empresa", "1", "--csv", "-"} << "" << "@/nao-existe" << 1
        << "Não foi possível criar um arquivo provisório na pasta temporária @/nao-existe (variável TMPDIR): a pasta não existe.";
    QTest::newRow("TMPDIR a file") << QStringList{"--empresa", "1", "--csv", "-"} << "" << "@/arquivo" << 1
        << "Não foi possível criar um arquivo provisório na pasta temporária @/arquivo (variável TMPDIR): o caminho não é uma pasta.";
    // Qt warns on standard error when that variable is missing, so a good run has to end with
    // nothing printed at all.
    QTest::newRow("a good run without XDG_RUNTIME_DIR") << csv << "" << "" << 0 << "";
}

void tst_relacao_bens::trueCauses()
{
    QFETCH(QStringList, args);
    QFETCH(QString, database);
    QFETCH(QString, tmpdir);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString db = dir.filePath("banco");
    QVERIFY(QDir().mkpath(db) && QDir(dir.path()).mkdir("pasta"));
    // A copy for each row, since the schema file is about to be removed or replaced and the other
    // tests share the original.
    for (const QByteArray &file : cli::filesOfFolder(QFile::encodeName(m_db))) {
        const QString name = QFileInfo(QFile::decodeName(file)).fileName();
        QVERIFY(QFile::copy(QFile::decodeName(file), db + "/" + name));
    }
    {
        QFile f(dir.filePath("arquivo"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString schema = db + "/ATRIO_FIS.db";
    // Each kind of damage starts by removing the file. For "sem-esquema" that is all; the other
    // two put a folder or an empty file in its place.
    if (!database.isEmpty()) QVERIFY(QFile::remove(schema));
    if (database == "esquema-pasta") QVERIFY(QDir().mkdir(schema));
    if (database == "esquema-vazio") {
        QFile f(schema);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    args.replaceInStrings(QRegularExpression("^@"), dir.path());
    message.replace("@", dir.path());
    // An empty value leaves TMPDIR as the run inherits it.
    const QString tmp = tmpdir.isEmpty() ? QString() : QString(tmpdir).replace("@", dir.path());
    // Without XDG_RUNTIME_DIR, as on machines with no login session.
    const QString program = QStringLiteral("unset XDG_RUNTIME_DIR; exec \"$0\" \"$@\"");
    const Result r = run(args, "demo", program, db, tmp);
    QCOMPARE(r.code, code);
    if (message.isEmpty()) QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    else QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
    // Words from the raw messages of SQLite, the system and Qt. Finding one would mean that an
    // untranslated text reached the user.
    for (const char *english : {"file", "database", "unable", "such", "cannot", "ERROR", "QStandardPaths", "not set"})
        QVERIFY2(!r.err.contains(QLatin1String(english)), qPrintable(r.err));
    // The CSV exists exactly when the run succeeded; the rows that write to standard output fail
    // and must not create it either.
    QCOMPARE(QFile::exists(dir.filePath("saida.csv")), code == 0);
}

void tst_relacao_bens::fullTemporaryFolder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("intoFile");  // standard output a regular file, else a pipe
    QTest::newRow("CSV into a file") << QStringList{"--formato", "sintetico", "--csv", "-"} << true;
    QTest::newRow("PDF") << QStringList{"--formato", "analitico", "--pdf", "-"} << false;
    QTest::newRow("workbook") << QStringList{"--formato", "sintetico", "--xlsx", "-"} << false;
}

// A full temporary folder (a full tmpfs mounted over TMPDIR in a namespace of
// the run's own) is named as the cause, and nothing reaches standard output.
void tst_relacao_bens::fullTemporaryFolder()
{
    QFETCH(QStringList, args);
    QFETCH(bool, intoFile);
    QTemporaryDir dir;
    const QString full = dir.filePath("cheia"), out = dir.filePath("saida");
    QVERIFY(QDir().mkdir(full));
    // In the row for a file, the redirection is added to the command line, so the shell opens
    // `out` and the program inherits it as standard output.
    const test_support::SmallDisk disk(full, "4k", true, intoFile ? QString(" > '%1'").arg(out) : QString());
    const test_support::SmallDiskRun r = test_support::runOnSmallDisk(
        disk, QStringLiteral(RELACAO_BENS_EXE),
        QStringList{"--server", "sqlite:" + m_db, "--user", "DEMO", "--empresa", "1", "--tipo", "todos"} + args,
        runEnvironment(full));
    // Mounting needs a namespace that some machines do not grant, so the row is skipped there and
    // not counted as a failure.
    if (!r.available) QSKIP("no mount namespace of our own here");
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith("Não foi possível gravar o arquivo \"(saída padrão)\": falha na gravação; verifique o "
                              "espaço livre no disco"),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QString("(a saída é preparada na pasta temporária %1, variável TMPDIR)").arg(full)),
             qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // The size is 0 for an empty file and also for a missing one, so this holds whether or not the
    // redirection created it.
    QCOMPARE(QFileInfo(out).size(), 0);
}

// No application object is made: the tests wait with QProcess's blocking calls and need no event
// loop.
QTEST_APPLESS_MAIN(tst_relacao_bens)
#include "tst_relacao_bens.moc"
