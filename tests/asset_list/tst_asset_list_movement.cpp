// "Movimentação do Imobilizado": the lines of a register worked by hand, every
// line footing, and the balances at both ends equal to the synthetic list
// under "Ativos" at those dates (its rows per category and its printed
// totals), on the hand-worked register, on the shared fixture and on a demo
// register; the printed page (landscape, one line per category, the period in
// the header, the note when the data break the rules, zeros for an empty
// period); the period's checks; the workbook written in the users' locale.
#include "tests/support/asset_fixture.h"
#include "tests/support/xlsx_tools.h"
#include "data/client_dataset.h"
#include "data/format_settings.h"
#include "demo/demo_generator.h"
#include "reporting/report.h"
#include "reports/asset_list/asset_list_data.h"
#include "reports/asset_list/asset_list_movement.h"
#include "reports/asset_list/asset_list_reports.h"
#include "reports/asset_list/asset_list_xlsx.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"

#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <memory>

using namespace asset_list;
using reporting::Report;

// Lets QVariant hold a Choices, which is how QtTest carries a value from the column in
// footsAndReconciles_data to the QFETCH in the test.
Q_DECLARE_METATYPE(asset_list::Choices)

namespace {

// Amounts are compared as whole cents, so sums and equality are exact. Rounding matters: 0.29 *
// 100.0 is slightly under 29 in a double, and a plain cast to an integer would give 28.
qint64 cents(double v)
{
    return qRound64(v * 100.0);
}

// A printed amount ("-1.234,56") in cents.
qint64 printedCents(const QString &text)
{
    QString t = text;
    t.remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A text that is not a number, an empty one included, gives the smallest qint64 instead of 0,
    // so a figure that was not printed cannot pass for a printed zero.
    return ok ? cents(v) : std::numeric_limits<qint64>::min();
}

// The texts come in page order, and within a page in the order the page gives them. Callers rely
// on the position: value(0) is the first one printed, and printedPage takes index i of several
// columns as the same line.
QStringList textsOf(const Report &r, const QString &name)
{
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i) out += r.page(i).textsOf(name);
    return out;
}

// A line's figures in cents, by column name.
using Line = QMap<QString, qint64>;

// Copies the figures out of the data set, so the result stays as it is when the register is
// queried again. The map sorts by the text of CATEGORIA, hence keys() says nothing about the order
// of the rows, and two rows with the same text would leave only the later one.
QMap<QString, Line> linesOf(const data::DataSet &rows)
{
    QMap<QString, Line> out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        Line l;
        for (const QString &f : kMovementFigures) l[f] = cents(rows.value(i, rows.fieldByName(f)->index()).toDouble());
        out.insert(rows.value(i, rows.fieldByName("CATEGORIA")->index()).toString(), l);
    }
    return out;
}

// What the synthetic list under "Ativos" says per category: cost, accumulated
// depreciation and net revaluation.
struct Balance {
    // The zeros are needed: a category the synthetic list does not have is looked up as a default
    // Balance, and it must equal a movement line whose balances are all zero.
    qint64 cost = 0, depreciation = 0, revaluation = 0;
    bool operator==(const Balance &) const = default;
};

QString describe(const Balance &b)
{
    return QStringLiteral("cost %1, depreciation %2, revaluation %3").arg(b.cost).arg(b.depreciation).arg(b.revaluation);
}

Choices withFormat(Choices c, Formato f)
{
    c.formato = f;
    return c;
}

// Sets the format together with the dates, so the result is a movement run whatever format the
// given choices had. The choices come by value, and the caller's own stay unchanged and can be
// reused for another period or filter.
Choices period(Choices c, QDate de, QDate ate)
{
    c.formato = Formato::Movimentacao;
    c.movimentoInicial = de;
    c.movimentoFinal = ate;
    return c;
}

} // namespace

// The tests share three registers, built once and found by the keys "movement", "fixture" and
// "demo"; a data row names its register by key because the registers themselves exist only after
// initTestCase. Each test starts from choices of its own and leaves the stored data as they are.
class tst_asset_list_movement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // QtTest calls this before each test function and again before each data row, so the setting
    // is renewed for every run.
    void init() { data::pinBrazilianPortuguese(); }

    void handWorkedLines();
    void footsAndReconciles_data();
    void footsAndReconciles();
    void printedPage();
    void emptyPeriodPrintsZeros();
    void periodChecks_data();
    void periodChecks();
    void workbookInTheUsersLocale();

