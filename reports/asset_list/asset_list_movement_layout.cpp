// The layout RB_Movimentacao (A4 landscape, one line per category with the
// movement of cost, accumulated depreciation, net revaluation and carrying
// amount over the period, a total line and, when the data break the rules,
// a note) and its handlers.
#include "asset_list_reports.h"

#include "asset_list_data.h"
#include "asset_list_layout_kit.h"
#include "asset_list_movement.h"

#include "data/client_dataset.h"
#include "session/db_helpers.h"

namespace asset_list {

using namespace kit;

namespace {

// The columns of the movement: the category takes what the twelve amounts
// leave.
struct MovementGrid {
    // categoryWidth is computed from count, gap and amount, which therefore have to stay declared
    // before it. Twelve columns of 19 + 1 mm take 240 mm, so a width of 277 would leave 37 for the
    // category.
    explicit MovementGrid(double width) : width(width), categoryWidth(width - count * step()) {}
    double step() const { return amount + gap; }
    // The gap stands before each column, so the last one ends exactly at the right edge:
    // categoryWidth + 1 + 11 * 20 + 19 = categoryWidth + 240 = width.
    double left(int k) const { return categoryWidth + gap + k * step(); }

    const int count = int(kMovementFigures.size());
    const double gap = 1.0, amount = 19.0;
    const double lh7 = reporting::lineHeightMm(reporting::reportFont(QStringLiteral("Arial"), 7, true));
    double width, categoryWidth;
};

// Column headings under the choice lines: each group's name over its
// columns, then the columns' names, wrapped in two lines.
void movementHeadings(Band *ph, const MovementGrid &grid)
{
    const Font bold7{7, true};
    struct Group {
        QString name;
        int first, count;
    };
    // First column and number of columns of each group. Together they must cover all the columns
    // of the grid without overlap: 4 + 4 + 2 + 2 = 12.
    const Group groups[] = {{QStringLiteral("Custo"), 0, 4},
                            {QStringLiteral("Depreciação acumulada"), 4, 4},
                            {QStringLiteral("Reavaliação líquida"), 8, 2},
                            {QStringLiteral("Valor líquido contábil"), 10, 2}};
    // In the order of kMovementFigures, with at least grid.count entries, since the loop below
    // indexes both by the same k.
    const QString columns[] = {QStringLiteral("Saldo inicial"), QStringLiteral("Adições"),
                               QStringLiteral("Baixas"), QStringLiteral("Saldo final"),
                               QStringLiteral("Saldo inicial"), QStringLiteral("Depreciação do período"),
                               QStringLiteral("Baixas"), QStringLiteral("Saldo final"),
                               QStringLiteral("Saldo inicial"), QStringLiteral("Saldo final"),
                               QStringLiteral("Inicial"), QStringLiteral("Final")};
    const double groupTop = 37.0;
    for (const Group &g : groups) {
        const double x = grid.left(g.first);
        // The gap after the group's last column is left out, so that the rules of neighbouring
        // groups do not touch: four columns give 4 * 20 - 1 = 79 mm.
        const double span = g.count * grid.step() - grid.gap;
        label(ph, captionName(ph, g.name), g.name, x, groupTop, span, bold7, kCenter);
        rule(ph, QStringLiteral("ppLineGrupo%1").arg(g.first), x, groupTop + grid.lh7 + 0.2, span);
    }
    const double headTop = groupTop + grid.lh7 + 0.5;
    // Placed on the second of the two heading lines, level with the last line of the column names.
    label(ph, QStringLiteral("ppLbCategoriaColuna"), QStringLiteral("Categoria"), 0, headTop + grid.lh7, grid.categoryWidth,
          bold7);
    for (int k = 0; k < grid.count; ++k) {
        auto *h = label(ph, captionName(ph, columns[k]), columns[k], grid.left(k), headTop, grid.amount, bold7, kRight);
        h->setWordWrap(true);
        // Counted with the label's own font and the column's width, so it has to come after
        // label() has set the font.
        const int lines = int(reporting::wrapText(columns[k], h->font(), grid.amount).size());
        // Aligns the names at the bottom: one line starts at headTop + lh7, two lines start at
        // headTop. A name that wrapped into three would start above headTop and run into the
        // group's rule, so names must fit in two lines of 19 mm.
        h->setGeometry(grid.left(k), headTop + grid.lh7 * (2 - lines), grid.amount, grid.lh7 * lines);
    }
    const double headBottom = headTop + 2 * grid.lh7 + 0.3;
    rule(ph, QStringLiteral("ppLineColunasMovimentacao"), 0, headBottom, grid.width);
    // Set last, from the lowest element, so that the first category line starts below the
    // headings.
    ph->setHeight(headBottom + 0.5);
}

// One line per category.
void movementLine(Band *d, const MovementGrid &grid)
{
    const Font f7{7};
    d->setObjectName(QStringLiteral("ppDetailBandMovimentacao"));
    const double lineTop = 0.4;
    // A long category is cut with an ellipsis, while an amount too wide for its column is printed
    // in smaller type.
    textField(d, QStringLiteral("CATEGORIA"), 0, lineTop, grid.categoryWidth, f7);
    for (int k = 0; k < grid.count; ++k) field(d, kMovementFigures[k], grid.left(k), lineTop, grid.amount, f7, kRight, kMoney);
    d->setHeight(lineTop + grid.lh7 + 0.4);
}

// The total line, from the statement's totals, and the note (returned).
Label *movementTotals(Band *s, const MovementGrid &grid)
{
    const Font bold7{7, true};
    s->setObjectName(QStringLiteral("ppSummaryBandMovimentacao"));
    rule(s, QStringLiteral("ppLineTotalMovimentacao"), 0, 0.3, grid.width);
    const double ty = 0.8;
    label(s, QStringLiteral("ppLbTotalMovimentacao"), QStringLiteral("Total"), 0, ty, grid.categoryWidth, bold7);
    // Plain fields and not DBCalc sums: the TOTAL_ columns hold the same value on every row, so it
    // does not matter which row is current when the summary prints.
    for (int k = 0; k < grid.count; ++k)
        field(s, QStringLiteral("TOTAL_") + kMovementFigures[k], grid.left(k), ty, grid.amount, bold7, kRight, kMoney);
    rule(s, QStringLiteral("ppLineTotalMovimentacao2"), 0, ty + grid.lh7 + 0.4, grid.width);
    Label *observacao = label(s, QStringLiteral("ppLbObservacao"), QString(), 0, ty + grid.lh7 + 1.2, grid.width, {7, false, true});
    observacao->setWordWrap(true);
    // Replaces the one-line box that label() gave the note with one of two lines, into which it
    // wraps.
    observacao->setGeometry(0, ty + grid.lh7 + 1.2, grid.width, 2 * grid.lh7);
    // The note starts at ty + lh7 + 1.2 and is two lines high, which leaves 0.4 mm under it. The
    // room is kept even when the note is hidden.
    s->setHeight(ty + 3 * grid.lh7 + 1.6);
    return observacao;
}

} // namespace

// Runs in a fixed order: the page setup gives the printable width the grid needs, and the frame
// must exist before its third caption is changed and the headings are added to its header band.
// Texts that depend on the run are left to the two before-print handlers.
void AssetListReports::buildMovimentacao()
{
    auto *r = RB_Movimentacao = new Report(this, QStringLiteral("RB_Movimentacao"));
    setupPage(r, QPageLayout::Landscape);
    r->setDataPipeline(m_data->CDS_Movimentacao);
    r->setBeforePrint([this] { RB_MovimentacaoBeforePrint(); });

    const Frame frame = buildFrame(r, QStringLiteral("Movimentação do Imobilizado"),
                                   {QStringLiteral("ppHeaderBand3"), QStringLiteral("ppImage3"),
                                    QStringLiteral("ppLbTituloMovimentacao"), QStringLiteral("ppLbEmpresaMovimentacao"),
                                    QStringLiteral("ppLbObjetoCustoMovimentacao"),
                                    QStringLiteral("ppLbPeriodoMovimentacao"),
                                    QStringLiteral("ppLbCategoriaMovimentacao"), QStringLiteral("ppLbTipoMovimentacao"),
                                    QStringLiteral("ppLbUsuarioMovimentacao")});
    // Same order as Frame::values; the third slot, the option in the shared frame, holds the
    // period here.
    m_headerMovimentacao = {frame.values[0], frame.values[1], frame.values[2], frame.values[3], frame.values[4]};
    m_ppImage3 = frame.image;
    m_ppUsuarioMovimentacao = frame.usuario;
    Band *ph = r->pageHeader();
    ph->setBeforePrint([this] { fillHeader(m_headerMovimentacao, Formato::Movimentacao); });
    // The third choice line is the period.
    if (auto *opcao = r->findChild<Label *>(QStringLiteral("ppLbOpcao"))) {
        // Taken before the text changes, because the new caption has to end where the old one did.
        const QRectF g = opcao->geometry();
        opcao->setObjectName(QStringLiteral("ppLbPeriodo"));
        opcao->setText(QStringLiteral("Período:"));
        const double width = reporting::textWidthMm(opcao->font(), opcao->text()) + 0.3;
        // The width is measured from the new text and the box grows or shrinks to the left: with a
        // right edge at 30 and a width of 12, it starts at 18.
        opcao->setGeometry(g.right() - width, g.top(), width, g.height());
    }

    const MovementGrid grid(r->pageSetup().printableWidth());
    movementHeadings(ph, grid);
    movementLine(r->detail(), grid);
    m_ppObservacao = movementTotals(r->summary(), grid);
}

// Fills in what is known only when the report is printed: the logo, the user and the note on the
// rows now in the dataset.
void AssetListReports::RB_MovimentacaoBeforePrint()
{
    loadLogo(m_ppImage3, m_logoMovimentacaoLoaded);
    m_ppUsuarioMovimentacao->setText(QStringLiteral("Usuário: ") + session::GetUsuarioBanco(*m_connection));
    const QString note = movementNote(*m_data->CDS_Movimentacao);
    m_ppObservacao->setText(note);
    // Set on every run, in both directions, so that a note hidden for one period shows again for
    // another that needs it.
    m_ppObservacao->setVisible(!note.isEmpty());
}

} // namespace asset_list
