// The asset list statements on a small register whose expected figures were
// worked out by hand: which assets each choice lists, in which order, and the
// computed depreciation, residual value, remaining life and currency text.
#include "tests/support/asset_fixture.h"
#include "data/db_error.h"
#include "data/format_settings.h"
#include "data/query.h"
#include "reports/asset_list/asset_list_run.h"
#include "reports/asset_list/asset_list_sql.h"
#include "reports/asset_list/asset_list_statements.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace asset_list;

Q_DECLARE_METATYPE(asset_list::Choices)

namespace {

Choices base(Formato f)
{
    Choices c;
    c.formato = f;
    return c;
}

// Rows of one column as text, in statement order.
QStringList columnText(data::Query &q, const char *column)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.fieldByName(QString::fromUtf8(column))->asString();
    return out;
}

// The first row whose column equals the value, or -1.
int findRow(data::Query &q, const char *column, const QVariant &v, int skip = 0)
{
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setRecNo(r);
        if (q.fieldByName(QString::fromUtf8(column))->value() == v && skip-- == 0) return r;
    }
    return -1;
}

double cents(double v) { return std::round(v * 100.0) / 100.0; }

} // namespace

class tst_asset_statements : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void companyList();
    void listedAssets_data();
    void listedAssets();
    void analyticValues();
    void syntheticValues();
    void baseDateValues();
    void aggregateSubtotals();
    void aggregatedItems();
    void nothingCarriesOverBetweenRuns();
    void columnsInOrder();
    void dateParametersAreCastToDate_data();
    void dateParametersAreCastToDate();
    void everyShippedStatementRunsUnderOraclesRules();
    void everyDateParameterIsCastToDate();
    void readmeGrantsEveryTableRead();

private:
    data::Query &run(const Choices &c);
    QTemporaryDir m_dir;
    TGlobal_Library *m_lib = nullptr;
    data::Query *m_query = nullptr;
};

void tst_asset_statements::initTestCase()
{
    data::pinBrazilianPortuguese();
    const QString path = m_dir.filePath(QStringLiteral("db"));
    writeAssetFixture(path).commit();
    m_lib = new TGlobal_Library;
    session::applyConnectionText(*m_lib->DBXConnection,
                                 {QStringLiteral("sqlite:") + path, QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("1")});
    m_lib->DBXConnection->open();
    m_query = new data::Query(m_lib->DBXConnection);
}

void tst_asset_statements::cleanupTestCase()
{
    delete m_query;
    delete m_lib;
}

data::Query &tst_asset_statements::run(const Choices &c)
{
    const QStringList saved = c.formato == Formato::Analitico ? sqlAnalitico() : sqlSintetico();
    prepareAssetStatement(*m_query, saved, c);
    bindAssetStatement(*m_query, c, c.formato);
    m_query->open();
    return *m_query;
}

void tst_asset_statements::companyList()
{
    data::Query q(m_lib->DBXConnection);
    q.setSql(sqlEmpresa());
    q.open();
    // Only the companies the user may work with, and the entry for all of them;
    // the code in two digits behind Oracle's sign position.
    QCOMPARE(columnText(q, "Nome"), (QStringList{" 01 - Alfa Ltda", " 02 - Beta S.A.", " 04 - Delta Ltda", "<Todas>"}));
    QCOMPARE(columnText(q, "Código"), (QStringList{"1", "2", "4", "0"}));
}

