// The printed asset lists RB_Analitico and RB_Sintetico on the hand-worked
// register of tests/asset_list/fixture.sql: page frame, header lines for each
// choice, asset blocks and lines, totals, aggregated items, logo and the
// blank page of an empty result, read from the produced pages and from PDF.
// A second register adds the cases that once printed wrong: two companies'
// assets of one code, an asset's rows in a stored order that is not theirs,
// amounts as wide as the columns hold, and categories laid out to break pages
// at the worst places.
#include "tests/support/asset_fixture.h"
#include "tests/support/pdf_tools.h"
#include "data/client_dataset.h"
#include "data/db_error.h"
#include "data/format_settings.h"
#include "embedded_db/database_writer.h"
#include "reporting/elements.h"
#include "reporting/report.h"
#include "reporting/sub_report.h"
#include "reporting/text_metrics.h"
#include "reports/asset_list/asset_list_data.h"
#include "reports/asset_list/asset_list_reports.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace asset_list;
using reporting::Page;
using reporting::Report;
using reporting::TextItem;

// The data functions below put Choices and Formato values into QTest columns, and QFETCH takes
// them out again by the same type; both go through Qt's meta-type system. A column fetched under
// another type than it was added with ends the test.
Q_DECLARE_METATYPE(asset_list::Choices)
Q_DECLARE_METATYPE(asset_list::Formato)

namespace {

Choices choices(Formato f)
{
    return allCompaniesChoices(f);
}

// The texts an element drew on every page, in order.
QStringList textsOf(const Report &r, const QString &name)
{
    // The lists of the pages are joined without a mark between them, so a test that cares where a
    // page ends reads r.page(i) itself. An element of the page header comes out once for each
    // page, and one that drew nothing gives an empty list.
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i) out += r.page(i).textsOf(name);
    return out;
}

// The text item an element drew with the given text, and its page.
struct Found {
    // Stays -1 when nothing matched. The item is then a default one, so its rectangle is no place
    // on a page, and Report::page() must not be asked for this index.
    int page = -1;
    TextItem item;
};
Found findText(const Report &r, const QString &name, const QString &text)
{
    // Pages are searched from the first and items in the order they were drawn, and the first
    // exact match wins. A text that prints twice, as "101 - Mesa" does in the second register, is
    // found at its first place only.
    for (int i = 0; i < r.pageCount(); ++i)
        for (const TextItem &t : r.page(i).textItems())
            if (t.name == name && t.text == text) return {i, t};
    return {};
}

// What the elements drew between two heights of a page, by element name.
QMap<QString, QString> drawnBetween(const Page &p, double top, double bottom)
{
    QMap<QString, QString> out;
    for (const TextItem &t : p.textItems())
        if (t.rect.top() >= top - 1e-6 && t.rect.top() < bottom) out[t.name] += t.text;
    return out;
}

QByteArray bmp(const QColor &color)
{
    // One colour all over, so that after the report has stretched the picture a single pixel still
    // tells which logo was drawn. The size of 6 by 3 has other proportions than the logo's box on
    // the page.
    QImage logo(6, 3, QImage::Format_RGB32);
    logo.fill(color);
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which therefore has to be declared first and
    // outlive it.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    logo.save(&buf, "BMP");
    return bytes;
}

// Used as the height of the band given to drawnBetween, starting 1.4 mm above the asset's text. A
// taller band could take in the first texts of the next block and join them to this one's.
constexpr double kBlockHeight = 57.7;  // the analytic asset block with one exit invoice line

// A printed amount in cents: "-1.234,56" -> -123456.
qint64 cents(const QString &text)
{
    QString t = text;
    // The grouping dots have to go before the comma becomes a dot. The other way round the decimal
    // point would be removed as well, and "1.234,56" would be read as 123456 units, a hundred
    // times too much.
    t.remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A text that is no number gives the smallest qint64 and not zero, so it cannot pass for an
    // amount of 0,00 and shows up as a difference in footingErrors.
    return ok ? qRound64(v * 100.0) : std::numeric_limits<qint64>::min();
}

// One printed column and its totals: `values` are summed (or counted, when
// `count`) in the order they print, and each subtotal and the total must
// equal what printed above it.
struct Footing {
    // Names of elements, not amounts; the same goes for `subtotal` and `total`. The names must
    // match those of the layout exactly, because an element that matches none of them is passed
    // over without a word.
    QStringList values;
    QString subtotal;
    // Left empty for a column that has a sum per group but no grand total, as with the aggregated
    // items in syntheticFooting.
    QString total;
    // When set, each printing of a value adds 1 whatever its text is, and the totals are read as
    // plain whole numbers, not as money. Reading a count through cents() would turn "8" into 800.
    bool count = false;
};

// Where the totals of `r` do not foot, one line each (none when they all do).
QStringList footingErrors(const Report &r, const QList<Footing> &columns)
{
    QStringList errors;
    // Each column walks all the pages again from the start with its own sums, so the columns do
    // not depend on each other and may share elements.
    for (const Footing &f : columns) {
        // `group` is what has printed since the last subtotal, `all` what has printed since the
        // first page; both run on across page breaks. For the complete analytic list, `group`
        // meets subtotals of 90.000,00, 5.300,00, 500,00 and 200,00 in turn, and `all` reaches the
        // 96.000,00 of the grand total.
        qint64 group = 0, all = 0;
        for (int i = 0; i < r.pageCount(); ++i) {
            // The items come in drawing order, and the sums rely on it: a total is compared with
            // the values drawn before it, wherever on the page it stands.
            for (const TextItem &t : r.page(i).textItems()) {
                if (f.values.contains(t.name)) {
                    const qint64 v = f.count ? 1 : cents(t.text);
                    group += v;
                    all += v;
                } else if (t.name == f.subtotal || t.name == f.total) {
                    const qint64 printed = f.count ? t.text.toLongLong() : cents(t.text);
                    const qint64 expected = t.name == f.subtotal ? group : all;
                    if (printed != expected)
                        errors << QStringLiteral("%1 on page %2: %3, above it %4")
                                      .arg(t.name)
                                      .arg(i + 1)
                                      .arg(t.text)
                                      .arg(expected);
                    // Only the subtotal starts a new group, and it does so even when it was wrong,
                    // so one bad subtotal is reported once and does not spoil the check of the
                    // groups after it.
                    if (t.name == f.subtotal) group = 0;
                }
            }
        }
    }
    return errors;
}

// The quantity counts the printed asset texts, one for each block, and not the rows of the data
// set: an asset with two exit invoices has two rows but must add 1. The other columns are sums of
// money.
const QList<Footing> kAnalyticFooting = {
    {{"ppDBBEM"}, "ppDBCalcQuantidadeSubtotal", "ppDBCalcQuantidadeTotalGeral", true},
    {{"ppDBVALOR_ORIGINAL"}, "ppDBCalcValorOriginalSubtotal", "ppDBCalcValorOriginalTotalGeral"},
    {{"ppDBVALOR_DEPRECIACAO_ACUMULADA"}, "ppDBCalcAcumuladaSubtotal", "ppDBCalcAcumuladaTotalGeral"},
    {{"ppDBVALOR_RESIDUAL"}, "ppDBCalcResidualSubtotal", "ppDBCalcResidualTotalGeral"},
};

QList<Footing> syntheticFooting()
{
    // an aggregated item counts on its own line only; its main asset's block
    // foots by itself
    QList<Footing> out{{{"ppDBVALOR_ORIGINAL"}, "ppDBSUBTOTAL_VALOR_ORIGINAL", "ppDBTOTAL_VALOR_ORIGINAL"},
                       {{"ppDBAgregadoVALOR_ORIGINAL"}, "ppDBCalcAgregadoValorOriginal", QString()}};
    // These columns share one pattern of names, so they are built from the field: VALOR_MERCADO
    // gives ppDBVALOR_MERCADO, ppDBCalcVALOR_MERCADOSubtotal and ppDBCalcVALOR_MERCADOTotalGeral.
    // The original value does not follow it and is written out above. A new summed column of the
    // synthetic list is checked only once it is named here.
    for (const char *f : {"VALOR_MERCADO", "VALOR_BASE_DEPRECIACAO", "VALOR_DEPRECIACAO_ACUMULADA", "VALOR_REAVALIACAO",
                          "VALOR_BASE_REAVALIACAO", "VALOR_DEPRECIACAO_REAVA", "VALOR_RESIDUAL"}) {
        const QString field = QString::fromLatin1(f);
        out << Footing{{"ppDB" + field}, "ppDBCalc" + field + "Subtotal", "ppDBCalc" + field + "TotalGeral"};
    }
    return out;
}

// The words of a PDF as poppler places them (pdftotext -bbox), per page.
struct Word {
    QString text;
    // Measured from the top left corner of the page with y growing downwards, so top() is smaller
    // than bottom() as QRectF expects.
    QRectF box;  // points
};
QList<QList<Word>> pdfWords(const QString &path)
{
    const QString html = pdfTool("pdftotext", {"-bbox", path, "-"});
    QList<QList<Word>> pages;
    // Matches either the start of a page or one whole word with its four edges. On a page start
    // the captures stay empty, which is why the loop looks at the full match first. The word is
    // taken as it stands in the markup, so an escaped character stays escaped.
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            // A page gets its list as soon as it starts, before any word is seen, so a page
            // without words still counts and the size of the result can be compared with
            // pageCount().
            pages.append(QList<Word>());
            continue;
        }
        // last() must not be called on an empty list; a word before the first page would have
        // nowhere to go.
        if (pages.isEmpty()) continue;
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        pages.last().append({m.captured(5), box});
    }
    return pages;
}

// Pairs of words on one line whose boxes run into each other.
QStringList overlappingWords(const QList<QList<Word>> &pages)
{
    QStringList out;
    for (int p = 0; p < pages.size(); ++p) {
        const QList<Word> &words = pages[p];
        // Each pair is looked at once, since j starts after i. Words of different pages are never
        // compared.
        for (int i = 0; i < words.size(); ++i)
            for (int j = i + 1; j < words.size(); ++j) {
                const QRectF a = words[i].box, b = words[j].box;
                // Two words share a line when their boxes overlap in height by more than half of
                // the lower box. With boxes 8 points high, tops at 100 and 103 share 5 points and
                // count as one line; tops at 100 and 105 share 3 and do not. `across` is negative
                // when there is a gap between the words, and the 0,05 points allow for boxes that
                // just touch.
                const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                const double across = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
                if (shared > 0.5 * std::min(a.height(), b.height()) && across > 0.05)
                    out << QStringLiteral("page %1: \"%2\" and \"%3\"").arg(p + 1).arg(words[i].text, words[j].text);
            }
    }
    return out;
}

