// The dialog's third format, "Movimentação": the period takes the place of
// the options with its defaults, a run prints the movement of the period, it
// goes through the preview's archive, workbook and e-mail as the lists do,
// and a period that cannot be reported is told before anything runs.
#include "tests/support/asset_fixture.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/pdf_tools.h"
#include "components/cxDateEdit.h"
#include "components/cxRadioGroup.h"
#include "data/client_dataset.h"
#include "data/format_settings.h"
#include "framework/NumEdit.h"
#include "framework/ui_services.h"
#include "reporting/page.h"
#include "reporting/printer_device.h"
#include "reporting/report.h"
#include "reports/asset_list/U_RRelacaoBens.h"
#include "framework/U_Preview7.h"
#include "framework/SpeedButton.h"
#include "reporting/viewer.h"
#include "framework/report_files.h"
#include "reporting/page_source.h"
#include "tests/support/xlsx_tools.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/db_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class tst_U_RRelacaoBens_movimentacao : public QObject, protected AssetListDialogFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void periodTakesThePlaceOfTheOptions();
    void printsTheMovementOfThePeriod();
    void badPeriodIsToldAndNothingRuns_data();
    void badPeriodIsToldAndNothingRuns();
    void hiddenPeriodIsNotChecked();
    void previewSavesArchiveAndWorkbookAndMails();

};

void tst_U_RRelacaoBens_movimentacao::initTestCase()
{
    openSession();
}

void tst_U_RRelacaoBens_movimentacao::init()
{
    showDialog();
}

void tst_U_RRelacaoBens_movimentacao::cleanup()
{
    closeDialog();
}

void tst_U_RRelacaoBens_movimentacao::cleanupTestCase()
{
    closeSession();
}

void tst_U_RRelacaoBens_movimentacao::periodTakesThePlaceOfTheOptions()
{
    TF_RRelacaoBens &d = *m_dialog;
    QWidget *period[] = {d.lbPeriodo, d.cxDataInicialMovimento, d.lbAteMovimento, d.cxDataFinalMovimento};
    QWidget *options[] = {d.Label3, d.RadioButton1, d.RadioButton4, d.RadioButton2, d.RadioButton3};
    for (QWidget *w : period) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QCOMPARE(d.RadioGroup1->button(2)->text(), QString("Movimentação"));

    d.RadioButton3->click();  // written off in a period, with its dates and type
    d.RadioGroup1->button(2)->click();
    for (QWidget *w : period) QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    for (QWidget *w : options) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    for (QWidget *w : std::initializer_list<QWidget *>{d.cxDateEdit3, d.cxDateEdit4, d.EditTipoBaixa, d.cbIncluirAgregado})
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    // From the first day of the server's year to its date.
    const QDate today = session::GetDataHoraServidor(*m_lib->DBXConnection).date();
    QCOMPARE(d.cxDataInicialMovimento->Date(), QDate(today.year(), 1, 1));
    QCOMPARE(d.cxDataFinalMovimento->Date(), today);
    QCOMPARE(d.currentChoices().formato, asset_list::Formato::Movimentacao);

    // Back to a list: the options come back as they were left.
    d.RadioGroup1->button(1)->click();
    for (QWidget *w : period) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    for (QWidget *w : options) QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    QVERIFY(d.RadioButton3->isChecked() && d.cxDateEdit3->isVisible() && d.cbIncluirAgregado->isVisible());
}

void tst_U_RRelacaoBens_movimentacao::printsTheMovementOfThePeriod()
{
    TF_RRelacaoBens &d = *m_dialog;
    d.RadioGroup1->button(2)->click();
    d.cxDataInicialMovimento->setDate(QDate(2024, 1, 1));
    d.cxDataFinalMovimento->setDate(QDate(2024, 12, 31));
    d.cxRadioGroup1->button(2)->click();  // both ownerships
    const QString pdf = printToPdf("movimentacao.pdf");
    QCOMPARE(d.CDS_Movimentacao->recordCount(), 4);
    QCOMPARE(d.RB_Movimentacao->page(0).textsOf("ppLbPeriodoMovimentacao"), QStringList{"01/01/2024 a 31/12/2024"});
    QCOMPARE(d.RB_Movimentacao->page(0).textsOf("ppLbEmpresaMovimentacao"), QStringList{" 01 - Alfa Ltda"});
    QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {pdf}), "Title"), QString("Movimentação do Imobilizado"));
    QVERIFY(pdfText(pdf).contains("2 - Moveis"));
    QVERIFY(!d.CDS_Analitico->active() && !d.CDS_Sintetico->active());
}

void tst_U_RRelacaoBens_movimentacao::badPeriodIsToldAndNothingRuns_data()
{
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("ate");
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("end before start") << "31/12/2024" << "01/01/2024" << true
                                      << "Período inválido: a data final (01/01/2024) é anterior à inicial (31/12/2024)."
                                      << "cxDataFinalMovimento";
    QTest::newRow("no end") << "01/01/2024" << "" << false << "Informe o período da movimentação (de … até)."
                            << "cxDataFinalMovimento";
    QTest::newRow("no start") << "" << "31/12/2024" << true << "Informe o período da movimentação (de … até)."
                              << "cxDataInicialMovimento";
    QTest::newRow("start partly typed") << "12/03/20" << "31/12/2024" << false << "'12/03/20  ' não é uma data válida."
                                        << "cxDataInicialMovimento";
    QTest::newRow("impossible end") << "01/01/2024" << "31/02/2024" << true << "'31/02/2024' não é uma data válida."
                                    << "cxDataFinalMovimento";
}