void tst_asset_statements::listedAssets_data()
{
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QStringList>("codes");

    const Choices a = base(Formato::Analitico);
    const Choices s = base(Formato::Sintetico);
    Choices c;

    // Company 3 is not allowed for the user and company 4 has no asset settings.
    // Asset 201 has no brand and is listed all the same; 102 has two exit
    // invoices, one analytic row each; 105's two rate pairs are one row.
    QTest::newRow("analytic, all own assets of every allowed company") << a
        << QStringList{"201", "101", "102", "102", "103", "104", "105", "106", "107", "108"};
    QTest::newRow("synthetic: one row per asset, category 10 before 2") << s
        << QStringList{"201", "101", "102", "103", "104", "105", "106", "107", "108"};
    c = s; c.tipo = Tipo::Terceiros;
    QTest::newRow("third parties' assets") << c << QStringList{"301"};
    c = s; c.tipo = Tipo::Todos;
    QTest::newRow("both ownerships, TERCEIRO empty only here") << c
        << QStringList{"201", "101", "102", "103", "104", "105", "106", "107", "108", "301", "401"};
    c = s; c.empresa = 3;
    QTest::newRow("a company chosen by code") << c << QStringList{"501"};
    c = s; c.empresa = 4;
    QTest::newRow("company without asset settings") << c << QStringList{};
    c = s; c.empresa = 2;
    QTest::newRow("company 2") << c << QStringList{"105"};
    c = s; c.categoria = 10;
    QTest::newRow("one category") << c << QStringList{"201"};
    c = s; c.objetoCusto = 100;
    QTest::newRow("one cost object") << c << QStringList{"101"};

    c = s; c.opcao = Opcao::Ativos; c.dataBase = QDate(2024, 2, 29);
    QTest::newRow("in service at a base date") << c << QStringList{"201", "101", "102", "103", "104", "105", "106", "107"};
    c = s; c.opcao = Opcao::Ativos; c.dataBase = QDate(2024, 3, 15);
    QTest::newRow("written off on the base date itself is out") << c
        << QStringList{"201", "101", "103", "104", "105", "106", "107"};
    c = s; c.opcao = Opcao::Ativos; c.dataBase = QDate(2024, 4, 1);
    QTest::newRow("activated on the base date is in") << c << QStringList{"201", "101", "104", "105", "106", "107", "108"};
    c = s; c.opcao = Opcao::Ativos; c.dataBase = QDate();
    QTest::newRow("in service without a base date selects nothing") << c << QStringList{};

    c = s; c.opcao = Opcao::Adquiridos; c.aquisicaoInicial = QDate(2023, 1, 1); c.aquisicaoFinal = QDate(2023, 4, 1);
    QTest::newRow("acquired in a period, both ends included") << c << QStringList{"106", "107"};
    c = s; c.opcao = Opcao::Adquiridos; c.aquisicaoInicial = QDate(2023, 4, 1); c.aquisicaoFinal = QDate(2023, 1, 1);
    QTest::newRow("period ends reversed") << c << QStringList{};

    c = s; c.opcao = Opcao::Baixados; c.baixaInicial = QDate(2024, 3, 1); c.baixaFinal = QDate(2024, 3, 31);
    QTest::newRow("synthetic written off, type 0 takes the one without type") << c << QStringList{"102", "103"};
    c.formato = Formato::Analitico;
    QTest::newRow("analytic written off, type 0 takes the one without type too") << c
        << QStringList{"102", "102", "103"};
    c.tipoBaixa = 1;
    QTest::newRow("analytic written off, type 1") << c << QStringList{"102", "102"};
    c.formato = Formato::Sintetico;
    QTest::newRow("synthetic written off, type 1") << c << QStringList{"102"};
    c.tipoBaixa = 2;
    QTest::newRow("a type nobody has") << c << QStringList{};
    c = s; c.opcao = Opcao::Baixados; c.baixaInicial = QDate(2024, 3, 15); c.baixaFinal = QDate(2024, 3, 15);
    QTest::newRow("one-day period") << c << QStringList{"102"};
}

void tst_asset_statements::listedAssets()
{
    QFETCH(Choices, choices);
    QFETCH(QStringList, codes);
    QCOMPARE(columnText(run(choices), "CODIGO_BEM"), codes);
}

