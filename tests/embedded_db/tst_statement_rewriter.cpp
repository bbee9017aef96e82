// The embedded engine's statement rewriter: each Oracle-only form and its
// SQLite text, the same words left alone inside literals, quoted identifiers
// and comments, and the forms it must refuse rather than run differently.

#include "data/db_error.h"
#include "data/sql_lexer.h"
#include "embedded_db/embedded_server.h"
#include "tests/support/error_of.h"

#include <QtTest>

using test_support::errorOf;

namespace {

// A statement's tokens (comments included) without the spaces between them:
// a rewrite is judged on what it says, not on its spacing.
QStringList tokens(const QString &sql)
{
    // Two equal lists mean the same texts in the same order, letter case included: a lower-case
    // select must stay lower-case, while CAST( :B AS DATE) may lose its inner space.
    QStringList out;
    for (const data::Token &t : data::tokenize(sql))
        if (t.kind != data::TokenKind::Whitespace) out << t.text;
    return out;
}

} // namespace

// Feeds Oracle statements to embedded_db::rewrite and judges the SQLite text or the error that
// comes back; no database is opened. Each table-driven slot takes its rows from the _data slot of
// the same name. rewrites compares token lists, refuses compares the start of the error message,
// and asStrictAsOracle pairs a refused statement with a close form that must pass. The last slot
// follows bind markers through a rewrite that repeats them.
class tst_statement_rewriter : public QObject {
    Q_OBJECT

private slots:
    void rewrites_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("sqlite");

        // Pseudo-columns and server routines.
        QTest::newRow("sysdate") << "SELECT SYSDATE \"Data\" FROM DUAL" << "SELECT ORA_SYSDATE() \"Data\" FROM DUAL";
        // Quoting decides: the bare word is the pseudo-column and becomes a call, the quoted one
        // is a name and stays.
        QTest::newRow("user keyword, quoted USER alias")
            << "select user \"USER\" from dual" << "select ORA_USER() \"USER\" from dual";
        // The schema is dropped, and package and function are joined in upper case behind ORA_.
        // The unquoted alias comes out quoted and in upper case, the way Oracle names the result
        // column.
        QTest::newRow("package function without parentheses")
            << "select ATRIO.PKG_ATRIO.Get_Empresa EMPRESA from dual"
            << "select ORA_PKG_ATRIO_GET_EMPRESA() \"EMPRESA\" from dual";
        // A column without an alias is given its own name with AS, so the result column keeps
        // Oracle's name.
        QTest::newRow("package function in a condition")
            << "SELECT LOGOTIPO FROM ATRIO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = ATRIO.PKG_ATRIO.GET_EMPRESA()"
            << "SELECT LOGOTIPO AS \"LOGOTIPO\" FROM ATRIO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = ORA_PKG_ATRIO_GET_EMPRESA()";
        // ATRIO. introduces a routine and is folded into the function name, while ATRIO_FIS. is a
        // table's schema and has to survive.
        QTest::newRow("schema function with argument, schema.table kept")
            << "SELECT E.RAZAO_SOCIAL FROM ATRIO_FIS.EMPRESA E WHERE ATRIO.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"
            << "SELECT E.RAZAO_SOCIAL AS \"RAZAO_SOCIAL\" FROM ATRIO_FIS.EMPRESA E WHERE ORA_PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1";
        // Dots alone do not make a routine: ATRIO_FIS.BEM is a table in the FROM clause, so the
        // third part is a column.
        QTest::newRow("three-part column name is not a routine")
            << "SELECT ATRIO_FIS.BEM.ID_BEM FROM ATRIO_FIS.BEM"
            << "SELECT ATRIO_FIS.BEM.ID_BEM AS \"ID_BEM\" FROM ATRIO_FIS.BEM";

