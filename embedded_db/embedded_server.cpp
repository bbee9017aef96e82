#include "embedded_server.h"

#include "data/db_error.h"
#include "oracle_functions.h"
#include "result_typing.h"
#include "schema.h"
#include "server_session.h"
#include "statement_rewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>

#include <QSet>

#include <sqlite3.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace embedded_db {

namespace {

// One thread: the server serves the sessions of the thread that opened them
// (a Qt SQL connection belongs to the thread that made it, and the module
// runs in the application's), so its tables below take no lock.
QHash<sqlite3 *, ServerSession *> g_sessions;  // not owning: the connection owns its session

// A file of a session's database as it was opened: SQLite keeps reading an
// open file after it was removed, made unreadable or replaced, so each
// statement first checks that the path still names that file.
struct DatabaseFile {
    QString schema;  // empty: main.db
    QByteArray path;
    dev_t dev = 0;
    ino_t ino = 0;
};
QHash<sqlite3 *, QList<DatabaseFile>> g_files;
// Sessions the server ended (endAllSessions) and that are not closed yet.
QHash<sqlite3 *, QString> g_ended;  // a session ended, and what its next statement meets

// Statements are rewritten and typed once per text: the data layer asks again
// at every execution and for every column.
constexpr int kCacheLimit = 512;
QHash<QString, QString> g_rewritten;
QHash<QString, std::vector<SqlType>> g_columnTypes;

// The rewrite of SET ROLE ... IDENTIFIED BY, which carries a password: no
// cache keeps it or its text.
bool carriesPassword(const QString &rewritten)
{
    return rewritten.startsWith(u"SELECT ORA_SET_ROLE(");
}

qint64 offsetFromEnvironment()
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable("ATRIO_EMBEDDED_CLOCK_OFFSET").trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// Until a program sets the offset, the environment gives it, read at every
// use so that a test can move the clock of a module it has already loaded.
bool g_clockOffsetSet = false;
qint64 g_clockOffset = 0;

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

void exec(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw data::DbError(oracleErrorText(msg));
    }
}

DatabaseFile databaseFile(const QString &schema, const QString &path);
[[noreturn]] void failOnFile(sqlite3 *db, const DatabaseFile &f);

void attach(sqlite3 *db, const QString &file, const QString &schema)
{
    if (attachSchemaFile(db, file, schema) != SQLITE_OK) failOnFile(db, databaseFile(schema, file));
}

QString fileName(const DatabaseFile &f);

// Why a file of the database cannot be opened, in Portuguese, before SQLite
// tries (which would take an empty or missing file for a new database); empty
// when it looks usable. An empty file is a database without tables, right
// only for a schema that has none.
QString fileProblem(const QByteArray &path, bool holdsTables)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QStringLiteral("o arquivo não existe")
                                                   : QStringLiteral("erro %1 do sistema ao procurar o arquivo").arg(errno);
    if (S_ISDIR(st.st_mode)) return QStringLiteral("o caminho indica uma pasta, não um arquivo");
    if (!S_ISREG(st.st_mode)) return QStringLiteral("não é um arquivo comum");
    if (::access(path.constData(), R_OK) != 0) return QStringLiteral("sem permissão para ler o arquivo");
    if (st.st_size == 0 && holdsTables) return QStringLiteral("o arquivo está vazio");
    return QString();
}

// A failure of SQLite on one file of the database, told by its code.
[[noreturn]] void failOnFile(sqlite3 *db, const DatabaseFile &f)
{
    const QString where = QStringLiteral("%1 (%2)").arg(fileName(f), QFile::decodeName(f.path));
    const int code = sqlite3_errcode(db);
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        throw data::DbError(QStringLiteral("ORA-01122: %1 não é um banco de dados válido (SQLITE_NOTADB)").arg(where));
    case SQLITE_CORRUPT:
        throw data::DbError(QStringLiteral("ORA-01578: %1 está corrompido (SQLITE_CORRUPT)").arg(where));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw data::DbError(QStringLiteral("ORA-00054: o recurso está ocupado: %1 está bloqueado por outro processo; "
                                           "tente de novo quando ele terminar (SQLITE_BUSY)")
                                .arg(where));
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        throw data::DbError(QStringLiteral("ORA-01157: não foi possível abrir %1 (SQLITE_CANTOPEN)").arg(where));
    case SQLITE_IOERR:
        throw data::DbError(QStringLiteral("ORA-01115: erro de leitura em %1 (SQLITE_IOERR)").arg(where));
    case SQLITE_NOMEM:
    case SQLITE_FULL:
        throw data::DbError(QStringLiteral("ORA-01653: não há espaço livre ao abrir %1 (SQLITE_FULL)").arg(where));
    default:
        throw data::DbError(QStringLiteral("ORA-01157: não foi possível abrir %1 (código %2 do SQLite)").arg(where).arg(code));
    }
}

