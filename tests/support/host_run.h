#pragma once
// atrio-host run as a separate program, waited for, with its exit code and
// both outputs (tests/module).

#include <QProcess>
#include <QStringList>

namespace test_support {

struct HostRun {
    int exitCode = -1;
    QByteArray out, err;
};

// `passwordEnv` and `rolePassword` set ATRIO_PASSWORD and ATRIO_ROLE_PASSWORD
// when not null (ATRIO_PASSWORD is otherwise removed); `environment` sets
// more variables (NAME=VALUE). A run that does not end normally within a minute
// gives exit code -1. `program` stands in for the host where the host is
// started through another program (a shell that hands it bytes QProcess
// cannot spell).
inline HostRun runProgram(const QString &program, const QStringList &args, const QString &passwordEnv = QString(),
                          const QString &rolePassword = QString(), const QStringList &environment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ATRIO_PASSWORD");
    if (!passwordEnv.isNull()) env.insert("ATRIO_PASSWORD", passwordEnv);
    if (!rolePassword.isNull()) env.insert("ATRIO_ROLE_PASSWORD", rolePassword);
    for (const QString &variable : environment) env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

inline HostRun runHost(const QStringList &args, const QString &passwordEnv = QString(),
                       const QString &rolePassword = QString(), const QStringList &environment = {})
{
    return runProgram(QStringLiteral(RB_HOST_PATH), args, passwordEnv, rolePassword, environment);
}

} // namespace test_support
