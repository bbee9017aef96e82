#pragma once
// Test helpers of the embedded engine's tests: a small database in a temporary
// folder and connections to it through the data-access layer, with the
// session set-up the connection module runs (role, language settings, company).

#include "data/connection.h"
#include "data/db_error.h"
#include "data/query.h"
#include "embedded_db/database_writer.h"
#include "tests/support/error_of.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace embedded_test {

// Fixture databases hash their passwords with few iterations to keep logons quick.
constexpr int kIterations = 1000;

inline QString rolePassword()
{
    return qEnvironmentVariable("ATRIO_ROLE_PASSWORD");
}

// A database at <dir>/db with the user TESTE/senha (companies 1 and 2), the
// user OUTRO/outra (company 3) and the companies 1, 2 and 3.
inline QString createDatabase(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("db"));
    auto w = embedded_db::DatabaseWriter::create(path, rolePassword(), kIterations);
    w.addUser(QStringLiteral("TESTE"), QStringLiteral("senha"), {1, 2});
    w.addUser(QStringLiteral("OUTRO"), QStringLiteral("outra"), {3});
    w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES "
                          "(1, 'Alfa Ltda'), (2, 'Beta S/A'), (3, 'Gama ME')"));
    w.commit();
    return path;
}

// A connection to `path`; `setUp` runs the session set-up of the connection module.
inline std::unique_ptr<data::Connection> openConnection(const QString &path, const QString &user = QStringLiteral("TESTE"),
                                                 const QString &password = QStringLiteral("senha"), bool setUp = true,
                                                 double company = 0)
{
    auto c = std::make_unique<data::Connection>();
    c->setDatabase(QStringLiteral("sqlite:") + path);
    c->setUserName(user);
    c->setPassword(password);
    c->setMappingRules(true);
    if (setUp) {
        c->afterConnect = [company](data::Connection &conn) {
            data::Query q(&conn);
            q.setSqlText(QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY ") + rolePassword());
            q.execSql();
            q.setSqlText(QStringLiteral("BEGIN ATRIO.SET_NLS_PARAMETERS; END;"));
            q.execSql();
            q.setSqlText(QStringLiteral("BEGIN ATRIO.PKG_ATRIO.SET_EMPRESA(:empresa); END;"));
            q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
            q.execSql();
        };
    }
    c->open();
    return c;
}

// The first column of the first row of `sql`.
inline QVariant scalar(data::Connection &c, const QString &sql, const QVariantMap &params = {})
{
    data::Query q(&c);
    q.setSqlText(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.paramByName(it.key()).setValue(it.value());
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0)->value();
}

inline void exec(data::Connection &c, const QString &sql, const QVariantMap &params = {})
{
    data::Query q(&c);
    q.setSqlText(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.paramByName(it.key()).setValue(it.value());
    q.execSql();
}

using test_support::errorOf;

} // namespace embedded_test
