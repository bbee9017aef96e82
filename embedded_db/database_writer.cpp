/*
 * Builds or opens a folder of SQLite files, main.db plus one attached file per schema, and writes
 * rows, users and company grants to it. A new database grows in a locked staging folder beside its
 * target; commit() closes the connection, flushes the files and renames the folder into place,
 * while destroying the writer without commit() discards it. An existing database is changed
 * directly, with no staging folder. Failures are thrown as data::DbError, and the destructors of
 * the shared Impl do the clean-up.
 */
#include "database_writer.h"

#include "data/db_error.h"
#include "data/field_types.h"
#include "data/interruption.h"
#include "embedded_server.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

namespace embedded_db {

namespace {

// Throws, so a raw handle that no guard or Impl owns must be released before the call.
[[noreturn]] void fail(const QString &message)
{
    throw data::DbError(message);
}

// The text may hold several statements separated by semicolons. They run in order up to the first
// that fails, and the earlier ones are not undone here.
void execOn(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before sqlite3_free() releases its buffer.
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        fail(oracleErrorText(msg));
    }
}

// The caller owns the returned connection. With `create` false a missing main.db is an error
// instead of a new empty file.
sqlite3 *openFiles(const QString &folder, bool create)
{
    sqlite3 *db = nullptr;
    const QByteArray mainFile = QDir(folder).filePath(QStringLiteral("main.db")).toUtf8();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(mainFile.constData(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite normally hands back a connection even when opening fails; it carries the error
        // text and still has to be closed.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        fail(QStringLiteral("Não foi possível abrir o banco embutido em %1: %2").arg(folder, msg));
    }
    // Waits up to 5 seconds for another connection's lock before reporting the database as busy.
    sqlite3_busy_timeout(db, 5000);
    // Closes the connection if attaching a schema throws; dismissed once the handle passes to the
    // caller.
    auto closeOnError = qScopeGuard([db] { sqlite3_close(db); });
    for (const QString &schema : schemaNames()) {
        const QString file = QDir(folder).filePath(schema + QStringLiteral(".db"));
        if (attachSchemaFile(db, file, schema) != SQLITE_OK)
            fail(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(db))));
    }
    closeOnError.dismiss();
    return db;
}

// Flushes a file or folder to disk before the database is moved into place.
void syncPath(const QString &path, bool directory)
{
    // A folder's entries are flushed separately from the contents of its files, hence the
    // directory mode. A path that cannot be opened is skipped without an error.
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The staging folders of writers that were killed before they ended: those of
// `prefix` in `parentFd` that no live writer holds locked.
void removeDeadStagingFolders(int parentFd, const QByteArray &prefix)
{
    // closedir() closes the descriptor given to fdopendir(), so the listing gets one of its own
    // and `parentFd` stays open for the caller.
    const int own = ::openat(parentFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0) ::close(own);
        return;
    }
    // Names are gathered first so that removals do not disturb the directory scan. The suffix must
    // be exactly 6 characters: for target `demo` the prefix `.demo.tmp-` has 10, so only names of
    // 16 match.
    QList<QByteArray> names;
    while (const dirent *e = ::readdir(dir))
        if (QByteArray name(e->d_name); name.startsWith(prefix) && name.size() == prefix.size() + 6) names << name;
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(names)) {
        // Symbolic links and plain files with a matching name fail to open here and are left
        // alone.
        const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // The kernel drops a flock when its holder dies, so getting the lock shows that the writer
        // is gone. A live writer's lock makes this fail at once, without waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) data::interruption::removeEntries(parentFd, name.constData());
        ::close(fd);
    }
}

} // namespace

// The writer's open connection and, for a new database, its temporary folder,
// locked while the writer lives and removed on an interruption.
struct DatabaseWriter::Impl {
    // Null once commit() has closed it; handle() and commit() tell a finished writer by that.
    sqlite3 *db = nullptr;
    // Absolute, so a later change of the working directory does not move the destination.
    QString target;
    std::unique_ptr<QTemporaryDir> temp;  // set while a new database is being built
    int iterations = kDefaultPasswordIterations;
    // The folder around the staging folder; this, lockFd and watch stay -1 for a writer made by
    // open().
    int parentFd = -1;
    int lockFd = -1;
    int watch = -1;

