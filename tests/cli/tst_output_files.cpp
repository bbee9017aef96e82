// Several outputs put in place together: when one of them cannot take its
// name after others already took theirs, every target is again what it was.
// Staged files are the owner's only, replaced files keep their mode, a target
// that changed kind meanwhile is refused, and a dead run's files are removed.
#include "cli/output_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Exercises cli::OutputSet on real files in temporary folders. Constructing a set stages one file
// per target, the test fills the paths that writePath() returns, and commit() gives them their
// final names or throws. Where a failure is wanted, the test tampers with a staged file or a
// target between those two steps, then compares contents, modes and folder entries with what was
// there before. A file that cannot be opened reads as a marker text, so a missing file never
// passes for an empty one.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Truncating keeps the mode of a file that already exists, so staged files can be filled without
// disturbing the permissions under test. QVERIFY returns from this helper only: the failure is
// recorded, but the calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Hidden is needed because locks and staged files begin with a dot, and System because named pipes
// and devices would otherwise be left out. Sorted by name, two listings can be compared directly.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// lstat does not follow a symbolic link, so a link is reported as a link. The type bits are
// included and callers mask what they need; 0 means nothing is there, since an existing entry has
// a type.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

// No slot leaves state for another: each test makes its own temporary folder, and those that
// change the umask put it back, so they can run alone or in another order.
class tst_output_files : public QObject {
    Q_OBJECT
private slots:
    void commitThatFailsPutsEverythingBack_data();
    void commitThatFailsPutsEverythingBack();
    void commitReplacesAndLeavesNothingElse();
    void stagedFilesAreTheOwnersOnly();
    void replacedFileKeepsItsMode_data();
    void replacedFileKeepsItsMode();
    void readOnlyTargetRefused();
    void targetChangedMeanwhile_data();
    void targetChangedMeanwhile();
    void deadRunsLeftoversRemovedLiveRunsKept();
};

void tst_output_files::commitThatFailsPutsEverythingBack_data()
{
    // Three outputs "a", "b" and "c"; `existing` names those that already
    // exist. The output `failing` cannot take its name: its temporary file was
    // removed by another program, or a folder took its name meanwhile.
    QTest::addColumn<QString>("existing");
    // Position in a, b, c, and also the index given to writePath().
    QTest::addColumn<int>("failing");
    // True: a folder takes the target's name. False: the staged file is removed.
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("the first") << "abc" << 0 << false << "foi removido antes de tomar o nome final";
    // Here a's old content has to come back. In the next row a had no file, so putting things back
    // means that a is absent again.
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
        // The names are single letters, so a substring search is enough: "ac" creates a and c and
        // leaves b missing.
        if (existing.contains(n)) {
            QFile f(dir.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("anterior " + n.toUtf8());
        }
        targets << cli::OutputTarget{"--" + n, QFile::encodeName(dir.filePath(n))};
    }
    QMap<QString, QByteArray> before;
    // Read before anything is staged. Missing files are recorded as the marker text, so the later
    // comparison also demands that they are still missing.
    for (const QString &n : names) before[n] = contentOf(dir.filePath(n));

    // Held by pointer so that the destructor can run in the middle of the test, before the folder
    // is inspected.
    auto outputs = std::make_unique<cli::OutputSet>(targets);
    for (int i = 0; i < outputs->size(); ++i) {
        QFile f(outputs->writePath(i));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("novo " + names[i].toUtf8());
    }
    if (folder) {
        // The inner folder keeps this one from being empty, so a plain rmdir could not clear it
        // out of the way.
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
    // Only the files that existed, plus the folder put there by the test; a lock or staged file
    // left behind would make the lists differ. For "a" with a folder at index 2 this gives a and
    // c.
    const QStringList expected = [&] {
        QStringList l;
        for (const QString &n : names)
            if (existing.contains(n) || (folder && n == names[failing])) l << n;
        return l;
    }();
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), expected);
}

// One target exists and the other is new. The set is still alive when the folder is listed, so
// commit() itself must have removed the locks and staged files, not the destructor.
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

