// The analytic layout RB_Analitico (A4 portrait, one block per asset) and its
// handlers.
#include "asset_list_reports.h"

#include "asset_list_data.h"
#include "asset_list_layout_kit.h"

#include "data/client_dataset.h"
#include "reporting/text_metrics.h"
#include "session/db_helpers.h"

namespace asset_list {

using namespace kit;

namespace {

// Writes the asset block's captions and fields: a caption with its field
// right after it, or a caption right-aligned to end at a column with its
// field after it.
class BlockWriter {
public:
    explicit BlockWriter(Band *band) : b(band) {}

    DBText *pair(const QString &text, const QString &dataField, double x, double y, double width,
                 TextAlignment a = kLeft, const QString &format = {}) const
    {
        const Label *c = caption(b, text, x, y, f8);
        const double vx = c->geometry().right() + 1.0;
        if (format.isEmpty() && a == kLeft) return static_cast<DBText *>(textField(b, dataField, vx, y, width, f8));
        return field(b, dataField, vx, y, width, f8, a, format);
    }
    DBText *pairTo(const QString &text, const QString &dataField, double right, double y, double width,
                   TextAlignment a, const QString &format) const
    {
        captionTo(b, text, right, y, f8);
        return field(b, dataField, right + 1.0, y, width, f8, a, format);
    }
    // A unit ("ano(s)", "%") just after a field.
    void unit(const reporting::Element *after, const QString &text, double y) const
    {
        caption(b, text, after->geometry().right() + 0.8, y, f8);
    }
    void section(const char *name, const QString &text, double y) const
    {
        label(b, QString::fromLatin1(name), text, 0, y, 40, Font{8, true, true});
    }

