// The column chart element: its value axis, its columns (stacked, scaled,
// negative values below the zero line), its labels and legend as the page's
// own commands, and the chart in a PDF.

#include "tests/support/report_fixture.h"

#include "reporting/bar_chart.h"
#include "reporting/text_metrics.h"
#include "data/format_settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace reporting;

namespace {

// A one-page report whose summary holds a 180 x 80 mm chart.
struct ChartReport {
    // Declared before the report on purpose: members are destroyed in reverse order, so the report
    // goes first and never holds a pointer to rows already deleted.
    std::unique_ptr<data::DataSet> rows = fixture::categoryRows(1, 1);
    std::unique_ptr<Report> report = std::make_unique<Report>(nullptr, QStringLiteral("RB_Grafico"));
    BarChart *chart = nullptr;

    // The chart starts 5 mm down and is 80 mm high, so it ends at 85 and fits the band of 90. With
    // a single row of data the report stays on page 0, the page that commands() looks at.
    ChartReport()
    {
        report->setDataPipeline(rows.get());
        report->summary()->setHeight(90);
        chart = report->summary()->add<BarChart>(QStringLiteral("chGrafico"));
        chart->setGeometry(5, 5, 180, 80);
    }
    // Calls produceAll() before it looks, so categories and series have to be set first. The
    // filter keeps the order in which the page returns the commands, and the tests rely on that
    // when they index the result. The pointers must not outlive the report.
    QList<const DrawCommand *> commands(DrawCommand::Kind kind)
    {
        report->produceAll();
        QList<const DrawCommand *> out;
        for (const DrawCommand *c : report->page(0).commandsOf(QStringLiteral("chGrafico")))
            if (c->kind == kind) out << c;
        return out;
    }
};

BarChart::Series series(const QString &name, QColor color, const QList<double> &values)
{
    return {name, color, values};
}

} // namespace

class tst_bar_chart : public QObject {
    Q_OBJECT
private slots:
    void init() { data::pinBrazilianPortuguese(); }

