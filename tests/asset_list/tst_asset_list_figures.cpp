// One register, one set of figures: for the same choices both layouts print
// the same number of assets and the same grand totals of acquisition value,
// accumulated depreciation and residual value, whatever "Imprimir Agregados"
// says; the workbooks' totals and the CSV's sums are the same; and every
// asset's analytic block shows the values of its synthetic line. Run on the
// hand-worked register (a revalued asset, one without brand, two exit
// invoices of one asset, aggregated items listed on their own, an
// aggregation after a base date) and on a demo register of 400 assets. The
// workbooks are written with the C library in the users' locale.
#include "tests/support/asset_fixture.h"
#include "tests/support/csv_tools.h"
#include "tests/support/xlsx_tools.h"
#include "cli/csv_export.h"
#include "data/client_dataset.h"
#include "data/format_settings.h"
#include "demo/demo_generator.h"
#include "reporting/report.h"
#include "reports/asset_list/asset_list_data.h"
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
using reporting::TextItem;

Q_DECLARE_METATYPE(asset_list::Choices)

namespace {

// A printed or stored amount in cents.
qint64 cents(double v)
{
    return qRound64(v * 100.0);
}

// A printed amount ("-1.234,56") in cents; a count prints plain.
qint64 printedCents(const QString &text)
{
    QString t = text;
    t.remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? cents(v) : std::numeric_limits<qint64>::min();
}

// What the accountant compares between two outputs.
struct Figures {
    qint64 assets = 0;
    qint64 original = 0;
    qint64 depreciation = 0;
    qint64 residual = 0;

    bool operator==(const Figures &) const = default;
};

QString describe(const Figures &f)
{
    return QStringLiteral("%1 assets, original %2, depreciation %3, residual %4")
        .arg(f.assets)
        .arg(f.original)
        .arg(f.depreciation)
        .arg(f.residual);
}

QStringList textsOf(const Report &r, const QString &name)
{
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i) out += r.page(i).textsOf(name);
    return out;
}

// The grand totals a layout printed (none for an empty list).
Figures printedFigures(const Report &r, Formato f)
{
    const bool analitico = f == Formato::Analitico;
    const auto total = [&r](const char *name) { return printedCents(textsOf(r, QString::fromLatin1(name)).value(0, "0")); };
    if (analitico)
        return {textsOf(r, "ppDBCalcQuantidadeTotalGeral").value(0, "0").toLongLong(),
                total("ppDBCalcValorOriginalTotalGeral"), total("ppDBCalcAcumuladaTotalGeral"),
                total("ppDBCalcResidualTotalGeral")};
    return {textsOf(r, "ppDBCODIGO_BEM").size(), total("ppDBTOTAL_VALOR_ORIGINAL"),
            total("ppDBCalcVALOR_DEPRECIACAO_ACUMULADATotalGeral"), total("ppDBCalcVALOR_RESIDUALTotalGeral")};
}

// The grand totals of a layout's workbook: the stored values of its "Total"
// row (the visible rows, all of them here), under the headings of those columns.
Figures workbookFigures(const QString &path, QString *error)
{
    const XlsxBook book = readXlsx(path);
    if (!book.error.isEmpty() || book.sheets.isEmpty()) {
        *error = book.error.isEmpty() ? QStringLiteral("no sheet") : book.error;
        return {};
    }
    const XlsxSheet &s = book.sheets[0];
    QMap<QString, QString> columnOf;  // heading -> column letters
    for (int c = 0; c < 52; ++c) {
        const QString letters = (c < 26 ? QString() : QString(QChar(u'A' + c / 26 - 1))) + QChar(u'A' + c % 26);
        columnOf[s.text(letters + "1")] = letters;
    }
    int totalRow = 0;
    for (int row = 2; row <= s.maxRow && !totalRow; ++row)
        if (s.text("A" + QString::number(row)) == "Total") totalRow = row;
    if (!totalRow) return {};  // an empty list
    const auto total = [&](const char *heading) {
        return s.cached(columnOf.value(QString::fromUtf8(heading)) + QString::number(totalRow)).toDouble();
    };
    const bool analitico = columnOf.contains("Acumulada");
    return {qint64(total("Bem")), cents(total("Valor Original")), cents(total(analitico ? "Acumulada" : "Vlr. Depreciação")),
            cents(total("Valor Residual"))};
}