    // Ends the watch before closing the descriptors. Runs again in the destructor after commit(),
    // so the fields are reset to -1 and unwatch() also gets called with -1.
    void release()
    {
        data::interruption::unwatch(watch);
        watch = -1;
        if (lockFd >= 0) ::close(lockFd);
        if (parentFd >= 0) ::close(parentFd);
        lockFd = parentFd = -1;
    }
    // The order matters: the connection closes before its files are deleted, and the lock goes
    // last, so no other writer's clean-up takes the folder while it is being removed.
    ~Impl()
    {
        if (db) sqlite3_close_v2(db);
        temp.reset();
        release();
    }
};

DatabaseWriter::DatabaseWriter(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
// Defaulted here because Impl is a complete type only in this file. A moved-from writer has a null
// `d`, which handle() and commit() report as closed.
DatabaseWriter::DatabaseWriter(DatabaseWriter &&other) noexcept = default;
DatabaseWriter &DatabaseWriter::operator=(DatabaseWriter &&other) noexcept = default;
DatabaseWriter::~DatabaseWriter() = default;

// Returns a writer whose tables exist and whose role ATRIO_USER is stored, ready for rows. A throw
// at any step destroys the Impl and with it the staging folder.
DatabaseWriter DatabaseWriter::create(const QString &target, const QString &rolePassword, int passwordIterations)
{
    if (target.isEmpty()) fail(QStringLiteral("Informe a pasta do banco de dados a criar"));
    if (rolePassword.isEmpty()) fail(QStringLiteral("A senha da função ATRIO_USER não pode ser vazia"));
    const QFileInfo info(target);
    // exists() follows links and is false for a dangling one, so links are tested separately.
    if (info.exists() || info.isSymLink()) fail(QStringLiteral("O destino já existe: %1").arg(target));
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent)) fail(QStringLiteral("Não foi possível criar a pasta %1").arg(parent));

    auto impl = std::make_unique<Impl>();
    impl->target = info.absoluteFilePath();
    impl->iterations = passwordIterations;
    // Staging in the target's own parent keeps the final rename within one file system. For
    // /srv/demo the folder is /srv/.demo.tmp- plus 6 generated characters.
    const QString stagingPrefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".tmp-");
    impl->parentFd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (impl->parentFd >= 0) removeDeadStagingFolders(impl->parentFd, QFile::encodeName(stagingPrefix));
    impl->temp = std::make_unique<QTemporaryDir>(parent + u'/' + stagingPrefix + QStringLiteral("XXXXXX"));
    if (!impl->temp->isValid() || impl->parentFd < 0)
        fail(QStringLiteral("Não é possível gravar em %1: %2")
                 .arg(parent, QFileInfo(parent).isWritable() ? impl->temp->errorString()
                                                             : QStringLiteral("sem permissão para gravar na pasta")));
    impl->lockFd = ::open(QFile::encodeName(impl->temp->path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An open descriptor outlives the removal of its folder and can still be locked; only a link
    // count of 0 reveals that the folder is gone.
    struct stat locked {};
    // Another writer's clean-up may have taken it for a dead one's between its
    // creation and the lock.
    if (impl->lockFd < 0 || ::flock(impl->lockFd, LOCK_EX | LOCK_NB) != 0 || ::fstat(impl->lockFd, &locked) != 0
        || locked.st_nlink == 0)
        fail(QStringLiteral("Não é possível gravar em %1: a pasta provisória %2 foi removida por outro programa")
                 .arg(parent, impl->temp->path()));
    impl->watch = data::interruption::watch(impl->parentFd, QFile::encodeName(QFileInfo(impl->temp->path()).fileName()));
    impl->db = openFiles(impl->temp->path(), true);

    // The folder is discarded on any failure, so the files need no journal
    // while they are built; that makes large loads several times faster.
    execOn(impl->db, QStringLiteral("PRAGMA main.journal_mode = OFF; PRAGMA main.synchronous = OFF; PRAGMA cache_size = -65536"));
    for (const QString &schema : schemaNames())
        execOn(impl->db, QStringLiteral("PRAGMA %1.journal_mode = OFF; PRAGMA %1.synchronous = OFF").arg(schema));
    // One transaction covers all the table definitions, sparing a commit per statement. With the
    // journal off it is no safeguard: after a failure the folder is dropped, not rolled back.
    execOn(impl->db, QStringLiteral("BEGIN"));
    for (const QString &stmt : serverDdl()) execOn(impl->db, stmt);
    for (const QString &schema : schemaNames())
        for (const QString &stmt : schemaDdl(schema)) execOn(impl->db, stmt);
    execOn(impl->db, QStringLiteral("COMMIT"));

    DatabaseWriter w(std::move(impl));
    const PasswordHash h = hashPassword(rolePassword, passwordIterations);
    // Needs the roles table from serverDdl(). The iteration count is stored with salt and hash,
    // since the same count is needed to compute the hash again.
    w.exec(QStringLiteral("INSERT INTO main.%1 (NAME, SALT, HASH, ITERATIONS) VALUES ('ATRIO_USER', ?, ?, ?)")
               .arg(QLatin1String(kRolesTable)),
           {h.salt, h.hash, h.iterations});
    return w;
}

// Checks for every file before connecting, so an incomplete folder is reported by the missing
// file's name. With `temp` unset, statements act on the real database and commit() merely closes
// it.
DatabaseWriter DatabaseWriter::open(const QString &path, int passwordIterations)
{
    if (!QFileInfo(QDir(path).filePath(QStringLiteral("main.db"))).isFile())
        fail(QStringLiteral("Não há banco embutido em %1").arg(path));
    for (const QString &schema : schemaNames())
        if (!QFileInfo(QDir(path).filePath(schema + QStringLiteral(".db"))).isFile())
            fail(QStringLiteral("O banco embutido em %1 está incompleto: falta %2.db").arg(path, schema));
    auto impl = std::make_unique<Impl>();
    impl->target = QFileInfo(path).absoluteFilePath();
    impl->iterations = passwordIterations;
    impl->db = openFiles(path, false);
    return DatabaseWriter(std::move(impl));
}

sqlite3 *DatabaseWriter::handle() const
{
    if (!d || !d->db) fail(QStringLiteral("O banco embutido já foi fechado"));
    return d->db;
}

void DatabaseWriter::exec(const QString &sql)
{
    execOn(handle(), sql);
}

// `index` counts from 1, as SQLite does. SQLITE_TRANSIENT makes SQLite copy the bytes, which is
// required because the local buffers die before the statement runs.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // Both date types become a naive date-time first, so dateToText() gives them one text
        // format.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? data::naiveDateTime(v.toDate()) : data::toNaive(v.toDateTime());
        const QByteArray t = dateToText(dt).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    default: {
        // Text and all remaining types go through toString(); a type with no text form yields an
        // empty string and so NULL. Nothing is trimmed: a single space is stored as a space.
        const QString s = v.toString();
        if (s.isEmpty()) {
            sqlite3_bind_null(stmt, index);  // Oracle's empty text is NULL
        } else {
            const QByteArray t = s.toUtf8();
            sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    }
}

// Runs one statement with bound values. Unlike the overload without values, it compiles only the
// first statement in the text and ignores what follows.
void DatabaseWriter::exec(const QString &sql, const QVariantList &values)
{
    sqlite3 *db = handle();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        fail(oracleErrorText(msg));
    }
    // SQLite treats unbound parameters as NULL, so a short list would otherwise store NULLs
    // silently: 3 placeholders with 2 values are refused.
    if (const int expected = sqlite3_bind_parameter_count(stmt); expected != values.size()) {
        sqlite3_finalize(stmt);
        fail(QStringLiteral("A instrução tem %1 parâmetros e foram dados %2 valores").arg(expected).arg(values.size()));
    }
    for (int i = 0; i < values.size(); ++i) bindValue(stmt, i + 1, values[i]);
    int rc;
    // Result rows are discarded; stepping on to the end lets the statement complete.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    // The text is copied before finalizing, and the throw comes after it: a statement left open
    // would make the sqlite3_close() in commit() fail.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) fail(oracleErrorText(msg));
}

