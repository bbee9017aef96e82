/*
 * Takes an installation through its steps and reports each outcome, first on this machine, then in
 * a database session opened for the purpose. A step is a lambda that gives an Outcome; StepRunner
 * decides whether it runs, counts failures and passes the result to the caller's callback. Order
 * matters, because later steps rely on what earlier ones found or set up, and a failure normally
 * causes the rest to be skipped. In the session steps database errors become failures with advice,
 * and a refused report statement has its tables probed one by one to find the missing grant.
 */
#include "installation_check.h"

#include "session_setup.h"
#include "data/connection.h"
#include "data/db_error.h"
#include "data/engine.h"
#include "data/oracle_errors.h"
#include "data/query.h"
#include "data/sql_lexer.h"

#include <QCoreApplication>

namespace session {

namespace {

// What a step's lambda hands to StepRunner, which adds the title to make a CheckStep. The
// three-value initialisers below leave stopsLater true, so a failure that the later steps can live
// with must clear it.
struct Outcome {
    CheckStatus status = CheckStatus::Passed;
    QString result;
    QString whatToDo;
    bool stopsLater = true;  // when failed: the later steps need this one
};

Outcome passed(const QString &result)
{
    return {CheckStatus::Passed, result, {}};
}

Outcome failed(const QString &result, const QString &whatToDo)
{
    return {CheckStatus::Failed, result, whatToDo};
}

// The user name as advice and the logon step's title show it: " consulta " becomes CONSULTA, and a
// blank name becomes a placeholder, so that the GRANT text still reads as a statement to fill in.
QString grantee(const QString &user)
{
    return user.trimmed().isEmpty() ? QStringLiteral("<usuário>") : user.trimmed().toUpper();
}

QString driverMissingWhatToDo(const QString &driver)
{
    if (driver == u"QOCI")
        return QStringLiteral("Construa e instale o plugin com tools/build-qoci-plugin --instant-client PASTA "
                              "--install (veja o README), ou use o driver QODBC (ATRIO_SQL_DRIVER=QODBC).");
    if (driver == u"QODBC") return QStringLiteral("Instale o pacote libqt6sql6-odbc.");
    if (driver == u"QSQLITE") return QStringLiteral("Instale o pacote libqt6sql6-sqlite.");
    return QStringLiteral("Instale o plugin do driver %1 do Qt.").arg(driver);
}

// What to do about a refused logon, by the server's code.
QString logonWhatToDo(const QString &message, const QString &user)
{
    const QString code = data::oracleErrorCode(message);
    const QString u = grantee(user);
    // Tested before the codes: this message is recognised by the variable it mentions, whatever
    // code, if any, it carries.
    if (message.contains(QStringLiteral("ATRIO_ODBC_DRIVER")))
        return QStringLiteral("Corrija nesta máquina: registre o driver ODBC do Oracle no odbcinst.ini (o "
                              "odbc_update_ini.sh do Instant Client ODBC o faz) e defina ATRIO_ODBC_DRIVER, no ambiente "
                              "do programa, com o nome com que ele foi registrado (odbcinst -q -d lista os registrados).");
    if (code == u"ORA-01017") return QStringLiteral("Confira o usuário %1 e a sua senha.").arg(u);
    if (code == u"ORA-28000")
        return QStringLiteral("A conta está bloqueada: um administrador do banco de dados deve executar "
                              "ALTER USER %1 ACCOUNT UNLOCK;").arg(u);
    if (code == u"ORA-28001")
        return QStringLiteral("A senha expirou: um administrador do banco de dados deve definir outra com "
                              "ALTER USER %1 IDENTIFIED BY \"<nova senha>\";").arg(u);
    if (code == u"ORA-01045")
        return QStringLiteral("Um administrador do banco de dados deve executar: GRANT CREATE SESSION TO %1;").arg(u);
    // Oracle Net errors: the connection failed before the server judged the user name and
    // password, so advice about the account would not help.
    for (const char *c : {"ORA-12154", "ORA-12170", "ORA-12505", "ORA-12514", "ORA-12541", "ORA-12543", "ORA-12545"})
        if (code == QLatin1String(c))
            return QStringLiteral("O servidor não foi alcançado: confira o nome de serviço (tnsnames.ora ou Easy "
                                  "Connect), se o banco de dados e o seu listener estão no ar e se a rede chega a ele "
                                  "(porta 1521, por padrão).");
    return QStringLiteral("Leve a mensagem acima ao administrador do banco de dados.");
}

// The grant goes to the role, not to the user, so it helps only a session in which ATRIO_USER is
// enabled. The single arg call fills both %1 places.
QString executeGrant(const QString &routine)
{
    return QStringLiteral("Confira se %1 existe no banco de dados; um administrador do banco de dados concede o seu "
                          "uso com: GRANT EXECUTE ON %1 TO ATRIO_USER;").arg(routine);
}

// Runs `body` as a step of the check; a database error is its failure.
template <class Body>
Outcome attempt(Body body, const std::function<QString(const QString &)> &whatToDo)
{
    // `whatToDo` is called only on failure, with the server's message, so the advice can depend on
    // it. Any exception other than DbError passes through StepRunner unreported and ends the
    // check.
    try {
        return body();
    } catch (const data::DbError &e) {
        return failed(e.message(), whatToDo(e.message()));
    }
}

// Runs the steps in order and tells each; a failed step that the later ones
// need makes them not run.
class StepRunner {
public:
    explicit StepRunner(const std::function<void(const CheckStep &)> &report) : m_report(report) {}

