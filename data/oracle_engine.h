#pragma once
// The Oracle server's engine: Qt's QOCI driver, or QODBC when the installation
// sets ATRIO_SQL_DRIVER=QODBC. Statements run as written; the database
// parameter is the net service name.

#include "engine.h"

namespace data {

class OracleEngine : public Engine {
public:
    OracleEngine();

    QString driverName() const override { return m_driver; }
    void open(QSqlDatabase &db, const QString &target, const QString &user, const QString &password) override;
    QVariant bindValue(const Param &p) const override;
    SourceType columnType(const QSqlQuery &q, int column, const QString &oracleSql) const override;
    int columnSize(const QSqlQuery &q, int column) const override;

private:
    QString m_driver;
};

} // namespace data
