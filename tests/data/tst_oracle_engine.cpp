// The Oracle engine's own parts that run without a server: the connection
// string for Oracle's ODBC driver, the column types under each driver, and a
// failed QODBC logon that shows the password nowhere.
#include "data/connection.h"
#include "data/db_error.h"
#include "data/oracle_engine.h"
#include "data/params.h"
#include "tests/support/error_of.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QtTest>

using namespace data;
// Tests the parts of the Oracle engine that need no server: composing the ODBC logon, turning
// driver column descriptions into field types, choosing parameter markers, and reporting a failed
// logon. The first three call the functions directly with values from their data slots. The last
// goes through a whole Connection with the environment pointing at QODBC, and searches both the
// error and the captured Qt messages for the password.
Q_DECLARE_METATYPE(data::FieldType)

namespace {

// Global because a Qt message handler is a plain function and can carry no state of its own;
// cleared before each use.
QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// An environment variable changed for the life of the object.
class EnvironmentSetting {
public:
    // The old value is read in the initialisers, before the body changes the variable. The name is
    // kept as a pointer, so it must outlive the object, as the string literals used here do.
    EnvironmentSetting(const char *name, const QByteArray &value) : m_name(name), m_saved(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        // A null array removes the variable, while an empty but non-null one sets it to an empty
        // value.
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    // m_had separates a variable that was empty from one that did not exist, so the latter is
    // removed again and not left behind as empty.
    ~EnvironmentSetting()
    {
        if (m_had) qputenv(m_name, m_saved);
        else qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_saved;
    bool m_had;
};

} // namespace

class tst_oracle_engine : public QObject {
    Q_OBJECT

private slots:
    void odbcLogon_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("pwd");  // what QODBC appends as PWD
        // Built from the engine's own constant, so a change of the buffer size needs no change in
        // these rows.
        const QString fbs = QStringLiteral(";FBS=%1").arg(data::kOdbcFetchBufferBytes);
        QTest::newRow("plain") << "Oracle 21 ODBC driver" << "ATRIO" << "usuario" << "Senha123"
                               << "DRIVER={Oracle 21 ODBC driver};DBQ={ATRIO};UID={usuario}" + fbs << "{Senha123}";
        // Within the outer braces each closing brace is doubled while semicolons, equals signs and
        // opening braces stay as they are. The three closing braces in this password become six,
        // and the seventh ends the value.
        QTest::newRow("separators and braces in the password")
            << "OracleODBC" << "ATRIO" << "u" << "a;b=c{d}e}}"
            << "DRIVER={OracleODBC};DBQ={ATRIO};UID={u}" + fbs << "{a;b=c{d}}e}}}}}";
        // Blanks are trimmed from the driver name but kept in the password, where they are part of
        // the secret.
        QTest::newRow("Easy Connect service, blanks around the driver name")
            << "  Oracle ODBC  " << "dbhost:1521/ATRIO" << "DEMO" << " com espaço "
            << "DRIVER={Oracle ODBC};DBQ={dbhost:1521/ATRIO};UID={DEMO}" + fbs << "{ com espaço }";
        // An empty password still yields a pair of braces, not an empty string.
        QTest::newRow("empty password") << "D" << "S" << "U" << "" << "DRIVER={D};DBQ={S};UID={U}" + fbs << "{}";
        // QODBC would take a connection string holding ".dsn" for a file DSN.
        QTest::newRow("password holding .dsn") << "D" << "S" << "U" << "minha.DSN.senha"
                                               << "DRIVER={D};DBQ={S};UID={U}" + fbs << "{minha.DSN.senha}";
    }

    void odbcLogon()
    {
        QFETCH(QString, driver);
        QFETCH(QString, service);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, connection);
        QFETCH(QString, pwd);
        const data::OdbcLogon logon = data::odbcLogon(driver, service, user, password);
        // The connection string must match exactly, which also proves that it has no PWD part; the
        // password travels in its own member.
        QCOMPARE(logon.connectionString, connection);
        QCOMPARE(logon.password, pwd);
    }