    // `run` is called before this returns, so step lambdas may capture locals by reference. Once
    // m_stoppedBy is set nothing more runs, so it keeps naming the first blocking step, and
    // skipped steps are not counted: a missing driver plugin gives one failure and every later
    // step Skipped.
    void operator()(const QString &title, const std::function<Outcome()> &run)
    {
        Outcome o;
        if (!m_stoppedBy.isEmpty())
            o = {CheckStatus::Skipped, QStringLiteral("não executado: o passo \"%1\" falhou").arg(m_stoppedBy), {}};
        else o = run();
        if (o.status == CheckStatus::Failed) {
            ++m_failures;
            if (o.stopsLater) m_stoppedBy = title;
        }
        m_report(CheckStep{title, o.status, o.result, o.whatToDo});
    }
    int failures() const { return m_failures; }

private:
    // A reference, not a copy: the callback must outlive the runner.
    const std::function<void(const CheckStep &)> &m_report;
    int m_failures = 0;
    QString m_stoppedBy;  // the failed step the later ones need
};

// What this machine must have: the driver's plugin, the client libraries it
// loads, the service name.
void checkThisMachine(StepRunner &step, const data::EngineChoice &choice)
{
    const data::Engine &engine = *choice.engine;
    const QString driver = engine.driverName();
    // Shared by the next two steps: the first fills it, the second reads it. The second never sees
    // the unfilled value, since it is skipped when the plugin is not installed.
    data::DriverCheck driverCheck;
    step(QStringLiteral("Plugin do driver %1").arg(driver), [&] {
        driverCheck = data::checkDriver(engine);
        if (!driverCheck.installed)
            return failed(QStringLiteral("não está instalado (procurado nas pastas sqldrivers de %1)")
                              .arg(QCoreApplication::libraryPaths().join(QStringLiteral(", "))),
                          driverMissingWhatToDo(driver));
        return passed(QStringLiteral("instalado"));
    });
    step(QStringLiteral("Biblioteca do cliente Oracle e libaio"), [&] {
        if (!driverCheck.loads)
            return failed(QStringLiteral("o plugin do driver %1 não pôde ser carregado").arg(driver), driverCheck.message);
        const QStringList libraries = engine.clientLibraries();
        // An engine that lists no client libraries has nothing to verify here; NotApplicable
        // neither counts as a failure nor stops the steps that follow.
        if (libraries.isEmpty())
            return Outcome{CheckStatus::NotApplicable,
                           QStringLiteral("não se aplica: o driver %1 não usa o cliente Oracle").arg(driver), {}};
        return passed(QStringLiteral("carregadas: %1").arg(libraries.join(QStringLiteral(", "))));
    });
    step(QStringLiteral("Nome de serviço"), [&] {
        if (choice.target.trimmed().isEmpty())
            return failed(QStringLiteral("o nome do servidor (SERVER NAME) não foi informado"),
                          QStringLiteral("Informe o nome de serviço do banco de dados na conexão."));
        const data::TargetCheck target = engine.checkTarget(choice.target.trimmed());
        if (target.found) return passed(target.text);
        Outcome o = failed(target.text, target.whatToDo);
        // A target that is not found need not rule out a logon: with stopsLogon false the failure
        // is counted, but the logon is still tried. A blank name, above, always stops it.
        o.stopsLater = target.stopsLogon;
        return o;
    });
}

// The tables of `sql` that the session cannot read, each tried on its own:
// Oracle's ORA-00942 names none of them.
QStringList unreadableTables(data::Connection &connection, const QString &sql)
{
    QStringList unreadable;
    for (const QString &table : tablesRead(sql)) {
        try {
            data::Query q(&connection);
            // The condition keeps every row out, yet the server must still resolve the table and
            // check the right to read it. Selecting a constant avoids having to know a column.
            q.setSqlText(QStringLiteral("SELECT 1 \"X\" FROM %1 WHERE 1 = 0").arg(table));
            q.open();
        } catch (const data::DbError &) {
            // Any database error marks the table, whatever its code, and the loop goes on, so the
            // list holds all the refused tables in the order of the statement.
            unreadable << table;
        }
    }
    return unreadable;
}

// Expects at least one table. ATRIO_FIS.BEM alone reads "ATRIO_FIS.BEM existe"; two tables read
// "existem" and both names, followed by one GRANT for each.
QString selectGrants(const QStringList &tables)
{
    QStringList grants;
    for (const QString &t : tables) grants << QStringLiteral("GRANT SELECT ON %1 TO ATRIO_USER;").arg(t);
    return QStringLiteral("Confira se %1 no banco de dados; um administrador do banco de dados concede a leitura com: %2")
        .arg(tables.size() == 1 ? QStringLiteral("%1 existe").arg(tables.first())
                                : QStringLiteral("existem %1").arg(tables.join(QStringLiteral(", "))),
             grants.join(u' '));
}

// What to do when the server refused a statement of the module: a grant the
// DBA gives when an object cannot be read or run, else a fault of ours.
Outcome statementRefused(data::Connection &connection, const ShippedStatement &st, const QString &sql,
                         const QString &message)
{
    const QString code = data::oracleErrorCode(message);
    Outcome o = failed(message, {});
    // The report statements do not depend on one another, so a refusal must not keep the next ones
    // from being tried.
    o.stopsLater = false;
    // Only these codes may mean a missing object or right; for others no table is probed. The
    // probe's findings are used first, because they name the exact tables to grant, which the
    // message may not.
    const QStringList unreadable =
        code == u"ORA-00942" || code == u"ORA-01031" || code == u"ORA-00904" ? unreadableTables(connection, sql)
                                                                             : QStringList();
    if (!unreadable.isEmpty()) {
        // Both values go in through one arg call, so a "%2" inside the server's message is not
        // taken for a placeholder.
        o.result = QStringLiteral("%1; sem acesso a %2").arg(message, unreadable.join(QStringLiteral(", ")));
        o.whatToDo = selectGrants(unreadable);
    } else if (code == u"ORA-00904" && message.contains(QStringLiteral("PERMISSAO_EMPRESA"))) {
        // Oracle reports a function the session cannot see as an invalid identifier, ORA-00904, so
        // the name in the message tells which routine needs the grant.
        o.whatToDo = executeGrant(QStringLiteral("ATRIO.PERMISSAO_EMPRESA"));
    } else if (code == u"ORA-00904" && message.contains(QStringLiteral("PKG_ATRIO"))) {
        o.whatToDo = executeGrant(QStringLiteral("ATRIO.PKG_ATRIO"));
    } else if (code == u"ORA-00942" || code == u"ORA-01031") {
        o.whatToDo = QStringLiteral("Um objeto que a instrução \"%1\" usa não existe ou não pode ser lido pela função "
                                    "ATRIO_USER: leve a mensagem acima ao administrador do banco de dados.")
                         .arg(st.title);
    } else {
        o.whatToDo = QStringLiteral("O servidor recusa a instrução \"%1\" do módulo: é um defeito do módulo, não da "
                                    "instalação. Informe o suporte, com esta mensagem e a versão do servidor.")
                         .arg(st.title);
    }
    return o;
}

// Runs `st` so that the server parses it and checks its objects and grants,
// giving no row: wrapped in a query that keeps none.
Outcome tryStatement(data::Connection &connection, const ShippedStatement &st)
{
    data::Query q(&connection);
    QString sql;
    try {
        // Must come first: it gives the query its text and parameters. The text is saved before
        // wrapping, so that a refusal is examined on the statement alone.
        st.prepare(q);
        sql = q.sqlText();
        // The line break before the closing bracket keeps a trailing "--" comment in the statement
        // from swallowing it.
        q.setSqlText(QStringLiteral("SELECT * FROM (\n%1\n) WHERE 1 = 0").arg(sql));  // keeps the bound values
        q.open();
        return passed(QStringLiteral("aceita pelo servidor"));
    } catch (const data::DbError &e) {
        // `sql` is still empty when prepare itself threw; the text the query holds at that point
        // is used instead.
        return statementRefused(connection, st, sql.isEmpty() ? q.sqlText() : sql, e.message());
    }
}

// What the database must give the user: the logon, the role, the session's
// settings and company, the assets it may read, the statements of the reports.
void checkSession(StepRunner &step, const ConnectionText &values, const std::vector<ShippedStatement> &statements)
{
    // One connection serves all the steps below: the role, the language settings and the company
    // belong to the session, and the statements at the end are judged with them in place.
    data::Connection connection;
    connection.setDatabase(values.serverName.trimmed());
    connection.setUserName(values.userName);
    connection.setPassword(values.password);
    step(QStringLiteral("Logon do usuário %1").arg(grantee(values.userName)), [&] {
        return attempt(
            [&] {
                connection.open();
                return passed(QStringLiteral("sessão aberta"));
            },
            [&](const QString &message) { return logonWhatToDo(message, values.userName); });
    });
    step(QStringLiteral("Função ATRIO_USER"), [&] {
        // The role's error already says what to fix.
        return attempt(
            [&] {
                enableRole(connection);
                return passed(QStringLiteral("ativada"));
            },
            [](const QString &) { return QString(); });
    });
    step(QStringLiteral("Parâmetros de idioma (ATRIO.SET_NLS_PARAMETERS)"), [&] {
        return attempt(
            [&] {
                setLanguageSettings(connection);
                return passed(QStringLiteral("executado"));
            },
            [](const QString &) { return executeGrant(QStringLiteral("ATRIO.SET_NLS_PARAMETERS")); });
    });
    // Text that is not a number gives 0, and the step then tries to set company 0 instead of
    // failing here.
    const double company = companyCode(values.defaultCompany);
    step(QStringLiteral("Empresa da sessão (ATRIO.PKG_ATRIO.SET_EMPRESA)"), [&] {
        return attempt(
            [&] {
                setCompany(connection, company);
                return passed(QStringLiteral("empresa %1").arg(company));
            },
            [](const QString &) { return executeGrant(QStringLiteral("ATRIO.PKG_ATRIO")); });
    });
    step(QStringLiteral("Bens visíveis ao usuário"), [&] {
        return attempt(
            [&] {
                data::Query q(&connection);
                q.setSqlText(QStringLiteral("SELECT COUNT(*) \"QUANTIDADE\" FROM ATRIO_FIS.BEM B\n"
                                            " WHERE ATRIO.PERMISSAO_EMPRESA(B.CODIGO_EMPRESA) = 1"));
                q.open();
                const qint64 count = q.fieldByName(QStringLiteral("QUANTIDADE"))->asInteger();
                // Zero still passes: the query ran, so the table and the function are both usable,
                // and the text tells the reader why lists would be empty.
                if (count == 0)
                    return passed(QStringLiteral("nenhum bem nas empresas permitidas ao usuário "
                                                 "(ATRIO.PERMISSAO_EMPRESA)"));
                return passed(count == 1 ? QStringLiteral("1 bem") : QStringLiteral("%1 bens").arg(count));
            },
            [](const QString &) {
                // The query needs both rights and the message is not examined to tell which is
                // missing, so both grants are written out.
                return QStringLiteral("Um administrador do banco de dados concede a leitura com: GRANT SELECT ON "
                                      "ATRIO_FIS.BEM TO ATRIO_USER; GRANT EXECUTE ON ATRIO.PERMISSAO_EMPRESA TO "
                                      "ATRIO_USER;");
            });
    });
    for (const ShippedStatement &st : statements)
        step(QStringLiteral("Instrução: %1").arg(st.title), [&] { return tryStatement(connection, st); });
}

} // namespace

int runInstallationCheck(const ConnectionText &values, const std::vector<ShippedStatement> &statements,
                         const std::function<void(const CheckStep &)> &report)
{
    StepRunner step(report);
    // The engine choice is a temporary that lasts until checkThisMachine returns, so nothing may
    // keep a reference to it. The server name is trimmed as in checkSession, so both halves test
    // the same target.
    checkThisMachine(step, data::createEngine(values.serverName.trimmed()));
    checkSession(step, values, statements);
    return step.failures();
}

QStringList tablesRead(const QString &sql)
{
    // ATRIO itself is left out, so a call such as ATRIO.PERMISSAO_EMPRESA is not taken for a
    // table.
    static const QStringList schemas = {QStringLiteral("ATRIO_FIS"), QStringLiteral("ATRIO_GER"),
                                        QStringLiteral("ATRIO_MAT")};
    QVector<data::Token> code;
    for (const data::Token &t : data::tokenize(sql))
        if (t.isCode()) code << t;
    QStringList tables;
    // Slides over three tokens: schema, dot, name. In ATRIO_FIS.BEM.ID_BEM, index 0 gives
    // ATRIO_FIS.BEM, and at index 2 BEM is not a listed schema, so the column adds nothing. Fewer
    // than three tokens give an empty list.
    for (qsizetype i = 0; i + 2 < code.size(); ++i) {
        if (code[i].kind != data::TokenKind::Identifier || !schemas.contains(code[i].text.toUpper())) continue;
        if (!code[i + 1].isOp(u".") || code[i + 2].kind != data::TokenKind::Identifier) continue;
        // A column named through its table (ATRIO_FIS.BEM.ID_BEM) reads that table too.
        const QString table = code[i].text.toUpper() + u'.' + code[i + 2].text.toUpper();
        if (!tables.contains(table)) tables << table;
    }
    return tables;
}

} // namespace session