// The sums of a CSV of the rows, each asset once (an analytic asset's further
// rows repeat its figures with another exit invoice).
Figures csvFigures(const QString &path)
{
    Figures out;
    double o = 0, d = 0, r = 0;
    QSet<QString> seen;
    for (const QMap<QString, QString> &rec : readCsv(path)) {
        if (seen.contains(rec["ID_BEM"])) continue;
        seen.insert(rec["ID_BEM"]);
        ++out.assets;
        o += rec["VALOR_ORIGINAL"].toDouble();
        d += rec["VALOR_DEPRECIACAO_ACUMULADA"].toDouble();
        r += rec["VALOR_RESIDUAL"].toDouble();
    }
    out.original = cents(o);
    out.depreciation = cents(d);
    out.residual = cents(r);
    return out;
}

} // namespace

class tst_asset_list_figures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { data::pinBrazilianPortuguese(); }

    void everyOutputTellsTheSameFigures_data();
    void everyOutputTellsTheSameFigures();
    void analyticBlockIsTheSyntheticLine_data();
    void analyticBlockIsTheSyntheticLine();

private:

    QTemporaryDir m_dir;
    QMap<QString, std::shared_ptr<Register>> m_registers;
};

void tst_asset_list_figures::initTestCase()
{
    // The C library in the users' locale, as the programs put it: a decimal
    // comma there must never reach a file.
    QVERIFY2(std::setlocale(LC_ALL, "pt_BR.UTF-8"), "the pt_BR.UTF-8 locale is missing: run ./setup");
    QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), QString(","));

    const QString fixture = m_dir.filePath(QStringLiteral("fixture"));
    writeAssetFixture(fixture).commit();
    m_registers.insert(QStringLiteral("fixture"), std::make_shared<Register>(fixture));

    demo::DemoOptions o;
    o.out = m_dir.filePath(QStringLiteral("demo"));
    o.assets = 400;
    o.seed = 7;
    o.rolePassword = qEnvironmentVariable("ATRIO_ROLE_PASSWORD");
    o.passwordIterations = 1000;
    demo::generateDemoDatabase(o);
    m_registers.insert(QStringLiteral("demo"), std::make_shared<Register>(o.out));
}

void tst_asset_list_figures::cleanupTestCase()
{
    m_registers.clear();
    std::setlocale(LC_ALL, "C");
}

void tst_asset_list_figures::everyOutputTellsTheSameFigures_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<Choices>("choices");

    const auto choices = [](Opcao o, Tipo t) {
        Choices c = allCompaniesChoices(Formato::Sintetico);
        c.opcao = o;
        c.tipo = t;
        return c;
    };
    Choices c = choices(Opcao::Todos, Tipo::Todos);
    QTest::newRow("fixture, every asset") << "fixture" << c;
    QTest::newRow("fixture, own assets") << "fixture" << choices(Opcao::Todos, Tipo::Proprio);
    // 108 is in service at the base date, aggregated to 106 only after it
    c = choices(Opcao::Ativos, Tipo::Todos);
    c.dataBase = QDate(2024, 4, 30);
    QTest::newRow("fixture, in service at a base date") << "fixture" << c;
    c = choices(Opcao::Adquiridos, Tipo::Todos);
    c.aquisicaoInicial = QDate(2019, 1, 1);
    c.aquisicaoFinal = QDate(2023, 12, 31);
    QTest::newRow("fixture, acquired in a period") << "fixture" << c;
    // 103 was written off without a type
    c = choices(Opcao::Baixados, Tipo::Todos);
    c.baixaInicial = QDate(2024, 1, 1);
    c.baixaFinal = QDate(2024, 12, 31);
    QTest::newRow("fixture, written off, every type") << "fixture" << c;

    QTest::newRow("demo, every asset") << "demo" << choices(Opcao::Todos, Tipo::Todos);
    QTest::newRow("demo, own assets") << "demo" << choices(Opcao::Todos, Tipo::Proprio);
    c = choices(Opcao::Ativos, Tipo::Todos);
    c.dataBase = QDate(2023, 6, 30);
    QTest::newRow("demo, in service at a base date") << "demo" << c;
    c = choices(Opcao::Baixados, Tipo::Todos);
    c.baixaInicial = QDate(1990, 1, 1);
    c.baixaFinal = QDate(2100, 12, 31);
    QTest::newRow("demo, written off, every type") << "demo" << c;
}

