/*
 * Supplies the column tables that drive the workbook's sheets: a sheet walks the span it gets and
 * reads heading, field, kind and total from each entry, so the order of the entries is the order
 * on the sheet. The asset and aggregate tables are constant arrays, while the movement's is
 * assembled on the first call from kMovementColumns and movementCaptions(). Spans and text
 * pointers refer to static storage. columnCaptions() turns the same tables into a lookup from
 * field to heading.
 */
#include "asset_list_columns.h"

#include "asset_list_movement.h"

#include <QByteArray>
#include <QList>

namespace asset_list {

namespace workbook {

namespace {

// The columns every table of the workbook starts with, so that a user can
// filter by company and by category.
const Column kEmpresa = {"Empresa", "CODIGO_EMPRESA", Kind::Company};
// Has to stay second in both asset tables: the lists' sheet takes the category from the field at
// index 1 and uses column 1 as the key range of its COUNTIFS and SUMIFS formulas.
const Column kCategoria = {"Categoria", "CATEGORIA"};

// The seventeen columns of the synthetic layout, in its order.
const Column kSintetico[] = {
    kEmpresa,
    kCategoria,
    {"Bem", "CODIGO_BEM", Kind::Plain, Total::Count},
    {"Descrição", "BEM"},
    {"Aquisição", "DATA_AQUISICAO", Kind::Date},
    {"Ativação", "DATA_ATIVACAO", Kind::Date},
    {"Data Baixa", "DATA_BAIXA", Kind::Date},
    {"Valor Original", "VALOR_ORIGINAL", Kind::Money, Total::Sum},
    {"Taxa Depreciação", "TAXA_DEPRECIACAO", Kind::Rate},
    {"Valor Mercado", "VALOR_MERCADO", Kind::Money, Total::Sum},
    {"Base Depreciação", "VALOR_BASE_DEPRECIACAO", Kind::Money, Total::Sum},
    {"Vlr. Depreciação", "VALOR_DEPRECIACAO_ACUMULADA", Kind::Money, Total::Sum},
    {"Valor Reavaliação", "VALOR_REAVALIACAO", Kind::Money, Total::Sum},
    {"Base Reavaliação", "VALOR_BASE_REAVALIACAO", Kind::Money, Total::Sum},
    {"Vlr. Depreciação Reavaliação", "VALOR_DEPRECIACAO_REAVA", Kind::Money, Total::Sum},
    {"Valor Residual", "VALOR_RESIDUAL", Kind::Money, Total::Sum},
    {"Tempo Residual", "TEMPO_RESIDUAL", Kind::Years},
    {"Depreciação Reavaliação Normal", "TAXA_DEPRECIACAO_NORMAL", Kind::Rate},
    {"Depreciação Reavaliação Anual", "TAXA_ANUAL_REAVALIACAO", Kind::Rate},
};

// Every field of the analytic asset block, in the block's reading order.
const Column kAnalitico[] = {
    kEmpresa,
    kCategoria,
    {"Bem", "BEM", Kind::Plain, Total::Count},
    {"Marca", "MARCA"},
    {"Modelo", "MODELO"},
    {"Data Ativação", "DATA_ATIVACAO", Kind::Date},
    {"No Série", "NUMERO_SERIE"},
    {"No Placa (Registro)", "NUMERO_PLACA_REGISTRO"},
    {"Vr. Mercado", "VALOR_MERCADO", Kind::Money},
    {"Obj. Custo", "OBJETO_CUSTO"},
    {"Local", "LOCAL"},
    {"Data Aquisição", "DATA_AQUISICAO", Kind::Date},
    {"Fornecedor", "FORNECEDOR"},
    {"Nota", "NOTA"},
    {"Valor Original", "VALOR_ORIGINAL", Kind::Money, Total::Sum},
    {"Valor Base", "VALOR_BASE_DEPRECIACAO", Kind::Money},
    {"Vida Útil (anos)", "VIDA_UTIL", Kind::Years},
    {"Taxa Depreciação", "TAXA_DEPRECIACAO", Kind::Rate},
    {"Acumulada", "VALOR_DEPRECIACAO_ACUMULADA", Kind::Money, Total::Sum},
    {"Acumulada em", "DATA_ACUMULADA", Kind::Date},
    {"Valor Base (Reavaliação)", "VALOR_BASE_REAVALIACAO", Kind::Money},
    {"Tempo Residual (anos)", "TEMPO_RESIDUAL", Kind::Years},
    {"Acumulada (Reavaliação)", "VALOR_DEPRECIACAO_REAVA", Kind::Money},
    {"Valor Residual", "VALOR_RESIDUAL", Kind::Money, Total::Sum},
    {"Taxa depreciação Reavaliação", "TAXA_DEPRECIACAO_NORMAL", Kind::Rate},
    {"Taxa anual após Reavaliação", "TAXA_ANUAL_REAVALIACAO", Kind::Rate},
    {"Data Baixa", "DATA_BAIXA", Kind::Date},
    {"Tipo Baixa", "TIPO_BAIXA"},
    {"Nota Saída", "NOTA_SAIDA"},
    {"Valor Nota Saída", "VALOR_TOTAL", Kind::ExitValue},
};

// The aggregated items, each beside its main asset (fields of the main
// asset's row are marked by a leading "*").
const Column kAgregados[] = {
    {"Empresa", "*CODIGO_EMPRESA", Kind::Company},
    {"Bem", "*CODIGO_BEM"},
    {"Descrição do Bem", "*BEM"},
    {"Código", "CODIGO_BEM", Kind::Plain, Total::Count},
    {"Descrição", "DESCRICAO_BEM"},
    {"Data Aquisição", "DATA_AQUISICAO", Kind::Date},
    {"Data Ativação", "DATA_ATIVACAO", Kind::Date},
    {"Valor Original", "VALOR_ORIGINAL", Kind::Money, Total::Sum},
    {"Base Depreciação", "VALOR_BASE_DEPRECIACAO", Kind::Money, Total::Sum},
};

} // namespace

std::span<const Column> assetColumns(Formato f)
{
    // The two arrays differ in length and so in type, which is why each is turned into a span
    // before the choice. Whatever is not Analitico gets the synthetic table, Movimentacao
    // included.
    return f == Formato::Analitico ? std::span<const Column>(kAnalitico) : std::span<const Column>(kSintetico);
}

std::span<const Column> aggregateColumns()
{
    // The leading "*" is still in the field names returned; the caller has to tell it apart from
    // the name.
    return kAgregados;
}

// Both lists are built once, texts first, because a Column keeps bare pointers into them. Changing
// or shortening the life of texts would leave the headings dangling.
std::span<const Column> movementColumns()
{
    // The texts the columns point into: each field's name and caption.
    static const QList<QByteArray> texts = [] {
        QList<QByteArray> t;
        const QHash<QString, QString> captions = movementCaptions();
        // Name and caption alternate: the field at position k has its name at 2k and its caption
        // at 2k + 1, so the fourth field (k = 3) uses entries 6 and 7. A field without a caption
        // gets an empty heading.
        for (const QString &field : kMovementColumns) t << field.toLatin1() << captions.value(field).toUtf8();
        return t;
    }();
    static const QList<Column> columns = [] {
        QList<Column> c;
        // The first field is the category, plain and without a total; the others are money and
        // summed.
        for (qsizetype k = 0; k < kMovementColumns.size(); ++k)
            c.append(k == 0 ? Column{texts[1].constData(), texts[0].constData()}
                            : Column{texts[2 * k + 1].constData(), texts[2 * k].constData(), Kind::Money, Total::Sum});
        return c;
    }();
    return columns;
}

} // namespace workbook

QHash<QString, QString> columnCaptions(Formato f)
{
    // Has to come before the loop, since assetColumns() would answer this format with the
    // synthetic columns.
    if (f == Formato::Movimentacao) return movementCaptions();
    QHash<QString, QString> out;
    // Headings hold accented letters and need the UTF-8 conversion; field names are plain ASCII.
    for (const workbook::Column &c : workbook::assetColumns(f))
        out.insert(QString::fromLatin1(c.field), QString::fromUtf8(c.heading));
    return out;
}

} // namespace asset_list
