// The staged writer: a file appears whole under its target's name or not at
// all, several files are put in place together or none of them, the staged
// file is its owner's only and then takes the target's mode, devices and
// named pipes are written into, other special files refused, and what a
// killed, interrupted or failing process staged goes. A full disk and the
// signals are met by this program run again in a process of its own (see
// main()).
#include "data/interruption.h"
#include "data/staged_file.h"
#include "tests/support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Where the staged file is, read from its descriptor.
QString stagedPath(const data::StagedFile &file)
{
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(file.pathThroughDescriptor()).constData(), target, sizeof target);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

QString fileErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const data::FileError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class tst_staged_file : public QObject {
    Q_OBJECT
private slots:
    void writtenWholeUnderItsName_data();
    void writtenWholeUnderItsName();
    void failingWriterLeavesEverythingAsItWas();
    void commitThatFailsPutsEverythingBack_data();
    void commitThatFailsPutsEverythingBack();
    void stagedFileIsTheOwnersOnly();
    void replacedFileKeepsItsMode_data();
    void replacedFileKeepsItsMode();
    void linkStandsForItsFile();
    void targets_data();
    void targets();
    void devicesAndPipesWrittenInto();
    void targetChangedMeanwhile_data();
    void targetChangedMeanwhile();
    void deadProcessesLeftoversRemovedLiveOnesKept();
    void fullDisk_data();
    void fullDisk();
    void interruption_data();
    void interruption();
};

void tst_staged_file::writtenWholeUnderItsName_data()
{
    QTest::addColumn<QByteArray>("before");  // empty: no file yet
    QTest::addColumn<int>("size");
    QTest::newRow("a new file") << QByteArray() << 10;
    QTest::newRow("over an existing file") << QByteArray("anterior") << 10;
    // Larger than the device's buffer: written out in several blocks.
    QTest::newRow("a large file") << QByteArray("anterior") << 300000;
}

void tst_staged_file::writtenWholeUnderItsName()
{
    QFETCH(QByteArray, before);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString target = dir.filePath("relatório.pdf");
    if (!before.isEmpty()) writeFile(target, before);
    QByteArray content;
    for (int i = 0; i < size; ++i) content += char('a' + i % 26);
    data::StagedFile file(target);
    QCOMPARE(file.device().write(content.left(size / 2)), qint64(size / 2));
    file.flush();
    QCOMPARE(contentOf(stagedPath(file)), content.left(size / 2));
    QCOMPARE(file.device().write(content.mid(size / 2)), qint64(size - size / 2));
    // Nothing under the name until the commit.
    QCOMPARE(contentOf(target), before.isEmpty() ? QByteArray("<ausente>") : before);
    file.commit();
    QCOMPARE(contentOf(target), content);
    QCOMPARE(entries(dir.path()), QStringList{"relatório.pdf"});
}

void tst_staged_file::failingWriterLeavesEverythingAsItWas()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a"), "anterior");
    {
        data::StagedFile existing(dir.filePath("a"));
        data::StagedFile added(dir.filePath("b"));
        existing.device().write("novo");
        added.device().write("novo");
        existing.flush();
        QCOMPARE(entries(dir.path()).size(), 5);  // "a", and a lock and a staged file each
    }
    QCOMPARE(contentOf(dir.filePath("a")), QByteArray("anterior"));
    QCOMPARE(entries(dir.path()), QStringList{"a"});
}