    void odbcLogonRefusals_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("no driver name") << "" << "Segredo42" << "ATRIO_ODBC_DRIVER";
        QTest::newRow("blank driver name") << "   " << "Segredo42" << "ATRIO_ODBC_DRIVER";
        // QChar() is the character U+0000. The password is joined from two pieces around it.
        QTest::newRow("NUL in the password") << "D" << QStringLiteral("Seg") + QChar() + QStringLiteral("redo42")
                                             << "caractere nulo";
        QTest::newRow(".dsn in the driver name") << "oracle.dsn" << "Segredo42" << "\".dsn\"";
    }

    void odbcLogonRefusals()
    {
        QFETCH(QString, driver);
        QFETCH(QString, password);
        QFETCH(QString, error);
        const QString message =
            test_support::errorOf([&] { data::odbcLogon(driver, QStringLiteral("ATRIO"), QStringLiteral("u"), password); });
        QVERIFY2(message.contains(error), qPrintable(message));
        // The search is for Seg because that is the longest start shared by all the passwords
        // above; the one with the NUL does not contain Segredo42 in one piece.
        QVERIFY(!message.contains(QStringLiteral("Seg")));
    }

    // The same Oracle columns as each driver describes them get the same field
    // types under the connection's mapping rules.
    void columnTypes_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::addColumn<int>("metaType");
        QTest::addColumn<int>("odbcType");  // SQLDescribeCol's type; -1 under QOCI
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("precision");
        QTest::addColumn<FieldType>("expected");
        const int dbl = QMetaType::Double, str = QMetaType::QString, dt = QMetaType::QDateTime;
        // QOCI: length = NUMBER's precision, precision = its scale (-127 unconstrained).
        QTest::newRow("QOCI NUMBER(2)") << false << dbl << -1 << 2 << 0 << ftShortint;
        QTest::newRow("QOCI NUMBER(4)") << false << dbl << -1 << 4 << 0 << ftSmallint;
        QTest::newRow("QOCI NUMBER(8)") << false << dbl << -1 << 8 << 0 << ftInteger;
        // Twelve digits exceed the 32-bit bound of the rules, so the column stays BCD; with two
        // decimals, as in the next row, it becomes float.
        QTest::newRow("QOCI NUMBER(12)") << false << dbl << -1 << 12 << 0 << ftBCD;
        QTest::newRow("QOCI NUMBER(12,2)") << false << dbl << -1 << 12 << 2 << ftFloat;
        // An unconstrained NUMBER arrives with length 0 and scale -127. It has to end as float and
        // not be read as a number of zero digits.
        QTest::newRow("QOCI NUMBER") << false << dbl << -1 << 0 << -127 << ftFloat;
        QTest::newRow("QOCI VARCHAR2") << false << str << -1 << 60 << 0 << ftString;
        QTest::newRow("QOCI DATE") << false << dt << -1 << 7 << 0 << ftTimeStamp;
        // QODBC: typeID = SQL type, length = column size, precision = decimal
        // digits; 0 in either comes as -1.
        QTest::newRow("QODBC NUMBER(2)") << true << dbl << 3 << 2 << -1 << ftShortint;
        QTest::newRow("QODBC NUMBER(4)") << true << dbl << 3 << 4 << -1 << ftSmallint;
        QTest::newRow("QODBC NUMBER(8)") << true << dbl << 3 << 8 << -1 << ftInteger;
        // SQL type 2 must be treated like type 3 in the row above.
        QTest::newRow("QODBC NUMBER(8) as SQL_NUMERIC") << true << dbl << 2 << 8 << -1 << ftInteger;
        QTest::newRow("QODBC NUMBER(12)") << true << dbl << 3 << 12 << -1 << ftBCD;
        QTest::newRow("QODBC NUMBER(12,2)") << true << dbl << 3 << 12 << 2 << ftFloat;
        // The type decides here: length 15 without decimals would otherwise mean an integer too
        // wide for 32 bits, hence BCD.
        QTest::newRow("QODBC NUMBER as SQL_DOUBLE") << true << dbl << 8 << 15 << -1 << ftFloat;
        // Both sizes missing is QODBC's counterpart of the unconstrained QOCI case, with the same
        // result.
        QTest::newRow("QODBC NUMBER as SQL_DECIMAL without size") << true << dbl << 3 << -1 << -1 << ftFloat;
        QTest::newRow("QODBC VARCHAR2") << true << str << 12 << 60 << -1 << ftString;
        QTest::newRow("QODBC DATE") << true << dt << 93 << 19 << -1 << ftTimeStamp;
    }

    void columnTypes()
    {
        QFETCH(bool, odbc);
        QFETCH(int, metaType);
        QFETCH(int, odbcType);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(FieldType, expected);
        // The field is filled by hand with what the driver would report, which is why no database
        // is needed.
        QSqlField f(QStringLiteral("C"), QMetaType(metaType));
        // The SQL type is set only for ODBC rows; the -1 in the QOCI rows is a filler and never
        // reaches the field.
        if (odbc) f.setSqlType(odbcType);
        f.setLength(length);
        f.setPrecision(precision);
        // Each driver puts precision and scale in different members, so each has its own reader.
        // Both produce a SourceType, and from there the mapping is common.
        const SourceType s = odbc ? qodbcSourceType(f) : qociSourceType(f);
        QCOMPARE(mapFieldType(s, true), expected);
    }

    // Texts are converted on the parameter's side, so that a VARCHAR2 column
    // compared with one keeps its index; other values bind bare.
    void textParametersConvertedOnTheirSide_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("marker");
        QTest::newRow("text") << 0 << "TO_CHAR(?)";
        // A NULL text gets the same marker as a text with a value, so the statement does not
        // change its form with the data.
        QTest::newRow("NULL text") << 1 << "TO_CHAR(?)";
        QTest::newRow("number") << 2 << "?";
        QTest::newRow("NULL number") << 3 << "?";
        QTest::newRow("date") << 4 << "?";
        QTest::newRow("NULL date") << 5 << "?";
    }

    void textParametersConvertedOnTheirSide()
    {
        QFETCH(int, kind);
        QFETCH(QString, marker);
        Param p(QStringLiteral("X"));
        // The number picks how the parameter is filled. The NULL cases use clear() with a field
        // type, so the parameter has a type although it has no value.
        switch (kind) {
        case 0: p.setAsString(QStringLiteral("Centro")); break;
        case 1: p.clear(ftString); break;
        case 2: p.setAsFloat(12); break;
        case 3: p.clear(ftFloat); break;
        case 4: p.setAsDate(QDate(2024, 1, 31)); break;
        default: p.clear(ftDateTime); break;
        }
        const OracleEngine engine;
        // The marker is chosen from the bound value, not from the parameter, so the type of a NULL
        // has to survive bindValue().
        QCOMPARE(engine.parameterMarker(engine.bindValue(p)), marker);
    }

    void failedOdbcLogonShowsNoPassword_data()
    {
        QTest::addColumn<QByteArray>("odbcDriver");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown ODBC driver") << QByteArray("Driver Que Nao Existe")
                                             << "O driver ODBC \"Driver Que Nao Existe\" (variável ATRIO_ODBC_DRIVER) não está registrado nesta máquina";
        // The null array makes EnvironmentSetting remove the variable, so a driver configured on
        // the machine does not count.
        QTest::newRow("ODBC driver not configured") << QByteArray() << "ATRIO_ODBC_DRIVER";
    }

    void failedOdbcLogonShowsNoPassword()
    {
        QFETCH(QByteArray, odbcDriver);
        QFETCH(QString, error);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) QSKIP("Qt's QODBC driver is not installed");
        // Both settings must be in place before the connection opens; they are restored when the
        // function is left, including by a failed check.
        EnvironmentSetting sqlDriver("ATRIO_SQL_DRIVER", "QODBC");
        EnvironmentSetting odbc("ATRIO_ODBC_DRIVER", odbcDriver);
        // The closing brace and the semicolon force escaping, so the password could appear in
        // altered form. The checks below look for Segredo, the part before the brace, which
        // escaping leaves unchanged.
        const QString password = QStringLiteral("Segredo}42;x");
        Connection c;
        c.setDatabase(QStringLiteral("ATRIO"));
        c.setUserName(QStringLiteral("usuario"));
        c.setPassword(password);
        g_messages.clear();
        // The collector is active only around open(), and the previous handler returns before the
        // checks so that their own output is not captured.
        const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
        const QString message = test_support::errorOf([&] { c.open(); });
        qInstallMessageHandler(previous);
        QVERIFY(!message.isEmpty());
        QVERIFY(!c.connected());
        QVERIFY2(message.contains(error), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Segredo")), qPrintable(message));
        // The driver may log text that never reaches the exception, so the collected messages are
        // searched too.
        for (const QString &m : std::as_const(g_messages)) QVERIFY2(!m.contains(QStringLiteral("Segredo")), qPrintable(m));
    }
};

QTEST_GUILESS_MAIN(tst_oracle_engine)
#include "tst_oracle_engine.moc"
