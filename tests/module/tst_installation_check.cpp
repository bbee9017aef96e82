// atrio-host --verificar-instalacao on the embedded engine, run as a separate
// program: every step printed in order with its mark, what to do where one
// fails, the steps that need it reported as not run, the exit code, and no
// password anywhere.

#include "embedded_db/database_writer.h"
#include "reports/asset_list/asset_list_statements.h"
#include "data/query.h"
#include "session/installation_check.h"
#include "tests/support/host_run.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shared by the three users of writeDatabase, and the text that must not appear in the program's
// output.
const QString kPassword = QStringLiteral("Senha_Verifica_7");

// These constants are the expected output lines, word for word. "%1" is filled in by arg() in
// steps_data, while names such as %DB% are replaced later by place() in steps(); arg() leaves them
// alone because it looks only for numbered markers.
const QString kPlugin = QStringLiteral("✓ Plugin do driver QSQLITE: instalado");
// The dash marks a step that does not apply. It counts neither as a failure nor as a reason to
// skip: the steps after it run and the exit code can still be 0.
const QString kClient =
    QStringLiteral("– Biblioteca do cliente Oracle e libaio: não se aplica: o driver QSQLITE não usa o cliente Oracle");
const QString kService = QStringLiteral("✓ Nome de serviço: banco embutido na pasta %DB%");
const QString kLogon = QStringLiteral("✓ Logon do usuário %1: sessão aberta");
const QString kRole = QStringLiteral("✓ Função ATRIO_USER: ativada");
const QString kNls = QStringLiteral("✓ Parâmetros de idioma (ATRIO.SET_NLS_PARAMETERS): executado");
const QString kCompany = QStringLiteral("✓ Empresa da sessão (ATRIO.PKG_ATRIO.SET_EMPRESA): empresa %1");
const QString kAllPassed = QStringLiteral("Verificação concluída: todos os passos passaram.");
// Steps that were not run are left out of the count: a wrong password gives one ✗ and a ○ for
// every later step, and the total is still 1.
const QString kOneFailed = QStringLiteral("Verificação concluída: 1 passo falhou.");

// The later steps, not run because `failedStep` failed.
QStringList skippedFrom(const QString &failedStep, const QStringList &titles)
{
    QStringList lines;
    // Both values go into a single arg() call, which replaces them in one pass, so a percent sign
    // inside a title would not be taken for a marker. With the title "Função ATRIO_USER" and the
    // failed step "Logon do usuário TESTE" the line reads: ○ Função ATRIO_USER: não executado: o
    // passo "Logon do usuário TESTE" falhou.
    for (const QString &t : titles)
        lines << QStringLiteral("○ %1: não executado: o passo \"%2\" falhou").arg(t, failedStep);
    return lines;
}

// The steps of the statements the reports run, in order, by title.
QStringList statementSteps()
{
    QStringList titles;
    // The titles are taken from the statement list itself, so a statement added to the report is
    // expected here without an edit to this test.
    for (const session::ShippedStatement &st : asset_list::shippedStatements())
        titles << QStringLiteral("Instrução: %1").arg(st.title);
    return titles;
}

// Each statement's step passed, but `failed`, whose lines are given.
QStringList statementLines(const QString &failed = {}, const QStringList &failure = {})
{
    QStringList lines;
    for (const QString &t : statementSteps()) {
        // `failure` takes the place of the ✓ line and may be several lines, such as the ✗ line and
        // its advice. `failed` must match a title of statementSteps() exactly; otherwise `failure`
        // is dropped and every statement is expected to pass. The null default matches no title,
        // which gives the all-pass list.
        if (t == failed) lines << failure;
        else lines << QStringLiteral("✓ %1: aceita pelo servidor").arg(t);
    }
    return lines;
}

// Titles of the steps that depend on an open session, in the order they are printed. Rows that
// fail earlier put more titles in front; the row that fails at the role drops the first with
// mid(1).
QStringList afterLogon()
{
    return QStringList{QStringLiteral("Função ATRIO_USER"), QStringLiteral("Parâmetros de idioma (ATRIO.SET_NLS_PARAMETERS)"),
                       QStringLiteral("Empresa da sessão (ATRIO.PKG_ATRIO.SET_EMPRESA)"),
                       QStringLiteral("Bens visíveis ao usuário")}
        + statementSteps();
}

