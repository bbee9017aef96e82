// The dialog's third format, "Movimentação": the period takes the place of
// the options with its defaults, a run prints the movement of the period, and
// a period that cannot be reported is told before anything runs.
#include "asset_fixture.h"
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
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/db_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class tst_U_RRelacaoBens_movimentacao : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void periodTakesThePlaceOfTheOptions();
    void printsTheMovementOfThePeriod();
    void badPeriodIsToldAndNothingRuns();

private:
    QString printToPdf(const QString &name);
    QTemporaryDir m_dir;
    TGlobal_Library *m_lib = nullptr;
    TF_RRelacaoBens *m_dialog = nullptr;
};

void tst_U_RRelacaoBens_movimentacao::initTestCase()
{
    data::pinBrazilianPortuguese();
    const QString path = m_dir.filePath("db");
    writeAssetFixture(path).commit();
    m_lib = new TGlobal_Library;
    session::applyConnectionText(*m_lib->DBXConnection, {"sqlite:" + path, "DEMO", "demo", "1"});
    m_lib->DBXConnection->open();
}

void tst_U_RRelacaoBens_movimentacao::init()
{
    m_dialog = framework::createForm<TF_RRelacaoBens>(m_lib->DBXConnection);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
}

void tst_U_RRelacaoBens_movimentacao::cleanup()
{
    delete m_dialog;
    reporting::setPrintDialogHandler({});
}

void tst_U_RRelacaoBens_movimentacao::cleanupTestCase()
{
    delete m_lib;
}

QString tst_U_RRelacaoBens_movimentacao::printToPdf(const QString &name)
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

void tst_U_RRelacaoBens_movimentacao::badPeriodIsToldAndNothingRuns()
{
    TF_RRelacaoBens &d = *m_dialog;
    d.RadioGroup1->button(2)->click();
    d.cxDataInicialMovimento->setDate(QDate(2024, 12, 31));
    d.cxDataFinalMovimento->setDate(QDate(2024, 1, 1));
    framework::MessageRecorder messages;
    bool printed = false;
    reporting::setPrintDialogHandler([&printed](QPrinter &, int, int) { return printed = true; });
    d.B_Imprime->click();
    QCOMPARE(messages.texts(),
             QStringList{"Período inválido: a data final (01/01/2024) é anterior à inicial (31/12/2024)."});
    QVERIFY(!printed);
    QVERIFY(!d.CDS_Movimentacao->active());

    messages.clear();
    d.cxDataFinalMovimento->Clear();
    d.B_Imprime->click();
    QCOMPARE(messages.texts(), QStringList{"Informe o período da movimentação (de … até)."});
    QVERIFY(!printed);
}

QTEST_MAIN(tst_U_RRelacaoBens_movimentacao)
#include "tst_U_RRelacaoBens_movimentacao.moc"
