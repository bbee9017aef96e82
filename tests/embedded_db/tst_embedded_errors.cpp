// Errors of the embedded engine as a user reads them: the cause in Portuguese,
// SQLite's own English words only in parentheses behind it.
#include "embedded_db/embedded_server.h"
#include "embedded_fixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace embedded_test;

class tst_embedded_errors : public QObject {
    Q_OBJECT
private slots:
    void engineTexts_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("cause");
        QTest::newRow("lock") << "database is locked" << "bloqueado por outro processo";
        QTest::newRow("not a database") << "file is not a database" << "não é um banco de dados válido";
        QTest::newRow("damaged") << "database disk image is malformed" << "está corrompido";
        QTest::newRow("cannot open") << "unable to open database file" << "não foi possível abrir um arquivo do banco de dados";
        QTest::newRow("read-only") << "attempt to write a readonly database" << "somente para leitura";
        QTest::newRow("full disk") << "database or disk is full" << "não há espaço livre";
        QTest::newRow("unknown") << "No such file or directory" << "Erro do banco embutido";
    }
    void engineTexts()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, cause);
        const QString text = embedded_db::oracleErrorText(sqlite);
        QVERIFY2(text.contains(cause), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("(%1)").arg(sqlite)), qPrintable(text));  // never alone
    }

    // A damaged or foreign file in place of a schema file of the database.
    void notADatabase()
    {
        QTemporaryDir dir;
        const QString path = createDatabase(dir);
        QFile f(QDir(path).filePath(QStringLiteral("main.db")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
        f.close();
        const QString error = errorOf([&] { openConnection(path); });
        QVERIFY2(error.contains(QStringLiteral("não é um banco de dados válido")), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("senha")), qPrintable(error));
    }

    // Another process holding the main file: told as a lock, not as a fault of a schema.
    void lockedMainFile()
    {
        QTemporaryDir dir;
        const QString path = createDatabase(dir);
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        {
            other.setDatabaseName(QDir(path).filePath(QStringLiteral("main.db")));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE bloqueio (x)")));
            const QString error = errorOf([&] { openConnection(path); });
            QVERIFY2(error.contains(QStringLiteral("bloqueado por outro processo")), qPrintable(error));
            QVERIFY2(!error.contains(QStringLiteral("ATRIO")), qPrintable(error));
            q.exec(QStringLiteral("ROLLBACK"));
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
};

QTEST_GUILESS_MAIN(tst_embedded_errors)
#include "tst_embedded_errors.moc"
