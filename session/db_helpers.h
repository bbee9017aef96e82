#pragma once
// Database helper routines shared by the module's dialogs and reports: server
// date and time, current company, database user, company logo, a single-value
// lookup, and the marker replacement that prepares statement texts. Each
// routine runs one statement on a temporary query over the given connection
// (the module's main connection unless told otherwise) and keeps no state.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace data {
class Connection;
class Query;
}

namespace session {

// The server's current date and time (naive wall-clock value).
QDateTime GetDataHoraServidor(data::Connection &c);
// The session's current company code.
qint32 GetEmpresaAtual(data::Connection &c);
// The name of the session's database user.
QString GetUsuarioBanco(data::Connection &c);
// The current company's logo, or a null image; never raises.
QImage GetLogoEmpresa(data::Connection &c);
// First column of the first row of "SELECT column FROM table WHERE keyColumn = :1
// [AND (extra)]" with the key bound as a parameter; a null QVariant when no row matches.
// table, column, keyColumn and extra are names written into the program, never user input.
QVariant GetValorCampo(data::Connection &c, const QString &table, const QString &column,
                       const QString &keyColumn, const QString &extra, const QVariant &key);

// Replaces every occurrence of `marker` in each line of the query's statement text.
void SubstituiSQL(data::Query &q, const QString &marker, const QString &replacement);
// Every occurrence of `pattern`, from left to right and without overlap, replaced;
// replaced text is never searched again. An empty pattern leaves the text unchanged.
QString SubstituiTexto(const QString &text, const QString &pattern, const QString &replacement);

} // namespace session
