// Creating and filling embedded databases: the schema with every table,
// column and index the report needs, the all-or-nothing creation (existing
// target, unwritable path, failure half way), users added later, and the
// stored forms of dates and empty texts.

#include "embedded_db/schema.h"
#include "tests/support/embedded_fixture.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace embedded_test;

namespace {

// Hidden entries are listed too, so a leftover temporary folder with a dot name would show up.
// With "." and ".." left out, an empty folder gives an empty list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Reads the first column of the first row straight through SQLite, past the session layer, so a
// test sees the stored form. A failed prepare, no row and a NULL value all come back as an empty
// text, so expect a non-empty one.
QString firstText(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // Runs after a failed prepare as well, since finalizing a null statement does nothing. The
    // text is copied before this, because SQLite's pointer dies with the statement.
    sqlite3_finalize(stmt);
    return out;
}

} // namespace

// Each test builds its own database under a QTemporaryDir, so none depends on another's data or
// order. The tests drive the writer from creation to commit, then look at the result from outside:
// the folder listing for leftovers, a session for what a user can read, or the writer's own handle
// for stored values and query plans.
class tst_database_writer : public QObject {
    Q_OBJECT

private slots:
    void createsTheSchemaAndNothingElse()
    {
        QTemporaryDir dir;
        const QString path = createDatabase(dir);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("db")});
        // entryList sorts by name, so the expected list must stay in that order: "ATRIO.db" comes
        // before "ATRIO_FIS.db" because '.' sorts before '_'.
        QCOMPARE(QDir(path).entryList(QDir::Files),
                 (QStringList{"ATRIO.db", "ATRIO_FIS.db", "ATRIO_GER.db", "ATRIO_MAT.db", "main.db"}));

        // Every table and column the statements read, with its declared type.
        auto c = openConnection(path);
        for (const embedded_db::TableDef &t : embedded_db::suiteTables()) {
            QStringList cols;
            for (const embedded_db::ColumnDef &col : t.columns) cols << QLatin1String(col.name);
            // Tables of "main" are named bare, the others with their schema, as in ATRIO_FIS.BEM.
            const QString table = qstrcmp(t.schema, "main") == 0 ? QLatin1String(t.name)
                                                                   : QLatin1String(t.schema) + u'.' + QLatin1String(t.name);
            data::Query q(c.get());
            // ROWNUM = 0 returns no row, yet the statement must still resolve each listed column,
            // so a missing table or column fails at open() even in an empty database.
            q.setSqlText(QStringLiteral("SELECT %1 FROM %2 WHERE ROWNUM = 0").arg(cols.join(u", "), table));
            q.open();
            QCOMPARE(q.fieldCount(), int(t.columns.size()));
        }
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM DUAL")).toInt(), 1);
    }

    void indexesServeTheLedgerStatements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("ledger per asset up to a date")
            << "SELECT SUM(VALOR) FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO WHERE ID_BEM = 1 AND DATA_REFERENCIA <= '2024-01-01'";
        QTest::newRow("ledger grouped by asset")
            << "SELECT ID_BEM, SUM(VALOR) FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO GROUP BY ID_BEM";
        QTest::newRow("revaluations of an asset") << "SELECT * FROM ATRIO_FIS.BEM_REAVALIACAO WHERE ID_BEM = 1";
        QTest::newRow("aggregates of an asset") << "SELECT * FROM ATRIO_FIS.BEM_AGREGADO WHERE ID_BEM = 1";
        QTest::newRow("assets of a company and category")
            << "SELECT * FROM ATRIO_FIS.BEM WHERE CODIGO_EMPRESA = 1 AND ID_CATEGORIA = 2";
        QTest::newRow("service invoices of an asset") << "SELECT * FROM ATRIO_MAT.ITEM_NOTA_SERVICO WHERE ID_BEM = 1";
    }

    // Asks SQLite how it would run each statement. The plan comes from the handle of a writer that
    // has not committed, so the indexes must exist as soon as create() returns.
    void indexesServeTheLedgerStatements()
    {
        QFETCH(QString, sql);
        QTemporaryDir dir;
        auto w = embedded_db::DatabaseWriter::create(dir.filePath(QStringLiteral("db")), rolePassword(), kIterations);
        QString plan;
        sqlite3_stmt *stmt = nullptr;
        // The text goes to SQLite itself, so the statements in the table above must be valid in
        // its own dialect. Column 3 of each plan row holds the readable detail.
        QCOMPARE(sqlite3_prepare_v2(w.handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW) plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3))) + u'\n';
        sqlite3_finalize(stmt);
        // Both spellings are needed, as "USING COVERING INDEX" does not contain "USING INDEX". A
        // bare "SCAN" or a lookup by "USING INTEGER PRIMARY KEY" matches neither and fails.
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX")) || plan.contains(QStringLiteral("USING COVERING INDEX")), qPrintable(plan));
    }

    void refusesAnExistingTarget_data()
    {
        QTest::addColumn<bool>("file");
        QTest::newRow("folder") << false;
        QTest::newRow("file") << true;
    }

    void refusesAnExistingTarget()
    {
        QFETCH(bool, file);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("db"));
        if (file) {
            // The file is closed at the end of this block, before create() looks at the target.
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("conteúdo");
        } else {
            QVERIFY(QDir().mkdir(target));
        }
        const QString e = errorOf([&] { embedded_db::DatabaseWriter::create(target, rolePassword(), kIterations); });
        QCOMPARE(e, QStringLiteral("O destino já existe: ") + target);
        // The refusal must also leave no temporary folder beside the target.
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("db")});
    }

    void refusesAPathThatCannotBeWritten()
    {
        QTemporaryDir dir;
        // A plain file stands where the path needs a folder: "arquivo/sub" cannot be made below
        // the file "arquivo". Unlike a folder without write permission, this fails for root as
        // well.
        QFile blocker(dir.filePath(QStringLiteral("arquivo")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString target = dir.filePath(QStringLiteral("arquivo/sub/db"));
        const QString e = errorOf([&] { embedded_db::DatabaseWriter::create(target, rolePassword(), kIterations); });
        QVERIFY2(e.startsWith(QStringLiteral("Não foi possível criar a pasta")), qPrintable(e));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("arquivo")});
    }

    void leavesNothingBehindWhenAStepFails()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("db"));
        // The writer is local to the lambda, so the error from exec() destroys it before the
        // folder is listed below. That destruction, without a commit, is what has to clear the
        // temporary folder. A failing QVERIFY in here leaves only the lambda, not the test.
        const QString e = errorOf([&] {
            auto w = embedded_db::DatabaseWriter::create(target, rolePassword(), kIterations);
            w.addUser(QStringLiteral("TESTE"), QStringLiteral("senha"));
            QVERIFY(!entries(dir.path()).isEmpty());  // the temporary folder, not the target
            QVERIFY(!QFileInfo::exists(target));
            // The missing table makes this step fail after a user has already been added, so there
            // is real work to undo and commit() is not reached.
            w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.NAO_EXISTE VALUES (1)"));
            w.commit();
        });
        QVERIFY2(e.startsWith(QStringLiteral("ORA-00942")), qPrintable(e));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void refusesAnEmptyRolePassword()
    {
        QTemporaryDir dir;
        // A null QString stands for the empty password. The listing below must be empty: neither
        // the target nor a temporary folder may remain.
        const QString e = errorOf([&] { embedded_db::DatabaseWriter::create(dir.filePath(QStringLiteral("db")), QString()); });
        QCOMPARE(e, QStringLiteral("A senha da função ATRIO_USER não pode ser vazia"));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void usersAddedLaterCanLogOn()
    {
        QTemporaryDir dir;
        const QString path = createDatabase(dir);
        {
            // The block ends the writer's life before the session opens, so the logon reads only
            // what was committed.
            auto w = embedded_db::DatabaseWriter::open(path, kIterations);
            // Added as "novo" and logged on below as "NOVO": the user name does not keep its case.
            // The 3 is the company that PERMISSAO_EMPRESA(3) must then allow.
            w.addUser(QStringLiteral("novo"), QStringLiteral("Senha nova"), {3});
            // A duplicate user is refused without spoiling the writer: the commit that follows
            // must still keep the user added just before.
            QVERIFY(errorOf([&] { w.addUser(QStringLiteral("TESTE"), QStringLiteral("x")); }).startsWith(QStringLiteral("ORA-01920")));
            w.commit();
        }
        auto c = openConnection(path, QStringLiteral("NOVO"), QStringLiteral("Senha nova"));
        QCOMPARE(scalar(*c, QStringLiteral("SELECT ATRIO.PERMISSAO_EMPRESA(3) P FROM DUAL")).toInt(), 1);
        // Opening a path that holds no database is an error; open() does not stand in for
        // create().
        QVERIFY(errorOf([&] { embedded_db::DatabaseWriter::open(dir.filePath(QStringLiteral("nada"))); })
                    .startsWith(QStringLiteral("Não há banco embutido")));
    }

    void storesDatesAsTextAndEmptyTextAsNull()
    {
        QTemporaryDir dir;
        const QString path = createDatabase(dir);
        auto w = embedded_db::DatabaseWriter::open(path);
        // Empty text arrives by two routes, a bound null QString for DESCRICAO and a literal ''
        // for NUMERO_SERIE, and both must be stored as NULL.
        w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.BEM (ID_BEM, DATA_AQUISICAO, DATA_ATIVACAO, DESCRICAO, NUMERO_SERIE) "
                              "VALUES (?, ?, ?, ?, '')"),
               {1, QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC), QString()});
        // A date alone is stored with midnight, so 29 February 2024 becomes "2024-02-29 00:00:00".
        // The fixed width makes text order equal date order. If either date were NULL, the ||
        // would make the whole result NULL and the comparison would fail.
        QCOMPARE(firstText(w.handle(), QStringLiteral("SELECT DATA_AQUISICAO || '|' || DATA_ATIVACAO FROM ATRIO_FIS.BEM")),
                 QStringLiteral("2024-02-29 00:00:00|2024-03-01 08:30:00"));
        QCOMPARE(firstText(w.handle(), QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM WHERE DESCRICAO IS NULL AND NUMERO_SERIE IS NULL")),
                 QStringLiteral("1"));
        // The same rule has to hold when an existing row is updated, not just on insert.
        w.exec(QStringLiteral("UPDATE ATRIO_FIS.BEM SET DESCRICAO = '' WHERE ID_BEM = 1"));
        QCOMPARE(firstText(w.handle(), QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM WHERE DESCRICAO IS NULL")), QStringLiteral("1"));
        // Two placeholders with one value must be refused; SQLite by itself would treat the
        // unbound one as NULL.
        QVERIFY(errorOf([&] { w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.LOCAL VALUES (?, ?)"), {1}); })
                    .contains(QStringLiteral("2 parâmetros")));
    }
};

QTEST_GUILESS_MAIN(tst_database_writer)
#include "tst_database_writer.moc"