private:
    QMap<QString, Balance> syntheticBalances(Register &reg, const Choices &c, const QDate &date);

    // Declared before m_registers, so it is destroyed after it: the folder with the databases is
    // removed only when no register in the map is left.
    QTemporaryDir m_dir;
    QMap<QString, std::shared_ptr<Register>> m_registers;
};

void tst_asset_list_movement::initTestCase()
{
    // The C library in the users' locale, as the programs put it: the
    // workbook must still store a decimal point.
    QVERIFY2(std::setlocale(LC_ALL, "pt_BR.UTF-8"), "the pt_BR.UTF-8 locale is missing: run ./setup");

    const QString movement = m_dir.filePath(QStringLiteral("movement"));
    writeFixture(movement, "movement_fixture.sql", {1}).commit();
    m_registers.insert(QStringLiteral("movement"), std::make_shared<Register>(movement));
    const QString fixture = m_dir.filePath(QStringLiteral("fixture"));
    writeAssetFixture(fixture).commit();
    m_registers.insert(QStringLiteral("fixture"), std::make_shared<Register>(fixture));

    // Size and seed are constants, so a failing demo row can be repeated with the same settings.
    // The role password is taken from the environment; an unset variable gives an empty string
    // here.
    demo::DemoOptions o;
    o.out = m_dir.filePath(QStringLiteral("demo"));
    o.assets = 200;
    o.seed = 7;
    o.rolePassword = qEnvironmentVariable("ATRIO_ROLE_PASSWORD");
    o.passwordIterations = 1000;
    demo::generateDemoDatabase(o);
    m_registers.insert(QStringLiteral("demo"), std::make_shared<Register>(o.out));
}

void tst_asset_list_movement::cleanupTestCase()
{
    // The registers go while the temporary folder still exists; the C library then returns to the
    // locale a program starts with.
    m_registers.clear();
    std::setlocale(LC_ALL, "C");
}

// Runs the synthetic list for the same company, ownership and category as c, but with the option
// forced to Ativos and the base date to the given day. The rows are one per asset, so they are
// added up per category to be comparable with movement lines. Revaluation is net of its own
// depreciation: 400 revalued less 4 depreciated gives 396.
QMap<QString, Balance> tst_asset_list_movement::syntheticBalances(Register &reg, const Choices &c, const QDate &date)
{
    Choices s = withFormat(c, Formato::Sintetico);
    s.opcao = Opcao::Ativos;
    s.dataBase = date;
    const data::ClientDataSet &rows = openAssetRows(*reg.data, s);
    QMap<QString, Balance> out;
    const auto value = [&rows](int i, const char *f) { return rows.value(i, rows.fieldByName(f)->index()).toDouble(); };
    QMap<QString, double> cost, depreciation, revaluation;
    for (int i = 0; i < rows.recordCount(); ++i) {
        const QString cat = rows.value(i, rows.fieldByName("CATEGORIA")->index()).toString();
        cost[cat] += value(i, "VALOR_ORIGINAL");
        depreciation[cat] += value(i, "VALOR_DEPRECIACAO_ACUMULADA");
        revaluation[cat] += value(i, "VALOR_REAVALIACAO") - value(i, "VALOR_DEPRECIACAO_REAVA");
    }
    // The sums are turned into cents once, after adding. The three maps get their keys in the same
    // pass of the loop above, so the keys of cost serve for all of them.
    for (const QString &cat : cost.keys())
        out.insert(cat, {cents(cost[cat]), cents(depreciation[cat]), cents(revaluation[cat])});
    return out;
}

