// A host whose application object has no windows (QCoreApplication): the
// module cannot show dialogs there and says so instead of failing later.

#include "loaded_module.h"

#include <QCoreApplication>
#include <QtTest>

class tst_core_application_host : public QObject {
    Q_OBJECT

private slots:
    void dbSyncXEReportsTheMissingQApplication()
    {
        LoadedModule module;
        const QString error = module.DBSyncXE("SERVER NAME=sqlite:/nao/existe\r\nPASSWORD=x");
        QVERIFY2(error.contains("QApplication"), qPrintable(error));
        QCOMPARE(module.LibExit(), QString());
        QVERIFY(QCoreApplication::instance());
    }
};

QTEST_GUILESS_MAIN(tst_core_application_host)
#include "tst_core_application_host.moc"
