// The demo database generator: the same seed gives the same data, an existing
// target or a failed run leaves the disk as it was, the data set holds the
// cases the report must show, and the command line's options and exit codes.

#include "demo/demo_generator.h"
#include "tests/support/embedded_fixture.h"
#include "tests/support/small_disk.h"
#include "embedded_db/schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <csignal>

using namespace embedded_test;

namespace {

// Tests vary only the target, the size and the seed; a test that needs more, such as an empty
// database or a progress callback, sets it on the returned copy before generating.
demo::DemoOptions options(const QString &out, int assets, quint64 seed)
{
    demo::DemoOptions o;
    o.out = out;
    o.assets = assets;
    o.seed = seed;
    o.rolePassword = rolePassword();
    o.passwordIterations = kIterations;
    return o;
}

// A digest of every row of every table of the suite's schemas.
QByteArray contentDigest(const QString &path)
{
    auto w = embedded_db::DatabaseWriter::open(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const embedded_db::TableDef &t : embedded_db::suiteTables()) {
        // Sorting by every column position makes the digest independent of the order in which rows
        // are stored: a table of three columns is read with ORDER BY 1,2,3. The positions come
        // from the table's definition, and SQLite refuses one beyond the columns the table really
        // has.
        QStringList order;
        for (size_t i = 1; i <= t.columns.size(); ++i) order << QString::number(i);
        const QString sql = QStringLiteral("SELECT * FROM %1.%2 ORDER BY %3").arg(QLatin1String(t.schema), QLatin1String(t.name), order.join(u','));
        sqlite3_stmt *stmt = nullptr;
        // An empty result means failure. Two failed digests would compare equal, so a caller has
        // to check that the first one is not empty, as sameSeedSameData() does.
        if (sqlite3_prepare_v2(w.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) return {};
        // With the name in the digest, the same rows under another table give another result.
        hash.addData(QByteArray(t.name));
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The type goes in before the bytes because the bytes alone are ambiguous: the
                // integer 1 and the text '1' both read as the single byte "1", and NULL and an
                // empty text both add none. It also has to be read first, since SQLite leaves the
                // type undefined once a value has been converted.
                hash.addData(QByteArray::number(sqlite3_column_type(stmt, c)));
                hash.addData(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)), sqlite3_column_bytes(stmt, c)));
            }
        }
        sqlite3_finalize(stmt);
    }
    return hash.result();
}

