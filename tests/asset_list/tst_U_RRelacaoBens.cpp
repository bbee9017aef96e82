// The asset list dialog on the embedded database: its first state, the
// visibility rules, the format choice, and runs that preview or print the
// report with the choices of the controls.
#include "tests/support/asset_fixture.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/lookup_fixture.h"
#include "tests/support/database_faults.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/xlsx_tools.h"
#include "components/DBLookupComboBox.h"
#include "components/cxDateEdit.h"
#include "components/cxRadioGroup.h"
#include "components/C_PesquisaGlobal_lm.h"
#include "components/lmPesquisa.h"
#include "components/lookup_grid.h"
#include "data/client_dataset.h"
#include "data/format_settings.h"
#include "framework/NumEdit.h"
#include "framework/U_Preview7.h"
#include "framework/SpeedButton.h"
#include "reporting/viewer.h"
#include "framework/report_files.h"
#include "framework/ui_services.h"
#include "reporting/page.h"
#include "reporting/printer_device.h"
#include "reporting/report.h"
#include "reports/asset_list/U_RRelacaoBens.h"
#include "reports/asset_list/asset_list_data.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/db_helpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Walks the data set with its own cursor and leaves it past the last row. The list keeps row order
// and duplicates, so comparing it with a literal list checks the sorting as well as the selection.
QStringList codes(data::DataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) out << ds.fieldByName("CODIGO_BEM")->asString();
    return out;
}

} // namespace

// The slots share one session but not one dialog: Qt Test calls init() and cleanup() around every
// test function and every data row. Choices made in the controls therefore end with the test,
// while changes to the session, such as its current company, carry over and have to be put back.
// Actions that open a preview or a lookup block until it closes, so the tests queue their
// inspection of that window before they click.
class tst_U_RRelacaoBens : public QObject, protected AssetListDialogFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void firstShowing();
    void visibilityRules();
    void formatChoice();
    void printRunsWithTheControlsChoices();
    void previewProducesAndIsReleased();
    // Qt Test pairs a slot ending in _data with the slot of the same name: it calls the _data slot
    // once to fill the table and then runs the other once per row. Renaming one of the two breaks
    // the pair, and QFETCH then finds no data.
    void datesCheckedBeforeTheRun_data();
    void datesCheckedBeforeTheRun();
    void errorDuringRunLeavesDialogOpen();
    void secondClickDuringRunIsDropped();
    void companyWithoutPermissionUsesFirstEntry();
    void emptyResultGivesOneBlankPage();
    void emptyResultPreviewSaysNoAssetMatched();
    void optionsStayExclusiveAfterEveryLookup();
    void lettersInACodeFieldFindNothingQuietly_data();
    void lettersInACodeFieldFindNothingQuietly();
    void lookupColumnsFitTheGrid();
    void archiveFromThePrintPathReopensTheSamePages();
    void pdfCarriesTheReportTitle_data();
    void pdfCarriesTheReportTitle();
    void databaseLostDuringRun_data();
    void databaseLostDuringRun();
    void workbookFromThePreviewAndThePrintDialog_data();
    void workbookFromThePreviewAndThePrintDialog();

};

// Runs once, before the first init(), because the dialogs shown later need the open session.
void tst_U_RRelacaoBens::initTestCase()
{
    openSession();
}

void tst_U_RRelacaoBens::init()
{
    showDialog();
}

// Qt Test calls this after a failed test too, so an early return from QVERIFY or QCOMPARE does not
// leave the dialog to the next test.
void tst_U_RRelacaoBens::cleanup()
{
    closeDialog();
}

void tst_U_RRelacaoBens::cleanupTestCase()
{
    closeSession();
}

void tst_U_RRelacaoBens::firstShowing()
{
    // The expected date is obtained over the session's own connection and not from
    // QDate::currentDate(), so the comparison below holds the date edits to that source.
    const QDate today = session::GetDataHoraServidor(*m_lib->DBXConnection).date();
    QCOMPARE(m_dialog->windowTitle(), QString("Relação de Bens"));
    QVERIFY(m_dialog->RadioButton1->isChecked());
    // isVisible() is also false for a child of a window that is not showing, so this loop says
    // something only because init() has already shown the dialog. visibilityRules() covers the
    // opposite case, where the same controls do appear.
    for (QWidget *w : std::initializer_list<QWidget *>{m_dialog->cxDateEdit1, m_dialog->cxDateEdit2, m_dialog->cxDateEdit3,
                                                      m_dialog->cxDateEdit4, m_dialog->cxDateEdit5, m_dialog->lbTipoBaixa,
                                                      m_dialog->EditTipoBaixa, m_dialog->lmPesquisaTipoBaixa,
                                                      m_dialog->lbDescricaoTipoBaixa, m_dialog->cbIncluirAgregado})
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QCOMPARE(m_dialog->cxRadioGroup1->ItemIndex(), 0);
    QCOMPARE(m_dialog->cxRadioGroup1->button(0)->text(), QString("Próprio"));
    QCOMPARE(m_dialog->RadioGroup1->ItemIndex(), 0);
    QCOMPARE(m_dialog->RadioGroup1->button(0)->text(), QString("Analítico"));
    QVERIFY(!m_dialog->cbIncluirAgregado->isChecked());
    QCOMPARE(m_dialog->NumEdit1->Value(), 0.0);
    QCOMPARE(m_dialog->Label5->text(), QString("<Todas>"));
    QCOMPARE(m_dialog->Label7->text(), QString("<Todos>"));
    for (TcxDateEdit *d : {m_dialog->cxDateEdit1, m_dialog->cxDateEdit2, m_dialog->cxDateEdit3, m_dialog->cxDateEdit4,
                           m_dialog->cxDateEdit5})
        QCOMPARE(d->Date(), today);
    // The session's current company (DEFAULT COMPANY 1) is shown first.
    QCOMPARE(m_dialog->DBLookupComboBox1->currentText(), QString(" 01 - Alfa Ltda"));
    QCOMPARE(m_dialog->DBLookupComboBox1->count(), 4);
    // Statement texts saved with their markers.
    QVERIFY(m_dialog->Data->SQL_Analitico.contains("/*FILTRO1*/"));
    // Code boxes: right-aligned, no decimals, no grouping.
    QCOMPARE(m_dialog->NumEdit2->Decimals(), 0);
    QVERIFY(!m_dialog->EditTipoBaixa->ShowSeparator());
}

