#pragma once
// The asset list dialog on the hand-worked register, as the dialog tests
// drive it: the session opened once, a new dialog shown for each test.

#include "tests/support/asset_fixture.h"
#include "data/format_settings.h"
#include "framework/C_Global_Form7.h"
#include "reporting/printer_device.h"
#include "reports/asset_list/U_RRelacaoBens.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

class AssetListDialogFixture {
protected:
    // From initTestCase: the register written and the session opened.
    void openSession()
    {
        data::pinBrazilianPortuguese();
        const QString path = m_dir.filePath("db");
        writeAssetFixture(path).commit();
        m_lib = new TGlobal_Library;
        session::applyConnectionText(*m_lib->DBXConnection, {"sqlite:" + path, "DEMO", "demo", "1"});
        m_lib->DBXConnection->open();
    }
    void closeSession() { delete m_lib; }

    // From init and cleanup: a new dialog for each test.
    void showDialog()
    {
        m_dialog = framework::createForm<TF_RRelacaoBens>(m_lib->DBXConnection);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }
    void closeDialog()
    {
        delete m_dialog;
        reporting::setPrintDialogHandler({});
    }

    // "Imprime" clicked, the print dialog answered with a PDF file `name`.
    QString printToPdf(const QString &name)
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

    QTemporaryDir m_dir;
    TGlobal_Library *m_lib = nullptr;
    TF_RRelacaoBens *m_dialog = nullptr;
};
