/*
 * Looks up each installation setting in the environment first, then in the settings files, and
 * stops at the first non-empty value. Nothing is cached: each setting reads the files again, and a
 * file that cannot be opened counts as one without the setting.
 */
#include "installation_settings.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace session {

namespace {

QString valueFromFile(const QString &path, const QString &name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    return settingFromText(f.readAll(), name);
}

QString setting(const char *name)
{
    const QString env = qEnvironmentVariable(name);
    // A variable that is set but empty counts as absent, and so does an empty value in a file: the
    // search goes on to the next source.
    if (!env.isEmpty()) return env;
    for (const QString &file : installationSettingsFiles()) {
        const QString v = valueFromFile(file, QString::fromLatin1(name));
        if (!v.isEmpty()) return v;
    }
    return QString();
}

} // namespace

QString settingFromText(const QByteArray &text, const QString &name)
{
    for (const QByteArray &bytes : text.split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const int eq = int(line.indexOf(u'='));
        if (eq <= 0) continue;
        // Only the first "=" separates, so "NAME=a=b" gives "a=b".
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).trimmed();
    }
    return QString();
}

QStringList installationSettingsFiles()
{
    QStringList files{QStringLiteral("/etc/atrio/relacaobens.conf")};
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    files << config + QStringLiteral("/atrio/relacaobens.conf");
    return files;
}

bool isPlainRolePassword(const QString &password)
{
    if (password.isEmpty()) return false;
    for (QChar c : password) {
        // Explicit ranges instead of QChar::isLetter, which would also accept accented letters.
        const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                           c == u'_' || c == u'$' || c == u'#';
        if (!plain) return false;
    }
    return true;
}

InstallationSettings readInstallationSettings()
{
    // Positional: the order must follow the struct's fields, and since both are QString the
    // compiler would not notice a swap.
    return {setting("ATRIO_ROLE_PASSWORD"), setting("ATRIO_PDV_PASSWORD")};
}

} // namespace session