// Reads a file's schema, so that a file that is no database, or is locked,
// is told by its name when the session opens rather than at a later statement.
void readSchemaOf(sqlite3 *db, const DatabaseFile &f)
{
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1.sqlite_master")
                               .arg(f.schema.isEmpty() ? QStringLiteral("main") : f.schema)
                               .toUtf8();
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) failOnFile(db, f);
}

DatabaseFile databaseFile(const QString &schema, const QString &path)
{
    DatabaseFile f{schema, QFile::encodeName(path)};
    struct stat st {};
    if (::stat(f.path.constData(), &st) == 0) {
        f.dev = st.st_dev;
        f.ino = st.st_ino;
    }
    return f;
}

QString fileName(const DatabaseFile &f)
{
    return f.schema.isEmpty() ? QStringLiteral("o arquivo principal do banco de dados")
                              : QStringLiteral("o arquivo do esquema %1").arg(f.schema);
}

std::vector<SqlType> staticColumnTypes(const QString &oracleSql)
{
    const auto it = g_columnTypes.constFind(oracleSql);
    if (it != g_columnTypes.constEnd()) return it.value();
    std::vector<SqlType> types;
    try {
        ParsedStatement st;
        parseStatement(oracleSql, st);
        for (const ResultColumn &c : typeStatement(st)) types.push_back(c.type);
    } catch (const data::DbError &) {
        types.clear();
    }
    try {
        if (carriesPassword(rewrite(oracleSql))) return types;
    } catch (const data::DbError &) {
    }
    if (g_columnTypes.size() >= kCacheLimit) g_columnTypes.clear();
    g_columnTypes.insert(oracleSql, types);
    return types;
}

} // namespace

QString databaseFolderProblem(const QString &path)
{
    if (path.isEmpty()) return QStringLiteral("a pasta do banco de dados não foi informada");
    const QFileInfo folder(path);
    if (!folder.exists()) return QStringLiteral("a pasta %1 não existe").arg(path);
    if (!folder.isDir()) return QStringLiteral("%1 não é uma pasta").arg(path);
    if (!QFileInfo::exists(QDir(path).filePath(QStringLiteral("main.db"))))
        return QStringLiteral("a pasta %1 não contém um banco de dados (falta o arquivo main.db)").arg(path);
    return {};
}

void openSession(QSqlDatabase &db, const QString &path, const QString &user, const QString &password)
{
    const QDir dir(path);
    const QString mainFile = dir.filePath(QStringLiteral("main.db"));
    if (!databaseFolderProblem(path).isEmpty())
        throw data::DbError(
            QStringLiteral("ORA-12154: TNS:não foi possível resolver o identificador de conexão especificado (%1)").arg(path));
    QList<DatabaseFile> files{databaseFile(QString(), mainFile)};
    for (const QString &schema : schemaNames()) files << databaseFile(schema, dir.filePath(schema + QStringLiteral(".db")));
    for (const DatabaseFile &f : files)
        if (const QString problem = fileProblem(f.path, f.schema.isEmpty() || !schemaDdl(f.schema).isEmpty());
            !problem.isEmpty())
            throw data::DbError(QStringLiteral("ORA-01157: não foi possível abrir %1 (%2): %3")
                                    .arg(fileName(f), QFile::decodeName(f.path), problem));

    db.setDatabaseName(mainFile);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw data::DbError(QStringLiteral("ORA-01157: não foi possível abrir %1 (%2)").arg(fileName(files[0]), mainFile));
    sqlite3 *h = handleOf(db);
    auto closeOnError = qScopeGuard([&] { db.close(); });
    if (!h) throw data::DbError(QStringLiteral("O driver QSQLITE não deu acesso ao banco embutido"));
    // A double-quoted name is always an identifier, as in Oracle, never a string.
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // LIKE tells letter case apart, as in Oracle.
    exec(h, QStringLiteral("PRAGMA case_sensitive_like = ON"));
    // The main file is read before the schemas are attached: a lock or damage
    // there would otherwise be told as a fault of the first schema's file.
    readSchemaOf(h, files[0]);
    for (const DatabaseFile &f : files.mid(1)) {
        attach(h, QFile::decodeName(f.path), f.schema);
        readSchemaOf(h, f);
    }
    auto *session = new ServerSession(h, logon(h, user, password));
    registerOracleFunctions(h, session);
    session->installAuthorizer();
    g_sessions.insert(h, session);
    g_files.insert(h, files);
    closeOnError.dismiss();
}