    // In these rows the step is 1, 2 or 5 times a power of ten, and both ends of the axis are
    // multiples of it. For 0 to 87 the step is 20, and the top goes up to the next multiple, 100.
    void axis_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("axisLow");
        QTest::addColumn<double>("axisHigh");
        QTest::addColumn<double>("step");
        QTest::newRow("small values") << 0.0 << 87.0 << 0.0 << 100.0 << 20.0;
        // A value that already lies on a mark gets no spare step above it.
        QTest::newRow("exact top") << 0.0 << 5.0 << 0.0 << 5.0 << 1.0;
        QTest::newRow("millions") << 0.0 << 1234567.0 << 0.0 << 1500000.0 << 500000.0;
        QTest::newRow("cents") << 0.0 << 0.37 << 0.0 << 0.4 << 0.1;
        // Both ends move outwards, -30 to -40 and 70 to 80, and zero stays on a mark: -40 + 2 *
        // 20.
        QTest::newRow("below zero") << -30.0 << 70.0 << -40.0 << 80.0 << 20.0;
        // Without any range there would be nothing to divide by when scaling, so the axis still
        // spans 0 to 1.
        QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 1.0 << 0.2;
    }
    void axis()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, axisLow);
        QFETCH(double, axisHigh);
        QFETCH(double, step);
        const BarChart::Axis a = BarChart::axisFor(low, high);
        QCOMPARE(a.low, axisLow);
        QVERIFY(qFuzzyCompare(a.high, axisHigh));
        QVERIFY(qFuzzyCompare(a.step, step));
        // The steps must lead exactly from the bottom to the top: -40 + 6 * 20 = 80. Adding 1 to
        // both sides keeps the comparison away from zero, where the relative tolerance of
        // qFuzzyCompare shrinks to nothing.
        QVERIFY(qFuzzyCompare(a.low + a.steps * a.step + 1, a.high + 1));
        QVERIFY(a.steps >= 1 && a.steps <= 10);
    }

    // Columns in proportion to their values, one series stacked on the
    // other, the marks of the axis and the categories as texts, a legend
    // for two series.
    void stackedColumns()
    {
        ChartReport f;
        f.chart->setCategories({"jan/25", "fev/25", "mar/25"});
        // A value of zero gives no rectangle, so these six values make only four columns. The
        // stacks add up to 200, 50 and 25, which is why the axis marks below end at 200.
        f.chart->setSeries({series("Móveis", Qt::darkBlue, {100, 50, 0}), series("Veículos", Qt::darkRed, {100, 0, 25})});
        const auto bars = f.commands(DrawCommand::Rect);
        // Four columns and the two legend squares.
        QCOMPARE(bars.size(), 6);
        // The order is category by category and, within one, series by series. As March has
        // nothing in the first series, bars[3] belongs to the second.
        const QRectF jan1 = bars[0]->rect, jan2 = bars[1]->rect, fev1 = bars[2]->rect, mar2 = bars[3]->rect;
        QCOMPARE(bars[0]->fill, QColor(Qt::darkBlue).rgba());
        QCOMPARE(bars[1]->fill, QColor(Qt::darkRed).rgba());
        // On the page y grows downwards, so the upper column has to end where the top edge of the
        // lower one is.
        QVERIFY(qAbs(jan2.bottom() - jan1.top()) < 1e-9);  // stacked
        // 100 against 50 is twice the height, and in the next check 100 against 25 is four times,
        // across two series on the same scale.
        QVERIFY(qAbs(jan1.height() - 2 * fev1.height()) < 1e-6);
        QVERIFY(qAbs(jan1.height() - 4 * mar2.height()) < 1e-6);
        QVERIFY(qAbs(jan1.bottom() - fev1.bottom()) < 1e-9);  // one zero line
        QVERIFY(jan1.left() < fev1.left() && fev1.left() < mar2.left());
        QCOMPARE(jan1.left(), jan2.left());

        QStringList texts;
        for (const DrawCommand *c : f.commands(DrawCommand::Text)) texts << c->text;
        for (const char *t : {"0", "50", "100", "150", "200", "jan/25", "fev/25", "mar/25", "Móveis", "Veículos"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), qPrintable(texts.join("|")));
        // The whole chart stays in its 180 x 80 mm box.
        QRectF drawn;
        for (const DrawCommand *c : f.report->page(0).commandsOf("chGrafico")) {
            // A centred text need not be as wide as its rectangle, so its measured width is laid
            // around the centre: 10 mm of text centred at 50 covers 45 to 55. Other rectangles are
            // normalized, because a negative width or height would upset the union.
            const QRectF r = c->kind == DrawCommand::Text && c->alignment == TextAlignment::Center
                                 ? QRectF(c->rect.center().x() - textWidthMm(c->font, c->text) / 2, c->rect.top(),
                                          textWidthMm(c->font, c->text), c->rect.height())
                                 : c->rect.normalized();
            // QRectF is null only when width and height are both zero, so a flat line still counts
            // in the union.
            drawn = drawn.isNull() ? r : drawn.united(r);
        }
        QVERIFY2(drawn.width() <= 180.01 && drawn.height() <= 80.01, qPrintable(QString("%1 x %2").arg(drawn.width()).arg(drawn.height())));
    }

    void negativeValuesHangBelowZero()
    {
        ChartReport f;
        f.chart->setCategories({"a", "b"});
        f.chart->setSeries({series("S", Qt::gray, {60, -30})});
        const auto bars = f.commands(DrawCommand::Rect);
        QCOMPARE(bars.size(), 2);  // one series: no legend
        // The two columns meet at the zero line: 60 stands on it and -30 hangs from it, with half
        // the height.
        QVERIFY(qAbs(bars[0]->rect.bottom() - bars[1]->rect.top()) < 1e-9);
        QVERIFY(qAbs(bars[0]->rect.height() - 2 * bars[1]->rect.height()) < 1e-6);
    }

    // With more categories than the labels can stand side by side, every
    // k-th is printed and no two overlap.
    void labelsNeverOverlap()
    {
        ChartReport f;
        QStringList months;
        QList<double> values;
        for (int i = 0; i < 120; ++i) {
            // Gives 120 different labels from 01/2025 to 12/2034; i = 13, for example, becomes
            // 02/2026. Being unique, they can be told from the axis marks when the texts are
            // filtered below.
            months << QStringLiteral("%1/%2").arg(i % 12 + 1, 2, 10, QChar('0')).arg(2025 + i / 12);
            values << i;
        }
        f.chart->setCategories(months);
        f.chart->setSeries({series("S", Qt::gray, values)});
        QList<QRectF> labels;
        for (const DrawCommand *c : f.commands(DrawCommand::Text))
            if (months.contains(c->text)) labels << QRectF(c->rect.center().x() - textWidthMm(c->font, c->text) / 2, 0,
                                                          textWidthMm(c->font, c->text), 1);
        // The upper bound proves that labels were really left out, the lower one that enough
        // remain for the overlap check to mean something.
        QVERIFY(labels.size() > 5 && labels.size() < 120);
        for (int i = 1; i < labels.size(); ++i) QVERIFY(labels[i - 1].right() < labels[i].left());
    }

    // First there are neither categories nor series, then a category without a series; no
    // rectangle may appear in either case.
    void nothingToDrawDrawsNothing()
    {
        ChartReport f;
        QVERIFY(f.commands(DrawCommand::Rect).isEmpty());
        f.chart->setCategories({"a"});
        QVERIFY(f.commands(DrawCommand::Rect).isEmpty());
    }

    // In a PDF like any other element: its texts extracted back.
    void inAPdf()
    {
        QTemporaryDir dir;
        ChartReport f;
        f.chart->setCategories({"jan/25", "fev/25"});
        f.chart->setSeries({series("Móveis", Qt::darkBlue, {1500.5, 300}), series("Veículos", Qt::darkRed, {10, 20})});
        const QString path = dir.filePath("grafico.pdf");
        f.report->setDeviceType(DeviceType::PdfFile);
        f.report->setOutputFileName(path);
        f.report->print();
        QProcess p;
        // Needs pdftotext on the machine: if it cannot be started, waitForFinished() returns false
        // and the test fails there. The final "-" sends the text to standard output.
        p.start("pdftotext", {"-layout", path, "-"});
        QVERIFY(p.waitForFinished());
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The text 1.500 carries the thousand separator set in init(). January stacks up to
        // 1510.5, so the axis has to pass that value.
        for (const char *t : {"jan/25", "fev/25", "Móveis", "Veículos", "1.500"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(text));
    }
};

QTEST_MAIN(tst_bar_chart)
#include "tst_bar_chart.moc"
