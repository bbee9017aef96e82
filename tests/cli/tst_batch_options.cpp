// Command-line options of relacao-bens: what is accepted, what is refused, and
// that the password never comes from the command line.
#include "cli/batch_options.h"
#include "data/format_settings.h"

#include <QTemporaryDir>
#include <QtTest>

using asset_list::Formato;
using asset_list::Opcao;
using asset_list::Tipo;

// Qt Test pairs each slot ending in _data with the slot of the same name: the first fills a table,
// the second runs once per row and fetches its columns by name. The tests parse an argument list,
// usually kBase plus the options in question, and look at the ParseResult: options is set when the
// arguments are accepted, error holds the message when they are refused. Dates are also checked
// directly through parseBatchDate. Only passwordSources touches state shared between tests, the
// process environment.
class tst_batch_options : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }
    void refused_data();
    void refused();
    void fullChoices();
    void defaults();
    void passwordSources();
    void passwordFileRefused_data();
    void passwordFileRefused();
    void dates_data();
    void dates();
};

namespace {
// A minimal accepted command line: server, user and one output. Rows about a missing server or
// output spell out their own list, because appending to this one cannot leave anything out.
const QStringList kBase = {"--server", "sqlite:/tmp/x", "--user", "DEMO", "--csv", "/tmp/out.csv"};
}

// Each row pairs arguments with a fragment of the expected message, so a row cannot pass because
// the parser stumbled over something else.
void tst_batch_options::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("unknown option") << (kBase + QStringList{"--cor", "azul"}) << "Opção desconhecida";
    QTest::newRow("password on the command line") << (kBase + QStringList{"--password", "x"}) << "ATRIO_PASSWORD";
    QTest::newRow("missing server") << QStringList{"--user", "DEMO", "--csv", "a.csv"} << "--server";
    QTest::newRow("missing output") << QStringList{"--server", "sqlite:/x", "--user", "DEMO"} << "--csv";
    // Here --empresa is the last argument, so nothing follows that could be its value.
    QTest::newRow("missing value") << (kBase + QStringList{"--empresa"}) << "precisa de um valor";
    QTest::newRow("company not a number") << (kBase + QStringList{"--empresa", "abc"}) << "empresa inválido";
    QTest::newRow("negative category") << (kBase + QStringList{"--categoria=-1"}) << "categoria inválido";
    QTest::newRow("bad option value") << (kBase + QStringList{"--opcao", "vendidos"}) << "--opcao";
    QTest::newRow("bad ownership") << (kBase + QStringList{"--tipo", "alheio"}) << "--tipo";
    QTest::newRow("bad format") << (kBase + QStringList{"--formato", "resumido"}) << "Formato inválido";
    QTest::newRow("date not a date") << (kBase + QStringList{"--de", "31/02/2024"}) << "--de";
    QTest::newRow("date in the wrong order") << (kBase + QStringList{"--ate", "2024-01-31"}) << "--ate";
    QTest::newRow("two-digit year") << (kBase + QStringList{"--data-base", "01/01/24"}) << "--data-base";
    QTest::newRow("option taken as a value") << (kBase + QStringList{"--empresa", "--pdf", "x.pdf"}) << "--empresa precisa de um valor";
    // A dash followed by a letter counts as the next option, so --de has no value. The row below
    // differs: -5 is taken as the value and then refused as a code.
    QTest::newRow("short option taken as a value") << (kBase + QStringList{"--de", "-h"}) << "--de precisa de um valor";
    QTest::newRow("negative code as a value") << (kBase + QStringList{"--empresa", "-5"}) << "Código de empresa inválido: -5";
    // QString::toInt would read +5 as 5, so the conversion alone is not enough to refuse it.
    QTest::newRow("code with a plus sign") << (kBase + QStringList{"--empresa", "+5"}) << "empresa inválido";
    QTest::newRow("code with blanks") << (kBase + QStringList{"--categoria", " 5"}) << "categoria inválido";
    QTest::newRow("code in exponent form") << (kBase + QStringList{"--objeto-custo", "1e3"}) << "objeto de custo inválido";
    // U+0665 is the digit five to QChar::isDigit; codes must be written in ASCII digits.
    QTest::newRow("code in Arabic-Indic digits") << (kBase + QStringList{"--tipo-baixa", QString::fromUtf8("\u0665")}) << "tipo de baixa inválido";
    // Beyond 2147483647, the largest 32-bit int.
    QTest::newRow("code too large") << (kBase + QStringList{"--empresa", "99999999999"}) << "empresa inválido";
    // The equals sign supplies a value, though an empty one, so the complaint is about the code
    // and not about a missing value.
    QTest::newRow("empty code") << (kBase + QStringList{"--empresa="}) << "empresa inválido";
    // This text has ten characters, just as dd/mm/yyyy does, so a length check alone would let it
    // through. The same holds for the signed and blank-padded dates below.
    QTest::newRow("negative year") << (kBase + QStringList{"--de", "01/01/-001"}) << "--de";
    QTest::newRow("signed day and month") << (kBase + QStringList{"--de", "+1/+1/2024"}) << "--de";
    QTest::newRow("year zero") << (kBase + QStringList{"--ate", "01/01/0000"}) << "--ate";
    QTest::newRow("blank inside a date") << (kBase + QStringList{"--ate", " 1/01/2024"}) << "--ate";
    QTest::newRow("single-digit day") << (kBase + QStringList{"--data-base", "1/1/2024 "}) << "--data-base";
    // A repeated option is an error; neither the first nor the last value wins silently.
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