void checkDatabaseFiles(QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    if (!h) return;
    if (g_ended.contains(h)) throw data::DbError(g_ended.value(h));
    QList<DatabaseFile> files = g_files.value(h);
    for (DatabaseFile &f : files) {
        struct stat st {};
        const bool found = ::stat(f.path.constData(), &st) == 0;
        if (!found && (errno == ENOENT || errno == ENOTDIR)) {
            throw data::DbError(
                QStringLiteral("ORA-01116: %1 não existe mais: foi removido ou movido durante a sessão (%2)")
                    .arg(fileName(f), QFile::decodeName(f.path)));
        }
        if (!found || ::access(f.path.constData(), R_OK) != 0)
            throw data::DbError(QStringLiteral("ORA-01116: sem permissão para ler %1 (%2)")
                                    .arg(fileName(f), QFile::decodeName(f.path)));
        if (st.st_dev == f.dev && st.st_ino == f.ino) continue;
        // Replaced by another file (a copy put back): that one is the database now.
        const QString replaced = QStringLiteral("ORA-01116: %1 foi substituído durante a sessão e não pôde ser aberto de novo (%2)")
                                     .arg(fileName(f), QFile::decodeName(f.path));
        if (f.schema.isEmpty()) throw data::DbError(replaced + QStringLiteral("; conecte-se novamente"));
        try {
            ServerSession *session = g_sessions.value(h);
            if (!session) throw data::DbError(replaced);
            const auto asServer = session->internal();
            exec(h, QStringLiteral("DETACH DATABASE %1").arg(f.schema));
            attach(h, QFile::decodeName(f.path), f.schema);
        } catch (const data::DbError &e) {
            throw data::DbError(replaced + QStringLiteral(": ") + e.message());
        }
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        if (g_files.contains(h)) g_files[h] = files;
    }
}

void closeSession(QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    if (!h) return;
    g_files.remove(h);
    g_ended.remove(h);
    if (ServerSession *s = g_sessions.take(h)) s->release();
}

void endAllSessions(const QString &message)
{
    for (auto it = g_sessions.cbegin(); it != g_sessions.cend(); ++it) g_ended.insert(it.key(), message);
}

QString rewrite(const QString &oracleSql)
{
    const auto it = g_rewritten.constFind(oracleSql);
    if (it != g_rewritten.constEnd()) return it.value();
    const QString text = rewriteStatement(oracleSql);
    if (carriesPassword(text)) return text;
    if (g_rewritten.size() >= kCacheLimit) g_rewritten.clear();
    g_rewritten.insert(oracleSql, text);
    return text;
}

QStringList cachedStatementTexts()
{
    return g_rewritten.keys() + g_rewritten.values() + g_columnTypes.keys();
}