// The name is trimmed and upper-cased, so ` demo ` is stored as DEMO; the password is used exactly
// as given. Grants follow only once the user row is in.
void DatabaseWriter::addUser(const QString &name, const QString &password, const QList<qint64> &companies)
{
    const QString user = name.trimmed().toUpper();
    if (user.isEmpty() || password.isEmpty()) fail(QStringLiteral("Usuário e senha não podem ser vazios"));
    const PasswordHash h = hashPassword(password, d->iterations);
    // A failed insert is reported as Oracle's name conflict, in place of SQLite's own message.
    try {
        exec(QStringLiteral("INSERT INTO main.%1 (NAME, SALT, HASH, ITERATIONS) VALUES (?, ?, ?, ?)")
                 .arg(QLatin1String(kUsersTable)),
             {user, h.salt, h.hash, h.iterations});
    } catch (const data::DbError &) {
        fail(QStringLiteral("ORA-01920: o nome do usuário '%1' entra em conflito com outro nome de usuário ou função").arg(user));
    }
    for (qint64 c : companies) grantCompany(user, c);
}

// Normalizes the name as addUser() does, so both tables hold the same key. OR IGNORE skips a row
// that would break a uniqueness constraint instead of failing.
void DatabaseWriter::grantCompany(const QString &user, qint64 company)
{
    exec(QStringLiteral("INSERT OR IGNORE INTO main.%1 (USER_NAME, CODIGO_EMPRESA) VALUES (?, ?)")
             .arg(QLatin1String(kUserCompaniesTable)),
         {user.trimmed().toUpper(), company});
}

