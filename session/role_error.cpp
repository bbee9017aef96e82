/*
 * Turns the server's refusal of the role statement into a text that says what to fix. Three known
 * Oracle codes give fixed texts that quote nothing from the server; any other message is passed on
 * only after the role password has been masked in it.
 */
#include "role_error.h"

#include "installation_settings.h"
#include "data/oracle_errors.h"

#include <QStringList>

namespace session {

QString roleErrorText(const QString &serverMessage, const QString &user, const QString &rolePassword)
{
    const QString code = data::oracleErrorCode(serverMessage);
    const QString grantee = user.trimmed().isEmpty() ? QStringLiteral("<usuário>") : user.trimmed().toUpper();
    if (code == u"ORA-01979")
        return QStringLiteral("Não foi possível ativar a função ATRIO_USER: a senha da função configurada nesta "
                              "instalação não é a do banco de dados. Corrija-a na variável ATRIO_ROLE_PASSWORD ou "
                              "no arquivo %1. (ORA-01979)")
            .arg(installationSettingsFiles().join(QStringLiteral(" ou ")));
    if (code == u"ORA-01924")
        return QStringLiteral("A função ATRIO_USER não foi concedida ao usuário %1. Um administrador do banco de "
                              "dados deve executar: GRANT ATRIO_USER TO %1; (ORA-01924)")
            .arg(grantee);
    if (code == u"ORA-01919")
        return QStringLiteral("A função ATRIO_USER não existe no banco de dados. Um administrador do banco de dados "
                              "deve criá-la com a senha configurada nesta instalação e concedê-la ao usuário: "
                              "CREATE ROLE ATRIO_USER IDENTIFIED BY \"<senha da função>\"; GRANT ATRIO_USER TO %1; "
                              "(ORA-01919)")
            .arg(grantee);
    // The statement carries the password, and a server may quote it.
    QString text = serverMessage.trimmed();
    // Case is ignored because the server may quote the password in another case: with "Abc1", a
    // quoted "ABC1" also becomes "***". The test for empty is needed, since replacing an empty
    // string would insert "***" between all the characters.
    if (!rolePassword.isEmpty()) text.replace(rolePassword, QStringLiteral("***"), Qt::CaseInsensitive);
    if (text.isEmpty()) text = QStringLiteral("o servidor não deu mensagem");
    return QStringLiteral("Não foi possível ativar a função ATRIO_USER no banco de dados: %1").arg(text);
}

} // namespace session
