/*
 * Builds the workbook in stages that share one Parts object. The constructor makes the formats,
 * reads the header texts and company names, creates the tables and adds the sheet of choices.
 * writeArrived() hands new data rows to each table, with `next` marking how far the data set has
 * been taken. finish() takes the rest, ends the tables and closes the workbook. The filling runs
 * inside WorkbookFile::step(), and putting the staged file in place is left to its owner, as
 * writeAssetListXlsx() does.
 */
#include "asset_list_xlsx.h"

#include "asset_list_sheets.h"
#include "data/dataset.h"
#include "data/query.h"
#include "data/staged_file.h"
#include "session/db_helpers.h"

#include <QDateTime>

#include <vector>

namespace asset_list {

namespace {

using workbook::CompanyNames;
using workbook::Formats;
using workbook::Sheet;
using workbook::SheetContext;
using workbook::Table;

// A company's code and name by code, read once for the workbook.
CompanyNames companyNames(data::Connection &connection)
{
    data::Query q(&connection);
    q.setSql({QStringLiteral("SELECT /*PRG# 7740*/ CODIGO_EMPRESA,"),
              QStringLiteral("       TO_CHAR(CODIGO_EMPRESA, '09') || ' - ' || RAZAO_SOCIAL NOME"),
              QStringLiteral("  FROM ATRIO_FIS.EMPRESA")});
    q.open();
    CompanyNames names;
    const int code = q.fieldByName(QStringLiteral("CODIGO_EMPRESA"))->index();
    const int name = q.fieldByName(QStringLiteral("NOME"))->index();
    // TO_CHAR with '09' keeps a leading blank for the sign, so company 1 arrives as " 01 - Alfa
    // Ltda" and the trim makes it "01 - Alfa Ltda".
    for (int i = 0; i < q.recordCount(); ++i) names.insert(q.value(i, code).toInt(), q.value(i, name).toString().trimmed());
    return names;
}

// The report's choices as the printed header gives them, a caption and its
// value each.
QList<std::pair<QString, QString>> choiceLines(data::Connection &connection, const Choices &c)
{
    const HeaderTexts t = headerTexts(connection, c, c.formato);
    QList<std::pair<QString, QString>> lines = {
        {QStringLiteral("Empresa:"), t.empresa},   {QStringLiteral("Objeto Custo:"), t.objetoCusto},
        {QStringLiteral("Opção:"), t.opcao},       {QStringLiteral("Categoria:"), t.categoria},
        {QStringLiteral("Tipo:"), t.tipo}};
    if (c.formato == Formato::Sintetico)
        lines.append({QStringLiteral("Imprimir Agregados:"), c.imprimirAgregado ? QStringLiteral("Sim") : QStringLiteral("Não")});
    // Index 2 is the "Opção:" pair of the list above; moving the pairs there means changing this
    // index too.
    if (c.formato == Formato::Movimentacao) lines[2].first = QStringLiteral("Período:");
    return lines;
}

QString reportTitle(const Choices &c)
{
    switch (c.formato) {
    case Formato::Analitico: return QStringLiteral("Relação de Bens - Analítico");
    case Formato::Sintetico: return QStringLiteral("Relação de Bens - Sintético");
    case Formato::Movimentacao: break;
    }
    // The movement format leaves the switch by its break and gets its title here.
    return QStringLiteral("Movimentação do Imobilizado");
}

// The printed page header of every sheet: the title at the left, the choices
// at the right, within the 255 characters a header may hold.
QByteArray pageHeader(const QString &title, const QList<std::pair<QString, QString>> &lines)
{
    QStringList parts;
    for (const auto &[caption, value] : lines) parts << caption + u' ' + value;
    QString choices = parts.join(QStringLiteral(" | "));
    // "&" starts a control code in a page header, so "A & B" has to be written as "A && B" to
    // print as typed.
    auto escaped = [](QString t) { return t.replace(u'&', QStringLiteral("&&")); };
    // "&L" and "&R" choose the left and right sections, "&B" switches bold on and off, "&8" sets
    // the size. A digit right after "&8" would be read as part of the size; the choices begin with
    // "Empresa:", which keeps the two apart.
    const QString head = QStringLiteral("&L&B") + escaped(title) + QStringLiteral("&B&R&8");
    QString text = head + escaped(choices);
    // The limit is measured in UTF-8 bytes, which are never fewer than the characters: "ç" counts
    // as two, the ellipsis as three. The cut is made in the unescaped text and the escaping
    // repeated, so an "&&" pair is never split. The loop ends because the titles are short enough
    // to leave room for the ellipsis.
    while (text.toUtf8().size() > 255) {
        choices.chop(1);
        text = head + escaped(choices.trimmed() + QChar(0x2026));
    }
    return text.toUtf8();
}

// The sheet of the choices: the title, then a caption and its value a row,
// then who printed it and when.
void writeChoices(lxw_workbook *wb, const Formats &f, data::Connection &connection, const Choices &c,
                  const QList<std::pair<QString, QString>> &lines)
{
    Sheet s(wb, QStringLiteral("Escolhas"), 2);
    s.text(0, 0, reportTitle(c), f.title, false);
    QList<std::pair<QString, QString>> all = lines;
    all.append({QStringLiteral("Usuário:"), session::GetUsuarioBanco(connection)});
    all.append({QStringLiteral("Emissão:"), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))});
    // Rows count from 0: the title is in row 0 and row 1 stays empty.
    int row = 2;
    for (const auto &[caption, value] : all) {
        s.text(row, 0, caption, f.heading);
        s.text(row++, 1, value, f.line);
    }
    s.finish();
}

