// The asset list as a workbook, on the hand-worked register of
// tests/asset_list/fixture.sql, read back with openpyxl: one table per sheet
// with its company and category columns, typed cells, the totals of the
// visible rows and the summary by category as formulas outside the filter
// whose stored values are the printed totals, a sort that leaves them whole,
// the aggregated items' sheet, the choices' sheet, and the all-or-nothing
// rule of every output.
#include "tests/support/asset_fixture.h"
#include "tests/support/xlsx_tools.h"
#include "data/client_dataset.h"
#include "embedded_db/database_writer.h"
#include "data/format_settings.h"
#include "reporting/report.h"
#include "reporting/report_error.h"
#include "reports/asset_list/asset_list_data.h"
#include "reports/asset_list/asset_list_reports.h"
#include "reports/asset_list/asset_list_xlsx.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"

#include <QDir>
#include <QRegularExpression>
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

// The rows whose first cell reads `label` ("Total", "Resumo por categoria").
QList<int> rowsLabelled(const XlsxSheet &s, const QString &label)
{
    QList<int> rows;
    for (int r = 1; r <= s.maxRow; ++r)
        if (s.text(cellName("A", r)) == label) rows << r;
    return rows;
}

// A stored value as the printed report writes money.
QString money(const QJsonValue &v)
{
    return data::formatFixed(v.toDouble(), 2, true);
}

// The last row of a filter range "A1:S10".
int lastFilterRow(const XlsxSheet &s)
{
    return s.filter.mid(s.filter.lastIndexOf(QRegularExpression("[A-Z]")) + 1).toInt();
}

const QString kMoneyFormat = QStringLiteral("\"R$ \"#,##0.00");

// The synthetic sheet's money columns with a total, and the report's fields.
const QList<QPair<QString, QString>> kSyntheticSums = {
    {"H", "VALOR_ORIGINAL"},         {"J", "VALOR_MERCADO"},     {"K", "VALOR_BASE_DEPRECIACAO"},
    {"L", "VALOR_DEPRECIACAO_ACUMULADA"}, {"M", "VALOR_REAVALIACAO"}, {"N", "VALOR_BASE_REAVALIACAO"},
    {"O", "VALOR_DEPRECIACAO_REAVA"}, {"P", "VALOR_RESIDUAL"},
};

// The printed totals of a synthetic field (the acquisition value's come from the statement).
QStringList printedTotals(const reporting::Report &r, const QString &field, bool subtotals)
{
    if (field == "VALOR_ORIGINAL")
        return textsOf(r, subtotals ? "ppDBSUBTOTAL_VALOR_ORIGINAL" : "ppDBTOTAL_VALOR_ORIGINAL");
    return textsOf(r, "ppDBCalc" + field + (subtotals ? "Subtotal" : "TotalGeral"));
}

} // namespace

class tst_asset_list_xlsx : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { data::pinBrazilianPortuguese(); }

    void syntheticTable();
    void totalsFollowTheFilter_data();
    void totalsFollowTheFilter();
    void sortedTableKeepsItsTotals();
    void aggregatesSheet();
    void choicesSheet();
    void analyticCountsEachAssetOnce();
    void textsStayText();
    void emptyResult();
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

void tst_asset_list_xlsx::syntheticTable()
{
    const XlsxBook book = write(choices(Formato::Sintetico));
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.titles(), QStringList({"Sintético", "Escolhas"}));
    const XlsxSheet &s = book.sheets[0];
    // One table: its headings in the first row, alone frozen; the filter over
    // exactly the headings and the nine assets.
    QCOMPARE(s.text("A1"), QString("Empresa"));
    QCOMPARE(s.text("B1"), QString("Categoria"));
    QCOMPARE(s.text("C1"), QString("Bem"));
    QCOMPARE(s.text("H1"), QString("Valor Original"));
    QCOMPARE(s.text("S1"), QString("Depreciação Reavaliação Anual"));
    QVERIFY(s.cell("T1").isEmpty());
    QCOMPARE(s.freeze, QString("A2"));
    QCOMPARE(s.filter, QString("A1:S10"));

    // Category 10 comes first (categories sort as text), with its one asset.
    const struct {
        const char *cell, *type;
        QVariant value;
        QString format;
    } cells[] = {
        {"A2", "s", "01 - Alfa Ltda", "General"},
        {"B2", "s", "10 - Veiculos", "General"},
        {"C2", "n", 201, "General"},
        {"D2", "s", "Caminhao", "General"},
        {"E2", "d", "2021-01-01T00:00:00", "dd/mm/yyyy"},
        {"H2", "n", 90000, kMoneyFormat},
        {"I2", "n", 0.2, "0.00%"},
        {"P2", "n", 90000, kMoneyFormat},
        {"Q2", "n", 5, "General"},
        {"R2", "n", 0, "0.00%"},
        {"A7", "s", "02 - Beta S.A.", "General"},  // 105, of company 2
        {"B7", "s", "2 - Moveis", "General"},
    };
    for (const auto &c : cells) {
        QCOMPARE(s.type(c.cell), QString(c.type));
        QCOMPARE(s.value(c.cell).toVariant().toString(), c.value.toString());
        QCOMPARE(s.format(c.cell), c.format);
    }
    QVERIFY2(s.cell("G2").isEmpty(), "no write-off: an empty cell");
    // The choices in the printed page header.
    QVERIFY2(s.header.value(0).contains("Relação de Bens - Sintético"), qPrintable(s.header.join('|')));
    QVERIFY2(s.header.value(1).contains("Empresa: <Todas>") && s.header.value(1).contains("Tipo: Próprio"),
             qPrintable(s.header.join('|')));
    // Columns fit their widest text.
    QVERIFY(s.widths.value("D").toDouble() >= QString("Caminhao").size());
    QVERIFY(s.widths.value("H").toDouble() >= QString("Valor Original").size());
}