void tst_U_RRelacaoBens::visibilityRules()
{
    // These six controls belong to the write-off option and have to appear and disappear together.
    // A control added for that option belongs in this array too.
    QWidget *baixa[] = {m_dialog->cxDateEdit3, m_dialog->cxDateEdit4, m_dialog->lbTipoBaixa, m_dialog->EditTipoBaixa,
                        m_dialog->lmPesquisaTipoBaixa, m_dialog->lbDescricaoTipoBaixa};
    // click() takes the user's way and emits clicked() as well as toggled(); setChecked() would
    // emit toggled() alone and pass by anything connected to clicked().
    m_dialog->RadioButton3->click();
    for (QWidget *w : baixa) QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    QVERIFY(!m_dialog->cxDateEdit1->isVisible());
    QVERIFY(!m_dialog->cxDateEdit5->isVisible());
    m_dialog->RadioButton2->click();
    for (QWidget *w : baixa) QVERIFY(!w->isVisible());
    QVERIFY(m_dialog->cxDateEdit1->isVisible() && m_dialog->cxDateEdit2->isVisible());
    m_dialog->RadioButton4->click();
    QVERIFY(m_dialog->cxDateEdit5->isVisible());
    QVERIFY(!m_dialog->cxDateEdit1->isVisible());
    // Hidden controls keep their values.
    m_dialog->cxDateEdit1->setDate(QDate(2023, 1, 1));
    // Back to the option without dates. The date set just above, while its edit was hidden, must
    // come through this further change of option.
    m_dialog->RadioButton1->click();
    QVERIFY(!m_dialog->cxDateEdit5->isVisible());
    QCOMPARE(m_dialog->cxDateEdit1->Date(), QDate(2023, 1, 1));
}

void tst_U_RRelacaoBens::formatChoice()
{
    m_dialog->RadioGroup1->button(1)->click();
    QVERIFY(m_dialog->cbIncluirAgregado->isVisible());
    // Ticked while visible and then hidden by the change of format below, so that the run further
    // down starts with a box that is ticked but not on show.
    m_dialog->cbIncluirAgregado->setChecked(true);
    m_dialog->RadioGroup1->button(0)->click();
    QVERIFY(!m_dialog->cbIncluirAgregado->isVisible());
    QVERIFY(m_dialog->cbIncluirAgregado->isChecked());  // hiding does not untick
    // A click on the ownership group applies the same rule.
    m_dialog->cxRadioGroup1->button(2)->click();
    QVERIFY(!m_dialog->cbIncluirAgregado->isVisible());
    // The analytic run is unaffected by the ticked box.
    const QString pdf = printToPdf("analitico.pdf");
    // With the ownership group left at its first button the same company gives 9 rows, as
    // optionsStayExclusiveAfterEveryLookup() finds; the click on button 2 accounts for the other
    // 2.
    QCOMPARE(codes(*m_dialog->CDS_Analitico).size(), 11);  // company 1, both ownerships
    // A run opens the data set of its own layout. An active synthetic set here would mean that the
    // ticked box or the earlier visit to that format had leaked into the analytic run.
    QVERIFY(!m_dialog->CDS_Sintetico->active());
    QVERIFY(pdfText(pdf).contains("Relação de Bens - Analítico"));
    // Returning to the synthetic format after a run must find the tick still there: neither the
    // hiding nor the printing may reset it.
    m_dialog->RadioGroup1->button(1)->click();
    QVERIFY(m_dialog->cbIncluirAgregado->isChecked());
}

void tst_U_RRelacaoBens::printRunsWithTheControlsChoices()
{
    m_dialog->RadioGroup1->button(1)->click();  // synthetic
    m_dialog->RadioButton3->click();             // written off in a period
    m_dialog->cxDateEdit3->setDate(QDate(2024, 3, 1));
    m_dialog->cxDateEdit4->setDate(QDate(2024, 3, 31));
    m_dialog->EditTipoBaixa->setValue(1);
    m_dialog->lbDescricaoTipoBaixa->setText("Venda");
    QString pdf = printToPdf("baixados.pdf");
    // The period 01/03 to 31/03/2024 together with write-off type 1 leaves one asset of the
    // register. This proves that dates and type both reached the statement, not just the header
    // text.
    QCOMPARE(codes(*m_dialog->CDS_Sintetico), QStringList{"102"});
    // The header's option line as drawn (the PDF text loses runs of blanks).
    QCOMPARE(m_dialog->RB_Sintetico->page(0).textsOf("ppLabel49"),
             QStringList{"Baixados em 01/03/2024  31/03/2024   -   Tipo Baixa: Venda"});
    QString text = pdfText(pdf);
    QVERIFY2(text.contains("Relação de Bens - Sintético"), qPrintable(text));

    // The next run reads the controls afresh: "Ativos" with a base date.
    m_dialog->RadioButton4->click();
    // The write-off dates, type and description set above stay in their edits. They must have no
    // effect now that another option is chosen, which the row list and the header line below
    // confirm.
    m_dialog->cxDateEdit5->setDate(QDate(2024, 3, 15));
    m_dialog->cxRadioGroup1->button(2)->click();  // both ownerships
    pdf = printToPdf("ativos.pdf");
    // The order counts: 201 stands before 101, so the rows do not come sorted by asset code alone.
    // Sorting the list before comparing would lose that part of the test.
    QCOMPARE(codes(*m_dialog->CDS_Sintetico),
             (QStringList{"201", "101", "103", "104", "106", "107", "301", "401"}));  // company 1
    QCOMPARE(m_dialog->RB_Sintetico->page(0).textsOf("ppLabel49"), QStringList{"Ativos - Data Base 15/03/2024"});
    QCOMPARE(m_dialog->RB_Sintetico->page(0).textsOf("ppLabel96"), QStringList{"Todos"});

    // An emptied base date: the edit is cleared and the statement gets NULL.
    m_dialog->cxDateEdit5->Clear();
    printToPdf("ativos-sem-data.pdf");
    // No row is the expected outcome, in line with SQL, where a comparison with NULL is not true.
    // The run itself still has to succeed, and the edit must go on showing its empty mask.
    QCOMPARE(codes(*m_dialog->CDS_Sintetico), QStringList{});
    QVERIFY(m_dialog->Q_Sintetico->paramByName("DATA_BASE").isNull());
    QCOMPARE(m_dialog->cxDateEdit5->Text(), TcxDateEdit::emptyMask());
}

