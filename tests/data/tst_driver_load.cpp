// A driver plugin that Qt lists but cannot load (the Oracle client library or
// libaio missing) is told in Portuguese with what to check, not as Qt's
// "Driver not loaded".
#include "data/connection.h"
#include "tests/support/error_of.h"

#include <QCoreApplication>
#include <QtTest>

class tst_driver_load : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qunsetenv("ATRIO_SQL_DRIVER");  // QOCI
        QCoreApplication::addLibraryPath(QStringLiteral(FAKE_PLUGIN_DIR));
        QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")), "the stand-in QOCI plugin is not listed");
    }

    void unloadableDriverSaysWhatToCheck()
    {
        data::Connection c;
        c.setDatabase(QStringLiteral("dbhost:1521/ATRIO"));
        c.setUserName(QStringLiteral("USUARIO"));
        c.setPassword(QStringLiteral("senha"));
        // Twice: the first failure leaves nothing behind that changes the second.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("driver not loaded")));
            const QString error = test_support::errorOf([&] { c.open(); });
            QVERIFY(!c.connected());
            for (const char *part : {"O driver de banco de dados QOCI está instalado, mas não pôde ser carregado",
                                     "libclntsh", "/etc/ld.so.conf.d/", "ldconfig", "LD_LIBRARY_PATH", "libaio1",
                                     "libaio1t64", "libfake_clntsh.so"})
                QVERIFY2(error.contains(QString::fromUtf8(part)), qPrintable(error));
            QVERIFY2(!error.contains(QStringLiteral("Driver not loaded")), qPrintable(error));
        }
    }
};

QTEST_GUILESS_MAIN(tst_driver_load)
#include "tst_driver_load.moc"
