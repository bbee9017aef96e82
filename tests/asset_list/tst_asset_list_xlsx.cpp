// The asset list as a workbook, on the hand-worked register of
// tests/asset_list/fixture.sql, read back with openpyxl: header lines, typed
// cells, category and grand totals as formulas whose stored values are the
// printed totals, frozen headings, filter, the aggregated items' sheet, and
// the all-or-nothing rule of every output.
#include "asset_fixture.h"
#include "tests/support/xlsx_tools.h"
#include "data/client_dataset.h"
#include "data/format_settings.h"
#include "reporting/report.h"
#include "reporting/report_error.h"
#include "reports/asset_list/asset_list_data.h"
#include "reports/asset_list/asset_list_reports.h"
#include "reports/asset_list/asset_list_xlsx.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace asset_list;

namespace {

Choices choices(Formato f)
{
    return allCompaniesChoices(f);
}

// The texts an element drew on every page, in order.
QStringList textsOf(const reporting::Report &r, const QString &name)
{
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i) out += r.page(i).textsOf(name);
    return out;
}

QString cellName(const QString &column, int row)
{
    return column + QString::number(row);
}

// The rows whose first cell reads `label` ("Subtotal", "Total Geral").
QList<int> rowsLabelled(const XlsxSheet &s, const QString &label)
{
    QList<int> rows;
    for (int r = 1; r <= s.maxRow; ++r)
        if (s.text(cellName("A", r)) == label) rows << r;
    return rows;
}

// Stored values of a column in the given rows, as the printed report writes money.
QStringList moneyTexts(const XlsxSheet &s, const QString &column, const QList<int> &rows)
{
    QStringList out;
    for (int r : rows) out << data::formatFixed(s.cached(cellName(column, r)).toDouble(), 2, true);
    return out;
}

} // namespace

class tst_asset_list_xlsx : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { data::pinBrazilianPortuguese(); }

    void syntheticHeaderAndCells();
    void syntheticTotalsAreThePrintedOnes_data();
    void syntheticTotalsAreThePrintedOnes();
    void aggregatesSheet();
    void analyticCountsEachAssetOnce();
    void emptyResult();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void replacesAnExistingFile();

private:
    // Opens the statement of the choices and writes its rows to a workbook; returns it read back.
    XlsxBook write(const Choices &c, const QString &name = QStringLiteral("out.xlsx"));
    data::ClientDataSet &open(const Choices &c);

    QTemporaryDir m_dir;
    TGlobal_Library *m_lib = nullptr;
    AssetListData *m_data = nullptr;
    AssetListReports *m_reports = nullptr;
    Choices m_choices;
};

void tst_asset_list_xlsx::initTestCase()
{
    data::pinBrazilianPortuguese();
    const QString db = m_dir.filePath(QStringLiteral("db"));
    writeAssetFixture(db).commit();
    m_lib = new TGlobal_Library;
    session::applyConnectionText(*m_lib->DBXConnection,
                                 {QStringLiteral("sqlite:") + db, QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("1")});
    m_lib->DBXConnection->open();
    m_data = new AssetListData(m_lib->DBXConnection);
    m_data->saveStatementTexts();
    m_reports = new AssetListReports(m_lib->DBXConnection, m_data, [this] { return m_choices; });
}

void tst_asset_list_xlsx::cleanupTestCase()
{
    delete m_reports;
    delete m_data;
    delete m_lib;
}

data::ClientDataSet &tst_asset_list_xlsx::open(const Choices &c)
{
    m_choices = c;
    return openAssetRows(*m_data, c);
}

XlsxBook tst_asset_list_xlsx::write(const Choices &c, const QString &name)
{
    const QString path = m_dir.filePath(name);
    writeAssetListXlsx(path, *m_lib->DBXConnection, open(c), c);
    return readXlsx(path);
}