void tst_asset_statements::analyticValues()
{
    data::Query &q = run(base(Formato::Analitico));

    QVERIFY(findRow(q, "CODIGO_BEM", 101) >= 0);
    QCOMPARE(q.fieldByName("CATEGORIA")->asString(), QString("2 - Moveis"));
    QCOMPARE(q.fieldByName("BEM")->asString(), QString("101 - Mesa"));
    QCOMPARE(q.fieldByName("CODIGO_EMPRESA")->asString(), QString(" 00001"));
    QCOMPARE(q.fieldByName("MARCA")->asString(), QString("11 - Marca A"));
    QCOMPARE(q.fieldByName("MODELO")->asString(), QString("21 - Modelo A"));
    QCOMPARE(q.fieldByName("OBJETO_CUSTO")->asString(), QString("100 - Administracao"));
    QCOMPARE(q.fieldByName("LOCAL")->asString(), QString("1 - Sala 1"));
    QCOMPARE(q.fieldByName("FORNECEDOR")->asString(), QString("500 - Fornecedor X"));
    QCOMPARE(q.fieldByName("NOTA")->asInteger(), 1001);
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_ACUMULADA")->asFloat(), 60.0);
    QCOMPARE(q.fieldByName("DATA_ACUMULADA")->asDateTime().date(), QDate(2024, 3, 31));
    QCOMPARE(cents(q.fieldByName("VALOR_RESIDUAL")->asFloat()), 1140.0);
    QCOMPARE(q.fieldByName("TEMPO_RESIDUAL")->asFloat(), 4.75);
    QCOMPARE(q.fieldByName("VALOR_TOTAL")->asString(), QString("R$ "));  // no outgoing invoice
    QCOMPARE(q.fieldByName("TIPO_BAIXA")->asString(), QString());

    // Two service-invoice items: two rows; one total too large for the format.
    QStringList totals;
    for (int skip = 0; skip < 2; ++skip) {
        QVERIFY(findRow(q, "CODIGO_BEM", 102, skip) >= 0);
        totals << q.fieldByName("NOTA_SAIDA")->asString() + QLatin1Char('=') + q.fieldByName("VALOR_TOTAL")->asString();
        QCOMPARE(q.fieldByName("NOTA")->asInteger(), 3003);  // from the goods-receipt invoice
        QCOMPARE(q.fieldByName("TIPO_BAIXA")->asString(), QString("1 - Venda"));
        QCOMPARE(q.fieldByName("VALOR_RESIDUAL")->asFloat(), 0.0);  // written off
        QCOMPARE(q.fieldByName("TEMPO_RESIDUAL")->asFloat(), 0.0);
    }
    totals.sort();
    QCOMPARE(totals, (QStringList{"5555=R$ 1.234,50", "5556=R$ #################"}));

    // Written off without a type; exit invoice through the return-invoice chain.
    QVERIFY(findRow(q, "CODIGO_BEM", 103) >= 0);
    QVERIFY(q.fieldByName("TIPO_BAIXA")->isNull());
    QCOMPARE(q.fieldByName("NOTA_SAIDA")->asInteger(), 7777);
    QCOMPARE(q.fieldByName("VALOR_TOTAL")->asString(), QString("R$ 0,50"));
    QVERIFY(q.fieldByName("OBJETO_CUSTO")->isNull());

    // Fully depreciated: nothing left, whatever the ledger says.
    QVERIFY(findRow(q, "CODIGO_BEM", 104) >= 0);
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_ACUMULADA")->asFloat(), 100.0);
    QCOMPARE(q.fieldByName("VALOR_RESIDUAL")->asFloat(), 0.0);
    QCOMPARE(q.fieldByName("TEMPO_RESIDUAL")->asFloat(), 0.0);

    // Asset 105 (company 2 adds recorded depreciation to the bases) has a plain
    // ledger and a revaluation at 10 % / 15 %: one row with the whole figure,
    // the synthetic line's.
    QVERIFY(findRow(q, "CODIGO_BEM", 105) >= 0);
    QCOMPARE(findRow(q, "CODIGO_BEM", 105, 1), -1);
    QVERIFY(findRow(q, "CODIGO_BEM", 105) >= 0);
    QCOMPARE(q.fieldByName("CONSIDERA_DEPRECIACAO_ACUM")->asInteger(), 1);
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_TRANS_BEM")->asFloat(), 50.0);
    QCOMPARE(q.fieldByName("TAXA_DEPRECIACAO_NORMAL")->asFloat(), 10.0);
    QCOMPARE(q.fieldByName("TAXA_ANUAL_REAVALIACAO")->asFloat(), 15.0);
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_ACUMULADA")->asFloat(), 10.0);
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_REAVA")->asFloat(), 4.0);
    QCOMPARE(q.fieldByName("VALOR_BASE_REAVALIACAO")->asFloat(), 200.0);
    QCOMPARE(q.fieldByName("VALOR_REAVALIACAO")->asFloat(), 300.0);
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_TRANS_REA")->asFloat(), 20.0);
    QCOMPARE(q.fieldByName("DATA_ACUMULADA")->asDateTime().date(), QDate(2024, 2, 29));
    QCOMPARE(cents(q.fieldByName("VALOR_RESIDUAL")->asFloat()), 1256.0);  // (1050 - 10) + (220 - 4)
    QCOMPARE(q.fieldByName("TEMPO_RESIDUAL")->asFloat(), 9.89);           // 10 - 10 * 14 / 1270

    // Without brand: listed, the brand empty.
    QVERIFY(findRow(q, "CODIGO_BEM", 201) >= 0);
    QVERIFY(q.fieldByName("MARCA")->isNull());
    QCOMPARE(q.fieldByName("MODELO")->asString(), QString("21 - Modelo A"));

    // No ledger: nothing depreciated, the whole life ahead.
    QVERIFY(findRow(q, "CODIGO_BEM", 106) >= 0);
    QVERIFY(q.fieldByName("DATA_ACUMULADA")->isNull());
    QCOMPARE(q.fieldByName("VALOR_RESIDUAL")->asFloat(), 2000.0);
    QCOMPARE(q.fieldByName("TEMPO_RESIDUAL")->asFloat(), 10.0);
}