void tst_U_RRelacaoBens::previewProducesAndIsReleased()
{
    // Starts at a value no report can have, so that the checks after the click fail if the queued
    // lambda stopped early or did not run.
    int pages = -1;
    bool shownWithReport = false;
    // Queued before the click because B_Visualiza returns only once the preview has closed; the
    // zero timer fires in the event loop that runs meanwhile. A failing QVERIFY in the lambda
    // leaves just the lambda, which is why the results are carried out in locals and tested again
    // afterwards.
    QTimer::singleShot(0, [&] {
        QVERIFY(CF_Preview7);
        QCOMPARE(CF_Preview7->parent(), m_dialog);
        QTRY_VERIFY(CF_Preview7->Executed);
        shownWithReport = CF_Preview7->ppViewer1->isVisible();
        pages = m_dialog->RB_Analitico->pageCount();
        // Has to come last: it ends the preview and lets the click below return, so whatever is to
        // be read from the open preview must be read before it.
        CF_Preview7->B_Sair->click();
    });
    m_dialog->B_Visualiza->click();
    QVERIFY(shownWithReport);
    QVERIFY(pages >= 1);
    // Waits with QTRY_VERIFY since the release may need another turn of the event loop after the
    // click has returned.
    QTRY_VERIFY(!CF_Preview7);  // released once Execute returned
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->CDS_Analitico->active());  // rows stay until the next run
}

void tst_U_RRelacaoBens::datesCheckedBeforeTheRun_data()
{
    QTest::addColumn<int>("option");  // 2 "Adquiridos em", 3 "Baixados em", 4 "Ativos", 1 "Todos"
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("warning");  // empty: the run goes ahead
    QTest::newRow("impossible, preview") << 2 << "cxDateEdit1" << "31/02/2026" << false
                                         << "'31/02/2026' não é uma data válida.";
    QTest::newRow("impossible, print") << 3 << "cxDateEdit4" << "30/02/2026" << true
                                       << "'30/02/2026' não é uma data válida.";
    // The edit's mask fills the missing digits with blanks, so "12/03/20" is reported with two
    // blanks at its end. The warning must quote the text as the edit shows it and not as it was
    // typed.
    QTest::newRow("incomplete") << 4 << "cxDateEdit5" << "12/03/20" << false << "'12/03/20  ' não é uma data válida.";
    // The same padding with just a day: the separators of the mask stay, giving "12/  /    ".
    QTest::newRow("day only") << 2 << "cxDateEdit2" << "12" << true << "'12/  /    ' não é uma data válida.";
    // An empty date is not an invalid one; the run goes ahead without a warning.
    QTest::newRow("empty base date") << 4 << "cxDateEdit5" << "" << false << "";
    // Option 1 hides the date edits, and a date that takes no part in the run must not stop it,
    // however impossible. The next row does the same with option 4 and an edit that belongs to
    // option 3.
    QTest::newRow("in a hidden field") << 1 << "cxDateEdit1" << "31/02/2026" << false << "";
    QTest::newRow("hidden by another option") << 4 << "cxDateEdit3" << "31/02/2026" << true << "";
}

