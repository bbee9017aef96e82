// Errors of the embedded engine as a user reads them: the cause in Portuguese,
// with SQLite's code for support, never its English words.
#include "embedded_db/embedded_server.h"
#include "tests/support/embedded_fixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace embedded_test;

// The messages are checked at three depths: the translation of a bare SQLite text, the logon to a
// database with one bad file, and a statement in a session whose file changes underneath it. The
// last two start from a sound database made by the fixture and then spoil it on disk, so the fault
// introduced is the only difference from a working one.
class tst_embedded_errors : public QObject {
    Q_OBJECT
private slots:
    // "cause" is the end of the expected message, not the whole of it. The last two rows cover the
    // fallbacks: a text SQLite has for a code without its own translation yields the number (7 for
    // "out of memory"), and a text that is not SQLite's yields no code.
    void engineTexts_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("cause");
        QTest::newRow("lock") << "database is locked" << "bloqueado por outro processo (SQLITE_BUSY)";
        QTest::newRow("not a database") << "file is not a database" << "não é um banco de dados válido (SQLITE_NOTADB)";
        QTest::newRow("damaged") << "database disk image is malformed" << "está corrompido (SQLITE_CORRUPT)";
        QTest::newRow("cannot open") << "unable to open database file"
                                     << "não foi possível abrir um arquivo do banco de dados (SQLITE_CANTOPEN)";
        QTest::newRow("read-only") << "attempt to write a readonly database" << "somente para leitura (SQLITE_READONLY)";
        QTest::newRow("full disk") << "database or disk is full" << "não há espaço livre no disco do banco de dados (SQLITE_FULL)";
        QTest::newRow("no such table") << "no such table: X" << "ORA-00942: a tabela ou view não existe (X)";
        QTest::newRow("a plain text of the library") << "out of memory" << "Erro do banco embutido (código 7 do SQLite)";
        QTest::newRow("unknown") << "No such file or directory" << "Erro do banco embutido, sem descrição em português";
    }
    void engineTexts()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, cause);
        const QString text = embedded_db::oracleErrorText(sqlite);
        QVERIFY2(text.endsWith(cause), qPrintable(text));
        // None of the library's English words reach the user.
        const QString english = sqlite.section(u':', 0, 0);
        // Only the part before the colon is looked for: "no such table: X" gives "no such table",
        // so the object name X may and must survive in the message.
        QVERIFY2(!text.contains(english), qPrintable(text));
    }

    // A file of the database that cannot serve, told by its name and cause
    // when the session opens, in Portuguese.
    void badFileAtLogon_data()
    {
        // The '@' in a message stands for the full path of the file, known only once the temporary
        // folder exists.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("schema file missing") << "ATRIO_FIS.db" << "missing"
                                             << "ORA-01157: não foi possível abrir o arquivo do esquema ATRIO_FIS (@): o arquivo não existe";
        QTest::newRow("schema file empty") << "ATRIO_GER.db" << "empty"
                                           << "ORA-01157: não foi possível abrir o arquivo do esquema ATRIO_GER (@): o arquivo está vazio";
        QTest::newRow("schema file a folder") << "ATRIO.db" << "folder"
                                              << "ORA-01157: não foi possível abrir o arquivo do esquema ATRIO (@): o caminho indica uma pasta";
        QTest::newRow("main file empty") << "main.db" << "empty"
                                         << "ORA-01157: não foi possível abrir o arquivo principal do banco de dados (@): o arquivo está vazio";
        // This file exists, has a size and can be read, so the fault shows only when its content
        // is examined. Hence a different ORA code from the rows where the file cannot be opened at
        // all.
        QTest::newRow("schema file not a database") << "ATRIO_MAT.db" << "garbage"
                                                    << "ORA-01122: o arquivo do esquema ATRIO_MAT (@) não é um banco de dados válido (SQLITE_NOTADB)";
        QTest::newRow("schema file unreadable") << "ATRIO_FIS.db" << "unreadable"
                                                << "ORA-01157: não foi possível abrir o arquivo do esquema ATRIO_FIS (@): sem permissão para ler o arquivo";
    }
    void badFileAtLogon()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // Permission bits do not stop root, so the logon would succeed and the case would prove
        // nothing.
        if (fault == "unreadable" && ::geteuid() == 0) QSKIP("root reads a file whatever its mode");
        QTemporaryDir dir;
        const QString path = createDatabase(dir);
        const QString target = QDir(path).filePath(file);
        // Each fault but "unreadable" starts by removing the sound file. For "missing" that is
        // all; the others then put something else under the same name.
        if (fault != "unreadable") QVERIFY(QFile::remove(target));
        if (fault == "empty" || fault == "garbage") {
            // Opening for writing creates a file of zero bytes, which is already the "empty" case.
            // "garbage" adds 4096 bytes without SQLite's header. The file closes with the block,
            // so the bytes are on disk before the logon.
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (fault == "garbage") f.write(QByteArray(4096, 'x'));
        }
        if (fault == "folder") QVERIFY(QDir(path).mkdir(file));
        // Mode 0 does not hinder the clean-up, since deleting a file depends on the permissions of
        // its folder.
        if (fault == "unreadable") QVERIFY(::chmod(QFile::encodeName(target).constData(), 0) == 0);
        const QString error = errorOf([&] { openConnection(path); });
        // Only the start is compared, so the message may go on after the cause.
        QVERIFY2(error.startsWith(message.replace("@", target)), qPrintable(error));
        // The message includes the path, so names of files and folders used here must not contain
        // these words either.
        for (const char *english : {"file", "database", "unable", "such"})
            QVERIFY2(!error.contains(QLatin1String(english)), qPrintable(error));
    }

    // A damaged or foreign file in place of a schema file of the database.
    void notADatabase()
    {
        QTemporaryDir dir;
        const QString path = createDatabase(dir);
        QFile f(QDir(path).filePath(QStringLiteral("main.db")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
        // The close is needed here because f stays in scope: without it, buffered bytes might not
        // be on disk when the session opens.
        f.close();
        const QString error = errorOf([&] { openConnection(path); });
        QVERIFY2(error.contains(QStringLiteral("não é um banco de dados válido")), qPrintable(error));
        // An unreadable main file must not be told as a wrong password, which would send the user
        // after the wrong cause.
        QVERIFY2(!error.contains(QStringLiteral("senha")), qPrintable(error));
    }

    // Another process holding the main file: told as a lock, not as a fault of a schema.
    void lockedMainFile()
    {
        QTemporaryDir dir;
        const QString path = createDatabase(dir);
        // A second connection in this process plays the other process; SQLite's locks hold between
        // connections just the same.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        {
            other.setDatabaseName(QDir(path).filePath(QStringLiteral("main.db")));
            QVERIFY(other.open());
            QSqlQuery q(other);
            // EXCLUSIVE takes the lock at once instead of at the first write, and with a rollback
            // journal it keeps readers out too, so the logon cannot read the main file.
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE bloqueio (x)")));
            const QString error = errorOf([&] { openConnection(path); });
            QVERIFY2(error.contains(QStringLiteral("bloqueado por outro processo")), qPrintable(error));
            // No schema name may appear, since the lock is on the main file and not on one of the
            // ATRIO files.
            QVERIFY2(!error.contains(QStringLiteral("ATRIO")), qPrintable(error));
            q.exec(QStringLiteral("ROLLBACK"));
        }
        // The query went out of scope with the block and the handle is reset here, because
        // removeDatabase() warns of a connection still in use while any copy of it lives.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // A file of the database lost while a session has it open (SQLite would go
    // on reading the open file): told at the next statement, and the session
    // goes on once the file is back.
    void fileLostDuringSession_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");  // empty: the next statement reads the file put in its place
        QTest::newRow("schema moved away") << "ATRIO_FIS.db" << "moved" << "o arquivo do esquema ATRIO_FIS não existe mais";
        QTest::newRow("main file moved away") << "main.db" << "moved" << "o arquivo principal do banco de dados não existe mais";
        QTest::newRow("schema made unreadable") << "ATRIO_FIS.db" << "unreadable" << "sem permissão para ler o arquivo do esquema ATRIO_FIS";
        QTest::newRow("schema replaced by a copy") << "ATRIO_FIS.db" << "copy" << "";
        QTest::newRow("main file replaced by a copy") << "main.db" << "copy" << "foi substituído durante a sessão";
    }
    // Reads a value, disturbs the file under the open session, then reads again on the same
    // connection. Depending on the row, the second read sees the new file or fails with ORA-01116;
    // in the latter case, a file that is put back must serve again without a new logon.
    void fileLostDuringSession()
    {
        QFETCH(QString, file);
        QFETCH(QString, how);
        QFETCH(QString, message);
        if (how == "unreadable" && ::geteuid() == 0) QSKIP("root reads a file whatever its mode");
        QTemporaryDir dir;
        const QString path = createDatabase(dir);
        const QString target = QDir(path).filePath(file);
        auto c = openConnection(path);
        const QString name = "SELECT RAZAO_SOCIAL FROM ATRIO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1";
        // Proves the session had the file working before the fault, and fixes the old value that
        // "Alfa Nova" is told apart from.
        QCOMPARE(scalar(*c, name).toString(), QString("Alfa Ltda"));

        if (how == "moved") {
            QVERIFY(QFile::rename(target, target + ".fora"));
        } else if (how == "unreadable") {
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0) == 0);
        } else {
            // A copy with a change, put in the file's place as a restore would.
            QVERIFY(QFile::copy(target, target + ".copia"));
            sqlite3 *db = nullptr;
            QVERIFY(sqlite3_open(QFile::encodeName(target + ".copia").constData(), &db) == SQLITE_OK);
            // Opened alone, the schema file is the main database of this connection, so EMPRESA
            // needs no prefix. The copy of main.db stays unchanged: there the swap itself must be
            // noticed, not a difference in content.
            if (file == "ATRIO_FIS.db")
                QVERIFY(sqlite3_exec(db, "UPDATE EMPRESA SET RAZAO_SOCIAL = 'Alfa Nova'", nullptr, nullptr, nullptr) == SQLITE_OK);
            sqlite3_close(db);
            // POSIX rename() replaces the target in one step, while QFile::rename() refuses an
            // existing one. The session keeps the old file open, and the path now leads to
            // another.
            QVERIFY(::rename(QFile::encodeName(target + ".copia").constData(), QFile::encodeName(target).constData()) == 0);
        }
        if (message.isEmpty()) {
            // The new value shows that the session left the old open file and read the one now at
            // that path.
            QCOMPARE(scalar(*c, name).toString(), QString("Alfa Nova"));
            return;
        }
        const QString error = errorOf([&] { scalar(*c, name); });
        QVERIFY2(error.startsWith("ORA-01116: ") && error.contains(message) && error.contains(target), qPrintable(error));
        if (how == "copy") return;  // the main file cannot be attached again: a new logon reads it
        if (how == "moved") QVERIFY(QFile::rename(target + ".fora", target));
        else QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        // Same connection as before the fault: the earlier error must not have left it unusable.
        QCOMPARE(scalar(*c, name).toString(), QString("Alfa Ltda"));
    }
};

QTEST_GUILESS_MAIN(tst_embedded_errors)
#include "tst_embedded_errors.moc"
