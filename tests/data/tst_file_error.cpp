// The Portuguese cause given when a file cannot be opened or written.
#include "data/file_error.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Provokes real failures of opening and writing files and compares the Portuguese cause that
// fileErrorText derives from the failed file object and the direction of use. The cases that
// differ only by name share openFailures(), while the folder without write permission and the full
// device have tests of their own. The causes depend on what the file system refuses, so cases that
// root or the platform would let through are skipped.
class tst_file_error : public QObject {
    Q_OBJECT
private slots:
    void openFailures_data();
    void openFailures();
    void readOnlyFolder();
    void fullDiskWhileWriting();
};

void tst_file_error::openFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("cause");
    // The %1 stands for the temporary folder, whose path is known only once the test runs;
    // openFailures() puts it in.
    QTest::newRow("missing folder") << "falta/x.pdf" << true << "a pasta %1/falta não existe";
    QTest::newRow("a folder as the file") << "pasta" << true << "o caminho indica uma pasta, não um arquivo";
    QTest::newRow("a file as the folder") << "arquivo/x.csv" << true << "%1/arquivo não é uma pasta";
    QTest::newRow("missing file to read") << "nada.raf" << false << "o arquivo não existe";
    QTest::newRow("read-only existing file") << "somente-leitura" << true << "o arquivo existente é somente leitura";
}

void tst_file_error::openFailures()
{
    QFETCH(QString, name);
    QFETCH(bool, writing);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    // This empty file serves three rows: it is the file standing where a folder is expected, the
    // source of the read-only copy, and a neighbour that the missing names must not match.
    QFile plain(dir.filePath(QStringLiteral("arquivo")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    if (name == u"somente-leitura") {
        // Permission bits do not hold root back, so the open below would succeed and the test
        // would fail for no fault of the text.
        if (::geteuid() == 0) QSKIP("root writes over read-only files");
        QVERIFY(QFile::copy(plain.fileName(), dir.filePath(name)));
        QVERIFY(QFile::setPermissions(dir.filePath(name), QFileDevice::ReadOwner));
    }

    const QString path = dir.filePath(name);
    if (writing) {
        // Saving goes through QSaveFile, reading through QFile, so fileErrorText is tried with
        // both classes.
        QSaveFile file(path);
        QVERIFY(!file.open(QIODevice::WriteOnly));
        // replace() leaves a cause without %1 untouched, so the same line serves rows with and
        // without a path.
        QCOMPARE(data::fileErrorText(file, true), QString(cause).replace(QStringLiteral("%1"), dir.path()));
    } else {
        QFile file(path);
        QVERIFY(!file.open(QIODevice::ReadOnly));
        QCOMPARE(data::fileErrorText(file, false), QString(cause).replace(QStringLiteral("%1"), dir.path()));
    }
}

void tst_file_error::readOnlyFolder()
{
    if (::geteuid() == 0) QSKIP("root writes in read-only folders");
    QTemporaryDir dir;
    // Read and execute without write lets the folder be entered but no file be created in it.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QSaveFile file(dir.filePath(QStringLiteral("x.pdf")));
    QVERIFY(!file.open(QIODevice::WriteOnly));
    QCOMPARE(data::fileErrorText(file, true), QStringLiteral("sem permissão para gravar na pasta %1").arg(dir.path()));
    // The write permission comes back before dir goes out of scope and removes the folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_file_error::fullDiskWhileWriting()
{
    QFile file(QStringLiteral("/dev/full"));
    // The device opens normally and refuses the data. Unbuffered makes write() itself return -1;
    // with a buffer the ten bytes would be accepted and the failure would show only at the flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) QSKIP("/dev/full is not available here");
    QCOMPARE(file.write("0123456789"), qint64(-1));
    QCOMPARE(data::fileErrorText(file, true), QStringLiteral("falha na gravação; verifique o espaço livre no disco"));
}

QTEST_GUILESS_MAIN(tst_file_error)
#include "tst_file_error.moc"