void tst_U_RRelacaoBens::datesCheckedBeforeTheRun()
{
    QFETCH(int, option);
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(bool, print);
    QFETCH(QString, warning);
    // The empty first element lets the option number from the table serve as the index: option 3
    // picks RadioButton3.
    QRadioButton *options[] = {nullptr, m_dialog->RadioButton1, m_dialog->RadioButton2, m_dialog->RadioButton3,
                               m_dialog->RadioButton4};
    options[option]->click();
    auto *date = m_dialog->findChild<TcxDateEdit *>(edit);
    QVERIFY(date);
    date->setText(text);
    m_dialog->activateWindow();
    // activeWindow() and focusWidget() mean something only once the window system has activated
    // the dialog, hence the wait before the focus is set.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog));
    if (date->isVisible()) date->setFocus();

    // What was true at the moment of the message. It has to be captured inside the hook, since the
    // active window and the state of the preview can be different once the click has returned.
    struct Shown {
        QString text;
        QWidget *over;
        bool previewOpen;
    };
    std::vector<Shown> shown;
    // Declared after the vector the hook writes to, so it is destroyed first: the hook is gone
    // before its captured locals are, also when a failing comparison returns early.
    const auto restore = qScopeGuard([] { framework::setMessageHook({}); });
    framework::setMessageHook([&](framework::MessageIcon, const QString &t, const QString &) {
        shown.push_back({t, QApplication::activeWindow(), !CF_Preview7.isNull()});
    });
    int previews = 0;
    // Counts previews and closes the one it finds, which lets the click return. On a refused or a
    // printed run there is none and the lambda leaves at once.
    QTimer::singleShot(0, [&] {
        if (!CF_Preview7) return;
        ++previews;
        QTRY_VERIFY(CF_Preview7->Executed);
        CF_Preview7->close();
    });
    if (print) printToPdf("datas.pdf");
    else m_dialog->B_Visualiza->click();
    // If the click returned without entering an event loop, the timer above is still pending. It
    // has to run here, while the locals it captured exist and before the count is compared.
    QCoreApplication::processEvents();

    // The format is not touched in this test, so it is the analytic data set that a run opens. The
    // dialog is new for each row of the table, so an active set can come only from this run.
    data::ClientDataSet *rows = m_dialog->CDS_Analitico;
    if (warning.isEmpty()) {
        QVERIFY(shown.empty());
        QVERIFY(rows->active());
        QCOMPARE(previews, print ? 0 : 1);
        return;
    }
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].text, warning);
    QCOMPARE(shown[0].over, static_cast<QWidget *>(m_dialog));
    QVERIFY(!shown[0].previewOpen);
    QVERIFY(!rows->active());  // no statement ran
    QCOMPARE(previews, 0);
    // After the warning the focus must be on the edit at fault, ready for correction, and the flag
    // below must be down again so that the next click is accepted.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date));
    QVERIFY(!m_dialog->botaoClicado());
}

void tst_U_RRelacaoBens::errorDuringRunLeavesDialogOpen()
{
    framework::MessageRecorder messages;
    // Spoils the saved text a run starts from, so the statement is refused by the database and not
    // by the dialog's own checks of the controls.
    m_dialog->Data->SQL_Analitico.append("THIS IS NOT SQL");
    // A way out in case a preview opens against expectation: closing it lets the click return, and
    // the test then fails on its comparisons instead of hanging.
    QTimer::singleShot(5000, [] { if (CF_Preview7) CF_Preview7->close(); });
    m_dialog->B_Visualiza->click();
    QCOMPARE(messages.messages().size(), size_t(1));
    QCOMPARE(messages.messages()[0].icon, framework::MessageIcon::Error);
    QVERIFY(!CF_Preview7);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->botaoClicado());
    QVERIFY(m_dialog->RadioButton1->isChecked());
}

void tst_U_RRelacaoBens::secondClickDuringRunIsDropped()
{
    int previews = 0;
    framework::MessageRecorder messages;
    // Runs while the outer click is still at work, which is the only time botaoClicado() can be
    // seen set. The inner clicks must return at once, since the preview of the first run is still
    // open.
    QTimer::singleShot(0, [&] {
        ++previews;
        QVERIFY(m_dialog->botaoClicado());
        m_dialog->B_Visualiza->click();  // dropped
        m_dialog->B_Imprime->click();    // dropped too
        // Queued rather than called directly, so the preview closes on a later turn of its event
        // loop, after this lambda has ended.
        QTimer::singleShot(0, [] { CF_Preview7->close(); });
    });
    m_dialog->B_Visualiza->click();
    // No events are processed between the click and this line, so a count of 1 shows that the
    // lambda ran while the first run was still going on.
    QCOMPARE(previews, 1);
    QVERIFY(messages.messages().empty());
    QVERIFY(!m_dialog->botaoClicado());
}

void tst_U_RRelacaoBens::companyWithoutPermissionUsesFirstEntry()
{
    // The company has to be set before the dialog is built, because the dialog picks its entry
    // when it is created. That is why the one shown by init() is replaced.
    m_lib->SetEmpresa(3);  // not in the user's list
    delete m_dialog;
    // Assigned to the shared pointer so that printToPdf() and cleanup() work on this dialog.
    m_dialog = framework::createForm<TF_RRelacaoBens>(m_lib->DBXConnection);
    m_dialog->show();
    // No entry is selected, yet the run below must still take a company; currentChoices() then
    // reports the first entry of the list instead of none.
    QCOMPARE(m_dialog->DBLookupComboBox1->currentIndex(), -1);
    m_dialog->RadioGroup1->button(1)->click();
    printToPdf("primeira.pdf");
    // The first entry of the list: " 01 - Alfa Ltda".
    QCOMPARE(m_dialog->currentChoices().empresa, 1);
    QVERIFY(!codes(*m_dialog->CDS_Sintetico).contains("105"));  // company 2's asset
    // The session outlives this test, and the tests after it expect company 1.
    m_lib->SetEmpresa(1);
}

void tst_U_RRelacaoBens::emptyResultGivesOneBlankPage()
{
    m_dialog->RadioButton2->click();  // acquired in a period whose end comes before its start
    m_dialog->cxDateEdit1->setDate(QDate(2024, 12, 31));
    m_dialog->cxDateEdit2->setDate(QDate(2024, 1, 1));
    const QString pdf = printToPdf("vazio.pdf");
    QVERIFY(m_dialog->CDS_Analitico->isEmpty());
    const QString meta = pdfTool("pdfinfo", {pdf});
    // The line end in the pattern matters: without it "Pages: 1" would match a count of 10 or 12
    // as well.
    QVERIFY2(meta.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(meta));
    // A4 upright in points of 1/72 inch: 210 mm / 25.4 * 72 = 595.3 and 297 mm / 25.4 * 72 =
    // 841.9, rounded to 595 x 842.
    QVERIFY2(meta.contains(QRegularExpression("Page size:\\s+595 x 842 pts")), qPrintable(meta));
    QCOMPARE(pdfText(pdf).trimmed(), QString());  // no header, no totals, no footer
}

