#include "asset_list_reports.h"

#include "asset_list_data.h"

#include "data/client_dataset.h"
#include "reporting/elements.h"
#include "reporting/report.h"
#include "reporting/sub_report.h"
#include "reporting/text_metrics.h"
#include "session/db_helpers.h"

namespace asset_list {

namespace {

using reporting::Band;
using reporting::DBCalc;
using reporting::DBText;
using reporting::Label;
using reporting::Report;
using reporting::TextAlignment;

const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
const QString kRate = QStringLiteral("0.00 %");
const QString kYears = QStringLiteral("#,0.##;-#,0.##");
const QColor kBarColor(238, 238, 238);

constexpr auto kLeft = TextAlignment::Left;
constexpr auto kRight = TextAlignment::Right;
constexpr auto kCenter = TextAlignment::Center;

struct Font {
    double points;
    bool bold = false;
    bool italic = false;
};

// A data text cut at the edge of its box, so that a long description does not
// run into the next column.
class FittedDBText : public DBText {
public:
    using DBText::DBText;

    QString textFor(const reporting::RenderContext &ctx) const override
    {
        const QString text = DBText::textFor(ctx);
        if (reporting::textWidthMm(font(), text) <= width()) return text;
        qsizetype fits = 0;
        qsizetype tooLong = text.size();
        while (tooLong - fits > 1) {
            const qsizetype mid = (fits + tooLong) / 2;
            if (reporting::textWidthMm(font(), text.left(mid)) <= width()) fits = mid;
            else tooLong = mid;
        }
        return text.left(fits);
    }
};

template <class T>
T *styled(T *e, double x, double y, double w, Font f, TextAlignment a)
{
    e->setFont(QStringLiteral("Arial"), f.points, f.bold, f.italic);
    e->setGeometry(x, y, w, reporting::lineHeightMm(e->font()));
    e->setAlignment(a);
    return e;
}

// An element name made of the caption's letters: "Vida Útil:" -> "ppLbVidaUtil",
// numbered when the report has one of that name already.
QString captionName(const Band *band, const QString &text)
{
    QString name = QStringLiteral("ppLb");
    for (QChar ch : text.normalized(QString::NormalizationForm_D))
        if (ch.isLetterOrNumber() && ch.unicode() < 128) name += ch;
    const QObject *report = band;
    while (report->parent() && !qobject_cast<const Report *>(report)) report = report->parent();
    QString unique = name;
    for (int n = 2; report->findChild<QObject *>(unique); ++n) unique = name + QString::number(n);
    return unique;
}

Label *label(Band *b, const QString &name, const QString &text, double x, double y, double w, Font f,
             TextAlignment a = kLeft)
{
    return styled(b->add<Label>(name, text), x, y, w, f, a);
}

// A fixed caption as wide as its text; `x` is its left edge.
Label *caption(Band *b, const QString &text, double x, double y, Font f, const QString &name = {})
{
    Label *l = b->add<Label>(name.isEmpty() ? captionName(b, text) : name, text);
    styled(l, x, y, 0, f, kLeft);
    l->setGeometry(x, y, reporting::textWidthMm(l->font(), text) + 0.3, l->height());
    return l;
}

// A fixed caption right-aligned so that it ends at `right`.
Label *captionTo(Band *b, const QString &text, double right, double y, Font f)
{
    Label *l = caption(b, text, 0, y, f);
    l->setGeometry(right - l->width(), y, l->width(), l->height());
    l->setAlignment(kRight);
    return l;
}

DBText *field(Band *b, const QString &dataField, double x, double y, double w, Font f, TextAlignment a = kLeft,
              const QString &format = {})
{
    auto *t = styled(b->add<DBText>(QStringLiteral("ppDB") + dataField, dataField), x, y, w, f, a);
    t->setDisplayFormat(format);
    return t;
}

// A text field cut at the edge of its box.
DBText *textField(Band *b, const QString &dataField, double x, double y, double w, Font f,
                  const QString &name = {})
{
    return styled(b->add<FittedDBText>(name.isEmpty() ? QStringLiteral("ppDB") + dataField : name, dataField), x, y,
                  w, f, kLeft);
}

DBCalc *calc(Band *b, const QString &name, const QString &dataField, DBCalc::CalcType type, double x, double y,
             double w, Font f, reporting::Group *reset)
{
    auto *c = styled(b->add<DBCalc>(name, dataField, type), x, y, w, f, kRight);
    if (type == DBCalc::Sum) c->setDisplayFormat(kMoney);
    c->setResetGroup(reset);
    return c;
}

void rule(Band *b, const QString &name, double x, double y, double w)
{
    b->add<reporting::Line>(name)->setGeometry(x, y, w, 0.1);
}

void bar(Band *b, const QString &name, double y, double w, double h)
{
    auto *s = b->add<reporting::Shape>(name);
    s->setGeometry(0, y, w, h);
    s->setFillColor(kBarColor);
}

void setupPage(Report *r, QPageLayout::Orientation orientation)
{
    reporting::PageSetup &p = r->pageSetup();
    p.orientation = orientation;
    p.paperWidth = 210.0;
    p.paperHeight = 297.0;
    p.marginLeft = p.marginRight = p.marginTop = 6.35;
    p.marginBottom = 16.002;
    r->setDocumentName(QStringLiteral("Report"));
    reporting::OutputSettings &o = r->outputSettings();
    o.allowPrintToFile = true;
    o.defaultFileDeviceType = QStringLiteral("PDF");
    o.textFileName = QStringLiteral("($MyDocuments)\\Report.pdf");
    o.archiveFileName = QStringLiteral("($MyDocuments)\\ReportArchive.raf");
}

// Names of the page frame's elements in one layout.
struct FrameNames {
    QString headerBand, image, title, empresa, objetoCusto, opcao, categoria, tipo, usuario;
};

struct Frame {
    reporting::Image *image;
    Label *values[5];  // Empresa, Objeto Custo, Opção, Categoria, Tipo
    Label *usuario;
    double lastChoiceLineTop;
};

// The page header (logo, title, the five choice lines between two rules) and
// the page footer that both layouts share.
Frame buildFrame(Report *r, const QString &title, const FrameNames &n)
{
    const double w = r->pageSetup().printableWidth();
    Frame frame{};

    Band *ph = r->pageHeader();
    ph->setObjectName(n.headerBand);
    ph->setHeight(37.3);
    frame.image = ph->add<reporting::Image>(n.image);
    frame.image->setGeometry(0, 0, 47.9, 16.1);
    frame.image->setStretch(true);
    frame.image->setCenter(true);
    frame.image->setMaintainAspectRatio(false);
    label(ph, n.title, title, w - 120, 0, 120, {14, true}, kRight);
    rule(ph, QStringLiteral("ppLineCabecalho1"), 0, 17.0, w);
    const Font italic{8, false, true};
    const QString captions[5] = {QStringLiteral("Empresa:"), QStringLiteral("Objeto Custo:"), QStringLiteral("Opção:"),
                                 QStringLiteral("Categoria:"), QStringLiteral("Tipo:")};
    const QString *names[5] = {&n.empresa, &n.objetoCusto, &n.opcao, &n.categoria, &n.tipo};
    for (int i = 0; i < 5; ++i) {
        const double y = 18.0 + 3.5 * i;
        frame.lastChoiceLineTop = y;
        captionTo(ph, captions[i], 20.0, y, italic);
        frame.values[i] = label(ph, *names[i], QString(), 21.0, y, 160.0, italic);
    }
    rule(ph, QStringLiteral("ppLineCabecalho2"), 0, 36.3, w);

    Band *pf = r->pageFooter();
    pf->setObjectName(QStringLiteral("ppFooterBand") + n.headerBand.right(1));
    pf->setHeight(4.2);
    rule(pf, QStringLiteral("ppLineRodape"), 0, 0, w);
    const Font small{8};
    const double y = 0.6;
    label(pf, QStringLiteral("ppLbLumora"), QStringLiteral("LUMORA Software"), 0, y, 40, small);
    frame.usuario = label(pf, n.usuario, QString(), 45, y, 70, small);
    captionTo(pf, QStringLiteral("Emissão:"), w - 66, y, small);
    auto *emissao = styled(pf->add<reporting::SystemVariable>(QStringLiteral("ppSystemVariableEmissao"),
                                                               reporting::SystemVariable::PrintDateTime),
                           w - 65.5, y, 30, small, kLeft);
    emissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:nn"));
    captionTo(pf, QStringLiteral("Página:"), w - 12, y, small);
    styled(pf->add<reporting::SystemVariable>(QStringLiteral("ppSystemVariablePagina"),
                                              reporting::SystemVariable::PageNumber),
           w - 12, y, 12, small, kRight);
    return frame;
}

// --- synthetic columns

enum class Total { None, Sum, FromRow };

struct Column {
    QString heading;
    QString field;
    QString format;
    TextAlignment align;
    double width;
    Total total;
};

} // namespace

AssetListReports::AssetListReports(data::Connection *connection, AssetListData *data, std::function<Choices()> choices,
                                   QObject *parent)
    : QObject(parent), m_connection(connection), m_data(data), m_choices(std::move(choices))
{
    setObjectName(QStringLiteral("AssetListReports"));
    buildAnalitico();
    buildSintetico();
}

AssetListReports::~AssetListReports() = default;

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

