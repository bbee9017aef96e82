// The asset list dialog on the embedded database: its first state, the
// visibility rules, the format choice, and runs that preview or print the
// report with the choices of the controls.
#include "asset_fixture.h"
#include "tests/support/pdf_tools.h"
#include "components/DBLookupComboBox.h"
#include "components/cxDateEdit.h"
#include "components/cxRadioGroup.h"
#include "components/lmPesquisa.h"
#include "data/client_dataset.h"
#include "data/format_settings.h"
#include "framework/NumEdit.h"
#include "framework/U_Preview7.h"
#include "framework/ui_services.h"
#include "reporting/page.h"
#include "reporting/printer_device.h"
#include "reporting/report.h"
#include "reports/asset_list/U_RRelacaoBens.h"
#include "reports/asset_list/asset_list_data.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/db_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

QStringList codes(data::DataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) out << ds.fieldByName("CODIGO_BEM")->asString();
    return out;
}

} // namespace

class tst_U_RRelacaoBens : public QObject {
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
    void errorDuringRunLeavesDialogOpen();
    void secondClickDuringRunIsDropped();
    void companyWithoutPermissionUsesFirstEntry();
    void emptyResultGivesOneBlankPage();

private:
    QString printToPdf(const QString &name);
    QTemporaryDir m_dir;
    TGlobal_Library *m_lib = nullptr;
    TF_RRelacaoBens *m_dialog = nullptr;
};

void tst_U_RRelacaoBens::initTestCase()
{
    data::pinBrazilianPortuguese();
    const QString path = m_dir.filePath("db");
    writeAssetFixture(path).commit();
    m_lib = new TGlobal_Library;
    session::applyConnectionText(*m_lib->DBXConnection, {"sqlite:" + path, "DEMO", "demo", "1"});
    m_lib->DBXConnection->open();
}

void tst_U_RRelacaoBens::init()
{
    m_dialog = framework::createForm<TF_RRelacaoBens>(m_lib->DBXConnection);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
}

void tst_U_RRelacaoBens::cleanup()
{
    delete m_dialog;
    reporting::setPrintDialogHandler({});
}

void tst_U_RRelacaoBens::cleanupTestCase()
{
    delete m_lib;
}