void tst_U_RRelacaoBens::emptyResultPreviewSaysNoAssetMatched()
{
    m_dialog->RadioButton2->click();
    m_dialog->cxDateEdit1->setDate(QDate(2024, 12, 31));
    m_dialog->cxDateEdit2->setDate(QDate(2024, 1, 1));
    QString status;
    int pages = -1;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(CF_Preview7 && CF_Preview7->Executed);
        // An open preview is not yet a finished report. Page count and status line are read only
        // when the report is complete, and before close(), since the preview is released
        // afterwards.
        QTRY_VERIFY(m_dialog->RB_Analitico->isComplete());
        pages = m_dialog->RB_Analitico->pageCount();
        status = CF_Preview7->L_Status->text();
        CF_Preview7->close();
    });
    m_dialog->B_Visualiza->click();
    QCOMPARE(pages, 1);
    QCOMPARE(status, QString("Página 1 de 1 - Nenhum bem atende às escolhas feitas."));
}

void tst_U_RRelacaoBens::optionsStayExclusiveAfterEveryLookup()
{
    m_dialog->RadioButton3->click();  // shows the write-off type's lookup
    // Opens and cancels each lookup in turn. These dialogs bring radio buttons of their own, which
    // must not disturb the selection among the options of the asset list.
    for (TlmPesquisa *button : {m_dialog->lmPesquisa1, m_dialog->lmPesquisa2, m_dialog->lmPesquisaTipoBaixa}) {
        bool shown = false;
        // Registered before the mouse click, which does not return until the lookup has closed.
        // The flag tells a cancelled lookup from a button that opened nothing.
        lookup_test::whenDialogShows([&](QDialog *d) {
            shown = true;
            static_cast<TF_PesquisaGlobal_lm *>(d)->B_Cancela->click();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(shown, qPrintable(button->objectName()));
    }
    // Collects checked radio buttons that belong to no button group. Qt keeps such buttons
    // exclusive only among siblings of one parent, so any found here would stand outside the
    // groups that hold the options together.
    const auto checkedOptions = [this] {
        QStringList on;
        // the module's own: the dialog's and its lookups' (Qt's print dialog has its own)
        for (QRadioButton *r : m_dialog->findChildren<QRadioButton *>())
            if ((r->window() == m_dialog || qobject_cast<TF_PesquisaGlobal_lm *>(r->window())) && r->isChecked()
                && r->group() == nullptr)
                on << r->objectName();
        return on;
    };
    QRadioButton *options[] = {m_dialog->RadioButton1, m_dialog->RadioButton4, m_dialog->RadioButton2, m_dialog->RadioButton3};
    // RadioButton3 is the starting point, chosen above, so these three clicks each move the
    // selection. It ends on RadioButton1, which the header check further down relies on.
    for (QRadioButton *clicked : {m_dialog->RadioButton4, m_dialog->RadioButton2, m_dialog->RadioButton1}) {
        QTest::mouseClick(clicked, Qt::LeftButton);
        int on = 0;
        for (QRadioButton *r : options) on += r->isChecked();
        QCOMPARE(on, 1);
        QVERIFY(clicked->isChecked());
        QCOMPARE(m_dialog->GrupoOpcao->checkedButton(), clicked);
    }
    QVERIFY2(checkedOptions().isEmpty(), qPrintable(checkedOptions().join(", ")));
    // each lookup dialog kept its own case option
    const auto lookups = m_dialog->findChildren<TF_PesquisaGlobal_lm *>();
    // One lookup per button, still children of the dialog after closing. A shared one would give a
    // smaller number, and one made anew for each click would not show here, as each button is
    // clicked once.
    QCOMPARE(lookups.size(), 3);
    for (TF_PesquisaGlobal_lm *d : lookups) QCOMPARE(d->GrupoCaixa->checkedButton(), d->RadioMaiuscula);

    // the report's header follows the option clicked last
    printToPdf("todos.pdf");
    // printing streamed its pages; the first one is produced again to be read
    reporting::Report &report = *m_dialog->RB_Analitico;
    // The pages are dropped first so that page 0 is produced again from the rows still open, under
    // the choices of the run just printed.
    report.resetPages();
    report.produceUpTo(1);
    QCOMPARE(report.page(0).textsOf("ppLabel4"), QStringList{"Todos"});
    QCOMPARE(codes(*m_dialog->CDS_Analitico).size(), 9);  // company 1's own assets, in every situation
}

// One row for each comparison operator, because a code field has to refuse letters under a text
// match as well as under a numeric comparison.
void tst_U_RRelacaoBens::lettersInACodeFieldFindNothingQuietly_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("Contendo") << "Contendo";
    QTest::newRow("=") << "=";
    QTest::newRow(">=") << ">=";
}

void tst_U_RRelacaoBens::lettersInACodeFieldFindNothingQuietly()
{
    QFETCH(QString, op);
    framework::MessageRecorder messages;
    // The values are gathered while the lookup is open and compared after it has closed; -1 marks
    // one that was not reached.
    int rowsBefore = -1, rowsWhileTyping = -1, rowsAfterClearing = -1;
    QString notice, noticeAfterClearing;
    QVariant picked;
    lookup_test::whenDialogShows([&](QDialog *dialog) {
        auto *d = static_cast<TF_PesquisaGlobal_lm *>(dialog);
        QCOMPARE(d->ComboBox1->currentText(), QString("Categoria"));  // the default field, a code
        d->ComboBox2->setCurrentText(op);
        rowsBefore = d->gridModel->rowCount();
        QTest::keyClicks(d->Word_Search, "Ve");
        QCOMPARE(d->Word_Search->text(), QString("Ve"));  // no key lost
        rowsWhileTyping = d->gridModel->rowCount();
        notice = d->LabelAviso->text();
        // QVERIFY returns from the enclosing function when it fails. Wrapped in a lambda of its
        // own it ends just that lambda, so the steps below still run and B_OK closes the lookup;
        // otherwise the mouse click that opened it would stay blocked.
        [&] { QVERIFY(d->LabelAviso->isVisible()); }();
        [&] { QVERIFY(messages.messages().empty()); }();
        // Enter asks for the search: one message
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
        [&] { QCOMPARE(messages.messages().size(), size_t(1)); }();
        // OK on the empty grid picks nothing
        d->B_OK->click();
    });
    QTest::mouseClick(m_dialog->lmPesquisa1, Qt::LeftButton);
    // More than one row before typing, so that the 0 while typing is the work of the letters and
    // not of an empty table.
    QVERIFY(rowsBefore > 1);
    QCOMPARE(rowsWhileTyping, 0);
    QCOMPARE(notice, QString("\"Ve\" não é um número: o campo \"Categoria\" aceita somente números."));
    QCOMPARE(messages.messages().size(), size_t(1));
    QCOMPARE(messages.messages()[0].text, notice);
    // The message must speak the user's language: no column name, no name from the statement and
    // no literal in SQL quotes. The notice itself puts the typed text in double quotes, so 'Ve' in
    // single quotes could not come from it.
    for (const char *internal : {"ID_CATEGORIA", "PESQUISA", "'Ve'"}) QVERIFY(!messages.texts()[0].contains(internal));
    // OK on the empty grid must leave the earlier choice alone: code 0 with its text "<Todas>".
    QCOMPARE(m_dialog->NumEdit1->Value(), 0.0);
    QCOMPARE(m_dialog->Label5->text(), QString("<Todas>"));

    // deleting the letters shows every row again
    lookup_test::whenDialogShows([&](QDialog *dialog) {
        auto *d = static_cast<TF_PesquisaGlobal_lm *>(dialog);
        QTest::keyClicks(d->Word_Search, "x");
        QTest::keyClick(d->Word_Search, Qt::Key_Backspace);
        rowsAfterClearing = d->gridModel->rowCount();
        noticeAfterClearing = d->LabelAviso->text();
    });
    QTest::mouseClick(m_dialog->lmPesquisa1, Qt::LeftButton);
    QCOMPARE(rowsAfterClearing, rowsBefore);
    QCOMPARE(noticeAfterClearing, QString());
}

void tst_U_RRelacaoBens::lookupColumnsFitTheGrid()
{
    int viewport = 0, right = 0, codeWidth = 0, codeNeeds = 0, descriptionWidth = 0, descriptionNeeds = 0;
    lookup_test::whenDialogShows([&](QDialog *dialog) {
        auto *d = static_cast<TF_PesquisaGlobal_lm *>(dialog);
        // QTableView keeps its size hints protected; the view's base class offers them
        QAbstractItemView *grid = d->cxGrid1DBTableView1;
        QHeaderView *h = d->cxGrid1DBTableView1->horizontalHeader();
        viewport = grid->viewport()->width();
        // Right edge of the second column in viewport coordinates: starting at 80 with a width of
        // 320 it ends at 400. Equal to the viewport width, it leaves neither a gap nor a part to
        // scroll to.
        right = h->sectionViewportPosition(1) + h->sectionSize(1);
        codeWidth = h->sectionSize(0);
        // The code column has to hold its cells and its heading, so the larger of the two size
        // hints is what it needs.
        codeNeeds = std::max(grid->sizeHintForColumn(0), h->sectionSizeHint(0));
        descriptionWidth = h->sectionSize(1);
        descriptionNeeds = grid->sizeHintForColumn(1);
    });
    QTest::mouseClick(m_dialog->lmPesquisa1, Qt::LeftButton);
    // Rules out a grid that was measured before it had a real size; beyond 300 pixels the limit of
    // one third below leaves the code column at least 100.
    QVERIFY(viewport > 300);
    QCOMPARE(right, viewport);  // the description takes the rest of the width
    QVERIFY2(codeWidth >= codeNeeds && codeWidth < viewport / 3, qPrintable(QString("%1 %2").arg(codeWidth).arg(codeNeeds)));
    QVERIFY(descriptionWidth >= descriptionNeeds);  // nothing cut
}

void tst_U_RRelacaoBens::archiveFromThePrintPathReopensTheSamePages()
{
    m_dialog->cxRadioGroup1->button(2)->click();  // both ownerships: several pages
    // The suffix of the name decides what is written: .raf gives the page archive, through the
    // same print path that gives a PDF for .pdf.
    const QString path = printToPdf("lista.raf");
    reporting::Report *printed = m_dialog->RB_Analitico;
    QVERIFY(printed->pageCount() >= 2);
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(pdfTool("pdfinfo", {path}).left(1), QString("<"));  // not a PDF

    // A preview of the test's own, not the one behind CF_Preview7. Passing it to the timer as
    // context drops the call should the preview be gone first.
    TCF_Preview7 preview;
    QTimer::singleShot(0, &preview, [&] {
        QTRY_VERIFY(preview.isVisible());
        preview.close();
    });
    // Returns once the lambda above has closed the preview. The page source is read afterwards,
    // while the local preview still exists.
    preview.ExecuteArchive(path);
    reporting::PageSource *reopened = preview.ppViewer1->pageSource();
    QCOMPARE(reopened->pageCount(), printed->pageCount());
    QCOMPARE(reopened->documentName(), QString("Relação de Bens - Analítico"));
    // Compares the texts of the drawing commands page by page and in drawing order. Positions and
    // fonts are not compared.
    for (int p = 0; p < reopened->pageCount(); ++p) {
        QStringList texts, original;
        for (const auto &c : reopened->page(p).commands) texts << c.text;
        for (const auto &c : printed->page(p).commands) original << c.text;
        QCOMPARE(texts, original);
    }
}

// The number is the index of the button in the format group, so 0 is the analytic and 1 the
// synthetic layout.
void tst_U_RRelacaoBens::pdfCarriesTheReportTitle_data()
{
    QTest::addColumn<int>("formato");
    QTest::addColumn<QString>("title");
    QTest::newRow("analytic") << 0 << "Relação de Bens - Analítico";
    QTest::newRow("synthetic") << 1 << "Relação de Bens - Sintético";
}

void tst_U_RRelacaoBens::pdfCarriesTheReportTitle()
{
    QFETCH(int, formato);
    QFETCH(QString, title);
    m_dialog->RadioGroup1->button(formato)->click();
    const QString pdf = printToPdf(QString("titulo-%1.pdf").arg(formato));
    // Read from the document information of the PDF, which is separate from the title drawn on the
    // page.
    QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {pdf}), "Title"), title);
}