    // The asset block: ten lines in three sections, the values of the asset's first row.
    reporting::Group *g2 = r->addGroup(QStringLiteral("ppGroup2"), QStringLiteral("BEM"));
    Band *b = g2->header();
    b->setHeight(57.7);
    rule(b, QStringLiteral("ppLineBem"), 0, 0.5, w);
    const Font f8{8};
    const Font section{8, true, true};
    const Font bem{9, true, true};
    // a caption at `x` and its field right after it
    auto pair = [&](const QString &text, const QString &dataField, double x, double y, double width,
                    TextAlignment a = kLeft, const QString &format = {}) {
        const Label *c = caption(b, text, x, y, f8);
        const double vx = c->geometry().right() + 1.0;
        if (format.isEmpty() && a == kLeft) return textField(b, dataField, vx, y, width, f8);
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
    pairTo(QStringLiteral("Vr. Mercado:"), QStringLiteral("VALOR_MERCADO"), w - 21, y, 20, kRight, kMoney);

    y = 14.0;
    pair(QStringLiteral("Obj. Custo:"), QStringLiteral("OBJETO_CUSTO"), 0, y, 83);
    pair(QStringLiteral("Local:"), QStringLiteral("LOCAL"), 100, y, 87);

    label(b, QStringLiteral("ppLbAquisicao"), QStringLiteral("Aquisição"), 0, 18.5, 40, section);
    y = 22.5;
    pair(QStringLiteral("Data Aquisição:"), QStringLiteral("DATA_AQUISICAO"), 0, y, 15);
    pair(QStringLiteral("Fornecedor:"), QStringLiteral("FORNECEDOR"), 40, y, 55);
    pair(QStringLiteral("Nota:"), QStringLiteral("NOTA"), 115, y, 20);
    pairTo(QStringLiteral("Valor Original:"), QStringLiteral("VALOR_ORIGINAL"), w - 21, y, 20, kRight, kMoney);

    label(b, QStringLiteral("ppLbDepreciacao"), QStringLiteral("Depreciação"), 0, 27.0, 40, section);
    // Lines 7 and 8 in three columns of right-aligned captions; line 6 has
    // four pairs and shares the first and the last column.
    const double colA = 33.0, colB = 99.0, colC = w - 41.0;
    y = 31.0;
    pairTo(QStringLiteral("Valor Base:"), QStringLiteral("VALOR_BASE_DEPRECIACAO"), colA, y, 21, kRight, kMoney);
    const DBText *vida = pairTo(QStringLiteral("Vida Útil:"), QStringLiteral("VIDA_UTIL"), 70, y, 8, kRight, {});
    caption(b, QStringLiteral("ano(s)"), after(vida), y, f8);
    pairTo(QStringLiteral("Taxa Depreciação:"), QStringLiteral("TAXA_DEPRECIACAO"), 118, y, 14, kRight, kRate);
    const DBText *acumulada = pairTo(QStringLiteral("Acumulada:"), QStringLiteral("VALOR_DEPRECIACAO_ACUMULADA"), colC,
                                     y, 20, kRight, kMoney);
    const Label *em = caption(b, QStringLiteral("em"), after(acumulada), y, f8);
    field(b, QStringLiteral("DATA_ACUMULADA"), after(em), y, w - after(em), f8);

    y = 35.0;
    pairTo(QStringLiteral("Valor Base (Reavaliação):"), QStringLiteral("VALOR_BASE_REAVALIACAO"), colA, y, 21, kLeft,
           kMoney);
    const DBText *tempo =
        pairTo(QStringLiteral("Tempo Residual:"), QStringLiteral("TEMPO_RESIDUAL"), colB, y, 12, kRight, kYears);
    caption(b, QStringLiteral("ano(s)"), after(tempo), y, f8);
    pairTo(QStringLiteral("Acumulada (Reavaliação):"), QStringLiteral("VALOR_DEPRECIACAO_REAVA"), colC, y, 20, kRight,
           kMoney);

    y = 39.0;
    pairTo(QStringLiteral("Valor Residual:"), QStringLiteral("VALOR_RESIDUAL"), colA, y, 21, kRight, kMoney);
    const DBText *normal = pairTo(QStringLiteral("Taxa depreciação Reavaliação:"),
                                  QStringLiteral("TAXA_DEPRECIACAO_NORMAL"), colB, y, 12, kRight, kMoney);
    caption(b, QStringLiteral("%"), after(normal), y, f8);
    const DBText *anual = pairTo(QStringLiteral("Taxa anual após Reavaliação:"),
                                 QStringLiteral("TAXA_ANUAL_REAVALIACAO"), colC, y, 20, kRight, kMoney);
    caption(b, QStringLiteral("%"), after(anual), y, f8);

    label(b, QStringLiteral("ppLbBaixa"), QStringLiteral("Baixa"), 0, 43.5, 40, section);
    y = 47.5;
    pair(QStringLiteral("Data:"), QStringLiteral("DATA_BAIXA"), 0, y, 15);
    pair(QStringLiteral("Tipo:"), QStringLiteral("TIPO_BAIXA"), 40, y, 80);
    y = 51.5;
    pair(QStringLiteral("Nota Saída:"), QStringLiteral("NOTA_SAIDA"), 0, y, 24);
    pair(QStringLiteral("Valor:"), QStringLiteral("VALOR_TOTAL"), 40, y, 40);

    r->detail()->setObjectName(QStringLiteral("ppDetailBand2"));
    r->detail()->setHeight(0);
    g2->footer()->setHeight(0);

    // Category and grand totals, computed over the rows as they pass. The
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
                 sums[i].width, f, reset);
        }
    };
    g1->footer()->setObjectName(QStringLiteral("ppGroupFooterBand1"));
    totals(g1->footer(), QStringLiteral("Subtotal"), {9}, g1, QStringLiteral("Subtotal"));
    Band *s = r->summary();
    s->setObjectName(QStringLiteral("ppSummaryBand2"));
    totals(s, QStringLiteral("TotalGeral"), {9, true}, nullptr, QStringLiteral("Total Geral"));
    rule(s, QStringLiteral("ppLineTotalGeral2"), 0, 5.6, w);
}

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
    const Font italic{8, false, true};
    const double cbY = frame.lastChoiceLineTop;
    m_cbxImprimirAgregados = ph->add<reporting::CheckBox>(QStringLiteral("cbxImprimirAgregados"));
    m_cbxImprimirAgregados->setGeometry(w - 30, cbY + 0.2, 2.8, 2.8);
    m_cbxImprimirAgregados->setColor(Qt::black);
    label(ph, QStringLiteral("ppLbImprimirAgregados"), QStringLiteral("Imprimir Agregados"), w - 26.5, cbY, 26.5,
          italic);

    const Font f7{7};
    const Font bold7{7, true};
    const QList<Column> columns = {
        {QStringLiteral("Bem"), QStringLiteral("CODIGO_BEM"), {}, kRight, 10, Total::None},
        {QStringLiteral("Descrição"), QStringLiteral("BEM"), {}, kLeft, 0, Total::None},
        {QStringLiteral("Aquisição"), QStringLiteral("DATA_AQUISICAO"), {}, kLeft, 12.5, Total::None},
        {QStringLiteral("Ativação"), QStringLiteral("DATA_ATIVACAO"), {}, kLeft, 12.5, Total::None},
        {QStringLiteral("Data Baixa"), QStringLiteral("DATA_BAIXA"), {}, kLeft, 12.5, Total::None},
        {QStringLiteral("Valor Original"), QStringLiteral("VALOR_ORIGINAL"), kMoney, kRight, 16, Total::FromRow},
        {QStringLiteral("Taxa         Depreciação"), QStringLiteral("TAXA_DEPRECIACAO"), kRate, kRight, 15,
         Total::None},
        {QStringLiteral("Valor Mercado"), QStringLiteral("VALOR_MERCADO"), kMoney, kRight, 16, Total::Sum},
        {QStringLiteral("Base Depreciação"), QStringLiteral("VALOR_BASE_DEPRECIACAO"), kMoney, kRight, 16, Total::Sum},
        {QStringLiteral("Vlr. Depreciação"), QStringLiteral("VALOR_DEPRECIACAO_ACUMULADA"), kMoney, kRight, 16,
         Total::Sum},
        {QStringLiteral("Valor Reavaliação"), QStringLiteral("VALOR_REAVALIACAO"), kMoney, kRight, 16, Total::Sum},
        {QStringLiteral("Base Reavaliação"), QStringLiteral("VALOR_BASE_REAVALIACAO"), kMoney, kRight, 16, Total::Sum},
        {QStringLiteral("Vlr. Depreciação Reavaliação"), QStringLiteral("VALOR_DEPRECIACAO_REAVA"), kMoney, kRight, 20,
         Total::Sum},
        {QStringLiteral("Valor Residual"), QStringLiteral("VALOR_RESIDUAL"), kMoney, kRight, 16, Total::Sum},
        {QStringLiteral("Tempo   Residual"), QStringLiteral("TEMPO_RESIDUAL"), kMoney, kRight, 12, Total::None},
        {QStringLiteral("Normal"), QStringLiteral("TAXA_DEPRECIACAO_NORMAL"), kRate, kRight, 12, Total::None},
        {QStringLiteral("Anual"), QStringLiteral("TAXA_ANUAL_REAVALIACAO"), kRate, kRight, 12, Total::None},
    };
    // The description takes what the other columns leave.
    const double gap = 1.0;
    double fixed = gap * (columns.size() - 1);
    for (const Column &c : columns) fixed += c.width;
    QList<double> left, width;
    double x = 0;
    for (const Column &c : columns) {
        left << x;
        width << (c.width > 0 ? c.width : w - fixed);
        x += width.last() + gap;
    }

    // Category bar and the column headings: three lines, the two-word headings
    // wrapped within their column and standing on the lower two, the heading
    // over the two revaluation rates on the upper two.
    reporting::Group *g = r->addGroup(QStringLiteral("ppGroup3"), QStringLiteral("CATEGORIA"));
    Band *gh = g->header();
    bar(gh, QStringLiteral("ppShapeCategoria"), 0.8, w, 4.4);
    const Font bar8{8, true};
    const Label *lbCategoria =
        caption(gh, QStringLiteral("Categoria:"), 1.5, 1.3, bar8, QStringLiteral("ppLbCategoriaBarra"));
    textField(gh, QStringLiteral("CATEGORIA"), lbCategoria->geometry().right() + 1.0, 1.3, 200, bar8);
    rule(gh, QStringLiteral("ppLineColunas1"), 0, 5.9, w);
    const double headTop = 6.3;
    const double lh7 = reporting::lineHeightMm(reporting::reportFont(QStringLiteral("Arial"), 7, true));
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        auto *h = label(gh, captionName(gh, c.heading), c.heading, left[i], 0, width[i], bold7, c.align);
        h->setWordWrap(true);
        const int lines = int(reporting::wrapText(c.heading, h->font(), width[i]).size());
        h->setGeometry(left[i], headTop + lh7 * (3 - lines), width[i], lh7 * lines);
    }
    const int normal = int(columns.size()) - 2;
    const double spanWidth = left[normal + 1] + width[normal + 1] - left[normal];
    auto *span = label(gh, QStringLiteral("ppLbDepreciacaoReavaliacao"), QStringLiteral("Depreciação Reavaliação"),
                       left[normal], headTop, spanWidth, bold7, kCenter);
    span->setWordWrap(true);
    span->setGeometry(left[normal], headTop, spanWidth, lh7 * 2);
    const double headBottom = headTop + lh7 * 3;
    rule(gh, QStringLiteral("ppLineColunas2"), 0, headBottom + 0.4, w);
    gh->setHeight(headBottom + 0.8);

    // One line per asset, then its aggregated items.
    Band *d = r->detail();
    d->setObjectName(QStringLiteral("ppDetailBand1"));
    d->setBeforePrint([this] { ppDetailBand1BeforePrint(); });
    const double lineTop = 0.3;
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        if (c.field == QLatin1String("BEM"))
            textField(d, c.field, left[i], lineTop, width[i], f7);
        else
            field(d, c.field, left[i], lineTop, width[i], f7, c.align, c.format);
    }
    const double lineBottom = lineTop + reporting::lineHeightMm(reporting::reportFont(QStringLiteral("Arial"), 7));

    auto *sub = m_SubRepAgregado = d->add<reporting::SubReport>(QStringLiteral("SubRepAgregado"));
    sub->setGeometry(7.4, lineBottom + 0.2, w - 7.4, 0);
    sub->setDataPipeline(m_data->CDS_Agregado);
    d->setHeight(sub->geometry().bottom());
    {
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
        label(t, QStringLiteral("ppLbAgregadoDataAquisicao"), QStringLiteral("Data Aquisição"), acq, hy, dateW + 1,
              head);
        label(t, QStringLiteral("ppLbAgregadoDataAtivacao"), QStringLiteral("Data Ativação"), act, hy, dateW, head);
        label(t, QStringLiteral("ppLbAgregadoValorOriginal"), QStringLiteral("Valor Original"), val, hy, valW, head,
              kRight);
        rule(t, QStringLiteral("ppLineAgregados"), 0, 6.3, val + valW);

        Band *sd = sub->detail();
        sd->setHeight(2.7);
        const double dy = 0.15;
        styled(sd->add<DBText>(QStringLiteral("ppDBAgregadoCODIGO_BEM"), QStringLiteral("CODIGO_BEM")), code, dy, codeW,
               f6, kRight);
        textField(sd, QStringLiteral("DESCRICAO_BEM"), desc, dy, descW, f6,
                  QStringLiteral("ppDBAgregadoDESCRICAO_BEM"));
        styled(sd->add<DBText>(QStringLiteral("ppDBAgregadoDATA_AQUISICAO"), QStringLiteral("DATA_AQUISICAO")), acq,
               dy, dateW, f6, kLeft);
        styled(sd->add<DBText>(QStringLiteral("ppDBAgregadoDATA_ATIVACAO"), QStringLiteral("DATA_ATIVACAO")), act, dy,
               dateW, f6, kLeft);
        styled(sd->add<DBText>(QStringLiteral("ppDBAgregadoVALOR_ORIGINAL"), QStringLiteral("VALOR_ORIGINAL")), val,
               dy, valW, f6, kRight)
            ->setDisplayFormat(kMoney);

        Band *ss = sub->summary();
        ss->setHeight(4.2);
        rule(ss, QStringLiteral("ppLineAgregadosTotal"), 0, 0.3, val + valW);
        captionTo(ss, QStringLiteral("Total:"), val - 1, 0.6, head);
        calc(ss, QStringLiteral("ppDBCalcAgregadoValorOriginal"), QStringLiteral("VALOR_ORIGINAL"), DBCalc::Sum, val,
             0.6, valW, head, nullptr);
    }

    // Category and grand totals: report sums, and the acquisition value from the rows.
    auto totals = [&](Band *band, const QString &suffix, Font f, reporting::Group *reset, const QString &title) {
        rule(band, QStringLiteral("ppLineTotal") + suffix, 0, 0.3, w);
        const double ty = 0.8;
        label(band, QStringLiteral("ppLb") + suffix, title, 0, ty, 30, f);
        for (int i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            if (c.total == Total::Sum) {
                calc(band, QStringLiteral("ppDBCalc") + c.field + suffix, c.field, DBCalc::Sum, left[i], ty, width[i],
                     f, reset);
            } else if (c.total == Total::FromRow) {
                const QString rowField = reset ? QStringLiteral("SUBTOTAL_VALOR_ORIGINAL")
                                               : QStringLiteral("TOTAL_VALOR_ORIGINAL");
                field(band, rowField, left[i], ty, width[i], f, kRight, kMoney);
            }
        }
        band->setHeight(ty + lh7 + 0.4);
    };
    g->footer()->setObjectName(QStringLiteral("ppGroupFooterBand3"));
    totals(g->footer(), QStringLiteral("Subtotal"), f7, g, QStringLiteral("Subtotal"));
    Band *s = r->summary();
    s->setObjectName(QStringLiteral("ppSummaryBand1"));
    totals(s, QStringLiteral("TotalGeral"), bold7, nullptr, QStringLiteral("Total Geral"));
    rule(s, QStringLiteral("ppLineTotalGeral2"), 0, s->height(), w);
    s->setHeight(s->height() + 0.4);
}

