// The Oracle functions and operators of the embedded engine, run through a
// real session of the data-access layer: NULL and '' in DECODE, NVL and ||,
// division of whole values, dates at the day boundary, the text functions,
// and the orderings and comparisons that differ between SQLite and Oracle.

#include "data/format_settings.h"
#include "embedded_db/embedded_server.h"
#include "tests/support/embedded_fixture.h"

using namespace embedded_test;

// Evaluates Oracle expressions through a real session and compares the values that reach the
// caller. initTestCase creates the database, writes six assets straight into it, commits, and
// opens the one connection that most tests share. Tests of single expressions go through eval,
// which selects them from DUAL; tests of ranges, ordering and column types run queries over the
// six assets. Many cases are chosen because plain SQLite would give another answer. Whatever a
// test changes outside its own query has to be put back, since later tests use the same session
// and process.
class tst_oracle_functions : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    // Declared after m_dir, so it is destroyed first and the database is closed before the
    // temporary folder is deleted.
    std::unique_ptr<data::Connection> m_conn;

    // Wraps one expression as a single-row query with the column name R. Errors of the engine pass
    // through to the caller, which divisionByZeroIsAnError relies on.
    QVariant eval(const QString &expr) { return scalar(*m_conn, QStringLiteral("SELECT ") + expr + QStringLiteral(" R FROM DUAL")); }