void tst_asset_statements::syntheticValues()
{
    Choices c = base(Formato::Sintetico);
    c.tipo = Tipo::Todos;
    data::Query &q = run(c);

    // One row for asset 105: both rate pairs together, the highest rates.
    QVERIFY(findRow(q, "CODIGO_BEM", 105) >= 0);
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_ACUMULADA")->asFloat(), 10.0);
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_REAVA")->asFloat(), 4.0);
    QCOMPARE(q.fieldByName("TAXA_DEPRECIACAO_NORMAL")->asFloat(), 10.0);
    QCOMPARE(q.fieldByName("TAXA_ANUAL_REAVALIACAO")->asFloat(), 15.0);
    QCOMPARE(cents(q.fieldByName("VALOR_RESIDUAL")->asFloat()), 1256.0);  // (1050 - 10) + (220 - 4)
    QCOMPARE(q.fieldByName("TEMPO_RESIDUAL")->asFloat(), 9.89);           // 10 - 10 * 14 / 1270
    QCOMPARE(q.fieldByName("BEM")->asString(), QString("Galpao"));

    // A category that does not depreciate, without ledger: no revaluation base,
    // so no residual value; the remaining life is still the whole life.
    QVERIFY(findRow(q, "CODIGO_BEM", 401) >= 0);
    QVERIFY(q.fieldByName("VALOR_BASE_REAVALIACAO")->isNull());
    QVERIFY(q.fieldByName("VALOR_RESIDUAL")->isNull());
    QCOMPARE(q.fieldByName("TEMPO_RESIDUAL")->asFloat(), 4.0);

    // Acquisition-value subtotals per category and in all, from the statement.
    QVERIFY(findRow(q, "CODIGO_BEM", 201) >= 0);
    QCOMPARE(q.fieldByName("SUBTOTAL_VALOR_ORIGINAL")->asFloat(), 90000.0);
    QCOMPARE(q.fieldByName("TOTAL_VALOR_ORIGINAL")->asFloat(), 96000.0);
    QVERIFY(findRow(q, "CODIGO_BEM", 101) >= 0);
    QCOMPARE(q.fieldByName("SUBTOTAL_VALOR_ORIGINAL")->asFloat(), 5300.0);
    QVERIFY(findRow(q, "CODIGO_BEM", 301) >= 0);
    QCOMPARE(q.fieldByName("SUBTOTAL_VALOR_ORIGINAL")->asFloat(), 500.0);
}