void tst_asset_list_xlsx::syntheticHeaderAndCells()
{
    const XlsxBook book = write(choices(Formato::Sintetico));
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.titles(), QStringList{"Sintético"});
    const XlsxSheet &s = book.sheets[0];
    const QStringList lines = {"Relação de Bens - Sintético", "Empresa: <Todas>", "Objeto Custo: Todos", "Opção: Todos",
                               "Categoria: Todas", "Tipo: Próprio", "Imprimir Agregados: Não", "Usuário: DEMO"};
    for (int i = 0; i < lines.size(); ++i) QCOMPARE(s.text(cellName("A", i + 1)), lines[i]);
    QVERIFY2(s.text("A9").startsWith("Emissão: " + QDate::currentDate().toString("dd/MM/yyyy")), qPrintable(s.text("A9")));
    QCOMPARE(s.text("A10"), QString("Bem"));
    QCOMPARE(s.text("F10"), QString("Valor Original"));
    QCOMPARE(s.text("Q10"), QString("Depreciação Reavaliação Anual"));
    QVERIFY(s.cell("R10").isEmpty());
    QCOMPARE(s.freeze, QString("A11"));

    // Category 10 comes first (categories sort as text), with its one asset.
    QCOMPARE(s.text("A11"), QString("Categoria: 10 - Veiculos"));
    const struct {
        const char *cell, *type;
        QVariant value;
        const char *format;
    } cells[] = {
        {"A12", "n", 201, "General"},
        {"B12", "s", "Caminhao", "General"},
        {"C12", "d", "2021-01-01T00:00:00", "dd/mm/yyyy"},
        {"D12", "d", "2021-01-01T00:00:00", "dd/mm/yyyy"},
        {"F12", "n", 90000, "#,##0.00"},
        {"G12", "n", 0.2, "0.00%"},
        {"N12", "n", 90000, "#,##0.00"},
        {"O12", "n", 5, "General"},
        {"P12", "n", 0, "0.00%"},
    };
    for (const auto &c : cells) {
        QCOMPARE(s.type(c.cell), QString(c.type));
        QCOMPARE(s.value(c.cell).toVariant().toString(), c.value.toString());
        QCOMPARE(s.format(c.cell), QString(c.format));
    }
    QVERIFY2(s.cell("E12").isEmpty(), "no write-off: an empty cell");
    QCOMPARE(s.text("A13"), QString("Subtotal"));
    QCOMPARE(s.type("F13"), QString("f"));
    QCOMPARE(s.text("F13"), QString("=SUM(F12:F12)"));
    QCOMPARE(s.text("A14"), QString("Categoria: 2 - Moveis"));
    // The filter covers the headings and every category, not the grand total.
    const QList<int> total = rowsLabelled(s, "Total Geral");
    QCOMPARE(total.size(), 1);
    QCOMPARE(s.filter, QStringLiteral("A10:Q%1").arg(total[0] - 1));
    // Columns fit their widest text.
    QVERIFY(s.widths.value("B").toDouble() >= QString("Caminhao").size());
    QVERIFY(s.widths.value("F").toDouble() >= QString("Valor Original").size());
}

void tst_asset_list_xlsx::syntheticTotalsAreThePrintedOnes_data()
{
    QTest::addColumn<bool>("agregados");
    QTest::addColumn<QString>("movablesOriginal");
    QTest::newRow("unticked") << false << "=SUM(F15:F22)";
    // The items aggregated to 106 (70 + 30) are rows of their own: no figure
    // is typed into the formula.
    QTest::newRow("ticked") << true << "=SUM(F15:F22)";
}