// Every figure of the hand-worked register for 2024, and the note of its three faults.
void tst_asset_list_movement::handWorkedLines()
{
    Register &r = *m_registers.value("movement");
    Choices c = allCompaniesChoices(Formato::Movimentacao);
    c.tipo = Tipo::Todos;
    const data::ClientDataSet &rows = openMovementRows(*r.data, period(c, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    // Pairs the values with kMovementFigures by position, so each list must hold twelve values in
    // the order of that constant. Reordering the columns there means reordering every expected
    // line here. The first line foots as 1800 + 800 - 1100 = 1500 for cost, 120 + 39 - 114 = 45
    // for depreciation, and 1500 - 45 + 0 = 1455 for the closing carrying amount.
    const auto line = [](std::initializer_list<double> v) {
        Line l;
        qsizetype k = 0;
        for (double x : v) l[kMovementFigures[k++]] = cents(x);
        return l;
    };
    // cost: opening, additions, disposals, closing; depreciation: opening,
    // the period's, disposals, closing; revaluation; carrying amount
    QMap<QString, Line> expected;
    // 1 and 3 open; 2 and 4 added; 3 and 4 written off; the entry of 3 after
    // its write-off is left out, those of 1 after the period too
    expected["1 - Maquinas"] = line({1800, 800, 1100, 1500, 120, 39, 114, 45, 0, 0, 1680, 1455});
    // 5 revalued twice, 400 - 4 at the opening, 500 - 8 at the closing; 7 added
    // with an entry before its activation; 6 written off before its activation
    expected["2 - Veiculos"] = line({2000, 600, 0, 2600, 0, 32, 0, 32, 396, 492, 2396, 3060});
    expected["3 - Comodato"] = line({70, 0, 0, 70, 0, 0, 0, 0, 0, 0, 70, 70});
    // A category without any amount still gets its line, all zeros.
    expected["4 - Vazia"] = line({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const QMap<QString, Line> lines = linesOf(rows);
    // The categories are compared before the figures because reading a missing key gives zeros:
    // without this check, a missing "4 - Vazia" would pass the loop below.
    QCOMPARE(lines.keys(), expected.keys());
    for (const QString &cat : expected.keys())
        for (const QString &f : kMovementFigures)
            QVERIFY2(lines[cat][f] == expected[cat][f],
                     qPrintable(QStringLiteral("%1, %2: %3, expected %4").arg(cat, f).arg(lines[cat][f]).arg(expected[cat][f])));
    // One count for each fault: the entry of 7 before its activation, which is in the balances;
    // the entry of 3 after its write-off, which is not; and asset 6, written off before its
    // activation and left out altogether.
    QCOMPARE(movementNote(rows),
             QString("Observação: 1 lançamento de depreciação anterior à ativação do bem, somado aos saldos; "
                     "1 lançamento de depreciação posterior à baixa do bem, fora dos saldos; "
                     "1 bem baixado antes da ativação, fora da movimentação."));

    // The ownership and category filters choose the lines.
    c.tipo = Tipo::Proprio;
    // "4 - Vazia" has no amounts, yet it follows the ownership filter like the others: it is
    // listed under own assets and not under those of third parties.
    QCOMPARE(linesOf(openMovementRows(*r.data, period(c, QDate(2024, 1, 1), QDate(2024, 12, 31)))).keys(),
             (QStringList{"1 - Maquinas", "2 - Veiculos", "4 - Vazia"}));
    c.tipo = Tipo::Terceiros;
    QCOMPARE(linesOf(openMovementRows(*r.data, period(c, QDate(2024, 1, 1), QDate(2024, 12, 31)))).keys(),
             QStringList{"3 - Comodato"});
    c.tipo = Tipo::Todos;
    c.categoria = 2;
    // The whole line is compared, not just its name: filtering by category must leave the figures
    // of the line as they were in the full run.
    QCOMPARE(linesOf(openMovementRows(*r.data, period(c, QDate(2024, 1, 1), QDate(2024, 12, 31)))),
             (QMap<QString, Line>{{"2 - Veiculos", expected["2 - Veiculos"]}}));
}

void tst_asset_list_movement::footsAndReconciles_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<Choices>("choices");

    // The company is set after allCompaniesChoices, so it is 0 unless a row passes one; the rows
    // named "company 1" pass 1.
    const auto choices = [](Tipo t, QDate de, QDate ate, int empresa = 0) {
        Choices c = allCompaniesChoices(Formato::Movimentacao);
        c.tipo = t;
        c.empresa = empresa;
        return period(c, de, ate);
    };
    QTest::newRow("hand-worked, 2024") << "movement" << choices(Tipo::Todos, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // Start and end on the same day make a valid period, with its two balances still taken at
    // openingDate and closingDate.
    QTest::newRow("hand-worked, one day") << "movement" << choices(Tipo::Todos, QDate(2024, 6, 15), QDate(2024, 6, 15));
    QTest::newRow("hand-worked, own, 2023 to 2025")
        << "movement" << choices(Tipo::Proprio, QDate(2023, 1, 1), QDate(2025, 12, 31));
    QTest::newRow("fixture, 2024") << "fixture" << choices(Tipo::Todos, QDate(2024, 1, 1), QDate(2024, 12, 31));
    QTest::newRow("fixture, March 2024") << "fixture" << choices(Tipo::Todos, QDate(2024, 3, 1), QDate(2024, 3, 31));
    QTest::newRow("fixture, company 1, own, mid-2023 to April 2024")
        << "fixture" << choices(Tipo::Proprio, QDate(2023, 6, 1), QDate(2024, 4, 30), 1);
    QTest::newRow("demo, 2023") << "demo" << choices(Tipo::Todos, QDate(2023, 1, 1), QDate(2023, 12, 31));
    QTest::newRow("demo, own, 2020 to mid-2024") << "demo" << choices(Tipo::Proprio, QDate(2020, 1, 1), QDate(2024, 6, 30));
    QTest::newRow("demo, company 1, 2025") << "demo" << choices(Tipo::Todos, QDate(2025, 1, 1), QDate(2025, 12, 31), 1);
}

// Each line foots; the totals are the lines' sums; the balances at both ends
// are the synthetic list's under "Ativos" at those dates, per category in the
// rows and in total as both reports print them.
void tst_asset_list_movement::footsAndReconciles()
{
    QFETCH(QString, reg);
    QFETCH(Choices, choices);
    Register &r = *m_registers.value(reg);
    const data::ClientDataSet &rows = openMovementRows(*r.data, choices);
    const QMap<QString, Line> lines = linesOf(rows);
    // With no lines, the loops below would have nothing to check and the test would pass without
    // proving anything.
    QVERIFY(!lines.isEmpty());
    Line sums;
    // Counts the categories with an addition, a disposal or depreciation in the period. Lines of
    // zeros foot trivially, so the hand-worked and demo registers must show at least one that
    // moved; the shared fixture is exempt.
    int moved = 0;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const Line &l = it.value();
        const QString cat = it.key();
        // There is no tolerance: each column is rounded to cents separately, and a difference of a
        // single cent fails.
        QVERIFY2(l["CUSTO_FINAL"] == l["CUSTO_INICIAL"] + l["ADICOES"] - l["BAIXAS_CUSTO"], qPrintable(cat + ": cost"));
        QVERIFY2(l["DEPRECIACAO_FINAL"]
                     == l["DEPRECIACAO_INICIAL"] + l["DEPRECIACAO_PERIODO"] - l["BAIXAS_DEPRECIACAO"],
                 qPrintable(cat + ": depreciation"));
        QVERIFY2(l["LIQUIDO_INICIAL"] == l["CUSTO_INICIAL"] - l["DEPRECIACAO_INICIAL"] + l["REAVALIACAO_INICIAL"],
                 qPrintable(cat + ": opening carrying amount"));
        QVERIFY2(l["LIQUIDO_FINAL"] == l["CUSTO_FINAL"] - l["DEPRECIACAO_FINAL"] + l["REAVALIACAO_FINAL"],
                 qPrintable(cat + ": closing carrying amount"));
        for (const QString &f : kMovementFigures) sums[f] += l[f];
        if (l["ADICOES"] || l["BAIXAS_CUSTO"] || l["DEPRECIACAO_PERIODO"]) ++moved;
    }
    QVERIFY(reg == "fixture" || moved >= 1);
    // The totals are columns of the row set itself, read here from its first row, which exists
    // because lines is not empty.
    for (const QString &f : kMovementFigures)
        QVERIFY2(cents(rows.value(0, rows.fieldByName("TOTAL_" + f)->index()).toDouble()) == sums[f], qPrintable(f));

    // Returns the first difference as a text, empty when both sides agree. A QVERIFY in here would
    // only leave the lambda and not the test, so the caller does the checking.
    const auto ends = [&](const QDate &date, const char *cost, const char *depreciation, const char *revaluation) {
        const QMap<QString, Balance> synthetic = syntheticBalances(r, choices, date);
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            const Balance movement{it.value()[cost], it.value()[depreciation], it.value()[revaluation]};
            const Balance list = synthetic.value(it.key());
            if (!(movement == list))
                return QStringLiteral("%1 at %2: movement %3, synthetic list %4")
                    .arg(it.key(), date.toString(Qt::ISODate), describe(movement), describe(list));
        }
        // The loop above starts from the movement's lines and cannot notice a category that only
        // the synthetic list has; this one looks from the other side.
        for (const QString &cat : synthetic.keys())
            if (!lines.contains(cat)) return QStringLiteral("%1 listed, not in the movement").arg(cat);
        return QString();
    };
    QString error = ends(openingDate(choices), "CUSTO_INICIAL", "DEPRECIACAO_INICIAL", "REAVALIACAO_INICIAL");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = ends(closingDate(choices), "CUSTO_FINAL", "DEPRECIACAO_FINAL", "REAVALIACAO_FINAL");
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // As printed: the movement's total line against the synthetic list's Total Geral.
    const Report &m = r.produce(choices);
    QMap<QString, qint64> printed;
    // The totals are copied out before listTotals produces further reports on the same register.
    // There is no default text here: a total that was not printed becomes the smallest qint64 and
    // fails the comparison below.
    for (const QString &f : kMovementFigures) printed[f] = printedCents(textsOf(m, "ppDBTOTAL_" + f).value(0));
    for (const QString &f : kMovementFigures) QVERIFY2(printed[f] == sums[f], qPrintable("printed total " + f));
    // An empty list prints no totals, so a missing one counts as "0" here, unlike in the movement.
    // Only cost and accumulated depreciation are compared in print; revaluation is compared per
    // category above.
    const auto listTotals = [&](const QDate &date) {
        Choices s = withFormat(choices, Formato::Sintetico);
        s.opcao = Opcao::Ativos;
        s.dataBase = date;
        const Report &list = r.produce(s);
        return std::pair{printedCents(textsOf(list, "ppDBTOTAL_VALOR_ORIGINAL").value(0, "0")),
                         printedCents(textsOf(list, "ppDBCalcVALOR_DEPRECIACAO_ACUMULADATotalGeral").value(0, "0"))};
    };
    QCOMPARE(listTotals(openingDate(choices)), std::pair(printed["CUSTO_INICIAL"], printed["DEPRECIACAO_INICIAL"]));
    QCOMPARE(listTotals(closingDate(choices)), std::pair(printed["CUSTO_FINAL"], printed["DEPRECIACAO_FINAL"]));
}

void tst_asset_list_movement::printedPage()
{
    Register &r = *m_registers.value("movement");
    Choices c = allCompaniesChoices(Formato::Movimentacao);
    c.tipo = Tipo::Todos;
    const Report &page = r.produce(period(c, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    QCOMPARE(page.pageCount(), 1);
    QCOMPARE(page.pageSetup().orientation, QPageLayout::Landscape);
    QCOMPARE(textsOf(page, "ppLbTituloMovimentacao"), QStringList{"Movimentação do Imobilizado"});
    QCOMPARE(textsOf(page, "ppLbPeriodo"), QStringList{"Período:"});
    QCOMPARE(textsOf(page, "ppLbPeriodoMovimentacao"), QStringList{"01/01/2024 a 31/12/2024"});
    QCOMPARE(textsOf(page, "ppLbEmpresaMovimentacao"), QStringList{"<Todas>"});
    QCOMPARE(textsOf(page, "ppLbTipoMovimentacao"), QStringList{"Todos"});
    // Compared in the order of printing, which linesOf cannot show because its map sorts.
    QCOMPARE(textsOf(page, "ppDBCATEGORIA"),
             (QStringList{"1 - Maquinas", "2 - Veiculos", "3 - Comodato", "4 - Vazia"}));
    // as the accountant reads the first line and the total
    QCOMPARE(textsOf(page, "ppDBCUSTO_INICIAL").value(0), QString("1.800,00"));
    QCOMPARE(textsOf(page, "ppDBBAIXAS_DEPRECIACAO").value(0), QString("114,00"));
    // The closing carrying amounts of the four lines: 1.455 + 3.060 + 70 + 0 = 4.585.
    QCOMPARE(textsOf(page, "ppDBTOTAL_LIQUIDO_FINAL"), QStringList{"4.585,00"});
    QVERIFY(textsOf(page, "ppLbObservacao").value(0).startsWith("Observação: 1 lançamento"));
    // Every printed line foots as printed.
    for (int i = 0; i < 4; ++i) {
        // Finds line i by position in each column. This holds because a zero prints as "0,00" and
        // not as nothing; a blank left out would shift the later lines of that column.
        const auto v = [&](const char *f) { return printedCents(textsOf(page, QString("ppDB") + f).value(i)); };
        QCOMPARE(v("CUSTO_FINAL"), v("CUSTO_INICIAL") + v("ADICOES") - v("BAIXAS_CUSTO"));
        QCOMPARE(v("DEPRECIACAO_FINAL"), v("DEPRECIACAO_INICIAL") + v("DEPRECIACAO_PERIODO") - v("BAIXAS_DEPRECIACAO"));
    }

    // Data that keep the rules print no note.
    const Report &clean = m_registers.value("fixture")->produce(period(c, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    // Joining the texts accepts both a label that is absent and one that is present but empty.
    QCOMPARE(textsOf(clean, "ppLbObservacao").join(QString()), QString());
}

void tst_asset_list_movement::emptyPeriodPrintsZeros()
{
    Register &r = *m_registers.value("movement");
    // The ownership is left as allCompaniesChoices gives it, so the lines are those of the own
    // assets in handWorkedLines, without "3 - Comodato". The categories depend on the filters, not
    // on whether anything happened in the period.
    Choices c = allCompaniesChoices(Formato::Movimentacao);
    const Report &page = r.produce(period(c, QDate(1990, 1, 1), QDate(1990, 12, 31)));
    QCOMPARE(page.pageCount(), 1);
    QCOMPARE(textsOf(page, "ppDBCATEGORIA"), (QStringList{"1 - Maquinas", "2 - Veiculos", "4 - Vazia"}));
    for (const QString &f : kMovementFigures) {
        QCOMPARE(textsOf(page, "ppDB" + f), (QStringList{"0,00", "0,00", "0,00"}));
        QCOMPARE(textsOf(page, "ppDBTOTAL_" + f), QStringList{"0,00"});
    }
}

void tst_asset_list_movement::periodChecks_data()
{
    QTest::addColumn<QDate>("de");
    QTest::addColumn<QDate>("ate");
    QTest::addColumn<QString>("error");
    QTest::newRow("a year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << "";
    QTest::newRow("one day") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << "";
    // QDate takes year, month, day: this is 2 January of year 1, the earliest start accepted. One
    // day earlier, in the row "no opening day", is refused.
    QTest::newRow("the widest") << QDate(1, 1, 2) << QDate(9999, 12, 31) << "";
    QTest::newRow("end before start") << QDate(2024, 12, 31) << QDate(2024, 1, 1)
                                      << "Período inválido: a data final (01/01/2024) é anterior à inicial (31/12/2024).";
    QTest::newRow("no opening day") << QDate(1, 1, 1) << QDate(2024, 1, 1)
                                    << "Período inválido: as datas devem estar entre 02/01/0001 e 31/12/9999.";
    QTest::newRow("after 9999") << QDate(2024, 1, 1) << QDate(10000, 1, 1)
                                << "Período inválido: as datas devem estar entre 02/01/0001 e 31/12/9999.";
    // A default QDate is null and stands for a date left out. Either missing date gives the same
    // message, which asks for the whole period.
    QTest::newRow("no start") << QDate() << QDate(2024, 1, 1) << "Informe o período da movimentação (de … até).";
    QTest::newRow("no end") << QDate(2024, 1, 1) << QDate() << "Informe o período da movimentação (de … até).";
}

void tst_asset_list_movement::periodChecks()
{
    QFETCH(QDate, de);
    QFETCH(QDate, ate);
    QFETCH(QString, error);
    // Only the two dates are set: the check needs no register and no other choice.
    Choices c;
    c.movimentoInicial = de;
    c.movimentoFinal = ate;
    QCOMPARE(movementPeriodError(c), error);
}

// Written with the C library in pt_BR, in the lists' form: one table (a
// heading row, a row per category) that a spreadsheet can sort and filter,
// the totals of the visible rows under it carrying their values, the note,
// and the choices on their own sheet and in the printed header.
void tst_asset_list_movement::workbookInTheUsersLocale()
{
    // Makes sure the locale from initTestCase is still in force; with a decimal point the test
    // would pass without showing anything about the comma.
    QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), QString(","));
    Register &r = *m_registers.value("movement");
    Choices c = allCompaniesChoices(Formato::Movimentacao);
    c.tipo = Tipo::Todos;
    c = period(c, QDate(2024, 1, 1), QDate(2024, 12, 31));
    const data::ClientDataSet &rows = openMovementRows(*r.data, c);
    const QString path = m_dir.filePath("movimentacao.xlsx");
    writeAssetListXlsx(path, *r.lib.DBXConnection, rows, c);
    const XlsxBook book = readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.titles(), QStringList({"Movimentação", "Escolhas"}));
    const XlsxSheet &s = book.sheets[0];
    const QMap<QString, Line> lines = linesOf(rows);
    // Row 1 is the heading, so n categories end at row 1 + n and the total stands at 3 + n, apart
    // from the table. With four categories the data end at row 5, the total is in row 7 and the
    // note in row 9; the filter stops at row 5, so sorting cannot move the total.
    const QString last = QString::number(1 + lines.size()), total = QString::number(3 + lines.size());
    QCOMPARE(s.text("A1"), QString("Categoria"));
    QCOMPARE(s.text("B1"), QString("Custo - Saldo inicial"));
    QCOMPARE(s.text("G1"), QString("Depreciação acumulada - Depreciação do período"));
    QCOMPARE(s.text("M1"), QString("Valor líquido contábil - Final"));
    QCOMPARE(s.freeze, QString("A2"));
    QCOMPARE(s.filter, "A1:M" + last);
    QCOMPARE(s.text("A2"), QString("1 - Maquinas"));
    QCOMPARE(s.value("B2").toDouble(), 1800.0);
    QCOMPARE(s.value("H2").toDouble(), 114.0);
    QCOMPARE(s.format("B2"), QString("\"R$ \"#,##0.00"));
    QCOMPARE(s.text("A" + total), QString("Total"));
    for (int k = 0; k < kMovementFigures.size(); ++k) {
        // Twelve figures run from B to M, so one letter is enough.
        const QString col(QChar(u'B' + k));
        // For the first figure this is =SUBTOTAL(109,B2:B5). Function 109 adds the visible rows
        // only, so the total follows the filter.
        QCOMPARE(s.text(col + total), QStringLiteral("=SUBTOTAL(109,%1%2:%1%3)").arg(col, "2", last));
        qint64 sum = 0;
        for (const Line &l : lines) sum += l[kMovementFigures[k]];
        // The value stored beside the formula must be right too, for a reader that does not
        // recalculate. Nothing is filtered in a new workbook, so it equals the sum of all lines.
        QCOMPARE(cents(s.cached(col + total).toDouble()), sum);
    }
    QVERIFY(s.text("A" + QString::number(3 + lines.size() + 2)).startsWith("Observação: "));
    QVERIFY2(s.header.value(0).contains("Movimentação do Imobilizado"), qPrintable(s.header.join('|')));
    QVERIFY2(s.header.value(1).contains("Período: 01/01/2024 a 31/12/2024"), qPrintable(s.header.join('|')));

    const XlsxSheet &e = book.sheets[1];
    QCOMPARE(e.text("A1"), QString("Movimentação do Imobilizado"));
    QCOMPARE(e.text("A5"), QString("Período:"));
    QCOMPARE(e.text("B5"), QString("01/01/2024 a 31/12/2024"));
}

QTEST_MAIN(tst_asset_list_movement)
#include "tst_asset_list_movement.moc"