// The text of a PDF, with the time of printing left out.
QString pdfTextWithoutTime(const QString &path)
{
    // Only a date followed by hours and minutes is replaced. The dates of the assets print without
    // a time, so they stay in the text and are still compared.
    static const QRegularExpression time(QStringLiteral(R"(\d\d/\d\d/\d{4} \d\d:\d\d)"));
    return pdfText(path).replace(time, QStringLiteral("<emissão>"));
}

// Sends the report to a PDF and puts the device back to the screen, because the same report object
// serves the tests that follow. The pages are streamed to the file and can't be read from the
// report afterwards, though pageCount() still holds; look at pages before calling this, or produce
// them again.
void writePdf(Report &r, const QString &path)
{
    r.setDeviceType(reporting::DeviceType::PdfFile);
    r.setOutputFileName(path);
    r.printToDevices();
    r.setDeviceType(reporting::DeviceType::Screen);
}

// A second register over the fixture, for the user DEMO: its report objects
// and the choices they print.
} // namespace

// Two registers are at work. The first is reached through produce(), which sets m_choices, opens
// the rows and builds the pages; the second through m_faults, which has a produce() of its own.
// The report objects are kept from test to test and produced anew each time, so a reference to a
// page is good only until the same format is produced again. Tests that change the first database
// put it back before they end.
class tst_asset_list_reports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs before every test function and every data row, so a locale changed by one test does not
    // reach the next. The expected texts, such as "1.234,56" and "29/02/2024", depend on it.
    // initTestCase comes before the first init() and therefore pins the locale itself.
    void init() { data::pinBrazilianPortuguese(); }

    void pdfPagesAndFrame_data();
    void pdfPagesAndFrame();
    void headerLines_data();
    void headerLines();
    void descriptionNotFoundLeavesTheCode();
    void categoryBarsInTextOrder_data();
    void categoryBarsInTextOrder();
    void analyticAssetBlock();
    void analyticRevaluedAsset();
    void analyticTotals();
    void syntheticLineAndHeadings();
    void syntheticTotals_data();
    void syntheticTotals();
    void aggregatesBlock();
    void aggregatesUpToTheBaseDate();
    void headerCheckBox_data();
    void headerCheckBox();
    void emptyResultIsOneBlankPage_data();
    void emptyResultIsOneBlankPage();
    void logoReadOncePerOwner();
    void databaseErrorEndsTheProduction();

    // the second register
    void assetCountsOnceAndTotalsFoot_data();
    void assetCountsOnceAndTotalsFoot();
    void sameCodeInTwoCompaniesIsTwoBlocks();
    void blockShowsEveryInvoiceInAFixedOrder();
    void widestAmountsNeverOverlap_data();
    void widestAmountsNeverOverlap();
    void cutTextEndsWithAnEllipsis();
    void longHeaderValuesAreCut_data();
    void longHeaderValuesAreCut();
    void categoryHeaderNeverEndsAPage();
    void continuedCategoryRepeatsItsHeadings();
    void aggregatesStayWithTheirAsset();
    void analyticBlocksAndFootersKeepTogether();
    void samePdfTextRunAfterRun_data();
    void samePdfTextRunAfterRun();

private:
    // Prepares, binds and opens the statement of the choices' format, then
    // produces every page of its report.
    Report &produce(const Choices &c, AssetListReports *reports = nullptr);
    void writeLogo(const QByteArray &bytes);  // empty: no logo
    void writeFaultRegister(const QString &path);

    // Holds both registers and the PDFs, and is removed with the test object. It is declared
    // before m_faults, so it is destroyed after it, when the second register is no longer in use.
    QTemporaryDir m_dir;
    QString m_dbPath;
    // Plain pointers with a fixed order: the data uses the library's connection, and the reports
    // use the connection and the data. They are created in this order and deleted in the reverse
    // one.
    TGlobal_Library *m_lib = nullptr;
    AssetListData *m_data = nullptr;
    AssetListReports *m_reports = nullptr;
    // What the report objects see as the user's choices: they ask for it through a callback each
    // time. It must be set before a production, and also before a band handler is called by hand.
    Choices m_choices;
    std::unique_ptr<Register> m_faults;
    // In the second register's company 6, the number of assets of category
    // 31 that leaves room at the bottom of the synthetic page for the next
    // category's header but not for its first line.
    int m_fillFirstPage = 0;
};

// The order matters from step to step: the rows are committed before the connection opens, the
// connection is open before the data and the reports are built on it, and the reports exist before
// the second register is written, because its number of rows is worked out from their layout.
void tst_asset_list_reports::initTestCase()
{
    data::pinBrazilianPortuguese();
    m_dbPath = m_dir.filePath(QStringLiteral("db"));
    writeAssetFixture(m_dbPath).commit();
    m_lib = new TGlobal_Library;
    session::applyConnectionText(*m_lib->DBXConnection, {QStringLiteral("sqlite:") + m_dbPath, QStringLiteral("DEMO"),
                                                         QStringLiteral("demo"), QStringLiteral("1")});
    m_lib->DBXConnection->open();
    m_data = new AssetListData(m_lib->DBXConnection);
    m_data->saveStatementTexts();
    // The callback reads m_choices when it is called, not now, so one set of reports can print any
    // choices later on.
    m_reports = new AssetListReports(m_lib->DBXConnection, m_data, [this] { return m_choices; });
    const QString faults = m_dir.filePath(QStringLiteral("faults"));
    // Must come after m_reports is built, whose band heights it reads, and before m_faults opens
    // the same path.
    writeFaultRegister(faults);
    m_faults = std::make_unique<Register>(faults);
}

void tst_asset_list_reports::writeFaultRegister(const QString &path)
{
    // the hand-worked register, and the rows of faults_fixture.sql: extreme
    // values, long texts, company 6 whose categories break pages
    auto w = writeAssetFixture(path, {1, 2, 4, 6});
    execFixtureFile(w, "faults_fixture.sql");

    // Category 31 fills the first synthetic page so that what is left under
    // its subtotal holds the next category's header but not its first line.
    const Report &s = *m_reports->RB_Sintetico;
    const reporting::PageSetup &ps = s.pageSetup();
    // The height left on a page for categories and asset lines, once the page header and footer
    // have taken their share.
    const double body = ps.printableHeight() - s.pageHeader()->height() - s.pageFooter()->height();
    const double header = s.groups()[0]->header()->height();
    const double footer = s.groups()[0]->footer()->height();
    const double line = s.detail()->height();
    m_fillFirstPage = int((body - 2 * header - footer) / line);
    // These two checks state what categoryHeaderNeverEndsAPage depends on: the room left lies
    // between one header and one header plus a line. If a change of the layout upsets the
    // calculation, it shows here and not as a puzzling page break later.
    QVERIFY(body - header - footer - m_fillFirstPage * line >= header);
    QVERIFY(body - header - footer - m_fillFirstPage * line < header + line);
    // 32 runs over two more pages; in 33 every third asset has three items
    // aggregated to it.
    int id = 100;
    // Adds one asset to company 6 and returns its ID_BEM, which the rows of aggregated items and
    // invoices need. The value is 100 plus the code, so code 1000 is worth 1.100,00 and no two
    // assets have the same value: an asset missing from a sum or printed in the wrong group
    // changes the totals.
    auto asset = [&](int category, int code) {
        w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA, ID_CATEGORIA, "
                              "ID_MARCA_BEM, ID_MODELO_BEM, DATA_AQUISICAO, DATA_ATIVACAO, DEPRECIADO, VALOR_AQUISICAO, "
                              "VALOR_BASE_DEPRECIACAO, VIDA_UTIL, TAXA_DEPRECIACAO) VALUES (?, ?, ?, 6, ?, 1, 1, "
                              "'2022-01-01 00:00:00', '2022-01-01 00:00:00', 0, ?, ?, 5, 20)"),
               {id, code, QStringLiteral("Bem %1").arg(code), category, 100.0 + code, 100.0 + code});
        return id++;
    };
    // The codes of a category start at a thousand of their own, 1000 for 31, 2000 for 32 and 3000
    // for 33 and 34, so none is used twice. continuedCategoryRepeatsItsHeadings looks lines up by
    // code and needs that.
    for (int i = 0; i < m_fillFirstPage; ++i) asset(31, 1000 + i);
    for (int i = 0; i < 90; ++i) asset(32, 2000 + i);
    for (int i = 0; i < 60; ++i) {
        // Codes go up in steps of four to leave three free after each asset for its items. The
        // first asset is 3000 with items 3001 to 3003; 3004 and 3008 have none; 3012 is the next
        // with items. The last is 3236, well below the 3900 used further down.
        const int owner = asset(33, 3000 + 4 * i);
        if (i % 3) continue;
        // Exactly three items for each owner, which aggregatesStayWithTheirAsset counts on. The
        // items are assets as well, in category 34, so each also prints on a line of its own.
        for (int k = 1; k <= 3; ++k)
            w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.BEM_AGREGADO (ID_BEM, ID_AGREGADO, DATA_ATIVACAO, "
                                  "VALOR_BASE_DEPRECIACAO) VALUES (?, ?, '2022-06-01 00:00:00', 1)"),
                   {owner, asset(34, 3000 + 4 * i + k)});
    }
    w.exec(QStringLiteral(
        "INSERT INTO ATRIO_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO, CALCULAR_DEPRECIACAO, TERCEIRO) VALUES (34, 'Itens', 1, 0)"));
    // An asset of 33 named by thirty exit invoices: a block most of a page high.
    const int invoiced = asset(33, 3900);
    // The invoices are numbered 70000 to 70029; analyticBlocksAndFootersKeepTogether finds them
    // again by that pattern, so the range and the count must change together.
    for (int k = 0; k < 30; ++k) {
        w.exec(QStringLiteral("INSERT INTO ATRIO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, VALOR_TOTAL, SITUACAO) "
                              "VALUES (?, ?, 1, 'N')"),
               {2000 + k, 70000 + k});
        w.exec(QStringLiteral("INSERT INTO ATRIO_MAT.ITEM_NOTA_SERVICO (ID_BEM, SEQUENCIAL_NOTA_SAIDA) VALUES (?, ?)"),
               {invoiced, 2000 + k});
    }
    w.commit();
}

// Deleted in the reverse order of their creation, since the reports and the data were given the
// library's connection and must not outlive it.
void tst_asset_list_reports::cleanupTestCase()
{
    delete m_reports;
    delete m_data;
    delete m_lib;
}