void tst_asset_list_figures::everyOutputTellsTheSameFigures()
{
    QFETCH(QString, reg);
    QFETCH(Choices, choices);
    Register &r = *m_registers.value(reg);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',');

    QMap<QString, Figures> figures;
    for (const Formato f : {Formato::Analitico, Formato::Sintetico}) {
        const QString layout = f == Formato::Analitico ? QStringLiteral("analytic") : QStringLiteral("synthetic");
        for (const bool agregados : {false, true}) {
            Choices c = choices;
            c.formato = f;
            c.imprimirAgregado = agregados;
            figures.insert(layout + (agregados ? " page with aggregates" : " page"), printedFigures(r.produce(c), f));
        }
        // the rows of the last run are still open
        Choices c = choices;
        c.formato = f;
        const data::ClientDataSet &rows = openAssetRows(*r.data, c);
        const QString xlsx = m_dir.filePath(tag + '-' + layout + ".xlsx");
        writeAssetListXlsx(xlsx, *r.lib.DBXConnection, rows, c);
        QString error;
        figures.insert(layout + " workbook", workbookFigures(xlsx, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString csv = m_dir.filePath(tag + '-' + layout + ".csv");
        cli::writeCsv(const_cast<data::ClientDataSet &>(rows), csv);
        figures.insert(layout + " CSV", csvFigures(csv));
    }
    const Figures expected = figures.value("synthetic page");
    QVERIFY(reg != "demo" || expected.assets >= 10);
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        QVERIFY2(it.value() == expected,
                 qPrintable(QStringLiteral("%1: %2; synthetic page: %3").arg(it.key(), describe(it.value()), describe(expected))));
}

void tst_asset_list_figures::analyticBlockIsTheSyntheticLine_data()
{
    QTest::addColumn<QString>("reg");
    QTest::newRow("fixture") << "fixture";
    QTest::newRow("demo") << "demo";
}

// Each asset's figures in both statements' rows, column by column; then each
// block as printed against its synthetic line as printed (a rate prints
// "10,00" in the block and "10,00 %" in the line, the remaining life with a
// format of its own in the block).
void tst_asset_list_figures::analyticBlockIsTheSyntheticLine()
{
    QFETCH(QString, reg);
    Register &r = *m_registers.value(reg);
    Choices c = allCompaniesChoices(Formato::Sintetico);
    c.tipo = Tipo::Todos;
    const QStringList fields = {"VALOR_ORIGINAL", "VALOR_MERCADO", "VALOR_BASE_DEPRECIACAO", "VIDA_UTIL", "TAXA_DEPRECIACAO",
                                "VALOR_DEPRECIACAO_ACUMULADA", "VALOR_REAVALIACAO", "VALOR_BASE_REAVALIACAO",
                                "VALOR_DEPRECIACAO_REAVA", "VALOR_RESIDUAL", "TEMPO_RESIDUAL", "TAXA_DEPRECIACAO_NORMAL",
                                "TAXA_ANUAL_REAVALIACAO", "DATA_AQUISICAO", "DATA_ATIVACAO", "DATA_BAIXA"};

    QMap<double, QList<QVariant>> syntheticRows;
    {
        const data::ClientDataSet &rows = openAssetRows(*r.data, c);
        for (int i = 0; i < rows.recordCount(); ++i) {
            QList<QVariant> values;
            for (const QString &f : fields) values << rows.value(i, rows.fieldByName(f)->index());
            syntheticRows.insert(rows.value(i, rows.fieldByName("ID_BEM")->index()).toDouble(), values);
        }
    }
    c.formato = Formato::Analitico;
    {
        const data::ClientDataSet &rows = openAssetRows(*r.data, c);
        QSet<double> seen;
        for (int i = 0; i < rows.recordCount(); ++i) {
            const double id = rows.value(i, rows.fieldByName("ID_BEM")->index()).toDouble();
            QVERIFY2(syntheticRows.contains(id), qPrintable(QStringLiteral("asset %1 has no synthetic row").arg(id)));
            seen.insert(id);
            for (qsizetype k = 0; k < fields.size(); ++k)
                QVERIFY2(rows.value(i, rows.fieldByName(fields[k])->index()) == syntheticRows.value(id)[k],
                         qPrintable(QStringLiteral("asset %1, %2").arg(id).arg(fields[k])));
        }
        QCOMPARE(seen.size(), syntheticRows.size());
    }

    // As printed: by the text "code - description", left out where it is cut
    // or names two assets.
    const auto figure = [](QString text) { return printedCents(text.remove(QStringLiteral(" %"))); };
    // what both print: the block has no revaluation amount, the line no useful life
    QStringList printed;
    for (const QString &f : fields)
        if (!f.startsWith("DATA_") && f != "VALOR_REAVALIACAO" && f != "VIDA_UTIL") printed << f;
    QMap<QString, QMap<QString, qint64>> lines;
    QSet<QString> ambiguous;
    c.formato = Formato::Sintetico;
    const Report &s = r.produce(c);
    for (int i = 0; i < s.pageCount(); ++i) {
        const QList<TextItem> items = s.page(i).textItems();
        for (const TextItem &code : items) {
            if (code.name != "ppDBCODIGO_BEM") continue;
            QMap<QString, qint64> line;
            QString bem;
            for (const TextItem &t : items) {
                if (std::abs(t.rect.top() - code.rect.top()) > 0.01) continue;
                if (t.name == "ppDBBEM") bem = code.text + " - " + t.text;
                for (const QString &f : printed)
                    if (t.name == "ppDB" + f) line[f] = figure(t.text);
            }
            if (lines.contains(bem)) ambiguous.insert(bem);
            lines.insert(bem, line);
        }
    }
    c.formato = Formato::Analitico;
    const Report &a = r.produce(c);
    int compared = 0, revalued = 0;
    for (int i = 0; i < a.pageCount(); ++i) {
        const QList<TextItem> items = a.page(i).textItems();
        for (qsizetype k = 0; k < items.size(); ++k) {
            const QString bem = items[k].text;
            if (items[k].name != "ppDBBEM" || ambiguous.contains(bem) || bem.endsWith(QChar(0x2026))) continue;
            if (!lines.contains(bem)) continue;  // a description cut in the line only
            const QMap<QString, qint64> line = lines.value(bem);
            QMap<QString, qint64> block;
            for (qsizetype j = k + 1; j < items.size() && items[j].name != "ppDBBEM"; ++j)
                for (const QString &f : printed)
                    if (items[j].name == "ppDB" + f && !block.contains(f)) block[f] = figure(items[j].text);
            constexpr qint64 none = -1;  // an empty value prints nothing
            for (const QString &f : printed)
                QVERIFY2(block.value(f, none) == line.value(f, none),
                         qPrintable(QStringLiteral("%1, %2: block %3, line %4")
                                        .arg(bem, f)
                                        .arg(block.value(f, none))
                                        .arg(line.value(f, none))));
            ++compared;
            if (line.value("VALOR_BASE_REAVALIACAO") != 0) ++revalued;
        }
    }
    QVERIFY(compared >= 0.8 * syntheticRows.size());
    QVERIFY(revalued >= 1);
}

QTEST_MAIN(tst_asset_list_figures)
#include "tst_asset_list_figures.moc"