void tst_staged_file::commitThatFailsPutsEverythingBack_data()
{
    // Three files "a", "b" and "c"; `existing` names those that already
    // exist. The file `failing` cannot take its name: its staged file was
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

void tst_staged_file::commitThatFailsPutsEverythingBack()
{
    QFETCH(QString, existing);
    QFETCH(int, failing);
    QFETCH(bool, folder);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QStringList names{"a", "b", "c"};
    QMap<QString, QByteArray> before;
    for (const QString &n : names) {
        if (existing.contains(n)) writeFile(dir.filePath(n), "anterior " + n.toUtf8());
        before[n] = contentOf(dir.filePath(n));
    }
    std::vector<std::unique_ptr<data::StagedFile>> files;
    QList<data::StagedFile *> all;
    for (const QString &n : names) {
        files.push_back(std::make_unique<data::StagedFile>(dir.filePath(n)));
        files.back()->device().write("novo " + n.toUtf8());
        all << files.back().get();
    }
    if (folder) QVERIFY(QDir(dir.path()).mkpath(names[failing] + "/dentro"));
    else QVERIFY(QFile::remove(stagedPath(*files[size_t(failing)])));
    const QString text = fileErrorOf([&] { data::commitTogether(all); });
    QVERIFY2(text.contains(dir.filePath(names[failing])) && text.contains(message), qPrintable(text));
    QVERIFY2(text.contains("Nenhuma das saídas foi gravada"), qPrintable(text));
    files.clear();  // what a failed run does next
    for (const QString &n : names)
        if (!(folder && n == names[failing])) QCOMPARE(contentOf(dir.filePath(n)), before[n]);
    QStringList expected;
    for (const QString &n : names)
        if (existing.contains(n) || (folder && n == names[failing])) expected << n;
    QCOMPARE(entries(dir.path()), expected);
}

void tst_staged_file::stagedFileIsTheOwnersOnly()
{
    QTemporaryDir dir, temporary;
    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const mode_t mask = ::umask(0);  // the widest mask a user could have
    data::StagedFile beside(dir.filePath("a.csv"));
    data::StagedFile toStandardOutput(QByteArray("-"));
    ::umask(mask);
    qputenv("TMPDIR", savedTmpdir);
    QCOMPARE(QFileInfo(stagedPath(beside)).absolutePath(), dir.path());
    QCOMPARE(statOf(stagedPath(beside)).st_mode & 0777, mode_t(0600));
    // Standard output's copy, in the temporary folder without a name.
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(toStandardOutput.pathThroughDescriptor()).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(st.st_nlink, nlink_t(0));
    QVERIFY2(stagedPath(toStandardOutput).startsWith(temporary.path() + '/'), qPrintable(stagedPath(toStandardOutput)));
    QCOMPARE(entries(temporary.path()), QStringList());
}

void tst_staged_file::replacedFileKeepsItsMode_data()
{
    QTest::addColumn<int>("before");  // -1: no file yet
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("after");
    QTest::newRow("a private file") << 0600 << 022 << 0600;
    QTest::newRow("a file for the group") << 0640 << 077 << 0640;
    QTest::newRow("a file for everyone") << 0666 << 022 << 0666;
    QTest::newRow("an executable") << 0750 << 022 << 0750;
    QTest::newRow("a new file, usual mask") << -1 << 022 << 0644;
    QTest::newRow("a new file, private mask") << -1 << 077 << 0600;
}

void tst_staged_file::replacedFileKeepsItsMode()
{
    QFETCH(int, before);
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
    const mode_t previousMask = ::umask(mode_t(umask));
    data::StagedFile file(target);
    ::umask(previousMask);
    file.device().write("novo");
    file.commit();
    QCOMPARE(contentOf(target), QByteArray("novo"));
    const struct stat st = statOf(target);
    QCOMPARE(int(st.st_mode & 07777), after);
    if (before >= 0 && root) {
        QCOMPARE(st.st_uid, uid_t(4321));
        QCOMPARE(st.st_gid, gid_t(1234));
    } else {
        QCOMPARE(st.st_uid, ::geteuid());
    }
}

void tst_staged_file::linkStandsForItsFile()
{
    // A link to a file in another folder: that file is written, beside itself; the link stays.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("dados"));
    writeFile(dir.filePath("dados/a.pdf"), "anterior");
    QVERIFY(::chmod(QFile::encodeName(dir.filePath("dados/a.pdf")).constData(), 0640) == 0);
    QVERIFY(::symlink("dados/a.pdf", QFile::encodeName(dir.filePath("ligacao.pdf")).constData()) == 0);
    data::StagedFile file(dir.filePath("ligacao.pdf"));
    QCOMPARE(QFileInfo(stagedPath(file)).absolutePath(), dir.filePath("dados"));
    file.device().write("novo");
    file.commit();
    QVERIFY(S_ISLNK(statOf(dir.filePath("ligacao.pdf")).st_mode));
    QCOMPARE(contentOf(dir.filePath("dados/a.pdf")), QByteArray("novo"));
    QCOMPARE(statOf(dir.filePath("dados/a.pdf")).st_mode & 0777, mode_t(0640));
    QCOMPARE(entries(dir.filePath("dados")), QStringList{"a.pdf"});
}

void tst_staged_file::targets_data()
{
    // "@" stands for a fresh folder holding "a" (a file), "ro" (a read-only
    // file), "pasta" (a folder), "socket" and "bloco" (a block device, where
    // nodes can be made). `problem`: what targetProblem() says; `message`:
    // what staging says (empty: it stages).
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");
    const QString folder = "o caminho indica uma pasta, não um arquivo";
    QTest::newRow("a file") << "@/a" << "" << "";
    QTest::newRow("a new name") << "@/novo.pdf" << "" << "";
    QTest::newRow("a new name, relative") << "novo.pdf" << "" << "";
    QTest::newRow("standard output") << "-" << "" << "";
    QTest::newRow("the null device") << "/dev/null" << "" << "";
    QTest::newRow("a folder") << "@/pasta" << folder << "Não foi possível gravar o arquivo \"@/pasta\": " + folder;
    QTest::newRow("a folder with a slash") << "@/novo/" << folder << "Não foi possível gravar o arquivo \"@/novo/\": " + folder;
    QTest::newRow("a socket") << "@/socket" << "é um socket, não um arquivo comum" << "é um socket";
    QTest::newRow("a block device") << "@/bloco" << "é um dispositivo, não um arquivo comum" << "é um dispositivo";
    QTest::newRow("a read-only file") << "@/ro" << "o arquivo existente é somente leitura" << "somente leitura";
    QTest::newRow("a name too long") << "@/" + QString(300, u'x') << "o nome do arquivo é longo demais" << "longo demais";
    QTest::newRow("a folder that does not exist") << "@/falta/x.csv" << "" << "Não foi possível gravar o arquivo \"@/falta/x.csv\": a pasta @/falta não existe";
    QTest::newRow("a file as the folder") << "@/a/x.csv" << "" << "@/a não é uma pasta";
}

void tst_staged_file::targets()
{
    QFETCH(QString, target);
    QFETCH(QString, problem);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QByteArray at = QFile::encodeName(dir.path());
    writeFile(dir.filePath("a"), "anterior");
    writeFile(dir.filePath("ro"), "somente leitura");
    QVERIFY(QFile::setPermissions(dir.filePath("ro"), QFileDevice::ReadOwner));
    QVERIFY(QDir(dir.path()).mkdir("pasta"));
    QVERIFY(::mknod(at + "/socket", S_IFSOCK | 0600, 0) == 0);
    if (::mknod(at + "/bloco", S_IFBLK | 0600, makedev(7, 200)) != 0 && target.endsWith("bloco"))
        QSKIP("device nodes cannot be made here");
    target.replace(QRegularExpression("^@"), dir.path());
    message.replace("@", dir.path());
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());  // for the relative name
    const QByteArray bytes = QFile::encodeName(target);
    QCOMPARE(data::targetProblem(bytes), problem);
    const QString staging = fileErrorOf([&] { data::StagedFile file(bytes); });
    QDir::setCurrent(before);
    if (message.isEmpty()) QVERIFY2(staging.isEmpty(), qPrintable(staging));
    else QVERIFY2(staging.startsWith("Não foi possível gravar o arquivo") && staging.contains(message), qPrintable(staging));
    // Nothing left, whatever happened.
    QStringList left{"a", "pasta", "ro", "socket"};
    if (QFileInfo::exists(dir.filePath("bloco"))) left << "bloco";
    left.sort();
    QCOMPARE(entries(dir.path()), left);
}