        // PL/SQL blocks and SET ROLE.
        QTest::newRow("call block with bind")
            << "BEGIN ATRIO.PKG_ATRIO.SET_EMPRESA(:empresa); END;" << "SELECT ORA_PKG_ATRIO_SET_EMPRESA(:empresa)";
        QTest::newRow("call block without arguments")
            << "BEGIN ATRIO.SET_NLS_PARAMETERS; END;" << "SELECT ORA_SET_NLS_PARAMETERS()";
        QTest::newRow("set role")
            << "SET ROLE ATRIO_USER IDENTIFIED BY ABC123XYZ" << "SELECT ORA_SET_ROLE('ATRIO_USER', 'ABC123XYZ')";
        // The quotes are Oracle's identifier quotes, and the password comes out as a string
        // literal. Without them this password is refused with ORA-00988; see refuses_data.
        QTest::newRow("set role, quoted password starting with digits")
            << "SET ROLE ATRIO_USER IDENTIFIED BY \"3E5AB0\"" << "SELECT ORA_SET_ROLE('ATRIO_USER', '3E5AB0')";
        QTest::newRow("set role, quoted password keeps its letter case")
            << "SET ROLE ATRIO_USER IDENTIFIED BY \"Ab_1$#\"" << "SELECT ORA_SET_ROLE('ATRIO_USER', 'Ab_1$#')";
        // Here the cast serves as a date conversion, so it becomes TO_DATE around the same bind.
        // Casts to other types are refused in refuses_data.
        QTest::newRow("cast to date")
            << "SELECT 1 X FROM T WHERE D BETWEEN CAST(:A AS DATE) AND CAST( :B AS DATE)"
            << "SELECT 1 \"X\" FROM T WHERE D BETWEEN TO_DATE(:A) AND TO_DATE(:B)";
        QTest::newRow("set role none") << "SET ROLE NONE" << "SELECT ORA_SET_ROLE(NULL, NULL)";
        QTest::newRow("session time zone")
            << "ALTER SESSION SET TIME_ZONE = '+00:00'" << "SELECT ORA_SET_TIME_ZONE('+00:00')";
        QTest::newRow("session time zone read back")
            << "SELECT SESSIONTIMEZONE Z FROM DUAL" << "SELECT ORA_SESSIONTIMEZONE() \"Z\" FROM DUAL";

        // ROWNUM = 0 of the lookup buttons.
        QTest::newRow("rownum = 0")
            << "SELECT * FROM (SELECT 1 \"Código\" FROM DUAL) WHERE ROWNUM = 0"
            << "SELECT * FROM (SELECT 1 \"Código\" FROM DUAL) WHERE 0 = 1";

        // || with Oracle's NULL rule and precedence.
        QTest::newRow("concat chain")
            << "SELECT B.ID_CATEGORIA ||' - '|| C.DESCRICAO CATEGORIA FROM ATRIO_FIS.BEM B, ATRIO_FIS.CATEGORIA C"
            << "SELECT ORA_CONCAT(B.ID_CATEGORIA ,' - ', C.DESCRICAO) \"CATEGORIA\" FROM ATRIO_FIS.BEM B, ATRIO_FIS.CATEGORIA C";
        // Oracle reads this from left to right as ((1 + 2) || 3) - 4, which is 33 - 4 = 29. SQLite
        // binds || tighter, so the unchanged text would give 1 + 23 - 4 = 20.
        QTest::newRow("concat has the precedence of + and -")
            << "SELECT 1 + 2 || 3 - 4 X FROM DUAL" << "SELECT ORA_CONCAT(1 + 2 , 3) - 4 \"X\" FROM DUAL";
        // The alias B has to be traced to ATRIO_FIS.BEM to learn that DATA_BAIXA is a date. A
        // bind's type is not known from the text, so it gets a wrapper of its own.
        QTest::newRow("concat of a date column and of a bind")
            << "SELECT B.DATA_BAIXA || :P X FROM ATRIO_FIS.BEM B"
            << "SELECT ORA_CONCAT(ORA_DATE_TEXT(B.DATA_BAIXA) , ORA_BIND_TEXT(:P)) \"X\" FROM ATRIO_FIS.BEM B";
        QTest::newRow("concat in a LIKE pattern")
            << "SELECT 1 X FROM DUAL WHERE DUMMY LIKE '%' || :V || '%'"
            << "SELECT 1 \"X\" FROM DUAL WHERE DUMMY LIKE ORA_CONCAT('%' , ORA_BIND_TEXT(:V) , '%')";

