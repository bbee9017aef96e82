/*
 * Creates the elements that the report layouts are made of, with positions and sizes in
 * millimetres, and the element types that adjust their text while printing. A layout calls
 * setupPage() first, then buildFrame() for the header and footer, which measures from the
 * printable width, and then fills its bands with the helpers. Captions are measured as they are
 * created, so a caller can place a field from the caption's right edge. The frame hands back the
 * elements whose text is filled in later.
 */
#include "asset_list_layout_kit.h"

#include "data/format_settings.h"

namespace asset_list::kit {

namespace {

// `text` as it fits in `room` mm, cut with an ellipsis when it does not.
QString fitted(const QFont &font, const QString &text, double room)
{
    // A text that fits is returned untouched; only a cut one gets the ellipsis, whose width is
    // then measured along with it.
    if (reporting::textWidthMm(font, text) <= room) return text;
    const QString ellipsis(QChar(0x2026));
    // Trimming keeps a blank from standing before the ellipsis: "Mesa de" cut at 5 gives "Mesa…",
    // not "Mesa …".
    auto cut = [&](qsizetype n) { return text.left(n).trimmed() + ellipsis; };
    qsizetype fits = 0;
    qsizetype tooLong = text.size();
    // Halves the gap between a length that fits and one that does not. With 10 characters of which
    // 6 fit, the pair goes (0,10), (5,10), (5,7), (6,7) and stops at 6. Length 0 is taken as
    // fitting without being measured, so a very narrow room still yields the ellipsis alone.
    while (tooLong - fits > 1) {
        const qsizetype mid = (fits + tooLong) / 2;
        if (reporting::textWidthMm(font, cut(mid)) <= room) fits = mid;
        else tooLong = mid;
    }
    return cut(fits);
}

} // namespace

QString FittedDBText::textFor(const reporting::RenderContext &ctx) const
{
    // The suffix's width is taken off the room beforehand, so that a long value is shortened and
    // the suffix of a repeated header stays whole.
    const QString suffix = ctx.repeatedHeader ? m_repeatedSuffix : QString();
    return fitted(font(), DBText::textFor(ctx), width() - reporting::textWidthMm(font(), suffix)) + suffix;
}

QString FittedLabel::textFor(const reporting::RenderContext &ctx) const
{
    return fitted(font(), Label::textFor(ctx), width());
}

QString CurrencyText::textFor(const reporting::RenderContext &ctx) const
{
    QString text = DBText::textFor(ctx);
    const data::FormatSettings &f = data::formatSettings();
    // Expects text with a point for thousands and a comma for decimals. Both are exchanged in a
    // single pass: with the separators swapped, "1.234,50" becomes "1,234.50", whereas two
    // replacements in a row would turn the new commas into points again.
    for (QChar &c : text) {
        if (c == u'.') c = f.thousandSeparator;
        else if (c == u',') c = f.decimalSeparator;
    }
    return text;
}

ValueCaption::ValueCaption(Band *band, const QString &name, const QString &text, const QString &dataField)
    : Label(band, name, text), m_dataField(dataField)
{
}

QString ValueCaption::textFor(const reporting::RenderContext &ctx) const
{
    const data::DataSet *rows = ctx.pipeline;
    // The order of the tests matters: the field is looked up only once there is an active data set
    // with a current row.
    if (!rows || !rows->active() || rows->recNo() < 0 || rows->fieldByName(m_dataField)->isNull()) return {};
    return Label::textFor(ctx);
}

QString captionName(const Band *band, const QString &text)
{
    QString name = QStringLiteral("ppLb");
    // Decomposition splits an accented letter into its base letter and a mark, and the mark is
    // dropped with blanks and punctuation: "Vida Útil:" gives "ppLbVidaUtil".
    for (QChar ch : text.normalized(QString::NormalizationForm_D))
        if (ch.isLetterOrNumber() && ch.unicode() < 128) name += ch;
    // Names are compared across the whole report, since several bands repeat captions. A second
    // "Valor Original:" becomes "ppLbValorOriginal2", so the numbers depend on the order in which
    // the bands are built.
    const QObject *report = band;
    while (report->parent() && !qobject_cast<const Report *>(report)) report = report->parent();
    QString unique = name;
    for (int n = 2; report->findChild<QObject *>(unique); ++n) unique = name + QString::number(n);
    return unique;
}

Label *label(Band *b, const QString &name, const QString &text, double x, double y, double w, Font f,
             TextAlignment a)
{
    return styled(b->add<Label>(name, text), x, y, w, f, a);
}

Label *caption(Band *b, const QString &text, double x, double y, Font f, const QString &name)
{
    Label *l = b->add<Label>(name.isEmpty() ? captionName(b, text) : name, text);
    styled(l, x, y, 0, f, kLeft);
    // Measured only after styling, because the width depends on the font set there; the 0.3 mm is
    // slack.
    l->setGeometry(x, y, reporting::textWidthMm(l->font(), text) + 0.3, l->height());
    return l;
}

Label *captionTo(Band *b, const QString &text, double right, double y, Font f)
{
    // Created at 0 to learn its width, then moved: a caption 12 mm wide that ends at 33 starts at
    // 21.
    Label *l = caption(b, text, 0, y, f);
    l->setGeometry(right - l->width(), y, l->width(), l->height());
    l->setAlignment(kRight);
    return l;
}

DBText *field(Band *b, const QString &dataField, double x, double y, double w, Font f, TextAlignment a,
              const QString &format)
{
    auto *t = styled(b->add<DBText>(QStringLiteral("ppDB") + dataField, dataField), x, y, w, f, a);
    t->setDisplayFormat(format);
    t->setMinimumFontSize(kMinimumPoints);
    return t;
}

FittedDBText *textField(Band *b, const QString &dataField, double x, double y, double w, Font f,
                  const QString &name)
{
    // The default name comes from the field alone and is not made unique, so pass one when the
    // report already shows the field.
    return styled(b->add<FittedDBText>(name.isEmpty() ? QStringLiteral("ppDB") + dataField : name, dataField), x, y,
                  w, f, kLeft);
}

DBCalc *calc(Band *b, const QString &name, const QString &dataField, DBCalc::CalcType type, double x, double y,
             double w, Font f, reporting::Group *reset)
{
    auto *c = styled(b->add<DBCalc>(name, dataField, type), x, y, w, f, kRight);
    // Counts keep the plain number format.
    if (type == DBCalc::Sum) c->setDisplayFormat(kMoney);
    c->setMinimumFontSize(kMinimumPoints);
    // Null for a grand total, which belongs to no group.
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
    // The sheet is described upright for both orientations. Upright, the side margins leave 210 -
    // 2 × 6.35 = 197.3 mm.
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
    // Names, captions and values share one order, and callers pick the values by index, so a
    // change has to be made in all three.
    const QString *names[5] = {&n.empresa, &n.objetoCusto, &n.opcao, &n.categoria, &n.tipo};
    for (int i = 0; i < 5; ++i) {
        // The five lines start at 18.0, 21.5, 25.0, 28.5 and 32.0, above the rule at 36.3;
        // lastChoiceLineTop ends as 32.0.
        const double y = 18.0 + 3.5 * i;
        frame.lastChoiceLineTop = y;
        captionTo(ph, captions[i], 20.0, y, italic);
        frame.values[i] = styled(ph->add<FittedLabel>(*names[i], QString()), 21.0, y, 160.0, italic, kLeft);
    }
    rule(ph, QStringLiteral("ppLineCabecalho2"), 0, 36.3, w);

    Band *pf = r->pageFooter();
    // Takes over the header's last character: "ppHeaderBand2" gives "ppFooterBand2".
    pf->setObjectName(QStringLiteral("ppFooterBand") + n.headerBand.right(1));
    pf->setHeight(4.2);
    rule(pf, QStringLiteral("ppLineRodape"), 0, 0, w);
    const Font small{8};
    const double y = 0.6;
    label(pf, QStringLiteral("ppLbLumora"), QStringLiteral("LUMORA Software"), 0, y, 40, small);
    // Left empty here; the report's handler sets the user name before printing.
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

} // namespace asset_list::kit