// Without `reports` the shared m_reports is used; logoReadOncePerOwner passes its own. The report
// returned belongs to that owner, and the next production of the same format replaces its pages.
Report &tst_asset_list_reports::produce(const Choices &c, AssetListReports *reports)
{
    // Set first, because the header bands ask for the choices while the pages are built. Only then
    // are the rows opened, and the pages of an earlier production are dropped before the new ones
    // are made.
    m_choices = c;
    openAssetRows(*m_data, c);
    Report &r = *(reports ? reports : m_reports)->report(c.formato);
    r.resetPages();
    r.produceAll();
    return r;
}

void tst_asset_list_reports::writeLogo(const QByteArray &bytes)
{
    // Writes with a connection of its own while the library's stays open, so the change has to be
    // committed before the next production can read it. No logo is stored as NULL, not as an empty
    // picture. Only company 1 is touched.
    auto w = embedded_db::DatabaseWriter::open(m_dbPath, 1000);
    if (bytes.isEmpty())
        w.exec(QStringLiteral("UPDATE ATRIO_FIS.EMPRESA SET LOGOTIPO = NULL WHERE CODIGO_EMPRESA = 1"));
    else
        w.exec(QStringLiteral("UPDATE ATRIO_FIS.EMPRESA SET LOGOTIPO = ? WHERE CODIGO_EMPRESA = 1"), {bytes});
    w.commit();
}

void tst_asset_list_reports::pdfPagesAndFrame_data()
{
    QTest::addColumn<Formato>("formato");
    // The size as pdfinfo prints it, in points: 210 mm / 25,4 x 72 is 595 and 297 mm is 842, with
    // the two swapped for landscape.
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QString>("title");
    QTest::newRow("analytic, A4 portrait") << Formato::Analitico << "595 x 842 pts (A4)"
                                           << "Relação de Bens - Analítico";
    QTest::newRow("synthetic, A4 landscape") << Formato::Sintetico << "842 x 595 pts (A4)"
                                             << "Relação de Bens - Sintético";
}

