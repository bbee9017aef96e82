/*
 * Builds in-memory data sets and a complete list report over them, so report code can be tested
 * without a database. Generated rows go into an opened data set, which becomes the report's
 * pipeline; bands, a group and totals are then laid out on it. The result bundles rows, report and
 * two counters that the report's print handlers increase, so a test can see how often they ran.
 * Nothing is printed here: the caller has the pages produced and must keep the bundle alive
 * meanwhile.
 */
#pragma once
// Small reports on in-memory rows for the reporting tests (engine, devices,
// viewer and preview window).

#include "data/dataset.h"
#include "reporting/elements.h"
#include "reporting/report.h"

#include <memory>

namespace fixture {

// Each row lists its values in the order of `defs`. The definitions are set before the rows are
// appended, and the set is handed back already open, even when `rows` is empty.
inline std::unique_ptr<data::DataSet> makeRows(const QVector<data::FieldDef> &defs,
                                                const QList<QVariantList> &rows, const QString &name = {})
{
    auto ds = std::make_unique<data::DataSet>();
    ds->setObjectName(name);
    ds->setFieldDefs(defs);
    for (const QVariantList &r : rows) ds->appendRow(QVector<QVariant>(r.begin(), r.end()));
    ds->open();
    return ds;
}

// Rows "Item n" with VALOR n, CATEGORIA changing every `perCategory` rows
// ("Cat 1", "Cat 2", ...).
inline std::unique_ptr<data::DataSet> categoryRows(int count, int perCategory)
{
    QList<QVariantList> rows;
    // Integer division numbers the categories from 1: with `perCategory` 3, items 1 to 3 give
    // (0..2)/3+1 = 1 and item 4 gives 3/3+1 = 2. `perCategory` must not be 0. Rows of one category
    // lie together, as grouping on a change of value needs.
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{QStringLiteral("Cat %1").arg((i - 1) / perCategory + 1), QStringLiteral("Item %1").arg(i),
                             double(i)};
    return makeRows({{QStringLiteral("CATEGORIA"), data::ftString, 40},
                     {QStringLiteral("ITEM"), data::ftString, 40},
                     {QStringLiteral("VALOR"), data::ftFloat}},
                    rows, QStringLiteral("Rows"));
}

// An A4 portrait list: page header (title, a label its handler fills on every
// page), a category group with a grey bar and a footer with the category's
// count and sum, a 5 mm detail line, a summary with grand totals and a page
// footer with the page number.
struct ListReport {
    // Declared before `report`, so destroyed after it: the report holds a plain pointer to these
    // rows.
    std::unique_ptr<data::DataSet> rows;
    std::unique_ptr<reporting::Report> report;
    // Also the number shown in the page header's label, so the printed text tells which run of the
    // handler filled it.
    int headerRuns = 0;
    int reportRuns = 0;
};

inline std::unique_ptr<ListReport> makeListReport(int rowCount, int perCategory)
{
    using namespace reporting;
    auto f = std::make_unique<ListReport>();
    f->rows = categoryRows(rowCount, perCategory);
    f->report = std::make_unique<Report>(nullptr, QStringLiteral("RB_Teste"));
    Report &r = *f->report;
    r.setDataPipeline(f->rows.get());
    r.pageSetup().marginBottom = 16.002;
    const double w = r.pageSetup().printableWidth();
    // The handlers keep this plain pointer rather than the local `f`, which is gone after the
    // return. The object itself stays at the same address when its unique_ptr is moved to the
    // caller.
    ListReport *raw = f.get();
    r.setBeforePrint([raw] { ++raw->reportRuns; });

    Band *ph = r.pageHeader();
    ph->setHeight(20);
    auto *title = ph->add<Label>(QStringLiteral("lbTitulo"), QStringLiteral("Relação de Teste"));
    title->setGeometry(0, 0, w, 8);
    title->setFont(QStringLiteral("Arial"), 14, true);
    title->setAlignment(TextAlignment::Right);
    auto *info = ph->add<Label>(QStringLiteral("lbInfo"));
    info->setGeometry(0, 10, w, 5);
    info->setFont(QStringLiteral("Arial"), 8, false, true);
    ph->add<reporting::Line>(QStringLiteral("lnCabecalho"))->setGeometry(0, 19, w, 1);
    // Increased before it is used, so the first header reads "Cabeçalho 1".
    ph->setBeforePrint([raw, info] { info->setText(QStringLiteral("Cabeçalho %1").arg(++raw->headerRuns)); });

    Group *g = r.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("CATEGORIA"));
    g->header()->setHeight(8);
    auto *bar = g->header()->add<Shape>(QStringLiteral("shBarra"));
    bar->setGeometry(0, 1, w, 6);
    bar->setFillColor(QColor(238, 238, 238));
    g->header()->add<Label>(QStringLiteral("lbCategoria"), QStringLiteral("Categoria:"))->setGeometry(1, 2, 25, 5);
    g->header()->add<DBText>(QStringLiteral("dbCategoria"), QStringLiteral("CATEGORIA"))->setGeometry(27, 2, 80, 5);

