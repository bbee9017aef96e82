#pragma once
// Statement on a connection: text as lines, named parameters (":NAME", names
// matched without regard to case, a name repeated in the text is one
// parameter), open (rows into memory, all or in packets) and execute.

#include "connection.h"
#include "dataset.h"
#include "params.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class QSqlQuery;

namespace data {

class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(Connection *connection = nullptr, QObject *parent = nullptr);
    ~Query() override;

    Connection *connection() const { return m_connection; }
    void setConnection(Connection *c);

    // Statement text. Every change rebuilds the parameter list from the markers
    // of the new text; a parameter whose name stays keeps its type and value.
    const QStringList &sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    void setSqlText(const QString &text);  // split at line ends
    void addSql(const QString &line);
    void clearSql();
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    Params &params() { return m_params; }
    const Params &params() const { return m_params; }
    Param &paramByName(const QString &name) { return m_params.paramByName(name); }

    // -1: all rows at open; n > 0: n rows at open and n more at each fetchMore().
    int packetRecords() const { return m_packetRecords; }
    void setPacketRecords(int n) { m_packetRecords = n; }

    // Runs a statement that returns no rows (DML, PL/SQL block, SET ROLE).
    void execSql();
    int rowsAffected() const { return m_rowsAffected; }

    // Closes and frees the server statement (on Oracle a cursor of the
    // session, held until then); the next open or execution prepares it again.
    void unprepare();

    bool canFetchMore() const override;
    void fetchMore() override;

protected:
    void doOpen() override;
    void doClose() override;

private:
    void rebuildParams();
    void execute(bool expectRows);
    // The steps of execute: the statement prepared (again only when its text
    // changed), bound and run; its columns as fields; the first packet of rows.
    void run(const Engine &engine, QSqlDatabase &db, const QString &text);
    QVector<FieldDef> resultFields(const Engine &engine, const QString &text);
    void readFirstPacket(const Engine &engine, QVector<FieldDef> defs);
    void fetchRows(int max);
    void releaseStatement();
    // Throws DbError with `text`; a lost connection is told as such and marked
    // on the connection.
    [[noreturn]] void fail(const QString &text);

    QPointer<Connection> m_connection;
    QStringList m_sql;
    Params m_params;
    int m_packetRecords = -1;
    int m_rowsAffected = 0;
    std::unique_ptr<QSqlQuery> m_stmt;
    QString m_preparedText;
    bool m_moreRows = false;
    QVector<int> m_decimals;  // per result column: SourceType::decimals
};

} // namespace data
