// Field types of result columns on the embedded engine: declared columns keep
// their declared precision and scale, expressions get the type Oracle gives
// them, and the type is the same whether the result has rows or comes from the
// lookup buttons' "WHERE ROWNUM = 0" probe.

#include "embedded_db/embedded_server.h"
#include "tests/support/embedded_fixture.h"

using namespace embedded_test;

// Runs SQL on a temporary embedded database and checks the field type, and for computed numbers
// the exact value, that reaches the data layer. initTestCase fills the database and opens the one
// connection that the later slots share. columnTypes sends each statement through typeOf twice, as
// written and inside an empty probe, while the computed-number slot reads the first field of the
// first row. The last slot calls columnSourceType directly, without a connection.
class tst_result_typing : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir on purpose of lifetime: members are destroyed in reverse order, so the
    // connection goes before the temporary directory is removed.
    std::unique_ptr<data::Connection> m_conn;

    // Opens the statement on the shared connection, stores its row count in *rows and returns the
    // type of the column, counted from 0. rows must not be null, because it is written without a
    // check. No bind values are set, so a statement with a bind variable runs with it unassigned.
    data::FieldType typeOf(const QString &sql, int column, int *rows)
    {
        data::Query q(m_conn.get());
        q.setSqlText(sql);
        q.open();
        *rows = q.recordCount();
        return q.field(column)->dataType();
    }