void tst_asset_list_reports::pdfPagesAndFrame()
{
    QFETCH(Formato, formato);
    QFETCH(QString, pageSize);
    QFETCH(QString, title);
    Choices c = choices(formato);
    c.tipo = Tipo::Todos;
    Report &r = produce(c);
    const int pages = r.pageCount();
    // With fewer pages the checks of the page numbers below would say little.
    if (formato == Formato::Analitico) QVERIFY2(pages >= 3, "the analytic list needs several pages");

    const QString path = m_dir.filePath(QStringLiteral("lista-%1.pdf").arg(int(formato)));
    r.setDeviceType(reporting::DeviceType::PdfFile);
    r.setOutputFileName(path);
    r.printToDevices();
    r.setDeviceType(reporting::DeviceType::Screen);
    // Printing to the PDF lays the pages out again, and must break them at the same places as the
    // first production did.
    QCOMPARE(r.pageCount(), pages);
    // the PDF streamed its pages; they are produced again to be read
    r.resetPages();
    r.produceAll();

    const QString info = pdfTool("pdfinfo", {path});
    QCOMPARE(pdfInfoLine(info, "Pages"), QString::number(pages));
    QCOMPARE(pdfInfoLine(info, "Page size"), pageSize);
    QCOMPARE(pdfInfoLine(info, "Title"), title);

    // Every page carries the header and the footer; the page number stands
    // alone, with no page total.
    const QStringList perPage = pdfText(path).split('\f', Qt::SkipEmptyParts);
    QCOMPARE(perPage.size(), pages);
    for (int i = 0; i < pages; ++i) {
        const QString &text = perPage[i];
        QVERIFY2(text.contains(title), qPrintable(text.left(300)));
        QVERIFY(text.contains("Usuário: DEMO"));
        QVERIFY(text.contains("LUMORA Software"));
        // The number must be the last thing on its line. With a total, as in "Página: 1 / 3", the
        // pattern would not match, the capture would be empty and the comparison would fail.
        const QRegularExpression pageLine(QStringLiteral("Página:\\s*(\\S+)\\s*$"),
                                          QRegularExpression::MultilineOption);
        QCOMPARE(pageLine.match(text).captured(1), QString::number(i + 1));
        const QRegularExpression emissao(QStringLiteral("Emissão:\\s*\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
        QVERIFY(emissao.match(text).hasMatch());
        QVERIFY(text.contains("Opção:"));
        QCOMPARE(r.page(i).textsOf("ppSystemVariablePagina"), QStringList{QString::number(i + 1)});
    }
    QVERIFY(perPage.last().contains("Total Geral"));

    // The frame sits within the margins: 6.35 mm left, right and top, and the
    // 4.2 mm footer ends 16.002 mm above the paper's bottom.
    const QSizeF paper = r.pageSizeMm();
    const Page &p = r.page(0);
    // On A4 portrait this is 297 - 16,002 = 280,998 mm, so the page number must lie between
    // 276,798 and 280,998; on landscape the footer ends at 193,998. The small tolerances below
    // take up rounding of doubles.
    const double footerBottom = paper.height() - 16.002;
    for (const TextItem &t : p.textItems()) {
        QVERIFY2(t.rect.left() >= 6.35 - 1e-6 && t.rect.right() <= paper.width() - 6.35 + 1e-6, qPrintable(t.name));
        QVERIFY(t.rect.top() >= 6.35 - 1e-6);
        if (t.name == QLatin1String("ppSystemVariablePagina"))
            QVERIFY(t.rect.top() >= footerBottom - 4.2 && t.rect.bottom() <= footerBottom + 1e-6);
    }
    const auto titles = p.commandsOf(formato == Formato::Analitico ? "ppLbTituloAnalitico" : "ppLbTituloSintetico");
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles[0]->font.pointSizeF(), 14.0);
    QVERIFY(titles[0]->font.bold());
    QCOMPARE(titles[0]->alignment, reporting::TextAlignment::Right);
    QCOMPARE(titles[0]->rect.right(), paper.width() - 6.35);
}

void tst_asset_list_reports::headerLines_data()
{
    QTest::addColumn<Choices>("c");
    QTest::addColumn<QStringList>("lines");  // Empresa, Objeto Custo, Opção, Categoria, Tipo

    // Each row stores a copy of `c`, so the same variable is changed on and used again for the
    // next row. A row inherits whatever the one before it set until choices() starts afresh; keep
    // that in mind when adding or moving rows.
    Choices c = choices(Formato::Analitico);
    QTest::newRow("analytic, everything") << c << QStringList{"<Todas>", "Todos", "Todos", "Todas", "Próprio"};
    c.opcao = Opcao::Ativos;
    c.dataBase = QDate(2024, 2, 29);
    QTest::newRow("analytic under Ativos, with colon")
        << c << QStringList{"<Todas>", "Todos", "Ativos - Data Base: 29/02/2024", "Todas", "Próprio"};
    c.formato = Formato::Sintetico;
    QTest::newRow("synthetic under Ativos, without colon")
        << c << QStringList{"<Todas>", "Todos", "Ativos - Data Base 29/02/2024", "Todas", "Próprio"};

    c = choices(Formato::Analitico);
    c.opcao = Opcao::Baixados;
    c.baixaInicial = QDate(2024, 3, 1);
    c.baixaFinal = QDate(2024, 3, 31);
    c.tipoBaixa = 1;
    QTest::newRow("written off, a type")
        << c << QStringList{"<Todas>", "Todos", "Baixados em 01/03/2024  31/03/2024   -   Tipo Baixa: Venda", "Todas",
                            "Próprio"};
    c.tipoBaixa = 0;
    c.formato = Formato::Sintetico;
    QTest::newRow("written off, every type")
        << c << QStringList{"<Todas>", "Todos", "Baixados em 01/03/2024  31/03/2024   -   Tipo Baixa: Todos", "Todas",
                            "Próprio"};

    c = choices(Formato::Sintetico);
    c.opcao = Opcao::Adquiridos;
    c.aquisicaoInicial = QDate(2023, 1, 1);
    c.aquisicaoFinal = QDate(2023, 4, 1);
    c.empresa = 1;
    // The name is printed as the choices carry it, leading blank included.
    c.empresaNome = QStringLiteral(" 01 - Alfa Ltda");
    QTest::newRow("acquired, one company")
        << c << QStringList{" 01 - Alfa Ltda", "Todos", "Adquiridos em 01/01/2023  01/04/2023", "Todas", "Próprio"};

    c = choices(Formato::Analitico);
    c.objetoCusto = 100;
    c.categoria = 2;
    // The category's description comes with the choices, and the header puts the number before it.
    // For the cost object the choices hold only the number, and its description is read from the
    // database.
    c.categoriaDescricao = QStringLiteral("Moveis");
    QTest::newRow("cost object and category")
        << c << QStringList{"<Todas>", "100 - Administracao", "Todos", "2 - Moveis", "Próprio"};
    c = choices(Formato::Sintetico);
    c.tipo = Tipo::Terceiros;
    QTest::newRow("third parties") << c << QStringList{"<Todas>", "Todos", "Todos", "Todas", "Terceiros"};
    c.tipo = Tipo::Todos;
    QTest::newRow("both ownerships") << c << QStringList{"<Todas>", "Todos", "Todos", "Todas", "Todos"};
}

void tst_asset_list_reports::headerLines()
{
    QFETCH(Choices, c);
    QFETCH(QStringList, lines);
    // In the order of the `lines` column: company, cost object, option, category, ownership. The
    // loop below pairs the two lists by position.
    const QStringList names =
        c.formato == Formato::Analitico
            ? QStringList{"ppLabel2", "ppLbObjetoCustoAnalitico", "ppLabel4", "ppLabel99", "ppLabel101"}
            : QStringList{"ppLabel47", "ppLbObjetoCustoSintetico", "ppLabel49", "ppLabel94", "ppLabel96"};
    const Report &r = produce(c);
    QVERIFY(r.pageCount() >= 1);
    // A choice that finds no asset gives a blank page without a header. Checked first, so that a
    // row of the table with an empty result is seen for what it is.
    QVERIFY(!r.page(0).isBlank());
    // on every page, each caption once and its value beside it
    for (int p = 0; p < r.pageCount(); ++p) {
        const Page &page = r.page(p);
        // Compared with a list of one, so the value must print exactly once on the page.
        for (int i = 0; i < 5; ++i) QCOMPARE(page.textsOf(names[i]), QStringList{lines[i]});
        const QStringList texts = page.texts();
        for (const char *caption : {"Empresa:", "Objeto Custo:", "Opção:", "Categoria:", "Tipo:"})
            QVERIFY(texts.contains(QString::fromUtf8(caption)));
        const auto opcao = page.commandsOf(names[2]);
        QVERIFY(opcao[0]->font.italic());
        QCOMPARE(opcao[0]->font.pointSizeF(), 8.0);
    }
}

void tst_asset_list_reports::descriptionNotFoundLeavesTheCode()
{
    Choices c = choices(Formato::Analitico);
    c.objetoCusto = 999;
    // The header handlers are called directly, so no rows are opened and no pages are built; the
    // choices have to be put in place by hand, as produce() would otherwise do. The result is read
    // from the labels of the layout.
    m_choices = c;
    m_reports->ppHeaderBand2BeforePrint();
    QCOMPARE(m_reports->RB_Analitico->find<reporting::Label>("ppLbObjetoCustoAnalitico")->text(), QString("999 - "));
    c.formato = Formato::Sintetico;
    c.opcao = Opcao::Baixados;
    // One day as both ends of the period still prints twice, as the expected text shows.
    c.baixaInicial = c.baixaFinal = QDate(2024, 3, 1);
    c.tipoBaixa = 9;
    m_choices = c;
    m_reports->ppHeaderBand1BeforePrint();
    QCOMPARE(m_reports->RB_Sintetico->find<reporting::Label>("ppLbObjetoCustoSintetico")->text(), QString("999 - "));
    QCOMPARE(m_reports->RB_Sintetico->find<reporting::Label>("ppLabel49")->text(),
             QString("Baixados em 01/03/2024  01/03/2024   -   Tipo Baixa: "));
}

void tst_asset_list_reports::categoryBarsInTextOrder_data()
{
    QTest::addColumn<Choices>("c");
    QTest::addColumn<QStringList>("bars");
    Choices c = choices(Formato::Analitico);
    c.tipo = Tipo::Todos;
    // Ordered by the printed text and not by the number: "10 - Veiculos" comes before "2 - Moveis"
    // because the character 1 sorts before 2. Categories 5 and 7 appear only with every ownership
    // chosen, so the synthetic row, left at "Próprio", has two bars.
    QTest::newRow("analytic") << c << QStringList{"10 - Veiculos", "2 - Moveis", "5 - Comodato", "7 - Sem dono"};
    c = choices(Formato::Sintetico);
    QTest::newRow("synthetic: 10 before 2") << c << QStringList{"10 - Veiculos", "2 - Moveis"};
}

void tst_asset_list_reports::categoryBarsInTextOrder()
{
    QFETCH(Choices, c);
    QFETCH(QStringList, bars);
    const Report &r = produce(c);
    // One bar for each category over all pages. In the analytic list this also shows that a
    // category running on to another page does not print its bar again: the eight blocks of
    // category 2 alone are far higher than a page. The synthetic list does repeat it when a
    // category goes on.
    QCOMPARE(textsOf(r, "ppDBCATEGORIA"), bars);
    QCOMPARE(textsOf(r, "ppLbCategoriaBarra").size(), bars.size());
    const auto shapes = r.page(0).commandsOf("ppShapeCategoria");
    QVERIFY(!shapes.isEmpty());
    QCOMPARE(QColor::fromRgba(shapes[0]->fill), QColor(238, 238, 238));
    QCOMPARE(qAlpha(shapes[0]->color), 0);  // no border
    const auto bar = r.page(0).commandsOf("ppDBCATEGORIA");
    QVERIFY(bar[0]->font.bold());
    QCOMPARE(bar[0]->font.pointSizeF(), c.formato == Formato::Analitico ? 9.0 : 8.0);
}

void tst_asset_list_reports::analyticAssetBlock()
{
    const Report &r = produce(choices(Formato::Analitico));
    auto block = [&](const QString &bem) {
        const Found f = findText(r, "ppDBBEM", bem);
        // An asset that is not listed gives an empty map, so the comparisons fail with a message
        // and page -1 is never asked for.
        if (f.page < 0) return QMap<QString, QString>();
        const double top = f.item.rect.top() - 1.4;
        return drawnBetween(r.page(f.page), top, top + kBlockHeight);
    };

    const QMap<QString, QString> b = block("101 - Mesa");
    QVERIFY(!b.isEmpty());
    const QList<std::pair<const char *, const char *>> expected = {
        {"ppDBCODIGO_EMPRESA", " 00001"},
        {"ppDBMARCA", "11 - Marca A"},
        {"ppDBMODELO", "21 - Modelo A"},
        {"ppDBDATA_ATIVACAO", "01/02/2020"},
        {"ppDBNUMERO_SERIE", "S-1"},
        {"ppDBNUMERO_PLACA_REGISTRO", "ABC-1234"},
        {"ppDBVALOR_MERCADO", "1.000,00"},
        {"ppDBOBJETO_CUSTO", "100 - Administracao"},
        {"ppDBLOCAL", "1 - Sala 1"},
        {"ppDBDATA_AQUISICAO", "10/01/2020"},
        {"ppDBFORNECEDOR", "500 - Fornecedor X"},
        {"ppDBNOTA", "1001"},
        {"ppDBVALOR_ORIGINAL", "1.200,00"},
        {"ppDBVALOR_BASE_DEPRECIACAO", "1.200,00"},
        {"ppDBVIDA_UTIL", "5"},
        {"ppDBTAXA_DEPRECIACAO", "20,00 %"},
        {"ppDBVALOR_DEPRECIACAO_ACUMULADA", "60,00"},
        {"ppDBDATA_ACUMULADA", "31/03/2024"},
        {"ppDBVALOR_RESIDUAL", "1.140,00"},
        {"ppDBTEMPO_RESIDUAL", "4,75"},
        {"ppDBVALOR_TOTAL", "R$ "},  // no exit invoice
    };
    // value() gives an empty string for an element that did not print, so a missing field fails
    // here like a wrong one.
    for (const auto &[name, text] : expected) QCOMPARE(b.value(name), QString::fromUtf8(text));
    // not written off: no date, type or invoice
    QVERIFY(!b.contains("ppDBDATA_BAIXA"));
    QVERIFY(!b.contains("ppDBTIPO_BAIXA"));
    QVERIFY(!b.contains("ppDBNOTA_SAIDA"));
    for (const char *caption : {"Bem:", "Empresa:", "Marca:", "Modelo:", "Data Ativação:", "No Série:",
                                "No Placa (Registro):", "Vr. Mercado:", "Obj. Custo:", "Local:", "Aquisição",
                                "Data Aquisição:", "Fornecedor:", "Nota:", "Valor Original:", "Depreciação",
                                "Valor Base:", "Vida Útil:", "Taxa Depreciação:", "Acumulada:", "em",
                                "Valor Base (Reavaliação):", "Tempo Residual:", "Acumulada (Reavaliação):",
                                "Valor Residual:", "Taxa depreciação Reavaliação:", "Taxa anual após Reavaliação:",
                                "Baixa", "Data:", "Tipo:", "Nota Saída:", "Valor:"}) {
        bool found = false;
        // The caption is looked for among the texts drawn in the block, whatever its element is
        // called, and must be the element's whole text there.
        for (const QString &t : b) found = found || t == QString::fromUtf8(caption);
        QVERIFY2(found, caption);
    }

    // the whole life still ahead prints without decimals
    QCOMPARE(block("106 - Trator").value("ppDBTEMPO_RESIDUAL"), QString("10"));
    // written off with a type
    const QMap<QString, QString> cadeira = block("102 - Cadeira");
    QCOMPARE(cadeira.value("ppDBDATA_BAIXA"), QString("15/03/2024"));
    QCOMPARE(cadeira.value("ppDBTIPO_BAIXA"), QString("1 - Venda"));
    // two exit invoices: one block, a line each, in the order of their numbers
    QCOMPARE(cadeira.value("ppLbNotaSaida"), QString("Nota Saída:Nota Saída:"));
    // The two lines run together: "5555" followed by "5556". The order of the digits therefore
    // also proves the order of the invoices, and the amounts in the next check are joined the same
    // way.
    QCOMPARE(cadeira.value("ppDBNOTA_SAIDA"), QString("55555556"));
    QCOMPARE(cadeira.value("ppDBVALOR_TOTAL"), QString("R$ 1.234,50R$ #################"));
    QCOMPARE(textsOf(r, "ppDBBEM").count("102 - Cadeira"), 1);
    // without brand, listed all the same
    QCOMPARE(block("201 - Caminhao").value("ppDBMARCA"), QString());
    QCOMPARE(block("201 - Caminhao").value("ppDBMODELO"), QString("21 - Modelo A"));
    // One block in category 10 and eight in category 2. With every ownership chosen, as in
    // analyticTotals, there are eleven.
    QCOMPARE(textsOf(r, "ppDBBEM").size(), 9);

    // fonts: the asset line bold italic 9 pt, the section titles bold italic
    const Found bem = findText(r, "ppDBBEM", "101 - Mesa");
    const Page &p = r.page(bem.page);
    const auto bemCmd = p.commandsOf("ppDBBEM");
    QVERIFY(bemCmd[0]->font.bold() && bemCmd[0]->font.italic());
    QCOMPARE(bemCmd[0]->font.pointSizeF(), 9.0);
    QVERIFY(p.commandsOf("ppLbDepreciacao")[0]->font.bold());
    QCOMPARE(p.commandsOf("ppDBVALOR_ORIGINAL")[0]->font.pointSizeF(), 8.0);
    QCOMPARE(p.commandsOf("ppDBVALOR_ORIGINAL")[0]->alignment, reporting::TextAlignment::Right);
    QCOMPARE(p.commandsOf("ppDBCODIGO_EMPRESA")[0]->alignment, reporting::TextAlignment::Right);
}

void tst_asset_list_reports::analyticRevaluedAsset()
{
    // At 15/01/2024 asset 105 has only its revaluation (10 % / 15 %): one row.
    Choices c = choices(Formato::Analitico);
    c.opcao = Opcao::Ativos;
    c.dataBase = QDate(2024, 1, 15);
    c.empresa = 2;
    const Report &r = produce(c);
    QCOMPARE(r.pageCount(), 1);
    const Page &p = r.page(0);
    QCOMPARE(p.textsOf("ppDBBEM"), QStringList{"105 - Galpao"});
    QCOMPARE(p.textsOf("ppDBVALOR_BASE_REAVALIACAO"), QStringList{"200,00"});
    QCOMPARE(p.commandsOf("ppDBVALOR_BASE_REAVALIACAO")[0]->alignment, reporting::TextAlignment::Left);
    // the rates of line 8 in money format, each followed by its own "%"
    QCOMPARE(p.textsOf("ppDBTAXA_DEPRECIACAO_NORMAL"), QStringList{"10,00"});
    QCOMPARE(p.textsOf("ppDBTAXA_ANUAL_REAVALIACAO"), QStringList{"15,00"});
    QCOMPARE(p.textsOf("ppLbTaxaanualaposReavaliacao"), QStringList{"Taxa anual após Reavaliação:"});
    // Counts only texts that are a percent sign alone, one behind each of the two rates. The
    // normal depreciation rate prints its sign in the same text, as in "20,00 %", and is not
    // counted.
    QCOMPARE(p.texts().count("%"), 2);
    QCOMPARE(p.textsOf("ppDBDATA_ACUMULADA"), QStringList{"15/01/2024"});
    // 1.000 + 50 + 200 + 20: at this date nothing has been depreciated yet. The complete list
    // takes off 10 and 4 and comes to 1.256,00 for the same asset.
    QCOMPARE(p.textsOf("ppDBVALOR_RESIDUAL"), QStringList{"1.270,00"});
}

void tst_asset_list_reports::analyticTotals()
{
    Choices c = choices(Formato::Analitico);
    c.tipo = Tipo::Todos;
    const Report &r = produce(c);
    // Category 2 has nine rows for eight assets: 102 (two invoices) counts
    // once; 105 counts with its revaluation (residual (1.000 + 50 - 10) +
    // (200 + 20 - 4)), as its synthetic line. 201, without brand, is listed.
    QCOMPARE(textsOf(r, "ppLbSubtotal"), QStringList({"Subtotal", "Subtotal", "Subtotal", "Subtotal"}));
    // In the order in which the categories print: 10, 2, 5 and 7. All the lists of subtotals below
    // follow it, and each adds up to its grand total, here 1 + 8 + 1 + 1 = 11.
    QCOMPARE(textsOf(r, "ppDBCalcQuantidadeSubtotal"), QStringList({"1", "8", "1", "1"}));
    QCOMPARE(textsOf(r, "ppDBCalcValorOriginalSubtotal"), QStringList({"90.000,00", "5.300,00", "500,00", "200,00"}));
    QCOMPARE(textsOf(r, "ppDBCalcAcumuladaSubtotal"), QStringList({"0,00", "180,00", "0,00", "0,00"}));
    QCOMPARE(textsOf(r, "ppDBCalcResidualSubtotal"), QStringList({"90.000,00", "4.496,00", "500,00", "0,00"}));
    QCOMPARE(textsOf(r, "ppLbTotalGeral"), QStringList{"Total Geral"});
    QCOMPARE(textsOf(r, "ppDBCalcQuantidadeTotalGeral"), QStringList{"11"});
    QCOMPARE(textsOf(r, "ppDBCalcValorOriginalTotalGeral"), QStringList{"96.000,00"});
    QCOMPARE(textsOf(r, "ppDBCalcAcumuladaTotalGeral"), QStringList{"180,00"});
    QCOMPARE(textsOf(r, "ppDBCalcResidualTotalGeral"), QStringList{"94.996,00"});
    // The fixed figures above prove the amounts of this register; this proves that the printed
    // values themselves add up to the printed totals.
    QCOMPARE(footingErrors(r, kAnalyticFooting), QStringList());
    const Page &last = r.page(r.pageCount() - 1);
    QVERIFY(last.commandsOf("ppDBCalcResidualTotalGeral")[0]->font.bold());
    QVERIFY(!r.page(0).commandsOf("ppDBCATEGORIA").isEmpty());
}

void tst_asset_list_reports::syntheticLineAndHeadings()
{
    Choices c = choices(Formato::Sintetico);
    c.tipo = Tipo::Todos;
    const Report &r = produce(c);
    // The helper below reads its lines from page 0 whatever page findText reports, so the list has
    // to fit on one page.
    QCOMPARE(r.pageCount(), 1);
    const Page &p = r.page(0);
    auto line = [&](const QString &code) {
        const Found f = findText(r, "ppDBCODIGO_BEM", code);
        // The band ends a hair above the bottom of the line's own text, so that the line below,
        // which may start right there, is not joined to it.
        return drawnBetween(p, f.item.rect.top() - 0.01, f.item.rect.bottom() - 0.01);
    };
    const QMap<QString, QString> mesa = line("101");
    const QList<std::pair<const char *, const char *>> expected = {
        {"ppDBBEM", "Mesa"},
        {"ppDBDATA_AQUISICAO", "10/01/2020"},
        {"ppDBDATA_ATIVACAO", "01/02/2020"},
        {"ppDBVALOR_ORIGINAL", "1.200,00"},
        {"ppDBTAXA_DEPRECIACAO", "20,00 %"},
        {"ppDBVALOR_MERCADO", "1.000,00"},
        {"ppDBVALOR_BASE_DEPRECIACAO", "1.200,00"},
        {"ppDBVALOR_DEPRECIACAO_ACUMULADA", "60,00"},
        {"ppDBVALOR_RESIDUAL", "1.140,00"},
        {"ppDBTEMPO_RESIDUAL", "4,75"},
    };
    for (const auto &[name, text] : expected) QCOMPARE(mesa.value(name), QString::fromUtf8(text));
    QVERIFY(!mesa.contains("ppDBDATA_BAIXA"));
    // remaining life in money format here, rates with the percent sign
    QCOMPARE(line("106").value("ppDBTEMPO_RESIDUAL"), QString("10,00"));
    const QMap<QString, QString> galpao = line("105");
    QCOMPARE(galpao.value("ppDBTAXA_DEPRECIACAO_NORMAL"), QString("10,00 %"));
    QCOMPARE(galpao.value("ppDBTAXA_ANUAL_REAVALIACAO"), QString("15,00 %"));
    QCOMPARE(galpao.value("ppDBVALOR_REAVALIACAO"), QString("300,00"));
    QCOMPARE(galpao.value("ppDBVALOR_DEPRECIACAO_REAVA"), QString("4,00"));
    QCOMPARE(line("102").value("ppDBDATA_BAIXA"), QString("15/03/2024"));
    const auto code = p.commandsOf("ppDBCODIGO_BEM");
    QCOMPARE(code[0]->alignment, reporting::TextAlignment::Right);
    QCOMPARE(code[0]->font.pointSizeF(), 7.0);

    // the two-word headings wrap within their columns, blanks and all; each
    // category repeats them
    const auto fourTimes = [](const QStringList &l) { return l + l + l + l; };
    QCOMPARE(textsOf(r, "ppDBCATEGORIA").size(), 4);
    // A heading that wraps is drawn as one text per line, so every category adds two texts to each
    // of these elements.
    QCOMPARE(p.textsOf("ppLbTaxaDepreciacao"), fourTimes({"Taxa", "Depreciação"}));
    QCOMPARE(p.textsOf("ppLbTempoResidual"), fourTimes({"Tempo", "Residual"}));
    QCOMPARE(p.textsOf("ppLbValorOriginal"), fourTimes({"Valor", "Original"}));
    QCOMPARE(p.textsOf("ppLbDepreciacaoReavaliacao"), fourTimes({"Depreciação", "Reavaliação"}));
    QVERIFY(p.commandsOf("ppLbValorOriginal")[0]->font.bold());
    // the heading over the last two columns spans them and stands above theirs
    const auto span = p.commandsOf("ppLbDepreciacaoReavaliacao");
    const auto normal = p.commandsOf("ppDBTAXA_DEPRECIACAO_NORMAL");
    const auto anual = p.commandsOf("ppDBTAXA_ANUAL_REAVALIACAO");
    QCOMPARE(span[0]->rect.left(), normal[0]->rect.left());
    QCOMPARE(span[0]->rect.right(), anual[0]->rect.right());
    // span[1] is the second line of the wrapped heading, the lower one, so its bottom edge is the
    // one that must clear the headings beneath.
    QVERIFY(span[1]->rect.bottom() <= p.commandsOf("ppLbNormal")[0]->rect.top() + 1e-6);
    // columns do not overlap, in the order of the table
    const QStringList order{"ppDBCODIGO_BEM", "ppDBBEM", "ppDBDATA_AQUISICAO", "ppDBDATA_ATIVACAO",
                            "ppDBDATA_BAIXA", "ppDBVALOR_ORIGINAL", "ppDBTAXA_DEPRECIACAO", "ppDBVALOR_MERCADO",
                            "ppDBVALOR_BASE_DEPRECIACAO", "ppDBVALOR_DEPRECIACAO_ACUMULADA", "ppDBVALOR_REAVALIACAO",
                            "ppDBVALOR_BASE_REAVALIACAO", "ppDBVALOR_DEPRECIACAO_REAVA", "ppDBVALOR_RESIDUAL",
                            "ppDBTEMPO_RESIDUAL", "ppDBTAXA_DEPRECIACAO_NORMAL", "ppDBTAXA_ANUAL_REAVALIACAO"};
    // The right edge of the column before. This checks the layout itself and not the drawn texts,
    // so a column that happens to be blank for these assets is checked as well. The list must name
    // the columns from left to right.
    double right = 0;
    for (const QString &name : order) {
        const auto *e = r.find<reporting::DBText>(name);
        QVERIFY2(e, qPrintable(name));
        QVERIFY2(e->geometry().left() >= right, qPrintable(name));
        right = e->geometry().right();
    }
    QVERIFY(right <= r.pageSetup().printableWidth() + 1e-6);
}

void tst_asset_list_reports::syntheticTotals_data()
{
    QTest::addColumn<bool>("agregados");
    QTest::addColumn<QStringList>("subtotals");
    QTest::addColumn<QString>("total");
    // The items aggregated to 106 (70 + 30) are listed on lines of their
    // own and count there only: ticking the option changes no total.
    QTest::newRow("unticked") << false << QStringList{"90.000,00", "5.300,00"} << "95.300,00";
    QTest::newRow("ticked") << true << QStringList{"90.000,00", "5.300,00"} << "95.300,00";
}

void tst_asset_list_reports::syntheticTotals()
{
    QFETCH(bool, agregados);
    QFETCH(QStringList, subtotals);
    QFETCH(QString, total);
    Choices c = choices(Formato::Sintetico);
    c.imprimirAgregado = agregados;
    const Report &r = produce(c);
    QCOMPARE(textsOf(r, "ppDBSUBTOTAL_VALOR_ORIGINAL"), subtotals);
    QCOMPARE(textsOf(r, "ppDBTOTAL_VALOR_ORIGINAL"), QStringList{total});
    QCOMPARE(textsOf(r, "ppDBCalcVALOR_DEPRECIACAO_ACUMULADASubtotal"), QStringList({"0,00", "180,00"}));
    QCOMPARE(textsOf(r, "ppDBCalcVALOR_RESIDUALSubtotal"), QStringList({"90.000,00", "4.496,00"}));
    // 90.000,00 + 4.496,00. The analytic list in analyticTotals has 500,00 more because it also
    // takes in the assets of third parties.
    QCOMPARE(textsOf(r, "ppDBCalcVALOR_RESIDUALTotalGeral"), QStringList{"94.496,00"});
    QCOMPARE(textsOf(r, "ppDBCalcVALOR_MERCADOTotalGeral"), QStringList{"1.000,00"});
    QCOMPARE(textsOf(r, "ppDBCalcVALOR_REAVALIACAOTotalGeral"), QStringList{"300,00"});
    QCOMPARE(textsOf(r, "ppLbTotalGeral"), QStringList{"Total Geral"});
    // no count, and no totals of dates, rates or remaining life
    const QStringList footer = textsOf(r, "ppLbSubtotal");
    QCOMPARE(footer.size(), 2);
    // Not just left blank: the layout has no such elements.
    for (const char *name : {"ppDBCalcTAXA_DEPRECIACAOSubtotal", "ppDBCalcTEMPO_RESIDUALSubtotal",
                                "ppDBCalcQuantidadeSubtotal"})
        QVERIFY(!r.find<reporting::DBCalc>(name));
    QVERIFY(r.page(0).commandsOf("ppDBTOTAL_VALOR_ORIGINAL")[0]->font.bold());
    QVERIFY(!r.page(0).commandsOf("ppDBSUBTOTAL_VALOR_ORIGINAL")[0]->font.bold());
}

void tst_asset_list_reports::aggregatesBlock()
{
    Choices c = choices(Formato::Sintetico);
    c.imprimirAgregado = true;
    const Report &r = produce(c);
    const Page &p = r.page(0);
    // only asset 106 has items: one block under its line, before the next asset
    QCOMPARE(p.textsOf("ppLbAgregados"), QStringList{"Agregados"});
    // Items 107 and 108 are assets too and print on lines of their own under ppDBCODIGO_BEM. The
    // positions below rely on that: the line of 107 follows that of 106, and the block must lie
    // between them.
    QCOMPARE(p.textsOf("ppDBAgregadoCODIGO_BEM"), QStringList({"107", "108"}));
    QCOMPARE(p.textsOf("ppDBAgregadoDESCRICAO_BEM"), QStringList({"Pneu", "Arado"}));
    QCOMPARE(p.textsOf("ppDBAgregadoDATA_AQUISICAO"), QStringList({"01/04/2023", "01/03/2024"}));
    QCOMPARE(p.textsOf("ppDBAgregadoDATA_ATIVACAO"), QStringList({"01/06/2023", "01/05/2024"}));
    QCOMPARE(p.textsOf("ppDBAgregadoVALOR_ORIGINAL"), QStringList({"70,00", "30,00"}));
    QCOMPARE(p.textsOf("ppLbTotal"), QStringList{"Total:"});
    QCOMPARE(p.textsOf("ppDBCalcAgregadoValorOriginal"), QStringList{"100,00"});
    const double trator = findText(r, "ppDBCODIGO_BEM", "106").item.rect.top();
    const double pneu = findText(r, "ppDBCODIGO_BEM", "107").item.rect.top();
    const TextItem title = findText(r, "ppLbAgregados", "Agregados").item;
    const TextItem sum = findText(r, "ppDBCalcAgregadoValorOriginal", "100,00").item;
    QVERIFY(title.rect.top() > trator && sum.rect.bottom() < pneu);
    QVERIFY(title.rect.left() >= 6.35 + 7.0);  // indented under the line

    // an asset without items takes no more room than its line
    const double mesa = findText(r, "ppDBCODIGO_BEM", "101").item.rect.top();
    const double cadeira = findText(r, "ppDBCODIGO_BEM", "102").item.rect.top();
    const double armario = findText(r, "ppDBCODIGO_BEM", "103").item.rect.top();
    // Lines of assets without items follow each other at one even step; an empty sub-report that
    // still took some height would show as a wider one.
    QCOMPARE(cadeira - mesa, armario - cadeira);
    QVERIFY(cadeira - mesa < 4.0);

    // unticked: no block, the sub-report's data set stays closed, and the
    // lines follow each other at the same step
    c.imprimirAgregado = false;
    // Produces the same report again, which replaces the pages `p` was read from. The positions
    // still needed were copied to plain numbers before.
    const Report &plain = produce(c);
    QVERIFY(textsOf(plain, "ppLbAgregados").isEmpty());
    QVERIFY(textsOf(plain, "ppDBAgregadoCODIGO_BEM").isEmpty());
    QVERIFY(!m_data->CDS_Agregado->active());
    QCOMPARE(findText(plain, "ppDBCODIGO_BEM", "107").item.rect.top()
                 - findText(plain, "ppDBCODIGO_BEM", "106").item.rect.top(),
             cadeira - mesa);
}

void tst_asset_list_reports::aggregatesUpToTheBaseDate()
{
    // At 01/04/2024 item 108 is listed as an asset but was aggregated to 106
    // only on 01/05/2024.
    Choices c = choices(Formato::Sintetico);
    c.imprimirAgregado = true;
    c.opcao = Opcao::Ativos;
    // Item 107 joined asset 106 on 01/06/2023 and is within the date; 108 is not, so the block's
    // sum falls from 100,00 to 70,00.
    c.dataBase = QDate(2024, 4, 1);
    const Report &r = produce(c);
    QVERIFY(textsOf(r, "ppDBCODIGO_BEM").contains("108"));
    QCOMPARE(textsOf(r, "ppDBAgregadoCODIGO_BEM"), QStringList{"107"});
    QCOMPARE(textsOf(r, "ppDBCalcAgregadoValorOriginal"), QStringList{"70,00"});
}

void tst_asset_list_reports::headerCheckBox_data()
{
    QTest::addColumn<bool>("agregados");
    QTest::newRow("unticked") << false;
    QTest::newRow("ticked") << true;
}

void tst_asset_list_reports::headerCheckBox()
{
    QFETCH(bool, agregados);
    Choices c = choices(Formato::Sintetico);
    c.imprimirAgregado = agregados;
    const Report &r = produce(c);
    const auto box = r.page(0).commandsOf("cbxImprimirAgregados");
    // The box is drawn either way; only its mark differs. Checking for its presence alone would
    // tell nothing about the choice.
    QCOMPARE(box.size(), 1);
    QCOMPARE(box[0]->checked, agregados);
    QCOMPARE(QColor::fromRgba(box[0]->color), QColor(Qt::black));
    const auto caption = r.page(0).commandsOf("ppLbImprimirAgregados");
    QCOMPARE(caption[0]->text, QString("Imprimir Agregados"));
    QVERIFY(caption[0]->font.italic());
    QVERIFY(caption[0]->rect.left() > box[0]->rect.right());
}

void tst_asset_list_reports::emptyResultIsOneBlankPage_data()
{
    QTest::addColumn<Formato>("formato");
    QTest::newRow("analytic") << Formato::Analitico;
    QTest::newRow("synthetic") << Formato::Sintetico;
}

void tst_asset_list_reports::emptyResultIsOneBlankPage()
{
    QFETCH(Formato, formato);
    Choices c = choices(formato);
    c.empresa = 4;  // allowed, but without asset settings
    Report &r = produce(c);
    // No rows still give one page, not none, and it stays without header and footer. The PDF must
    // therefore have one page and no text at all.
    QCOMPARE(r.pageCount(), 1);
    QVERIFY(r.page(0).isBlank());
    const QString path = m_dir.filePath(QStringLiteral("vazio-%1.pdf").arg(int(formato)));
    r.setDeviceType(reporting::DeviceType::PdfFile);
    r.setOutputFileName(path);
    r.printToDevices();
    r.setDeviceType(reporting::DeviceType::Screen);
    QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {path}), "Pages"), QString("1"));
    QCOMPARE(pdfTool("pdftotext", {path, "-"}).trimmed(), QString());
}