void tst_output_files::stagedFilesAreTheOwnersOnly()
{
    QTemporaryDir dir;
    const mode_t mask = ::umask(0);  // the widest mask a user could have
    cli::OutputSet outputs({{"--csv", QFile::encodeName(dir.filePath("a.csv"))}});
    cli::OutputSet toStandardOutput(QList<cli::OutputTarget>{{"--pdf", "-"}});
    ::umask(mask);
    // With a umask of 0 nothing is masked away, so 0600 can only come from the set itself.
    QCOMPARE(modeOf(outputs.writePath(0)) & 0777, mode_t(0600));
    // Standard output's copy, in the temporary folder.
    QCOMPARE(QFileInfo(toStandardOutput.writePath(0)).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QCOMPARE(modeOf(toStandardOutput.writePath(0)) & 0777, mode_t(0600));
}

void tst_output_files::replacedFileKeepsItsMode_data()
{
    QTest::addColumn<int>("before");  // -1: no file yet
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("after");
    QTest::newRow("a private file") << 0600 << 022 << 0600;
    // A umask of 077 would strip the group's read bit, so 0640 shows that the mode comes from the
    // old file and not from the mask.
    QTest::newRow("a file for the group") << 0640 << 077 << 0640;
    QTest::newRow("a file for everyone") << 0666 << 022 << 0666;
    QTest::newRow("an executable") << 0750 << 022 << 0750;
    // A new file gets 0666 less the mask: without the bits of 022 that is 0644, and without those
    // of 077, in the next row, 0600.
    QTest::newRow("a new file, usual mask") << -1 << 022 << 0644;
    QTest::newRow("a new file, private mask") << -1 << 077 << 0600;
}

void tst_output_files::replacedFileKeepsItsMode()
{
    QFETCH(int, before);
    // This local hides the system function, hence the :: on the calls below.
    QFETCH(int, umask);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString target = dir.filePath("a");
    const QByteArray path = QFile::encodeName(target);
    const bool root = ::geteuid() == 0;
    if (before >= 0) {
        writeFile(target, "anterior");
        QVERIFY(::chmod(path.constData(), mode_t(before)) == 0);
        // Another owner and group, which only root may keep.
        if (root) QVERIFY(::chown(path.constData(), 4321, 1234) == 0);
    }
    // The mask is in force only while the set is constructed and is back to normal before
    // commit(), so the rows for new files expect the mask seen at construction.
    const mode_t previousMask = ::umask(mode_t(umask));
    cli::OutputSet outputs({{"--a", path}});
    ::umask(previousMask);
    writeFile(outputs.writePath(0), "novo");
    outputs.commit();
    QCOMPARE(contentOf(target), QByteArray("novo"));
    // 07777 also covers the setuid, setgid and sticky bits, which must not appear on the result.
    QCOMPARE(int(modeOf(target) & 07777), after);
    struct stat st {};
    QVERIFY(::stat(path.constData(), &st) == 0);
    if (before >= 0 && root) {
        QCOMPARE(st.st_uid, uid_t(4321));
        QCOMPARE(st.st_gid, gid_t(1234));
    } else {
        QCOMPARE(st.st_uid, ::geteuid());
    }
}

void tst_output_files::readOnlyTargetRefused()
{
    // By its mode, also for root, who could write it anyway.
    QTemporaryDir dir;
    writeFile(dir.filePath("ro"), "somente leitura");
    QVERIFY(QFile::setPermissions(dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Called without an OutputSet: the refusal comes back as text before anything is staged.
    const QString refused = cli::checkOutputs({{"--csv", QFile::encodeName(dir.filePath("ro"))}}, {});
    QVERIFY2(refused.contains("o arquivo existente é somente leitura"), qPrintable(refused));
}

void tst_output_files::targetChangedMeanwhile_data()
{
    // What the target "a" was when the run started, and what took its name
    // before the staged file was to replace it.
    QTest::addColumn<bool>("existed");
    QTest::addColumn<QString>("becomes");
    QTest::addColumn<QString>("message");
    QTest::newRow("a file that became a named pipe") << true << "fifo" << "passou a indicar um pipe nomeado";
    QTest::newRow("a new name that became a named pipe") << false << "fifo" << "passou a indicar um pipe nomeado";
    QTest::newRow("a file that became a link") << true << "link" << "passou a indicar um link simbólico";
    QTest::newRow("a new name that became a link") << false << "link" << "passou a indicar um link simbólico";
    QTest::newRow("a file that became a device") << true << "device" << "passou a indicar um dispositivo";
    QTest::newRow("a file that became a folder") << true << "folder" << "indica uma pasta";
}

void tst_output_files::targetChangedMeanwhile()
{
    QFETCH(bool, existed);
    QFETCH(QString, becomes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString target = dir.filePath("a");
    const QByteArray path = QFile::encodeName(target);
    // The link made below points here, so a commit that wrote through the link would show up as
    // changed content.
    writeFile(dir.filePath("outro"), "outro arquivo");
    if (existed) writeFile(target, "anterior");
    cli::OutputSet outputs({{"--a", path}, {"--b", QFile::encodeName(dir.filePath("b"))}});
    writeFile(outputs.writePath(0), "novo a");
    writeFile(outputs.writePath(1), "novo b");
    // The result is not checked because in the rows for a new name there is nothing to remove.
    QFile::remove(target);
    if (becomes == "fifo") QVERIFY(::mkfifo(path.constData(), 0600) == 0);
    if (becomes == "link") QVERIFY(::symlink("outro", path.constData()) == 0);
    if (becomes == "folder") QVERIFY(QDir(dir.path()).mkdir("a"));
    // Major 1, minor 3 is the null device on Linux. Making a node needs privileges, so the row is
    // skipped where that fails.
    if (becomes == "device" && ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QSKIP("device nodes cannot be made here");
    const mode_t kind = modeOf(target) & S_IFMT;
    try {
        outputs.commit();
        QFAIL("commit should refuse");
    } catch (const std::runtime_error &e) {
        const QString text = QString::fromUtf8(e.what());
        QVERIFY2(text.contains(target) && text.contains(message), qPrintable(text));
    }
    // Nothing replaced: neither the new entry nor the other target.
    QCOMPARE(modeOf(target) & S_IFMT, kind);
    QCOMPARE(contentOf(dir.filePath("outro")), QByteArray("outro arquivo"));
    // The second target had a sound staged file and a free name, yet it must not appear when the
    // first is refused.
    QVERIFY(!QFile::exists(dir.filePath("b")));
}

void tst_output_files::deadRunsLeftoversRemovedLiveRunsKept()
{
    QTemporaryDir dir;
    // What a killed run leaves: its lock, no longer held, and its staged files,
    // a writer's own temporary file among them.
    const QString dead = ".relacao-bens-00000000000000ab";
    for (const QString &name : {dead + ".lock", dead + "-1.tmp", dead + "-2.tmp.Xy12Ab"}) writeFile(dir.filePath(name), "x");
    writeFile(dir.filePath("a"), "arquivo do usuário");
    writeFile(dir.filePath(".relacao-bens-de-outro-programa"), "sem trava");  // no lock: not ours to judge
    const QStringList leftBefore = entries(dir.path());
    {
        // A live run in the same folder, with its files staged.
        cli::OutputSet live({{"--a", QFile::encodeName(dir.filePath("a"))}});
        const QStringList withLive = entries(dir.path());
        // Five entries before, less the three of the dead run, plus two, makes four.
        QCOMPARE(withLive.size(), leftBefore.size() - 3 + 2);  // the dead run's gone; the live run's lock and file
        writeFile(live.writePath(0), "do vivo");
        {
            // A second run in the same folder, while the first still holds its lock, must leave
            // every entry of the first in place.
            cli::OutputSet later({{"--b", QFile::encodeName(dir.filePath("b"))}});
            const QStringList withLater = entries(dir.path());
            for (const QString &name : withLive) QVERIFY2(withLater.contains(name), qPrintable(name));
        }
        // The later set went out of scope without a commit, so its destructor took its own files
        // away and nothing else.
        QCOMPARE(entries(dir.path()), withLive);
        QCOMPARE(contentOf(live.writePath(0)), QByteArray("do vivo"));
    }
    // The live set was never committed either; only the user's file and the other program's entry
    // remain.
    QCOMPARE(entries(dir.path()), QStringList({".relacao-bens-de-outro-programa", "a"}));
}

QTEST_APPLESS_MAIN(tst_output_files)
#include "tst_output_files.moc"