void tst_staged_file::devicesAndPipesWrittenInto()
{
    QTemporaryDir dir;
    // The null device: written into, never replaced.
    {
        data::StagedFile null(QByteArray("/dev/null"));
        null.device().write("nada");
        null.commit();
        QVERIFY(S_ISCHR(statOf("/dev/null").st_mode));
    }
    // A named pipe with a reader gets what a file would, once committed.
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe"));
    QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    {
        data::StagedFile pipe(fifo);
        pipe.device().write("linha 1\n");
        pipe.flush();
        char buffer[64];
        QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(0));  // nothing yet
        pipe.device().write("linha 2\n");
        pipe.commit();
        QCOMPARE(QByteArray(buffer, int(::read(reader, buffer, sizeof buffer))), QByteArray("linha 1\nlinha 2\n"));
    }
    ::close(reader);
    QVERIFY(S_ISFIFO(statOf(dir.filePath("pipe")).st_mode));
    QCOMPARE(entries(dir.path()), QStringList{"pipe"});
}

void tst_staged_file::targetChangedMeanwhile_data()
{
    // What the target "a" was when it was staged, and what took its name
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

void tst_staged_file::targetChangedMeanwhile()
{
    QFETCH(bool, existed);
    QFETCH(QString, becomes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString target = dir.filePath("a");
    const QByteArray path = QFile::encodeName(target);
    writeFile(dir.filePath("outro"), "outro arquivo");
    if (existed) writeFile(target, "anterior");
    data::StagedFile a(target), b(dir.filePath("b"));
    a.device().write("novo a");
    b.device().write("novo b");
    QFile::remove(target);
    if (becomes == "fifo") QVERIFY(::mkfifo(path.constData(), 0600) == 0);
    if (becomes == "link") QVERIFY(::symlink("outro", path.constData()) == 0);
    if (becomes == "folder") QVERIFY(QDir(dir.path()).mkdir("a"));
    if (becomes == "device" && ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QSKIP("device nodes cannot be made here");
    const mode_t kind = statOf(target).st_mode & S_IFMT;
    const QString text = fileErrorOf([&] { data::commitTogether({&a, &b}); });
    QVERIFY2(text.contains(target) && text.contains(message), qPrintable(text));
    // Nothing replaced: neither the new entry nor the other target.
    QCOMPARE(statOf(target).st_mode & S_IFMT, kind);
    QCOMPARE(contentOf(dir.filePath("outro")), QByteArray("outro arquivo"));
    QVERIFY(!QFile::exists(dir.filePath("b")));
}

void tst_staged_file::deadProcessesLeftoversRemovedLiveOnesKept()
{
    QTemporaryDir dir;
    // What killed processes leave: a lock no longer held, a staged file and
    // the backup of a target being replaced (another name of its file); a
    // backup that is a target's only copy stays for the user.
    const QString dead = ".relacao-bens-00000000000000ab", other = ".relacao-bens-00000000000000cd";
    writeFile(dir.filePath("a"), "arquivo do usuário");
    writeFile(dir.filePath(other + ".anterior"), "única cópia");
    for (const QString &name : {dead + ".lock", dead + ".tmp", other + ".lock"}) writeFile(dir.filePath(name), "x");
    QVERIFY(::link(QFile::encodeName(dir.filePath("a")).constData(), QFile::encodeName(dir.filePath(dead + ".anterior")).constData()) == 0);
    writeFile(dir.filePath(".relacao-bens-de-outro-programa"), "sem trava");  // no lock: not ours to judge
    {
        // A live process in the same folder, with its file staged.
        data::StagedFile live(dir.filePath("b"));
        live.device().write("do vivo");
        live.flush();
        const QString staged = QFileInfo(stagedPath(live)).fileName();
        QStringList withLive{staged, staged.chopped(4) + ".lock", other + ".anterior", ".relacao-bens-de-outro-programa", "a"};
        withLive.sort();
        QCOMPARE(entries(dir.path()), withLive);
        {
            data::StagedFile later(dir.filePath("c"));
            for (const QString &name : withLive) QVERIFY2(entries(dir.path()).contains(name), qPrintable(name));
        }
        QCOMPARE(entries(dir.path()), withLive);
        QCOMPARE(contentOf(stagedPath(live)), QByteArray("do vivo"));
    }
    QCOMPARE(entries(dir.path()), QStringList({other + ".anterior", ".relacao-bens-de-outro-programa", "a"}));
    QCOMPARE(contentOf(dir.filePath("a")), QByteArray("arquivo do usuário"));
}

void tst_staged_file::fullDisk_data()
{
    // A full disk where the file is staged: beside its target, or in the
    // temporary folder for standard output.
    QTest::addColumn<bool>("standardOutput");
    QTest::addColumn<QString>("message");
    QTest::newRow("beside the target") << false << "Não foi possível gravar o arquivo \"@/saida.pdf\": falha na gravação; "
                                                   "verifique o espaço livre no disco";
    QTest::newRow("standard output") << true << "Não foi possível gravar o arquivo \"(saída padrão)\": falha na gravação; "
                                                "verifique o espaço livre no disco (a saída é preparada na pasta "
                                                "temporária @, variável TMPDIR)";
}

void tst_staged_file::fullDisk()
{
    QFETCH(bool, standardOutput);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString full = dir.filePath("cheia");
    QVERIFY(QDir().mkdir(full));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (standardOutput) env.insert("TMPDIR", full);
    const QString target = standardOutput ? QStringLiteral("-") : full + "/saida.pdf";
    const test_support::SmallDiskRun r = test_support::runOnSmallDisk(
        test_support::SmallDisk(full), QCoreApplication::applicationFilePath(), {"--gravar", target, "200000", full}, env);
    if (!r.available) QSKIP("no mount namespace of our own here");
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), message.replace("@", full));
    // What the full folder held afterwards: what filled it, nothing of ours.
    QCOMPARE(r.out, QByteArray(".cheio\n"));
}

void tst_staged_file::interruption_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void tst_staged_file::interruption()
{
    QFETCH(int, sig);
    QTemporaryDir dir;
    writeFile(dir.filePath("a"), "anterior");
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--esperar", dir.filePath("a"), dir.filePath("b")});
    QVERIFY(p.waitForStarted());
    QVERIFY(p.waitForReadyRead(60000));
    QCOMPARE(p.readAllStandardOutput(), QByteArray("preparado\n"));
    QCOMPARE(entries(dir.path()).size(), 5);  // "a", and a lock and a staged file each
    ::kill(pid_t(p.processId()), sig);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + sig);
    QVERIFY2(QString::fromUtf8(p.readAllStandardError()).contains("tst_staged_file: execução interrompida"), "no message");
    QCOMPARE(entries(dir.path()), QStringList{"a"});
    QCOMPARE(contentOf(dir.filePath("a")), QByteArray("anterior"));
}