private slots:
    void initTestCase()
    {
        data::pinBrazilianPortuguese();
        QVERIFY(m_dir.isValid());
        m_path = createDatabase(m_dir);
        auto w = embedded_db::DatabaseWriter::open(m_path);
        // Acquisition dates around the end of January 2024.
        const QList<QPair<int, QString>> dates = {{1, "2023-12-31 23:59:59"}, {2, "2024-01-01 00:00:00"},
                                                  {3, "2024-01-31 00:00:00"}, {4, "2024-01-31 10:00:00"},
                                                  {5, "2024-02-01 00:00:00"}, {6, "2018-11-04 00:00:00"}};
        // Only asset 4 gets a NULL description; the ordering test looks for it. Its time of 10:00
        // also places it just past the end of the BETWEEN range.
        for (const auto &d : dates)
            w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.BEM (ID_BEM, CODIGO_EMPRESA, DESCRICAO, DATA_AQUISICAO) VALUES (?, 1, ?, ?)"),
                   {d.first, d.first == 4 ? QVariant() : QVariant(QStringLiteral("Bem %1").arg(d.first)), d.second});
        // The rows are committed before the session opens, so that its connection can see them.
        w.commit();
        m_conn = openConnection(m_path);
    }

    void decodeAndNvl_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariant>("expected");
        // DECODE treats two NULLs as equal, unlike the = operator, which would give no match here.
        QTest::newRow("NULL matches NULL") << "DECODE(NULL, NULL, 'igual', 'diferente')" << QVariant("igual");
        QTest::newRow("'' is NULL") << "DECODE('', NULL, 'igual', 'diferente')" << QVariant("igual");
        QTest::newRow("a value does not match NULL") << "DECODE(1, NULL, 'igual', 'diferente')" << QVariant("diferente");
        QTest::newRow("second pair") << "DECODE(2, 1, 'um', 2, 'dois')" << QVariant("dois");
        QTest::newRow("no match, no default") << "DECODE(3, 1, 'um', 2, 'dois')" << QVariant();
        // Evaluating the default 1 / 0 would raise ORA-01476, so the result shows that only the
        // chosen branch is computed.
        QTest::newRow("unused result not evaluated") << "DECODE(0, 0, 0, 1 / 0)" << QVariant(0.0);
        QTest::newRow("NVL of NULL") << "NVL(NULL, 5)" << QVariant(5.0);
        QTest::newRow("NVL of ''") << "NVL('', 'x')" << QVariant("x");
        // Zero is a value and stays; NVL replaces only NULL, and '' because it counts as NULL.
        QTest::newRow("NVL of 0") << "NVL(0, 5)" << QVariant(0.0);
    }

    void decodeAndNvl()
    {
        QFETCH(QString, expr);
        QFETCH(QVariant, expected);
        QCOMPARE(eval(expr), expected);
    }

    void concatenation_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("NULL counts as empty") << "'a' || NULL || 'b'" << QVariant("ab");
        // When all parts are empty the result is an empty string, which Oracle holds to be NULL.
        QTest::newRow("all empty is NULL") << "NULL || ''" << QVariant();
        QTest::newRow("whole number") << "'x' || 12" << QVariant("x12");
        QTest::newRow("fraction below one") << "'x' || 0.5" << QVariant("x.5");
        QTest::newRow("trailing zero") << "'x' || 1.50" << QVariant("x1.5");
        // Oracle gives + and || the same rank and works from the left: 3, then '3x'. In SQLite ||
        // binds tighter, which would make it 1 + '2x'.
        QTest::newRow("precedence of + and ||") << "1 + 2 || 'x'" << QVariant("3x");
        QTest::newRow("company list name") << "TO_CHAR(5, '09') || ' - ' || 'Alfa'" << QVariant(" 05 - Alfa");
        // The points are parked as '£' so that the two swaps do not collide: '1,234.50' becomes
        // '1,234£50', then '1.234£50', then '1.234,50'.
        QTest::newRow("currency text of the analytic report")
            << "'R$ ' || REPLACE(REPLACE(REPLACE(TRIM(TO_CHAR(1234.5, '9,999,999,990.00')), '.', '£'), ',', '.'), '£', ',')"
            << QVariant("R$ 1.234,50");
        // NULL passes through TO_CHAR, TRIM and REPLACE, and the final || counts it as empty, so
        // only the prefix is left.
        QTest::newRow("currency text without invoice")
            << "'R$ ' || REPLACE(REPLACE(REPLACE(TRIM(TO_CHAR(NULL, '9,999,999,990.00')), '.', '£'), ',', '.'), '£', ',')"
            << QVariant("R$ ");
        // Eleven integer digits do not fit the ten of the model. The result is 17 marks, 16 for
        // the model and one for the sign, with no blank for TRIM to remove.
        QTest::newRow("currency text overflow")
            << "'R$ ' || TRIM(TO_CHAR(12345678901, '9,999,999,990.00'))" << QVariant("R$ #################");
    }

    void concatenation()
    {
        QFETCH(QString, expr);
        QFETCH(QVariant, expected);
        QCOMPARE(eval(expr), expected);
    }

    void division_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<double>("expected");
        // SQLite divides two integers as integers and would give 3; Oracle has no such division.
        QTest::newRow("7 / 2") << "7 / 2" << 3.5;
        QTest::newRow("-7 / 2") << "-7 / 2" << -3.5;
        // Worked from the left, 0.25 * 2 is 0.5. Integer division would give 0 at the first step.
        QTest::newRow("1 / 4 * 2") << "1 / 4 * 2" << 0.5;
        QTest::newRow("2 * 3 / 4") << "2 * 3 / 4" << 1.5;
        // The division comes first, 10 - 1.5. Cut to an integer it would be 10 - 1 = 9.
        QTest::newRow("10 - 6 / 4") << "10 - 6 / 4" << 8.5;
    }

    void division()
    {
        QFETCH(QString, expr);
        QFETCH(double, expected);
        QCOMPARE(eval(expr).toDouble(), expected);
    }

    void divisionByZeroIsAnError()
    {
        // SQLite answers a division by zero with NULL, so the error has to come from the engine on
        // top of it.
        QVERIFY(errorOf([&] { eval(QStringLiteral("1 / 0")); }).startsWith(QStringLiteral("ORA-01476")));
        // A NULL divisor is not a zero divisor: the result is NULL and no error is raised.
        QVERIFY(eval(QStringLiteral("1 / NULL")).isNull());
    }

    void textFunctions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("TRIM") << "TRIM('  a b  ')" << QVariant("a b");
        // Nothing remains after trimming, and an empty text is NULL.
        QTest::newRow("TRIM to nothing is NULL") << "TRIM('   ')" << QVariant();
        QTest::newRow("REPLACE removes without a third argument") << "REPLACE('a.b.c', '.')" << QVariant("abc");
        QTest::newRow("REPLACE with NULL search") << "REPLACE('abc', NULL, 'x')" << QVariant("abc");
        // TRANSLATE replaces character by character in one pass, so a swap needs no parking
        // character as the REPLACE chain above does.
        QTest::newRow("TRANSLATE swaps") << "TRANSLATE('1,234.50', ',.', '.,')" << QVariant("1.234,50");
        // The '-' has no partner in the shorter third argument and is removed, while 'a' becomes
        // 'A'.
        QTest::newRow("TRANSLATE drops unmatched") << "TRANSLATE('a-b-c', 'a-', 'A')" << QVariant("Abc");
        // SQLite's built-in UPPER changes ASCII letters only and would leave 'ç' and 'ã' as they
        // are.
        QTest::newRow("UPPER of accents") << "UPPER('ação')" << QVariant("AÇÃO");
        QTest::newRow("LOWER of accents") << "LOWER('ÇÃO')" << QVariant("ção");
        // Position 0 is read as position 1, so two characters still come back.
        QTest::newRow("SUBSTR from 0") << "SUBSTR('abcdef', 0, 2)" << QVariant("ab");
        QTest::newRow("SUBSTR from the end") << "SUBSTR('abcdef', -2)" << QVariant("ef");
        // 'ação' has four characters but six bytes in UTF-8.
        QTest::newRow("LENGTH counts characters") << "LENGTH('ação')" << QVariant(4.0);
        QTest::newRow("LPAD") << "LPAD('7', 3, '0')" << QVariant("007");
        // The double nearest to 1.005 lies slightly below it, so rounding in binary would give
        // 1.00.
        QTest::newRow("ROUND on the decimal value") << "ROUND(1.005, 2)" << QVariant(1.01);
        QTest::newRow("ROUND half away from zero") << "ROUND(-2.5)" << QVariant(-3.0);
        QTest::newRow("TO_CHAR without format") << "TO_CHAR(0.5)" << QVariant(".5");
        QTest::newRow("TO_CHAR of a date") << "TO_CHAR(TO_DATE('05/03/2024 14:07', 'DD/MM/YYYY HH24:MI'), 'YYYY-MM-DD HH24:MI')"
                                           << QVariant("2024-03-05 14:07");
    }

    void textFunctions()
    {
        QFETCH(QString, expr);
        QFETCH(QVariant, expected);
        const QVariant v = eval(expr);
        // Numbers are compared as doubles, so the type in which the engine returns a whole number
        // does not matter. Text and NULL are compared as they are.
        if (expected.typeId() == QMetaType::Double) QCOMPARE(v.toDouble(), expected.toDouble());
        else QCOMPARE(v, expected);
    }

    // The end of the range is 31 January at 00:00. Asset 3, at that very moment, is included;
    // asset 4, at 10:00 the same day, is not; asset 1 ends one second before the range starts.
    void betweenIncludesTheEndDayAtMidnight()
    {
        data::Query q(m_conn.get());
        q.setSqlText(QStringLiteral("SELECT ID_BEM FROM ATRIO_FIS.BEM WHERE DATA_AQUISICAO BETWEEN :INICIAL AND :FINAL ORDER BY ID_BEM"));
        // The parameters are dates without a time and must be taken as midnight for the comparison
        // with stored times to hold.
        q.paramByName(QStringLiteral("INICIAL")).setValue(QDate(2024, 1, 1));
        q.paramByName(QStringLiteral("FINAL")).setValue(QDate(2024, 1, 31));
        q.open();
        QList<qint64> ids;
        for (q.first(); !q.eof(); q.next()) ids << q.field(0)->asInteger();
        QCOMPARE(ids, (QList<qint64>{2, 3}));
    }

    void datesReadBackAsDateTimes_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("time of day") << 4 << QDateTime(QDate(2024, 1, 31), QTime(10, 0), Qt::UTC);
        // Midnight of the day daylight-saving time began in Brazil did not exist on the local clock.
        QTest::newRow("midnight skipped by daylight saving") << 6 << QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::UTC);
    }

    void datesReadBackAsDateTimes()
    {
        QFETCH(int, id);
        QFETCH(QDateTime, expected);
        data::Query q(m_conn.get());
        q.setSqlText(QStringLiteral("SELECT DATA_AQUISICAO FROM ATRIO_FIS.BEM WHERE ID_BEM = :ID"));
        q.paramByName(QStringLiteral("ID")).setValue(id);
        q.open();
        // The column must be reported as a timestamp, not as text, although SQLite has no date
        // type of its own.
        QCOMPARE(q.field(0)->dataType(), data::ftTimeStamp);
        QCOMPARE(q.field(0)->asDateTime(), expected);
    }

    void datesBecomeTextInTheSessionFormat()
    {
        const QString sql = QStringLiteral("SELECT 'em ' || DATA_AQUISICAO FROM ATRIO_FIS.BEM WHERE ID_BEM = 3");
        QCOMPARE(scalar(*m_conn, sql).toString(), QStringLiteral("em 31/01/2024"));
        // Before ATRIO.SET_NLS_PARAMETERS the session has Oracle's defaults.
        auto plain = openConnection(m_path, QStringLiteral("TESTE"), QStringLiteral("senha"), false);
        // Only the role is enabled here, because the table cannot be read without it. The date
        // format stays at the default DD-MON-RR.
        exec(*plain, QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY ") + rolePassword());
        QCOMPARE(scalar(*plain, sql).toString(), QStringLiteral("em 31-JAN-24"));
        // A bound date has no table column behind it, yet must turn into text by the same session
        // format.
        QCOMPARE(scalar(*plain, QStringLiteral("SELECT 'em ' || :D R FROM DUAL"), {{QStringLiteral("D"), QDate(2024, 1, 31)}}).toString(),
                 QStringLiteral("em 31-JAN-24"));
    }

    void likeTellsLetterCaseApart()
    {
        // SQLite's LIKE ignores the case of ASCII letters by default and would answer 'sim'.
        QCOMPARE(eval(QStringLiteral("CASE WHEN 'Alfa' LIKE 'a%' THEN 'sim' ELSE 'não' END")), QVariant("não"));
        QCOMPARE(scalar(*m_conn, QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.EMPRESA WHERE UPPER(RAZAO_SOCIAL) LIKE :P"),
                        {{QStringLiteral("P"), QStringLiteral("%LTDA%")}}).toInt(),
                 1);
    }

    void nullsSortLastAscendingFirstDescending()
    {
        data::Query q(m_conn.get());
        // SQLite sorts NULL first in ascending order. Oracle puts it last, so asset 4, the one
        // without a description, must be the final row.
        q.setSqlText(QStringLiteral("SELECT ID_BEM FROM ATRIO_FIS.BEM WHERE ID_BEM IN (3, 4, 5) ORDER BY DESCRICAO"));
        q.open();
        q.last();
        QCOMPARE(q.field(0)->asInteger(), 4);
        // DESC turns the order round, NULL included, so asset 4 is now the first row, where the
        // query stands after opening.
        q.setSqlText(QStringLiteral("SELECT ID_BEM FROM ATRIO_FIS.BEM WHERE ID_BEM IN (3, 4, 5) ORDER BY DESCRICAO DESC"));
        q.open();
        QCOMPARE(q.field(0)->asInteger(), 4);
    }

    void misspelledQuotedNameIsAnError()
    {
        // SQLite would read an unknown "name" as a string; Oracle refuses it.
        const QString e = errorOf([&] { scalar(*m_conn, QStringLiteral("SELECT \"Nao_Existe\" FROM DUAL")); });
        QVERIFY2(e.startsWith(QStringLiteral("ORA-00904")), qPrintable(e));
    }

    void sysdateFollowsTheClockOffset()
    {
        const QDateTime before = data::currentNaiveDateTime();
        // Two days, or 172800 seconds. The call names no connection, and the session that is
        // already open must follow it.
        embedded_db::setClockOffsetSeconds(2 * 86400);
        const QDateTime server = scalar(*m_conn, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")).toDateTime();
        // Set back before the checks: a failing QVERIFY leaves the function at once, and later
        // tests would then run with a shifted clock.
        embedded_db::setClockOffsetSeconds(0);
        // SYSDATE has whole seconds, so it may lie up to one second before the moment taken with
        // milliseconds. The margin allows for that.
        QVERIFY(server >= before.addDays(2).addSecs(-1));
        QVERIFY(server <= data::currentNaiveDateTime().addDays(2).addSecs(1));
        QCOMPARE(server.time().msec(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_oracle_functions)
#include "tst_oracle_functions.moc"
