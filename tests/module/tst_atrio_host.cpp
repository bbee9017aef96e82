// atrio-host run as a separate program: its options, its exit codes, and the
// module's errors on its standard error, never with a password.

#include "embedded_db/database_writer.h"
#include "tests/support/host_run.h"
#include "tests/support/password_reader.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Serves both as the real password of the test user and as the text searched for in the output, so
// a leak in any of these runs is recognised.
const QString kPassword = QStringLiteral("Segredo_Host_1");

using Run = test_support::HostRun;
using test_support::runHost;

// An archive of one page with one line of text, as the preview saves it.
QByteArray onePageArchive()
{
    QByteArray bytes("RBARCHIV");
    // Append mode makes the stream continue after the eight signature bytes instead of writing
    // over them.
    QDataStream out(&bytes, QIODevice::Append);
    // The version fixes how strings and floating-point values are laid out, so the bytes do not
    // depend on the Qt release that runs the test.
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(1) << QString("Relação de Bens - Analítico") << 210.0 << 297.0 << quint32(0) << quint32(1)
        << quint32(1);
    // The stream stores no field names, so order and width are all a reader has to go by. The
    // casts fix the integer widths. With this stream version 1.0f is written in double precision,
    // taking eight bytes.
    out << quint8(0) << quint8(0) << false << quint32(0xff000000) << quint32(0) << 1.0f << QRectF(10, 10, 100, 5)
        << QString("Linha") << QString("Arial") << 8.0 << false << false << false << qint32(-1) << QString("ppLabel1");
    return bytes;
}

// A file named by bytes that need not be UTF-8 (QFile would spell the name
// through UTF-8).
bool writeByteNamed(const QByteArray &name, const QByteArray &content)
{
    // Readable by the owner alone, since some of these files hold the password.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // The close comes first in the condition so that the descriptor is released even after a short
    // write; a failed close also counts as failure.
    return ::close(fd) == 0 && written;
}

} // namespace

class tst_atrio_host : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the database built once in initTestCase and then used by the tests that need a
    // working connection.
    QString m_database;