namespace {

// What this program does when a test runs it again:
//   --gravar TARGET BYTES FOLDER: stages TARGET, writes BYTES, commits; a
//     failure's message on standard error (exit 1); then the names in FOLDER.
//   --esperar TARGET...: stages each TARGET and writes into it, says
//     "preparado" and waits for a signal.
int runAgain(const QStringList &args)
{
    if (args.value(0) == "--gravar") {
        int code = 0;
        try {
            data::StagedFile file(args[1]);
            file.device().write(QByteArray(args[2].toInt(), 'x'));
            file.commit();
        } catch (const data::FileError &e) {
            std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
            code = 1;
        }
        for (const QString &name : entries(args[3])) std::printf("%s\n", name.toUtf8().constData());
        return code;
    }
    data::interruption::install("tst_staged_file");
    std::vector<std::unique_ptr<data::StagedFile>> files;
    for (const QString &target : args.mid(1)) {
        files.push_back(std::make_unique<data::StagedFile>(target));
        files.back()->device().write("novo");
        files.back()->flush();
    }
    std::printf("preparado\n");
    std::fflush(stdout);
    for (;;) ::pause();
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i) a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    if (args.value(0) == "--gravar" || args.value(0) == "--esperar") return runAgain(args);
    QCoreApplication app(argc, argv);
    tst_staged_file test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_staged_file.moc"