// The sheets of the format chosen, in their order in the workbook.
std::vector<std::unique_ptr<Table>> sheetsOf(const SheetContext &s)
{
    std::vector<std::unique_ptr<Table>> sheets;
    switch (s.choices.formato) {
    case Formato::Analitico:
        sheets.push_back(workbook::assetSheet(s));
        break;
    case Formato::Sintetico:
        sheets.push_back(workbook::assetSheet(s));
        if (s.choices.imprimirAgregado) sheets.push_back(workbook::aggregateSheet(s));
        break;
    case Formato::Movimentacao:
        sheets.push_back(workbook::movementSheet(s));
        break;
    }
    return sheets;
}

} // namespace

// Members are destroyed in reverse order, so the tables go before `file`, which owns the workbook
// they write to. Keep `file` declared first.
struct AssetListWorkbook::Parts {
    Parts(data::StagedFile &out, const data::DataSet &rows) : file(out), rows(rows) {}
    workbook::WorkbookFile file;
    const data::DataSet &rows;
    Formats f{};
    CompanyNames companies;
    std::vector<std::unique_ptr<Table>> tables;
    int next = 0;  // the first row of the data set not yet written
};

AssetListWorkbook::AssetListWorkbook(data::StagedFile &out, data::Connection &connection, const data::DataSet &rows,
                                     const Choices &c)
    : m(std::make_unique<Parts>(out, rows))
{
    m->file.step([&](lxw_workbook *wb) {
        m->f = workbook::makeFormats(wb);
        const QList<std::pair<QString, QString>> choices = choiceLines(connection, c);
        const QByteArray header = pageHeader(reportTitle(c), choices);
        // The movement table has a row per category and no company, so the query is spared and the
        // map stays empty. Formats and names are filled before sheetsOf(), which passes both on to
        // the tables.
        if (c.formato != Formato::Movimentacao) m->companies = companyNames(connection);
        m->tables = sheetsOf({wb, m->f, m->companies, connection, rows, c, header, out});
        writeChoices(wb, m->f, connection, c, choices);
    });
}

// Defined here because the unique_ptr needs the complete Parts to delete it.
AssetListWorkbook::~AssetListWorkbook() = default;

void AssetListWorkbook::writeArrived()
{
    m->file.step([this](lxw_workbook *) {
        // A row goes to each table before the next row is begun, and `next` moves on only after
        // that. With 500 rows written and 800 now held, a call adds rows 500 to 799; with nothing
        // new it adds none.
        for (; m->next < m->rows.recordCount(); ++m->next)
            for (const std::unique_ptr<Table> &t : m->tables) t->add(m->next);
    });
}

void AssetListWorkbook::finish()
{
    // Rows that came since the last call must be in the tables before these are finished, since
    // the totals stand below the last data row.
    writeArrived();
    m->file.step([this](lxw_workbook *) {
        for (const std::unique_ptr<Table> &t : m->tables) t->finish();
    });
    m->file.close();
}

void writeAssetListXlsx(const QString &path, data::Connection &connection, const data::DataSet &rows, const Choices &c)
{
    data::StagedFile out(path);
    // The temporary workbook is destroyed at the end of this statement, before the commit. If
    // building it or finishing it throws, commit() is not reached.
    AssetListWorkbook(out, connection, rows, c).finish();
    out.commit();
}

reporting::FileExport workbookExport(data::Connection &connection, const data::DataSet &rows, const Choices &c)
{
    // The choices are captured by value, so later changes to the caller's copy do not reach the
    // export; the connection and the rows are captured by reference.
    return {QStringLiteral("XLSX"), QStringLiteral("Planilha XLSX (*.xlsx)"), QStringLiteral("xlsx"),
            [&connection, &rows, c](const QString &path) { writeAssetListXlsx(path, connection, rows, c); }};
}

} // namespace asset_list
