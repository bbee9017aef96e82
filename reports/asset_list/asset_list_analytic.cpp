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
    const Font f8{8};
    const Font section{8, true, true};
    const Font bem{9, true, true};
    // a caption at `x` and its field right after it
    auto pair = [&](const QString &text, const QString &dataField, double x, double y, double width,
                    TextAlignment a = kLeft, const QString &format = {}) {
        const Label *c = caption(b, text, x, y, f8);
        const double vx = c->geometry().right() + 1.0;
        if (format.isEmpty() && a == kLeft) return static_cast<DBText *>(textField(b, dataField, vx, y, width, f8));
        return field(b, dataField, vx, y, width, f8, a, format);
    };
    // a caption right-aligned to end at `right` and its field right after it
    auto pairTo = [&](const QString &text, const QString &dataField, double right, double y, double width,
                      TextAlignment a, const QString &format) {
        captionTo(b, text, right, y, f8);
        return field(b, dataField, right + 1.0, y, width, f8, a, format);
    };
    auto after = [](const reporting::Element *e, double gap = 0.8) { return e->geometry().right() + gap; };

    double y = 1.4;
    const Label *lbBem = caption(b, QStringLiteral("Bem:"), 0, y, bem);
    textField(b, QStringLiteral("BEM"), after(lbBem, 1.0), y, 140, bem);
    field(b, QStringLiteral("CODIGO_EMPRESA"), w - 12, y + 0.4, 12, f8, kRight);
    captionTo(b, QStringLiteral("Empresa:"), w - 12.8, y + 0.4, f8);

    y = 6.0;
    pair(QStringLiteral("Marca:"), QStringLiteral("MARCA"), 0, y, 85);
    pair(QStringLiteral("Modelo:"), QStringLiteral("MODELO"), 100, y, 85);

    y = 10.0;
    pair(QStringLiteral("Data Ativação:"), QStringLiteral("DATA_ATIVACAO"), 0, y, 15);
    pair(QStringLiteral("No Série:"), QStringLiteral("NUMERO_SERIE"), 40, y, 33);
    pair(QStringLiteral("No Placa (Registro):"), QStringLiteral("NUMERO_PLACA_REGISTRO"), 100, y, 22);
    pairTo(QStringLiteral("Vr. Mercado:"), QStringLiteral("VALOR_MERCADO"), w - 22, y, 21, kRight, kMoney);

    y = 14.0;
    pair(QStringLiteral("Obj. Custo:"), QStringLiteral("OBJETO_CUSTO"), 0, y, 83);
    pair(QStringLiteral("Local:"), QStringLiteral("LOCAL"), 100, y, 87);

    label(b, QStringLiteral("ppLbAquisicao"), QStringLiteral("Aquisição"), 0, 18.5, 40, section);
    y = 22.5;
    pair(QStringLiteral("Data Aquisição:"), QStringLiteral("DATA_AQUISICAO"), 0, y, 15);
    pair(QStringLiteral("Fornecedor:"), QStringLiteral("FORNECEDOR"), 40, y, 55);
    pair(QStringLiteral("Nota:"), QStringLiteral("NOTA"), 115, y, 20);
    pairTo(QStringLiteral("Valor Original:"), QStringLiteral("VALOR_ORIGINAL"), w - 22, y, 21, kRight, kMoney);

    label(b, QStringLiteral("ppLbDepreciacao"), QStringLiteral("Depreciação"), 0, 27.0, 40, section);
    // Lines 7 and 8 in three columns of right-aligned captions; line 6 has
    // four pairs and shares the first and the last column.
    const double colA = 33.0, colB = 99.0, colC = w - 42.0;
    y = 31.0;
    pairTo(QStringLiteral("Valor Base:"), QStringLiteral("VALOR_BASE_DEPRECIACAO"), colA, y, 21, kRight, kMoney);
    const DBText *vida = pairTo(QStringLiteral("Vida Útil:"), QStringLiteral("VIDA_UTIL"), 70, y, 8, kRight, {});
    caption(b, QStringLiteral("ano(s)"), after(vida), y, f8);
    pairTo(QStringLiteral("Taxa Depreciação:"), QStringLiteral("TAXA_DEPRECIACAO"), 118, y, 14, kRight, kRate);
    const DBText *acumulada = pairTo(QStringLiteral("Acumulada:"), QStringLiteral("VALOR_DEPRECIACAO_ACUMULADA"), colC,
                                     y, 21, kRight, kMoney);
    // "em" only before a date: an asset without depreciation entries has none
    auto *em = styled(b->add<ValueCaption>(QStringLiteral("ppLbem"), QStringLiteral("em"),
                                           QStringLiteral("DATA_ACUMULADA")),
                      after(acumulada), y, 0, f8, kLeft);
    em->setGeometry(em->left(), y, reporting::textWidthMm(em->font(), em->text()) + 0.3, em->height());
    field(b, QStringLiteral("DATA_ACUMULADA"), after(em), y, w - after(em), f8);

    y = 35.0;
    pairTo(QStringLiteral("Valor Base (Reavaliação):"), QStringLiteral("VALOR_BASE_REAVALIACAO"), colA, y, 21, kLeft,
           kMoney);
    const DBText *tempo =
        pairTo(QStringLiteral("Tempo Residual:"), QStringLiteral("TEMPO_RESIDUAL"), colB, y, 12, kRight, kYears);
    caption(b, QStringLiteral("ano(s)"), after(tempo), y, f8);
    pairTo(QStringLiteral("Acumulada (Reavaliação):"), QStringLiteral("VALOR_DEPRECIACAO_REAVA"), colC, y, 21, kRight,
           kMoney);

    y = 39.0;
    pairTo(QStringLiteral("Valor Residual:"), QStringLiteral("VALOR_RESIDUAL"), colA, y, 21, kRight, kMoney);
    const DBText *normal = pairTo(QStringLiteral("Taxa depreciação Reavaliação:"),
                                  QStringLiteral("TAXA_DEPRECIACAO_NORMAL"), colB, y, 12, kRight, kMoney);
    caption(b, QStringLiteral("%"), after(normal), y, f8);
    const DBText *anual = pairTo(QStringLiteral("Taxa anual após Reavaliação:"),
                                 QStringLiteral("TAXA_ANUAL_REAVALIACAO"), colC, y, 21, kRight, kMoney);
    caption(b, QStringLiteral("%"), after(anual), y, f8);

    label(b, QStringLiteral("ppLbBaixa"), QStringLiteral("Baixa"), 0, 43.5, 40, section);
    y = 47.5;
    pair(QStringLiteral("Data:"), QStringLiteral("DATA_BAIXA"), 0, y, 15);
    pair(QStringLiteral("Tipo:"), QStringLiteral("TIPO_BAIXA"), 40, y, 80);

    // Each row of the asset is one of its exit invoices (or its only row,
    // without one): every invoice gets its line.
    Band *d = r->detail();
    d->setObjectName(QStringLiteral("ppDetailBand2"));
    d->setHeight(4.0);
    const Label *lbNota = caption(d, QStringLiteral("Nota Saída:"), 0, 0, f8);
    field(d, QStringLiteral("NOTA_SAIDA"), lbNota->geometry().right() + 1.0, 0, 24, f8);
    const Label *lbValor = caption(d, QStringLiteral("Valor:"), 40, 0, f8);
    styled(d->add<CurrencyText>(QStringLiteral("ppDBVALOR_TOTAL"), QStringLiteral("VALOR_TOTAL")),
           lbValor->geometry().right() + 1.0, 0, 40, f8, kLeft)
        ->setMinimumFontSize(kMinimumPoints);
    g2->footer()->setHeight(2.2);

    // Category and grand totals, computed over the rows as they pass, each
    // asset once, from the first row that its block shows: "Quantidade" is
    // the number of blocks and the sums foot with the values printed. The
    // values stand in right-aligned boxes laid from the right margin, each
    // caption just before its box, at the same places in both bands.
    struct TotalBox {
        QString caption, name, field;
        DBCalc::CalcType type;
        double width;
    };
    const QList<TotalBox> sums = {
        {QStringLiteral("Quantidade:"), QStringLiteral("Quantidade"), QStringLiteral("BEM"), DBCalc::Count, 12},
        {QStringLiteral("Valor Original:"), QStringLiteral("ValorOriginal"), QStringLiteral("VALOR_ORIGINAL"),
         DBCalc::Sum, 26},
        {QStringLiteral("Acumulada:"), QStringLiteral("Acumulada"), QStringLiteral("VALOR_DEPRECIACAO_ACUMULADA"),
         DBCalc::Sum, 26},
        {QStringLiteral("Residual:"), QStringLiteral("Residual"), QStringLiteral("VALOR_RESIDUAL"), DBCalc::Sum, 26},
    };
    QList<double> boxLeft;
    double right = w;
    const QFont widest = reporting::reportFont(QStringLiteral("Arial"), 9, true);
    for (auto it = sums.crbegin(); it != sums.crend(); ++it) {
        boxLeft.prepend(right - it->width);
        right = boxLeft.first() - 0.8 - reporting::textWidthMm(widest, it->caption) - 4.0;
    }
    auto totals = [&](Band *band, const QString &suffix, Font f, reporting::Group *reset, const QString &title) {
        band->setHeight(6.5);
        rule(band, QStringLiteral("ppLineTotal") + suffix, 0, 0.5, w);
        const double ty = 1.4;
        label(band, QStringLiteral("ppLb") + suffix, title, 0, ty, 28, f);
        for (int i = 0; i < sums.size(); ++i) {
            captionTo(band, sums[i].caption, boxLeft[i] - 0.8, ty, f);
            calc(band, QStringLiteral("ppDBCalc") + sums[i].name + suffix, sums[i].field, sums[i].type, boxLeft[i], ty,
                 sums[i].width, f, reset)
                ->setFirstRowOf(g2);
        }
    };
    g1->footer()->setObjectName(QStringLiteral("ppGroupFooterBand1"));
    totals(g1->footer(), QStringLiteral("Subtotal"), {9}, g1, QStringLiteral("Subtotal"));
    Band *s = r->summary();
    s->setObjectName(QStringLiteral("ppSummaryBand2"));
    totals(s, QStringLiteral("TotalGeral"), {9, true}, nullptr, QStringLiteral("Total Geral"));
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
