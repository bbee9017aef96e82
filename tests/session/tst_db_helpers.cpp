// The database helper routines on the embedded database: server clock, current
// company, user, logo, single-value lookup, and the marker replacement.
#include "data/db_error.h"
#include "data/query.h"
#include "embedded_db/database_writer.h"
#include "embedded_db/embedded_server.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/db_helpers.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace session;

// The tests share one database, written once by initTestCase, and one open connection held by
// m_lib. Company changes made through SetEmpresa therefore carry over to the next test unless the
// connection is opened again with connectAs.
class tst_db_helpers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void substituiTexto_data();
    void substituiTexto();
    void substituiSqlLineByLine();
    void serverClockCompanyAndUser();
    void logo_data();
    void logo();
    void valorCampo();

private:
    void connectAs(int company);
    // Removed with the test object, after cleanupTestCase has deleted the library that uses the
    // database inside it.
    QTemporaryDir m_dir;
    // Null until the database has been written. Deleting null does nothing, so cleanupTestCase may
    // run even if initTestCase returned early at its QVERIFY.
    TGlobal_Library *m_lib = nullptr;
};

void tst_db_helpers::initTestCase()
{
    const QString path = m_dir.filePath("db");
    auto w = embedded_db::DatabaseWriter::create(path, qEnvironmentVariable("ATRIO_ROLE_PASSWORD"), 1000);
    w.addUser("DEMO", "demo", {1, 2, 3, 4});
    // An 8 by 4 image in one colour, saved as BMP, which keeps pixels exactly; logo() can then
    // compare size and colour without tolerance.
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(QColor(10, 200, 30));
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    QVERIFY(logo.save(&buf, "BMP"));
    // The three companies give logo() its cases: a readable bitmap, a NULL and bytes that are no
    // image. Company 9 is left without a row for the fourth.
    w.exec("INSERT INTO ATRIO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (?, ?, ?)", {1, "Com logo", bmp});
    w.exec("INSERT INTO ATRIO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (?, ?, NULL)", {2, "Sem logo"});
    w.exec("INSERT INTO ATRIO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (?, ?, ?)",
           {3, "Logo corrompido", QByteArray("BM not really a bitmap")});
    w.exec("INSERT INTO ATRIO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (100, 'Administração')");
    w.exec("INSERT INTO ATRIO_FIS.TIPO_BAIXA_BEM (ID_TIPO_BAIXA_BEM, DESCRICAO) VALUES (1, 'Venda')");
    w.exec("INSERT INTO ATRIO_FIS.TIPO_BAIXA_BEM (ID_TIPO_BAIXA_BEM, DESCRICAO) VALUES (2, 'Perda')");
    // The rows are committed before connectAs opens its own connection to the same database.
    w.commit();
    m_lib = new TGlobal_Library;
    connectAs(1);
}

// Closes the connection, fills it in again and reopens it, so it also serves to put the company
// back after a test has changed it. The braces hold server, user, password and company in that
// order, the company as text.
void tst_db_helpers::connectAs(int company)
{
    m_lib->DBXConnection->close();
    session::applyConnectionText(*m_lib->DBXConnection, {"sqlite:" + m_dir.filePath("db"), "demo", "demo", QString::number(company)});
    m_lib->DBXConnection->open();
}

void tst_db_helpers::cleanupTestCase()
{
    delete m_lib;
}

void tst_db_helpers::substituiTexto_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every occurrence") << "aXbXc" << "X" << "YY" << "aYYbYYc";
    // The search goes on after the match: the first two characters of "XXX" become "Y" and the
    // single "X" left over is too short to match.
    QTest::newRow("no overlap, from the left") << "XXX" << "XX" << "Y" << "YX";
    // Searching the inserted text again would find "X" each time and never finish.
    QTest::newRow("replacement holding the pattern is not searched again") << "aXb" << "X" << "XX" << "aXXb";
    // An empty pattern leaves the text as it is, instead of inserting the replacement between the
    // characters.
    QTest::newRow("empty pattern") << "abc" << "" << "Z" << "abc";
    QTest::newRow("case counts") << "filtro FILTRO" << "FILTRO" << "ok" << "filtro ok";
    QTest::newRow("marker") << "/*FILTRO1*/" << "/*FILTRO1*/" << "AND X = :Y" << "AND X = :Y";
    QTest::newRow("not found") << "abc" << "d" << "e" << "abc";
}

void tst_db_helpers::substituiTexto()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(SubstituiTexto(text, pattern, replacement), expected);
}

