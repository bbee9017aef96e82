/*
 * Checks the functions that build a lookup's search statement: the wrapper around a given SELECT,
 * its condition and ordering, the comparison of a column with typed text, and the conversion of
 * that text to the column's type. The statement is a list of lines in which two marker comments
 * show where the condition and the ordering go, so one can be replaced again and again without
 * touching the other. Only strings and values are compared; no test here opens a connection.
 */
#include "components/search_statement.h"

#include "data/db_error.h"
#include "data/format_settings.h"

#include <QtTest>

using namespace components;

class tst_search_statement : public QObject {
    Q_OBJECT
private slots:
    // Sets the decimal comma that the comparisonValue rows depend on, whatever the locale of the
    // machine.
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void wrapped_data();
    void wrapped();
    void conditionReplacedOnEverySearch();
    void conditionNeedsMarker();
    void ordering_data();
    void ordering();
    void comparisons_data();
    void comparisons();
    void columnExpression_data();
    void columnExpression();
    void paramNameAvoidsStatementMarkers();
    void comparisonValue_data();
    void comparisonValue();
};

void tst_search_statement::wrapped_data()
{
    // The tail holds only what follows the ORDER BY marker. Without an order field it is empty,
    // but the marker is still there for a later replaceOrdering().
    QTest::addColumn<QString>("orderField");
    QTest::addColumn<QStringList>("tail");
    QTest::newRow("no order") << QString() << QStringList();
    QTest::newRow("order trimmed and quoted") << QStringLiteral("  Descrição ")
                                              << QStringList{QStringLiteral("ORDER BY \"Descrição\"")};
    // The field name is used as a quoted identifier: a"b becomes "a""b", so the quote inside the
    // name does not end it.
    QTest::newRow("quote doubled") << QStringLiteral("a\"b") << QStringList{QStringLiteral("ORDER BY \"a\"\"b\"")};
}

void tst_search_statement::wrapped()
{
    QFETCH(QString, orderField);
    QFETCH(QStringList, tail);
    // The inner statement stays unchanged on a line of its own between the parentheses, and both
    // markers are present before any condition is set.
    const QStringList expected = QStringList{QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT 1 \"A\" FROM DUAL"),
                                             QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */"),
                                             QStringLiteral("/* Clausula ORDER BY */")} + tail;
    QCOMPARE(wrappedStatement(QStringLiteral("SELECT 1 \"A\" FROM DUAL"), orderField), expected);
}

void tst_search_statement::conditionReplacedOnEverySearch()
{
    QStringList lines = wrappedStatement(QStringLiteral("SELECT X \"A\" FROM T"), QStringLiteral("A"));
    // Each call has to remove the line left by the one before. If conditions were added instead,
    // the list would end up with three WHERE lines; only the third may remain, and the ordering
    // after it must survive.
    replaceCondition(lines, QStringLiteral("WHERE first"));
    replaceCondition(lines, QStringLiteral("WHERE second"));
    replaceCondition(lines, QStringLiteral("WHERE third"));
    QCOMPARE(lines, (QStringList{QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT X \"A\" FROM T"),
                                 QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */"), QStringLiteral("WHERE third"),
                                 QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"A\"")}));
}

void tst_search_statement::conditionNeedsMarker()
{
    // Without the marker there is no place for a condition. The call throws, and the lines must be
    // the same afterwards, so a caller that catches the error does not hold a half-changed
    // statement.
    QStringList lines{QStringLiteral("SELECT 1 FROM DUAL")};
    QVERIFY_THROWS_EXCEPTION(data::DbError, replaceCondition(lines, QStringLiteral("WHERE x")));
    QCOMPARE(lines, QStringList{QStringLiteral("SELECT 1 FROM DUAL")});
}

void tst_search_statement::ordering_data()
{
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QStringList>("tail");
    // The columns arrive already quoted and with their directions; replaceOrdering() adds only the
    // words ORDER BY. An empty text removes the ordering line but keeps its marker.
    QTest::newRow("two columns") << QStringLiteral("\"A\" ASC, \"B\" DESC")
                                 << QStringList{QStringLiteral("/* Clausula ORDER BY */"),
                                                QStringLiteral("ORDER BY \"A\" ASC, \"B\" DESC")};
    QTest::newRow("cleared") << QString() << QStringList{QStringLiteral("/* Clausula ORDER BY */")};
}

void tst_search_statement::ordering()
{
    QFETCH(QString, orderBy);
    QFETCH(QStringList, tail);
    QStringList lines = wrappedStatement(QStringLiteral("S"), QStringLiteral("Old"));
    replaceCondition(lines, QStringLiteral("WHERE kept"));
    replaceOrdering(lines, orderBy);
    // The first call replaces the ordering by "Old", the second replaces its own result. Equal
    // output after both shows that nothing piles up, and the WHERE line shows that the condition
    // is left alone.
    replaceOrdering(lines, orderBy);
    const QStringList head{QStringLiteral("SELECT * FROM ("), QStringLiteral("S"), QStringLiteral(")"),
                           QStringLiteral("/* Clausula WHERE */"), QStringLiteral("WHERE kept")};
    QCOMPARE(lines, head + tail);
}