void tst_U_RRelacaoBens::databaseLostDuringRun_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("atAggregates");  // else while the rows are read
    QTest::addColumn<bool>("print");         // to a PDF file; else the preview
    const std::pair<const char *, test_support::FileFault> faults[] = {
        {"removido", test_support::FileFault::Removed},
        {"ilegível", test_support::FileFault::Unreadable},
        {"bloqueado", test_support::FileFault::Locked}};
    // Three faults, two moments and two outputs make 12 rows, named for example "removido, linhas,
    // impressão". The fault travels as an int, matching the column's type, and is cast back in the
    // test.
    for (const auto &[name, fault] : faults)
        for (const bool atAggregates : {false, true})
            for (const bool print : {true, false})
                QTest::addRow("%s, %s, %s", name, atAggregates ? "agregados" : "linhas", print ? "impressão" : "visualização")
                    << int(fault) << atAggregates << print;
}

void tst_U_RRelacaoBens::databaseLostDuringRun()
{
    QFETCH(int, fault);
    QFETCH(bool, atAggregates);
    QFETCH(bool, print);
    // Synthetic, both ownerships, with the aggregated items: company 1 has some.
    m_dialog->RadioGroup1->button(1)->click();
    m_dialog->cxRadioGroup1->button(2)->click();
    m_dialog->cbIncluirAgregado->setChecked(true);
    // Kept from before the fault, to show afterwards that the failed run changed nothing in the
    // controls.
    const asset_list::Choices chosen = m_dialog->currentChoices();

    // A lock is waited for a while before it is reported; not that long here.
    const QVariant handle = m_lib->DBXConnection->sqlDatabase().driver()->handle();
    // handle() returns a QVariant that holds the driver's sqlite3 pointer, and constData() points
    // at that pointer, hence the double indirection. The cast is right for the SQLite driver
    // alone.
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_busy_timeout(db, 300);
    // The connection belongs to the session and serves the tests that follow, so the longer wait
    // is set again even if a check below returns early.
    const auto restoreWait = qScopeGuard([db] { sqlite3_busy_timeout(db, 5000); });

    test_support::DatabaseFault lost(m_dir.filePath("db/ATRIO_FIS.db"), test_support::FileFault(fault));
    // The data set whose opening marks the moment of the fault: the asset rows are read through
    // Q_Sintetico, the aggregated items through Q_Agregado later in the same run.
    data::DataSet *moment = atAggregates ? static_cast<data::DataSet *>(m_dialog->Q_Agregado) : m_dialog->Q_Sintetico;
    // beforeOpen comes just ahead of the statement, so the run has begun normally and meets the
    // fault at its next access to the database.
    const QMetaObject::Connection strike = connect(moment, &data::DataSet::beforeOpen, this, [&] { lost.apply(); });
    framework::MessageRecorder messages;
    bool previewShown = false;
    int pagesShown = -1;
    const QString pdf = m_dir.filePath("perdido.pdf");
    if (print) {
        printToPdf("perdido.pdf");
    } else {
        QTimer::singleShot(0, [&] {
            if (CF_Preview7) {
                previewShown = true;
                const reporting::PageSource *pages = CF_Preview7->ppViewer1->pageSource();
                pagesShown = pages ? pages->pageCount() : 0;
                CF_Preview7->close();
            }
        });
        m_dialog->B_Visualiza->click();
    }
    // Without this the run at the end would open the same data set and bring the fault about
    // again.
    disconnect(strike);
    // A failed check inside printToPdf() or the timer returns from that function alone; this stops
    // the test before it reads results that mean nothing.
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(messages.messages().size(), size_t(1));
    const QString text = messages.messages()[0].text;
    QCOMPARE(messages.messages()[0].icon, framework::MessageIcon::Error);
    QVERIFY2(text.contains(lost.expectedMessage()), qPrintable(text));
    // The engine's own words only in parentheses, after the cause.
    QString outside = text;
    // Takes out the parenthesised parts, so "causa (database is locked)" becomes "causa ". The
    // whole-word search below then finds English words of the engine only where they stand outside
    // parentheses.
    outside.remove(QRegularExpression("\\([^()]*\\)"));
    QVERIFY2(!outside.contains(QRegularExpression("\\b(database|file|locked|is|not)\\b")), qPrintable(text));
    // The rows are read before the preview opens; the aggregated items while
    // it produces its first page, which it then shows none of (a later entry
    // into its page box tries again).
    QCOMPARE(previewShown, !print && atAggregates);
    if (previewShown) QCOMPARE(pagesShown, 0);
    QVERIFY(!CF_Preview7);
    QVERIFY(!QFileInfo::exists(pdf));
    // Looks for hidden files and other endings too, so that a partly written or temporary file
    // beside the target would be noticed.
    QCOMPARE(QDir(m_dir.path()).entryList({"perdido*"}, QDir::Files | QDir::Hidden), QStringList());
    // The dialog is as the user left it, and answers.
    QVERIFY(m_dialog->isVisible() && m_dialog->isEnabled());
    QVERIFY(!m_dialog->botaoClicado());
    const asset_list::Choices after = m_dialog->currentChoices();
    QCOMPARE(after.empresa, chosen.empresa);
    QCOMPARE(int(after.formato), int(chosen.formato));
    QCOMPARE(int(after.tipo), int(chosen.tipo));
    QCOMPARE(after.imprimirAgregado, chosen.imprimirAgregado);
    QVERIFY(m_dialog->cbIncluirAgregado->isVisible());

    // The database back, the same dialog runs again.
    lost.undo();
    // Forgets the message of the failed run, so that the list being empty below speaks for the
    // second run alone.
    messages.clear();
    const QString again = printToPdf("de-novo.pdf");
    QVERIFY2(messages.messages().empty(), qPrintable(messages.texts().join('\n')));
    const QString t = pdfText(again);
    // The amount and the word "Agregados" show that the second run got as far as the aggregated
    // items and did not just print without an error.
    QVERIFY2(t.contains("95.000,00") && t.contains("Agregados"), qPrintable(t));
}