// A users database of companies 1 to 3 with 3, 2 and 1 assets, then `fault`
// (SQLite's own statements) run on it.
void writeDatabase(const QString &path, const QStringList &fault = {})
{
    auto w = embedded_db::DatabaseWriter::create(path, qEnvironmentVariable("ATRIO_ROLE_PASSWORD"), 1000);
    // The lists decide the expected asset counts: TESTE sees companies 1 and 2 (3 + 2 = 5 assets),
    // GAMA only company 3 (1 asset), and NENHUMA none.
    w.addUser("TESTE", kPassword, {1, 2});
    w.addUser("GAMA", kPassword, {3});
    w.addUser("NENHUMA", kPassword, {});
    // Runs on across the companies instead of starting again, which keeps ids and codes unique:
    // company 1 gets ids 1 to 3 with codes 100 to 102, company 2 ids 4 and 5 with 103 and 104,
    // company 3 id 6 with code 105.
    int id = 0;
    for (const auto &[company, assets] : {std::pair{1, 3}, std::pair{2, 2}, std::pair{3, 1}}) {
        w.exec("INSERT INTO ATRIO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (?, ?)",
               {company, QStringLiteral("Empresa %1").arg(company)});
        for (int i = 0; i < assets; ++i, ++id)
            w.exec("INSERT INTO ATRIO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA) VALUES (?, ?, ?, ?)",
                   {id + 1, 100 + id, QStringLiteral("Bem %1").arg(id + 1), company});
    }
    // Runs after the inserts, so a fault changes a filled database, and before the commit, so it
    // is saved with the rest.
    for (const QString &sql : fault) w.exec(sql.toUtf8().constData(), {});
    w.commit();
}

} // namespace

// The steps slot runs the host program once per row and locale and compares what it prints;
// statementTheServerRefuses calls runInstallationCheck in this process, because it needs
// statements of its own instead of the shipped ones. Both use the databases made in initTestCase.
class tst_installation_check : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_database;