void tst_search_statement::comparisons_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    // In the bound form the text holds only the operator and the placeholder, while the wildcards
    // travel in the value. In the literal form wildcards and value are written into the SQL
    // itself.
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("boundValue");
    QTest::addColumn<QString>("literal");
    // Blanks around the typed text are dropped before the wildcards are added: " ab " gives %ab%,
    // not % ab %.
    QTest::newRow("Contendo") << "Contendo" << " ab " << "LIKE :P" << "%ab%" << "LIKE '%ab%'";
    QTest::newRow("Iniciado") << "Iniciado" << "ab" << "LIKE :P" << "ab%" << "LIKE 'ab%'";
    QTest::newRow("Finalizado") << "Finalizado" << "ab" << "LIKE :P" << "%ab" << "LIKE '%ab'";
    QTest::newRow("=") << "=" << "12 " << "= :P" << "12" << "= '12'";
    QTest::newRow("<>") << "<>" << "x" << "<> :P" << "x" << "<> 'x'";
    QTest::newRow(">=") << ">=" << "b" << ">= :P" << "b" << ">= 'b'";
    QTest::newRow("quote doubled in the literal only") << "Contendo" << "d'Es" << "LIKE :P" << "%d'Es%" << "LIKE '%d''Es%'";
    // The bound value keeps its quotes as typed, since it never becomes part of the SQL text. In
    // the literal each quote is doubled, so the whole input remains one string.
    QTest::newRow("SQL-like text") << "=" << "x' OR '1'='1" << "= :P" << "x' OR '1'='1" << "= 'x'' OR ''1''=''1'";
    // An empty search gives %%, a pattern that fits any text that is not NULL.
    QTest::newRow("empty text") << "Contendo" << "" << "LIKE :P" << "%%" << "LIKE '%%'";
}

void tst_search_statement::comparisons()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QString, bound);
    QFETCH(QString, boundValue);
    QFETCH(QString, literal);
    // Both forms are built from the same operator and value, so a change made to one of them alone
    // shows up here.
    const BoundComparison b = boundComparison(op, value, QStringLiteral("P"));
    QCOMPARE(b.text, bound);
    QCOMPARE(b.value, boundValue);
    QCOMPARE(literalComparison(op, value), literal);
}

// Column and typed text must be folded the same way or they would not match: Upper() on the column
// goes with MÁQ, Lower() with máq. Accented letters are folded too, and AsTyped leaves both sides
// alone.
void tst_search_statement::columnExpression_data()
{
    QTest::addColumn<int>("textCase");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::newRow("upper") << int(TextCase::Upper) << "Upper(\"Descrição\")" << "MÁQ";
    QTest::newRow("lower") << int(TextCase::Lower) << "Lower(\"Descrição\")" << "máq";
    QTest::newRow("as typed") << int(TextCase::AsTyped) << "\"Descrição\"" << "Máq";
}

void tst_search_statement::columnExpression()
{
    QFETCH(int, textCase);
    QFETCH(QString, expression);
    QFETCH(QString, text);
    const SearchColumn c = searchColumn(QStringLiteral("Descrição"), QStringLiteral("Máq"), TextCase(textCase));
    QCOMPARE(c.expression, expression);
    QCOMPARE(c.text, text);
}

void tst_search_statement::paramNameAvoidsStatementMarkers()
{
    QCOMPARE(unusedParamName(QStringLiteral("PESQUISA"), QStringLiteral("SELECT * FROM T WHERE A = :X")),
             QStringLiteral("PESQUISA"));
    // Names are compared without regard to case, so :pesquisa takes PESQUISA. The first number
    // tried, 2, is taken as well, which leads to PESQUISA3.
    QCOMPARE(unusedParamName(QStringLiteral("PESQUISA"),
                             QStringLiteral("SELECT * FROM T WHERE A = :pesquisa AND B = :PESQUISA2")),
             QStringLiteral("PESQUISA3"));
    // A marker inside a literal is no parameter of the statement.
    QCOMPARE(unusedParamName(QStringLiteral("PESQUISA"), QStringLiteral("SELECT ':PESQUISA' FROM DUAL")),
             QStringLiteral("PESQUISA"));
}

// Text that reads as a number becomes one only for a numeric column: qint64 for the integer types,
// double for ftFloat. Text that does not fit the type is handed back unchanged instead of raising
// an error.
void tst_search_statement::comparisonValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("integer column") << "12" << int(data::ftInteger) << QVariant(qint64(12));
    QTest::newRow("signed, blanks") << " -7 " << int(data::ftSmallint) << QVariant(qint64(-7));
    QTest::newRow("decimal comma") << "1,5" << int(data::ftFloat) << QVariant(1.5);
    QTest::newRow("point is no decimal separator here") << "1.5" << int(data::ftFloat) << QVariant(QStringLiteral("1.5"));
    QTest::newRow("not a number") << "12a" << int(data::ftInteger) << QVariant(QStringLiteral("12a"));
    QTest::newRow("text column keeps text") << "12" << int(data::ftString) << QVariant(QStringLiteral("12"));
}

void tst_search_statement::comparisonValue()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    // The namespace is needed: inside this method the plain name means the test method itself.
    const QVariant v = components::comparisonValue(text, data::FieldType(type));
    // The type is compared separately because QVariant treats equal numbers of different types as
    // equal, so an int 12 would pass for a qint64 12.
    QCOMPARE(v.typeId(), expected.typeId());
    QCOMPARE(v, expected);
}

QTEST_GUILESS_MAIN(tst_search_statement)
#include "tst_search_statement.moc"