// Mixes both ways of giving a value, separate and with an equals sign, and writes BAIXADOS in
// capitals to show that case does not matter there.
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
    // With --opcao baixados the period from --de and --ate is the write-off period; without
    // --opcao, --de fills aquisicaoInicial, as dates() checks.
    QCOMPARE(c.baixaInicial, QDate(2024, 3, 1));
    QCOMPARE(c.baixaFinal, QDate(2024, 3, 31));
    QCOMPARE(c.tipoBaixa, 2);
    QCOMPARE(c.tipo, Tipo::Terceiros);
    QCOMPARE(c.formato, Formato::Sintetico);
    QVERIFY(c.imprimirAgregado);
    // The --csv of kBase counts too and comes first, which the indexes below rely on.
    QCOMPARE(r.options->outputs.size(), 3);
    QCOMPARE(r.options->outputs[0].option, QString("--csv"));
    QCOMPARE(r.options->outputs[1].option, QString("--pdf"));
    QCOMPARE(r.options->outputs[1].path, QByteArray("/tmp/r.pdf"));
    QCOMPARE(r.options->outputs[2].option, QString("--xlsx"));
    QCOMPARE(r.options->outputs[2].path, QByteArray("/tmp/r.xlsx"));
}

void tst_batch_options::defaults()
{
    // An empty date is accepted, unlike an empty code. dataBaseGiven then tells "given empty" from
    // "not given", which the invalid date alone could not.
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

// The variable stays set through all three parses. The second therefore shows that the file takes
// precedence over the environment, and the third that an unreadable file is an error and not a
// reason to fall back on the variable.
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
    // Only the first line is the password, without its carriage return and line feed; the equals
    // sign and semicolon belong to it.
    f.write("senha=com;simbolos\r\nsegunda linha\n");
    // QFile buffers writes, so the file must be closed before the parser reads it.
    f.close();
    r = cli::parseBatchOptions(kBase + QStringList{"--password-file", file});
    QVERIFY(r.options);
    QCOMPARE(r.options->password, QString("senha=com;simbolos"));

    r = cli::parseBatchOptions(kBase + QStringList{"--password-file", dir.filePath("nao-existe")});
    QVERIFY(!r.options);
    // The environment belongs to the whole process; left set, the variable would reach the tests
    // that run later.
    qunsetenv("ATRIO_PASSWORD");
}

void tst_batch_options::passwordFileRefused_data()
{
    // The file given with --password-file, in a fresh folder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing") << "nao-existe" << "o arquivo não existe";
    QTest::newRow("a folder") << "pasta" << "o caminho indica uma pasta";
    // "arquivo" is created as an ordinary file, so nothing can lie beneath it.
    QTest::newRow("under a file") << "arquivo/senha" << "uma parte do caminho não é uma pasta";
    QTest::newRow("one long line") << "longa" << "a primeira linha é longa demais";
}

void tst_batch_options::passwordFileRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("pasta"));
    // std::pair deduces const char* for both names, which gives the two entries the one type the
    // list needs. Each QFile is closed at the end of its pass, before the parse.
    for (const auto &[file, content] : {std::pair{"arquivo", QByteArray("x")}, std::pair{"longa", QByteArray(5000, 'a')}}) {
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const cli::ParseResult r = cli::parseBatchOptions(kBase + QStringList{"--password-file", dir.filePath(name)});
    QVERIFY(!r.options);
    // Fixes the message up to and including the cause; text after it is free.
    QVERIFY2(r.error.startsWith("Não foi possível ler o arquivo de senha " + dir.filePath(name) + ": " + cause), qPrintable(r.error));
}

// An invalid QDate() as the expected value means the text is refused. Accepted years run from 1 to
// 9999.
void tst_batch_options::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("ordinary") << "31/12/2024" << QDate(2024, 12, 31);
    QTest::newRow("first year") << "01/01/0001" << QDate(1, 1, 1);
    QTest::newRow("last year") << "31/12/9999" << QDate(9999, 12, 31);
    QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
    QTest::newRow("no leap day") << "29/02/2023" << QDate();
    QTest::newRow("month 13") << "01/13/2024" << QDate();
    QTest::newRow("year zero") << "01/01/0000" << QDate();
    QTest::newRow("negative year") << "01/01/-001" << QDate();
    QTest::newRow("signs") << "+1/+1/2024" << QDate();
    QTest::newRow("five-digit year") << "01/01/10000" << QDate();
    QTest::newRow("other separator") << "01-01-2024" << QDate();
    // U+FF10 and U+FF11 are the full-width 0 and 1, so the text looks like 01/01/2024 but is not
    // in ASCII digits.
    QTest::newRow("full-width digits") << QString::fromUtf8("\uff10\uff11/01/2024") << QDate();
}

void tst_batch_options::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // Two invalid dates compare equal, so this line serves the refused rows as well.
    QCOMPARE(cli::parseBatchDate(text), date);
    // The same through the options, where a refused date is an error.
    const cli::ParseResult r = cli::parseBatchOptions(kBase + QStringList{"--de", text});
    QCOMPARE(bool(r.options), date.isValid());
    // The guard is needed because a refused date leaves options empty.
    if (r.options) QCOMPARE(r.options->choices.aquisicaoInicial, date);
}

// No application object is created; these tests need no event loop.
QTEST_APPLESS_MAIN(tst_batch_options)
#include "tst_batch_options.moc"
