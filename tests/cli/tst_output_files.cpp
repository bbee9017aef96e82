// Several outputs put in place together: when one of them cannot take its
// name after others already took theirs, every target is again what it was.
#include "cli/output_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

} // namespace

class tst_output_files : public QObject {
    Q_OBJECT
private slots:
    void commitThatFailsPutsEverythingBack_data();
    void commitThatFailsPutsEverythingBack();
    void commitReplacesAndLeavesNothingElse();
};

void tst_output_files::commitThatFailsPutsEverythingBack_data()
{
    // Three outputs "a", "b" and "c"; `existing` names those that already
    // exist. The output `failing` cannot take its name: its temporary file was
    // removed by another program, or a folder took its name meanwhile.
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("failing");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("the first") << "abc" << 0 << false << "foi removido antes de tomar o nome final";
    QTest::newRow("the second, after an existing file was replaced") << "ab" << 1 << false << "foi removido";
    QTest::newRow("the second, after a new file was written") << "b" << 1 << false << "foi removido";
    QTest::newRow("the last, after two") << "ac" << 2 << false << "foi removido";
    QTest::newRow("a folder in place of the last") << "a" << 2 << true << "indica uma pasta";
}

void tst_output_files::commitThatFailsPutsEverythingBack()
{
    QFETCH(QString, existing);
    QFETCH(int, failing);
    QFETCH(bool, folder);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QStringList names{"a", "b", "c"};
    QList<cli::OutputTarget> targets;
    for (const QString &n : names) {
        if (existing.contains(n)) {
            QFile f(dir.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("anterior " + n.toUtf8());
        }
        targets << cli::OutputTarget{"--" + n, QFile::encodeName(dir.filePath(n))};
    }
    QMap<QString, QByteArray> before;
    for (const QString &n : names) before[n] = contentOf(dir.filePath(n));

    auto outputs = std::make_unique<cli::OutputSet>(targets);
    for (int i = 0; i < outputs->size(); ++i) {
        QFile f(outputs->writePath(i));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("novo " + names[i].toUtf8());
    }
    if (folder) {
        QVERIFY(QDir(dir.path()).mkpath(names[failing] + "/dentro"));
    } else {
        QVERIFY(QFile::remove(outputs->writePath(failing)));
    }
    try {
        outputs->commit();
        QFAIL("commit should fail");
    } catch (const std::runtime_error &e) {
        const QString text = QString::fromUtf8(e.what());
        QVERIFY2(text.contains(dir.filePath(names[failing])) && text.contains(message), qPrintable(text));
        QVERIFY2(text.contains("Nenhuma das saídas foi gravada"), qPrintable(text));
    }
    outputs.reset();  // what a failed run does next
    for (const QString &n : names)
        if (!(folder && n == names[failing])) QCOMPARE(contentOf(dir.filePath(n)), before[n]);
    const QStringList expected = [&] {
        QStringList l;
        for (const QString &n : names)
            if (existing.contains(n) || (folder && n == names[failing])) l << n;
        return l;
    }();
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), expected);
}

void tst_output_files::commitReplacesAndLeavesNothingElse()
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("a"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    cli::OutputSet outputs({{"--a", QFile::encodeName(dir.filePath("a"))}, {"--b", QFile::encodeName(dir.filePath("b"))}});
    for (int i = 0; i < outputs.size(); ++i) {
        QFile f(outputs.writePath(i));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("novo ") + char('a' + i));
    }
    outputs.commit();
    QCOMPARE(contentOf(dir.filePath("a")), QByteArray("novo a"));
    QCOMPARE(contentOf(dir.filePath("b")), QByteArray("novo b"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"a", "b"}));
}

QTEST_APPLESS_MAIN(tst_output_files)
#include "tst_output_files.moc"
