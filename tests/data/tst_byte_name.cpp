// Files and folders named by bytes that are not UTF-8 are reached; names Qt
// can spell are left as they are.
#include "data/byte_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_byte_name : public QObject {
    Q_OBJECT
private slots:
    void reachesTheNamedEntry_data();
    void reachesTheNamedEntry();
    void aMissingNameFailsAsItself();
};

void tst_byte_name::reachesTheNamedEntry_data()
{
    // The name is kept as bytes, because a QString could not carry a lone \xf3 or \x80 unchanged.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("throughDescriptor");
    QTest::newRow("UTF-8 file") << QByteArray("relatório.raf") << false << false;
    QTest::newRow("Latin-1 file") << QByteArray("relat\xf3rio.raf") << false << true;
    QTest::newRow("Latin-1 folder") << QByteArray("pasta-\xe7") << true << true;
    // The literal is split because the b would otherwise be read as another digit of the \x
    // escape.
    QTest::newRow("bare continuation byte") << QByteArray("a\x80" "b.txt") << false << true;
}

void tst_byte_name::reachesTheNamedEntry()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, folder);
    QFETCH(bool, throughDescriptor);
    QTemporaryDir dir;
    const QByteArray full = QFile::encodeName(dir.path()) + '/' + name;
    if (folder) {
        QVERIFY(::mkdir(full.constData(), 0700) == 0);
        const int fd = ::open((full + "/dentro.txt").constData(), O_WRONLY | O_CREAT, 0600);
        // Nine bytes for eight letters: the ú takes two in UTF-8.
        QVERIFY(fd >= 0 && ::write(fd, "conteúdo", 9) == 9);
        ::close(fd);
    } else {
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0 && ::write(fd, "conteúdo", 9) == 9);
        ::close(fd);
    }
    // A path under /proc/self/fd works only while its descriptor is open, so n stays in scope
    // until the file has been read.
    const data::ByteName n(full);
    QCOMPARE(n.path().startsWith("/proc/self/fd/"), throughDescriptor);
    // Bytes that are not UTF-8 appear as replacement characters here, so this text is for display
    // and not for opening the file.
    QCOMPARE(n.shown(), QString::fromUtf8(full));
    QFile f(folder ? QDir(n.path()).filePath("dentro.txt") : n.path());
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(n.path()));
    QCOMPARE(QString::fromUtf8(f.readAll()), QString("conteúdo"));
}

void tst_byte_name::aMissingNameFailsAsItself()
{
    QTemporaryDir dir;
    // Nothing exists under this name, so there is no entry to hold a descriptor on. The path stays
    // an ordinary one and opening it simply fails.
    const data::ByteName n(QFile::encodeName(dir.path()) + "/relat\xf3rio.raf");
    QVERIFY(!n.path().startsWith("/proc/"));
    QVERIFY(!QFile(n.path()).open(QIODevice::ReadOnly));
}

QTEST_APPLESS_MAIN(tst_byte_name)
#include "tst_byte_name.moc"
