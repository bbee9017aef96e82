// Command-line options of relacao-bens: what is accepted, what is refused, and
// that the password never comes from the command line.
#include "cli/batch_options.h"
#include "data/format_settings.h"

#include <QTemporaryDir>
#include <QtTest>

using asset_list::Formato;
using asset_list::Opcao;
using asset_list::Tipo;

class tst_batch_options : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void refused_data();
    void refused();
    void fullChoices();
    void defaults();
    void passwordSources();
};

namespace {
const QStringList kBase = {"--server", "sqlite:/tmp/x", "--user", "DEMO", "--csv", "/tmp/out.csv"};
}

void tst_batch_options::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("unknown option") << (kBase + QStringList{"--cor", "azul"}) << "Opção desconhecida";
    QTest::newRow("password on the command line") << (kBase + QStringList{"--password", "x"}) << "ATRIO_PASSWORD";
    QTest::newRow("missing server") << QStringList{"--user", "DEMO", "--csv", "a.csv"} << "--server";
    QTest::newRow("missing output") << QStringList{"--server", "sqlite:/x", "--user", "DEMO"} << "--csv";
    QTest::newRow("missing value") << (kBase + QStringList{"--empresa"}) << "precisa de um valor";
    QTest::newRow("company not a number") << (kBase + QStringList{"--empresa", "abc"}) << "empresa inválido";
    QTest::newRow("negative category") << (kBase + QStringList{"--categoria", "-1"}) << "categoria inválido";
    QTest::newRow("bad option value") << (kBase + QStringList{"--opcao", "vendidos"}) << "--opcao";
    QTest::newRow("bad ownership") << (kBase + QStringList{"--tipo", "alheio"}) << "--tipo";
    QTest::newRow("bad format") << (kBase + QStringList{"--formato", "resumido"}) << "Formato inválido";
    QTest::newRow("date not a date") << (kBase + QStringList{"--de", "31/02/2024"}) << "--de";
    QTest::newRow("date in the wrong order") << (kBase + QStringList{"--ate", "2024-01-31"}) << "--ate";
    QTest::newRow("two-digit year") << (kBase + QStringList{"--data-base", "01/01/24"}) << "--data-base";
    QTest::newRow("given twice") << (kBase + QStringList{"--empresa", "1", "--empresa", "2"}) << "mais de uma vez";
}

void tst_batch_options::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, messagePart);
    const cli::ParseResult r = cli::parseBatchOptions(args);
    QVERIFY(!r.options);
    QVERIFY2(r.error.contains(messagePart), qPrintable(r.error));
}

void tst_batch_options::fullChoices()
{
    const cli::ParseResult r = cli::parseBatchOptions(
        kBase + QStringList{"--empresa", "12", "--categoria", "3", "--objeto-custo=7", "--opcao", "BAIXADOS", "--de", "01/03/2024",
                            "--ate", "31/03/2024", "--tipo-baixa", "2", "--tipo", "terceiros", "--formato", "sintetico",
                            "--agregados", "--pdf", "/tmp/r.pdf", "--xlsx", "/tmp/r.xlsx"});
    QVERIFY2(r.options, qPrintable(r.error));
    const asset_list::Choices &c = r.options->choices;
    QCOMPARE(c.empresa, 12);
    QCOMPARE(c.categoria, 3);
    QCOMPARE(c.objetoCusto, 7);
    QCOMPARE(c.opcao, Opcao::Baixados);
    QCOMPARE(c.baixaInicial, QDate(2024, 3, 1));
    QCOMPARE(c.baixaFinal, QDate(2024, 3, 31));
    QCOMPARE(c.tipoBaixa, 2);
    QCOMPARE(c.tipo, Tipo::Terceiros);
    QCOMPARE(c.formato, Formato::Sintetico);
    QVERIFY(c.imprimirAgregado);
    QCOMPARE(r.options->pdfPath, QString("/tmp/r.pdf"));
    QCOMPARE(r.options->xlsxPath, QString("/tmp/r.xlsx"));
}

void tst_batch_options::defaults()
{
    const cli::ParseResult r = cli::parseBatchOptions(kBase + QStringList{"--data-base", ""});
    QVERIFY2(r.options, qPrintable(r.error));
    const asset_list::Choices &c = r.options->choices;
    QCOMPARE(c.empresa, 0);
    QCOMPARE(c.opcao, Opcao::Todos);
    QCOMPARE(c.tipo, Tipo::Proprio);
    QCOMPARE(c.formato, Formato::Analitico);
    QVERIFY(!c.imprimirAgregado);
    QVERIFY(r.options->dataBaseGiven);  // given empty: "Ativos" without a base date
    QVERIFY(!c.dataBase.isValid());
    QVERIFY(!r.options->deGiven);
}

void tst_batch_options::passwordSources()
{
    qputenv("ATRIO_PASSWORD", "segredo-do-ambiente");
    cli::ParseResult r = cli::parseBatchOptions(kBase);
    QVERIFY(r.options);
    QCOMPARE(r.options->password, QString("segredo-do-ambiente"));

    QTemporaryDir dir;
    const QString file = dir.filePath("senha");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("senha=com;simbolos\r\nsegunda linha\n");
    f.close();
    r = cli::parseBatchOptions(kBase + QStringList{"--password-file", file});
    QVERIFY(r.options);
    QCOMPARE(r.options->password, QString("senha=com;simbolos"));

    r = cli::parseBatchOptions(kBase + QStringList{"--password-file", dir.filePath("nao-existe")});
    QVERIFY(!r.options);
    qunsetenv("ATRIO_PASSWORD");
}

QTEST_APPLESS_MAIN(tst_batch_options)
#include "tst_batch_options.moc"