        // Division, DECODE, NVL, the empty string.
        QTest::newRow("division") << "SELECT 7 / 2 X FROM DUAL" << "SELECT 7 / ORA_DIVISOR(2) \"X\" FROM DUAL";
        // DECODE counts NULL as equal to NULL, so the comparison is IS and not =. A NULL A gives
        // 'n', 1 gives 'um' and any other value gives 'v'.
        QTest::newRow("decode with NULL search and default")
            << "SELECT DECODE(A, NULL, 'n', 1, 'um', 'v') X FROM T"
            << "SELECT CASE WHEN (A) IS ( NULL) THEN ( 'n') WHEN (A) IS ( 1) THEN ( 'um') ELSE ( 'v') END \"X\" FROM T";
        // CASE works out just the branch it takes, so for D = 0 the result is 0 and the division
        // is not reached.
        QTest::newRow("decode guarding a division")
            << "SELECT DECODE(D, 0, 0, A / D) X FROM T"
            << "SELECT CASE WHEN (D) IS ( 0) THEN ( 0) ELSE ( A / ORA_DIVISOR(D)) END \"X\" FROM T";
        QTest::newRow("nvl") << "SELECT NVL(A, 0) X FROM T" << "SELECT COALESCE(A, 0) \"X\" FROM T";
        // A = NULL is never true, so the condition selects nothing, as in Oracle, where '' is
        // NULL. Left as '', it would match empty texts in SQLite.
        QTest::newRow("empty string is NULL") << "SELECT 1 X FROM T WHERE A = ''" << "SELECT 1 \"X\" FROM T WHERE A = NULL";
        // The declared type of the column picks the date version of the function; the format mask
        // is passed on unchanged.
        QTest::newRow("to_char of a date column")
            << "SELECT TO_CHAR(B.DATA_AQUISICAO, 'DD/MM/YYYY') D FROM ATRIO_FIS.BEM B"
            << "SELECT ORA_TO_CHAR_DATE(B.DATA_AQUISICAO, 'DD/MM/YYYY') \"D\" FROM ATRIO_FIS.BEM B";

        // Other Oracle spellings.
        QTest::newRow("order by, nulls as Oracle sorts them")
            << "SELECT A FROM T ORDER BY A, B DESC, C NULLS FIRST"
            << "SELECT A AS \"A\" FROM T ORDER BY A NULLS LAST, B DESC NULLS FIRST, C NULLS FIRST";
        // Both sides of the set operation get their column names, not just the first.
        QTest::newRow("minus and unique")
            << "SELECT UNIQUE A FROM T MINUS SELECT A FROM U"
            << "SELECT DISTINCT A AS \"A\" FROM T EXCEPT SELECT A AS \"A\" FROM U";
        // An Oracle DATE also has a time of day, so the literal is filled up with midnight.
        QTest::newRow("date literal") << "SELECT DATE '2024-02-29' D FROM DUAL" << "SELECT '2024-02-29 00:00:00' \"D\" FROM DUAL";
        QTest::newRow("not-equal spelled ^=") << "SELECT 1 X FROM T WHERE A ^= 2" << "SELECT 1 \"X\" FROM T WHERE A <> 2";
        // SQLite does not accept a parenthesised SELECT as a member of a UNION, so each one moves
        // into a subquery in FROM.
        QTest::newRow("parenthesised union members")
            << "(SELECT 1 A FROM DUAL) UNION ALL (SELECT 2 A FROM DUAL)"
            << "SELECT * FROM (SELECT 1 \"A\" FROM DUAL) UNION ALL SELECT * FROM (SELECT 2 \"A\" FROM DUAL)";
        // Oracle names such a column after its text in upper case without spaces: nvl(a, 0)
        // becomes NVL(A,0). For b.x the name is just X.
        QTest::newRow("expression without alias gets Oracle's name")
            << "SELECT nvl(a, 0), b.x FROM t b" << "SELECT COALESCE(a, 0) AS \"NVL(A,0)\", b.x AS \"X\" FROM t b";
        // SQLite needs AS before the alias of an UPDATE target. In a SELECT, an AS written before
        // a table alias is refused; see asStrictAsOracle_data.
        QTest::newRow("update target alias")
            << "UPDATE ATRIO_FIS.BEM B SET DESCRICAO = B.DESCRICAO || 'x' WHERE B.ID_BEM = :ID"
            << "UPDATE ATRIO_FIS.BEM AS B SET DESCRICAO = ORA_CONCAT(B.DESCRICAO , 'x') WHERE B.ID_BEM = :ID";

