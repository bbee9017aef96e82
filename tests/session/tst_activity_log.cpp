/*
 * Runs writeActivityLog against temporary folders and compares the bytes of the resulting text
 * files exactly. Tests that need a known time pass fakeClock, which returns g_now, so the stamp in
 * the line and the date in the file name are both predictable. Moving g_now forward within a test
 * stands in for time passing. The last test goes through TGlobal_Library::SaveLog instead and has
 * to bracket the real clock. Date and time separators come from the shared format settings, which
 * a test that alters them must put back.
 */
#include "session/activity_log.h"
#include "session/U_Global_Library.h"
#include "data/format_settings.h"
#include "tests/support/error_of.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using test_support::errorOf;

namespace {

// Shared by all the tests; init() resets it, so a test may move it without affecting the next one.
QDateTime g_now;
QDateTime fakeClock() { return g_now; }

// The text "<missing>" keeps a file that was never created or cannot be opened apart from one that
// is empty, and it shows up plainly in a failed comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_activity_log : public QObject {
    Q_OBJECT

private slots:
    // Fixes the separators to "/" and ":", which the expected lines below rely on whatever the
    // machine's locale.
    void initTestCase() { data::pinBrazilianPortuguese(); }
    // Qt Test calls this before each test function and each data row, so they all start at
    // 05/03/2024 14:07:09, which gives the file suffix 240305.
    void init() { g_now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }

    // A message holding INICIO or FIM in capitals, even inside another word, is written without
    // the time stamp. FIM also adds an empty line after it, unless INICIO is present too.
    void entryLines_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << "Venda 12 gravada" << QByteArray("05/03/2024 14:07:09 - Venda 12 gravada\r\n");
        QTest::newRow("start marker") << "INICIO do fechamento" << QByteArray("INICIO do fechamento\r\n");
        QTest::newRow("start marker inside a word") << "REINICIOU" << QByteArray("REINICIOU\r\n");
        QTest::newRow("end marker") << "FIM do fechamento" << QByteArray("FIM do fechamento\r\n\r\n");
        QTest::newRow("end marker inside a word") << "AFIMX" << QByteArray("AFIMX\r\n\r\n");
        QTest::newRow("both markers: start wins") << "FIM e INICIO" << QByteArray("FIM e INICIO\r\n");
        QTest::newRow("markers in lower case") << "inicio e fim" << QByteArray("05/03/2024 14:07:09 - inicio e fim\r\n");
        QTest::newRow("empty message") << "" << QByteArray("05/03/2024 14:07:09 - \r\n");
        // The file is written in Windows-1252, one byte per character: the dash becomes 97 and the
        // euro sign 80. The expected literal is split after \xED because "da" are hex digits too
        // and would be read as part of the escape.
        QTest::newRow("windows-1252") << QString::fromUtf8("Ação concluída — 5 €")
                                      << QByteArray("05/03/2024 14:07:09 - A\xE7\xE3o conclu\xED" "da \x97 5 \x80\r\n");
        QTest::newRow("outside the code page") << QString::fromUtf8("日本")
                                               << QByteArray("05/03/2024 14:07:09 - ??\r\n");
    }
    void entryLines()
    {
        QFETCH(QString, msg);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        session::writeActivityLog(dir.path(), msg, QStringLiteral("Vendas"), &fakeClock);
        QCOMPARE(readAll(dir.filePath("LogPDV/Vendas240305.txt")), expected);
    }

    void appendsWithinTheDayAndStartsANewFileNextDay()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + u'/';  // a trailing delimiter is not doubled
        session::writeActivityLog(base, QStringLiteral("INICIO"), QStringLiteral("Caixa"), &fakeClock);
        // 14:07:09 plus 60 seconds gives the 14:08:09 expected on the "passo" line; the marker
        // lines carry no time.
        g_now = g_now.addSecs(60);
        session::writeActivityLog(base, QStringLiteral("passo"), QStringLiteral("Caixa"), &fakeClock);
        session::writeActivityLog(base, QStringLiteral("FIM"), QStringLiteral("Caixa"), &fakeClock);
        QCOMPARE(readAll(dir.filePath("LogPDV/Caixa240305.txt")),
                 QByteArray("INICIO\r\n05/03/2024 14:08:09 - passo\r\nFIM\r\n\r\n"));

        g_now = QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1));
        session::writeActivityLog(base, QStringLiteral("outro dia"), QStringLiteral("Caixa"), &fakeClock);
        QCOMPARE(readAll(dir.filePath("LogPDV/Caixa240306.txt")), QByteArray("06/03/2024 00:00:01 - outro dia\r\n"));
        // The folder must hold exactly the two daily files, so the second day neither renamed nor
        // replaced the first.
        QCOMPARE(QDir(dir.filePath("LogPDV")).entryList(QDir::Files).size(), 2);
    }

    // With no log name the file prefix is "Notificacoes_", underscore included, directly followed
    // by the date.
    void emptyNameGoesToNotifications()
    {
        QTemporaryDir dir;
        session::writeActivityLog(dir.path(), QStringLiteral("aviso"), QString(), &fakeClock);
        QCOMPARE(readAll(dir.filePath("LogPDV/Notificacoes_240305.txt")), QByteArray("05/03/2024 14:07:09 - aviso\r\n"));
    }

    void separatorsFollowTheFormatSettings()
    {
        QTemporaryDir dir;
        data::formatSettings().dateSeparator = u'-';
        data::formatSettings().timeSeparator = u'.';
        session::writeActivityLog(dir.path(), QStringLiteral("x"), QStringLiteral("L"), &fakeClock);
        // Restored before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave "-" and "." in place for later tests.
        data::pinBrazilianPortuguese();
        QCOMPARE(readAll(dir.filePath("LogPDV/L240305.txt")), QByteArray("05-03-2024 14.07.09 - x\r\n"));
    }

    void folderThatCannotBeCreatedIsSilent()
    {
        // A path under a regular file cannot become a folder, even for root.
        QTemporaryDir dir;
        QFile blocker(dir.filePath("arquivo"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString base = dir.filePath("arquivo/programa");
        session::writeActivityLog(base, QStringLiteral("perdida"), QStringLiteral("Vendas"), &fakeClock);
        QVERIFY(!QFileInfo::exists(base));
        // Nothing else may appear beside the blocking file, so the entry is dropped and not
        // written to some other folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"arquivo"});
    }

    // Unlike a folder that cannot be created, a day's file that cannot be opened is reported to
    // the caller, as InOutError with the file name in its text.
    void fileThatCannotBeWrittenRaisesAnError()
    {
        // A folder in the place of the day's file: opening it for writing fails, even for root.
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("LogPDV/Vendas240305.txt")));
        const QString error = errorOf<session::InOutError>(
            [&] { session::writeActivityLog(dir.path(), QStringLiteral("x"), QStringLiteral("Vendas"), &fakeClock); });
        QVERIFY2(error.startsWith(QStringLiteral("Erro de entrada/saída")), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("Vendas240305.txt")));
    }

    void hostExecutableFolderIsTheProgramsFolder()
    {
        QCOMPARE(session::hostExecutableFolder(), QCoreApplication::applicationDirPath());
    }

    void saveLogOfTheConnectionModuleUsesTheLocalClock()
    {
        QTemporaryDir dir;
        TGlobal_Library library;
        library.setLogBaseFolder(dir.path());
        const QDateTime before = QDateTime::currentDateTime();
        library.SaveLog(QStringLiteral("mensagem"), QStringLiteral("Teste"));
        const QDateTime after = QDateTime::currentDateTime();
        const QStringList files = QDir(dir.filePath("LogPDV")).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // Two names are accepted because midnight may pass between the two clock readings.
        QVERIFY(files[0] == "Teste" + before.toString("yyMMdd") + ".txt" ||
                files[0] == "Teste" + after.toString("yyMMdd") + ".txt");
        const QByteArray line = readAll(dir.filePath("LogPDV/" + files[0]));
        QVERIFY2(line.endsWith(" - mensagem\r\n"), line.constData());
        // The stamp "dd/MM/yyyy HH:mm:ss" is 19 characters long, hence left(19).
        const QDateTime stamp = QDateTime::fromString(QString::fromLatin1(line.left(19)), "dd/MM/yyyy HH:mm:ss");
        QVERIFY(stamp.isValid());
        // The stamp has no milliseconds, so those of the lower limit are removed first: with
        // before at 10:00:00.700 a correct stamp of 10:00:00 would otherwise seem too early.
        QVERIFY(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after);
    }
};

QTEST_GUILESS_MAIN(tst_activity_log)
#include "tst_activity_log.moc"