void tst_db_helpers::substituiSqlLineByLine()
{
    data::Query q(m_lib->DBXConnection);
    // The marker stands alone on one line, at the end of another and split over the last two. The
    // split one is still an SQL comment once the lines are joined, so the statement can be run.
    q.setSql({"SELECT 1 FROM DUAL WHERE 1 = :UM", "/*M*/", "AND 2 = 2 /*M*/", "/*", "M*/"});
    // Set before the replacement on purpose, to show that changing the SQL does not lose values
    // already given.
    q.paramByName("UM").setAsInteger(1);
    SubstituiSQL(q, "/*M*/", "AND :DOIS = 2");
    // Replaced on both lines that hold it; the marker broken over two lines stays.
    QCOMPARE(q.sql(), (QStringList{"SELECT 1 FROM DUAL WHERE 1 = :UM", "AND :DOIS = 2", "AND 2 = 2 AND :DOIS = 2", "/*", "M*/"}));
    // The new text brings its parameter; the value set before stays.
    QCOMPARE(q.params().count(), 2);
    // Asked for as "um" although the statement has :UM, so parameter names are found regardless of
    // case.
    QCOMPARE(q.paramByName("um").value().toInt(), 1);
    q.paramByName("DOIS").setAsInteger(2);
    q.open();
    // With both values bound, every condition is true and DUAL gives its one row.
    QCOMPARE(q.recordCount(), 1);
}

void tst_db_helpers::serverClockCompanyAndUser()
{
    // The server's time has no fraction, so a reading at 10:00:00.700 comes back as 10:00:00; the
    // second of slack on either side keeps that from failing.
    const QDateTime before = data::currentNaiveDateTime().addSecs(-1);
    const QDateTime server = GetDataHoraServidor(*m_lib->DBXConnection);
    QVERIFY(server >= before && server <= data::currentNaiveDateTime().addSecs(1));
    QCOMPARE(server.time().msec(), 0);  // to the second
    QCOMPARE(GetEmpresaAtual(*m_lib->DBXConnection), 1);
    m_lib->SetEmpresa(4);
    // Company 4 has no EMPRESA row, so the current company follows what SetEmpresa set and not
    // that table.
    QCOMPARE(GetEmpresaAtual(*m_lib->DBXConnection), 4);
    // The user comes back in capitals although connectAs logs in as "demo".
    QCOMPARE(GetUsuarioBanco(*m_lib->DBXConnection), QString("DEMO"));
    // Puts company 1 back on the shared connection, undoing the SetEmpresa(4) above.
    connectAs(1);
}

void tst_db_helpers::logo_data()
{
    QTest::addColumn<int>("company");
    QTest::addColumn<bool>("hasLogo");
    QTest::newRow("bitmap") << 1 << true;
    QTest::newRow("null logo") << 2 << false;
    // The stored bytes begin with "BM", as a real BMP does, but cannot be decoded. The result is a
    // null image, the same as for no logo, and not an exception.
    QTest::newRow("corrupt logo") << 3 << false;
    QTest::newRow("company without a row") << 9 << false;
}

void tst_db_helpers::logo()
{
    QFETCH(int, company);
    QFETCH(bool, hasLogo);
    m_lib->SetEmpresa(company);
    const QImage image = GetLogoEmpresa(*m_lib->DBXConnection);
    QCOMPARE(!image.isNull(), hasLogo);
    if (hasLogo) {
        QCOMPARE(image.size(), QSize(8, 4));
        QCOMPARE(QColor(image.pixel(3, 2)), QColor(10, 200, 30));
    }
}

void tst_db_helpers::valorCampo()
{
    data::Connection &c = *m_lib->DBXConnection;
    // The arguments after the connection are table, column to return, key column, extra condition
    // and key value.
    QCOMPARE(GetValorCampo(c, "atrio_ger.objeto_custo", "descricao", "codigo_objeto_custo", "", 100).toString(),
             QString("Administração"));
    // A key without a row gives a null value, not an error.
    QVERIFY(GetValorCampo(c, "atrio_ger.objeto_custo", "descricao", "codigo_objeto_custo", "", 101).isNull());
    // A floating-point key of 2.0 finds the row whose id is the integer 2.
    QCOMPARE(GetValorCampo(c, "atrio_fis.tipo_baixa_bem", "descricao", "id_tipo_baixa_bem", "", 2.0).toString(),
             QString("Perda"));
    // The extra condition is written into the statement; the key is bound.
    QVERIFY(GetValorCampo(c, "atrio_fis.tipo_baixa_bem", "descricao", "id_tipo_baixa_bem", "descricao <> 'Perda'", 2).isNull());
    // A key that looks like SQL is still only a value.
    QVERIFY(GetValorCampo(c, "atrio_fis.tipo_baixa_bem", "descricao", "id_tipo_baixa_bem", "", "1 OR 1=1").isNull());
    // Errors of the database reach the caller.
    QVERIFY_THROWS_EXCEPTION(data::DbError, GetValorCampo(c, "atrio_fis.nao_existe", "x", "y", "", 1));
}

QTEST_MAIN(tst_db_helpers)
#include "tst_db_helpers.moc"
