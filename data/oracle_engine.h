#pragma once
// The Oracle server's engine: Qt's QOCI driver, or QODBC with Oracle's ODBC
// driver when the installation sets ATRIO_SQL_DRIVER=QODBC (the driver's name
// as registered with the ODBC driver manager in ATRIO_ODBC_DRIVER). Statements
// run as written; the database parameter is the net service name.

#include "engine.h"

class QSqlField;

namespace data {

class OracleEngine : public Engine {
public:
    OracleEngine();

    QString driverName() const override { return m_driver; }
    void open(QSqlDatabase &db, const QString &target, const QString &user, const QString &password) override;
    QVariant bindValue(const Param &p) const override;
    QString parameterMarker(const QVariant &value) const override;
    QString driverLoadFailure(const QString &detail) const override;
    QString errorText(const QSqlError &e) const override;
    SourceType columnType(const QSqlQuery &q, int column, const QString &oracleSql) const override;
    int columnSize(const QSqlQuery &q, int column) const override;
    QStringList clientLibraries() const override;
    TargetCheck checkTarget(const QString &target) const override;

private:
    QString m_driver;
};

// Rows Oracle's client fetches in one round trip (QOCI's OCI_ATTR_PREFETCH_ROWS,
// with OCI_ATTR_PREFETCH_MEMORY 0 so that no memory cap, QOCI's default being
// 10 KiB, cuts a wide report row's prefetch short), and the bytes Oracle's
// ODBC driver fetches in one (its FBS setting), sized for a few hundred
// report rows.
inline constexpr int kPrefetchRows = 500;
// QOCI's connect options: the prefetch by rows only.
QString qociConnectOptions();
inline constexpr int kOdbcFetchBufferBytes = 512 * 1024;

// What QODBC is given to log on with Oracle's ODBC driver `odbcDriver`: the
// connection string (the driver, the net service name as DBQ and the user as
// UID, each value in braces with a closing brace doubled, as ODBC requires for
// values with ; { } = and blanks; the fetch buffer as FBS) and the password,
// braced the same way, which QODBC appends as PWD. The password stays out of
// the connection string because QODBC takes any string holding ".dsn" for the
// name of a file DSN; a driver, service or user name holding it is refused.
// Throws DbError, without the values, when the driver name is empty or a value
// holds a NUL character.
struct OdbcLogon {
    QString connectionString;
    QString password;
};
// The message of a failed QODBC logon: one that the ODBC driver manager gave
// for a driver it does not know or cannot load says so, naming `odbcDriver`.
QString odbcLogonFailure(const QString &message, const QString &odbcDriver);

OdbcLogon odbcLogon(const QString &odbcDriver, const QString &service, const QString &user, const QString &password);

// Source type of a column as each driver describes it. QOCI gives a NUMBER's
// precision as the length and its scale as the precision (scale -127 for an
// unconstrained NUMBER); QODBC gives the ODBC type as the field's typeID, the
// column size as the length, and the decimal digits as the precision, with
// -1 for 0 in both.
SourceType qociSourceType(const QSqlField &f);
SourceType qodbcSourceType(const QSqlField &f);

} // namespace data
