// The module in a host that has its own QApplication: the module uses it,
// creates its windows from the host's event loop, and leaves the host's
// application object alone in LibExit.

#include "loaded_module.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

QWidget *moduleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Application")) return w;
    return nullptr;
}

} // namespace

class tst_host_application : public QObject {
    Q_OBJECT

private slots:
    void windowsAreCreatedInTheHostsEventLoop()
    {
        m_module = std::make_unique<LoadedModule>();
        QVERIFY(!moduleWindow());
        QCoreApplication::processEvents();
        QWidget *window = moduleWindow();
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        // Qt's own texts, as the print dialog shows them, in Portuguese.
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
    }

    void dbSyncXEUsesTheHostsApplication()
    {
        QCoreApplication *app = QCoreApplication::instance();
        QVERIFY(m_module->DBSyncXE("SERVER NAME=sqlite:/nao/existe\r\nPASSWORD=x").contains("ORA-12154"));
        QCOMPARE(QCoreApplication::instance(), app);
        QVERIFY(moduleWindow());
    }

    void libExitLeavesTheHostsApplication()
    {
        QCoreApplication *app = QCoreApplication::instance();
        QCOMPARE(m_module->LibExit(), QString());
        QCOMPARE(QCoreApplication::instance(), app);
        QVERIFY(!moduleWindow());
        QCoreApplication::processEvents();
        QVERIFY(!moduleWindow());
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    }

private:
    std::unique_ptr<LoadedModule> m_module;
};

QTEST_MAIN(tst_host_application)
#include "tst_host_application.moc"