void tst_asset_list_xlsx::syntheticTotalsAreThePrintedOnes()
{
    QFETCH(bool, agregados);
    QFETCH(QString, movablesOriginal);
    Choices c = choices(Formato::Sintetico);
    c.imprimirAgregado = agregados;
    const XlsxBook book = write(c);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const XlsxSheet &s = book.sheets[0];
    reporting::Report &r = *m_reports->RB_Sintetico;
    r.resetPages();
    r.produceAll();

    const QList<int> subtotals = rowsLabelled(s, "Subtotal");
    const QList<int> total = rowsLabelled(s, "Total Geral");
    QCOMPARE(subtotals, QList<int>({13, 23}));
    QCOMPARE(s.text("F23"), movablesOriginal);
    QCOMPARE(s.text(cellName("F", total[0])), QString("=F13+F23"));
    QCOMPARE(moneyTexts(s, "F", subtotals), textsOf(r, "ppDBSUBTOTAL_VALOR_ORIGINAL"));
    QCOMPARE(moneyTexts(s, "F", total), textsOf(r, "ppDBTOTAL_VALOR_ORIGINAL"));
    const QList<QPair<QString, QString>> sums = {
        {"H", "VALOR_MERCADO"},          {"I", "VALOR_BASE_DEPRECIACAO"}, {"J", "VALOR_DEPRECIACAO_ACUMULADA"},
        {"K", "VALOR_REAVALIACAO"},      {"L", "VALOR_BASE_REAVALIACAO"}, {"M", "VALOR_DEPRECIACAO_REAVA"},
        {"N", "VALOR_RESIDUAL"},
    };
    for (const auto &[column, field] : sums) {
        for (int row : subtotals) {
            QVERIFY2(s.text(cellName(column, row)).startsWith("=SUM(" + column), qPrintable(s.text(cellName(column, row))));
            QCOMPARE(s.format(cellName(column, row)), QString("#,##0.00"));
        }
        QCOMPARE(moneyTexts(s, column, subtotals), textsOf(r, "ppDBCalc" + field + "Subtotal"));
        QCOMPARE(moneyTexts(s, column, total), textsOf(r, "ppDBCalc" + field + "TotalGeral"));
    }
    // No totals of dates, rates or remaining life.
    for (const QString column : {"C", "D", "E", "G", "O", "P", "Q"})
        for (int row : subtotals + total) QVERIFY(s.cell(cellName(column, row)).isEmpty());
    QCOMPARE(book.titles().contains("Agregados"), agregados);
}

void tst_asset_list_xlsx::aggregatesSheet()
{
    Choices c = choices(Formato::Sintetico);
    c.imprimirAgregado = true;
    const XlsxBook book = write(c);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.titles(), QStringList({"Sintético", "Agregados"}));
    const XlsxSheet &a = book.sheets[1];
    QCOMPARE(a.freeze, QString("A2"));
    QCOMPARE(a.filter, QString("A1:F3"));
    const QStringList headings = {"Bem", "Código", "Descrição", "Data Aquisição", "Data Ativação", "Valor Original"};
    const QStringList columns = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < columns.size(); ++i) QCOMPARE(a.text(columns[i] + "1"), headings[i]);
    // Items 107 and 108 of asset 106, with the dates of their aggregation.
    const QList<QVariantList> rows = {
        {106, 107, "Pneu", "2023-04-01T00:00:00", "2023-06-01T00:00:00", 70},
        {106, 108, "Arado", "2024-03-01T00:00:00", "2024-05-01T00:00:00", 30},
    };
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(a.value(cellName(columns[i], r + 2)).toVariant().toString(), rows[r][i].toString());
    QCOMPARE(a.type("D2"), QString("d"));
    QCOMPARE(a.format("F2"), QString("#,##0.00"));
    QCOMPARE(a.maxRow, 3);
}