    Band *const b;
    const Font f8{8};
};

// The asset, its identification (brand and model, activation, serial and
// plate numbers, market value, cost object and place) and its acquisition.
void buildIdentification(const BlockWriter &bw, double w)
{
    Band *b = bw.b;
    const Font bem{9, true, true};
    double y = 1.4;
    const Label *lbBem = caption(b, QStringLiteral("Bem:"), 0, y, bem);
    textField(b, QStringLiteral("BEM"), lbBem->geometry().right() + 1.0, y, 140, bem);
    field(b, QStringLiteral("CODIGO_EMPRESA"), w - 12, y + 0.4, 12, bw.f8, kRight);
    captionTo(b, QStringLiteral("Empresa:"), w - 12.8, y + 0.4, bw.f8);

    y = 6.0;
    bw.pair(QStringLiteral("Marca:"), QStringLiteral("MARCA"), 0, y, 85);
    bw.pair(QStringLiteral("Modelo:"), QStringLiteral("MODELO"), 100, y, 85);

    y = 10.0;
    bw.pair(QStringLiteral("Data Ativação:"), QStringLiteral("DATA_ATIVACAO"), 0, y, 15);
    bw.pair(QStringLiteral("No Série:"), QStringLiteral("NUMERO_SERIE"), 40, y, 33);
    bw.pair(QStringLiteral("No Placa (Registro):"), QStringLiteral("NUMERO_PLACA_REGISTRO"), 100, y, 22);
    bw.pairTo(QStringLiteral("Vr. Mercado:"), QStringLiteral("VALOR_MERCADO"), w - 22, y, 21, kRight, kMoney);

    y = 14.0;
    bw.pair(QStringLiteral("Obj. Custo:"), QStringLiteral("OBJETO_CUSTO"), 0, y, 83);
    bw.pair(QStringLiteral("Local:"), QStringLiteral("LOCAL"), 100, y, 87);

    bw.section("ppLbAquisicao", QStringLiteral("Aquisição"), 18.5);
    y = 22.5;
    bw.pair(QStringLiteral("Data Aquisição:"), QStringLiteral("DATA_AQUISICAO"), 0, y, 15);
    bw.pair(QStringLiteral("Fornecedor:"), QStringLiteral("FORNECEDOR"), 40, y, 55);
    bw.pair(QStringLiteral("Nota:"), QStringLiteral("NOTA"), 115, y, 20);
    bw.pairTo(QStringLiteral("Valor Original:"), QStringLiteral("VALOR_ORIGINAL"), w - 22, y, 21, kRight, kMoney);
}

// The depreciation section: lines 7 and 8 in three columns of right-aligned
// captions; line 6 has four pairs and shares the first and the last column.
void buildDepreciation(const BlockWriter &bw, double w)
{
    Band *b = bw.b;
    bw.section("ppLbDepreciacao", QStringLiteral("Depreciação"), 27.0);
    const double colA = 33.0, colB = 99.0, colC = w - 42.0;
    double y = 31.0;
    bw.pairTo(QStringLiteral("Valor Base:"), QStringLiteral("VALOR_BASE_DEPRECIACAO"), colA, y, 21, kRight, kMoney);
    bw.unit(bw.pairTo(QStringLiteral("Vida Útil:"), QStringLiteral("VIDA_UTIL"), 70, y, 8, kRight, {}),
            QStringLiteral("ano(s)"), y);
    bw.pairTo(QStringLiteral("Taxa Depreciação:"), QStringLiteral("TAXA_DEPRECIACAO"), 118, y, 14, kRight, kRate);
    const DBText *acumulada = bw.pairTo(QStringLiteral("Acumulada:"), QStringLiteral("VALOR_DEPRECIACAO_ACUMULADA"),
                                        colC, y, 21, kRight, kMoney);
    // "em" only before a date: an asset without depreciation entries has none
    auto *em = styled(b->add<ValueCaption>(QStringLiteral("ppLbem"), QStringLiteral("em"),
                                           QStringLiteral("DATA_ACUMULADA")),
                      acumulada->geometry().right() + 0.8, y, 0, bw.f8, kLeft);
    em->setGeometry(em->left(), y, reporting::textWidthMm(em->font(), em->text()) + 0.3, em->height());
    const double dateX = em->geometry().right() + 0.8;
    field(b, QStringLiteral("DATA_ACUMULADA"), dateX, y, w - dateX, bw.f8);

    y = 35.0;
    bw.pairTo(QStringLiteral("Valor Base (Reavaliação):"), QStringLiteral("VALOR_BASE_REAVALIACAO"), colA, y, 21, kLeft,
              kMoney);
    bw.unit(bw.pairTo(QStringLiteral("Tempo Residual:"), QStringLiteral("TEMPO_RESIDUAL"), colB, y, 12, kRight, kYears),
            QStringLiteral("ano(s)"), y);
    bw.pairTo(QStringLiteral("Acumulada (Reavaliação):"), QStringLiteral("VALOR_DEPRECIACAO_REAVA"), colC, y, 21,
              kRight, kMoney);

    y = 39.0;
    bw.pairTo(QStringLiteral("Valor Residual:"), QStringLiteral("VALOR_RESIDUAL"), colA, y, 21, kRight, kMoney);
    bw.unit(bw.pairTo(QStringLiteral("Taxa depreciação Reavaliação:"), QStringLiteral("TAXA_DEPRECIACAO_NORMAL"), colB,
                      y, 12, kRight, kMoney),
            QStringLiteral("%"), y);
    bw.unit(bw.pairTo(QStringLiteral("Taxa anual após Reavaliação:"), QStringLiteral("TAXA_ANUAL_REAVALIACAO"), colC, y,
                      21, kRight, kMoney),
            QStringLiteral("%"), y);

    bw.section("ppLbBaixa", QStringLiteral("Baixa"), 43.5);
    y = 47.5;
    bw.pair(QStringLiteral("Data:"), QStringLiteral("DATA_BAIXA"), 0, y, 15);
    bw.pair(QStringLiteral("Tipo:"), QStringLiteral("TIPO_BAIXA"), 40, y, 80);
}

// Each row of the asset is one of its exit invoices (or its only row,
// without one): every invoice gets its line.
void buildInvoiceLine(Band *d)
{
    const Font f8{8};
    d->setHeight(4.0);
    const Label *lbNota = caption(d, QStringLiteral("Nota Saída:"), 0, 0, f8);
    field(d, QStringLiteral("NOTA_SAIDA"), lbNota->geometry().right() + 1.0, 0, 24, f8);
    const Label *lbValor = caption(d, QStringLiteral("Valor:"), 40, 0, f8);
    styled(d->add<CurrencyText>(QStringLiteral("ppDBVALOR_TOTAL"), QStringLiteral("VALOR_TOTAL")),
           lbValor->geometry().right() + 1.0, 0, 40, f8, kLeft)
        ->setMinimumFontSize(kMinimumPoints);
}

// Category and grand totals, computed over the rows as they pass, each asset
// once, from the first row that its block shows (`block`): "Quantidade" is
// the number of blocks and the sums foot with the values printed. The values
// stand in right-aligned boxes laid from the right margin, each caption just
// before its box, at the same places in both bands.
struct TotalBox {
    QString caption, name, field;
    DBCalc::CalcType type;
    double width;
    double left = 0;
};

QList<TotalBox> totalBoxes(double w)
{
    QList<TotalBox> sums = {
        {QStringLiteral("Quantidade:"), QStringLiteral("Quantidade"), QStringLiteral("BEM"), DBCalc::Count, 12},
        {QStringLiteral("Valor Original:"), QStringLiteral("ValorOriginal"), QStringLiteral("VALOR_ORIGINAL"),
         DBCalc::Sum, 26},
        {QStringLiteral("Acumulada:"), QStringLiteral("Acumulada"), QStringLiteral("VALOR_DEPRECIACAO_ACUMULADA"),
         DBCalc::Sum, 26},
        {QStringLiteral("Residual:"), QStringLiteral("Residual"), QStringLiteral("VALOR_RESIDUAL"), DBCalc::Sum, 26},
    };
    double right = w;
    const QFont widest = reporting::reportFont(QStringLiteral("Arial"), 9, true);
    for (auto it = sums.rbegin(); it != sums.rend(); ++it) {
        it->left = right - it->width;
        right = it->left - 0.8 - reporting::textWidthMm(widest, it->caption) - 4.0;
    }
    return sums;
}

void buildTotals(Band *band, const QList<TotalBox> &sums, double w, const QString &suffix, Font f,
                 reporting::Group *reset, reporting::Group *block, const QString &title)
{
    band->setHeight(6.5);
    rule(band, QStringLiteral("ppLineTotal") + suffix, 0, 0.5, w);
    const double ty = 1.4;
    label(band, QStringLiteral("ppLb") + suffix, title, 0, ty, 28, f);
    for (const TotalBox &box : sums) {
        captionTo(band, box.caption, box.left - 0.8, ty, f);
        calc(band, QStringLiteral("ppDBCalc") + box.name + suffix, box.field, box.type, box.left, ty, box.width, f, reset)
            ->setFirstRowOf(block);
    }
}

} // namespace

void AssetListReports::buildAnalitico()
{
    auto *r = RB_Analitico = new Report(this, QStringLiteral("RB_Analitico"));
    setupPage(r, QPageLayout::Portrait);
    r->setDataPipeline(m_data->CDS_Analitico);
    r->setBeforePrint([this] { RB_AnaliticoBeforePrint(); });
    const double w = r->pageSetup().printableWidth();

    const Frame frame = buildFrame(r, QStringLiteral("Relação de Bens - Analítico"),
                                   {QStringLiteral("ppHeaderBand2"), QStringLiteral("ppImage1"),
                                    QStringLiteral("ppLbTituloAnalitico"), QStringLiteral("ppLabel2"),
                                    QStringLiteral("ppLbObjetoCustoAnalitico"), QStringLiteral("ppLabel4"),
                                    QStringLiteral("ppLabel99"), QStringLiteral("ppLabel101"),
                                    QStringLiteral("ppNomeUsuario")});
    m_headerAnalitico = {frame.values[0], frame.values[1], frame.values[2], frame.values[3], frame.values[4]};
    m_ppImage1 = frame.image;
    m_ppNomeUsuario = frame.usuario;
    r->pageHeader()->setBeforePrint([this] { ppHeaderBand2BeforePrint(); });

    // Category bar.
    reporting::Group *g1 = r->addGroup(QStringLiteral("ppGroup1"), QStringLiteral("CATEGORIA"));
    Band *gh1 = g1->header();
    gh1->setHeight(6.5);
    bar(gh1, QStringLiteral("ppShapeCategoria"), 0.8, w, 5.0);
    const Font bar9{9, true};
    const Label *lbCategoria =
        caption(gh1, QStringLiteral("Categoria:"), 1.5, 1.4, bar9, QStringLiteral("ppLbCategoriaBarra"));
    textField(gh1, QStringLiteral("CATEGORIA"), lbCategoria->geometry().right() + 1.0, 1.4, 170, bar9);

    // The asset block: nine lines in three sections, then one line per exit
    // invoice. An asset is one block, whatever its number of rows: the group
    // breaks on its identity.
    reporting::Group *g2 = r->addGroup(QStringLiteral("ppGroup2"), QStringLiteral("BEM"));
    g2->setBreakFields({QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("CODIGO_BEM"), QStringLiteral("ID_BEM")});
    g2->setKeepTogether(true);
    Band *b = g2->header();
    b->setHeight(51.5);
    rule(b, QStringLiteral("ppLineBem"), 0, 0.5, w);
    const BlockWriter bw(b);
    buildIdentification(bw, w);
    buildDepreciation(bw, w);

    Band *d = r->detail();
    d->setObjectName(QStringLiteral("ppDetailBand2"));
    buildInvoiceLine(d);
    g2->footer()->setHeight(2.2);

    const QList<TotalBox> sums = totalBoxes(w);
    g1->footer()->setObjectName(QStringLiteral("ppGroupFooterBand1"));
    buildTotals(g1->footer(), sums, w, QStringLiteral("Subtotal"), {9}, g1, g2, QStringLiteral("Subtotal"));
    Band *s = r->summary();
    s->setObjectName(QStringLiteral("ppSummaryBand2"));
    buildTotals(s, sums, w, QStringLiteral("TotalGeral"), {9, true}, nullptr, g2, QStringLiteral("Total Geral"));
    rule(s, QStringLiteral("ppLineTotalGeral2"), 0, 5.6, w);
}

void AssetListReports::RB_AnaliticoBeforePrint()
{
    loadLogo(m_ppImage1, m_logoAnaliticoLoaded);
    m_ppNomeUsuario->setText(QStringLiteral("Usuário: ") + session::GetUsuarioBanco(*m_connection));
}

void AssetListReports::ppHeaderBand2BeforePrint()
{
    fillHeader(m_headerAnalitico, Formato::Analitico);
}

} // namespace asset_list
