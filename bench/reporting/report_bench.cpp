// Benchmark of the reporting engine on reports shaped like the asset list's
// synthetic and analytic layouts: time to the first page, pages per second
// into the page cache and to PDF, and peak memory, against the time to read
// the same rows into memory. See ../README.md.

#include "data/dataset.h"
#include "data/format_settings.h"
#include "reporting/elements.h"
#include "reporting/pdf_device.h"
#include "reporting/report.h"
#include "reporting/sub_report.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace reporting;

namespace {

// Flushed per line, so that progress shows at once even when the output goes to a pipe or a file.
void print(const QString &s)
{
    std::fputs((s + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Processor time of the process so far, in seconds: steadier than the wall
// clock on a machine shared with other work.
double cpuSeconds()
{
    timespec t{};
    // This clock adds up the time of all threads of the process, so a step that works in several
    // threads can show more processor time than wall time.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall-clock and processor time of one step.
struct Stopwatch {
    QElapsedTimer wall;
    double cpu0 = 0;
    void start()
    {
        wall.start();
        cpu0 = cpuSeconds();
    }
    struct Lap {
        double wall, cpu;
    };
    // Reads both clocks without stopping or resetting them: a second lap without a new start still
    // counts from the same beginning.
    Lap lap() const { return {double(wall.nsecsElapsed()) / 1e9, cpuSeconds() - cpu0}; }
};

// Peak resident memory of the process so far, in MiB.
double peakMiB()
{
    // The kernel gives the figure in kB after the six characters of the key: "VmHWM: 204800 kB"
    // gives 200.0. Zero means that it could not be read.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts a new peak: VmHWM falls back to the present resident size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs is the kernel's command to reset the peak. If the file cannot be
    // opened nothing changes, and later figures then include the peaks of earlier steps.
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The order of a column list is a contract: the table, the insert's placeholders and the data
// set's field definitions are all made from it by position.
struct Column {
    QString name;
    data::FieldType type;
};

// The part after the semicolon is the pattern for negative numbers.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
const QString kRate = QStringLiteral("0.00 %");

// --------------------------------------------------------------- rows

QVector<Column> syntheticColumns()
{
    // The names must be those that buildSynthetic binds its elements to; a column added to the
    // layout has to be added here too.
    QVector<Column> c{{"CATEGORIA", data::ftString}, {"CODIGO_BEM", data::ftInteger}, {"BEM", data::ftString},
                      {"DATA_AQUISICAO", data::ftTimeStamp}, {"DATA_ATIVACAO", data::ftTimeStamp},
                      {"DATA_BAIXA", data::ftTimeStamp}};
    // SUBTOTAL_VALOR_ORIGINAL and TOTAL_VALOR_ORIGINAL are filled by valueOf like the other
    // columns. They are not sums of the rows, so the totals printed from them do not add up with
    // the detail lines.
    for (const char *n : {"VALOR_ORIGINAL", "TAXA_DEPRECIACAO", "VALOR_MERCADO", "VALOR_BASE_DEPRECIACAO",
                          "VALOR_DEPRECIACAO_ACUMULADA", "VALOR_REAVALIACAO", "VALOR_BASE_REAVALIACAO",
                          "VALOR_DEPRECIACAO_REAVA", "VALOR_RESIDUAL", "TEMPO_RESIDUAL", "TAXA_DEPRECIACAO_NORMAL",
                          "TAXA_ANUAL_REAVALIACAO", "SUBTOTAL_VALOR_ORIGINAL", "TOTAL_VALOR_ORIGINAL"})
        c.append({QString::fromLatin1(n), data::ftFloat});
    return c;
}

QVector<Column> analyticColumns()
{
    // The counterpart for buildAnalytic, with the same need for matching names. VALOR_TOTAL is
    // text here, unlike the other amounts, and the layout prints it without a number format.
    QVector<Column> c{{"CATEGORIA", data::ftString}, {"BEM", data::ftString}, {"CODIGO_EMPRESA", data::ftInteger}};
    for (const char *n : {"MARCA", "MODELO", "NUMERO_SERIE", "NUMERO_PLACA_REGISTRO", "OBJETO_CUSTO", "LOCAL",
                          "FORNECEDOR", "NOTA", "TIPO_BAIXA", "NOTA_SAIDA", "VALOR_TOTAL"})
        c.append({QString::fromLatin1(n), data::ftString});
    for (const char *n : {"DATA_ATIVACAO", "DATA_AQUISICAO", "DATA_ACUMULADA", "DATA_BAIXA"})
        c.append({QString::fromLatin1(n), data::ftTimeStamp});
    for (const char *n : {"VALOR_MERCADO", "VALOR_ORIGINAL", "VALOR_BASE_DEPRECIACAO", "VIDA_UTIL",
                          "TAXA_DEPRECIACAO", "VALOR_DEPRECIACAO_ACUMULADA", "VALOR_BASE_REAVALIACAO",
                          "TEMPO_RESIDUAL", "VALOR_DEPRECIACAO_REAVA", "VALOR_RESIDUAL", "TAXA_DEPRECIACAO_NORMAL",
                          "TAXA_ANUAL_REAVALIACAO"})
        c.append({QString::fromLatin1(n), data::ftFloat});
    return c;
}

// A deterministic value for row r of a column, as the database would hold it.
QVariant valueOf(const Column &c, int r, int rowsPerCategory)
{
    // Integer division keeps a category's rows together, as the report group needs: with 400 rows
    // per category, rows 0 to 399 give category 1 and row 400 starts category 2.
    if (c.name == "CATEGORIA") return QStringLiteral("%1 - Categoria de bens %1").arg(r / rowsPerCategory + 1);
    // Differs on each row, so that the analytic layout's group on BEM breaks once per asset.
    if (c.name == "BEM") return QStringLiteral("%1 - Bem patrimonial de teste número %1").arg(r + 1);
    // Six rows in seven have a null here; rows 0, 7, 14 and so on go on to get a date below.
    if (c.name == "DATA_BAIXA" && r % 7 != 0) return QVariant();
    switch (c.type) {
    case data::ftInteger: return r + 1;
    case data::ftTimeStamp:
        // The length of the name shifts the columns against each other, so two dates of one row
        // differ when their names differ in length. Row 1 of DATA_ATIVACAO (13 letters) gives 37 +
        // 143 = 180 days, which is 2010-06-30.
        return QDate(2010, 1, 1).addDays((r * 37 + c.name.size() * 11) % 4000).toString(QStringLiteral("yyyy-MM-dd"));
    case data::ftFloat:
        // Rates and durations stay below 20, to suit their narrow columns: row 1 of TEMPO_RESIDUAL
        // (14 letters) gives (13 + 14) / 100 = 0.27.
        if (c.name.startsWith("TAXA") || c.name == "TEMPO_RESIDUAL" || c.name == "VIDA_UTIL")
            return double((r * 13 + c.name.size()) % 2000) / 100.0;
        // Amounts lie between 0.00 and 99,999.99: row 0 of VALOR_ORIGINAL gives 14 * 104729 =
        // 1466206 hundredths, or 14,662.06.
        return double((r * 7919 + c.name.size() * 104729) % 10000000) / 100.0;
    default: return QStringLiteral("%1 %2").arg(c.name.toLower()).arg(r % 997);
    }
}

// Creates LINHAS in the database behind an already open connection and fills it. Dates go into
// TEXT columns, as the yyyy-MM-dd strings that valueOf makes. A failed insert ends the program.
void writeRows(const QString &connection, const QVector<Column> &cols, int rows, int rowsPerCategory)
{
    QSqlDatabase db = QSqlDatabase::database(connection);
    QStringList defs, marks;
    for (const Column &c : cols) {
        defs << c.name + (c.type == data::ftFloat ? " REAL" : c.type == data::ftInteger ? " INTEGER" : " TEXT");
        marks << "?";
    }
    QSqlQuery q(db);
    q.exec("CREATE TABLE LINHAS (" + defs.join(", ") + ")");
    // One transaction around the inserts; without it SQLite would commit each row by itself, and
    // filling the table would take far longer.
    db.transaction();
    q.prepare("INSERT INTO LINHAS VALUES (" + marks.join(", ") + ")");
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < cols.size(); ++i) q.bindValue(i, valueOf(cols[i], r, rowsPerCategory));
        if (!q.exec()) qFatal("insert: %s", qPrintable(q.lastError().text()));
    }
    db.commit();
}

// Reads the rows into an in-memory data set, as a report's pipeline holds them.
std::unique_ptr<data::DataSet> readRows(const QString &connection, const QVector<Column> &cols)
{
    // The definitions come first, then the rows, then open. The caller owns the result, and the
    // report works on a plain pointer to it, so it has to live as long as pages are produced.
    auto ds = std::make_unique<data::DataSet>();
    QVector<data::FieldDef> defs;
    for (const Column &c : cols) defs.append({c.name, c.type, 60});
    ds->setFieldDefs(defs);
    QSqlQuery q(QSqlDatabase::database(connection));
    // Forward only spares the driver a cache of rows already read, so the memory measured after
    // reading is mostly that of the data set itself.
    q.setForwardOnly(true);
    // The star returns the columns in the order of CREATE TABLE, which is that of cols, so value i
    // belongs to definition i. The groups also rely on the rows coming back as they were inserted,
    // with each category in one run.
    if (!q.exec("SELECT * FROM LINHAS")) qFatal("select: %s", qPrintable(q.lastError().text()));
    const int n = int(cols.size());
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) row[i] = q.value(i);
        ds->appendRow(std::move(row));
    }
    ds->open();
    return ds;
}

// --------------------------------------------------------------- layouts

template <class T>
T *text(Band *b, const QString &name, double x, double y, double w, double h, double pt, bool bold = false,
        bool italic = false)
{
    // The shared start of the text elements: creates one of type T in the band and sets its place
    // and font. The returned pointer is for further settings; callers do not delete it.
    T *t = b->add<T>(name);
    t->setGeometry(x, y, w, h);
    t->setFont(QStringLiteral("Arial"), pt, bold, italic);
    return t;
}

Label *label(Band *b, const QString &name, const QString &caption, double x, double y, double w, double h, double pt,
             bool bold = false, bool italic = false)
{
    Label *l = text<Label>(b, name, x, y, w, h, pt, bold, italic);
    l->setText(caption);
    return l;
}

// The element's name is "db" plus the field name, so the same field in two bands gives two
// elements of one name, such as VALOR_ORIGINAL in the detail and in the aggregates.
DBText *field(Band *b, const QString &f, double x, double y, double w, double h, double pt, const QString &format = {},
              TextAlignment a = TextAlignment::Left, bool bold = false)
{
    DBText *t = text<DBText>(b, "db" + f, x, y, w, h, pt, bold);
    t->setDataField(f);
    t->setDisplayFormat(format);
    t->setAlignment(a);
    return t;
}

void rule(Band *b, const QString &name, double y, double w)
{
    b->add<reporting::Line>(name)->setGeometry(0, y, w, 0.5);
}

// Builds the header and footer that both layouts share. Positions at the right edge are computed
// from the printable width at the moment of the call, so the orientation has to be set before it.
void pageFrame(Report &r, const QString &title, int *headerRuns)
{
    const double w = r.pageSetup().printableWidth();
    Band *ph = r.pageHeader();
    ph->setHeight(37.3);
    auto *logo = ph->add<Image>("ppImage1");
    logo->setGeometry(0, 0, 47.9, 16.1);
    logo->setStretch(true);
    logo->setCenter(true);
    // The header has a picture, so the cost of images on each page is part of the measured times.
    QImage img(400, 130, QImage::Format_RGB32);
    img.fill(QColor(30, 60, 120));
    logo->setPicture(img);
    auto *t = label(ph, "lbTitulo", title, w - 120, 0, 120, 7, 14, true);
    t->setAlignment(TextAlignment::Right);
    rule(ph, "lnTopo", 17, w);
    const char *captions[] = {"Empresa:", "Objeto Custo:", "Opção:", "Categoria:", "Tipo:"};
    QList<Label *> values;
    // Five lines of 3.5 from 18 down end at 35.5, just above the closing rule at 36.5. A sixth
    // would run over the rule and out of the band's height of 37.3.
    for (int i = 0; i < 5; ++i) {
        auto *c = label(ph, QStringLiteral("lbCap%1").arg(i), QString::fromUtf8(captions[i]), 0, 18 + i * 3.5, 25, 3.5, 8,
                        false, true);
        c->setAlignment(TextAlignment::Right);
        values << label(ph, QStringLiteral("lbVal%1").arg(i), {}, 26, 18 + i * 3.5, 150, 3.5, 8, false, true);
    }
    rule(ph, "lnFim", 36.5, w);
    // The values are set by the band's hook and not once at build time, so the cost of running a
    // hook and changing texts is measured with the header. The lambda keeps plain pointers to the
    // labels and the counter, which must be alive while pages are produced.
    ph->setBeforePrint([values, headerRuns] {
        ++*headerRuns;
        values[0]->setText(QStringLiteral("1 - Empresa de Demonstração"));
        values[1]->setText(QStringLiteral("Todos"));
        values[2]->setText(QStringLiteral("Ativos - Data Base: 31/12/2023"));
        values[3]->setText(QStringLiteral("Todas"));
        values[4]->setText(QStringLiteral("Todos"));
    });
    Band *pf = r.pageFooter();
    pf->setHeight(4.2);
    rule(pf, "lnRodape", 0, w);
    label(pf, "lbLumora", "LUMORA Software", 0, 0.5, 40, 3.5, 8);
    label(pf, "ppNomeUsuario", QStringLiteral("Usuário: ATRIO"), 50, 0.5, 50, 3.5, 8);
    label(pf, "lbEmissao", QStringLiteral("Emissão:"), 110, 0.5, 15, 3.5, 8);
    auto *when = text<SystemVariable>(pf, "svEmissao", 125, 0.5, 30, 3.5, 8);
    when->setVarType(SystemVariable::PrintDateTime);
    when->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:nn"));
    label(pf, "lbPagina", QStringLiteral("Página:"), w - 25, 0.5, 12, 3.5, 8);
    // Keeps the default kind of SystemVariable, which the caption before it takes to be the page
    // number; the print time above sets its kind explicitly.
    auto *page = text<SystemVariable>(pf, "svPagina", w - 12, 0.5, 12, 3.5, 8);
    page->setAlignment(TextAlignment::Right);
}

// The filled bar is added before the two texts that lie on it. It is 4.5 high from 0.5 down, so it
// ends at 5, and the calling band has to be at least that high.
void categoryBar(Band *b, double w, double pt)
{
    auto *bar = b->add<Shape>("shCategoria");
    bar->setGeometry(0, 0.5, w, 4.5);
    bar->setFillColor(QColor(238, 238, 238));
    label(b, "lbCategoria", "Categoria:", 1, 1, 20, 4, pt, true);
    field(b, "CATEGORIA", 21, 1, 150, 4, pt, {}, TextAlignment::Left, true);
}

// Owns what the layout needs beyond the report itself. The sub-report and the detail hook hold
// plain pointers to the data set, so this has to stay alive while pages are produced. The pointer
// stays null without aggregates.
struct Synthetic {
    std::unique_ptr<data::DataSet> aggregates;  // the rows of the sub-report, reloaded per asset
};

void buildSynthetic(Report &r, Synthetic &s, bool withAggregates, int *headerRuns)
{
    // Must come before printableWidth is read, or the header, rules and category bar would be laid
    // out for the portrait width.
    r.pageSetup().orientation = QPageLayout::Landscape;
    r.pageSetup().marginBottom = 16.002;
    const double w = r.pageSetup().printableWidth();
    pageFrame(r, QStringLiteral("Relação de Bens - Sintético"), headerRuns);

    // With sum set, a column gets a running total in the group footer and one in the summary.
    // VALOR_ORIGINAL has it off because its totals come from fields of the row.
    struct Col {
        const char *heading, *field;
        double width;
        QString format;
        bool sum;
    };
    // The order is that of the page, from left to right. The 17 widths add up to 245, and with a
    // gap of 1 between columns the last one ends at 261; widening one column moves those after it.
    const QList<Col> cols{
        {"Bem", "CODIGO_BEM", 9, {}, false}, {"Descrição", "BEM", 32, {}, false},
        {"Aquisição", "DATA_AQUISICAO", 13, {}, false}, {"Ativação", "DATA_ATIVACAO", 13, {}, false},
        {"Data Baixa", "DATA_BAIXA", 13, {}, false}, {"Valor Original", "VALOR_ORIGINAL", 15.5, kMoney, false},
        {"Taxa         Depreciação", "TAXA_DEPRECIACAO", 11, kRate, false},
        {"Valor Mercado", "VALOR_MERCADO", 15.5, kMoney, true},
        {"Base Depreciação", "VALOR_BASE_DEPRECIACAO", 15.5, kMoney, true},
        {"Vlr. Depreciação", "VALOR_DEPRECIACAO_ACUMULADA", 15.5, kMoney, true},
        {"Valor Reavaliação", "VALOR_REAVALIACAO", 15.5, kMoney, true},
        {"Base Reavaliação", "VALOR_BASE_REAVALIACAO", 15.5, kMoney, true},
        {"Vlr. Depreciação Reavaliação", "VALOR_DEPRECIACAO_REAVA", 15.5, kMoney, true},
        {"Valor Residual", "VALOR_RESIDUAL", 15.5, kMoney, true},
        {"Tempo   Residual", "TEMPO_RESIDUAL", 10, kMoney, false},
        {"Normal", "TAXA_DEPRECIACAO_NORMAL", 10, kRate, false}, {"Anual", "TAXA_ANUAL_REAVALIACAO", 10, kRate, false}};

    // The group breaks when CATEGORIA changes from one row to the next, so unsorted rows would
    // give repeated headings and split subtotals.
    Group *g = r.addGroup("ppGroup1", "CATEGORIA");
    Band *gh = g->header();
    gh->setHeight(14);
    categoryBar(gh, w, 8);
    rule(gh, "lnCab1", 5.5, w);
    rule(gh, "lnCab2", 13.5, w);
    Band *d = r.detail();
    d->setHeight(3.5);
    Band *gf = g->footer();
    gf->setHeight(4.5);
    rule(gf, "lnSub", 0, w);
    label(gf, "lbSubtotal", "Subtotal", 0, 0.5, 20, 3.5, 7);
    Band *sm = r.summary();
    sm->setHeight(5);
    rule(sm, "lnTot1", 0, w);
    label(sm, "lbTotalGeral", "Total Geral", 0, 0.5, 20, 3.5, 7, true);
    rule(sm, "lnTot2", 4.5, w);

    double x = 0;
    for (const Col &c : cols) {
        const QString f = QString::fromLatin1(c.field);
        // Columns with a number format and the asset code align right, the others left; the
        // heading takes the same side as its values.
        const bool right = !c.format.isEmpty() || f == "CODIGO_BEM";
        const TextAlignment a = right ? TextAlignment::Right : TextAlignment::Left;
        auto *h = label(gh, "hd" + f, QString::fromUtf8(c.heading), x, 6, c.width, 7, 7, true);
        // Long headings wrap within the height of 7, which leaves room for two lines or so above
        // the rule at 13.5.
        h->setWordWrap(true);
        h->setAlignment(a);
        field(d, f, x, 0, c.width, 3.5, 7, c.format, a);
        if (f == "VALOR_ORIGINAL") {
            field(gf, "SUBTOTAL_VALOR_ORIGINAL", x, 0.5, c.width, 3.5, 7, kMoney, TextAlignment::Right);
            field(sm, "TOTAL_VALOR_ORIGINAL", x, 0.5, c.width, 3.5, 7, kMoney, TextAlignment::Right, true);
        }
        if (c.sum) {
            auto *sub = text<DBCalc>(gf, "sub" + f, x, 0.5, c.width, 3.5, 7);
            sub->setDataField(f);
            // The reset group makes the subtotal start again with each category. The grand total
            // below has none and runs over the whole report. Neither sets a calculation type, so
            // both depend on the default of DBCalc.
            sub->setResetGroup(g);
            sub->setDisplayFormat(kMoney);
            sub->setAlignment(TextAlignment::Right);
            auto *tot = text<DBCalc>(sm, "tot" + f, x, 0.5, c.width, 3.5, 7, true);
            tot->setDataField(f);
            tot->setDisplayFormat(kMoney);
            tot->setAlignment(TextAlignment::Right);
        }
        x += c.width + 1;
    }

    // Without aggregates the detail band stays 3.5 high and has no hook, so its rows cost only
    // their own fields.
    if (!withAggregates) return;
    // The row's own 3.5 plus the 5 of the sub-report, which starts right under the fields.
    d->setHeight(8.5);
    auto *sub = d->add<SubReport>("SubRepAgregado");
    sub->setGeometry(7.4, 3.5, 150, 5);
    s.aggregates = std::make_unique<data::DataSet>();
    // The sub-report reads a data set of its own, separate from the report's rows. It is still
    // empty and undefined here; the hook below fills it for each asset.
    sub->setDataPipeline(s.aggregates.get());
    sub->title()->setHeight(7);
    label(sub->title(), "lbAgregados", "Agregados", 0, 0, 30, 3, 7, true);
    const char *heads[] = {"Código", "Descrição", "Data Aquisição", "Data Ativação", "Valor Original"};
    for (int i = 0; i < 5; ++i)
        label(sub->title(), QStringLiteral("hdAgr%1").arg(i), QString::fromUtf8(heads[i]), i * 28.0, 3, 28, 3, 6, true, true);
    rule(sub->title(), "lnAgr", 6.5, 140);
    sub->detail()->setHeight(3);
    field(sub->detail(), "CODIGO_BEM", 0, 0, 28, 3, 6, {}, TextAlignment::Right);
    field(sub->detail(), "DESCRICAO_BEM", 28, 0, 28, 3, 6);
    field(sub->detail(), "DATA_AQUISICAO", 56, 0, 28, 3, 6);
    field(sub->detail(), "DATA_ATIVACAO", 84, 0, 28, 3, 6);
    field(sub->detail(), "VALOR_ORIGINAL", 112, 0, 28, 3, 6, kMoney, TextAlignment::Right);
    sub->summary()->setHeight(4);
    rule(sub->summary(), "lnAgrTot", 0, 140);
    label(sub->summary(), "lbAgrTotal", "Total:", 90, 0.5, 20, 3, 6, true, true);
    auto *agrTotal = text<DBCalc>(sub->summary(), "dcAgrTotal", 112, 0.5, 28, 3, 6, true, true);
    agrTotal->setDataField("VALOR_ORIGINAL");
    agrTotal->setDisplayFormat(kMoney);
    agrTotal->setAlignment(TextAlignment::Right);

    // Taken from the report now, so the report's data pipeline has to be set before this function
    // is called with aggregates.
    data::DataSet *rows = r.dataPipeline();
    data::DataSet *agr = s.aggregates.get();
    // Runs before each detail band prints, while the main data set stands on that asset's row, so
    // the items are in place when the sub-report reads them. The set is closed and defined anew
    // for each asset before items are appended.
    d->setBeforePrint([rows, agr] {
        // every tenth asset has two aggregated items
        agr->close();
        agr->setFieldDefs({{"CODIGO_BEM", data::ftInteger}, {"DESCRICAO_BEM", data::ftString, 60},
                           {"DATA_AQUISICAO", data::ftTimeStamp}, {"DATA_ATIVACAO", data::ftTimeStamp},
                           {"VALOR_ORIGINAL", data::ftFloat}});
        const int id = int(rows->fieldByName("CODIGO_BEM")->asInteger());
        // Asset 20 gets items 2001 and 2002 with values 100 and 200, so its sub-report totals 300.
        // Asset 21 gets none, and the set is then opened empty.
        if (id % 10 == 0)
            for (int k = 1; k <= 2; ++k)
                agr->appendRow({id * 100 + k, QStringLiteral("Item agregado %1").arg(k), QStringLiteral("2015-03-01"),
                                QStringLiteral("2015-04-01"), 100.0 * k});
        agr->open();
    });
}

void buildAnalytic(Report &r, int *headerRuns)
{
    r.pageSetup().marginBottom = 16.002;
    const double w = r.pageSetup().printableWidth();
    pageFrame(r, QStringLiteral("Relação de Bens - Analítico"), headerRuns);

    // The groups are added from the outside in: the category first, then the asset inside it. The
    // footer used for subtotals further down is that of the category.
    Group *g1 = r.addGroup("ppGroup1", "CATEGORIA");
    g1->header()->setHeight(5.5);
    categoryBar(g1->header(), w, 9);
    Group *g2 = r.addGroup("ppGroup2", "BEM");
    // The whole asset is printed from the header of the inner group. As BEM differs on each row,
    // this header comes once per row, and the detail band is left with nothing to show.
    Band *block = g2->header();
    block->setHeight(57.7);
    rule(block, "lnBloco", 0, w);

    // caption, field, format (empty: as is), width of the value
    struct Item {
        const char *caption, *field;
        QString format;
        double width;
    };
    // Each inner list is one printed line, placed from left to right. A field named here must
    // exist in analyticColumns.
    const QList<QList<Item>> lines{
        {{"Bem:", "BEM", {}, 120}, {"Empresa:", "CODIGO_EMPRESA", {}, 15}},
        {{"Marca:", "MARCA", {}, 60}, {"Modelo:", "MODELO", {}, 60}},
        {{"Data Ativação:", "DATA_ATIVACAO", {}, 18}, {"No Série:", "NUMERO_SERIE", {}, 30},
         {"No Placa (Registro):", "NUMERO_PLACA_REGISTRO", {}, 25}, {"Vr. Mercado:", "VALOR_MERCADO", kMoney, 22}},
        {{"Obj. Custo:", "OBJETO_CUSTO", {}, 60}, {"Local:", "LOCAL", {}, 60}},
        {{"Data Aquisição:", "DATA_AQUISICAO", {}, 18}, {"Fornecedor:", "FORNECEDOR", {}, 45},
         {"Nota:", "NOTA", {}, 18}, {"Valor Original:", "VALOR_ORIGINAL", kMoney, 22}},
        {{"Valor Base:", "VALOR_BASE_DEPRECIACAO", kMoney, 22}, {"Vida Útil:", "VIDA_UTIL", {}, 8},
         {"Taxa Depreciação:", "TAXA_DEPRECIACAO", kRate, 15}, {"Acumulada:", "VALOR_DEPRECIACAO_ACUMULADA", kMoney, 22},
         {"em", "DATA_ACUMULADA", {}, 18}},
        {{"Valor Base (Reavaliação):", "VALOR_BASE_REAVALIACAO", kMoney, 22},
         {"Tempo Residual:", "TEMPO_RESIDUAL", QStringLiteral("#,0.##;-#,0.##"), 12},
         {"Acumulada (Reavaliação):", "VALOR_DEPRECIACAO_REAVA", kMoney, 22}},
        {{"Valor Residual:", "VALOR_RESIDUAL", kMoney, 22}, {"Taxa depreciação Reavaliação:", "TAXA_DEPRECIACAO_NORMAL", kMoney, 15},
         {"Taxa anual após Reavaliação:", "TAXA_ANUAL_REAVALIACAO", kMoney, 15}},
        {{"Data:", "DATA_BAIXA", {}, 18}, {"Tipo:", "TIPO_BAIXA", {}, 60}},
        {{"Nota Saída:", "NOTA_SAIDA", {}, 30}, {"Valor:", "VALOR_TOTAL", {}, 30}},
    };
    // Keyed by the index in lines: the title is printed above that line. Inserting a line before
    // one of these moves the titles to the wrong place unless the keys change too.
    const QMap<int, QString> sections{{4, QStringLiteral("Aquisição")}, {5, QStringLiteral("Depreciação")},
                                      {8, QStringLiteral("Baixa")}};
    // Ten lines and three section titles at 4 each take y from 1 to 53, inside the band's 57.7; a
    // new line has to fit in what is left or the height must grow.
    double y = 1;
    int n = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (sections.contains(i)) {
            label(block, QStringLiteral("lbSecao%1").arg(i), sections[i], 0, y, 40, 3.5, 8, true, true);
            y += 4;
        }
        double x = 0;
        for (const Item &it : lines[i]) {
            // A rough width from the caption's length, at least 12: "Bem:" would get 6 and is
            // raised to 12. strlen counts UTF-8 bytes, so an accented letter counts twice: "Vida
            // Útil:" has 11 bytes and gets 16.5.
            const double cw = std::max(12.0, std::strlen(it.caption) * 1.5);
            // n runs on across the lines, so each caption has its own name. The first line, with
            // the asset and the company, is set apart in bold, its values one point larger.
            label(block, QStringLiteral("lbItem%1").arg(n++), QString::fromUtf8(it.caption), x, y, cw, 3.5, 8, i == 0, i == 0);
            x += cw + 1;
            field(block, QString::fromLatin1(it.field), x, y, it.width, 3.5, i == 0 ? 9 : 8, it.format,
                  it.format.isEmpty() ? TextAlignment::Left : TextAlignment::Right, i == 0);
            x += it.width + 2;
        }
        y += 4;
    }
    // The rows still pass through the detail band and feed the totals, but it takes no space on
    // the page.
    r.detail()->setHeight(0);

    Band *gf = g1->footer();
    gf->setHeight(5);
    rule(gf, "lnSub", 0, w);
    label(gf, "lbSubtotal", "Subtotal", 0, 0.8, 20, 4, 9);
    Band *sm = r.summary();
    sm->setHeight(6);
    rule(sm, "lnTot1", 0, w);
    label(sm, "lbTotalGeral", "Total Geral", 0, 0.8, 25, 4, 9, true);
    rule(sm, "lnTot2", 5.5, w);
    struct Total {
        const char *caption, *field;
        DBCalc::CalcType type;
    };
    const Total totals[] = {{"Quantidade:", "BEM", DBCalc::Count}, {"Valor Original:", "VALOR_ORIGINAL", DBCalc::Sum},
                            {"Acumulada:", "VALOR_DEPRECIACAO_ACUMULADA", DBCalc::Sum},
                            {"Residual:", "VALOR_RESIDUAL", DBCalc::Sum}};
    // Each total takes 42, a caption of 22 and a value of 20, so the four start at 30, 72, 114 and
    // 156 and the last ends at 198.
    double x = 30;
    for (const Total &t : totals) {
        // The same four totals go into the category footer and the summary, at the same positions,
        // so that the columns line up. The flag ends the names in 0 for the subtotal and 1 for the
        // grand total.
        for (Band *b : {gf, sm}) {
            const bool grand = b == sm;
            label(b, QStringLiteral("lb%1%2").arg(t.field).arg(grand), QString::fromUtf8(t.caption), x, 0.8, 22, 4, 9, grand);
            auto *c = text<DBCalc>(b, QStringLiteral("dc%1%2").arg(t.field).arg(grand), x + 22, 0.8, 20, 4, 9, grand);
            c->setDataField(t.field);
            c->setCalcType(t.type);
            // Only the footer's total restarts with each category; the summary's keeps counting to
            // the end.
            if (!grand) c->setResetGroup(g1);
            // The count stays without a format, or 200 assets would print with decimals.
            if (t.type == DBCalc::Sum) c->setDisplayFormat(kMoney);
            c->setAlignment(TextAlignment::Right);
        }
        x += 42;
    }
}


// The median of repeated laps, wall and processor time each on its own.
Stopwatch::Lap median(std::vector<Stopwatch::Lap> laps)
{
    // Picks one member of the laps and takes its median alone, so the wall and processor figures
    // of a result can come from different repetitions. An even count averages the two middle
    // values: 10, 20, 30, 40 gives 25. There must be at least one lap.
    auto mid = [&](double Stopwatch::Lap::*m) {
        std::vector<double> v;
        for (const auto &l : laps) v.push_back(l.*m);
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    return {mid(&Stopwatch::Lap::wall), mid(&Stopwatch::Lap::cpu)};
}

// One way of keeping the pages: its laps per step over the repetitions and
// the peak memory of each path in its first repetition.
struct Mode {
    QString name;
    bool allInMemory = false;
    std::vector<Stopwatch::Lap> first, all, preview, pdf;
    double peakAll = 0, peakPreview = 0, peakPdf = 0;
};

// The steps 2 to 5 once (see ../README.md).
// The pages produced.
int runSteps(Report &report, Mode &m, bool measurePeaks, const QString &pdf)
{
    // Set before the first reset, so that each of the paths below produces its pages under this
    // mode.
    report.setAllPagesInMemory(m.allInMemory);
    Stopwatch t;

    t.start();
    // Each path starts by dropping the pages of the one before; otherwise it would find them ready
    // and time almost nothing. The reset itself is part of the lap.
    report.resetPages();
    report.produceNextPage();
    m.first.push_back(t.lap());

    // Done before the clock starts, so the write to /proc is not timed. The peak is likewise read
    // after the lap is taken.
    resetPeak();
    t.start();
    report.resetPages();
    report.produceAll();
    m.all.push_back(t.lap());
    // Taken in the first repetition only, because the heap that earlier runs leave behind would
    // raise the figure.
    if (measurePeaks) m.peakAll = peakMiB();
    const int pages = report.pageCount();

    // what the preview does: the first page, paging to the last, and back
    resetPeak();
    t.start();
    report.resetPages();
    // A checksum of sizes: the way forward adds the number of drawing commands of each page and
    // the way back subtracts it, so the sum returns to 0 if the pages read back are as long as
    // those produced. It does not compare their contents.
    qsizetype commands = 0;
    // A page is produced only when i has reached the number of pages there are, and is then read
    // at once; the loop ends when no further page comes. In the page-file mode, the way back has
    // to fetch the pages no longer held in memory.
    for (int i = 0; i < report.pageCount() || report.produceNextPage(); ++i) commands += report.page(i).commands.size();
    for (int i = report.pageCount() - 1; i >= 0; --i) commands -= report.page(i).commands.size();
    m.preview.push_back(t.lap());
    if (measurePeaks) m.peakPreview = peakMiB();
    if (commands != 0) qFatal("pages read back differ from the pages produced");

    resetPeak();
    t.start();
    report.resetPages();
    // The pages were just dropped, so this lap holds their production as well as the writing of
    // the PDF.
    writePdf(report, pdf);
    m.pdf.push_back(t.lap());
    if (measurePeaks) m.peakPdf = peakMiB();

    // the next run starts from a heap of the size the rows need, not of the
    // size this run's pages took
    report.setAllPagesInMemory(false);
    malloc_trim(0);
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Comes before any value is formatted, so that the separators and the text widths do not
    // depend on the locale of the machine.
    data::pinBrazilianPortuguese();
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({"layout", "synthetic or analytic", "layout", "synthetic"});
    cli.addOption({"rows", "rows (assets)", "n", "0"});
    cli.addOption({"aggregates", "synthetic: a sub-report under every tenth row"});
    cli.addOption({"repeat", "runs of the steps 2 to 5; times are medians", "n", "1"});
    cli.addOption({"pages-in-ram", "also run the steps with every page kept in memory, no page file, alternating with "
                                   "the page file in each repetition"});
    cli.addOption({"keep", "keep the PDF at this path", "path"});
    cli.process(app);
    const bool analytic = cli.value("layout") == "analytic";
    int rows = cli.value("rows").toInt();
    // Zero is the option's default and also what toInt gives for text that is no number; both
    // choose the layout's own size. With the categories below this means 25 groups in the analytic
    // layout and 50 in the synthetic one.
    if (rows <= 0) rows = analytic ? 5000 : 20000;
    const int repeat = std::max(1, cli.value("repeat").toInt());
    const int perCategory = analytic ? 200 : 400;
    const QVector<Column> cols = analytic ? analyticColumns() : syntheticColumns();

    // Holds the row database and, without --keep, the PDF; both go when main returns.
    QTemporaryDir dir;
    {
        // The handle ends with the block, but the connection stays registered as "bench", and
        // writeRows and readRows get it back by that name.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
        db.setDatabaseName(dir.filePath("linhas.db"));
        if (!db.open()) qFatal("cannot open the row file");
    }
    writeRows("bench", cols, rows, perCategory);
    // Taken after the rows are written, so the cost of filling the table is already in this figure
    // and does not count as memory for reading.
    const double peakBefore = peakMiB();

    Stopwatch t;
    t.start();
    std::unique_ptr<data::DataSet> data = readRows("bench", cols);
    // The yardstick: the ratios in the table divide by this lap. It is measured once, not as a
    // median of repetitions.
    const Stopwatch::Lap read = t.lap();
    const double peakRead = peakMiB();

    Report report;
    // Has to come before the layout is built, as buildSynthetic takes the pipeline from the report
    // for its detail hook.
    report.setDataPipeline(data.get());
    int headerRuns = 0;
    Synthetic synthetic;
    if (analytic) buildAnalytic(report, &headerRuns);
    else buildSynthetic(report, synthetic, cli.isSet("aggregates"), &headerRuns);

    // The page file is always the first mode. The loop over the repetitions and the ratios at the
    // end rely on this order.
    std::vector<Mode> modes(1);
    modes[0].name = QStringLiteral("page file, %1 pages in memory").arg(PageStore::kPagesInMemory);
    if (cli.isSet("pages-in-ram")) {
        modes.emplace_back();
        modes[1].name = QStringLiteral("every page in memory");
        modes[1].allInMemory = true;
    }

    // Each run writes to the same path, so the size printed below is that of the last PDF.
    const QString pdf = cli.isSet("keep") ? cli.value("keep") : dir.filePath("bench.pdf");
    int pages = 0;
    // the page file's peaks first, before any run has grown the heap
    for (int r = 0; r < repeat; ++r)
        for (Mode &m : modes) pages = runSteps(report, m, r == 0, pdf);

    print(QStringLiteral("report-bench: %1 layout, %2 rows%3, %4 pages, PDF %5 KiB; times are medians of %6 run(s)")
              .arg(analytic ? "analytic" : "synthetic")
              .arg(rows)
              .arg(cli.isSet("aggregates") ? " with aggregates" : "")
              .arg(pages)
              .arg(QFileInfo(pdf).size() / 1024)
              .arg(repeat));
    // Prints wall time and processor time, each followed by its ratio to reading the rows: 500 ms
    // against a read of 200 ms shows 2.50. The widths match those of the heading line below.
    auto line = [&](const char *what, Stopwatch::Lap l, const QString &extra) {
        print(QStringLiteral("  %1 %2 %3 %4 %5%6")
                  .arg(QString::fromLatin1(what), -26)
                  .arg(l.wall * 1000, 10, 'f', 1)
                  .arg(l.wall / read.wall, 8, 'f', 2)
                  .arg(l.cpu * 1000, 10, 'f', 1)
                  .arg(l.cpu / read.cpu, 8, 'f', 2)
                  .arg(extra));
    };
    // The number of pages over each clock: 400 pages in 2 s of wall time and 1.6 s of processor
    // time give 200 pages/s and 250 per cpu s.
    auto perSecond = [&](Stopwatch::Lap l) {
        return QStringLiteral("  %1 pages/s (%2 per cpu s)").arg(pages / l.wall, 0, 'f', 0).arg(pages / l.cpu, 0, 'f', 0);
    };
    print(QStringLiteral("  %1 %2 %3 %4 %5").arg("step", -26).arg("wall ms", 10).arg("x read", 8).arg("cpu ms", 10)
              .arg("x read", 8));
    // Compared with itself, so both of its ratios are 1.00.
    line("read rows into memory", read, {});
    for (const Mode &m : modes) {
        print(QStringLiteral("  %1:").arg(m.name));
        line("first page", median(m.first), {});
        line("all pages (page cache)", median(m.all), perSecond(median(m.all)));
        line("preview: last page, back", median(m.preview), {});
        line("all pages to PDF", median(m.pdf), perSecond(median(m.pdf)));
    }
    // Neither figure follows a resetPeak, so both are peaks since the program started, and the
    // second cannot be below the first.
    print(QStringLiteral("  peak memory: %1 MiB before, %2 MiB after read").arg(peakBefore, 0, 'f', 1).arg(peakRead, 0, 'f', 1));
    for (const Mode &m : modes)
        print(QStringLiteral("  peak memory, %1: producing all pages %2 MiB, preview path %3 MiB, PDF path %4 MiB")
                  .arg(m.name)
                  .arg(m.peakAll, 0, 'f', 1)
                  .arg(m.peakPreview, 0, 'f', 1)
                  .arg(m.peakPdf, 0, 'f', 1));
    // The comparison needs both modes, so it appears only with --pages-in-ram.
    if (modes.size() == 2) {
        // the page file against every page in memory, processor time (steadier on a busy machine)
        const Mode &f = modes[0], &m = modes[1];
        // Divides the medians of the two modes. Above 1 the page file costs more: 1.050 means 5 %
        // more processor time than keeping the pages in memory.
        auto ratio = [](const std::vector<Stopwatch::Lap> &a, const std::vector<Stopwatch::Lap> &b) {
            return QStringLiteral("%1 (wall %2)")
                .arg(median(a).cpu / median(b).cpu, 0, 'f', 3)
                .arg(median(a).wall / median(b).wall, 0, 'f', 3);
        };
        print(QStringLiteral("  page file / every page in memory, cpu time: first page %1, all pages %2, preview %3, "
                             "PDF %4")
                  .arg(ratio(f.first, m.first), ratio(f.all, m.all), ratio(f.preview, m.preview), ratio(f.pdf, m.pdf)));
    }
    return 0;
}