void tst_asset_list_reports::logoReadOncePerOwner()
{
    auto picture = [](const Report &r, const QString &name) -> QImage {
        const auto cmds = r.page(0).commandsOf(name);
        // A null image stands for a logo that was not drawn, and also for one drawn more than
        // once. The draw command holds only an index into the pictures of its page.
        if (cmds.size() != 1) return QImage();
        return r.page(0).images.at(size_t(cmds[0]->image));
    };
    const Choices analitico = choices(Formato::Analitico);
    const Choices sintetico = choices(Formato::Sintetico);

    // No logo at the first production: the header prints without one, and
    // the logo is not asked for again by the same owner.
    writeLogo({});
    AssetListReports first(m_lib->DBXConnection, m_data, [this] { return m_choices; });
    QVERIFY(picture(produce(analitico, &first), "ppImage1").isNull());
    writeLogo(bmp(Qt::red));
    QVERIFY(picture(produce(analitico, &first), "ppImage1").isNull());

    // Another owner reads it once, stretched over the logo's box.
    AssetListReports second(m_lib->DBXConnection, m_data, [this] { return m_choices; });
    const Report &r = produce(analitico, &second);
    const QImage red = picture(r, "ppImage1");
    QVERIFY(!red.isNull());
    QCOMPARE(red.pixelColor(0, 0), QColor(Qt::red));
    const auto cmd = r.page(0).commandsOf("ppImage1")[0];
    // At the margins of the page and filling the whole box: 47,9 by 16,1 is nearly 3 to 1, while
    // the picture is 2 to 1, so its proportions are not kept.
    QCOMPARE(cmd->rect, QRectF(6.35, 6.35, 47.9, 16.1));
    writeLogo(bmp(Qt::blue));
    QCOMPARE(picture(produce(analitico, &second), "ppImage1").pixelColor(0, 0), QColor(Qt::red));
    // the synthetic layout keeps its own logo, read at its first production
    QCOMPARE(picture(produce(sintetico, &second), "ppImage2").pixelColor(0, 0), QColor(Qt::blue));
    writeLogo({});
    QCOMPARE(picture(produce(sintetico, &second), "ppImage2").pixelColor(0, 0), QColor(Qt::blue));
}