    Band *d = r.detail();
    d->setHeight(5);
    d->add<DBText>(QStringLiteral("dbItem"), QStringLiteral("ITEM"))->setGeometry(2, 0, 60, 5);
    auto *valor = d->add<DBText>(QStringLiteral("dbValor"), QStringLiteral("VALOR"));
    // Item value, subtotal and grand total share this column, 40 mm wide and ending at the right
    // edge of the printable width, so the figures line up.
    valor->setGeometry(w - 40, 0, 40, 5);
    valor->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    valor->setAlignment(TextAlignment::Right);

    g->footer()->setHeight(7);
    g->footer()->add<reporting::Line>(QStringLiteral("lnSubtotal"))->setGeometry(0, 0, w, 1);
    g->footer()->add<Label>(QStringLiteral("lbSubtotal"), QStringLiteral("Subtotal"))->setGeometry(2, 1, 30, 5);
    auto *count = g->footer()->add<DBCalc>(QStringLiteral("dcQuantidade"), QStringLiteral("ITEM"), DBCalc::Count);
    count->setGeometry(40, 1, 20, 5);
    // The reset group makes the count and the sum below start again for each category. The
    // summary's two totals have none and run over all rows: five rows with `perCategory` 3 give
    // subtotals 6 and 9 and a total of 15.
    count->setResetGroup(g);
    auto *sum = g->footer()->add<DBCalc>(QStringLiteral("dcSubtotal"), QStringLiteral("VALOR"), DBCalc::Sum);
    sum->setGeometry(w - 40, 1, 40, 5);
    sum->setResetGroup(g);
    sum->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    sum->setAlignment(TextAlignment::Right);

    Band *s = r.summary();
    s->setHeight(7);
    s->add<Label>(QStringLiteral("lbTotalGeral"), QStringLiteral("Total Geral"))->setGeometry(2, 1, 30, 5);
    s->add<DBCalc>(QStringLiteral("dcQuantidadeGeral"), QStringLiteral("ITEM"), DBCalc::Count)->setGeometry(40, 1, 20, 5);
    auto *total = s->add<DBCalc>(QStringLiteral("dcTotal"), QStringLiteral("VALOR"), DBCalc::Sum);
    total->setGeometry(w - 40, 1, 40, 5);
    total->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    total->setAlignment(TextAlignment::Right);

    Band *pf = r.pageFooter();
    pf->setHeight(4.2);
    pf->add<Label>(QStringLiteral("lbEmpresa"), QStringLiteral("LUMORA Software"))->setGeometry(0, 0.5, 50, 3.5);
    auto *emissao = pf->add<SystemVariable>(QStringLiteral("svEmissao"), SystemVariable::PrintDateTime);
    emissao->setGeometry(80, 0.5, 40, 3.5);
    emissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:nn"));
    auto *pagina = pf->add<SystemVariable>(QStringLiteral("svPagina"), SystemVariable::PageNumber);
    pagina->setGeometry(w - 20, 0.5, 20, 3.5);
    pagina->setAlignment(TextAlignment::Right);
    return f;
}

} // namespace fixture
