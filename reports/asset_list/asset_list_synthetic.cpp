// The synthetic layout RB_Sintetico (A4 landscape, one line per asset with its
// aggregated items) and its handlers.
#include "asset_list_reports.h"

#include "asset_list_data.h"
#include "asset_list_layout_kit.h"

#include "data/client_dataset.h"
#include "reporting/sub_report.h"
#include "reporting/text_metrics.h"
#include "session/db_helpers.h"

namespace asset_list {

using namespace kit;

namespace {

// How a column is totalled under a category and at the end of the report: Sum adds up the lines
// with a calc component, FromRow prints a total that the row already carries, and None leaves the
// place empty. buildTotals is where the choice is made.
enum class Total { None, Sum, FromRow };

// One column of the line, shared by buildHeadings, buildLine and buildTotals so that heading,
// value and total stand over each other. A width of 0 asks for the space that the other columns
// leave.
struct Column {
    QString heading;
    QString field;
    QString format;
    TextAlignment align;
    double width;
    Total total;
};

// The line's columns and where they stand on a page `w` mm wide: the
// description takes what the others leave.
struct Grid {
    QList<Column> columns;
    // Both lists run parallel to columns: left[i] and width[i] are the final place in mm, with the
    // 0 width already resolved. Use these for placing components, not Column::width.
    QList<double> left, width;
    double gap = 1.0;
};

// Lays the columns from left to right. The fixed widths add up to 237.5 mm and the 16 gaps to 16
// mm, so on a page 280 mm wide the description gets 26.5 mm. A new or wider column takes its
// space, and its gap, from the description.
Grid gridFor(double w)
{
    Grid g;
    // The two revaluation rates have to stay last: buildHeadings finds them by position, counting
    // from the end, to place the heading they share.
    g.columns = {
        {QStringLiteral("Bem"), QStringLiteral("CODIGO_BEM"), {}, kRight, 10, Total::None},
        {QStringLiteral("Descrição"), QStringLiteral("BEM"), {}, kLeft, 0, Total::None},
        {QStringLiteral("Aquisição"), QStringLiteral("DATA_AQUISICAO"), {}, kLeft, 12.5, Total::None},
        {QStringLiteral("Ativação"), QStringLiteral("DATA_ATIVACAO"), {}, kLeft, 12.5, Total::None},
        {QStringLiteral("Data Baixa"), QStringLiteral("DATA_BAIXA"), {}, kLeft, 12.5, Total::None},
        {QStringLiteral("Valor Original"), QStringLiteral("VALOR_ORIGINAL"), kMoney, kRight, 17, Total::FromRow},
        {QStringLiteral("Taxa         Depreciação"), QStringLiteral("TAXA_DEPRECIACAO"), kRate, kRight, 15,
         Total::None},
        {QStringLiteral("Valor Mercado"), QStringLiteral("VALOR_MERCADO"), kMoney, kRight, 17, Total::Sum},
        {QStringLiteral("Base Depreciação"), QStringLiteral("VALOR_BASE_DEPRECIACAO"), kMoney, kRight, 17, Total::Sum},
        {QStringLiteral("Vlr. Depreciação"), QStringLiteral("VALOR_DEPRECIACAO_ACUMULADA"), kMoney, kRight, 17,
         Total::Sum},
        {QStringLiteral("Valor Reavaliação"), QStringLiteral("VALOR_REAVALIACAO"), kMoney, kRight, 17, Total::Sum},
        {QStringLiteral("Base Reavaliação"), QStringLiteral("VALOR_BASE_REAVALIACAO"), kMoney, kRight, 17, Total::Sum},
        {QStringLiteral("Vlr. Depreciação Reavaliação"), QStringLiteral("VALOR_DEPRECIACAO_REAVA"), kMoney, kRight, 20,
         Total::Sum},
        {QStringLiteral("Valor Residual"), QStringLiteral("VALOR_RESIDUAL"), kMoney, kRight, 17, Total::Sum},
        {QStringLiteral("Tempo   Residual"), QStringLiteral("TEMPO_RESIDUAL"), kMoney, kRight, 12, Total::None},
        {QStringLiteral("Normal"), QStringLiteral("TAXA_DEPRECIACAO_NORMAL"), kRate, kRight, 12, Total::None},
        {QStringLiteral("Anual"), QStringLiteral("TAXA_ANUAL_REAVALIACAO"), kRate, kRight, 12, Total::None},
    };
    double fixed = g.gap * (g.columns.size() - 1);
    for (const Column &c : g.columns) fixed += c.width;
    double x = 0;
    for (const Column &c : g.columns) {
        // Only one column may have width 0. A second one would also be given the whole remainder,
        // and the line would run past the page.
        g.left << x;
        g.width << (c.width > 0 ? c.width : w - fixed);
        x += g.width.last() + g.gap;
    }
    return g;
}

// Height in mm of one line of Arial 7. Headings, asset line and totals derive their positions from
// it, so they follow the font's metrics and not a fixed number.
double lineHeight7(bool bold)
{
    return reporting::lineHeightMm(reporting::reportFont(QStringLiteral("Arial"), 7, bold));
}

// Category bar and the column headings: three lines, the two-word headings
// wrapped within their column and standing on the lower two, the heading
// over the two revaluation rates on the upper two.
void buildHeadings(Band *gh, const Grid &grid, double w)
{
    bar(gh, QStringLiteral("ppShapeCategoria"), 0.8, w, 4.4);
    const Font bar8{8, true};
    // The category's name starts 1 mm after the right edge of this caption, so the caption has to
    // be placed first.
    const Label *lbCategoria =
        caption(gh, QStringLiteral("Categoria:"), 1.5, 1.3, bar8, QStringLiteral("ppLbCategoriaBarra"));
    textField(gh, QStringLiteral("CATEGORIA"), lbCategoria->geometry().right() + 1.0, 1.3, 200, bar8)
        ->setRepeatedSuffix(QStringLiteral(" (continuação)"));
    rule(gh, QStringLiteral("ppLineColunas1"), 0, 5.9, w);
    const double headTop = 6.3;
    const double lh7 = lineHeight7(true);
    const Font bold7{7, true};
    for (int i = 0; i < grid.columns.size(); ++i) {
        const Column &c = grid.columns[i];
        // a money heading stands a gap inside its column, over the digits,
        // and so wraps as the other two-word headings do
        const double hw = c.format == kMoney ? grid.width[i] - grid.gap : grid.width[i];
        // Moves the left edge by whatever the width lost, so the right edge stays on the column's.
        // A money column of 17 mm gets a heading 16 mm wide that begins 1 mm further in.
        const double hx = grid.left[i] + grid.width[i] - hw;
        auto *h = label(gh, captionName(gh, c.heading), c.heading, hx, 0, hw, bold7, c.align);
        h->setWordWrap(true);
        // The label is created at height 0 first because the wrapping is measured with its own
        // font. The line count then pushes it down to the common bottom: one line starts two line
        // heights below headTop, two lines start one below. A heading that wrapped into four lines
        // would begin above headTop and run into the rule.
        const int lines = int(reporting::wrapText(c.heading, h->font(), hw).size());
        h->setGeometry(hx, headTop + lh7 * (3 - lines), hw, lh7 * lines);
    }
    // Index of the last column but one, 15 of 0 to 16. The shared heading runs from its left edge
    // to the right edge of the last column, 12 + 1 + 12 = 25 mm, and takes the two line heights
    // above the single-word headings of both.
    const int normal = int(grid.columns.size()) - 2;
    const double spanWidth = grid.left[normal + 1] + grid.width[normal + 1] - grid.left[normal];
    auto *span = label(gh, QStringLiteral("ppLbDepreciacaoReavaliacao"), QStringLiteral("Depreciação Reavaliação"),
                       grid.left[normal], headTop, spanWidth, bold7, kCenter);
    span->setWordWrap(true);
    span->setGeometry(grid.left[normal], headTop, spanWidth, lh7 * 2);
    const double headBottom = headTop + lh7 * 3;
    rule(gh, QStringLiteral("ppLineColunas2"), 0, headBottom + 0.4, w);
    gh->setHeight(headBottom + 0.8);
}

// The asset's line; returns its bottom.
double buildLine(Band *d, const Grid &grid)
{
    const Font f7{7};
    const double lineTop = 0.3;
    for (int i = 0; i < grid.columns.size(); ++i) {
        const Column &c = grid.columns[i];
        // The description goes through textField, which is given no alignment or format, so those
        // members of its Column have no effect here.
        if (c.field == QLatin1String("BEM"))
            textField(d, c.field, grid.left[i], lineTop, grid.width[i], f7);
        else
            field(d, c.field, grid.left[i], lineTop, grid.width[i], f7, c.align, c.format);
    }
    // Computed from the font and not from the fields; buildSintetico places the sub-report right
    // under this value.
    return lineTop + lineHeight7(false);
}

// The small table of an asset's aggregated items: title, one line per item, total.
void buildAggregatesTable(reporting::SubReport *sub)
{
    // Positions are in mm from the sub-report's own left edge, not the page's. The table is 114 +
    // 22 = 136 mm wide, and both rules take that width from val + valW, so the value column has to
    // remain the rightmost one.
    const Font head{6, true, true};
    const Font f6{6};
    // columns of the small table
    const double code = 0, codeW = 12, desc = 14, descW = 60, acq = 76, act = 95, dateW = 17, val = 114, valW = 22;
    Band *t = sub->title();
    t->setHeight(6.7);
    label(t, QStringLiteral("ppLbAgregados"), QStringLiteral("Agregados"), 0, 0.4, 40, {7, true});
    const double hy = 3.5;
    label(t, QStringLiteral("ppLbAgregadoCodigo"), QStringLiteral("Código"), code, hy, codeW, head, kRight);
    label(t, QStringLiteral("ppLbAgregadoDescricao"), QStringLiteral("Descrição"), desc, hy, descW, head);
    label(t, QStringLiteral("ppLbAgregadoDataAquisicao"), QStringLiteral("Data Aquisição"), acq, hy, dateW + 1, head);
    label(t, QStringLiteral("ppLbAgregadoDataAtivacao"), QStringLiteral("Data Ativação"), act, hy, dateW, head);
    label(t, QStringLiteral("ppLbAgregadoValorOriginal"), QStringLiteral("Valor Original"), val, hy, valW, head, kRight);
    rule(t, QStringLiteral("ppLineAgregados"), 0, 6.3, val + valW);

    Band *sd = sub->detail();
    sd->setHeight(2.7);
    const double dy = 0.15;
    // The item fields have the same names as fields of the asset's line, CODIGO_BEM or
    // VALOR_ORIGINAL for example. The explicit ppDBAgregado names keep the two sets of components
    // apart.
    styled(sd->add<DBText>(QStringLiteral("ppDBAgregadoCODIGO_BEM"), QStringLiteral("CODIGO_BEM")), code, dy, codeW, f6,
           kRight);
    textField(sd, QStringLiteral("DESCRICAO_BEM"), desc, dy, descW, f6, QStringLiteral("ppDBAgregadoDESCRICAO_BEM"));
    styled(sd->add<DBText>(QStringLiteral("ppDBAgregadoDATA_AQUISICAO"), QStringLiteral("DATA_AQUISICAO")), acq, dy,
           dateW, f6, kLeft);
    styled(sd->add<DBText>(QStringLiteral("ppDBAgregadoDATA_ATIVACAO"), QStringLiteral("DATA_ATIVACAO")), act, dy,
           dateW, f6, kLeft);
    styled(sd->add<DBText>(QStringLiteral("ppDBAgregadoVALOR_ORIGINAL"), QStringLiteral("VALOR_ORIGINAL")), val, dy,
           valW, f6, kRight)
        ->setDisplayFormat(kMoney);

    Band *ss = sub->summary();
    ss->setHeight(4.2);
    rule(ss, QStringLiteral("ppLineAgregadosTotal"), 0, 0.3, val + valW);
    captionTo(ss, QStringLiteral("Total:"), val - 1, 0.6, head);
    // The table has no groups, hence no reset group for its sum.
    calc(ss, QStringLiteral("ppDBCalcAgregadoValorOriginal"), QStringLiteral("VALOR_ORIGINAL"), DBCalc::Sum, val, 0.6,
         valW, head, nullptr);
}

// A category's or the grand totals: report sums, and the acquisition value
// from the rows (each asset once).
void buildTotals(Band *band, const Grid &grid, double w, const QString &suffix, Font f, reporting::Group *reset,
                 const QString &title)
{
    // The suffix goes into every component name, because this function runs once for the group
    // footer and once for the summary: ppDBCalcVALOR_MERCADOSubtotal and
    // ppDBCalcVALOR_MERCADOTotalGeral, for example.
    rule(band, QStringLiteral("ppLineTotal") + suffix, 0, 0.3, w);
    const double ty = 0.8;
    label(band, QStringLiteral("ppLb") + suffix, title, 0, ty, 30, f);
    for (int i = 0; i < grid.columns.size(); ++i) {
        const Column &c = grid.columns[i];
        if (c.total == Total::Sum) {
            calc(band, QStringLiteral("ppDBCalc") + c.field + suffix, c.field, DBCalc::Sum, grid.left[i], ty,
                 grid.width[i], f, reset);
        } else if (c.total == Total::FromRow) {
            // The reset group also tells which total is wanted: with a group the category's,
            // without one the whole report's. Both field names are fixed, so marking another
            // column FromRow would print the acquisition total there too, whatever that column's
            // own field is.
            const QString rowField = reset ? QStringLiteral("SUBTOTAL_VALOR_ORIGINAL") : QStringLiteral("TOTAL_VALOR_ORIGINAL");
            field(band, rowField, grid.left[i], ty, grid.width[i], f, kRight, kMoney);
        }
    }
    band->setHeight(ty + lineHeight7(true) + 0.4);
}

} // namespace

// Puts the layout together once; what depends on the user's choices is filled in by the
// BeforePrint handlers set here. The order matters: the page is set up before its printable width
// is read, and each band's content is placed before the heights and positions derived from it.
void AssetListReports::buildSintetico()
{
    auto *r = RB_Sintetico = new Report(this, QStringLiteral("RB_Sintetico"));
    setupPage(r, QPageLayout::Landscape);
    r->setDataPipeline(m_data->CDS_Sintetico);
    r->setBeforePrint([this] { RB_SinteticoBeforePrint(); });
    const double w = r->pageSetup().printableWidth();

    const Frame frame = buildFrame(r, QStringLiteral("Relação de Bens - Sintético"),
                                   {QStringLiteral("ppHeaderBand1"), QStringLiteral("ppImage2"),
                                    QStringLiteral("ppLbTituloSintetico"), QStringLiteral("ppLabel47"),
                                    QStringLiteral("ppLbObjetoCustoSintetico"), QStringLiteral("ppLabel49"),
                                    QStringLiteral("ppLabel94"), QStringLiteral("ppLabel96"),
                                    QStringLiteral("ppLabel54")});
    m_headerSintetico = {frame.values[0], frame.values[1], frame.values[2], frame.values[3], frame.values[4]};
    m_ppImage2 = frame.image;
    m_ppLabel54 = frame.usuario;
    Band *ph = r->pageHeader();
    ph->setBeforePrint([this] { ppHeaderBand1BeforePrint(); });
    const double cbY = frame.lastChoiceLineTop;
    m_cbxImprimirAgregados = ph->add<reporting::CheckBox>(QStringLiteral("cbxImprimirAgregados"));
    // The box ends at w - 27.2, which leaves 0.7 mm before its label. The label then runs up to
    // the right margin.
    m_cbxImprimirAgregados->setGeometry(w - 30, cbY + 0.2, 2.8, 2.8);
    m_cbxImprimirAgregados->setColor(Qt::black);
    label(ph, QStringLiteral("ppLbImprimirAgregados"), QStringLiteral("Imprimir Agregados"), w - 26.5, cbY, 26.5,
          {8, false, true});

    const Grid grid = gridFor(w);
    // A page that continues a category starts with its bar and the headings
    // again, the bar marked as continued.
    reporting::Group *g = r->addGroup(QStringLiteral("ppGroup3"), QStringLiteral("CATEGORIA"));
    g->setReprintHeader(true);
    buildHeadings(g->header(), grid, w);

    // One line per asset, then its aggregated items.
    Band *d = r->detail();
    d->setObjectName(QStringLiteral("ppDetailBand1"));
    // The handler loads the items of the asset whose line is about to print, so the sub-report
    // below finds its rows ready.
    d->setBeforePrint([this] { ppDetailBand1BeforePrint(); });
    const double lineBottom = buildLine(d, grid);
    auto *sub = m_SubRepAgregado = d->add<reporting::SubReport>(QStringLiteral("SubRepAgregado"));
    // Given no height of its own, so the band's height set below covers just the asset's line and
    // the 0.2 mm gap. The 7.4 mm indent is taken off the width to keep the right edge on the
    // margin.
    sub->setGeometry(7.4, lineBottom + 0.2, w - 7.4, 0);
    sub->setDataPipeline(m_data->CDS_Agregado);
    d->setHeight(sub->geometry().bottom());
    buildAggregatesTable(sub);

    g->footer()->setObjectName(QStringLiteral("ppGroupFooterBand3"));
    buildTotals(g->footer(), grid, w, QStringLiteral("Subtotal"), {7}, g, QStringLiteral("Subtotal"));
    Band *s = r->summary();
    s->setObjectName(QStringLiteral("ppSummaryBand1"));
    buildTotals(s, grid, w, QStringLiteral("TotalGeral"), {7, true}, nullptr, QStringLiteral("Total Geral"));
    // Stands at the height buildTotals has just set, so it must come after that call; the band
    // then grows by 0.4 mm to hold it.
    rule(s, QStringLiteral("ppLineTotalGeral2"), 0, s->height(), w);
    s->setHeight(s->height() + 0.4);
}

// Reads the choices when printing starts, not when the layout is built, so a layout already built
// follows later changes.
void AssetListReports::RB_SinteticoBeforePrint()
{
    loadLogo(m_ppImage2, m_logoSinteticoLoaded);
    m_ppLabel54->setText(QStringLiteral("Usuário: ") + session::GetUsuarioBanco(*m_connection));
    m_SubRepAgregado->setVisible(m_choices().imprimirAgregado);
}

void AssetListReports::ppHeaderBand1BeforePrint()
{
    // The check box takes its state from the same Choices that fillHeader returns for the header,
    // so the two agree.
    const Choices c = fillHeader(m_headerSintetico, Formato::Sintetico);
    m_cbxImprimirAgregados->setChecked(c.imprimirAgregado);
}

void AssetListReports::ppDetailBand1BeforePrint()
{
    // Closed first so that the previous asset's items cannot appear under this one, and so that
    // the open below runs the query with the new parameters.
    m_data->CDS_Agregado->close();
    const Choices c = m_choices();
    // Without aggregated items the dataset stays closed and no query runs; RB_SinteticoBeforePrint
    // has hidden the sub-report for the same choice.
    if (!c.imprimirAgregado) return;
    // Depends on CDS_Sintetico standing on the row being printed. The query runs once for each
    // detail line, so a long list with items costs as many round trips as it has assets. The id
    // travels as a double, which is exact for whole numbers up to 2^53.
    bindAggregateStatement(*m_data->Q_Agregado,
                           m_data->CDS_Sintetico->fieldByName(QStringLiteral("ID_BEM"))->asFloat(), c);
    m_data->CDS_Agregado->open();
}

} // namespace asset_list
