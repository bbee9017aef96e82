#pragma once
// Settings of the installation that take the place of values the module must
// not carry in its code: the password of the application role and the password
// of the point-of-sale user. Read from the environment (ATRIO_ROLE_PASSWORD,
// ATRIO_PDV_PASSWORD), else from /etc/atrio/relacaobens.conf, else from the
// user's ~/.config/atrio/relacaobens.conf (lines NAME=VALUE).

#include <QByteArray>
#include <QString>

namespace session {

struct InstallationSettings {
    QString rolePassword;  // empty when no setting was found
    QString pdvPassword;
};

InstallationSettings readInstallationSettings();

// The value of `name` (without regard to case) in the text of a settings file:
// lines NAME=VALUE, blanks around both trimmed, empty lines and lines that
// begin with # skipped; the first line of that name wins. Empty when absent.
QString settingFromText(const QByteArray &text, const QString &name);

// The role password is pasted into the statement that enables the role (it
// takes no bind variables), so a configured one may hold only the characters of
// a plain Oracle password: letters, digits, _ $ #. False for an empty one.
bool isPlainRolePassword(const QString &password);

// The files read, in order; the first that holds a value wins.
QStringList installationSettingsFiles();

} // namespace session