// --- handlers

void AssetListReports::loadLogo(reporting::Image *image, bool &loaded)
{
    // Read once per owner; a company without a logo, or one that cannot be
    // read, prints without it and is not asked again.
    if (!image->isVisible() || loaded) return;
    loaded = true;
    image->setPicture(session::GetLogoEmpresa(*m_connection));
}

void AssetListReports::RB_AnaliticoBeforePrint()
{
    loadLogo(m_ppImage1, m_logoAnaliticoLoaded);
    m_ppNomeUsuario->setText(QStringLiteral("Usuário: ") + session::GetUsuarioBanco(*m_connection));
}

void AssetListReports::RB_SinteticoBeforePrint()
{
    loadLogo(m_ppImage2, m_logoSinteticoLoaded);
    m_ppLabel54->setText(QStringLiteral("Usuário: ") + session::GetUsuarioBanco(*m_connection));
    m_SubRepAgregado->setVisible(m_choices().imprimirAgregado);
}

Choices AssetListReports::fillHeader(const HeaderLabels &labels, Formato formato)
{
    const Choices c = m_choices();
    labels.empresa->setText(c.empresaNome);
    if (c.objetoCusto != 0)
        labels.objetoCusto->setText(QString::number(c.objetoCusto) + QStringLiteral(" - ")
                                    + session::GetValorCampo(*m_connection, QStringLiteral("atrio_ger.objeto_custo"),
                                                             QStringLiteral("descricao"),
                                                             QStringLiteral("codigo_objeto_custo"), QString(),
                                                             c.objetoCusto)
                                          .toString());
    else
        labels.objetoCusto->setText(QStringLiteral("Todos"));
    QString tipoBaixa;
    if (c.opcao == Opcao::Baixados && c.tipoBaixa != 0)
        tipoBaixa = session::GetValorCampo(*m_connection, QStringLiteral("atrio_fis.tipo_baixa_bem"),
                                           QStringLiteral("descricao"), QStringLiteral("id_tipo_baixa_bem"), QString(),
                                           c.tipoBaixa)
                        .toString();
    labels.opcao->setText(opcaoText(c, formato, tipoBaixa));
    labels.categoria->setText(c.categoria != 0 ? QString::number(c.categoria) + QStringLiteral(" - ")
                                                     + c.categoriaDescricao
                                               : QStringLiteral("Todas"));
    switch (c.tipo) {
    case Tipo::Proprio: labels.tipo->setText(QStringLiteral("Próprio")); break;
    case Tipo::Terceiros: labels.tipo->setText(QStringLiteral("Terceiros")); break;
    case Tipo::Todos: labels.tipo->setText(QStringLiteral("Todos")); break;
    }
    return c;
}

void AssetListReports::ppHeaderBand2BeforePrint()
{
    fillHeader(m_headerAnalitico, Formato::Analitico);
}

void AssetListReports::ppHeaderBand1BeforePrint()
{
    const Choices c = fillHeader(m_headerSintetico, Formato::Sintetico);
    m_cbxImprimirAgregados->setChecked(c.imprimirAgregado);
}

void AssetListReports::ppDetailBand1BeforePrint()
{
    m_data->CDS_Agregado->close();
    const Choices c = m_choices();
    if (!c.imprimirAgregado) return;
    bindAggregateStatement(*m_data->Q_Agregado,
                           m_data->CDS_Sintetico->fieldByName(QStringLiteral("ID_BEM"))->asFloat(), c);
    m_data->CDS_Agregado->open();
}

} // namespace asset_list
