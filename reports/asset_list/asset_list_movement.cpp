// "Movimentação do Imobilizado": the check of its period, the preparing and
// binding of its statement, its note and its CSV's captions.
#include "asset_list_movement.h"

#include "asset_list_sql.h"
#include "data/dataset.h"
#include "data/format_settings.h"
#include "data/query.h"
#include "session/db_helpers.h"

namespace asset_list {

// The checks run from the basic to the relative, and the first one that fails decides the message.
// Both dates must be known to be valid before they are compared or formatted into a text.
QString movementPeriodError(const Choices &c)
{
    const QDate &de = c.movimentoInicial, &ate = c.movimentoFinal;
    if (!de.isValid() || !ate.isValid()) return QStringLiteral("Informe o período da movimentação (de … até).");
    // The opening balance is taken on the day before the start.
    if (de <= QDate(1, 1, 1) || ate > QDate(9999, 12, 31))
        return QStringLiteral("Período inválido: as datas devem estar entre 02/01/0001 e 31/12/9999.");
    // Equal dates pass, so a period of one day is accepted. The range test above looks at one end
    // of each date only; together with this comparison it keeps both dates inside the limits.
    if (ate < de)
        return QStringLiteral("Período inválido: a data final (%1) é anterior à inicial (%2).")
            .arg(data::formatDate(ate), data::formatDate(de));
    return QString();
}

// Starts again from the saved text on each call, because the substitution below changes the
// query's text and an earlier choice's filter must not remain. bindMovementStatement comes after
// it, since it looks up parameters of the text set here.
void prepareMovementStatement(data::Query &q, const QStringList &savedText, const Choices &c)
{
    q.close();
    q.clearSql();
    q.setSql(savedText);
    if (c.tipo != Tipo::Todos) {
        session::SubstituiSQL(q, kFiltro4, kTextoFiltro4);
        q.paramByName(QStringLiteral("FILTRO_CATEGORIA")).setAsInteger(c.tipo == Tipo::Proprio ? 0 : 1);
    }
}

// A code of 0 is bound as it is: the statement itself reads 0 as no restriction on company,
// category or cost object.
void bindMovementStatement(data::Query &q, const Choices &c)
{
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(c.empresa);
    q.paramByName(QStringLiteral("CATEGORIA")).setAsFloat(c.categoria);
    q.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(c.objetoCusto);
    // The statement takes dates after the opening and up to the closing, so 01/01/2024 to
    // 31/12/2024 is bound as 31/12/2023 and 31/12/2024 and covers exactly the chosen days.
    q.paramByName(QStringLiteral("DATA_SALDO_INICIAL")).setAsDate(openingDate(c));
    q.paramByName(QStringLiteral("DATA_SALDO_FINAL")).setAsDate(closingDate(c));
}

QString periodText(const Choices &c)
{
    return data::formatDate(c.movimentoInicial) + QStringLiteral(" a ") + data::formatDate(c.movimentoFinal);
}

QString movementNote(const data::DataSet &rows)
{
    if (rows.recordCount() == 0) return QString();
    // Row 0 is enough, as the statement repeats each total on every row.
    const auto count = [&rows](const char *field) {
        return qRound64(rows.value(0, rows.fieldByName(QString::fromLatin1(field))->index()).toDouble());
    };
    const auto counted = [](qint64 n, const QString &one, const QString &many) {
        return QString::number(n) + u' ' + (n == 1 ? one : many);
    };
    QStringList parts;
    // A count of zero skips its part, here and in the two tests below.
    if (const qint64 n = count("TOTAL_LANCAMENTOS_PRE_ATIVACAO"))
        parts << counted(n, QStringLiteral("lançamento de depreciação anterior à ativação do bem, somado aos saldos"),
                         QStringLiteral("lançamentos de depreciação anteriores à ativação do bem, somados aos saldos"));
    if (const qint64 n = count("TOTAL_LANCAMENTOS_APOS_BAIXA"))
        parts << counted(n, QStringLiteral("lançamento de depreciação posterior à baixa do bem, fora dos saldos"),
                         QStringLiteral("lançamentos de depreciação posteriores à baixa do bem, fora dos saldos"));
    if (const qint64 n = count("TOTAL_BAIXAS_ANTES_ATIVACAO"))
        parts << counted(n, QStringLiteral("bem baixado antes da ativação, fora da movimentação"),
                         QStringLiteral("bens baixados antes da ativação, fora da movimentação"));
    if (parts.isEmpty()) return QString();
    return QStringLiteral("Observação: ") + parts.join(QStringLiteral("; ")) + u'.';
}

namespace {

// Row k of the table describes kMovementFigures[k], so both must change together.
struct Heading {
    const char *group;  // UTF-8; over the columns up to the next group
    const char *column;
};

// Under the category, one heading per figure of kMovementFigures.
const Heading kHeadings[] = {
    {"Custo", "Saldo inicial"},
    {nullptr, "Adições"},
    {nullptr, "Baixas"},
    {nullptr, "Saldo final"},
    {"Depreciação acumulada", "Saldo inicial"},
    {nullptr, "Depreciação do período"},
    {nullptr, "Baixas"},
    {nullptr, "Saldo final"},
    {"Reavaliação líquida", "Saldo inicial"},
    {nullptr, "Saldo final"},
    {"Valor líquido contábil", "Inicial"},
    {nullptr, "Final"},
};

} // namespace

QHash<QString, QString> movementCaptions()
{
    QHash<QString, QString> out{{QStringLiteral("CATEGORIA"), QStringLiteral("Categoria")}};
    QString group;
    for (qsizetype k = 0; k < kMovementFigures.size(); ++k) {
        // A null group keeps the last one: k = 5 gives "Depreciação acumulada - Depreciação do
        // período".
        if (kHeadings[k].group) group = QString::fromUtf8(kHeadings[k].group);
        out.insert(kMovementFigures[k], group + QStringLiteral(" - ") + QString::fromUtf8(kHeadings[k].column));
    }
    return out;
}

} // namespace asset_list