void tst_asset_statements::baseDateValues()
{
    Choices c = base(Formato::Sintetico);
    c.opcao = Opcao::Ativos;
    c.dataBase = QDate(2024, 2, 29);
    data::Query &q = run(c);

    QVERIFY(findRow(q, "CODIGO_BEM", 101) >= 0);  // entries after the base date are not counted
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_ACUMULADA")->asFloat(), 40.0);
    QCOMPARE(cents(q.fieldByName("VALOR_RESIDUAL")->asFloat()), 1160.0);
    QCOMPARE(q.fieldByName("TEMPO_RESIDUAL")->asFloat(), 4.83);  // 5 - 5 * 40 / 1200
    QVERIFY(findRow(q, "CODIGO_BEM", 102) >= 0);  // written off after the base date
    QCOMPARE(cents(q.fieldByName("VALOR_RESIDUAL")->asFloat()), 590.0);
    QCOMPARE(q.fieldByName("TEMPO_RESIDUAL")->asFloat(), 0.0);
    QVERIFY(findRow(q, "CODIGO_BEM", 104) >= 0);  // fully depreciated before the base date
    QCOMPARE(q.fieldByName("VALOR_RESIDUAL")->asFloat(), 0.0);
    QVERIFY(findRow(q, "CODIGO_BEM", 105) >= 0);
    QCOMPARE(cents(q.fieldByName("VALOR_RESIDUAL")->asFloat()), 1256.0);

    // Earlier base date: asset 104 becomes fully depreciated after it, asset 105's
    // revaluation counts but none of its ledger.
    c.dataBase = QDate(2024, 1, 15);
    data::Query &e = run(c);
    QVERIFY(findRow(e, "CODIGO_BEM", 104) >= 0);
    QCOMPARE(e.fieldByName("VALOR_RESIDUAL")->asFloat(), 100.0);
    QCOMPARE(e.fieldByName("TEMPO_RESIDUAL")->asFloat(), 0.0);
    QVERIFY(findRow(e, "CODIGO_BEM", 105) >= 0);
    QCOMPARE(e.fieldByName("VALOR_DEPRECIACAO_ACUMULADA")->asFloat(), 0.0);
    QCOMPARE(e.fieldByName("VALOR_BASE_REAVALIACAO")->asFloat(), 200.0);
    QCOMPARE(cents(e.fieldByName("VALOR_RESIDUAL")->asFloat()), 1270.0);
    QCOMPARE(e.fieldByName("TEMPO_RESIDUAL")->asFloat(), 10.0);

    // The analytic statement shows the base date as the date of the totals of
    // an asset with a revaluation.
    c.formato = Formato::Analitico;
    data::Query &a = run(c);
    QVERIFY(findRow(a, "CODIGO_BEM", 105) >= 0);
    QCOMPARE(a.fieldByName("DATA_ACUMULADA")->asDateTime().date(), QDate(2024, 1, 15));
}

void tst_asset_statements::aggregateSubtotals()
{
    Choices c = base(Formato::Sintetico);
    c.imprimirAgregado = true;
    data::Query &q = run(c);
    QVERIFY(findRow(q, "CODIGO_BEM", 106) >= 0);
    QCOMPARE(q.fieldByName("VALOR_ORIGINAL")->asFloat(), 2000.0);  // the asset's own value stays
    QCOMPARE(q.fieldByName("VALOR_ORIGINAL_AGREGADO")->asFloat(), 100.0);
    // The aggregated items 107 and 108 are listed as assets of their own:
    // their values enter the totals once, on their own lines.
    QCOMPARE(q.fieldByName("SUBTOTAL_VALOR_ORIGINAL")->asFloat(), 5300.0);
    QCOMPARE(q.fieldByName("TOTAL_VALOR_ORIGINAL")->asFloat(), 95300.0);
    QVERIFY(findRow(q, "CODIGO_BEM", 107) >= 0);
    QCOMPARE(q.fieldByName("VALOR_ORIGINAL_AGREGADO")->asFloat(), 0.0);

    c.imprimirAgregado = false;
    data::Query &p = run(c);
    QVERIFY(findRow(p, "CODIGO_BEM", 106) >= 0);
    QCOMPARE(p.fieldByName("VALOR_ORIGINAL_AGREGADO")->asFloat(), 0.0);
    QCOMPARE(p.fieldByName("SUBTOTAL_VALOR_ORIGINAL")->asFloat(), 5300.0);
}

void tst_asset_statements::aggregatedItems()
{
    data::Query q(m_lib->DBXConnection);
    q.setSql(sqlAgregado());
    q.paramByName("id_bem").setAsFloat(11);
    q.paramByName("DATA_BASE").clear(data::ftDate);
    q.open();
    QCOMPARE(columnText(q, "CODIGO_BEM"), (QStringList{"107", "108"}));  // by the item's own activation date
    QCOMPARE(columnText(q, "DESCRICAO_BEM"), (QStringList{"Pneu", "Arado"}));
    QCOMPARE(columnText(q, "VALOR_ORIGINAL"), (QStringList{"70", "30"}));
    q.first();
    QCOMPARE(q.fieldByName("DATA_ATIVACAO")->asDateTime().date(), QDate(2023, 6, 1));  // the aggregation's date
    q.close();
    q.paramByName("DATA_BASE").setAsDate(QDate(2024, 1, 1));
    q.open();
    QCOMPARE(columnText(q, "CODIGO_BEM"), QStringList{"107"});
}