void tst_asset_list_xlsx::totalsFollowTheFilter_data()
{
    QTest::addColumn<bool>("agregados");
    // The items aggregated to 106 are rows of their own: ticked or not, the same totals.
    QTest::newRow("unticked") << false;
    QTest::newRow("ticked") << true;
}

void tst_asset_list_xlsx::totalsFollowTheFilter()
{
    QFETCH(bool, agregados);
    Choices c = choices(Formato::Sintetico);
    c.imprimirAgregado = agregados;
    const XlsxBook book = write(c);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const XlsxSheet &s = book.sheets[0];
    reporting::Report &r = *m_reports->RB_Sintetico;
    r.resetPages();
    r.produceAll();

    // The total of the visible rows, under the table and outside its filter.
    const int last = lastFilterRow(s);
    QCOMPARE(last, 10);
    QCOMPARE(rowsLabelled(s, "Total"), QList<int>{12});
    QCOMPARE(s.text("C12"), QString("=SUBTOTAL(103,C2:C10)"));
    QCOMPARE(s.cached("C12").toInt(), 9);
    for (const auto &[column, field] : kSyntheticSums) {
        const QString cell = cellName(column, 12);
        QCOMPARE(s.text(cell), "=SUBTOTAL(109," + column + "2:" + column + QString::number(last) + ")");
        QCOMPARE(s.format(cell), kMoneyFormat);
        QCOMPARE(QStringList{money(s.cached(cell))}, printedTotals(r, field, false));
        double sum = 0;
        for (int row = 2; row <= last; ++row) sum += s.value(cellName(column, row)).toDouble();
        QCOMPARE(money(s.cached(cell)), data::formatFixed(sum, 2, true));
    }
    // No totals of dates, rates or remaining life.
    for (const QString column : {"E", "F", "G", "I", "Q", "R", "S"}) QVERIFY(s.cell(cellName(column, 12)).isEmpty());

    // The summary by category, with the printed subtotals.
    QCOMPARE(rowsLabelled(s, "Resumo por categoria"), QList<int>{14});
    QCOMPARE(s.text("A15"), QString("Categoria"));
    QCOMPARE(s.text("C15"), QString("Quantidade"));
    QCOMPARE(s.text("H15"), QString("Valor Original"));
    QCOMPARE(s.text("A16"), QString("10 - Veiculos"));
    QCOMPARE(s.text("A17"), QString("2 - Moveis"));
    QCOMPARE(s.text("C17"), QString("=COUNTIFS($B$2:$B$10,$A17)"));
    QCOMPARE(s.cached("C17").toInt(), 8);
    for (const auto &[column, field] : kSyntheticSums) {
        QCOMPARE(s.text(cellName(column, 16)), QStringLiteral("=SUMIFS($%1$2:$%1$10,$B$2:$B$10,$A16)").arg(column));
        QCOMPARE(QStringList({money(s.cached(cellName(column, 16))), money(s.cached(cellName(column, 17)))}),
                 printedTotals(r, field, true));
    }
    QCOMPARE(s.maxRow, 17);

    // Every formula: outside the table, with its value stored, and no
    // amount typed into it (what is left without its cell references and
    // the SUBTOTAL function numbers has no digit).
    static const QRegularExpression refs(QStringLiteral(R"(\$?[A-Z]{1,3}\$?\d+|SUBTOTAL\(10[39],)"));
    int formulas = 0;
    for (auto it = s.cells.constBegin(); it != s.cells.constEnd(); ++it) {
        if (s.type(it.key()) != "f") continue;
        ++formulas;
        QVERIFY2(it.key().mid(it.key().indexOf(QRegularExpression("\\d"))).toInt() > last, qPrintable(it.key()));
        QVERIFY2(!s.cached(it.key()).isNull(), qPrintable(it.key()));
        QVERIFY2(!QString(s.text(it.key())).remove(refs).contains(QRegularExpression("\\d")), qPrintable(s.text(it.key())));
    }
    QCOMPARE(formulas, 1 + 8 + 2 * (1 + 8));
    QCOMPARE(book.titles().contains("Agregados"), agregados);
}

