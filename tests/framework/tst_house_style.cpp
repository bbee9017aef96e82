// The house style: navy captions and toolbar buttons while enabled, greyed
// like any other control when disabled.

#include "framework/house_style.h"

#include "framework/SpeedButton.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {

// Pixels of the rendered widget close to navy.
int navyPixels(QWidget *w)
{
    // Grabbing paints the widget in its current state, so the count reflects what the style draws
    // and not just what the palette says.
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Navy at (0, 0, 128) counts. Grey at (128, 128, 128) fails on red, and a text edge
            // blended half with white, about (127, 127, 191), is left out too.
            if (c.red() < 40 && c.green() < 40 && c.blue() > 90 && c.blue() < 170) ++count;
        }
    return count;
}

} // namespace

class tst_house_style : public QObject {
    Q_OBJECT
private slots:
    void disabledLooksDisabled_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("toolbar button") << true;
        QTest::newRow("caption") << false;
    }
    void disabledLooksDisabled()
    {
        QFETCH(bool, button);
        QWidget window;
        // Either widget becomes a child of the window on the stack, which deletes it.
        QWidget *w = button ? static_cast<QWidget *>(framework::toolBarButton(&window, "B_Localiza", "&Localizar",
                                                                              QSize(70, 26)))
                            : new QLabel(QStringLiteral("Paginação"), &window);
        if (!button) framework::setTextColor(w, framework::kNavy);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPalette::ColorRole role = button ? QPalette::ButtonText : QPalette::WindowText;
        // Active and Inactive are both checked because the window may or may not have the focus;
        // Disabled must still be the application's own colour.
        QCOMPARE(w->palette().color(QPalette::Active, role), framework::kNavy);
        QCOMPARE(w->palette().color(QPalette::Inactive, role), framework::kNavy);
        QCOMPARE(w->palette().color(QPalette::Disabled, role), QApplication::palette().color(QPalette::Disabled, role));
        // Some navy must be seen first, or the zero after disabling would prove nothing. The last
        // check shows that enabling brings the colour back.
        QVERIFY(navyPixels(w) > 5);
        w->setEnabled(false);
        QCOMPARE(navyPixels(w), 0);
        w->setEnabled(true);
        QVERIFY(navyPixels(w) > 5);
    }
};

QTEST_MAIN(tst_house_style)
#include "tst_house_style.moc"