void tst_asset_list_xlsx::analyticCountsEachAssetOnce()
{
    Choices c = choices(Formato::Analitico);
    c.tipo = Tipo::Todos;
    const XlsxBook book = write(c);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.titles(), QStringList{"Analítico"});
    const XlsxSheet &s = book.sheets[0];
    QCOMPARE(s.text("A1"), QString("Relação de Bens - Analítico"));
    QCOMPARE(s.text("A6"), QString("Tipo: Todos"));
    QCOMPARE(s.text("A9"), QString("Empresa"));
    QCOMPARE(s.text("B9"), QString("Bem"));
    QCOMPARE(s.freeze, QString("A10"));

    // Category 10 has the asset without brand; category 2 has nine rows for
    // eight assets (102 with two exit invoices): one sheet row each.
    QCOMPARE(s.text("B11"), QString("201 - Caminhao"));
    QStringList assets;
    for (int r = 14; s.text(cellName("A", r)) != "Subtotal"; ++r) assets << s.text(cellName("B", r));
    QCOMPARE(assets, QStringList({"101 - Mesa", "102 - Cadeira", "103 - Armario", "104 - Notebook", "105 - Galpao",
                                  "106 - Trator", "107 - Pneu", "108 - Arado"}));
    QCOMPARE(s.text("A11"), QString("00001"));
    QCOMPARE(s.type("A11"), QString("s"));
    // The exit invoice's value, formatted by the statement, is a number here.
    QCOMPARE(s.type("AC16"), QString("n"));
    QCOMPARE(s.value("AC16").toDouble(), 0.5);

    const QList<int> subtotals = rowsLabelled(s, "Subtotal");
    const QList<int> total = rowsLabelled(s, "Total Geral");
    QCOMPARE(subtotals.size(), 4);
    QCOMPARE(s.text("B22"), QString("=COUNTA(B14:B21)"));
    QCOMPARE(s.format("B22"), QString("\"Quantidade: \"0"));
    QList<int> counts;
    for (int row : subtotals + total) counts << s.cached(cellName("B", row)).toInt();
    QCOMPARE(counts, QList<int>({1, 8, 1, 1, 11}));
    QCOMPARE(moneyTexts(s, "N", subtotals + total),
             QStringList({"90.000,00", "5.300,00", "500,00", "200,00", "96.000,00"}));
    // Every stored subtotal is the sum of the cells its formula names, and the
    // grand total the sum of the subtotals.
    for (const QString column : {"N", "R", "W"}) {
        double grand = 0;
        int from = 11;
        for (int row : subtotals) {
            double sum = 0;
            for (int r = from; r < row; ++r) sum += s.value(cellName(column, r)).toDouble();
            QCOMPARE(s.text(cellName(column, row)), QStringLiteral("=SUM(%1%2:%1%3)").arg(column).arg(from).arg(row - 1));
            QCOMPARE(moneyTexts(s, column, {row}), QStringList{data::formatFixed(sum, 2, true)});
            grand += s.cached(cellName(column, row)).toDouble();
            from = row + 2;  // after the next category's row
        }
        QCOMPARE(moneyTexts(s, column, total), QStringList{data::formatFixed(grand, 2, true)});
    }
}

void tst_asset_list_xlsx::emptyResult()
{
    Choices c = choices(Formato::Sintetico);
    c.categoria = 999;
    const XlsxBook book = write(c);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const XlsxSheet &s = book.sheets[0];
    QCOMPARE(s.text("A10"), QString("Bem"));
    QCOMPARE(s.maxRow, 10);
    QCOMPARE(s.filter, QString("A10:Q10"));
}

void tst_asset_list_xlsx::failureLeavesNoFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a folder") << "pasta" << "o caminho indica uma pasta, não um arquivo";
    QTest::newRow("a folder that does not exist") << "falta/out.xlsx" << "não existe";
}

void tst_asset_list_xlsx::failureLeavesNoFile()
{
    QFETCH(QString, target);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("pasta"));
    const QString path = dir.filePath(target);
    const Choices c = choices(Formato::Sintetico);
    QString message;
    try {
        writeAssetListXlsx(path, *m_lib->DBXConnection, open(c), c);
    } catch (const reporting::ReportError &e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ").arg(path)), qPrintable(message));
    QVERIFY2(message.contains(cause), qPrintable(message));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"pasta"});
}

void tst_asset_list_xlsx::replacesAnExistingFile()
{
    QTemporaryDir dir;
    // The name is used as given, without an extension added.
    const QString path = dir.filePath("relatorio");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    old.close();
    const Choices c = choices(Formato::Sintetico);
    writeAssetListXlsx(path, *m_lib->DBXConnection, open(c), c);
    const XlsxBook book = readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets[0].text("A11"), QString("Categoria: 10 - Veiculos"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"relatorio"});
}

QTEST_MAIN(tst_asset_list_xlsx)
#include "tst_asset_list_xlsx.moc"