void tst_asset_list_xlsx::sortedTableKeepsItsTotals()
{
    const XlsxBook book = write(choices(Formato::Sintetico), QStringLiteral("antes.xlsx"));
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const QString sortedPath = m_dir.filePath(QStringLiteral("depois.xlsx"));
    const QString error = sortXlsx(m_dir.filePath(QStringLiteral("antes.xlsx")), sortedPath);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const XlsxBook sortedBook = readXlsx(sortedPath);
    QVERIFY2(sortedBook.error.isEmpty(), qPrintable(sortedBook.error));
    const XlsxSheet &before = book.sheets[0];
    const XlsxSheet &after = sortedBook.sheets[0];
    // the rows moved
    QCOMPARE(after.value("C2"), before.value("C10"));
    QCOMPARE(after.value("C10"), before.value("C2"));
    // every formula as it was, its ranges still the table's whole rows, and
    // the moved rows still adding up to the stored totals
    for (auto it = before.cells.constBegin(); it != before.cells.constEnd(); ++it) {
        if (before.type(it.key()) != "f") continue;
        QCOMPARE(after.text(it.key()), before.text(it.key()));
        static const QRegularExpression range(QStringLiteral(R"(\$?([A-Z]+)\$?(\d+):\$?[A-Z]+\$?(\d+))"));
        for (auto m = range.globalMatch(before.text(it.key())); m.hasNext();) {
            const auto match = m.next();
            QCOMPARE(match.captured(2).toInt(), 2);
            QCOMPARE(match.captured(3).toInt(), lastFilterRow(before));
        }
    }
    for (const auto &[column, field] : kSyntheticSums) {
        double sum = 0;
        for (int row = 2; row <= lastFilterRow(after); ++row) sum += after.value(cellName(column, row)).toDouble();
        QCOMPARE(data::formatFixed(sum, 2, true), money(before.cached(cellName(column, 12))));
    }
}

void tst_asset_list_xlsx::aggregatesSheet()
{
    Choices c = choices(Formato::Sintetico);
    c.imprimirAgregado = true;
    const XlsxBook book = write(c);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.titles(), QStringList({"Sintético", "Agregados", "Escolhas"}));
    const XlsxSheet &a = book.sheets[1];
    QCOMPARE(a.freeze, QString("A2"));
    QCOMPARE(a.filter, QString("A1:I3"));
    const QStringList headings = {"Empresa", "Bem", "Descrição do Bem", "Código", "Descrição", "Data Aquisição",
                                  "Data Ativação", "Valor Original", "Base Depreciação"};
    const QStringList columns = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    for (int i = 0; i < columns.size(); ++i) QCOMPARE(a.text(columns[i] + "1"), headings[i]);
    // Items 107 and 108 beside their asset 106, with the dates of their aggregation.
    const QList<QVariantList> rows = {
        {"01 - Alfa Ltda", 106, "Trator", 107, "Pneu", "2023-04-01T00:00:00", "2023-06-01T00:00:00", 70, 50},
        {"01 - Alfa Ltda", 106, "Trator", 108, "Arado", "2024-03-01T00:00:00", "2024-05-01T00:00:00", 30, 30},
    };
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(a.value(cellName(columns[i], r + 2)).toVariant().toString(), rows[r][i].toString());
    QCOMPARE(a.type("F2"), QString("d"));
    QCOMPARE(a.format("H2"), kMoneyFormat);
    // its own total of the visible items
    QCOMPARE(a.text("D5"), QString("=SUBTOTAL(103,D2:D3)"));
    QCOMPARE(a.cached("D5").toInt(), 2);
    QCOMPARE(a.text("H5"), QString("=SUBTOTAL(109,H2:H3)"));
    QCOMPARE(a.cached("H5").toDouble(), 100.0);
    QCOMPARE(a.cached("I5").toDouble(), 80.0);
    QCOMPARE(a.maxRow, 5);
}