private slots:
    void initTestCase()
    {
        m_database = m_dir.filePath("db");
        writeDatabase(m_database);
        // Both faulty databases differ from the sound one only in MARCA_BEM, so logon, role,
        // company and asset count still pass on them and the failure shows up at a statement.
        writeDatabase(m_dir.filePath("sem-tabela"), {QStringLiteral("DROP TABLE ATRIO_FIS.MARCA_BEM")});
        writeDatabase(m_dir.filePath("coluna-renomeada"),
                      {QStringLiteral("ALTER TABLE ATRIO_FIS.MARCA_BEM RENAME COLUMN DESCRICAO TO DESCRICAO_MARCA")});
        // A folder that exists but holds no database, to tell that case apart from a folder that
        // does not exist.
        QVERIFY(QDir().mkpath(m_dir.filePath("vazia")));
    }

    void steps_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("rolePassword");  // null: the installation's
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        // %DB% and %VAZIA% stand for the folders; a line ending in "..." is a beginning
        QTest::addColumn<QStringList>("lines");
        const QString db = QStringLiteral("sqlite:%DB%");
        // Left null, which selects the role password of the installation and makes steps() skip
        // its search for a role password in the output.
        const QString installed;

        // The user is typed in lower case and reported in upper case. The count is 5 although the
        // session's company is 2, which has only 2 assets: the step counts the companies the user
        // may see, not the current one.
        QTest::newRow("all pass, assets of companies 1 and 2")
            << db << "teste" << kPassword << installed << QStringList{} << 0
            << QStringList{kPlugin, kClient, kService, kLogon.arg("TESTE"), kRole, kNls, kCompany.arg(2),
                           QStringLiteral("✓ Bens visíveis ao usuário: 5 bens")}
                   + statementLines() + QStringList{kAllPassed};
        // GAMA is allowed only company 3, yet setting company 2 is expected to pass: that step
        // shows that the call ran, not that the user has access to the company.
        QTest::newRow("all pass, one asset")
            << db << "gama" << kPassword << installed << QStringList{} << 0
            << QStringList{kPlugin, kClient, kService, kLogon.arg("GAMA"), kRole, kNls, kCompany.arg(2),
                           QStringLiteral("✓ Bens visíveis ao usuário: 1 bem")}
                   + statementLines() + QStringList{kAllPassed};
        // A user who sees no assets is not a failed installation: the step passes with an
        // explanation and the exit code stays 0.
        QTest::newRow("all pass, no company allowed")
            << db << "nenhuma" << kPassword << installed << QStringList{} << 0
            << QStringList{kPlugin, kClient, kService, kLogon.arg("NENHUMA"), kRole, kNls, kCompany.arg(2),
                           QStringLiteral("✓ Bens visíveis ao usuário: nenhum bem nas empresas permitidas ao usuário "
                                          "(ATRIO.PERMISSAO_EMPRESA)")}
                   + statementLines() + QStringList{kAllPassed};
        // The eight lines printed before the statements when a database in `folder` under the
        // temporary directory opens as TESTE. The faulty databases share them and differ only from
        // the statements on.
        const auto session = [](const QString &folder) {
            return QStringList{kPlugin, kClient, QStringLiteral("✓ Nome de serviço: banco embutido na pasta %DIR%/") + folder,
                               kLogon.arg("TESTE"), kRole, kNls, kCompany.arg(2),
                               QStringLiteral("✓ Bens visíveis ao usuário: 5 bens")};
        };
        // Has to equal the title of a shipped statement with its prefix, since statementLines()
        // finds the failing step by comparing this text.
        const QString analytic = QStringLiteral("Instrução: relação analítica");
        // One refused statement does not stop the others: they are still expected to be accepted,
        // unlike the steps after a failed logon. The advice names the missing table and the GRANT
        // that would give access to it.
        QTest::newRow("a table missing")
            << "sqlite:%DIR%/sem-tabela" << "teste" << kPassword << installed << QStringList{} << 1
            << session("sem-tabela")
                   + statementLines(analytic,
                                    {"✗ " + analytic + QStringLiteral(": ORA-00942: a tabela ou view não existe..."),
                                     QStringLiteral("  O que fazer: Confira se ATRIO_FIS.MARCA_BEM existe no banco de "
                                                    "dados; um administrador do banco de dados concede a leitura com: "
                                                    "GRANT SELECT ON ATRIO_FIS.MARCA_BEM TO ATRIO_USER;")})
                   + QStringList{kOneFailed};
        // Here the table exists and only a column is unknown, so no GRANT would help. The advice
        // therefore blames the module's statement and sends the user to support, where the missing
        // table sends them to the database administrator.
        QTest::newRow("a column renamed")
            << "sqlite:%DIR%/coluna-renomeada" << "teste" << kPassword << installed << QStringList{} << 1
            << session("coluna-renomeada")
                   + statementLines(analytic,
                                    {"✗ " + analytic + QStringLiteral(": ORA-00904: \"M\".\"DESCRICAO\": identificador inválido"),
                                     QStringLiteral("  O que fazer: O servidor recusa a instrução \"relação analítica\" "
                                                    "do módulo: é um defeito do módulo, não da instalação. Informe o "
                                                    "suporte, com esta mensagem e a versão do servidor.")})
                   + QStringList{kOneFailed};
        // The wrong password contains the right one, so the search for kPassword in steps() also
        // catches a program that prints the password it was given.
        QTest::newRow("wrong password")
            << db << "teste" << "errada_" + kPassword << installed << QStringList{} << 1
            << QStringList{kPlugin, kClient, kService,
                           QStringLiteral("✗ Logon do usuário TESTE: ORA-01017: nome do usuário/senha inválido; "
                                          "logon negado"),
                           QStringLiteral("  O que fazer: Confira o usuário TESTE e a sua senha.")}
                   + skippedFrom(QStringLiteral("Logon do usuário TESTE"), afterLogon()) + QStringList{kOneFailed};
        // The logon has passed here, so only the steps after the role are skipped. The expected
        // line stops at "..." because the path of the settings file that follows is not compared.
        QTest::newRow("wrong role password")
            << db << "teste" << kPassword << "SENHAERRADA0000000000000000001" << QStringList{} << 1
            << QStringList{kPlugin, kClient, kService, kLogon.arg("TESTE"),
                           QStringLiteral("✗ Função ATRIO_USER: Não foi possível ativar a função ATRIO_USER: a senha "
                                          "da função configurada nesta instalação não é a do banco de dados. "
                                          "Corrija-a na variável ATRIO_ROLE_PASSWORD ou no arquivo ...")}
                   + skippedFrom(QStringLiteral("Função ATRIO_USER"), afterLogon().mid(1)) + QStringList{kOneFailed};
        // A failure at the service name also skips the logon, which afterLogon() does not include.
        const QStringList afterService = QStringList{QStringLiteral("Logon do usuário TESTE")} + afterLogon();
        const QString whatToDo = QStringLiteral("  O que fazer: Informe no nome do servidor sqlite: seguido da pasta de "
                                                "um banco embutido, como a que o atrio-demo-db cria.");
        // The plugin step passes because the plugin file is found through QT_PLUGIN_PATH; loading
        // it is what fails, at the next step. Everything from the service name on is then skipped,
        // so the host in the server name is never contacted. FAKE_PLUGIN_DIR is a string macro
        // from the build, joined to the text before it.
        QTest::newRow("Oracle client library missing")
            << "dbhost:1521/ATRIO" << "teste" << kPassword << installed
            << QStringList{"QT_PLUGIN_PATH=" FAKE_PLUGIN_DIR, "ATRIO_SQL_DRIVER=QOCI"} << 1
            << QStringList{QStringLiteral("✓ Plugin do driver QOCI: instalado"),
                           QStringLiteral("✗ Biblioteca do cliente Oracle e libaio: o plugin do driver QOCI não pôde "
                                          "ser carregado"),
                           QStringLiteral("  O que fazer: O driver de banco de dados QOCI está instalado, mas não pôde "
                                          "ser carregado: falta a biblioteca do cliente Oracle (libclntsh, do Instant "
                                          "Client) ou a libaio. Verifique: a pasta do Instant Client em um arquivo de "
                                          "/etc/ld.so.conf.d/, seguido de \"ldconfig\" (ou essa pasta em "
                                          "LD_LIBRARY_PATH); o pacote libaio1 (libaio1t64 nas versões mais novas do "
                                          "Debian e do Ubuntu). Erro do carregador: libfake_clntsh.so...")}
                   + skippedFrom(QStringLiteral("Biblioteca do cliente Oracle e libaio"),
                                 QStringList{QStringLiteral("Nome de serviço"), QStringLiteral("Logon do usuário TESTE")}
                                     + afterLogon())
                   + QStringList{kOneFailed};
        // A mistake of this machine on the ODBC path is told as such, not
        // as something for the DBA.
        QTest::newRow("ODBC driver not registered")
            << "dbhost:1521/ATRIO" << "teste" << kPassword << installed
            << QStringList{"ATRIO_SQL_DRIVER=QODBC", "ATRIO_ODBC_DRIVER=Nao Registrado"} << 1
            << QStringList{QStringLiteral("✓ Plugin do driver QODBC: instalado"),
                           QStringLiteral("✓ Biblioteca do cliente Oracle e libaio: ..."),
                           QStringLiteral("✓ Nome de serviço: dbhost:1521/ATRIO é um texto Easy Connect; não usa "
                                          "tnsnames.ora"),
                           QStringLiteral("✗ Logon do usuário TESTE: O driver ODBC \"Nao Registrado\" (variável "
                                          "ATRIO_ODBC_DRIVER) não está registrado nesta máquina ou não pôde ser "
                                          "carregado: ..."),
                           QStringLiteral("  O que fazer: Corrija nesta máquina: registre o driver ODBC do Oracle no "
                                          "odbcinst.ini (o odbc_update_ini.sh do Instant Client ODBC o faz) e defina "
                                          "ATRIO_ODBC_DRIVER, no ambiente do programa, com o nome com que ele foi "
                                          "registrado (odbcinst -q -d lista os registrados).")}
                   + skippedFrom(QStringLiteral("Logon do usuário TESTE"), afterLogon()) + QStringList{kOneFailed};
        // The suffix is added to the path that replaces %DB%, which names a folder next to the
        // database that no one creates. The expected line goes through the same replacement as the
        // server name, so both hold the same path.
        QTest::newRow("missing database folder")
            << "sqlite:%DB%-nao-existe" << "teste" << kPassword << installed << QStringList{} << 1
            << QStringList{kPlugin, kClient,
                           QStringLiteral("✗ Nome de serviço: banco embutido: a pasta %DB%-nao-existe não existe"),
                           whatToDo}
                   + skippedFrom(QStringLiteral("Nome de serviço"), afterService) + QStringList{kOneFailed};
        // Unlike the row above, the folder is there, so the message names the missing main.db. The
        // advice is the same for both.
        QTest::newRow("folder without a database")
            << "sqlite:%VAZIA%" << "teste" << kPassword << installed << QStringList{} << 1
            << QStringList{kPlugin, kClient,
                           QStringLiteral("✗ Nome de serviço: banco embutido: a pasta %VAZIA% não contém um banco de "
                                          "dados (falta o arquivo main.db)"),
                           whatToDo}
                   + skippedFrom(QStringLiteral("Nome de serviço"), afterService) + QStringList{kOneFailed};
    }
    void steps()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, rolePassword);
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        // Takes its text by value because replace() changes the string in place; the rows keep
        // their markers for the second locale.
        const auto place = [&](QString text) {
            return text.replace("%DB%", m_database)
                .replace("%VAZIA%", m_dir.filePath("vazia"))
                .replace("%DIR%", m_dir.path());
        };
        // The expected lines are the same for both locales: the messages stay in Portuguese, with
        // their accents intact, when the system's language is not Portuguese. LC_ALL is set as
        // well because it overrides LANG and the other LC_ variables.
        for (const QString locale : {"pt_BR.UTF-8", "C.UTF-8"}) {
            // Company 2 is passed for every row, which is why the expected lines use
            // kCompany.arg(2). The password goes to runHost separately from the program's
            // arguments.
            const test_support::HostRun r = test_support::runHost(
                {"--verificar-instalacao", "--server", place(server), "--user", user, "--empresa", "2"}, password,
                rolePassword, environment + QStringList{"LANG=" + locale, "LC_ALL=" + locale});
            const QString out = QString::fromUtf8(r.out);
            QVERIFY2(r.exitCode == exitCode, qPrintable(locale + ": " + out + QString::fromUtf8(r.err)));
            // Failed steps are reported on standard output too, so the error stream must stay
            // empty even when the exit code is 1.
            QVERIFY2(r.err.isEmpty(), r.err.constData());
            const QStringList got = out.split(u'\n', Qt::SkipEmptyParts);
            // Has to come before the loop: a failed QCOMPARE leaves the slot, so got[i] cannot run
            // past the end when the program prints fewer lines than expected.
            QCOMPARE(got.size(), lines.size());
            for (int i = 0; i < lines.size(); ++i) {
                const QString want = place(lines[i]);
                // chopped(3) removes the dots and the rest must be the beginning of the printed
                // line. Thus "✓ Biblioteca do cliente Oracle e libaio: ..." accepts any result
                // text, but still requires the mark and the title.
                if (want.endsWith("..."))
                    QVERIFY2(got[i].startsWith(want.chopped(3)), qPrintable(locale + ": " + got[i]));
                else
                    QCOMPARE(got[i], want);
            }
            QVERIFY(!out.contains(kPassword));
            // The guard is needed because contains() finds an empty string in any text, so rows
            // without a role password of their own would fail.
            if (!rolePassword.isEmpty()) QVERIFY(!out.contains(rolePassword));
        }
    }

    // A statement the server would refuse (a name over Oracle's 30 bytes) is
    // a failed step that names the statement as a fault of the module; the
    // steps after it still run, and the check ends with one count.
    void statementTheServerRefuses()
    {
        // The alias has 26 letters, an underscore and 4 digits: 31 bytes, one more than the limit.
        const QString tooLong = QStringLiteral("SELECT 1 ABCDEFGHIJKLMNOPQRSTUVWXYZ_1234 FROM DUAL");
        // Each entry pairs a title with a function that puts its SQL in the query. The first
        // function refers to tooLong by reference, which holds because the list is used only
        // within this slot.
        const std::vector<session::ShippedStatement> statements = {
            {QStringLiteral("longa"), [&](data::Query &q) { q.setSqlText(tooLong); }},
            {QStringLiteral("curta"), [](data::Query &q) { q.setSqlText(QStringLiteral("SELECT 1 X FROM DUAL")); }},
        };
        QList<session::CheckStep> steps;
        const int failures = session::runInstallationCheck(
            {QStringLiteral("sqlite:") + m_database, QStringLiteral("teste"), kPassword, QStringLiteral("1")}, statements,
            [&](const session::CheckStep &s) { steps << s; });
        // A count of exactly 1 also shows that the steps before the statements passed; a failed
        // logon would give 1 as well, but then the checks of the last two steps below would not
        // hold.
        QCOMPARE(failures, 1);
        QVERIFY(steps.size() >= 2);
        // Statements come last and in the order given, so the refused one is second from the end.
        // The size check above keeps this index from going negative.
        const session::CheckStep &longa = steps[steps.size() - 2];
        QCOMPARE(longa.title, QStringLiteral("Instrução: longa"));
        QCOMPARE(longa.status, session::CheckStatus::Failed);
        QVERIFY2(longa.result.startsWith(QStringLiteral("ORA-00972")), qPrintable(longa.result));
        QVERIFY2(longa.whatToDo.contains(QStringLiteral("defeito do módulo")), qPrintable(longa.whatToDo));
        QCOMPARE(steps.last().title, QStringLiteral("Instrução: curta"));
        // Passed, not skipped: a refused statement does not hold back the next one, as a failed
        // logon or role would.
        QCOMPARE(steps.last().status, session::CheckStatus::Passed);
    }
};

// Creates a QCoreApplication without a window system, under which the in-process check of
// statementTheServerRefuses runs.
QTEST_GUILESS_MAIN(tst_installation_check)
#include "tst_installation_check.moc"