private slots:
    void initTestCase()
    {
        m_database = m_dir.filePath("db");
        // The role password comes from the environment of the test run, so it must be set there
        // before these tests start.
        auto w = embedded_db::DatabaseWriter::create(m_database, qEnvironmentVariable("ATRIO_ROLE_PASSWORD"), 1000);
        // Companies 1 and 2 are the ones the later tests switch between. Those tests log in as
        // "teste" in lower case, so the user name must match whatever its case.
        w.addUser("TESTE", kPassword, {1, 2});
        w.commit();
    }

    void help()
    {
        const Run r = runHost({"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith("Uso: atrio-host"));
        QVERIFY(r.out.contains("ATRIO_PASSWORD"));
    }

    void badOptions_data()
    {
        // A row gives the arguments, the password handed to runHost beside them (empty for none)
        // and a piece of the expected message.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("passwordEnv");
        QTest::addColumn<QString>("error");
        const QString none;
        QTest::newRow("nothing") << QStringList{} << none << "informe a conexão";
        // A valid password is also supplied the accepted way, so the refusal can come only from
        // the one on the command line.
        QTest::newRow("password as a value") << QStringList{"--server", "x", "--password", kPassword} << kPassword
                                             << "não é aceita na linha de comando";
        QTest::newRow("senha= as a value") << QStringList{"--senha=" + kPassword} << none << "não é aceita";
        QTest::newRow("no password") << QStringList{"--server", "sqlite:/x", "--user", "demo"} << none
                                     << "senha não informada";
        QTest::newRow("file and options") << QStringList{"--conexao", "/tmp/c", "--server", "x"} << kPassword
                                          << "não ambos";
        QTest::newRow("unknown option") << QStringList{"--servidor", "x"} << kPassword << "opção desconhecida";
        QTest::newRow("value missing") << QStringList{"--server"} << kPassword << "precisa de um valor";
        QTest::newRow("company not a number") << QStringList{"--server", "x", "--empresa", "12a"} << kPassword
                                              << "--empresa";
        QTest::newRow("set-empresa not a number") << QStringList{"--server", "x", "--set-empresa", "x"} << kPassword
                                                  << "--set-empresa";
        // Connection data is a list of KEY=value lines, so a line break inside a value could
        // smuggle in a second PASSWORD line.
        QTest::newRow("line break in a value") << QStringList{"--server", "x\r\nPASSWORD=outra"} << kPassword
                                               << "quebras de linha";
        QTest::newRow("connection file missing") << QStringList{"--conexao", "/nao/existe.txt"} << none
                                                 << "arquivo de conexão";
        QTest::newRow("check with a value") << QStringList{"--server", "x", "--verificar-instalacao=sim"} << kPassword
                                            << "a opção --verificar-instalacao não aceita valor";
        QTest::newRow("check and connection only") << QStringList{"--server", "x", "--verificar-instalacao",
                                                                  "--somente-conexao"}
                                                   << kPassword
                                                   << "--verificar-instalacao e --somente-conexao não podem ser usados juntos";
        QTest::newRow("check without a connection") << QStringList{"--verificar-instalacao"} << kPassword
                                                    << "informe a conexão";
        QTest::newRow("modeless without the dialog") << QStringList{"--server", "x", "--modeless", "--somente-conexao"}
                                                     << kPassword << "não podem ser usados juntos";
        // The "-1" has to be taken as the option's value and refused as such, not read as another
        // option.
        QTest::newRow("close delay not a number") << QStringList{"--server", "x", "--fechar-apos", "-1"} << kPassword
                                                  << "--fechar-apos";
        // Common number parsers accept a plus sign or a leading blank, so these rows pin the
        // digits-only rule. The message repeats the value as typed, which is why the next row
        // expects two spaces before the 1.
        QTest::newRow("company with a plus sign") << QStringList{"--server", "x", "--empresa", "+1"} << kPassword
                                                  << "--empresa precisa do código da empresa, só algarismos: +1";
        QTest::newRow("company with a blank") << QStringList{"--server", "x", "--empresa", " 1"} << kPassword
                                              << "--empresa precisa do código da empresa, só algarismos:  1";
        // This is 2^64 - 1: all digits, so it passes the form check and must fail on its range.
        QTest::newRow("company beyond its range") << QStringList{"--server", "x", "--empresa", "18446744073709551615"}
                                                  << kPassword << "--empresa precisa do código da empresa";
        // SetEmpresa takes a double, and a floating-point parser would accept both "nan" and
        // "1.5"; the digits-only rule must stop them earlier.
        QTest::newRow("set-empresa nan") << QStringList{"--server", "x", "--set-empresa", "nan"} << kPassword
                                         << "--set-empresa precisa do código da empresa, só algarismos: nan";
        QTest::newRow("set-empresa with a fraction") << QStringList{"--server", "x", "--set-empresa", "1.5"} << kPassword
                                                     << "--set-empresa precisa do código da empresa";
        QTest::newRow("module missing") << QStringList{"--server", "x", "--biblioteca", "/nao/existe.so"} << kPassword
                                        << "não foi possível carregar o módulo /nao/existe.so: o arquivo não existe";
        // A name without a slash is searched for in the loader's folders, so its message differs
        // from that of a path that does not exist.
        QTest::newRow("module name not in the loader's folders")
            << QStringList{"--server", "x", "--biblioteca", "librelacaobens-inexistente.so.9"} << kPassword
            << "não foi possível carregar o módulo librelacaobens-inexistente.so.9: não foi encontrado nas pastas de "
               "bibliotecas do sistema";
        // An existing text file gets past the check for a missing file and fails at loading.
        QTest::newRow("module not a library") << QStringList{"--server", "x", "--biblioteca", "/etc/hostname"} << kPassword
                                              << "não foi possível carregar o módulo /etc/hostname: o arquivo não é uma "
                                                 "biblioteca que este sistema possa carregar";
    }
    void badOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, passwordEnv);
        QFETCH(QString, error);
        const Run r = runHost(args, passwordEnv);
        // Code 2 means the host refused its options or could not load the module; errors reported
        // by the module itself end with 1.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(QString::fromUtf8(r.err).contains(error), r.err.constData());
        // These are the system loader's own English phrases; the user must get the host's
        // Portuguese explanation instead.
        QVERIFY2(!r.err.contains("cannot open") && !r.err.contains("invalid ELF"), r.err.constData());
        QVERIFY(!r.err.contains(kPassword.toUtf8()) && !r.out.contains(kPassword.toUtf8()));
    }

    // The password passes through the host: no core dump of it may keep it.
    void nonDumpableWithAPassword()
    {
        uid_t owner = 0, runAs = 0;
        // First a control run with an ordinary program, which shows that the helper reports the
        // plain user when nothing is protected.
        QVERIFY(test_support::ownerWhileReadingPassword(
            "/bin/cat", {"@"}, &owner, &runAs));
        QCOMPARE(owner, runAs);  // an ordinary program's entries are its user's
        QVERIFY(test_support::ownerWhileReadingPassword(
            QStringLiteral(RB_HOST_PATH), {"--server", "sqlite:/nao/existe", "--user", "u", "--password-file", "@", "--somente-conexao"},
            &owner, &runAs));
        // Linux gives the /proc entries of a non-dumpable process to root, so owner 0 shows that
        // core dumps were already off while the password was being read.
        QCOMPARE(owner, uid_t(0));
    }

    void moduleErrorGoesToStandardError()
    {
        QTemporaryDir dir;
        const QString passwordFile = dir.filePath("senha");
        QFile f(passwordFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kPassword.toUtf8() + "\r\nsegunda linha\n");
        f.close();
        // The password is read properly and the run then stops at a database that cannot be found,
        // so the error comes from the module with a password in play.
        const Run r = runHost({"--server", "sqlite:/nao/existe", "--user", "demo", "--password-file", passwordFile});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("atrio-host: DBSyncXE: ORA-12154"), r.err.constData());
        QVERIFY(!r.err.contains(kPassword.toUtf8()) && !r.out.contains(kPassword.toUtf8()));
    }

    void wrongPasswordOnTheDatabase()
    {
        // The wrong password contains the real one, so a single search of the output would catch
        // either of them leaking.
        const Run r = runHost({"--server", "sqlite:" + m_database, "--user", "teste"}, "errada_" + kPassword);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("atrio-host: DBSyncXE: ORA-01017"), r.err.constData());
        QVERIFY(!r.err.contains(kPassword.toUtf8()) && !r.out.contains(kPassword.toUtf8()));
    }

    void connectionAndCompanySwitch()
    {
        // From options, and from a connection file in Windows-1252 with CR line ends.
        QTemporaryDir dir;
        QFile file(dir.filePath("conexao.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Lines end in a lone CR here, and DEFAULT COMPANY=2 makes the later switch to company 1 a
        // real change.
        file.write("SERVER NAME=sqlite:" + QFile::encodeName(m_database) + "\rUSER NAME=teste\rPASSWORD=" +
                   kPassword.toLatin1() + "\rDEFAULT COMPANY=2\r");
        file.close();
        // Both runs finish before the loop body starts. The first goes from company 1 to 2 with
        // options, the second from 2 to 1 with the password taken from the file alone.
        for (const Run &r : {runHost({"--server", "sqlite:" + m_database, "--user", "teste", "--empresa", "1",
                                      "--set-empresa", "2", "--somente-conexao"}, kPassword),
                             runHost({"--conexao", file.fileName(), "--set-empresa", "1", "--somente-conexao"})}) {
            QVERIFY2(r.exitCode == 0, r.err.constData());
            // A zero exit code is not enough: an error line of the host would carry this prefix.
            QVERIFY2(!r.err.contains("atrio-host:"), r.err.constData());
            QVERIFY(!r.err.contains(kPassword.toUtf8()) && !r.out.contains(kPassword.toUtf8()));
        }
    }

    // The whole run of a host: the dialog opens, is closed (by the host's
    // --fechar-apos, standing in for the user), and the module is released.
    void dialogOpensAndCloses_data()
    {
        QTest::addColumn<QStringList>("mode");
        QTest::newRow("modal") << QStringList{};
        QTest::newRow("modeless") << QStringList{"--modeless"};
    }
    void dialogOpensAndCloses()
    {
        QFETCH(QStringList, mode);
        // Without --fechar-apos the dialog would wait for a user and the run would not end.
        const Run r = runHost(QStringList{"--server", "sqlite:" + m_database, "--user", "teste", "--empresa", "1",
                                          "--fechar-apos", "1500"} + mode, kPassword);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY2(!r.err.contains("atrio-host:"), r.err.constData());
    }

    void archiveOpensWithoutAConnection_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("a report archive") << true << 0;
        QTest::newRow("not an archive") << false << 1;
    }
    void archiveOpensWithoutAConnection()
    {
        QFETCH(bool, valid);
        QFETCH(int, exitCode);
        // The two rows use different names, so neither can pass on a file left by the other.
        const QString path = m_dir.filePath(valid ? "lista.raf" : "outro.raf");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The invalid file starts with a PDF signature where the archive has RBARCHIV.
            f.write(valid ? onePageArchive() : QByteArray("%PDF-1.4\n"));
        }
        // No server, user or password is given, so opening an archive must not depend on a
        // connection.
        const Run r = runHost({"--arquivo", path, "--fechar-apos", "800"});
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        if (valid) QVERIFY2(!r.err.contains("atrio-host:"), r.err.constData());
        else QVERIFY2(r.err.contains("VisualizaArquivo: O arquivo") && r.err.contains("não é um arquivo de relatório válido"),
                      r.err.constData());
    }

    // File names in another encoding than UTF-8 (a Latin-1 "ã" or "ç" byte),
    // as a shell hands them over: each file option finds its file by the
    // bytes typed; a missing or bad file is told under its own name.
    void fileNamesNotInUtf8_data()
    {
        QTest::addColumn<QStringList>("args");  // "\0ooo" escapes stand for bytes
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        const QString dir = m_dir.path();
        const QString db = "sqlite:" + m_database;
        // The escape reaches printf as \0343, and octal 343 is 0xE3, "ã" in Latin-1. At most three
        // octal digits follow the 0, so the "o" stays a letter. Likewise \0347 gives 0xE7, "ç".
        QTest::newRow("--conexao") << QStringList{"--conexao", dir + "/conex\\0343o", "--somente-conexao"} << 0 << "";
        QTest::newRow("--password-file") << QStringList{"--server", db, "--user", "teste", "--password-file",
                                                        dir + "/senha\\0347", "--somente-conexao"}
                                         << 0 << "";
        QTest::newRow("--arquivo") << QStringList{"--arquivo", dir + "/rela\\0347\\0343o.raf", "--fechar-apos", "800"}
                                   << 0 << "";
        // The lone byte 0xE7 is not valid UTF-8, so the message shows U+FFFD in its place. The
        // host finds this file missing itself and ends with 2; the bad archive below is the
        // module's error and ends with 1.
        QTest::newRow("missing") << QStringList{"--server", db, "--user", "teste", "--password-file",
                                                dir + "/nenhum\\0347", "--somente-conexao"}
                                 << 2 << QString("senha %1/nenhum\uFFFD: o arquivo não existe").arg(dir);
        QTest::newRow("not an archive") << QStringList{"--arquivo", dir + "/outra\\0347.raf", "--fechar-apos", "800"}
                                        << 1 << QString("O arquivo \"%1/outra\uFFFD.raf\" não é").arg(dir);
    }
    void fileNamesNotInUtf8()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        const QByteArray dir = QFile::encodeName(m_dir.path());
        // A hex escape in C++ runs on through all following hex digits; "o" is not one, so \xe3
        // ends where it should.
        QVERIFY(writeByteNamed(dir + "/conex\xe3o", "SERVER NAME=sqlite:" + QFile::encodeName(m_database) +
                                                         "\r\nUSER NAME=teste\r\nPASSWORD=" + kPassword.toUtf8() + "\r\n"));
        QVERIFY(writeByteNamed(dir + "/senha\xe7", kPassword.toUtf8() + "\n"));
        QVERIFY(writeByteNamed(dir + "/rela\xe7\xe3o.raf", onePageArchive()));
        QVERIFY(writeByteNamed(dir + "/outra\xe7.raf", "%PDF-1.4\n"));
        // each argument through printf %b, which turns the escapes into bytes
        const QString shell = QStringLiteral(
            "host=$0; n=$#; while [ $n -gt 0 ]; do a=$(printf %b \"$1\"); shift; set -- \"$@\" \"$a\"; n=$((n-1)); done; "
            "exec \"$host\" \"$@\"");
        // QProcess would encode the arguments as UTF-8 and could not pass a lone 0xE7 byte, hence
        // the shell. The path after the script becomes its $0.
        const Run r = test_support::runProgram("/bin/sh", QStringList{"-c", shell, RB_HOST_PATH} + args);
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        if (error.isEmpty()) QVERIFY2(!r.err.contains("atrio-host:"), r.err.constData());
        else QVERIFY2(QString::fromUtf8(r.err).contains(error), r.err.constData());
        // A descriptor path is no use to the user; messages must name the file that was asked for.
        QVERIFY2(!r.err.contains("/proc/self/fd"), r.err.constData());
    }

    void failingRoleStatementEndsTheRun()
    {
        // The user and password are right, so the login succeeds and the failure comes from the
        // later step that activates the role.
        const Run r = runHost({"--server", "sqlite:" + m_database, "--user", "teste", "--set-empresa", "1",
                               "--somente-conexao"}, kPassword, "SENHAERRADA0000000000000000001");
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("atrio-host: DBSyncXE: Não foi possível ativar a função ATRIO_USER") && r.err.contains("(ORA-"), r.err.constData());
        // Searching for the start of the role password also catches a message that shows it cut
        // short.
        QVERIFY(!r.err.contains("SENHAERRADA"));
    }
};

// The test process opens no window of its own; the dialogs belong to the host it starts.
QTEST_GUILESS_MAIN(tst_atrio_host)
#include "tst_atrio_host.moc"
