// The entry points of the built library in a process without an application
// object, as the suite's hosts are: the module creates its own. The slots run
// in declaration order and follow one host session from load to LibExit.

#include "loaded_module.h"

#include <QApplication>
#include <QtTest>

#include <memory>

class TestEntryPoints : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_module = std::make_unique<LoadedModule>();
        QVERIFY2(!QCoreApplication::instance(), "the module created an application object at load");
    }

    void callsBeforeDBSyncXE()
    {
        const QString setEmpresa = m_module->SetEmpresa(1);
        QVERIFY2(setEmpresa.contains("DBSyncXE"), qPrintable(setEmpresa));
        const QString report = m_module->Ex_F_RRelacaoBens(1);
        QVERIFY2(report.contains("DBSyncXE"), qPrintable(report));
        QVERIFY(!QCoreApplication::instance());
    }

    void unknownDatabase_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing folder") << QByteArray("SERVER NAME=sqlite:/nao/existe\r\nUSER NAME=demo\r\nPASSWORD=Segredo_1\r\n")
                                        << "ORA-12154";
        // An error text that would quote the password gets it masked.
        QTest::newRow("password quoted by the error")
            << QByteArray("SERVER NAME=sqlite:/nao/Segredo_1\r\nUSER NAME=demo\r\nPASSWORD=Segredo_1\r\n") << "/nao/********";
        QTest::newRow("no server name") << QByteArray("SERVER_NAME=sqlite:/nao/existe\r\nPASSWORD=Segredo_1") << "";
    }
    void unknownDatabase()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const QString message = m_module->DBSyncXE(text);
        QVERIFY2(!message.isEmpty() && message.contains(error), qPrintable(message));
        QVERIFY2(!message.contains("Segredo_1"), qPrintable(message));
        // The connection did not open, so the calls that need it still refuse.
        QVERIFY(m_module->SetEmpresa(1).contains("DBSyncXE"));
    }

    void nullConnectionTextIsAnError()
    {
        QVERIFY(!m_module->DBSyncXENull().isEmpty());
    }

    void moduleCreatedItsApplicationObject()
    {
        QVERIFY(qobject_cast<QApplication *>(QCoreApplication::instance()));
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows[0]->objectName(), QStringLiteral("Application"));
        QVERIFY(!windows[0]->isVisible());
    }

    void libExitReleasesEverything()
    {
        QCOMPARE(m_module->LibExit(), QString());
        QVERIFY2(!QCoreApplication::instance(), "the module's application object outlived LibExit");
    }

    void libExitTwiceIsHarmless()
    {
        QCOMPARE(m_module->LibExit(), QString());
    }

    void callsAfterLibExit()
    {
        for (const QString &message :
             {m_module->DBSyncXE("SERVER NAME=sqlite:/x"), m_module->SetEmpresa(1), m_module->Ex_F_RRelacaoBens(0)})
            QVERIFY2(message.contains("LibExit"), qPrintable(message));
        QVERIFY(!QCoreApplication::instance());
    }

    void lastErrorIsEmptyAfterASuccess()
    {
        QVERIFY(!m_module->SetEmpresa(1).isEmpty());
        QCOMPARE(m_module->LibExit(), QString());
        QCOMPARE(QByteArray(m_module->lastErrorPointer()), QByteArray());
    }

    void noPasswordWasWritten()
    {
        QVERIFY2(!m_module->output().contains("Segredo_1"), m_module->output().constData());
    }

private:
    std::unique_ptr<LoadedModule> m_module;
};

int main(int argc, char **argv)
{
    // No application object: the host leaves that to the module.
    TestEntryPoints test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entry_points.moc"
