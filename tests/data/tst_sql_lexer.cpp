// Parameter discovery and positional binding text of the statement tokeniser.
#include "data/sql_lexer.h"

#include <QtTest>

// Checks that a colon marker counts as a parameter in code but not inside a string literal, a
// quoted identifier or a comment. One table drives parameterNames() over short statements, and two
// direct tests cover the rewriting to question marks and a comment left open. Each test passes its
// own text to free functions, so the order of the tests does not matter.
class tst_sql_lexer : public QObject {
    Q_OBJECT
private slots:
    void parameterNames_data();
    void parameterNames();
    void positional();
    void unterminatedCommentIsNotCode();
};

void tst_sql_lexer::parameterNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("simple") << "SELECT * FROM T WHERE A = :ATIVO" << QStringList{"ATIVO"};
    QTest::newRow("repeated name is one parameter, first spelling kept")
        << "WHERE A = :Ativo OR B = :ATIVO AND C = :data_base" << QStringList{"Ativo", "data_base"};
    QTest::newRow("in string literal") << "SELECT ':X' FROM DUAL WHERE A = :Y" << QStringList{"Y"};
    QTest::newRow("in quoted identifier") << "SELECT A \":X\" FROM DUAL" << QStringList{};
    QTest::newRow("in block comment") << "SELECT /* :X */ 1 FROM DUAL" << QStringList{};
    // The newline ends the comment, so :X is skipped and :Z after it counts.
    QTest::newRow("in line comment") << "SELECT 1 -- :X\nFROM DUAL WHERE :Z = 1" << QStringList{"Z"};
    QTest::newRow("numbered") << "SELECT C FROM T WHERE K = :1" << QStringList{"1"};
    QTest::newRow("escaped quote in literal") << "SELECT 'it''s :X' FROM DUAL" << QStringList{};
    QTest::newRow("PL/SQL block") << "BEGIN ATRIO.PKG_ATRIO.SET_EMPRESA(:empresa); END;" << QStringList{"empresa"};
    QTest::newRow("marker right after paren") << "DECODE(:ID_TIPO_BAIXA, 0, X, :ID_TIPO_BAIXA)" << QStringList{"ID_TIPO_BAIXA"};
}

void tst_sql_lexer::parameterNames()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QCOMPARE(data::parameterNames(sql), names);
}

void tst_sql_lexer::positional()
{
    // Unlike parameterNames(), the list has one entry per question mark, so :a and :A both stay,
    // each as spelled at its place.
    const auto p = data::toPositional("SELECT ':A', X FROM T WHERE X = :a AND Y = :B OR Z = :A /* :C */");
    QCOMPARE(p.text, QString("SELECT ':A', X FROM T WHERE X = ? AND Y = ? OR Z = ? /* :C */"));
    QCOMPARE(p.names, (QStringList{"a", "B", "A"}));
}

void tst_sql_lexer::unterminatedCommentIsNotCode()
{
    const auto toks = data::tokenize("SELECT 1 /* :X");
    // The open comment has to reach the end of the text as a comment token, or :X would be taken
    // for a parameter.
    QCOMPARE(toks.last().kind, data::TokenKind::BlockComment);
    QVERIFY(data::parameterNames("SELECT 1 /* :X").isEmpty());
}

QTEST_APPLESS_MAIN(tst_sql_lexer)
#include "tst_sql_lexer.moc"