void tst_asset_statements::nothingCarriesOverBetweenRuns()
{
    Choices ativos = base(Formato::Sintetico);
    ativos.opcao = Opcao::Ativos;
    ativos.dataBase = QDate(2024, 2, 29);
    ativos.tipo = Tipo::Terceiros;
    run(ativos);
    QVERIFY(m_query->sqlText().contains(kTextoFiltro3));
    // The next run starts again from the saved text: no filter of the last
    // run, and DATA_BASE back to NULL so the ledger counts to the end.
    data::Query &q = run(base(Formato::Sintetico));
    QVERIFY(!q.sqlText().contains(kTextoFiltro3));
    QVERIFY(q.paramByName("DATA_BASE").isNull());
    QCOMPARE(q.paramByName("ATIVO").value().toInt(), 0);
    QVERIFY(findRow(q, "CODIGO_BEM", 101) >= 0);
    QCOMPARE(q.fieldByName("VALOR_DEPRECIACAO_ACUMULADA")->asFloat(), 60.0);
}

void tst_asset_statements::columnsInOrder()
{
    const QStringList analytic = {
        "ID_BEM", "CODIGO_BEM", "CATEGORIA", "BEM", "CODIGO_EMPRESA", "MARCA", "MODELO", "NUMERO_SERIE", "OBJETO_CUSTO", "LOCAL",
        "VALOR_MERCADO", "DATA_AQUISICAO", "DATA_ATIVACAO", "DEPRECIADO", "DATA_DEPRECIADO", "DATA_BAIXA", "FORNECEDOR",
        "NOTA", "VALOR_ORIGINAL", "VALOR_BASE_DEPRECIACAO", "VIDA_UTIL", "TAXA_DEPRECIACAO", "VALOR_DEPRECIACAO_ACUMULADA",
        "VALOR_DEPRECIACAO_REAVA", "DATA_ACUMULADA", "NUMERO_PLACA_REGISTRO", "TIPO_BAIXA", "NOTA_SAIDA", "VALOR_TOTAL",
        "VALOR_BASE_REAVALIACAO", "TAXA_DEPRECIACAO_NORMAL", "TAXA_ANUAL_REAVALIACAO", "VALOR_REAVALIACAO",
        "VALOR_DEPRECIACAO_TRANS_BEM", "CONSIDERA_DEPRECIACAO_ACUM", "VALOR_DEPRECIACAO_TRANS_REA", "VALOR_RESIDUAL",
        "TEMPO_RESIDUAL"};
    const QStringList synthetic = {
        "ID_BEM", "CODIGO_BEM", "CATEGORIA", "BEM", "CODIGO_EMPRESA", "VALOR_MERCADO", "DATA_AQUISICAO", "DATA_ATIVACAO", "DEPRECIADO",
        "DATA_DEPRECIADO", "DATA_BAIXA", "VALOR_ORIGINAL", "VALOR_ORIGINAL_AGREGADO", "VALOR_BASE_DEPRECIACAO", "VIDA_UTIL",
        "TAXA_DEPRECIACAO", "VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_REAVA", "VALOR_BASE_REAVALIACAO",
        "TAXA_DEPRECIACAO_NORMAL", "TAXA_ANUAL_REAVALIACAO", "VALOR_REAVALIACAO", "VALOR_DEPRECIACAO_TRANS_BEM",
        "CONSIDERA_DEPRECIACAO_ACUM", "VALOR_DEPRECIACAO_TRANS_REA", "SUBTOTAL_VALOR_ORIGINAL", "TOTAL_VALOR_ORIGINAL",
        "VALOR_RESIDUAL", "TEMPO_RESIDUAL"};
    QCOMPARE(run(base(Formato::Analitico)).fieldNames(), analytic);
    QCOMPARE(run(base(Formato::Sintetico)).fieldNames(), synthetic);
    // Every statement names the program right after its first SELECT, and the
    // four markers stand on lines of their own.
    for (const QStringList &sql : {sqlEmpresa(), sqlAnalitico(), sqlSintetico(), sqlAgregado()})
        QVERIFY(sql.first().startsWith("SELECT " + kPrgTag));
    for (const QString &m : {kFiltro1, kFiltro2, kFiltro3, kFiltro4}) {
        QVERIFY(sqlAnalitico().contains(m));
        QVERIFY(sqlSintetico().contains(m));
    }
}