void tst_asset_list_reports::databaseErrorEndsTheProduction()
{
    // The cost object's description cannot be read: the page header fails,
    // the production ends without pages and the error reaches the caller.
    {
        // The writer lives in a block of its own and is gone before the report reads. The second
        // block below gives the table its name back, without which every later lookup of a cost
        // object on this register would fail.
        auto w = embedded_db::DatabaseWriter::open(m_dbPath, 1000);
        w.exec(QStringLiteral("ALTER TABLE ATRIO_GER.OBJETO_CUSTO RENAME TO OBJETO_CUSTO_FORA"));
        w.commit();
    }
    Choices c = choices(Formato::Sintetico);
    // With a cost object chosen the header has to read its description, which is the lookup that
    // fails.
    c.objetoCusto = 100;
    QVERIFY_THROWS_EXCEPTION(data::DbError, produce(c));
    // The pages begun before the error are not kept. The production after the table is back shows
    // that the same report object can go on being used.
    QCOMPARE(m_reports->RB_Sintetico->pageCount(), 0);
    {
        auto w = embedded_db::DatabaseWriter::open(m_dbPath, 1000);
        w.exec(QStringLiteral("ALTER TABLE ATRIO_GER.OBJETO_CUSTO_FORA RENAME TO OBJETO_CUSTO"));
        w.commit();
    }
    QCOMPARE(textsOf(produce(c), "ppLbObjetoCustoSintetico"), QStringList{"100 - Administracao"});
}

