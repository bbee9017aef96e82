// The preview at a scale factor of 2: the thumbnails and the button glyphs are
// drawn in the screen's pixels, not at 1x and blown up.

#include "framework/U_Preview7.h"
#include "framework/NumEdit.h"
#include "framework/SpeedButton.h"
#include "reporting/viewer.h"

#include "framework/page_thumbnails.h"
#include "data/format_settings.h"
#include "tests/support/report_fixture.h"

#include <QApplication>
#include <QAbstractButton>
#include <QtTest>

class tst_high_dpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        data::pinBrazilianPortuguese();
        // A ratio other than 2 fails here, and Qt Test then skips the other test, so a platform
        // that ignores the scale factor is told apart from a badly drawn preview.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    void thumbnailsAndGlyphsAtTheScreensRatio()
    {
        auto rep = fixture::makeListReport(120, 120);
        TCF_Preview7 f;
        f.ppViewer1->setReport(rep->report.get());
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(f.devicePixelRatioF(), 2.0);
        // The rows may arrive after the window is shown, so this keeps the event loop running
        // until there is one or the wait times out.
        QTRY_VERIFY(f.Miniaturas->model()->rowCount() > 0);
        const QPixmap thumbnail = f.Miniaturas->model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
        QCOMPARE(thumbnail.devicePixelRatio(), 2.0);
        QCOMPARE(thumbnail.deviceIndependentSize().toSize(), f.Miniaturas->iconSize());
        // With an icon size of 100 x 140 the pixmap must hold 200 x 280 pixels and still measure
        // 100 x 140 in logical units.
        QCOMPARE(thumbnail.size(), f.Miniaturas->iconSize() * 2);

        for (const QAbstractButton *b : {static_cast<QAbstractButton *>(f.B_Imprime), static_cast<QAbstractButton *>(f.SpeedButton5),
                                         static_cast<QAbstractButton *>(f.B_Localizar)}) {
            // Qt does not enlarge a pixmap icon beyond its stored pixels, so a glyph kept at 1x
            // comes back too small.
            const QPixmap glyph = b->icon().pixmap(b->iconSize(), 2.0);
            QCOMPARE(glyph.devicePixelRatio(), 2.0);
            QCOMPARE(glyph.size(), b->iconSize() * 2);
        }
    }
};

int main(int argc, char **argv)
{
    // Qt reads this variable while the application object is built, so setting it after the next
    // line would leave the run unscaled.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    tst_high_dpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_high_dpi.moc"