        // The same words inside literals, quoted identifiers and comments stay as they are.
        QTest::newRow("inside a string literal")
            << "SELECT 'SYSDATE || USER / 2 ROWNUM = 0 :X ''' T FROM DUAL"
            << "SELECT 'SYSDATE || USER / 2 ROWNUM = 0 :X ''' \"T\" FROM DUAL";
        QTest::newRow("inside quoted identifiers")
            << "SELECT \"SYSDATE\", \"USER\", \"ROWNUM\" FROM T"
            << "SELECT \"SYSDATE\" AS \"SYSDATE\", \"USER\" AS \"USER\", \"ROWNUM\" AS \"ROWNUM\" FROM T";
        // The (+) would be refused as a join if comments were scanned. The line break after the --
        // comment matters too, as it keeps FROM out of that comment.
        QTest::newRow("inside comments")
            << "SELECT /* SYSDATE || USER (+) */ 1 X -- ROWNUM / 2 DECODE(\nFROM DUAL /*FILTRO1*/"
            << "SELECT /* SYSDATE || USER (+) */ 1 \"X\" -- ROWNUM / 2 DECODE(\nFROM DUAL /*FILTRO1*/";
    }

    void rewrites()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, sqlite);
        const QString out = embedded_db::rewrite(oracle);
        // On failure this prints the rewritten text itself, spacing included, not the token lists.
        QVERIFY2(tokens(out) == tokens(sqlite), qPrintable(QStringLiteral("gave: ") + out));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("error");

        // This row spells out the whole message, including the hint to use LEFT JOIN. The rows
        // that hold just a code accept any text after it.
        QTest::newRow("(+) outer join")
            << "SELECT 1 X FROM T A, U B WHERE A.ID = B.ID (+)" << "ORA-03001: recurso não implementado no banco embutido: junção externa com (+); use LEFT JOIN";
        QTest::newRow("rownum in the select list") << "SELECT ROWNUM FROM DUAL" << "ORA-03001";
        // A row limit is refused as a whole; just the comparison with 0 has a rewrite, in
        // rewrites_data.
        QTest::newRow("rownum as a row limit") << "SELECT 1 X FROM T WHERE ROWNUM <= 10" << "ORA-03001";
        QTest::newRow("rownum = 1") << "SELECT 1 X FROM T WHERE ROWNUM = 1" << "ORA-03001";
        QTest::newRow("connect by") << "SELECT 1 X FROM DUAL CONNECT BY LEVEL < 3" << "ORA-03001";
        // Dates become text such as '2024-02-29 00:00:00', and SQLite adds with a text's leading
        // number: that date + 1 would quietly be 2025.
        QTest::newRow("date arithmetic") << "SELECT SYSDATE + 1 X FROM DUAL" << "ORA-03001";
        QTest::newRow("date column minus date")
            << "SELECT B.DATA_BAIXA - B.DATA_AQUISICAO X FROM ATRIO_FIS.BEM B" << "ORA-03001";
        // The closing semicolon belongs to a PL/SQL block, where it is accepted, and not to a
        // query.
        QTest::newRow("semicolon after a query") << "SELECT 1 X FROM DUAL;" << "ORA-00911";
        QTest::newRow("missing FROM") << "SELECT 1" << "ORA-00923";
        QTest::newRow("missing expression") << "SELECT FROM DUAL" << "ORA-00936";
        QTest::newRow("assignment in a block") << "BEGIN X := 1; END;" << "ORA-03001";
        // The rewriter has to know of each routine whether it is a function or a procedure and how
        // many arguments it takes. This row and the three after it test a wrong kind, an unknown
        // name and a wrong count.
        QTest::newRow("function called as a procedure") << "BEGIN ATRIO.PKG_ATRIO.GET_EMPRESA; END;" << "PLS-00221";
        QTest::newRow("procedure called as a function") << "SELECT ATRIO.PKG_ATRIO.SET_EMPRESA(1) FROM DUAL" << "PLS-00222";
        QTest::newRow("unknown routine") << "SELECT ATRIO.NAO_EXISTE(1) FROM DUAL" << "PLS-00201";
        QTest::newRow("wrong argument count") << "BEGIN ATRIO.PKG_ATRIO.SET_EMPRESA; END;" << "PLS-00306";
        QTest::newRow("decode with two arguments") << "SELECT DECODE(1, 2) FROM DUAL" << "ORA-00938";
        QTest::newRow("nvl with one argument") << "SELECT NVL(1) FROM DUAL" << "ORA-00909";
        QTest::newRow("DDL") << "DROP TABLE ATRIO_FIS.BEM" << "ORA-03001";
        QTest::newRow("unquoted role password starting with a digit")
            << "SET ROLE ATRIO_USER IDENTIFIED BY 3E5AB0" << "ORA-00988";
        // DATE is the cast target that has a rewrite; text and NUMBER(10,2) are refused, the
        // latter because SQLite would not round 1.005 to two places.
        QTest::newRow("CAST to a text type") << "SELECT CAST(1 AS VARCHAR2(5)) X FROM DUAL" << "ORA-03001";
        QTest::newRow("other session setting") << "ALTER SESSION SET NLS_DATE_FORMAT = 'DD'" << "ORA-03001";
        QTest::newRow("time zone not a literal") << "ALTER SESSION SET TIME_ZONE = :Z" << "ORA-00922";
        QTest::newRow("CAST") << "SELECT CAST(1.005 AS NUMBER(10,2)) X FROM DUAL" << "ORA-03001";
        // ^= alone becomes <>, but SQLite has no comparison with ALL, so the pair is refused.
        QTest::newRow("comparison with ALL") << "SELECT 1 X FROM T WHERE A ^= ALL (1, 2)" << "ORA-03001";
        QTest::newRow("unbalanced parenthesis") << "SELECT (1 X FROM DUAL" << "ORA-00907";
    }

    void refuses()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, error);
        QString accepted;
        // accepted is filled only if rewrite returns normally. The message is then empty, does not
        // start with the expected code, and the failure shows the text that was let through.
        const QString message = errorOf([&] { accepted = embedded_db::rewrite(oracle); });
        QVERIFY2(message.startsWith(error), qPrintable(message.isEmpty() ? QStringLiteral("accepted as: ") + accepted : message));
    }

    // What Oracle 11g refuses is refused here with its code, and the form it
    // accepts runs.
    void asStrictAsOracle_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("accepted");

        // 26 letters, an underscore and 3 digits make 30; appending the 4 gives the first length
        // that is refused.
        const QString b30 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ_123");  // 30 bytes
        QTest::newRow("alias of 31 bytes") << "SELECT 1 " + b30 + "4 FROM DUAL" << "ORA-00972"
                                           << "SELECT 1 " + b30 + " FROM DUAL";
        // 16 characters, 32 bytes: the limit is in bytes.
        QTest::newRow("quoted alias of 32 bytes") << "SELECT 1 \"ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ\" FROM DUAL" << "ORA-00972"
                                                  << "SELECT 1 \"ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ\" FROM DUAL";
        QTest::newRow("column of 31 bytes") << "SELECT T." + b30 + "4 X FROM T" << "ORA-00972"
                                            << "SELECT T." + b30 + " X FROM T";
        // The colon does not count: the accepted marker has 31 characters, 30 of them in the name.
        QTest::newRow("bind variable of 31 bytes") << "SELECT 1 X FROM T WHERE A = :" + b30 + "4" << "ORA-00972"
                                                   << "SELECT 1 X FROM T WHERE A = :" + b30;
        // A reserved word is refused with a code that depends on where it stands: ORA-00923 as a
        // column alias, ORA-00933 as a table alias, ORA-00904 as a column and ORA-01745 as a bind.
        // Quoting makes it an ordinary name.
        QTest::newRow("reserved word as a column alias") << "SELECT 1 SIZE FROM DUAL" << "ORA-00923"
                                                         << "SELECT 1 \"SIZE\" FROM DUAL";
        QTest::newRow("reserved word after AS") << "SELECT A AS DATE FROM T" << "ORA-00923"
                                                << "SELECT A AS DATA FROM T";
        QTest::newRow("reserved word as a table alias") << "SELECT 1 X FROM T ACCESS" << "ORA-00933"
                                                        << "SELECT 1 X FROM T ACESSO";
        QTest::newRow("reserved word as a column") << "SELECT T.COMMENT X FROM T" << "ORA-00904"
                                                   << "SELECT T.\"COMMENT\" X FROM T";
        QTest::newRow("reserved word as a bind variable") << "SELECT 1 X FROM T WHERE A = :DATE" << "ORA-01745"
                                                          << "SELECT 1 X FROM T WHERE A = :DATA";
        // Oracle takes AS before a column alias but not before a table or view alias. SQLite takes
        // both, so passing it through would hide the mistake.
        QTest::newRow("AS before a table alias") << "SELECT 1 X FROM T AS A" << "ORA-00933" << "SELECT 1 X FROM T A";
        QTest::newRow("AS before a view's alias") << "SELECT V.Y FROM (SELECT 1 Y FROM DUAL) AS V" << "ORA-00933"
                                                  << "SELECT V.Y FROM (SELECT 1 Y FROM DUAL) V";
        // SQLite has these functions itself and would run them, so the rewriter has to refuse the
        // names before the engine sees them.
        QTest::newRow("SQLite's IFNULL") << "SELECT IFNULL(A, 0) X FROM T" << "ORA-00904" << "SELECT NVL(A, 0) X FROM T";
        QTest::newRow("SQLite's SUBSTRING") << "SELECT SUBSTRING(A, 1, 2) X FROM T" << "ORA-00904"
                                            << "SELECT SUBSTR(A, 1, 2) X FROM T";
        QTest::newRow("SQLite's TOTAL") << "SELECT TOTAL(A) X FROM T" << "ORA-00904" << "SELECT SUM(A) X FROM T";
        // The rewriter writes ORA_SYSDATE() into its own output, so the check must apply to the
        // incoming text and not to the result.
        QTest::newRow("the engine's own function") << "SELECT ORA_SYSDATE() X FROM DUAL" << "ORA-00904"
                                                   << "SELECT SYSDATE X FROM DUAL";
    }

    void asStrictAsOracle()
    {
        QFETCH(QString, refused);
        QFETCH(QString, error);
        QFETCH(QString, accepted);
        QString rewritten;
        const QString message = errorOf([&] { rewritten = embedded_db::rewrite(refused); });
        QVERIFY2(message.startsWith(error), qPrintable(message.isEmpty() ? QStringLiteral("accepted as: ") + rewritten : message));
        // The accepted form need only pass without an error; what it is rewritten to is not
        // compared here.
        const QString corrected = errorOf([&] { embedded_db::rewrite(accepted); });
        QVERIFY2(corrected.isEmpty(), qPrintable(corrected));
    }

    void bindMarkersAreKeptInOrder()
    {
        // The data layer binds by the markers left in the text, so a DECODE may
        // repeat one but none may be lost.
        const QString out = embedded_db::rewrite(
            QStringLiteral("SELECT 1 X FROM T WHERE B = DECODE(:CATEGORIA, 0, B, 1, 2, :CATEGORIA) AND C <= NVL(:DATA_BASE, C)"));
        // The CASE form repeats the DECODE subject for each search value: twice for 0 and 1, plus
        // once for the default, makes 3. NVL becomes COALESCE and repeats nothing, so :DATA_BASE
        // stays at 1.
        QCOMPARE(out.count(QStringLiteral(":CATEGORIA")), 3);
        QCOMPARE(out.count(QStringLiteral(":DATA_BASE")), 1);
        // Compares the first occurrence of each marker, which must follow the order of the
        // original statement.
        QVERIFY(out.indexOf(QStringLiteral(":CATEGORIA")) < out.indexOf(QStringLiteral(":DATA_BASE")));
    }
};

QTEST_GUILESS_MAIN(tst_statement_rewriter)
#include "tst_statement_rewriter.moc"