void tst_asset_list_reports::assetCountsOnceAndTotalsFoot_data()
{
    QTest::addColumn<Choices>("c");
    Choices c = choices(Formato::Analitico);
    c.tipo = Tipo::Todos;
    QTest::newRow("analytic") << c;
    c.opcao = Opcao::Ativos;
    c.dataBase = QDate(2024, 2, 29);
    QTest::newRow("analytic, active at a base date") << c;
    c = choices(Formato::Sintetico);
    c.tipo = Tipo::Todos;
    QTest::newRow("synthetic") << c;
    c.imprimirAgregado = true;
    QTest::newRow("synthetic with the aggregated items") << c;
}

void tst_asset_list_reports::assetCountsOnceAndTotalsFoot()
{
    QFETCH(Choices, c);
    Report &r = m_faults->produce(c);
    QCOMPARE(footingErrors(r, c.formato == Formato::Analitico ? kAnalyticFooting : syntheticFooting()), QStringList());
    // The synthetic list prints no count of assets, so the rest holds for the analytic list alone.
    if (c.formato == Formato::Sintetico) return;
    // 102 and 109 (two exit invoices each) have two rows: one block, counted
    // once; 105 (a revaluation) is one row
    const QStringList blocks = textsOf(r, "ppDBBEM");
    for (const char *bem : {"102 - Cadeira", "105 - Galpao", "109 - Prensa"}) QCOMPARE(blocks.count(bem), 1);
    // The printed quantity must equal the number of blocks printed, whatever the register
    // contains, so this holds when assets are added to the fixture.
    QCOMPARE(textsOf(r, "ppDBCalcQuantidadeTotalGeral"), QStringList{QString::number(blocks.size())});
}

void tst_asset_list_reports::sameCodeInTwoCompaniesIsTwoBlocks()
{
    Report &r = m_faults->produce(choices(Formato::Analitico));
    QCOMPARE(textsOf(r, "ppDBBEM").count("101 - Mesa"), 2);
    QStringList companies;
    for (int i = 0; i < r.pageCount(); ++i) {
        const QList<TextItem> items = r.page(i).textItems();
        for (int k = 0; k < items.size(); ++k)
            if (items[k].name == "ppDBBEM" && items[k].text == "101 - Mesa")
                for (int j = k; j < items.size(); ++j)
                    if (items[j].name == "ppDBCODIGO_EMPRESA") {
                        companies << items[j].text;
                        break;
                    }
    }
    QCOMPARE(companies, QStringList({" 00001", " 00002"}));
    // each with its own value, and both in the totals
    QVERIFY(textsOf(r, "ppDBVALOR_ORIGINAL").contains("800,00"));
    QCOMPARE(footingErrors(r, kAnalyticFooting), QStringList());
}

void tst_asset_list_reports::blockShowsEveryInvoiceInAFixedOrder()
{
    // 109's invoices are stored 9002 first; its block lists 9001 first
    Report &r = m_faults->produce(choices(Formato::Analitico));
    const Found f = findText(r, "ppDBBEM", "109 - Prensa");
    QVERIFY(f.page >= 0);
    const double top = f.item.rect.top() - 1.4;
    // The band is 4 mm higher than usual so that the second invoice line is sure to start inside
    // it.
    const QMap<QString, QString> b = drawnBetween(r.page(f.page), top, top + kBlockHeight + 4.0);
    QCOMPARE(b.value("ppDBNOTA_SAIDA"), QString("90019002"));
    QCOMPARE(b.value("ppDBVALOR_TOTAL"), QString("R$ 10,00R$ 20,00"));
    // a revalued asset's block shows the revaluation's rates
    const Found g = findText(r, "ppDBBEM", "105 - Galpao");
    const double gtop = g.item.rect.top() - 1.4;
    const QMap<QString, QString> galpao = drawnBetween(r.page(g.page), gtop, gtop + kBlockHeight);
    QCOMPARE(galpao.value("ppDBTAXA_DEPRECIACAO_NORMAL"), QString("10,00"));
    QCOMPARE(galpao.value("ppDBTAXA_ANUAL_REAVALIACAO"), QString("15,00"));
}

void tst_asset_list_reports::widestAmountsNeverOverlap_data()
{
    QTest::addColumn<Formato>("formato");
    QTest::newRow("analytic") << Formato::Analitico;
    QTest::newRow("synthetic") << Formato::Sintetico;
}

void tst_asset_list_reports::widestAmountsNeverOverlap()
{
    QFETCH(Formato, formato);
    Choices c = choices(formato);
    c.categoria = 40;
    c.categoriaDescricao = QStringLiteral("Valores extremos");
    Report &r = m_faults->produce(c);
    // Gathers the texts of all pages into one constant list, since the positive and the negative
    // extreme may print on different pages.
    const QStringList all = [&] {
        QStringList t;
        for (int i = 0; i < r.pageCount(); ++i) t += r.page(i).texts();
        return t;
    }();
    QVERIFY(all.contains("999.999.999.999,99"));
    QVERIFY(all.contains("-999.999.999.999,99"));
    QCOMPARE(footingErrors(r, formato == Formato::Analitico ? kAnalyticFooting : syntheticFooting()), QStringList());
    // each printed text within its box, none smaller than the legible minimum
    for (int i = 0; i < r.pageCount(); ++i)
        for (const reporting::DrawCommand &cmd : r.page(i).commands) {
            // Commands other than text have no words to measure, and a text without a width has no
            // box to keep to.
            if (cmd.kind != reporting::DrawCommand::Text || cmd.rect.width() <= 0) continue;
            // Only the data fields, whose names start with "ppDB", must fit their boxes; captions
            // are let off this check but not the one of the font size below. The two belong
            // together: a value may not be made to fit by printing it smaller than 5 points.
            QVERIFY2(reporting::textWidthMm(cmd.font, cmd.text) <= cmd.rect.width() + 1e-3 || !cmd.name.startsWith("ppDB"),
                     qPrintable(cmd.name + ": " + cmd.text));
            QVERIFY(cmd.font.pointSizeF() >= 5.0);
        }

    const QString path = m_dir.filePath(QStringLiteral("extremos-%1.pdf").arg(int(formato)));
    writePdf(r, path);
    const QList<QList<Word>> words = pdfWords(path);
    QCOMPARE(words.size(), r.pageCount());
    int amounts = 0;
    for (const QList<Word> &page : words)
        for (const Word &w : page) amounts += w.text.endsWith("999.999.999.999,99");
    QVERIFY2(amounts >= 8, qPrintable(QString::number(amounts)));
    QCOMPARE(overlappingWords(words), QStringList());
}

void tst_asset_list_reports::longHeaderValuesAreCut_data()
{
    QTest::addColumn<Formato>("formato");
    QTest::newRow("analytic") << Formato::Analitico;
    QTest::newRow("synthetic") << Formato::Sintetico;
}

void tst_asset_list_reports::longHeaderValuesAreCut()
{
    QFETCH(Formato, formato);
    Choices c = choices(formato);
    c.opcao = Opcao::Baixados;
    c.baixaInicial = QDate(2000, 1, 1);
    c.baixaFinal = QDate(2030, 12, 31);
    c.tipoBaixa = 3;
    c.categoria = 2;
    // 34 characters taken eight times, 272 in all, far more than the line can hold.
    c.categoriaDescricao = QString(QStringLiteral("Moveis e utensilios de escritorio ")).repeated(8);
    Report &r = m_faults->produce(c);
    const Page &p = r.page(0);
    const double right = r.pageSizeMm().width() - 6.35;
    const QStringList names = formato == Formato::Analitico ? QStringList{"ppLabel4", "ppLabel99"}
                                                            : QStringList{"ppLabel49", "ppLabel94"};
    for (const QString &name : names) {
        const auto cmd = p.commandsOf(name);
        // One command means one line: the value is cut and does not wrap into the header lines
        // below.
        QCOMPARE(cmd.size(), 1);
        QVERIFY2(cmd[0]->text.endsWith(QChar(0x2026)), qPrintable(cmd[0]->text));
        // The cut must leave a good part of the text; a value reduced to little more than the
        // ellipsis would pass the other checks.
        QVERIFY2(cmd[0]->text.size() > 40, qPrintable(cmd[0]->text));
        QVERIFY(reporting::textWidthMm(cmd[0]->font, cmd[0]->text) <= cmd[0]->rect.width() + 1e-6);
        QVERIFY(cmd[0]->rect.right() <= right);
    }
    QVERIFY(p.commandsOf(names[0])[0]->text.startsWith("Baixados em 01/01/2000  31/12/2030   -   Tipo Baixa: Transferencia"));
}

void tst_asset_list_reports::cutTextEndsWithAnEllipsis()
{
    Choices c = choices(Formato::Sintetico);
    c.categoria = 40;
    Report &r = m_faults->produce(c);
    const QStringList descriptions = textsOf(r, "ppDBBEM");
    // Category 40 holds two assets, one with a description too long for its column and one with a
    // short one that must come out unchanged.
    QCOMPARE(descriptions.size(), 2);
    QVERIFY2(descriptions[0].startsWith("Usina hidreletrica") && descriptions[0].endsWith(QChar(0x2026)),
             qPrintable(descriptions[0]));
    // The blank before the ellipsis is dropped when the cut falls between two words.
    QVERIFY(!descriptions[0].contains(" \u2026"));
    QCOMPARE(descriptions[1], QString("Barragem"));
    // an asset without depreciation entries prints no "em" after its amount
    Report &a = m_faults->produce(choices(Formato::Analitico));
    const Found trator = findText(a, "ppDBBEM", "106 - Trator");
    const double top = trator.item.rect.top() - 1.4;
    const QMap<QString, QString> b = drawnBetween(a.page(trator.page), top, top + kBlockHeight);
    QCOMPARE(b.value("ppDBVALOR_DEPRECIACAO_ACUMULADA"), QString("0,00"));
    // The little word and the date are left out altogether, not printed as blanks, so neither has
    // a key in the map. Asset 101, which has entries, shows the opposite below.
    QVERIFY(!b.contains("ppLbem"));
    QVERIFY(!b.contains("ppDBDATA_ACUMULADA"));
    const Found mesa = findText(a, "ppDBBEM", "101 - Mesa");
    const double mtop = mesa.item.rect.top() - 1.4;
    QCOMPARE(drawnBetween(a.page(mesa.page), mtop, mtop + kBlockHeight).value("ppLbem"), QString("em"));
}

