#include "oracle_errors.h"

#include <QRegularExpression>

namespace data {

namespace {

QStringList oracleErrorCodes(const QString &message)
{
    static const QRegularExpression code(QStringLiteral("(?<![A-Za-z0-9])ORA-[0-9]{5}(?![0-9])"));
    QStringList codes;
    for (const QRegularExpressionMatch &m : code.globalMatch(message)) codes << m.captured(0);
    return codes;
}

} // namespace

QString oracleErrorCode(const QString &message)
{
    const QStringList codes = oracleErrorCodes(message);
    return codes.isEmpty() ? QString() : codes.first();
}

QString lostConnectionCode(const QString &message)
{
    // A lost link may be reported behind another code (ORA-00603 ... ORA-03113).
    for (const QString &c : oracleErrorCodes(message))
        if (c == u"ORA-03113" || c == u"ORA-03114" || c == u"ORA-03135") return c;
    return {};
}

QString lostConnectionText(const QString &code)
{
    return QStringLiteral("A conexão com o banco de dados foi perdida%1. A próxima ação conecta-se de novo ao "
                          "banco de dados; se o erro persistir, verifique a rede e o servidor.")
        .arg(code.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(code));
}

} // namespace data