void tst_asset_list_xlsx::choicesSheet()
{
    Choices c = choices(Formato::Sintetico);
    c.tipo = Tipo::Todos;
    const XlsxBook book = write(c);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const XlsxSheet &e = book.sheets.last();
    QCOMPARE(e.title, QString("Escolhas"));
    QCOMPARE(e.text("A1"), QString("Relação de Bens - Sintético"));
    const QList<QPair<QString, QString>> lines = {
        {"Empresa:", "<Todas>"}, {"Objeto Custo:", "Todos"}, {"Opção:", "Todos"}, {"Categoria:", "Todas"},
        {"Tipo:", "Todos"},      {"Imprimir Agregados:", "Não"}, {"Usuário:", "DEMO"}};
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(e.text(cellName("A", i + 3)), lines[i].first);
        QCOMPARE(e.text(cellName("B", i + 3)), lines[i].second);
    }
    QCOMPARE(e.text("A10"), QString("Emissão:"));
    QVERIFY2(e.text("B10").startsWith(QDate::currentDate().toString("dd/MM/yyyy")), qPrintable(e.text("B10")));
}

void tst_asset_list_xlsx::analyticCountsEachAssetOnce()
{
    Choices c = choices(Formato::Analitico);
    c.tipo = Tipo::Todos;
    const XlsxBook book = write(c);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.titles(), QStringList({"Analítico", "Escolhas"}));
    const XlsxSheet &s = book.sheets[0];
    QCOMPARE(s.text("A1"), QString("Empresa"));
    QCOMPARE(s.text("C1"), QString("Bem"));
    QCOMPARE(s.text("AD1"), QString("Valor Nota Saída"));
    QCOMPARE(s.freeze, QString("A2"));
    QCOMPARE(s.filter, QString("A1:AD12"));

    // Eleven assets, 102 with two exit invoices among them: one row each.
    QStringList assets;
    for (int r = 2; r <= 12; ++r) assets << s.text(cellName("C", r));
    QCOMPARE(assets, QStringList({"201 - Caminhao", "101 - Mesa", "102 - Cadeira", "103 - Armario", "104 - Notebook",
                                  "105 - Galpao", "106 - Trator", "107 - Pneu", "108 - Arado",
                                  "301 - Impressora comodato", "401 - Quadro"}));
    // The exit invoice's value, formatted by the statement, is a number here.
    QCOMPARE(s.type("AD5"), QString("n"));
    QCOMPARE(s.value("AD5").toDouble(), 0.5);

    reporting::Report &r = *m_reports->RB_Analitico;
    r.resetPages();
    r.produceAll();
    QCOMPARE(s.text("C14"), QString("=SUBTOTAL(103,C2:C12)"));
    QCOMPARE(s.format("C14"), QString("\"Quantidade: \"0"));
    QCOMPARE(QString::number(s.cached("C14").toInt()), textsOf(r, "ppDBCalcQuantidadeTotalGeral").value(0));
    const QList<QPair<QString, QString>> sums = {
        {"O", "ppDBCalcValorOriginal"}, {"S", "ppDBCalcAcumulada"}, {"X", "ppDBCalcResidual"}};
    for (const auto &[column, element] : sums) {
        QCOMPARE(QStringList{money(s.cached(cellName(column, 14)))}, textsOf(r, element + "TotalGeral"));
        QStringList bySummary;
        for (int row = 18; row <= 21; ++row) bySummary << money(s.cached(cellName(column, row)));
        QCOMPARE(bySummary, textsOf(r, element + "Subtotal"));
    }
}

void tst_asset_list_xlsx::textsStayText()
{
    // A description a spreadsheet would take for a formula stays a text.
    const QString db = m_dir.filePath(QStringLiteral("db"));
    const QString formula = QStringLiteral("=HYPERLINK(\"http://example.invalid\";\"x\")");
    {
        auto w = embedded_db::DatabaseWriter::open(db, 1000);
        w.exec(QStringLiteral("UPDATE ATRIO_FIS.BEM SET DESCRICAO = ? WHERE ID_BEM = 4"), {formula});
        w.commit();
    }
    const XlsxBook book = write(choices(Formato::Sintetico));
    {
        auto w = embedded_db::DatabaseWriter::open(db, 1000);
        w.exec(QStringLiteral("UPDATE ATRIO_FIS.BEM SET DESCRICAO = 'Caminhao' WHERE ID_BEM = 4"));
        w.commit();
    }
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets[0].type("D2"), QString("s"));
    QCOMPARE(book.sheets[0].text("D2"), formula);
}

void tst_asset_list_xlsx::emptyResult()
{
    Choices c = choices(Formato::Sintetico);
    c.categoria = 999;
    const XlsxBook book = write(c);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const XlsxSheet &s = book.sheets[0];
    QCOMPARE(s.text("A1"), QString("Empresa"));
    QCOMPARE(s.maxRow, 1);
    QCOMPARE(s.filter, QString("A1:S1"));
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
    QCOMPARE(book.sheets[0].text("B2"), QString("10 - Veiculos"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"relatorio"});
}

QTEST_MAIN(tst_asset_list_xlsx)
#include "tst_asset_list_xlsx.moc"