// On Oracle a date parameter arrives as a TIMESTAMP WITH TIME ZONE; uncast, the
// DATE column it is compared with would be converted on every row.
void tst_asset_statements::dateParametersAreCastToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("analytic") << sqlAnalitico().join(u'\n');
    QTest::newRow("synthetic") << sqlSintetico().join(u'\n');
    QTest::newRow("aggregated items") << sqlAgregado().join(u'\n');
    QTest::newRow("filter 1") << kTextoFiltro1;
    QTest::newRow("filter 2") << kTextoFiltro2;
    QTest::newRow("filter 3") << kTextoFiltro3;
}

void tst_asset_statements::dateParametersAreCastToDate()
{
    QFETCH(QString, text);
    static const QRegularExpression dateParameter(QStringLiteral(":DATA_[A-Z_]+"));
    static const QRegularExpression cast(QStringLiteral("CAST\\(:DATA_[A-Z_]+ AS DATE\\)"));
    QVERIFY(text.count(dateParameter) > 0);
    QCOMPARE(text.count(cast), text.count(dateParameter));
}

// Every statement the module ships, as it runs it, through the embedded
// engine, which refuses what Oracle would (names over 30 bytes, reserved
// words, functions Oracle lacks): a statement added to the program is checked
// here without being listed by hand.
void tst_asset_statements::everyShippedStatementRunsUnderOraclesRules()
{
    const auto statements = shippedStatements();
    QVERIFY(statements.size() >= 11);
    for (const session::ShippedStatement &st : statements) {
        data::Query q(m_lib->DBXConnection);
        st.prepare(q);
        for (const data::Param &p : q.params()) QVERIFY2(p.isBound(), qPrintable(st.title + ": " + p.name()));
        try {
            q.open();
        } catch (const data::DbError &e) {
            QFAIL(qPrintable(st.title + ": " + e.message()));
        }
    }
}

// The session's time zone is left alone, so a date parameter compared with a
// DATE column must be cast to DATE in every statement (the Oracle driver
// binds a date as a time stamp with a zone).
void tst_asset_statements::everyDateParameterIsCastToDate()
{
    for (const session::ShippedStatement &st : shippedStatements()) {
        data::Query q;
        st.prepare(q);
        const QString text = q.sqlText();
        for (const data::Param &p : q.params()) {
            if (p.dataType() != data::ftDate && p.dataType() != data::ftDateTime) continue;
            const QRegularExpression marker(QStringLiteral(":%1\\b").arg(p.name()), QRegularExpression::CaseInsensitiveOption);
            const QRegularExpression cast(QStringLiteral("CAST\\(:%1 AS DATE\\)").arg(p.name()),
                                          QRegularExpression::CaseInsensitiveOption);
            QVERIFY(text.count(marker) > 0);
            QVERIFY2(text.count(marker) == text.count(cast), qPrintable(st.title + ": " + p.name()));
        }
    }
}

// The README's grants for the DBA name exactly the tables the statements read.
void tst_asset_statements::readmeGrantsEveryTableRead()
{
    QStringList read;
    for (const session::ShippedStatement &st : shippedStatements()) {
        data::Query q;
        st.prepare(q);
        for (const QString &t : session::tablesRead(q.sqlText()))
            if (!read.contains(t)) read << t;
    }
    QFile readme(QStringLiteral(RB_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    static const QRegularExpression grant(QStringLiteral("GRANT SELECT ON (\\S+) TO ATRIO_USER;"));
    QStringList granted;
    for (const QRegularExpressionMatch &m : grant.globalMatch(QString::fromUtf8(readme.readAll()))) granted << m.captured(1);
    read.sort();
    granted.sort();
    QCOMPARE(granted, read);
}

QTEST_MAIN(tst_asset_statements)
#include "tst_asset_statements.moc"