// Told over the dialog, the focus back on the date to mend; no statement
// runs, no preview opens and nothing is printed.
void tst_U_RRelacaoBens_movimentacao::badPeriodIsToldAndNothingRuns()
{
    QFETCH(QString, de);
    QFETCH(QString, ate);
    QFETCH(bool, print);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TF_RRelacaoBens &d = *m_dialog;
    d.RadioGroup1->button(2)->click();
    d.cxDataInicialMovimento->setText(de);
    d.cxDataFinalMovimento->setText(ate);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.B_Visualiza->setFocus();
    framework::MessageRecorder messages;
    bool printed = false;
    reporting::setPrintDialogHandler([&printed](QPrinter &, int, int) { return printed = true; });
    bool previewed = false;
    QTimer::singleShot(0, [&] {
        if (!CF_Preview7) return;
        previewed = true;
        CF_Preview7->close();
    });
    if (print) d.B_Imprime->click();
    else d.B_Visualiza->click();
    QCoreApplication::processEvents();
    QCOMPARE(messages.texts(), QStringList{message});
    QVERIFY(!printed && !previewed);
    QVERIFY(!d.CDS_Movimentacao->active());
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
}

// The period's fields, hidden under a list's format, never stop the list.
void tst_U_RRelacaoBens_movimentacao::hiddenPeriodIsNotChecked()
{
    TF_RRelacaoBens &d = *m_dialog;
    d.RadioGroup1->button(2)->click();
    d.cxDataInicialMovimento->setText("31/02/2024");
    d.RadioGroup1->button(1)->click();
    framework::MessageRecorder messages;
    printToPdf("sintetico.pdf");
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join('\n')));
    QVERIFY(d.CDS_Sintetico->active());
}

// From the preview: the pages saved as an archive that reopens with the same
// texts, the workbook of the rows the pages were made from, and the pages as
// a PDF handed to the mail program.
void tst_U_RRelacaoBens_movimentacao::previewSavesArchiveAndWorkbookAndMails()
{
    TF_RRelacaoBens &d = *m_dialog;
    d.RadioGroup1->button(2)->click();
    d.cxDataInicialMovimento->setDate(QDate(2024, 1, 1));
    d.cxDataFinalMovimento->setDate(QDate(2024, 12, 31));
    d.cxRadioGroup1->button(2)->click();  // both ownerships

    const QString archive = m_dir.filePath("movimentacao.raf"), workbook = m_dir.filePath("movimentacao.xlsx");
    const QString script = m_dir.filePath("mail.sh"), received = m_dir.filePath("mail.txt");
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // xdg-email --subject S --attach F: the subject and a copy of the
        // attachment; then it stays, as a composer window does, past the end
        // of the test (nothing may be lost or killed for it)
        f.write(QString("#!/bin/sh\ncp \"$4\" '" + received + ".pdf'\nprintf '%s\\n' \"$2\" > '" + received + "'\nsleep 3\n").toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldMail = qgetenv("ATRIO_MAIL_COMMAND");
    qputenv("ATRIO_MAIL_COMMAND", script.toUtf8());
    const auto restore = qScopeGuard([&] {
        qputenv("ATRIO_MAIL_COMMAND", oldMail);
        framework::setSaveDialogHook({});
    });
    QStringList saves = {archive, workbook};
    framework::setSaveDialogHook([&](framework::SaveChoice &c) {
        c.path = saves.takeFirst();
        // the pages' own archive type, then the first type after the pages' own: the workbook
        const auto &types = framework::reportFileTypes();
        const auto archiveType = std::find_if(types.begin(), types.end(), [](const auto &t) { return t.id == "Archive"; });
        c.type = c.path.endsWith(".raf") ? int(archiveType - types.begin()) : int(types.size());
        return true;
    });
    framework::MessageRecorder messages;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(CF_Preview7 && CF_Preview7->Executed);
        CF_Preview7->B_Arquivo->click();
        CF_Preview7->B_Arquivo->click();
        CF_Preview7->B_Email->click();
        QTRY_VERIFY(QFileInfo(received).size() > 0);
        CF_Preview7->B_Sair->click();
    });
    d.B_Visualiza->click();
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join('\n')));

    reporting::Report *report = d.RB_Movimentacao;
    TCF_Preview7 reopened;
    QTimer::singleShot(0, &reopened, [&] {
        QTRY_VERIFY(reopened.isVisible());
        reopened.close();
    });
    reopened.ExecuteArchive(archive);
    reporting::PageSource *pages = reopened.ppViewer1->pageSource();
    QCOMPARE(pages->documentName(), QString("Movimentação do Imobilizado"));
    QCOMPARE(pages->pageCount(), report->pageCount());
    QStringList texts, original;
    for (const auto &c : pages->page(0).commands) texts << c.text;
    for (const auto &c : report->page(0).commands) original << c.text;
    QCOMPARE(texts, original);
    QVERIFY(texts.contains("01/01/2024 a 31/12/2024"));

    const XlsxBook book = readXlsx(workbook);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.titles(), QStringList({"Movimentação", "Escolhas"}));
    QCOMPARE(book.sheets[0].filter, QString("A1:M%1").arg(1 + d.CDS_Movimentacao->recordCount()));

    QFile answer(received);
    QVERIFY(answer.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(answer.readAll()).trimmed(), QString("Movimentação do Imobilizado"));
    QCOMPARE(pdfInfoLine(pdfTool("pdfinfo", {received + ".pdf"}), "Title"), QString("Movimentação do Imobilizado"));
    QVERIFY(pdfText(received + ".pdf").contains("2 - Moveis"));
}

QTEST_MAIN(tst_U_RRelacaoBens_movimentacao)
#include "tst_U_RRelacaoBens_movimentacao.moc"
