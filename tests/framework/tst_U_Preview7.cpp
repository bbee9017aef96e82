// The report preview window on real widgets, offscreen: layout, production on
// the first entry into the page box, the page box and its keys, the zoom list,
// the window's shortcuts, printing, and TCF_Print_Form7::Preview.

#include "framework/U_Preview7.h"
#include "framework/NumEdit.h"
#include "framework/SpeedButton.h"
#include "reporting/viewer.h"

#include "framework/C_Print_Form7.h"
#include "framework/page_thumbnails.h"
#include "framework/report_files.h"
#include "framework/ui_services.h"
#include "reporting/archive_device.h"
#include "reporting/printer_device.h"
#include "reporting/report_error.h"
#include "tests/support/report_fixture.h"
#include "tests/support/pdf_tools.h"

#include "data/db_error.h"
#include "data/format_settings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using reporting::Viewer;

namespace {

// Returns null when the window doesn't become active in time, so callers check the pointer before
// using it. Activation matters because the page box must really get the focus: entering it is what
// starts production, and tests read Executed and reportRuns straight afterwards. Callers declare
// the report fixture before the form, so the form is destroyed first.
std::unique_ptr<TCF_Preview7> openPreview(reporting::Report *report)
{
    // what Execute does, without the modal loop
    auto form = std::make_unique<TCF_Preview7>();
    // The report has to be set before show(), because the page box gets the focus as the window
    // comes up and production starts from whatever report is there.
    form->ppViewer1->setReport(report);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    return form;
}

// The lowest scroll position of the page: its full height less the part that fits in the view. A
// page 1000 high in a view of 600 gives 400. It changes with zoom and window size, so tests
// compute it when they need it and not once at the start.
int bottomOf(TCF_Preview7 &f)
{
    return f.ppViewer1->verticalRange() - f.ppViewer1->clientHeight();
}

// setCurrentIndex() alone doesn't count as a choice, since Qt emits activated() only for user
// input; it is therefore emitted by hand. The list takes the focus first, so that a test can see
// the focus go back to the page box afterwards.
void chooseZoom(TCF_Preview7 &f, int index)
{
    f.AdrockComboBox1->setFocus();
    f.AdrockComboBox1->setCurrentIndex(index);
    emit f.AdrockComboBox1->activated(index);  // the user's choice
}

// Makes one broken variant of a good archive. The value of how matches the rows of
// corruptArchiveIsRefused_data(), 0 to 6; any other number gives the bytes back unchanged, which
// the test would then see accepted. The input itself is not altered, because the copy detaches on
// its first write.
QByteArray damaged(const QByteArray &a, int how)
{
    QByteArray d = a;
    switch (how) {
    case 0: return {};
    case 1: return a.left(20);
    // Integer arithmetic rounds down: 1000 bytes are cut to 666.
    case 2: return a.left(a.size() * 2 / 3);
    case 3: return a.chopped(1);
    case 4: {
        // A fixed seed gives the same garbage on every run, so a failure can be repeated. The
        // unsigned product wraps at 32 bits, and the top byte of each step is used. The length
        // stays that of the good archive.
        quint32 x = 12345;
        for (char &c : d) c = char((x = x * 1103515245 + 12345) >> 24);
        return d;
    }
    // Overwrites the second half with 0xFF and keeps the size. The length is size minus half, not
    // half, to reach the last byte of an odd size: with 1001 bytes, 501 are replaced from offset
    // 500.
    case 5: return d.replace(a.size() / 2, a.size() - a.size() / 2, QByteArray(a.size() - a.size() / 2, '\xff'));
    // Looks for two big-endian 32-bit numbers in a row, 0 images and 3 pages. This ties the case
    // to the three-page, imageless archive the test writes. The length 8 is passed explicitly,
    // since a plain C string would end at its first zero byte.
    case 6: {
        // The page count follows the image count of 0.
        const qsizetype at = d.indexOf(QByteArray("\0\0\0\0\0\0\0\x03", 8));
        // Stops the whole run when the pattern is missing. Otherwise at would be -1 and the
        // replacement would land at offset 3, testing some other damage than the one named.
        if (at < 0) qFatal("no page count in the archive");
        // The offset of 4 skips the image count. The new bytes 00 00 10 00 read as 4096 pages,
        // while the data for only 3 follow.
        return d.replace(at + 4, 4, QByteArray("\0\0\x10\0", 4));
    }
    }
    return d;
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row. The
// tests build their own windows and reports, but the dialog hooks, the environment variables and
// the beep counter belong to the whole process. Hooks and variables must therefore be put back,
// and beeps are compared with an earlier count.
class tst_U_Preview7 : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so the expected texts don't depend on the machine's
    // locale or on what an earlier test left.
    void init() { data::pinBrazilianPortuguese(); }
    // Handlers capture locals of the test by reference, so one left installed would refer to
    // variables that are gone. Qt Test calls this after a failed test too, where a QVERIFY has
    // returned early.
    void cleanup() { reporting::setPrintDialogHandler({}); }

    void layout()
    {
        // No report is set and the window isn't shown yet, so the checks down to the zoom see the
        // state the constructor leaves.
        TCF_Preview7 f;
        QCOMPARE(f.windowTitle(), QString("Visualização"));
        // Looks the widgets up by object name, which is separate from the member names used below.
        // The name is passed as the message, so a failure tells which one is missing.
        for (const char *name : {"ppViewer1", "Panel1", "L_Status", "ToolBar1", "B_Imprime", "ToolButton7", "B_Sair",
                                 "Panel4", "Panel2", "SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6",
                                 "NumEdit1", "Label2", "Panel3", "Label3", "PopupMenu1", "AdrockComboBox1"})
            QVERIFY2(f.findChild<QObject *>(name), name);
        QCOMPARE(f.L_Status->text(), QString("..."));
        QVERIFY(f.L_Status->font().bold());
        QCOMPARE(f.B_Imprime->text(), QString("&Imprime"));
        QCOMPARE(f.B_Imprime->toolTip(), QString("Imprimir o relatório"));
        QCOMPARE(f.B_Sair->text(), QString("&Sair"));
        QCOMPARE(f.B_Sair->toolTip(), QString("Fechar a janela"));
        QCOMPARE(f.B_Sair->size(), QSize(65, 50));
        QCOMPARE(f.SpeedButton3->toolTip(), QString("Primeira página"));
        QCOMPARE(f.SpeedButton4->toolTip(), QString("Página anterior"));
        QCOMPARE(f.SpeedButton5->toolTip(), QString("Próxima página"));
        QCOMPARE(f.SpeedButton6->toolTip(), QString("Última página"));
        QCOMPARE(f.SpeedButton6->size(), QSize(25, 25));
        QCOMPARE(f.NumEdit1->toolTip(), QString("Ir para a página ..."));
        QCOMPARE(f.NumEdit1->Decimals(), 0);
        QVERIFY(f.NumEdit1->ShowSeparator());
        QCOMPARE(f.NumEdit1->Alignment(), taCenter);
        QCOMPARE(f.NumEdit1->Value(), 1.0);
        QCOMPARE(f.NumEdit1->font().pointSize(), 10);
        QVERIFY(f.NumEdit1->font().bold());
        QCOMPARE(f.Label2->text(), QString("Paginação"));
        QCOMPARE(f.Label3->text(), QString("Zoom"));
        QCOMPARE(f.AdrockComboBox1->toolTip(), QString("Zoom"));
        QCOMPARE(f.ToolBar1->height(), 55);
        QCOMPARE(f.Panel1->height(), 15);
        QCOMPARE(f.ppViewer1->zoomSetting(), Viewer::ZoomSetting::PageWidth);
        QCOMPARE(f.ppViewer1->zoomPercentage(), 100);

        f.show();
        // Positions are compared only after the window is exposed, because layouts give their
        // widgets a final place when the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // toolbar order, left to right; the page group's buttons around the box
        auto x = [&](QWidget *w) { return w->mapTo(&f, QPoint(0, 0)).x(); };
        // The positions are mapped to the window because x() is relative to the parent, and
        // widgets in different panels couldn't be compared by it.
        QVERIFY(x(f.B_Sair) < x(f.B_Imprime));
        QVERIFY(x(f.B_Imprime) < x(f.ToolButton7));
        QVERIFY(x(f.ToolButton7) < x(f.Panel4));
        QVERIFY(x(f.Panel2) < x(f.Panel3));
        QVERIFY(x(f.SpeedButton3) < x(f.SpeedButton4));
        QVERIFY(x(f.SpeedButton4) < x(f.NumEdit1));
        QVERIFY(x(f.NumEdit1) < x(f.SpeedButton5));
        QVERIFY(x(f.SpeedButton5) < x(f.SpeedButton6));
        QVERIFY(f.Label2->y() < f.SpeedButton3->y());
        QVERIFY(f.ToolBar1->y() < f.ppViewer1->y() && f.ppViewer1->y() < f.Panel1->y());
    }

    void menuAndZoomList()
    {
        TCF_Preview7 f;
        const QList<QAction *> items = f.PopupMenu1->actions();
        QStringList names, captions, keys;
        // Fills three lists in step, one entry per action. Separators stay in with an empty
        // caption and key, so index 1 is N1 in all three lists and a moved separator is noticed
        // too. toString() gives the portable form of the key, not a translated one.
        for (QAction *a : items) {
            names << a->objectName();
            captions << a->text();
            keys << a->shortcut().toString();
        }
        QCOMPARE(names, QStringList({"Imprime1", "N1", "Irparapgina1", "Zoom1", "Miniaturas1", "N2", "Arquivo1",
                                     "AbrirArquivo1", "Email1", "N4", "Localizar1", "LocalizarProxima1",
                                     "LocalizarAnterior1", "N3", "Sair1"}));
        QCOMPARE(captions, QStringList({"Imprime", "", "Ir para página ...", "Zoom", "Miniaturas", "",
                                        "Salvar em arquivo ...", "Abrir arquivo de relatório ...", "Enviar por e-mail",
                                        "", "Localizar ...", "Localizar próxima", "Localizar anterior", "", "Sair"}));
        QCOMPARE(keys, QStringList({"Ctrl+P", "", "Ctrl+G", "Ctrl+Z", "Ctrl+M", "", "Ctrl+S", "Ctrl+O", "Ctrl+E", "",
                                    "Ctrl+F", "F3", "Shift+F3", "", "Esc"}));
        QVERIFY(f.N1->isSeparator() && f.N3->isSeparator());
        QStringList zoom;
        // The order matters as much as the texts: zoomList() and the other zoom tests choose by
        // index, from 0 for page width to 8 for 150%.
        for (int i = 0; i < f.AdrockComboBox1->count(); ++i) zoom << f.AdrockComboBox1->itemText(i);
        QCOMPARE(zoom, QStringList({"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%",
                                    "75%", "100%", "150%"}));
        QVERIFY(!f.AdrockComboBox1->isEditable());
    }

    void executeShowsModallyAndProducesOnFirstEntry()
    {
        auto rep = fixture::makeListReport(120, 120);
        TCF_Preview7 f;
        bool checked = false;
        // Execute() doesn't return until the window closes, so the checks are queued beforehand
        // and run inside its event loop. A QVERIFY that fails here leaves only the lambda;
        // checked, set after the last comparison, tells the test whether they all passed.
        QTimer::singleShot(0, &f, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&f));
            QVERIFY(f.isModal() || f.windowModality() != Qt::NonModal);
            QVERIFY(f.windowState() & Qt::WindowMaximized);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.NumEdit1));
            QVERIFY(f.Executed);
            // The report has run although the test never touched the page box: showing the window
            // put the focus there.
            QCOMPARE(rep->reportRuns, 1);
            QCOMPARE(f.ppViewer1->absolutePageNo(), 1);
            QCOMPARE(f.AdrockComboBox1->currentIndex(), 0);
            checked = true;
            // Escape closes the window and ends the modal loop, which lets Execute() return to the
            // test.
            QTest::keyClick(f.NumEdit1, Qt::Key_Escape);
        });
        f.Execute(rep->report.get());
        QVERIFY(checked);
        QVERIFY(!f.isVisible());
        // the window changed nothing of the report
        QCOMPARE(rep->report->deviceType(), reporting::DeviceType::Screen);
    }

    void producesOncePerShowing()
    {
        auto rep = fixture::makeListReport(120, 120);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        QVERIFY(f->Executed);
        QCOMPARE(rep->reportRuns, 1);
        // The 120 rows fill three pages. The total is polled because the pages after the first may
        // still be coming in the background.
        QTRY_COMPARE(f->L_Status->text(), QString("Página 1 de 3"));
        // Leaves the page box and enters it again. Executed is still set, so this second entry
        // must not run the report; the counter stays at 1.
        f->AdrockComboBox1->setFocus();
        f->NumEdit1->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->NumEdit1));
        QCOMPARE(rep->reportRuns, 1);
        // a new showing produces again, once, when the page box takes the focus
        f->hide();
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        QVERIFY(f->Executed);
        QCOMPARE(rep->reportRuns, 2);
        f->AdrockComboBox1->setFocus();
        f->NumEdit1->setFocus();
        QCOMPARE(rep->reportRuns, 2);
    }

    void failedProductionIsShownAndTriedAgain()
    {
        auto rep = fixture::makeListReport(10, 10);
        bool fail = true;
        // The flag is captured by reference, so the test can end the failure later by clearing it,
        // with the same hook in place.
        rep->report->setBeforePrint([&] {
            if (fail) throw data::DbError("ORA-12541: TNS:sem listener");
        });
        // Must exist before the window opens, because the first production, and with it the error,
        // happens inside openPreview().
        framework::MessageRecorder messages;
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        QCOMPARE(messages.texts(), QStringList({"ORA-12541: TNS:sem listener"}));
        QCOMPARE(messages.messages().front().icon, framework::MessageIcon::Error);
        // Executed stays false after a failure. That is what lets the next entry into the page box
        // try again.
        QVERIFY(!f->Executed);
        fail = false;
        f->AdrockComboBox1->setFocus();
        f->NumEdit1->setFocus();
        QVERIFY(f->Executed);
        QCOMPARE(rep->report->pageCount(), 1);
        // Still the one message from the first attempt; the second added none.
        QCOMPARE(messages.texts().size(), 1);
    }

    void backgroundFailureAllowsAnotherAttempt()
    {
        auto rep = fixture::makeListReport(120, 120);
        bool fail = true;
        // Fails on a row beyond the first page: 120 rows take three pages, so one page can't hold
        // 100. The first page is thus produced normally and the error comes up later, outside the
        // entry into the page box.
        rep->report->detail()->setBeforePrint([&] {
            if (fail && rep->rows->fieldByName("ITEM")->asString() == "Item 100") throw data::DbError("ORA-03113: fim");
        });
        framework::MessageRecorder messages;
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        // Polled, because the failure comes only when the event loop runs and production goes on
        // in the background.
        QTRY_COMPARE(messages.texts(), QStringList({"ORA-03113: fim"}));
        QVERIFY(!f->Executed);
        fail = false;
        // The failure has cleared Executed, so leaving the box and coming back starts production
        // again. This time it gets through all 120 rows and ends with three pages.
        f->AdrockComboBox1->setFocus();
        f->NumEdit1->setFocus();
        QVERIFY(f->Executed);
        QTRY_VERIFY(rep->report->isComplete());
        QCOMPARE(rep->report->pageCount(), 3);
    }

    void enterGoesToTheTypedPageAndKeepsTheFocus()
    {
        auto rep = fixture::makeListReport(120, 120);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        // The count runs on through the whole process, so only the difference from here says
        // anything about this test.
        const int beeps = framework::beepCount();
        QTest::keyClicks(f->NumEdit1, "3");
        QTest::keyClick(f->NumEdit1, Qt::Key_Return);
        QCOMPARE(f->ppViewer1->absolutePageNo(), 3);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->NumEdit1));
        QCOMPARE(f->NumEdit1->Value(), 3.0);
        QCOMPARE(framework::beepCount(), beeps + 1);  // Enter reaches the box's key filter
        // typing 2 and leaving for the zoom list also goes there
        f->NumEdit1->selectAll();
        // The box still holds 3 and its text was selected just before, so the typed 2 replaces it
        // and doesn't join it to make 23 or 32.
        QTest::keyClicks(f->NumEdit1, "2");
        f->AdrockComboBox1->setFocus();
        QCOMPARE(f->ppViewer1->absolutePageNo(), 2);
        // beyond the last page: the viewer shows the last one and the box follows
        f->NumEdit1->setFocus();
        QTest::keyClicks(f->NumEdit1, "99");
        // Key_Enter is the key on the numeric keypad, Key_Return the main one used above; both
        // must go to the page.
        QTest::keyClick(f->NumEdit1, Qt::Key_Enter);
        QCOMPARE(f->ppViewer1->absolutePageNo(), 3);
        // The box is corrected from the typed 99 to the page really shown. Otherwise it would
        // disagree with the viewer.
        QCOMPARE(f->NumEdit1->Value(), 3.0);
    }

    void navigationButtonsUpdateThePageBox()
    {
        auto rep = fixture::makeListReport(120, 120);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        f->AdrockComboBox1->setFocus();  // the box shows its painted value
        // The four clicks are last, previous, first and next, which take the view from page 1
        // through 3, 2, 1 and 2. The box must follow each step.
        QTest::mouseClick(f->SpeedButton6, Qt::LeftButton);
        QCOMPARE(f->ppViewer1->absolutePageNo(), 3);
        QCOMPARE(f->NumEdit1->Value(), 3.0);
        QTest::mouseClick(f->SpeedButton4, Qt::LeftButton);
        QCOMPARE(f->NumEdit1->Value(), 2.0);
        QTest::mouseClick(f->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f->NumEdit1->Value(), 1.0);
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        QCOMPARE(f->NumEdit1->Value(), 2.0);
        QCOMPARE(f->L_Status->text(), QString("Página 2 de 3"));
    }

    // Each row gives a starting page and scroll position, one key, and the page and position
    // expected after it. The bottom can't be written as a number because it depends on the
    // window's size, so keys() works out -1 when it runs.
    void keys_data()
    {
        // positions: -1 stands for the bottom of the page
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("startV");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("zoom");  // 0: page width
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("h");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
        // The page keys move by 200: from 0 to 200 here, and from 300 back to 100 in the PgUp row.
        QTest::newRow("PgDn scrolls") << 1 << 0 << int(Qt::Key_PageDown) << none << 0 << 1 << 200 << 0;
        QTest::newRow("PgDn at bottom: next page, top") << 1 << -1 << int(Qt::Key_PageDown) << none << 0 << 2 << 0 << 0;
        // There is no page 4, so page 3 stays, but the view still goes to the top as it does after
        // a change of page.
        QTest::newRow("PgDn on last page") << 3 << -1 << int(Qt::Key_PageDown) << none << 0 << 3 << 0 << 0;
        QTest::newRow("PgUp scrolls") << 2 << 300 << int(Qt::Key_PageUp) << none << 0 << 2 << 100 << 0;
        // 50 less 200 would be -150; the position stops at 0 and the page doesn't change. Only a
        // PgUp that starts at 0 goes to the prior page, as the next row shows.
        QTest::newRow("PgUp clamps at top") << 2 << 50 << int(Qt::Key_PageUp) << none << 0 << 2 << 0 << 0;
        // Going back lands at the bottom of the prior page, so that reading upwards continues
        // where it left off.
        QTest::newRow("PgUp at top: prior page, bottom") << 2 << 0 << int(Qt::Key_PageUp) << none << 0 << 1 << -1 << 0;
        QTest::newRow("Ctrl+End: last page") << 1 << 0 << int(Qt::Key_End) << ctrl << 0 << 3 << 0 << 0;
        QTest::newRow("Ctrl+Home: first page") << 3 << 0 << int(Qt::Key_Home) << ctrl << 0 << 1 << 0 << 0;
        QTest::newRow("End: bottom of the page") << 2 << 0 << int(Qt::Key_End) << none << 0 << 2 << -1 << 0;
        QTest::newRow("Home: top of the page") << 2 << -1 << int(Qt::Key_Home) << none << 0 << 2 << 0 << 0;
        // The page jump needs Ctrl alone. With Shift added, End acts as it does without modifiers
        // and goes to the bottom of the same page.
        QTest::newRow("Ctrl+Shift+End: only scrolls") << 1 << 0 << int(Qt::Key_End) << int(ctrl | Qt::ShiftModifier)
                                                      << 0 << 1 << -1 << 0;
        // The arrow keys move by the scroll bar's single step, which keys() checks to be 20.
        QTest::newRow("Down") << 1 << 0 << int(Qt::Key_Down) << none << 0 << 1 << 20 << 0;
        QTest::newRow("Up") << 1 << 100 << int(Qt::Key_Up) << none << 0 << 1 << 80 << 0;
        // Needs 150%, because at page width the page fits across the view and there is nothing to
        // scroll sideways.
        QTest::newRow("Right") << 1 << 0 << int(Qt::Key_Right) << none << 150 << 1 << 0 << 20;
        QTest::newRow("Left at the left edge") << 1 << 0 << int(Qt::Key_Left) << none << 150 << 1 << 0 << 0;
        // A key with no meaning here must leave the page and the position as they were.
        QTest::newRow("other key") << 2 << 100 << int(Qt::Key_F5) << none << 0 << 2 << 100 << 0;
    }
    void keys()
    {
        QFETCH(int, startPage);
        QFETCH(int, startV);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, zoom);
        QFETCH(int, page);
        QFETCH(int, v);
        QFETCH(int, h);
        auto rep = fixture::makeListReport(120, 120);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        // The zoom comes first, since it changes the height of the page and so the bottom used
        // below.
        if (zoom) f->ppViewer1->setZoomPercentage(zoom);
        QScrollBar *V = f->ppViewer1->verticalScrollBar();
        QScrollBar *H = f->ppViewer1->horizontalScrollBar();
        QCOMPARE(V->singleStep(), 20);
        // Makes sure there is room for the rows: with a start of at most 300 and steps of 200,
        // none of the plain scrolling rows can run into the bottom by accident.
        QVERIFY(bottomOf(*f) > 400);
        // The page is chosen before the position, so that the position applies to this page and
        // isn't lost when the page changes.
        f->ppViewer1->gotoPage(startPage);
        V->setValue(startV < 0 ? bottomOf(*f) : startV);
        // The key goes to the page box, not to the viewer. The box has the focus in normal use and
        // has to pass these keys on.
        QTest::keyClick(f->NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f->ppViewer1->absolutePageNo(), page);
        // The bottom is computed again after the key, so it is that of the page now shown.
        QCOMPARE(V->value(), v < 0 ? bottomOf(*f) : v);
        QCOMPARE(H->value(), h);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->NumEdit1));
    }

    void zoomList_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("percentage");
        // The settings are stored as int so that the enum needn't be registered with Qt's
        // meta-type system for QFETCH.
        QTest::newRow("Largura da Página") << 0 << int(Viewer::ZoomSetting::PageWidth) << 100;
        QTest::newRow("Página Inteira") << 1 << int(Viewer::ZoomSetting::WholePage) << 100;
        QTest::newRow("Tamanho Normal") << 2 << int(Viewer::ZoomSetting::Percentage) << 100;
        // Asking for 10% gives 25%, the same as the next row; the viewer doesn't go that low.
        QTest::newRow("10%") << 3 << int(Viewer::ZoomSetting::Percentage) << 25;
        QTest::newRow("25%") << 4 << int(Viewer::ZoomSetting::Percentage) << 25;
        QTest::newRow("50%") << 5 << int(Viewer::ZoomSetting::Percentage) << 50;
        QTest::newRow("75%") << 6 << int(Viewer::ZoomSetting::Percentage) << 75;
        QTest::newRow("100%") << 7 << int(Viewer::ZoomSetting::Percentage) << 100;
        QTest::newRow("150%") << 8 << int(Viewer::ZoomSetting::Percentage) << 150;
    }
    void zoomList()
    {
        QFETCH(int, index);
        QFETCH(int, setting);
        QFETCH(int, percentage);
        auto rep = fixture::makeListReport(10, 10);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        // Page width is the setting a new window starts with. Moving away from it first makes row
        // 0 prove that the choice did something.
        if (index == 0) f->ppViewer1->setZoomSetting(Viewer::ZoomSetting::WholePage);
        chooseZoom(*f, index);
        QCOMPARE(int(f->ppViewer1->zoomSetting()), setting);
        QCOMPARE(f->ppViewer1->zoomPercentage(), percentage);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->NumEdit1));
    }

    void zoomByKeyboardInTheList()
    {
        auto rep = fixture::makeListReport(10, 10);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        f->AdrockComboBox1->setFocus();
        // One step down from the first item reaches the second. Here Qt emits activated() itself,
        // so this covers the path that chooseZoom() only imitates.
        QTest::keyClick(f->AdrockComboBox1, Qt::Key_Down);
        QCOMPARE(f->AdrockComboBox1->currentText(), QString("Página Inteira"));
        QCOMPARE(f->ppViewer1->zoomSetting(), Viewer::ZoomSetting::WholePage);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->NumEdit1));
        // The whole page fits in the view, so the vertical scroll bar has no range.
        QCOMPARE(f->ppViewer1->verticalScrollBar()->maximum(), 0);
    }

    void formShowSelectsTheFirstZoomItemSilently()
    {
        auto rep = fixture::makeListReport(10, 10);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        // Item 8 is 150%. Both the list and the viewer now differ from their starting state, so
        // the checks below can tell that only the list went back.
        chooseZoom(*f, 8);
        f->hide();
        f->show();
        QCOMPARE(f->AdrockComboBox1->currentIndex(), 0);
        // no change event: the viewer keeps its zoom until the user chooses
        QCOMPARE(f->ppViewer1->zoomPercentage(), 150);
    }

    void shortcutsWorkAnywhereInTheWindow()
    {
        auto rep = fixture::makeListReport(10, 10);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        // The keys are sent to whichever widget has the focus, as a user would type them: first
        // from the page box to the zoom list, then back again.
        QTest::keyClick(f->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->AdrockComboBox1));
        QTest::keyClick(f->AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->NumEdit1));

        int dialogs = 0;
        // Stands in for the print dialog. Returning false cancels, so nothing is printed and only
        // the number of calls matters.
        reporting::setPrintDialogHandler([&](QPrinter &, int, int) {
            ++dialogs;
            return false;  // cancelled
        });
        // Waits for the viewer to be idle, so that printing goes straight to the dialog with no
        // pages left to wait for.
        QTRY_VERIFY(!f->ppViewer1->busy());
        // The shortcut, the button and the menu item must each open the dialog once, which takes
        // the count to 1, 2 and 3. None of them may close the window.
        QTest::keyClick(f->NumEdit1, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(dialogs, 1);
        QVERIFY(f->isVisible());
        QTest::mouseClick(f->B_Imprime, Qt::LeftButton);
        QCOMPARE(dialogs, 2);
        f->Imprime1->trigger();
        QCOMPARE(dialogs, 3);
        QVERIFY(f->isVisible());

        f->AdrockComboBox1->setFocus();
        QTest::keyClick(f->AdrockComboBox1, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
    }

    void findInThePages()
    {
        auto rep = fixture::makeListReport(400, 400);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        QVERIFY(!f->PanelLocalizar->isVisible());
        QTest::keyClick(f->NumEdit1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(f->PanelLocalizar->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->E_Localizar));

        // "Item 250" stands on a later page, with no accent and in capitals
        QTest::keyClicks(f->E_Localizar, QStringLiteral("ITEM 250"));
        QTest::keyClick(f->E_Localizar, Qt::Key_Return);
        const int page = f->ppViewer1->absolutePageNo();
        // The hit must be beyond page 1, or the test wouldn't show that the search moves the view.
        QVERIFY(page > 1);
        // The viewer counts pages from 1 and the report from 0, hence page - 1.
        QVERIFY(rep->report->page(page - 1).texts().contains(QStringLiteral("Item 250")));
        QCOMPARE(f->NumEdit1->Value(), double(page));
        QCOMPARE(f->ppViewer1->highlights().size(), 1);
        QTRY_VERIFY2(f->L_Status->text().endsWith(QStringLiteral("ocorrência 1 de 1")), qPrintable(f->L_Status->text()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->E_Localizar));

        // the title heads every page: F3 and Shift+F3 go round
        f->E_Localizar->selectAll();
        QTest::keyClicks(f->E_Localizar, QStringLiteral("relacao de teste"));
        // Goes to the last page before searching, so that the search has to start from the page
        // shown and not from the first one.
        f->SpeedButton6->click();
        const int last = f->ppViewer1->absolutePageNo();
        QTest::keyClick(f->E_Localizar, Qt::Key_F3);
        QCOMPARE(f->ppViewer1->absolutePageNo(), last);  // the one on the page shown first
        // From the hit on the last page, the next one is on page 1. Shift+F3 then goes back over
        // the same edge to the last page.
        QTest::keyClick(f->E_Localizar, Qt::Key_F3);
        QCOMPARE(f->ppViewer1->absolutePageNo(), 1);  // wrapped
        QTest::keyClick(f->E_Localizar, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(f->ppViewer1->absolutePageNo(), last);
        // There is one title per page, so the hit on the last page has the number of that page,
        // and this is also the total. arg() fills both places of %1 with the same value.
        QTRY_VERIFY2(f->L_Status->text().endsWith(QStringLiteral("ocorrência %1 de %1").arg(last)),
                     qPrintable(f->L_Status->text()));

        // not found: said so, nothing marked, the page stays
        f->E_Localizar->setText(QStringLiteral("caminhão"));
        const int beeps = framework::beepCount();
        QTest::keyClick(f->E_Localizar, Qt::Key_Return);
        // A search without result must not move the view: it stays on the page of the last hit.
        QCOMPARE(f->ppViewer1->absolutePageNo(), last);
        QVERIFY(f->ppViewer1->highlights().isEmpty());
        QVERIFY2(f->L_Status->text().endsWith(QStringLiteral("Texto não encontrado")), qPrintable(f->L_Status->text()));
        QCOMPARE(framework::beepCount(), beeps + 1);

        // Esc in the field closes it, not the window; elsewhere it closes the window
        QTest::keyClick(f->E_Localizar, Qt::Key_Escape);
        QVERIFY(f->isVisible());
        QVERIFY(!f->PanelLocalizar->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->NumEdit1));
        // the menu item and the button open it again
        f->Localizar1->trigger();
        QVERIFY(f->PanelLocalizar->isVisible());
        QTest::keyClick(f->E_Localizar, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->NumEdit1));
        // The focus is now outside the search field, so the key that closed only the panel before
        // closes the window.
        QTest::keyClick(f->NumEdit1, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
    }

    void findInAReopenedArchive()
    {
        auto rep = fixture::makeListReport(400, 400);
        // Produces every page now, so that pageCount() is final when the position of the hit is
        // compared with it below.
        rep->report->produceAll();
        QTemporaryDir dir;
        const QString path = dir.filePath("lista.raf");
        reporting::writeArchive(*rep->report, path);
        framework::setOpenDialogHook([&] { return path; });
        // cleanup() doesn't reset this hook, and the hook refers to the local path. The guard
        // clears it on every way out, including the early return of a failed check.
        const auto restore = qScopeGuard([] { framework::setOpenDialogHook({}); });
        // The window has no report at all, so the pages searched can only be those read from the
        // archive.
        auto f = openPreview(nullptr);
        QVERIFY(f);
        f->AbrirArquivo1->trigger();
        f->B_Localizar->click();
        QTest::keyClicks(f->E_Localizar, QStringLiteral("item 399"));
        QTest::keyClick(f->E_Localizar, Qt::Key_Return);
        // Row 399 of 400 stands near the end of the list, so the hit must be on the last page.
        QCOMPARE(f->ppViewer1->absolutePageNo(), rep->report->pageCount());
        QCOMPARE(f->ppViewer1->highlights().size(), 1);
        QTRY_VERIFY2(f->L_Status->text().endsWith(QStringLiteral("ocorrência 1 de 1")), qPrintable(f->L_Status->text()));
    }

    void printingFromThePreviewLeavesItOpen()
    {
        auto rep = fixture::makeListReport(120, 120);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        QTemporaryDir dir;
        const QString path = dir.filePath("preview.pdf");
        // Plays the part of a user who accepts the dialog: output to a PDF file, pages 2 to 3. The
        // report must offer all three pages as the range.
        reporting::setPrintDialogHandler([&](QPrinter &printer, int, int maxPage) {
            // QCOMPARE contains a plain return, which doesn't compile in a lambda returning bool.
            // The inner lambda returns void and gives it a place; a failure is still recorded.
            [&] { QCOMPARE(maxPage, 3); }();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        });
        QTRY_VERIFY(!f->ppViewer1->busy());
        QTest::mouseClick(f->B_Imprime, Qt::LeftButton);
        QVERIFY(f->isVisible());
        // The range 2 to 3 makes two pages. The line end in the pattern keeps a count such as 20
        // from matching.
        QVERIFY(pdfTool("pdfinfo", {path}).contains(QRegularExpression("Pages:\\s+2\\n")));
        // Still one run: the printout uses the pages already produced for the screen.
        QCOMPARE(rep->reportRuns, 1);
    }

    void printDuringProductionWaitsForTheLastPage()
    {
        auto rep = fixture::makeListReport(3000, 100);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        QVERIFY(f->Executed);
        // a production at its first page, the rest to come in the background
        rep->report->resetPages();
        // Started over and stopped after one page, so the report is surely incomplete when
        // printing is asked for, however far the background had come since the window opened.
        QVERIFY(rep->report->produceNextPage());
        QVERIFY(!rep->report->isComplete());
        QTemporaryDir dir;
        const QString path = dir.filePath("durante.pdf");
        QStringList statusSeen;
        // Records the label's text at each change of status, which is what the user would have
        // read. The form is the context object, so the connection ends with it.
        connect(f->ppViewer1, &Viewer::statusChange, f.get(), [&] { statusSeen << f->L_Status->text(); });
        int dialogs = 0;
        bool completeAtDialog = false;
        int offered = 0;
        reporting::setPrintDialogHandler([&](QPrinter &printer, int, int maxPage) {
            ++dialogs;
            // Notes the state at the moment the dialog opens. Checked only afterwards, it wouldn't
            // show whether the dialog had waited.
            completeAtDialog = rep->report->isComplete();
            offered = maxPage;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        // The wait for the remaining pages takes place inside this call. By the time it returns,
        // the dialog has been answered and the file written.
        f->Imprime1->trigger();  // Ctrl+P
        QCOMPARE(dialogs, 1);
        QVERIFY(completeAtDialog);
        const int pages = rep->report->pageCount();
        // Makes sure the report is long enough for the check below, which expects more than 10
        // progress lines.
        QVERIFY(pages > 20);
        QCOMPARE(offered, pages);
        QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {path}), "Pages"), QString::number(pages));
        // the progress was on the status line while the pages came
        QVERIFY2(statusSeen.filter(QRegularExpression("^Gerando página \\d+\\.\\.\\.$")).size() > 10,
                 qPrintable(statusSeen.join(", ")));
        QCOMPARE(f->L_Status->text(), QString("Página 1 de %1").arg(pages));
        // One run from opening the window and one from starting over. Printing adds none.
        QCOMPARE(rep->reportRuns, 2);  // printed from the pages produced
    }

    void thumbnailsFollowThePages()
    {
        auto rep = fixture::makeListReport(120, 120);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        framework::PageThumbnails *thumbs = f->Miniaturas;
        QVERIFY(thumbs->isVisible());
        QTRY_VERIFY(rep->report->isComplete());
        QAbstractItemModel *m = thumbs->model();
        QTRY_COMPARE(m->rowCount(), 3);
        // Rows count from 0 and the captions from 1, so row 1 shows "2".
        QCOMPARE(m->index(1, 0).data().toString(), QString("2"));
        QCOMPARE(thumbs->currentIndex().row(), 0);
        // The current item and the selection are kept separately by Qt's views, and a page can be
        // current without being marked, so both are checked.
        QVERIFY(thumbs->selectionModel()->isSelected(m->index(0, 0)));

        // a click goes to that page; the page marked follows
        const QRect third = thumbs->visualRect(m->index(2, 0));
        QVERIFY(third.isValid());
        // Item views receive the mouse on their viewport, and visualRect() uses the viewport's
        // coordinates.
        QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(f->ppViewer1->absolutePageNo(), 3);
        QCOMPARE(f->NumEdit1->Value(), 3.0);
        QCOMPARE(thumbs->currentIndex().row(), 2);
        f->SpeedButton3->click();
        QCOMPARE(thumbs->currentIndex().row(), 0);
        QVERIFY(thumbs->selectionModel()->isSelected(m->index(0, 0)));
        QVERIFY(!thumbs->selectionModel()->isSelected(m->index(2, 0)));

        // a thumbnail is a picture of its page: ink where the page has text
        const QPixmap picture = m->index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
        QVERIFY(!picture.isNull());
        const QImage image = picture.toImage();
        int dark = 0;
        // Counts the pixels darker than middle grey. Fully transparent ones are left out, because
        // their colour can read as black and would pass for ink.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 0;
        QVERIFY(dark > 20);

        // hidden and shown again from the toolbar and from the context menu
        f->B_Miniaturas->click();
        QVERIFY(!thumbs->isVisible());
        // The toolbar button and the menu item must show the same state whichever was used: the
        // click unchecks the menu item, and the menu item then checks the button.
        QVERIFY(!f->Miniaturas1->isChecked());
        f->Miniaturas1->trigger();
        QVERIFY(thumbs->isVisible());
        QVERIFY(f->B_Miniaturas->isChecked());
    }

    void thumbnailsAreDrawnWhenSeen()
    {
        auto rep = fixture::makeListReport(3000, 100);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        // Going to the last page needs all pages produced, so the count read next is final.
        f->ppViewer1->lastPage();
        const int pages = rep->report->pageCount();
        QTRY_COMPARE(f->Miniaturas->model()->rowCount(), pages);
        QCoreApplication::processEvents();
        // repaint() paints at once, so the pictures in sight have been drawn by the time
        // drawnCount() is read.
        f->Miniaturas->viewport()->repaint();
        // the last page is current and in sight, the pages between are not drawn
        QVERIFY(f->Miniaturas->drawnCount() > 0);
        // With 60 pages, for example, fewer than 15 pictures may have been drawn.
        QVERIFY2(f->Miniaturas->drawnCount() < pages / 4, qPrintable(QString::number(f->Miniaturas->drawnCount())));
    }

    void pagingThroughALongReportKeepsAFewThumbnails()
    {
        auto rep = fixture::makeListReport(6000, 100);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        f->ppViewer1->lastPage();
        const int pages = rep->report->pageCount();
        // There must be at least twice as many pages as pictures kept. With fewer, nothing would
        // have to be let go and the limit below would hold by itself.
        QVERIFY(pages > 2 * framework::PageThumbnails::kPicturesKept);
        f->SpeedButton3->click();
        // every thumbnail comes into sight once
        for (int p = 1; p <= pages; ++p) {
            // Shows that each click moved exactly one page, so no thumbnail is skipped. On the
            // last round the click comes after the check, with no page left to go to.
            QCOMPARE(f->ppViewer1->absolutePageNo(), p);
            QCoreApplication::processEvents();
            f->Miniaturas->viewport()->repaint();
            f->SpeedButton5->click();
        }
        QVERIFY2(f->Miniaturas->drawnCount() <= framework::PageThumbnails::kPicturesKept,
                 qPrintable(QString::number(f->Miniaturas->drawnCount())));
        // a picture let go is drawn again when asked for: page 1's own texts, not the last page's
        QAbstractItemModel *m = f->Miniaturas->model();
        // Page 1 was in sight first and many pages have passed since, so its picture has to be
        // made again here.
        const QImage first = m->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
        const QImage last = m->index(pages - 1, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
        QVERIFY(!first.isNull());
        QVERIFY(first != last);
        // Asked for once more after the last page was drawn, page 1 must give the same picture as
        // before and not the one drawn most recently.
        QCOMPARE(m->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(), first);
    }

    void saveProposesPdfInTheDocumentsFolder_data()
    {
        QTest::addColumn<bool>("documentsFolder");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder: home") << false;
    }
    void saveProposesPdfInTheDocumentsFolder()
    {
        QFETCH(bool, documentsFolder);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Points the home directory at a temporary one, so the result doesn't depend on the user's
        // own folders. XDG_CONFIG_HOME is set as well because it takes precedence over .config in
        // the home directory.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
            framework::setSaveDialogHook({});
        });
        const QString docs = home.filePath("Documentos");
        if (documentsFolder) {
            QVERIFY(QDir().mkpath(docs));
            QVERIFY(QDir().mkpath(home.filePath(".config")));
            QFile dirs(home.filePath(".config/user-dirs.dirs"));
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            // The XDG user directories file is where Qt looks up the documents folder on Linux;
            // without the file, the other row expects the home directory.
            dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
        }
        auto rep = fixture::makeListReport(10, 10);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        framework::SaveChoice proposed;
        framework::setSaveDialogHook([&](framework::SaveChoice &c) {
            // Keeps a copy of what the window proposed before the path is replaced, so the
            // proposal can be checked while the file goes to the temporary directory.
            proposed = c;
            c.path = home.filePath("saida.pdf");
            return true;
        });
        f->B_Arquivo->click();
        // The type is an index into reportFileTypes(), where 0 is the PDF.
        QCOMPARE(proposed.type, 0);
        QCOMPARE(framework::reportFileTypes()[0].id, QString("PDF"));
        QCOMPARE(proposed.path, (documentsFolder ? docs : home.path()) + "/Report.pdf");
        QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {home.filePath("saida.pdf")}), "Pages"), QString("1"));

        // The print dialog proposes the same file for printing to a file.
        QString printProposal;
        QTimer::singleShot(0, f.get(), [&] {
            // Closes the dialog whichever check fails. Without it, the click that opened the
            // dialog would not return.
            const auto close = qScopeGuard([] {
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
            });
            QTRY_VERIFY(qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()));
            // "filename" is the object name Qt gives the field inside its own print dialog, so
            // this check depends on that dialog.
            auto *name = QApplication::activeModalWidget()->findChild<QLineEdit *>("filename");
            QVERIFY(name);
            QTRY_VERIFY(name->text().endsWith("/Report.pdf"));
            printProposal = name->text();
        });
        // No handler is installed here, so Qt's real dialog opens and blocks this call until the
        // timer's function has closed it. If the name was never read, printProposal stays empty
        // and the comparison fails.
        f->B_Imprime->click();
        QCOMPARE(printProposal, proposed.path);
    }

    void archiveSavedFromThePreviewOpensWithTheSamePages()
    {
        auto rep = fixture::makeListReport(120, 120);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        QTemporaryDir dir;
        const QString path = dir.filePath("lista.raf");
        framework::SaveChoice proposed;
        framework::setSaveDialogHook([&](framework::SaveChoice &c) {
            proposed = c;
            c.type = 1;  // the user picks the report archive
            c.path = path;
            return true;
        });
        framework::setOpenDialogHook([&] { return path; });
        const auto restore = qScopeGuard([] {
            framework::setSaveDialogHook({});
            framework::setOpenDialogHook({});
        });
        f->Arquivo1->trigger();
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(framework::reportFileTypes()[1].id, QString("Archive"));

        // A second window without a report, so its pages can only come from the file.
        auto again = std::make_unique<TCF_Preview7>();
        again->show();
        again->AbrirArquivo1->trigger();
        reporting::PageSource *pages = again->ppViewer1->pageSource();
        QVERIFY(pages);
        QCOMPARE(pages->pageCount(), rep->report->pageCount());
        // Compares the text of every drawing command on every page, in order, so a lost, added or
        // swapped command is noticed as well as a wrong page count.
        for (int p = 0; p < pages->pageCount(); ++p) {
            QStringList texts, original;
            for (const auto &c : pages->page(p).commands) texts << c.text;
            for (const auto &c : rep->report->page(p).commands) original << c.text;
            QCOMPARE(texts, original);
        }
        QCOMPARE(again->L_Status->text(), QString("Página 1 de 3"));
        QTRY_COMPARE(again->Miniaturas->model()->rowCount(), 3);
        again->SpeedButton6->click();
        QCOMPARE(again->NumEdit1->Value(), 3.0);
    }

    // A report's own export (here a text file written by the test) is offered
    // after PDF and the archive, named after the PDF, and written both from
    // the save dialog and by printing to a file with its suffix.
    void reportExportIsOfferedBesideThePages_data()
    {
        QTest::addColumn<bool>("printToFile");
        QTest::newRow("save dialog") << false;
        QTest::newRow("print to a file") << true;
    }
    void reportExportIsOfferedBesideThePages()
    {
        QFETCH(bool, printToFile);
        auto rep = fixture::makeListReport(120, 120);
        QStringList written;
        // The test writes the file itself and notes each path it is given, which shows later that
        // the export ran once and with the name chosen.
        rep->report->setFileExports({{"CSV", "Texto (*.csv)", "csv", [&](const QString &path) {
                                          written << path;
                                          QFile out(path);
                                          QVERIFY(out.open(QIODevice::WriteOnly));
                                          out.write("linhas");
                                      }}});
        const auto types = framework::reportFileTypes(rep->report->fileExports());
        QCOMPARE(types.size(), framework::reportFileTypes().size() + 1);
        QCOMPARE(types.back().id, QString("CSV"));
        QCOMPARE(types.back().settingsName(rep->report->outputSettings()), QString("($MyDocuments)\\Report.csv"));

        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        QTemporaryDir dir;
        // The suffix is in capitals while the export is registered as "csv", so the match must not
        // depend on case.
        const QString path = dir.filePath("LISTA.CSV");
        const auto restore = qScopeGuard([] { framework::setSaveDialogHook({}); });
        if (printToFile) {
            reporting::setPrintDialogHandler([&](QPrinter &printer, int, int) {
                // The printer is set to PDF, yet the file must come from the export: the suffix of
                // the name decides, not the format.
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                return true;
            });
            QTest::mouseClick(f->B_Imprime, Qt::LeftButton);
        } else {
            framework::setSaveDialogHook([&](framework::SaveChoice &c) {
                // The report's export is the last type in the list, so its index is the size less
                // one.
                c.type = int(types.size()) - 1;
                c.path = path;
                return true;
            });
            f->B_Arquivo->click();
        }
        QCOMPARE(written, QStringList{path});
        QFile out(path);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("linhas"));
    }

    void emailHandsAPrivatePdfToTheMailCommand()
    {
        QTemporaryDir dir;
        const QString received = dir.filePath("recebido.txt");
        const QString script = dir.filePath("mail.sh");
        {
            // The block closes the script before it is used. Linux refuses to run a file that is
            // still open for writing.
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // arguments as xdg-email takes them; the file must exist and be a PDF
            f.write(QString("#!/bin/sh\n"
                            "[ \"$1\" = --subject ] && [ \"$3\" = --attach ] && [ -f \"$4\" ] || exit 1\n"
                            "head -c 5 \"$4\" | grep -q '%PDF-' || exit 1\n"
                            "printf '%s\\n%s\\n' \"$2\" \"$4\" > '" + received + "'\n").toUtf8());
            // The owner needs the right to execute, or the command couldn't be started and the
            // window would report a failure.
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray old = qgetenv("ATRIO_MAIL_COMMAND");
        qputenv("ATRIO_MAIL_COMMAND", script.toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("ATRIO_MAIL_COMMAND", old); });
        auto rep = fixture::makeListReport(120, 120);
        rep->report->setDocumentName("Lista de Teste");
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        framework::MessageRecorder messages;
        f->Email1->trigger();
        // Waits for content and not just for the file, because the shell creates it empty before
        // printf writes into it.
        QTRY_VERIFY(QFileInfo(received).size() > 0);
        QTest::qWait(50);  // the command's end is looked at
        QVERIFY2(messages.messages().empty(), qPrintable(messages.texts().join('\n')));
        QFile answer(received);
        QVERIFY(answer.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(answer.readAll()).split('\n', Qt::SkipEmptyParts);
        // The script writes the subject on the first line and the path of the attachment on the
        // second.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("Lista de Teste"));
        QCOMPARE(QFileInfo(lines[1]).fileName(), QString("Report.pdf"));
        // Neither the group nor others may read the attachment; the intersection with those two
        // rights must be empty.
        QCOMPARE(QFileInfo(lines[1]).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {lines[1]}), "Pages"), QString("3"));
        // The document name serves as the subject and as the title inside the PDF, while the file
        // keeps the name Report.pdf.
        QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {lines[1]}), "Title"), QString("Lista de Teste"));
    }

    void emailWithoutAMailProgramOffersToSaveThePdf()
    {
        const QByteArray old = qgetenv("ATRIO_MAIL_COMMAND");
        // No such program exists, so starting the command fails.
        qputenv("ATRIO_MAIL_COMMAND", "/nonexistent/xdg-email");
        const auto restore = qScopeGuard([&] {
            qputenv("ATRIO_MAIL_COMMAND", old);
            framework::setSaveDialogHook({});
        });
        auto rep = fixture::makeListReport(10, 10);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        framework::MessageRecorder messages;
        int offers = 0;
        framework::setSaveDialogHook([&](framework::SaveChoice &c) {
            ++offers;
            // The inner lambda returns void because the check macros contain a plain return, which
            // a lambda returning bool can't have.
            [&] { QCOMPARE(c.type, 0); QVERIFY(c.path.endsWith("/Report.pdf")); }();
            return false;  // the user declines
        });
        f->B_Email->click();
        // Polled, as the failure may be reported only once the event loop runs. QCOMPARE needs the
        // same type on both sides, hence size_t.
        QTRY_COMPARE(messages.messages().size(), size_t(1));
        QVERIFY(messages.texts()[0].contains("Nenhum programa de e-mail respondeu"));
        QCOMPARE(offers, 1);
        QVERIFY(f->isVisible());
    }

    // The window does not wait for the mail program: the click returns while
    // the command still runs; a command that then fails is told as one that
    // could not start.
    void emailDoesNotWaitForTheMailProgram()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("mail.sh");
        {
            // The script and the test signal each other through two files: the script creates
            // "started", then waits until the test creates "go", and ends with code 3. This keeps
            // the command running for as long as the test needs.
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QString("#!/bin/sh\ntouch '" + dir.filePath("started") + "'\n"
                            "while [ ! -f '" + dir.filePath("go") + "' ]; do sleep 0.05; done\nexit 3\n").toUtf8());
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray old = qgetenv("ATRIO_MAIL_COMMAND");
        qputenv("ATRIO_MAIL_COMMAND", script.toUtf8());
        const auto restore = qScopeGuard([&] {
            qputenv("ATRIO_MAIL_COMMAND", old);
            framework::setSaveDialogHook({});
        });
        auto rep = fixture::makeListReport(10, 10);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        framework::MessageRecorder messages;
        int offers = 0;
        framework::setSaveDialogHook([&](framework::SaveChoice &) {
            ++offers;
            return false;
        });
        f->B_Email->click();
        // The click has already returned, and this file shows that the command is running at the
        // same time.
        QTRY_VERIFY(QFileInfo::exists(dir.filePath("started")));
        QTest::qWait(100);
        QVERIFY(messages.messages().empty());  // still running: nothing said yet
        QFile go(dir.filePath("go"));
        // An empty file is enough, since the script only looks whether it exists. It then ends
        // with its error code.
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_COMPARE(messages.messages().size(), size_t(1));
        QVERIFY(messages.texts()[0].contains("Nenhum programa de e-mail respondeu"));
        // An exit code other than 0 leads to the same offer to save the PDF as a command that
        // can't be started, and it is made once.
        QCOMPARE(offers, 1);
    }

    void statusNoticeFollowsTheStatus()
    {
        auto rep = fixture::makeListReport(10, 10);
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        // Waits for the end of production, because a later change of status would alter the text
        // in front of the notice.
        QTRY_VERIFY(rep->report->isComplete());
        f->setStatusNotice("Nada encontrado.");
        QCOMPARE(f->L_Status->text(), QString("Página 1 de 1 - Nada encontrado."));
    }

    void corruptArchiveIsRefused_data()
    {
        // What becomes of a good archive of three pages, without images.
        QTest::addColumn<int>("damage");
        QTest::newRow("empty") << 0;
        QTest::newRow("cut inside the header") << 1;
        QTest::newRow("cut inside the pages") << 2;
        QTest::newRow("cut one byte short") << 3;
        QTest::newRow("garbage") << 4;
        QTest::newRow("a good header, the pages overwritten") << 5;
        QTest::newRow("a good header, a page count beyond the pages") << 6;
    }

    void corruptArchiveIsRefused()
    {
        QFETCH(int, damage);
        auto rep = fixture::makeListReport(120, 120);
        QTemporaryDir dir;
        const QString good = dir.filePath("boa.raf");
        reporting::writeArchive(*rep->report, good);
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        // Proves that the undamaged file is readable, so the refusals below come from the damage.
        // The three pages are also what the last kind of damage searches for.
        QVERIFY(reporting::readArchive(good).pageCount() == 3);
        const QString bad = dir.filePath("ruim.raf");
        {
            // The block closes the file, so all its bytes are written before anything reads it.
            QFile out(bad);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(damaged(bytes, damage));
        }
        const QString expected = QString("O arquivo \"%1\" não é um arquivo de relatório válido.").arg(bad);

        // Opened by the host or the command line: refused before any window shows.
        TCF_Preview7 shown;
        // Only a ReportError with the expected message counts as a refusal. If the call returns
        // normally, QFAIL ends the test.
        try {
            shown.ExecuteArchive(bad);
            QFAIL("a damaged archive was shown");
        } catch (const reporting::ReportError &e) {
            QCOMPARE(e.message(), expected);
        }
        QVERIFY(!shown.isVisible());

        // Opened from the preview: told, and the pages shown stay.
        auto f = openPreview(rep->report.get());
        QVERIFY(f);
        // The second way in, through the window's own menu: here the error becomes a message box
        // instead of an exception, with the same text.
        framework::setOpenDialogHook([&] { return bad; });
        const auto restore = qScopeGuard([] { framework::setOpenDialogHook({}); });
        framework::MessageRecorder messages;
        f->AbrirArquivo1->trigger();
        QCOMPARE(messages.texts(), QStringList{expected});
        QCOMPARE(messages.messages()[0].icon, framework::MessageIcon::Error);
        // The viewer must still have the very same source. The bad file may not replace the pages
        // before it has been read successfully.
        QVERIFY(f->ppViewer1->pageSource() == rep->report.get());
        QVERIFY(f->isVisible());
    }

    void previewOfTheReportFormBase()
    {
        auto rep = fixture::makeListReport(10, 10);
        std::unique_ptr<TCF_Print_Form7> form{framework::createForm<TCF_Print_Form7>()};
        // A QPointer becomes null when its object is deleted, so the test can see that the window
        // was released without touching freed memory.
        QPointer<TCF_Preview7> seen;
        bool shown = false;
        // Preview() blocks until the window closes, so the checks run from a timer inside its
        // event loop. If no window is found, shown stays false and the check after the call fails.
        QTimer::singleShot(0, [&] {
            seen = CF_Preview7;
            if (!seen) return;
            shown = true;
            QVERIFY(QTest::qWaitForWindowActive(seen.data()));
            // The window has no parent, so no other object deletes it; Preview() itself must
            // release it.
            QVERIFY(seen->parent() == nullptr);
            QVERIFY(seen->Executed);
            seen->close();
        });
        form->Preview(form.get(), rep->report.get());
        QVERIFY(shown);
        QCOMPARE(rep->reportRuns, 1);
        // released when Preview returns
        QVERIFY(!seen);
        // The global pointer must be cleared along with the window, or later code would use a
        // deleted object.
        QVERIFY(!CF_Preview7);
    }
};

// Creates the QApplication the widgets need and runs the slots of the class. The moc file is
// included below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_U_Preview7)
#include "tst_U_Preview7.moc"