QStringList entries(const QString &dir)
{
    // Hidden names are listed because the generator's staging folder starts with a dot; without
    // them a leftover would go unseen and the checks for an untouched folder would pass wrongly.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Generates one database of 400 assets in initTestCase() and checks its contents with SQL over a
// shared connection, which the tests only read. The tests about seeds, failures, signals, disk
// space and exit codes work in temporary folders of their own, either calling the generator
// directly or starting the built program, so they cannot disturb the shared data. Counts are
// mostly lower limits: the data set must contain a case, not a given number of it.
class tst_demo_generator : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_demo;
    // Declared after the temporary folder, so it is destroyed first and the connection is closed
    // before the folder is removed.
    std::unique_ptr<data::Connection> m_conn;

    // Asks the shared database only; a test that generates its own has to call scalar() on its own
    // connection.
    int count(const QString &sql) { return scalar(*m_conn, sql).toInt(); }

private slots:
    // Qt Test runs this before the other slots and skips them all if it fails, so they may rely on
    // m_conn being open.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_demo = m_dir.filePath(QStringLiteral("demo"));
        const demo::DemoSummary s = demo::generateDemoDatabase(options(m_demo, 400, 1));
        QCOMPARE(s.assets, 400);
        // More than 30 monthly entries per asset on average, here over 12000, so that the ledger
        // checks have long histories to work on.
        QVERIFY(s.ledgerEntries > 400 * 30);
        m_conn = openConnection(m_demo, QStringLiteral("demo"), QStringLiteral("demo"));
    }

    void sameSeedSameData()
    {
        QTemporaryDir dir;
        demo::generateDemoDatabase(options(dir.filePath(QStringLiteral("a")), 60, 7));
        demo::generateDemoDatabase(options(dir.filePath(QStringLiteral("b")), 60, 7));
        demo::generateDemoDatabase(options(dir.filePath(QStringLiteral("c")), 60, 8));
        const QByteArray a = contentDigest(dir.filePath(QStringLiteral("a")));
        // Rules out a digest that failed, which would make the next comparison pass for the wrong
        // reason.
        QVERIFY(!a.isEmpty());
        QCOMPARE(contentDigest(dir.filePath(QStringLiteral("b"))), a);
        // A different seed has to change the data; otherwise a generator that ignored its seed
        // would pass the comparison above.
        QVERIFY(contentDigest(dir.filePath(QStringLiteral("c"))) != a);
    }

    void refusesAnExistingTarget()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("db"));
        QVERIFY(QDir().mkdir(target));
        // The file inside shows that the refusal leaves the folder's contents alone, not just the
        // folder itself.
        QFile keep(target + QStringLiteral("/manter.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        const QString e = errorOf([&] { demo::generateDemoDatabase(options(target, 10, 1)); });
        QCOMPARE(e, QStringLiteral("O destino já existe: ") + target);
        // A single name also means that no staging folder was left beside the target.
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("db")});
        QCOMPARE(entries(target), QStringList{QStringLiteral("manter.txt")});
    }

    void leavesNothingBehindWhenARunFails_data()
    {
        // The names have to match the texts given to the progress callback. With one that never
        // arrives nothing is thrown, the run succeeds and the test fails on the missing error.
        QTest::addColumn<QString>("stage");
        QTest::newRow("companies") << "empresas";
        QTest::newRow("assets") << "bens";
        QTest::newRow("ledger") << "razão";
        QTest::newRow("last stage") << "gravação";
    }

    void leavesNothingBehindWhenARunFails()
    {
        QFETCH(QString, stage);
        QTemporaryDir dir;
        demo::DemoOptions o = options(dir.filePath(QStringLiteral("db")), 50, 1);
        QStringList seen;
        // Throwing from the callback makes the run fail exactly as the stage is announced, and the
        // exception has to reach the caller with its message unchanged.
        o.progress = [&](const QString &s) {
            seen << s;
            if (s == stage) throw data::DbError(QStringLiteral("interrompido"));
        };
        QCOMPARE(errorOf([&] { demo::generateDemoDatabase(o); }), QStringLiteral("interrompido"));
        // The stage that threw is the last one announced, so the run did not carry on after the
        // failure.
        QCOMPARE(seen.last(), stage);
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void companiesAndPermissions()
    {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.EMPRESA")), 5);
        // DEMO may use every company but one; one company has no asset settings.
        QCOMPARE(count(QStringLiteral("SELECT SUM(ATRIO.PERMISSAO_EMPRESA(CODIGO_EMPRESA)) FROM ATRIO_FIS.EMPRESA")), 4);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.EMPRESA E WHERE NOT EXISTS "
                                      "(SELECT 1 FROM ATRIO_FIS.PARAMETRO_PATRIMONIO P WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA)")),
                 1);
        // The company closed to DEMO has to own assets; without them, a report that ignored
        // permissions would show the same rows as one that applied them.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM B WHERE ATRIO.PERMISSAO_EMPRESA(B.CODIGO_EMPRESA) = 0")) > 0);
    }

    void logosAreBitmaps()
    {
        data::Query q(m_conn.get());
        q.setSqlText(QStringLiteral("SELECT CODIGO_EMPRESA, LOGOTIPO FROM ATRIO_FIS.EMPRESA ORDER BY CODIGO_EMPRESA"));
        q.open();
        int logos = 0, without = 0;
        for (q.first(); !q.eof(); q.next()) {
            // Companies without a logo are counted apart, since both cases have to occur.
            if (q.field(1)->isNull()) {
                ++without;
                continue;
            }
            const QByteArray bmp = q.field(1)->asBytes();
            QVERIFY(bmp.startsWith("BM"));
            // The two signature letters alone would also pass for a damaged image, so the whole
            // bitmap is decoded.
            QVERIFY(!QImage::fromData(bmp, "BMP").isNull());
            ++logos;
        }
        QVERIFY(logos >= 2);
        QVERIFY(without >= 1);
    }

    void categoriesBrandsAndRegisters()
    {
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.CATEGORIA WHERE TERCEIRO = 0")) >= 3);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.CATEGORIA WHERE TERCEIRO = 1")) >= 1);
        // NULL matches neither = 0 nor = 1, so the category without a value needs a check of its
        // own.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.CATEGORIA WHERE TERCEIRO IS NULL")), 1);
        // At least one asset has to use that category, or a query starting from the assets would
        // never meet the NULL.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM B JOIN ATRIO_FIS.CATEGORIA C ON C.ID_CATEGORIA = B.ID_CATEGORIA "
                                     "WHERE C.TERCEIRO IS NULL")) >= 1);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM WHERE ID_MARCA_BEM IS NULL OR ID_MODELO_BEM IS NULL")) >= 1);
        for (const char *table : {"ATRIO_FIS.MARCA_BEM", "ATRIO_FIS.MODELO_BEM", "ATRIO_FIS.LOCAL", "ATRIO_GER.OBJETO_CUSTO",
                                  "ATRIO_MAT.FORNECEDOR", "ATRIO_MAT.NOTA_ENTRADA", "ATRIO_MAT.ITEM_ENTRADA"})
            QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)) > 0, table);
    }

    void writeOffsOfSeveralTypesAndOneWithout()
    {
        // COUNT(DISTINCT) leaves NULL out, so these are three real types; the write-off without a
        // type is checked on the next line.
        QVERIFY(count(QStringLiteral("SELECT COUNT(DISTINCT ID_TIPO_BAIXA_BEM) FROM ATRIO_FIS.BEM WHERE DATA_BAIXA IS NOT NULL")) >= 3);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM WHERE DATA_BAIXA IS NOT NULL AND ID_TIPO_BAIXA_BEM IS NULL")) >= 1);
        // No ledger entry on or after the write-off.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO CC JOIN ATRIO_FIS.BEM B "
                                      "ON B.ID_BEM = CC.ID_BEM WHERE CC.DATA_REFERENCIA >= B.DATA_BAIXA")),
                 0);
        // Nothing happens after the ledgers end: no write-off in the future of the data set.
        const QString end = demo::ledgerEnd().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
        // The limit is the last second of the last day, so an event at any hour of that day is
        // still accepted. A NULL date is not greater than anything, so assets never written off
        // pass.
        for (const char *column : {"DATA_BAIXA", "DATA_AQUISICAO", "DATA_ATIVACAO"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM WHERE %1 > '%2'").arg(QLatin1String(column), end)), 0);
    }

    void invoicesAndReturnChains()
    {
        // Counts assets that appear in more than one service invoice item, where a plain join
        // would repeat the asset's row.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ID_BEM FROM ATRIO_MAT.ITEM_NOTA_SERVICO GROUP BY ID_BEM HAVING COUNT(*) > 1)")) >= 1);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM B JOIN ATRIO_MAT.ITEM_NOTA_DEVOLUCAO I "
                                     "ON I.ID_ITEM_NOTA_DEVOLUCAO = B.ID_ITEM_NOTA_DEVOLUCAO")) >= 1);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_MAT.NOTA_SAIDA WHERE SITUACAO IN ('C', 'R')")) >= 1);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM WHERE NUMERO_NOTA IS NOT NULL")) >= 1);
        // Together with the line above this covers both cases: an asset with an invoice number of
        // its own, and one without it that has an entry item instead.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM WHERE NUMERO_NOTA IS NULL AND SEQUENCIAL_ITEM_ENTRADA IS NOT NULL")) >= 1);
    }

    void ledgerFollowsTheRate()
    {
        // Monthly entries of TAXA_DEPRECIACAO/12 of the base, never beyond the base;
        // a fully depreciated asset's entries add up to its base.
        data::Query q(m_conn.get());
        // The inner join leaves out assets without entries. Entries tied to a revaluation are left
        // out too, because they would mix with those of the original base and rate;
        // revaluationsAndAggregates() looks for them.
        q.setSqlText(QStringLiteral(
            "SELECT B.ID_BEM, B.VALOR_BASE_DEPRECIACAO, B.TAXA_DEPRECIACAO, B.DEPRECIADO, B.DATA_ATIVACAO, "
            "       COUNT(*) N, SUM(CC.VALOR) TOTAL, MAX(CC.VALOR) MAIOR, MIN(CC.DATA_REFERENCIA) PRIMEIRA, MAX(CC.DATA_REFERENCIA) ULTIMA, "
            "       B.DATA_DEPRECIADO "
            "  FROM ATRIO_FIS.BEM B JOIN ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO CC ON CC.ID_BEM = B.ID_BEM "
            " WHERE CC.ID_BEM_REAVALIACAO IS NULL "
            " GROUP BY B.ID_BEM, B.VALOR_BASE_DEPRECIACAO, B.TAXA_DEPRECIACAO, B.DEPRECIADO, B.DATA_ATIVACAO, B.DATA_DEPRECIADO"));
        q.open();
        // An empty or tiny result would let the loop below pass with next to nothing checked.
        QVERIFY(q.recordCount() > 100);
        int fully = 0;
        for (q.first(); !q.eof(); q.next()) {
            // Fields read by number follow the order of the SELECT list, so a column added or
            // moved there has to be matched here.
            const double base = q.field(1)->asFloat(), rate = q.field(2)->asFloat();
            // The rate is a yearly percentage, hence 12 times 100. A base of 1000 at 10 gives
            // 8.333, rounded to 8.33 a month.
            const double monthly = std::round(base * rate / 1200.0 * 100) / 100;
            // The largest entry is compared because a closing one may be smaller. With 8.33 a
            // month, 120 entries make 999.60; the missing 0.40 cannot be added to a full entry, as
            // 8.73 would exceed the tolerance of about one cent.
            QVERIFY(std::abs(q.fieldByName(QStringLiteral("MAIOR"))->asFloat() - monthly) < 0.011);
            // The margin absorbs the error of adding floating-point values and is still well below
            // a cent.
            QVERIFY(q.fieldByName(QStringLiteral("TOTAL"))->asFloat() <= base + 0.001);
            const QDate activation = q.field(4)->asDateTime().date();
            const QDate first = q.fieldByName(QStringLiteral("PRIMEIRA"))->asDateTime().date();
            // The first entry is dated the last day of the activation month, whatever the day of
            // activation: an asset activated on 10 April starts on 30 April.
            QCOMPARE(first, QDate(activation.year(), activation.month(), activation.daysInMonth()));
            if (q.field(3)->asInteger() == 1) {
                ++fully;
                QVERIFY(std::abs(q.fieldByName(QStringLiteral("TOTAL"))->asFloat() - base) < 0.001);
                // The date of full depreciation has to be that of the last entry, so the two
                // columns cannot tell different stories.
                QCOMPARE(q.fieldByName(QStringLiteral("DATA_DEPRECIADO"))->asDateTime(), q.fieldByName(QStringLiteral("ULTIMA"))->asDateTime());
            } else {
                // An asset still depreciating may have entries up to the end of the ledgers, not
                // later.
                QVERIFY(q.fieldByName(QStringLiteral("ULTIMA"))->asDateTime().date() <= demo::ledgerEnd());
            }
        }
        // Without a fully depreciated asset the stricter checks in the loop would never have run.
        QVERIFY(fully > 0);
    }

    void revaluationsAndAggregates()
    {
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.CONTA_CORRENTE_DEPRECIACAO WHERE ID_BEM_REAVALIACAO IS NOT NULL")) > 0);
        // Two revaluations that set the same rate count as one here; the asset wanted is one whose
        // rate differs from one revaluation to another.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ID_BEM FROM ATRIO_FIS.BEM_REAVALIACAO "
                                     "GROUP BY ID_BEM HAVING COUNT(DISTINCT TAXA_DEPRECIACAO_BEM_NOVO) > 1)")) >= 1);
        // BEM is joined twice, once for the aggregated asset and once for the one it belongs to,
        // and both have to be in the same company.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM_AGREGADO A JOIN ATRIO_FIS.BEM I ON I.ID_BEM = A.ID_AGREGADO "
                                     "JOIN ATRIO_FIS.BEM M ON M.ID_BEM = A.ID_BEM WHERE I.CODIGO_EMPRESA = M.CODIGO_EMPRESA")) >= 1);
    }

    void emptyDatabaseHasCompaniesAndUsersOnly()
    {
        QTemporaryDir dir;
        // Asking for 300 assets shows that the empty option wins over the number.
        demo::DemoOptions o = options(dir.filePath(QStringLiteral("db")), 300, 1);
        o.empty = true;
        const demo::DemoSummary s = demo::generateDemoDatabase(o);
        QCOMPARE(s.assets, 0);
        // The user is in capitals here and in small letters in initTestCase(), so both spellings
        // have to log in.
        auto c = openConnection(o.out, QStringLiteral("DEMO"), QStringLiteral("demo"));
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.EMPRESA")).toInt(), 5);
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.BEM")).toInt(), 0);
        QCOMPARE(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM ATRIO_FIS.CATEGORIA")).toInt(), 0);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("all options") << QStringList{"--out", "/tmp/x", "--assets", "20000", "--seed", "42", "--empty"}
                                     << int(demo::CommandLine::Run) << "";
        QTest::newRow("name=value") << QStringList{"--out=/tmp/x", "--assets=5"} << int(demo::CommandLine::Run) << "";
        // The other options are complete, so asking for help has to win over a run that could
        // start.
        QTest::newRow("help") << QStringList{"--out", "/tmp/x", "--help"} << int(demo::CommandLine::Help) << "";
        QTest::newRow("no --out") << QStringList{"--assets", "5"} << int(demo::CommandLine::Error)
                                  << "Informe a pasta do banco a criar com --out";
        QTest::newRow("--out without value") << QStringList{"--out"} << int(demo::CommandLine::Error) << "Falta a pasta depois de --out";
        QTest::newRow("assets not a number") << QStringList{"--out", "x", "--assets", "muitos"} << int(demo::CommandLine::Error)
                                             << "--assets deve ser um número inteiro entre 0 e 1000000: muitos";
        QTest::newRow("negative assets") << QStringList{"--out", "x", "--assets", "-1"} << int(demo::CommandLine::Error)
                                         << "--assets deve ser um número inteiro entre 0 e 1000000: -1";
        // Qt's own number conversion accepts a leading plus sign or blank, so this row and the
        // next ask for a stricter check than that.
        QTest::newRow("assets with a plus sign") << QStringList{"--out", "x", "--assets", "+5"} << int(demo::CommandLine::Error)
                                                 << "--assets deve ser um número inteiro entre 0 e 1000000: +5";
        QTest::newRow("assets with a blank") << QStringList{"--out", "x", "--assets", " 5"} << int(demo::CommandLine::Error)
                                             << "--assets deve ser um número inteiro entre 0 e 1000000:  5";
        // This is 2 to the 64th power, one more than the largest value a quint64 holds.
        QTest::newRow("seed beyond 64 bits") << QStringList{"--out", "x", "--seed", "18446744073709551616"}
                                             << int(demo::CommandLine::Error)
                                             << "--seed deve ser um número inteiro não negativo: 18446744073709551616";
        QTest::newRow("bad seed") << QStringList{"--out", "x", "--seed", "1.5"} << int(demo::CommandLine::Error)
                                  << "--seed deve ser um número inteiro não negativo: 1.5";
        QTest::newRow("unknown option") << QStringList{"--out", "x", "--rapido"} << int(demo::CommandLine::Error)
                                        << "Opção desconhecida: --rapido";
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, result);
        QFETCH(QString, error);
        const demo::CommandLine cl = demo::parseCommandLine(args);
        QCOMPARE(int(cl.result), result);
        QCOMPARE(cl.error, error);
        // Only the row with all the options has seven arguments. Another row of that length would
        // be held to the same values.
        if (args.size() == 7) {
            QCOMPARE(cl.options.out, QStringLiteral("/tmp/x"));
            QCOMPARE(cl.options.assets, 20000);
            QCOMPARE(cl.options.seed, quint64(42));
            QVERIFY(cl.options.empty);
        }
    }

    // Interrupted while it writes: the staging folder goes with the run, or,
    // after SIGKILL, with the next run into the same folder.
    void interruptedRunLeavesNothing_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        // This signal cannot be caught, so the program has no chance to clean up and the test
        // takes another branch for it.
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }
    void interruptedRunLeavesNothing()
    {
        QFETCH(int, sig);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("db"));
        QProcess p;
        // A million assets keep the program busy long enough for the signal to arrive while it is
        // still writing.
        p.start(QStringLiteral(RB_BINARY_DIR "/demo/atrio-demo-db"), {QStringLiteral("--out"), out, QStringLiteral("--assets"),
                                                                   QStringLiteral("1000000")});
        QVERIFY(p.waitForStarted());
        // Once its staging folder holds the database's files.
        QElapsedTimer waited;
        waited.start();
        // True once the only entry is the hidden staging folder and a database file exists in it;
        // a signal sent earlier might find nothing to clean up.
        const auto staged = [&] {
            const QStringList names = entries(dir.path());
            return names.size() == 1 && names[0].startsWith(QStringLiteral(".db.tmp-"))
                   && QFileInfo::exists(dir.filePath(names[0] + QStringLiteral("/ATRIO_FIS.db")));
        };
        while (!staged() && p.state() == QProcess::Running && waited.elapsed() < 60000) QThread::msleep(5);
        // The wait also ends when the program exits or a minute has passed, so the condition is
        // checked again before the signal is sent.
        QVERIFY(staged());
        ::kill(pid_t(p.processId()), sig);
        QVERIFY(p.waitForFinished(30000));
        if (sig == SIGKILL) {
            QCOMPARE(entries(dir.path()).size(), 1);
            // The next run into the folder takes away what the killed one left.
            demo::generateDemoDatabase(options(out, 5, 1));
            // The finished database has taken its final name and the killed run's staging folder
            // is gone.
            QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("db")});
            return;
        }
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // The program has to catch the signal and exit by itself with 128 plus its number, such as
        // 130 for SIGINT (2) or 143 for SIGTERM (15).
        QCOMPARE(p.exitCode(), 128 + sig);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.startsWith(QStringLiteral("atrio-demo-db: execução interrompida")), qPrintable(err));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // The space is told before the run, never less than the database takes,
    // and a folder without it is refused before anything is written.
    void diskSpaceToldAndChecked()
    {
        const QString program = QStringLiteral(RB_BINARY_DIR "/demo/atrio-demo-db");
        QTemporaryDir dir;
        QProcess p;
        p.start(program, {QStringLiteral("--out"), dir.filePath(QStringLiteral("db")), QStringLiteral("--assets"),
                          QStringLiteral("300")});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.startsWith(QStringLiteral("Espaço em disco necessário: cerca de 2,6 MB (livres em %1: ").arg(dir.path())),
                 qPrintable(out));
        qint64 taken = 0;
        for (const QFileInfo &f : QDir(dir.filePath(QStringLiteral("db"))).entryInfoList(QDir::Files)) taken += f.size();
        // The estimate has to be an upper limit. The check for more than zero keeps an empty file
        // list from passing it.
        QVERIFY2(taken > 0 && taken <= demo::estimatedDiskBytes(300), qPrintable(QString::number(taken)));
        // The expected figures all fit 1,000,000 bytes plus 5300 per asset: 2.59 million for 300,
        // shown as 2,6 MB, 6.3 million for 1000 and 5,301,000,000 for a million. A change to the
        // estimate has to update all three.
        QCOMPARE(demo::estimatedDiskBytes(1000000), 5'301'000'000LL);

        const QString small = dir.filePath(QStringLiteral("pequena"));
        QVERIFY(QDir().mkdir(small));
        // A 1 MB folder of its own, in a mount namespace of the run's own.
        const test_support::SmallDiskRun r = test_support::runOnSmallDisk(
            test_support::SmallDisk(small, QStringLiteral("1m"), false), program,
            {QStringLiteral("--out"), small + QStringLiteral("/db"), QStringLiteral("--assets"), QStringLiteral("1000")});
        if (!r.available) QSKIP("no mount namespace of our own here");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("atrio-demo-db: espaço em disco insuficiente em %1: o banco precisa de cerca "
                                                 "de 6,3 MB e há ").arg(small)),
                 qPrintable(r.err));
        // A run that goes ahead starts by printing the space it needs; a refused one prints
        // nothing there, only the error.
        QVERIFY(r.out.isEmpty());
    }

    void programExitCodes()
    {
        const QString program = QStringLiteral(RB_BINARY_DIR "/demo/atrio-demo-db");
        QVERIFY(QFileInfo::exists(program));
        QTemporaryDir dir;
        // Runs the program and returns its exit code. A null role leaves ATRIO_ROLE_PASSWORD as
        // inherited, or absent when withRole is false, while any other value replaces it.
        auto run = [&](const QStringList &args, bool withRole, QString *err = nullptr, const QString &role = QString()) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (!withRole) env.remove(QStringLiteral("ATRIO_ROLE_PASSWORD"));
            if (!role.isNull()) env.insert(QStringLiteral("ATRIO_ROLE_PASSWORD"), role);
            // The configuration folder is the temporary one, so settings of the user running the
            // tests do not change the result.
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
            p.setProcessEnvironment(env);
            p.start(program, args);
            p.waitForFinished(120000);
            if (err) *err = QString::fromUtf8(p.readAllStandardError());
            return p.exitCode();
        };
        QString err;
        // Exit code 2 stands for bad arguments or settings, 1 for a run that failed and 0 for
        // success or help.
        QCOMPARE(run({QStringLiteral("--assets"), QStringLiteral("x")}, true, &err), 2);
        QVERIFY2(err.contains(QStringLiteral("--assets deve ser")), qPrintable(err));
        QCOMPARE(run({QStringLiteral("--help")}, true), 0);
        const QString out = dir.filePath(QStringLiteral("db"));
        // On a machine with this system file the password might come from there, so its absence
        // can only be tested without it.
        if (!QFileInfo::exists(QStringLiteral("/etc/atrio/relacaobens.conf"))) {
            QCOMPARE(run({QStringLiteral("--out"), out, QStringLiteral("--empty")}, false, &err), 2);
            QVERIFY2(err.contains(QStringLiteral("ATRIO_ROLE_PASSWORD")), qPrintable(err));
            QVERIFY(!QFileInfo::exists(out));
        }
        // A role password the module would refuse when enabling the role.
        for (const QString &role : {QStringLiteral("com espaco"), QStringLiteral("aspa\"dupla"), QStringLiteral("acentuação")}) {
            QCOMPARE(run({QStringLiteral("--out"), out, QStringLiteral("--empty")}, true, &err, role), 2);
            QVERIFY2(err.contains(QStringLiteral("caracteres não permitidos")), qPrintable(err));
            // The message must not repeat the refused password, which would otherwise end up on
            // screens and in logs.
            QVERIFY(!err.contains(role));
            QVERIFY(!QFileInfo::exists(out));
        }
        // Works on the path used by the refused runs above, which therefore must have left nothing
        // there. The same command is then repeated to meet an existing target, so the order of
        // these two lines matters.
        QCOMPARE(run({QStringLiteral("--out"), out, QStringLiteral("--empty")}, true), 0);
        QCOMPARE(run({QStringLiteral("--out"), out, QStringLiteral("--empty")}, true, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("O destino já existe")), qPrintable(err));
    }
};

// Provides a QCoreApplication without a graphical one; decoding the logos with QImage does not
// need a display.
QTEST_GUILESS_MAIN(tst_demo_generator)
#include "tst_demo_generator.moc"
