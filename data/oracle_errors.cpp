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
    // The session is gone, whoever ended it: the link cut (03113, 03114,
    // 03135, and the network layer's 12537, 12547, 12570, 12571), the server's
    // idle limit (02396), a DBA (00028), a call on a session no longer logged
    // on (01012), a connection drained by the server (25408).
    static const QStringList gone = {
        QStringLiteral("ORA-03113"), QStringLiteral("ORA-03114"), QStringLiteral("ORA-03135"),
        QStringLiteral("ORA-02396"), QStringLiteral("ORA-00028"), QStringLiteral("ORA-01012"),
        QStringLiteral("ORA-12537"), QStringLiteral("ORA-12547"), QStringLiteral("ORA-12570"),
        QStringLiteral("ORA-12571"), QStringLiteral("ORA-25408"),
    };
    // It may be reported behind another code (ORA-00603 ... ORA-03113).
    for (const QString &c : oracleErrorCodes(message))
        if (gone.contains(c)) return c;
    return {};
}

QString withNativeCode(const QString &message, const QString &nativeCode)
{
    if (!oracleErrorCode(message).isEmpty()) return message;
    // QOCI gives the code as a number, QODBC as the driver's native codes
    // separated by ";"; the first one that is an Oracle code is taken.
    for (const QString &part : nativeCode.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok && n > 0 && n <= 99999)
            return QStringLiteral("ORA-%1: %2").arg(n, 5, 10, QLatin1Char('0')).arg(message);
    }
    return message;
}

QString lostConnectionText(const QString &code)
{
    return QStringLiteral("A conexão com o banco de dados foi perdida%1. A próxima ação conecta-se de novo ao "
                          "banco de dados; se o erro persistir, verifique a rede e o servidor.")
        .arg(code.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(code));
}

} // namespace data