QString oracleErrorText(const QString &sqliteMessage)
{
    const QString m = sqliteMessage.trimmed();
    if (m.startsWith(u"ORA-") || m.startsWith(u"PLS-")) return m;
    struct Rule {
        const char *pattern;
        const char *message;  // %1: the first capture
    };
    static const Rule rules[] = {
        {"^access to (.+) is prohibited$", "ORA-01031: privilégios insuficientes (%1)"},
        {"^not authorized$", "ORA-01031: privilégios insuficientes"},
        {"^no such table: (.+)$", "ORA-00942: a tabela ou view não existe (%1)"},
        {"^no such column: (.+)$", "ORA-00904: %1: identificador inválido"},
        {"^no such function: (.+)$", "ORA-00904: \"%1\": identificador inválido"},
        {"^wrong number of arguments to function (.+)\\(\\)$", "ORA-00909: número inválido de argumentos (%1)"},
        {"^ambiguous column name: (.+)$", "ORA-00918: coluna definida de maneira ambígua (%1)"},
        {"^near \"(.*)\": syntax error$", "ORA-00900: instrução SQL inválida (perto de \"%1\")"},
        {"^UNIQUE constraint failed: (.+)$", "ORA-00001: restrição exclusiva violada (%1)"},
        {"^NOT NULL constraint failed: (.+)$", "ORA-01400: não é possível inserir NULL em (%1)"},
        {"^integer overflow$", "ORA-01426: estouro numérico"},
        {"^database is locked$", "ORA-00054: o recurso está ocupado: o banco de dados está bloqueado por outro processo (SQLITE_BUSY)"},
        {"^database table is locked$", "ORA-00054: o recurso está ocupado: a tabela está bloqueada por outro processo (SQLITE_LOCKED)"},
        {"^file is not a database$", "ORA-01122: um arquivo do banco de dados não é um banco de dados válido (SQLITE_NOTADB)"},
        {"^database disk image is malformed$", "ORA-01578: um arquivo do banco de dados está corrompido (SQLITE_CORRUPT)"},
        {"^unable to open database file$", "ORA-01157: não foi possível abrir um arquivo do banco de dados (SQLITE_CANTOPEN)"},
        {"^attempt to write a readonly database$", "ORA-16000: o banco de dados está aberto somente para leitura (SQLITE_READONLY)"},
        {"^disk I/O error$", "ORA-01115: erro de leitura ou gravação num arquivo do banco de dados (SQLITE_IOERR)"},
        {"^database or disk is full$", "ORA-01653: não há espaço livre no disco do banco de dados (SQLITE_FULL)"},
    };
    for (const Rule &r : rules) {
        const QRegularExpression re(QString::fromLatin1(r.pattern));
        const auto match = re.match(m);
        if (!match.hasMatch()) continue;
        const QString message = QString::fromUtf8(r.message);
        if (!message.contains(u"%1")) return message;
        // Oracle quotes each part of a column's name: "B"."DESCRICAO".
        QString what = match.captured(1);
        if (message.startsWith(u"ORA-00904: %1")) what = u'"' + what.split(u'.').join(QStringLiteral("\".\"")) + u'"';
        return message.arg(what);
    }
    // SQLite's words are English: a text without a known cause is told by its
    // code, for support, when it is one of the library's plain texts.
    for (int code = 1; code < 256; ++code)
        if (m == QLatin1String(sqlite3_errstr(code)) && m != QLatin1String(sqlite3_errstr(-1)))
            return QStringLiteral("Erro do banco embutido (código %1 do SQLite)").arg(code);
    return QStringLiteral("Erro do banco embutido, sem descrição em português");
}

QString dateToText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime textToDate(const QString &text)
{
    // Read as a naive value: a local-time parse would lose the hours that a
    // daylight-saving change skips.
    if (text.size() != 19 || text[10] != u' ') return QDateTime();
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    return d.isValid() && t.isValid() ? QDateTime(d, t, Qt::UTC) : QDateTime();
}

data::SourceType columnSourceType(sqlite3_stmt *stmt, int column, const QString &oracleSql)
{
    // The statement's own typing comes first: SQLite's declared type of a
    // UNION's column may come from any branch, Oracle's from the first.
    const std::vector<SqlType> types = staticColumnTypes(oracleSql);
    if (column >= 0 && size_t(column) < types.size() && types[column].known()) return toSourceType(types[column]);
    // A table the engine's schema does not describe (added by a fixture).
    if (stmt) {
        if (const char *decl = sqlite3_column_decltype(stmt, column))
            return toSourceType(declaredType(QString::fromUtf8(decl)));
    }
    return {};
}

void setClockOffsetSeconds(qint64 seconds)
{
    g_clockOffset = seconds;
    g_clockOffsetSet = true;
}

qint64 clockOffsetSeconds()
{
    return g_clockOffsetSet ? g_clockOffset : offsetFromEnvironment();
}

} // namespace embedded_db