private slots:
    // Qt Test calls this before the other slots and skips them if it fails, so they may rely on
    // m_conn.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString path = createDatabase(m_dir);
        auto w = embedded_db::DatabaseWriter::open(path);
        // The rows are chosen for the type tests: asset 2 has no ID_LOCAL, so NVL and DECODE meet
        // a NULL, and DATA_BAIXA is not filled. Account entries 7 and 8 have no asset row; they
        // serve the sums in computedNumbersAsTheServerHoldsThem. A changed amount here changes the
        // values expected there.
        w.exec(QStringLiteral(
            "INSERT INTO ATRIO_FIS.CATEGORIA VALUES (1, 'Veículos', 1, 0), (2, 'Móveis', 1, 0);"
            "INSERT INTO ATRIO_FIS.LOCAL VALUES (1, 'Matriz');"
            "INSERT INTO ATRIO_FIS.PARAMETRO_PATRIMONIO VALUES (1, 0);"
            "INSERT INTO ATRIO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA, ID_CATEGORIA, ID_LOCAL, DEPRECIADO,"
            " VALOR_AQUISICAO, VIDA_UTIL, TAXA_DEPRECIACAO, DATA_AQUISICAO, DATA_ATIVACAO) VALUES"
            " (1, 10, 'Caminhão', 1, 1, 1, 0, 250000.5, 5, 20, '2023-01-10 00:00:00', '2023-02-01 00:00:00'),"
            " (2, 11, 'Mesa', 1, 2, NULL, 0, 900, 10, 10, '2023-03-10 00:00:00', '2023-03-15 00:00:00');"
            "INSERT INTO ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO VALUES (1, '2023-02-28 00:00:00', 4166.68, NULL),"
            " (1, '2023-03-31 00:00:00', 4166.68, NULL), (2, '2023-03-31 00:00:00', 7.5, NULL);"
            "INSERT INTO ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO VALUES (8, '2023-01-31 00:00:00', 0.1, NULL),"
            " (8, '2023-02-28 00:00:00', 0.2, NULL);"
            "CREATE TABLE ATRIO_GER.EXTRA (CODIGO NUMBER(4), NOME VARCHAR2(10));"
            "INSERT INTO ATRIO_GER.EXTRA VALUES (1, 'um');"));
        // Sixty months of one amount: their binary sum is 94166.4000000001.
        for (int m = 0; m < 60; ++m)
            w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO VALUES (7, '%1 00:00:00', 1569.44, NULL)")
                       .arg(QDate(2019, 1, 1).addMonths(m).toString(Qt::ISODate)));
        // The commit comes before the connection is opened, so the queries find the rows.
        w.commit();
        m_conn = openConnection(path, QStringLiteral("TESTE"), QStringLiteral("senha"), true, 1);
    }

    void columnTypes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("column");
        // Holds a data::FieldType as an int; columnTypes converts the actual type the same way
        // before comparing.
        QTest::addColumn<int>("expected");

        // Begins with a space because it is appended straight after a select list.
        const QString bem = QStringLiteral(" FROM ATRIO_FIS.BEM B");
        // Declared columns: NUMBER(p) by precision, NUMBER(p,s) with decimals, DATE, VARCHAR2, BLOB.
        QTest::newRow("NUMBER(8)") << "SELECT B.ID_BEM" + bem << 0 << int(data::ftInteger);
        // The declared precision picks the integer type: 8 digits give ftInteger, 4 give
        // ftSmallint (the EXTRA row below) and 1 gives ftShortint.
        QTest::newRow("NUMBER(1)") << "SELECT B.DEPRECIADO" + bem << 0 << int(data::ftShortint);
        QTest::newRow("NUMBER(14,2)") << "SELECT B.VALOR_AQUISICAO" + bem << 0 << int(data::ftFloat);
        // The stored values are the whole numbers 5 and 10, yet the type is ftFloat: the declared
        // scale decides, not the data.
        QTest::newRow("NUMBER(5,2)") << "SELECT B.VIDA_UTIL" + bem << 0 << int(data::ftFloat);
        QTest::newRow("DATE") << "SELECT B.DATA_AQUISICAO" + bem << 0 << int(data::ftTimeStamp);
        QTest::newRow("VARCHAR2") << "SELECT B.DESCRICAO" + bem << 0 << int(data::ftString);
        // columnTypes requires at least one row, so createDatabase must already leave a row in
        // EMPRESA; initTestCase inserts none.
        QTest::newRow("BLOB") << "SELECT LOGOTIPO FROM ATRIO_FIS.EMPRESA" << 0 << int(data::ftBlob);
        QTest::newRow("table added by a fixture") << "SELECT E.CODIGO, E.NOME FROM ATRIO_GER.EXTRA E" << 0 << int(data::ftSmallint);
        QTest::newRow("quoted alias") << "SELECT B.CODIGO_BEM \"Código\"" + bem << 0 << int(data::ftInteger);

        // Literals, computations, functions.
        QTest::newRow("number literal") << "SELECT 0 X FROM DUAL" << 0 << int(data::ftFloat);
        QTest::newRow("text literal") << "SELECT '<Todas>' X FROM DUAL" << 0 << int(data::ftString);
        // Computing drops the declared precision: ID_BEM alone is ftInteger, ID_BEM + 1 is
        // ftFloat.
        QTest::newRow("arithmetic on integers") << "SELECT B.ID_BEM + 1 X" + bem << 0 << int(data::ftFloat);
        QTest::newRow("division") << "SELECT B.CODIGO_BEM / 2 X" + bem << 0 << int(data::ftFloat);
        QTest::newRow("concatenation") << "SELECT B.ID_CATEGORIA || ' - ' || B.DESCRICAO X" + bem << 0 << int(data::ftString);
        QTest::newRow("TO_CHAR") << "SELECT TO_CHAR(B.CODIGO_EMPRESA, '00000') X" + bem << 0 << int(data::ftString);
        QTest::newRow("ROUND") << "SELECT ROUND(B.VALOR_AQUISICAO, 2) X" + bem << 0 << int(data::ftFloat);
        // The literal 0 alone would be ftFloat. The first argument still decides, even for asset
        // 2, where ID_LOCAL is NULL and the 0 is what comes back.
        QTest::newRow("NVL keeps the first argument's type") << "SELECT NVL(B.ID_LOCAL, 0) X" + bem << 0 << int(data::ftInteger);
        QTest::newRow("NVL of a money column") << "SELECT NVL(B.VALOR_AQUISICAO, 0) X" + bem << 0 << int(data::ftFloat);
        // The first result is '', which Oracle treats as NULL; the column is text nevertheless.
        QTest::newRow("DECODE with NULL first result is text")
            << "SELECT DECODE(B.ID_LOCAL, NULL, '', B.ID_LOCAL || ' - x') X" + bem << 0 << int(data::ftString);
        QTest::newRow("DECODE of a date") << "SELECT DECODE(B.DEPRECIADO, 0, B.DATA_ATIVACAO) X" + bem << 0 << int(data::ftTimeStamp);
        // A bare NULL has no type to offer, so the ELSE branch gives it. DATA_BAIXA holds no value
        // in these rows, so the type can come only from its declaration.
        QTest::newRow("CASE skips a NULL result")
            << "SELECT CASE WHEN B.ID_BEM = 1 THEN NULL ELSE B.DATA_BAIXA END X" + bem << 0 << int(data::ftTimeStamp);
        QTest::newRow("SYSDATE") << "SELECT SYSDATE \"Data\" FROM DUAL" << 0 << int(data::ftTimeStamp);
        QTest::newRow("USER") << "select user \"USER\" from dual" << 0 << int(data::ftString);
        QTest::newRow("GET_EMPRESA") << "select ATRIO.PKG_ATRIO.Get_Empresa EMPRESA from dual" << 0 << int(data::ftFloat);

        // Aggregates and window sums.
        QTest::newRow("SUM") << "SELECT SUM(CC.VALOR) X FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO CC" << 0 << int(data::ftFloat);
        // A count is a whole number but still a computed one, hence ftFloat.
        QTest::newRow("COUNT") << "SELECT COUNT(*) X FROM ATRIO_FIS.BEM" << 0 << int(data::ftFloat);
        QTest::newRow("MAX of a date")
            << "SELECT MAX(CC.DATA_REFERENCIA) X FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO CC" << 0 << int(data::ftTimeStamp);
        // MIN returns one of the column's own values and keeps its type, whereas SUM makes a new
        // number and gives ftFloat.
        QTest::newRow("MIN of an id") << "SELECT MIN(B.ID_BEM) X" + bem << 0 << int(data::ftInteger);
        QTest::newRow("window sum") << "SELECT SUM(B.VALOR_AQUISICAO) OVER (PARTITION BY B.ID_CATEGORIA) X" + bem << 0 << int(data::ftFloat);
        // The type has to be found inside the subquery's select list, where MAX passes on the type
        // of the DATE column.
        QTest::newRow("scalar subquery")
            << "SELECT (SELECT MAX(CC.DATA_REFERENCIA) FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO CC WHERE CC.ID_BEM = B.ID_BEM) X" + bem
            << 0 << int(data::ftTimeStamp);

        // Unions take the first branch; inline views and * pass their columns' types on.
        const QString lookup = QStringLiteral("SELECT ID_CATEGORIA \"Categoria\", DESCRICAO \"Descrição\" FROM ATRIO_FIS.CATEGORIA "
                                              "UNION ALL SELECT 0, '<Todas>' FROM DUAL");
        // The second branch supplies a literal 0, which alone would be ftFloat; the declared
        // column in the first branch wins. The row starting with a literal turns the branches
        // round and gets ftFloat.
        QTest::newRow("union, code") << lookup << 0 << int(data::ftInteger);
        QTest::newRow("union, text") << lookup << 1 << int(data::ftString);
        QTest::newRow("union starting with a literal")
            << "SELECT 0 C FROM DUAL UNION ALL SELECT ID_CATEGORIA FROM ATRIO_FIS.CATEGORIA" << 0 << int(data::ftFloat);
        // The bind in the second branch says nothing about a type, and it must not spoil the date
        // type of the first.
        QTest::newRow("union, bind in the second branch")
            << "SELECT MAX(CC.DATA_REFERENCIA) D FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO CC UNION ALL SELECT :DATA_BASE FROM DUAL"
            << 0 << int(data::ftTimeStamp);
        // The cast supplies the type that a bind variable lacks on its own; compare SELECT :P in
        // unknownTypeIsLeftToTheDataLayer.
        QTest::newRow("bind cast to a date")
            << "SELECT CAST(:DATA_BASE AS DATE) D FROM DUAL" << 0 << int(data::ftTimeStamp);
        // V.* stands for the three columns ID_BEM, T and R, so index 2 is R. The star has to be
        // expanded before the index means anything.
        QTest::newRow("inline view, expression")
            << "SELECT V.* FROM (SELECT B.ID_BEM, B.ID_BEM || '' T, NVL(B.VALOR_AQUISICAO, 0) - 1 R" + bem + ") V" << 2 << int(data::ftFloat);
        QTest::newRow("inline view, declared")
            << "SELECT V.* FROM (SELECT B.ID_BEM, B.ID_BEM || '' T" + bem + ") V" << 0 << int(data::ftInteger);
        // Index 2 is ULTIMA: its type passes from DATA_REFERENCIA through MAX, out of the grouped
        // block and across the LEFT JOIN.
        QTest::newRow("grouped block joined to assets")
            << "SELECT B.ID_BEM, NVL(CC.TOTAL, 0) TOTAL, CC.ULTIMA FROM ATRIO_FIS.BEM B LEFT JOIN "
               "(SELECT X.ID_BEM, SUM(X.VALOR) TOTAL, MAX(X.DATA_REFERENCIA) ULTIMA FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO X "
               "GROUP BY X.ID_BEM) CC ON CC.ID_BEM = B.ID_BEM"
            << 2 << int(data::ftTimeStamp);
        // The branch on DUAL yields a row whatever PERMISSAO_EMPRESA lets through, so the check
        // for rows > 0 holds.
        QTest::newRow("company list name")
            << "SELECT CODIGO_EMPRESA \"Código\", TO_CHAR(CODIGO_EMPRESA, '09') || ' - ' || RAZAO_SOCIAL \"Nome\" "
               "FROM ATRIO_FIS.EMPRESA WHERE ATRIO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 "
               "UNION ALL SELECT 0 \"Código\", '<Todas>' \"Nome\" FROM DUAL ORDER BY \"Nome\""
            << 1 << int(data::ftString);
    }

    // Compares the type twice per row of columnTypes_data, with and without rows in the result.
    // Both calls write to the same rows variable, so each count must be checked before the next
    // call overwrites it.
    void columnTypes()
    {
        QFETCH(QString, sql);
        QFETCH(int, column);
        QFETCH(int, expected);
        int rows = 0;
        QCOMPARE(int(typeOf(sql, column, &rows)), expected);
        // Without this, an empty result would turn the first comparison into a second copy of the
        // probe test.
        QVERIFY(rows > 0);
        // The lookup buttons learn the type from a probe that returns no rows.
        QCOMPARE(int(typeOf(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") WHERE ROWNUM = 0"), column, &rows)), expected);
        // Confirms that the probe really came back empty, so its type cannot have been read from a
        // value.
        QCOMPARE(rows, 0);
    }

    // Computed numbers read as Oracle's exact NUMBER holds them, though the
    // embedded engine adds in binary floating point.
    void computedNumbersAsTheServerHoldsThem_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<double>("expected");
        const QString months = QStringLiteral(" FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO WHERE ID_BEM = 7");
        const QString tenths = QStringLiteral(" FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO WHERE ID_BEM = 8");
        // 60 x 1569.44 is 94166.4 exactly; the next row takes that from 100000 and expects 5833.6.
        QTest::newRow("sum of sixty amounts") << "SELECT SUM(VALOR) X" + months << 94166.4;
        QTest::newRow("difference with a sum") << "SELECT 100000 - SUM(VALOR) X" + months << 5833.6;
        QTest::newRow("sum of tenths") << "SELECT SUM(VALOR) X" + tenths << 0.3;
        QTest::newRow("window sum") << "SELECT SUM(VALOR) OVER () X" + tenths << 0.3;
        QTest::newRow("literals") << "SELECT 0.1 + 0.2 X FROM DUAL" << 0.3;
        // Two factors with one decimal each give a product with two, 1.21, where binary
        // multiplication gives 1.2100000000000002.
        QTest::newRow("product: the decimals add up") << "SELECT 1.1 * 1.1 X FROM DUAL" << 1.21;
        // 94166.4 / 7 is 13452.342857..., which ROUND to 3 places turns into 13452.343.
        QTest::newRow("ROUND to its places") << "SELECT ROUND(SUM(VALOR) / 7, 3) X" + months << 13452.343;
        // Asset 8 has two entries, so the THEN branch runs: 0.1 + 0.2 - 0.2 must read as 0.1. The
        // number of decimals has to be followed through CASE, NVL and the subtraction.
        QTest::newRow("NVL, CASE and a difference")
            << "SELECT CASE WHEN COUNT(*) = 2 THEN NVL(SUM(VALOR), 0) - 0.2 ELSE 0 END X" + tenths << 0.1;
        // The test reads the first row only, so the branch with the sum stands before the literal
        // 0.
        QTest::newRow("through a union and an inline view")
            << "SELECT V.T FROM (SELECT SUM(VALOR) T" + tenths + " UNION ALL SELECT 0 FROM DUAL) V" << 0.3;
        // The decimals of a quotient cannot be derived from its operands, so the value is held to
        // 15 significant digits.
        QTest::newRow("quotient: 15 significant digits") << "SELECT 1 / 3 X FROM DUAL" << 0.333333333333333;
        // Sorting puts the entry of 0.1 ahead of 0.2, which makes the first row predictable.
        QTest::newRow("declared column") << "SELECT VALOR" + tenths + " ORDER BY VALOR" << 0.1;
    }

    void computedNumbersAsTheServerHoldsThem()
    {
        QFETCH(QString, sql);
        QFETCH(double, expected);
        data::Query q(m_conn.get());
        q.setSqlText(sql);
        q.open();
        QVERIFY(q.recordCount() > 0);
        // Reads the row the query stands on after open(), so the statements must put the value
        // they test in their first row.
        const double v = q.field(0)->asFloat();
        // Exactly: a fuzzy comparison would let the binary rest through.
        QVERIFY2(v == expected, qPrintable(QString::number(v, 'g', 17)));
    }

    // Calls columnSourceType with a null first argument, so each answer has to come without a live
    // database. A type it cannot tell is reported as Unknown, not as an error.
    void unknownTypeIsLeftToTheDataLayer()
    {
        // A bind variable alone has no type the statement could tell.
        QCOMPARE(embedded_db::columnSourceType(nullptr, 0, QStringLiteral("SELECT :P X FROM DUAL")).kind, data::SourceKind::Unknown);
        // The statement has one column, so index 5 is out of range; the answer is Unknown.
        QCOMPARE(embedded_db::columnSourceType(nullptr, 5, QStringLiteral("SELECT 1 X FROM DUAL")).kind, data::SourceKind::Unknown);
        // Text that is not SQL must not throw from here either, since an exception would fail the
        // slot.
        QCOMPARE(embedded_db::columnSourceType(nullptr, 0, QStringLiteral("não é SQL")).kind, data::SourceKind::Unknown);
        // The declared NUMBER(14,2) of VALOR is found even with the null first argument.
        const data::SourceType money = embedded_db::columnSourceType(nullptr, 0, QStringLiteral("SELECT VALOR FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO"));
        QCOMPARE(money.kind, data::SourceKind::FormattedExactNumeric);
        QCOMPARE(money.precision, 14);
        QCOMPARE(money.scale, 2);
        // Declared and computed numbers share one kind. Precision and scale tell them apart: 14
        // and 2 for VALOR, 38 and 38 for an expression.
        const data::SourceType computed = embedded_db::columnSourceType(nullptr, 0, QStringLiteral("SELECT 1 + 1 X FROM DUAL"));
        QCOMPARE(computed.kind, data::SourceKind::FormattedExactNumeric);
        QCOMPARE(computed.precision, 38);
        QCOMPARE(computed.scale, 38);
    }
};

QTEST_GUILESS_MAIN(tst_result_typing)
#include "tst_result_typing.moc"