// Ends the writer: later calls that need the connection throw. A transaction begun by the caller
// must be committed with SQL beforehand, because closing does not commit it.
void DatabaseWriter::commit()
{
    if (!d || !d->db) fail(QStringLiteral("O banco embutido já foi fechado"));
    // Unlike sqlite3_close_v2(), this refuses while statements are open; `db` then stays set and
    // the destructor closes it.
    if (sqlite3_close(d->db) != SQLITE_OK) fail(QStringLiteral("Não foi possível fechar o banco embutido: há instruções abertas"));
    // Cleared at once so that a throw further down does not lead to a second close.
    d->db = nullptr;
    if (!d->temp) return;

    const QString folder = d->temp->path();
    // SQLite ran with synchronous off, so nothing has forced the data to disk yet. Flushing before
    // the rename keeps a power loss from leaving the final name on incomplete files.
    for (const QString &f : QDir(folder).entryList(QDir::Files)) syncPath(QDir(folder).filePath(f), false);
    syncPath(folder, true);
    // Never replaces: a target that appeared meanwhile stays untouched. No
    // interruption falls between the rename and the end of its removal on one.
    data::interruption::Hold hold;
    // A plain rename could replace an empty folder at the target; the flag makes the check and the
    // move one atomic step.
    if (::renameat2(AT_FDCWD, QFile::encodeName(folder).constData(), AT_FDCWD,
                    QFile::encodeName(d->target).constData(), RENAME_NOREPLACE) != 0) {
        // Saved first, since building the message may change errno.
        const int err = errno;
        fail(err == EEXIST || err == ENOTEMPTY ? QStringLiteral("O destino já existe: %1").arg(d->target)
                                               : QStringLiteral("Não foi possível mover o banco para %1: %2")
                                                     .arg(d->target, QString::fromLocal8Bit(strerror(err))));
    }
    // The old path no longer belongs to this writer, so automatic removal is switched off before
    // the object is destroyed.
    d->temp->setAutoRemove(false);
    d->temp.reset();
    d->release();
    // The rename is an entry in the parent folder, so that folder is flushed to make it last.
    syncPath(QFileInfo(d->target).absolutePath(), true);
}

} // namespace embedded_db