void tst_asset_list_reports::categoryHeaderNeverEndsAPage()
{
    Choices c = choices(Formato::Sintetico);
    c.empresa = 6;
    Report &r = m_faults->produce(c);
    // 31 fills the first page, leaving room for a header alone: 32 starts
    // the second page
    QCOMPARE(r.page(0).textsOf("ppDBCATEGORIA"), QStringList{"31 - Alfa"});
    // All the lines of category 31 are on the first page, as many as writeFaultRegister worked
    // out. A different number means that the layout and that calculation no longer agree.
    QCOMPARE(r.page(0).textsOf("ppDBCODIGO_BEM").size(), m_fillFirstPage);
    QCOMPARE(r.page(1).textsOf("ppDBCATEGORIA").value(0), QString("32 - Beta"));
    // and on no page does a bar stand without an asset line under it
    for (int i = 0; i < r.pageCount(); ++i) {
        const QList<TextItem> items = r.page(i).textItems();
        // The lowest bar must have an asset line further down; a bar above it has its own lines in
        // between. A page with neither fails as well, because both stay at -1.
        double lastBar = -1, lastLine = -1;
        for (const TextItem &t : items) {
            if (t.name == "ppDBCATEGORIA") lastBar = std::max(lastBar, t.rect.top());
            if (t.name == "ppDBCODIGO_BEM") lastLine = std::max(lastLine, t.rect.top());
        }
        QVERIFY2(lastBar < lastLine, qPrintable(QString::number(i + 1)));
    }
    const QString path = m_dir.filePath(QStringLiteral("quebras.pdf"));
    writePdf(r, path);
    const QStringList pages = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), r.pageCount());
    QVERIFY(!pages[0].contains("32 - Beta"));
    QVERIFY(pages[1].contains("Categoria: 32 - Beta"));
}

void tst_asset_list_reports::continuedCategoryRepeatsItsHeadings()
{
    Choices c = choices(Formato::Sintetico);
    c.empresa = 6;
    Report &r = m_faults->produce(c);
    QVERIFY(r.pageCount() >= 4);
    // every page opens with a category bar and the column headings; a page
    // that goes on with the category of the page before marks it continued
    QString previous;
    int continued = 0;
    for (int i = 0; i < r.pageCount(); ++i) {
        const reporting::Page &p = r.page(i);
        const QStringList bars = p.textsOf("ppDBCATEGORIA");
        QVERIFY2(!bars.isEmpty(), qPrintable(QString::number(i + 1)));
        // Twice the number of bars, because each of these headings wraps into two lines and each
        // line is a text of its own.
        QCOMPARE(p.textsOf("ppLbValorOriginal").size(), 2 * bars.size());
        QCOMPARE(p.textsOf("ppLbDepreciacaoReavaliacao").size(), 2 * bars.size());
        // findText searches the whole report, yet finds the line of this page, since no code
        // appears twice in company 6.
        const double firstLine = findText(r, "ppDBCODIGO_BEM", p.textsOf("ppDBCODIGO_BEM").value(0)).item.rect.top();
        QVERIFY(p.commandsOf("ppLbValorOriginal")[0]->rect.top() < firstLine);
        if (i > 0 && !previous.isEmpty()) {
            QCOMPARE(bars[0], previous + " (continuação)");
            ++continued;
        } else {
            QVERIFY(!bars[0].endsWith("(continuação)"));
        }
        // the category still open at the bottom of this page
        const QStringList subtotals = p.textsOf("ppLbSubtotal");
        QString open = bars.last();
        // The mark is taken off before the name is remembered; otherwise a category running over
        // three pages would be expected with the mark twice.
        open.remove(QStringLiteral(" (continuação)"));
        // Every category on the page has a bar, so as many subtotals as bars means that all are
        // closed. With the bars "32 - Beta (continuação)" and "33 - ..." and one subtotal, 1 is
        // less than 2 and the last bar is the one still open.
        previous = subtotals.size() >= bars.size() ? QString() : open;
    }
    QVERIFY(continued >= 2);
    const QString path = m_dir.filePath(QStringLiteral("continuacao.pdf"));
    writePdf(r, path);
    const QStringList pages = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
    QVERIFY(pages[2].contains("Categoria: 32 - Beta (continuação)"));
    QVERIFY(pages[2].contains("Valor"));
}

void tst_asset_list_reports::aggregatesStayWithTheirAsset()
{
    Choices c = choices(Formato::Sintetico);
    c.empresa = 6;
    c.imprimirAgregado = true;
    Report &r = m_faults->produce(c);
    QCOMPARE(footingErrors(r, syntheticFooting()), QStringList());
    int moved = 0;
    for (int i = 0; i < r.pageCount(); ++i) {
        const reporting::Page &p = r.page(i);
        // each block whole, under an asset line of the same page
        const QStringList titles = p.textsOf("ppLbAgregados");
        QCOMPARE(p.textsOf("ppDBCalcAgregadoValorOriginal").size(), titles.size());
        // Three items for each block, as writeFaultRegister stored them, and one sum for each in
        // the check before: a block split over two pages would upset the counts on both.
        QCOMPARE(p.textsOf("ppDBAgregadoCODIGO_BEM").size(), 3 * titles.size());
        if (!titles.isEmpty()) {
            const double firstTitle = p.commandsOf("ppLbAgregados")[0]->rect.top();
            const auto lines = p.commandsOf("ppDBCODIGO_BEM");
            // The first block on the page has an asset line above it, so no page opens with a
            // block whose asset stayed behind.
            QVERIFY(!lines.isEmpty() && lines[0]->rect.top() < firstTitle);
        }
        // a line and its block went to the next page together when they did
        // not fit here: room for a line is left empty
        const double footerTop = r.pageSizeMm().height() - 16.002 - 4.2;
        double bottom = 0;
        for (const TextItem &t : p.textItems())
            if (t.rect.top() < footerTop) bottom = std::max(bottom, t.rect.bottom());
        // The last page is left out, since it ends wherever the list ends. Two heights of a line
        // are taken as the limit because an ordinary break between lines leaves less than one.
        if (i + 1 < r.pageCount() && footerTop - bottom > 2 * r.detail()->height()) ++moved;
    }
    QVERIFY(moved >= 1);
}

void tst_asset_list_reports::analyticBlocksAndFootersKeepTogether()
{
    Choices c = choices(Formato::Analitico);
    c.empresa = 6;
    Report &r = m_faults->produce(c);
    QCOMPARE(footingErrors(r, kAnalyticFooting), QStringList());
    const QSizeF paper = r.pageSizeMm();
    for (int i = 0; i < r.pageCount(); ++i) {
        const reporting::Page &p = r.page(i);
        // every block whole: no page goes on with the invoice lines of a
        // block begun on the page before
        QVERIFY(p.textsOf("ppLbNotaSaida").size() >= p.textsOf("ppDBBEM").size());
        for (const TextItem &t : p.textItems()) {
            // Up to the first asset text only the header and a category bar may come. An invoice
            // caption before it would belong to a block begun on the page before.
            if (t.name == "ppDBBEM") break;
            QVERIFY2(t.name != "ppLbNotaSaida", qPrintable(QString::number(i + 1)));
        }
        for (const TextItem &t : p.textItems())
            QVERIFY2(t.rect.bottom() <= paper.height() - 16.002 + 1e-6, qPrintable(t.name));
        // a bar with a block under it, a subtotal under a block
        double lastBar = -1, lastBlock = -1, firstSubtotal = 1e9, firstBlock = 1e9;
        for (const TextItem &t : p.textItems()) {
            if (t.name == "ppDBCATEGORIA") lastBar = std::max(lastBar, t.rect.top());
            if (t.name == "ppDBBEM") {
                lastBlock = std::max(lastBlock, t.rect.top());
                firstBlock = std::min(firstBlock, t.rect.top());
            }
            if (t.name == "ppLbSubtotal" || t.name == "ppLbTotalGeral") firstSubtotal = std::min(firstSubtotal, t.rect.top());
        }
        // A page in the middle of a category has no bar; lastBar is then -1 and any block
        // satisfies the check.
        QVERIFY2(lastBar < lastBlock, qPrintable(QString::number(i + 1)));
        // 1e9 stands for a page without subtotal or grand total, where there is nothing to check.
        // Otherwise the topmost of them must have a block above it, so totals never stand alone at
        // the head of a page.
        QVERIFY2(firstSubtotal == 1e9 || firstBlock < firstSubtotal, qPrintable(QString::number(i + 1)));
    }
    // The thirty invoices of asset 3900, numbers 70000 to 70029, each printed once. The anchors
    // make the pattern cover the whole number.
    QCOMPARE(textsOf(r, "ppDBNOTA_SAIDA").filter(QRegularExpression("^700\\d\\d$")).size(), 30);
}

void tst_asset_list_reports::samePdfTextRunAfterRun_data()
{
    QTest::addColumn<Formato>("formato");
    QTest::newRow("analytic") << Formato::Analitico;
    QTest::newRow("synthetic") << Formato::Sintetico;
}

void tst_asset_list_reports::samePdfTextRunAfterRun()
{
    QFETCH(Formato, formato);
    Choices c = choices(formato);
    c.tipo = Tipo::Todos;
    c.imprimirAgregado = true;
    QStringList texts;
    // Both runs use the same report objects and open the rows again, so anything left over from
    // the first production would show in the second. Each run has a file of its own name, and the
    // time of printing is taken out because the minute may change between them.
    for (int run = 0; run < 2; ++run) {
        Report &r = m_faults->produce(c);
        const QString path = m_dir.filePath(QStringLiteral("repetido-%1-%2.pdf").arg(int(formato)).arg(run));
        writePdf(r, path);
        texts << pdfTextWithoutTime(path);
    }
    // Two empty texts would also be equal; this makes sure that a finished list is being compared.
    QVERIFY(texts[0].contains("Total Geral"));
    QCOMPARE(texts[1], texts[0]);
}

// Starts the application object that the fonts need and runs the test slots. The class is declared
// in this source and not in a header, so the output of moc for it is included right below.
QTEST_MAIN(tst_asset_list_reports)
#include "tst_asset_list_reports.moc"
