/*
 * Measures and wraps text in pixels of a fixed resolution and hands the results out in
 * millimetres. The measuring functions take their metrics from metricsFor, which keeps one entry
 * per font, so measuring with the same font again costs a lookup. wrapText converts its width to
 * pixels once and compares there.
 */
#include "text_metrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <mutex>

namespace reporting {

namespace {

constexpr int kMeasureDpi = 1200;
constexpr double kMmPerInch = 25.4;

// Metrics per font, measured on an image of kMeasureDpi. Both live for the
// rest of the process: font engines must not be released after the
// application object is gone.
const QFontMetricsF &metricsFor(const QFont &font)
{
    static QImage *device = [] {
        auto *img = new QImage(1, 1, QImage::Format_ARGB32);
        // Dots per metre: 1200 / 25.4 * 1000 rounds to 47244.
        const int dpm = qRound(kMeasureDpi / kMmPerInch * 1000.0);
        img->setDotsPerMeterX(dpm);
        img->setDotsPerMeterY(dpm);
        return img;
    }();
    static auto *cache = new QHash<QFont, QFontMetricsF>;
    auto it = cache->constFind(font);
    if (it == cache->constEnd()) it = cache->insert(font, QFontMetricsF(font, device));
    // Refers into the hash, which a later insert may rearrange: use it at once and do not keep it.
    return *it;
}

constexpr double pxToMm(double px) { return px * kMmPerInch / kMeasureDpi; }

} // namespace

void installFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    });
}

QFont reportFont(const QString &family, double pointSize, bool bold, bool italic, bool underline)
{
    installFontSubstitutions();
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double textWidthMm(const QFont &font, const QString &text)
{
    return pxToMm(metricsFor(font).horizontalAdvance(text));
}

double lineHeightMm(const QFont &font)
{
    return pxToMm(metricsFor(font).lineSpacing());
}

double ascentMm(const QFont &font)
{
    return pxToMm(metricsFor(font).ascent());
}

QStringList wrapText(const QString &text, const QFont &font, double widthMm)
{
    QStringList lines;
    const QFontMetricsF &fm = metricsFor(font);
    // 100 mm become about 4724 px; the half pixel allowed below is about 0.01 mm and absorbs
    // rounding.
    const double widthPx = widthMm * kMeasureDpi / kMmPerInch;
    // The pair becomes a single break first, on a copy, so no carriage return stays at the end of
    // a line.
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString &para : paragraphs) {
        QString line;
        qsizetype i = 0;
        const qsizetype n = para.size();
        bool any = false;
        while (i < n) {
            // the blanks before the next word, then the word
            qsizetype j = i;
            while (j < n && para[j] == u' ') ++j;
            qsizetype k = j;
            while (k < n && para[k] != u' ') ++k;
            const QString blanks = para.mid(i, j - i);
            const QString word = para.mid(j, k - j);
            // The first word skips the width test and keeps its leading blanks: an indent
            // survives, and a word too wide leaves no empty line before it.
            if (!any) {
                line = blanks + word;
                any = true;
            } else if (fm.horizontalAdvance(line + blanks + word) <= widthPx + 0.5) {
                line += blanks + word;
            } else {
                lines << line;
                line = word;
            }
            i = k;
        }
        // An empty paragraph adds an empty line, so empty text gives one line, not none.
        lines << line;
    }
    return lines;
}

} // namespace reporting