void tst_U_RRelacaoBens::workbookFromThePreviewAndThePrintDialog_data()
{
    QTest::addColumn<int>("formato");
    QTest::addColumn<bool>("fromPreview");
    QTest::addColumn<QString>("sheet");
    // The column that is filled, with a cell of this type, on asset rows only.
    QTest::addColumn<QString>("assetColumn");
    QTest::addColumn<QString>("assetType");
    QTest::newRow("preview, synthetic") << 1 << true << "Sintético" << "C" << "n";
    QTest::newRow("preview, analytic") << 0 << true << "Analítico" << "C" << "s";
    QTest::newRow("print dialog, synthetic") << 1 << false << "Sintético" << "C" << "n";
}

void tst_U_RRelacaoBens::workbookFromThePreviewAndThePrintDialog()
{
    QFETCH(int, formato);
    QFETCH(bool, fromPreview);
    QFETCH(QString, sheet);
    QFETCH(QString, assetColumn);
    QFETCH(QString, assetType);
    m_dialog->RadioGroup1->button(formato)->click();
    m_dialog->cxRadioGroup1->button(2)->click();  // both ownerships
    // Format and origin are part of the name, for example lista-1-0.xlsx, so no row of the table
    // can read a workbook left by another.
    const QString name = QString("lista-%1-%2.xlsx").arg(formato).arg(fromPreview);
    QString path = m_dir.filePath(name);
    if (fromPreview) {
        // Removes the hook at the end of this block, also on an early return, because it refers to
        // the local path.
        const auto restore = qScopeGuard([] { framework::setSaveDialogHook({}); });
        framework::setSaveDialogHook([&](framework::SaveChoice &c) {
            // The page file types take the indexes from 0 to size - 1, so the size itself is the
            // first index after them: with three such types, index 3.
            c.type = int(framework::reportFileTypes().size());  // the first type after the pages' own
            c.path = path;
            return true;
        });
        // The file is written during the click on B_Arquivo, so B_Sair may follow directly. The
        // save dialog does not appear, since the hook answers in its place.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(CF_Preview7 && CF_Preview7->Executed);
            CF_Preview7->B_Arquivo->click();
            CF_Preview7->B_Sair->click();
        });
        m_dialog->B_Visualiza->click();
    } else {
        // Takes the path that is returned, as the workbook is chosen by the suffix of the name on
        // the print path too.
        path = printToPdf(name);
    }
    const XlsxBook book = readXlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.titles(), QStringList({sheet, "Escolhas"}));
    const XlsxSheet &s = book.sheets[0];
    // Written under the dialog's choices, from the rows the report ran on.
    QCOMPARE(book.sheets[1].text("A7"), QString("Tipo:"));
    QCOMPARE(book.sheets[1].text("B7"), QString("Todos"));
    // One row per asset of the rows read.
    data::DataSet &rows = formato == 0 ? static_cast<data::DataSet &>(*m_dialog->CDS_Analitico)
                                       : static_cast<data::DataSet &>(*m_dialog->CDS_Sintetico);
    QSet<QString> assets;
    // May be null. The key is then "/102" instead of company and code; with several companies in
    // the rows the company is needed, or equal codes would fall together in the set.
    data::Field *empresa = rows.findField("CODIGO_EMPRESA");  // the synthetic rows are of one company
    for (rows.first(); !rows.eof(); rows.next())
        assets << (empresa ? empresa->asString() : QString()) + '/' + rows.fieldByName("CODIGO_BEM")->asString();
    int assetRows = 0;
    QCOMPARE(s.freeze, QString("A2"));
    // the table's rows: those of the filter
    const int last = s.filter.mid(s.filter.indexOf(u':') + 1).remove(QRegularExpression("[A-Z]")).toInt();
    // Starts at 2, below the heading row. Each comparison adds 0 or 1, so rows whose cell in this
    // column is empty or of another type are not counted.
    for (int r = 2; r <= last; ++r) assetRows += s.type(assetColumn + QString::number(r)) == assetType;
    // Keeps the comparison below from passing as 0 equals 0 on an empty result.
    QVERIFY(assets.size() > 1);
    QCOMPARE(assetRows, int(assets.size()));
}

// Supplies main() with the application object the widgets need and runs the slots above. The class
// is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(tst_U_RRelacaoBens)
#include "tst_U_RRelacaoBens.moc"