QString tst_U_RRelacaoBens::printToPdf(const QString &name)
{
    const QString out = m_dir.filePath(name);
    reporting::setPrintDialogHandler([out](QPrinter &printer, int, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    m_dialog->B_Imprime->click();
    return out;
}

void tst_U_RRelacaoBens::firstShowing()
{
    const QDate today = session::GetDataHoraServidor(*m_lib->DBXConnection).date();
    QCOMPARE(m_dialog->windowTitle(), QString("Relação de Bens"));
    QVERIFY(m_dialog->RadioButton1->isChecked());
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
    QWidget *baixa[] = {m_dialog->cxDateEdit3, m_dialog->cxDateEdit4, m_dialog->lbTipoBaixa, m_dialog->EditTipoBaixa,
                        m_dialog->lmPesquisaTipoBaixa, m_dialog->lbDescricaoTipoBaixa};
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
    m_dialog->RadioButton1->click();
    QVERIFY(!m_dialog->cxDateEdit5->isVisible());
    QCOMPARE(m_dialog->cxDateEdit1->Date(), QDate(2023, 1, 1));
}

void tst_U_RRelacaoBens::formatChoice()
{
    m_dialog->RadioGroup1->button(1)->click();
    QVERIFY(m_dialog->cbIncluirAgregado->isVisible());
    m_dialog->cbIncluirAgregado->setChecked(true);
    m_dialog->RadioGroup1->button(0)->click();
    QVERIFY(!m_dialog->cbIncluirAgregado->isVisible());
    QVERIFY(m_dialog->cbIncluirAgregado->isChecked());  // hiding does not untick
    // A click on the ownership group applies the same rule.
    m_dialog->cxRadioGroup1->button(2)->click();
    QVERIFY(!m_dialog->cbIncluirAgregado->isVisible());
    // The analytic run is unaffected by the ticked box.
    const QString pdf = printToPdf("analitico.pdf");
    QCOMPARE(codes(*m_dialog->CDS_Analitico).size(), 10);  // company 1, both ownerships
    QVERIFY(!m_dialog->CDS_Sintetico->active());
    QVERIFY(pdfText(pdf).contains("Relação de Bens - Analítico"));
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
    QCOMPARE(codes(*m_dialog->CDS_Sintetico), QStringList{"102"});
    // The header's option line as drawn (the PDF text loses runs of blanks).
    QCOMPARE(m_dialog->RB_Sintetico->page(0).textsOf("ppLabel49"),
             QStringList{"Baixados em 01/03/2024  31/03/2024   -   Tipo Baixa: Venda"});
    QString text = pdfText(pdf);
    QVERIFY2(text.contains("Relação de Bens - Sintético"), qPrintable(text));

    // The next run reads the controls afresh: "Ativos" with a base date.
    m_dialog->RadioButton4->click();
    m_dialog->cxDateEdit5->setDate(QDate(2024, 3, 15));
    m_dialog->cxRadioGroup1->button(2)->click();  // both ownerships
    pdf = printToPdf("ativos.pdf");
    QCOMPARE(codes(*m_dialog->CDS_Sintetico),
             (QStringList{"201", "101", "103", "104", "106", "107", "301", "401"}));  // company 1
    QCOMPARE(m_dialog->RB_Sintetico->page(0).textsOf("ppLabel49"), QStringList{"Ativos - Data Base 15/03/2024"});
    QCOMPARE(m_dialog->RB_Sintetico->page(0).textsOf("ppLabel96"), QStringList{"Todos"});

    // An emptied base date: the edit is cleared and the statement gets NULL.
    m_dialog->cxDateEdit5->Clear();
    printToPdf("ativos-sem-data.pdf");
    QCOMPARE(codes(*m_dialog->CDS_Sintetico), QStringList{});
    QVERIFY(m_dialog->Q_Sintetico->paramByName("DATA_BASE").isNull());
    QCOMPARE(m_dialog->cxDateEdit5->Text(), TcxDateEdit::emptyMask());
}

void tst_U_RRelacaoBens::previewProducesAndIsReleased()
{
    int pages = -1;
    bool shownWithReport = false;
    QTimer::singleShot(0, [&] {
        QVERIFY(CF_Preview7);
        QCOMPARE(CF_Preview7->parent(), m_dialog);
        QTRY_VERIFY(CF_Preview7->Executed);
        shownWithReport = CF_Preview7->ppViewer1->isVisible();
        pages = m_dialog->RB_Analitico->pageCount();
        CF_Preview7->B_Sair->click();
    });
    m_dialog->B_Visualiza->click();
    QVERIFY(shownWithReport);
    QVERIFY(pages >= 1);
    QTRY_VERIFY(!CF_Preview7);  // released once Execute returned
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->CDS_Analitico->active());  // rows stay until the next run
}

void tst_U_RRelacaoBens::errorDuringRunLeavesDialogOpen()
{
    framework::MessageRecorder messages;
    m_dialog->Data->SQL_Analitico.append("THIS IS NOT SQL");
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
    QTimer::singleShot(0, [&] {
        ++previews;
        QVERIFY(m_dialog->botaoClicado());
        m_dialog->B_Visualiza->click();  // dropped
        m_dialog->B_Imprime->click();    // dropped too
        QTimer::singleShot(0, [] { CF_Preview7->close(); });
    });
    m_dialog->B_Visualiza->click();
    QCOMPARE(previews, 1);
    QVERIFY(messages.messages().empty());
    QVERIFY(!m_dialog->botaoClicado());
}

void tst_U_RRelacaoBens::companyWithoutPermissionUsesFirstEntry()
{
    m_lib->SetEmpresa(3);  // not in the user's list
    delete m_dialog;
    m_dialog = framework::createForm<TF_RRelacaoBens>(m_lib->DBXConnection);
    m_dialog->show();
    QCOMPARE(m_dialog->DBLookupComboBox1->currentIndex(), -1);
    m_dialog->RadioGroup1->button(1)->click();
    printToPdf("primeira.pdf");
    // The first entry of the list: " 01 - Alfa Ltda".
    QCOMPARE(m_dialog->currentChoices().empresa, 1);
    QVERIFY(!codes(*m_dialog->CDS_Sintetico).contains("105"));  // company 2's asset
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
    QVERIFY2(meta.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(meta));
    QVERIFY2(meta.contains(QRegularExpression("Page size:\\s+595 x 842 pts")), qPrintable(meta));
    QCOMPARE(pdfText(pdf).trimmed(), QString());  // no header, no totals, no footer
}

QTEST_MAIN(tst_U_RRelacaoBens)
#include "tst_U_RRelacaoBens.moc"
