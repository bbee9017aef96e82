#pragma once
// TGlobal_Library: the connection module every module of the suite carries. It
// holds the main database connection and the worker connection and prepares
// each new database session (application role, language settings, current
// company). Session layer; the module keeps one instance, Global_Library.

#include "data/connection.h"

#include <QObject>
#include <QString>

class TGlobal_Library : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ePDVOFFLine READ ePDVOFFLine WRITE setePDVOFFLine)

public:
    // Creatable before any application object exists; opens no connection.
    explicit TGlobal_Library(QObject *Owner = nullptr);
    ~TGlobal_Library() override;

    // Worker connection, configured when it connects; this module never opens it.
    data::Connection *SQLconectionThreads = nullptr;
    // Main connection: every query of every form and routine runs on it.
    data::Connection *DBXConnection = nullptr;

    // Offline point-of-sale mode: no session set-up, worker logs on as ATRIO$PDV.
    bool ePDVOFFLine() const { return FePDVOFFLine; }
    void setePDVOFFLine(bool value) { FePDVOFFLine = value; }

    // Makes `codigo_empresa` the current company of the main connection's session.
    void SetEmpresa(double codigo_empresa);
    // Appends `msg` to the day's activity log of `Nome` (see session/activity_log.h).
    void SaveLog(const QString &msg, const QString &Nome);

    // Folder under which the log folder "LogPDV" lives; empty means the host
    // program's folder.
    QString logBaseFolder() const { return m_logBaseFolder; }
    void setLogBaseFolder(const QString &folder) { m_logBaseFolder = folder; }

public slots:
    void FormCreate(QObject *Sender);
    // Session set-up of every new session of the main connection.
    void DBXConnectionAfterConnect(QObject *Sender);
    void SQLconectionThreadsBeforeConnect(QObject *Sender);
    // The same set-up for the worker connection; deliberately not attached to
    // it, so a worker session gets no role, language settings or company.
    void SQLconectionThreadsAfterConnect(QObject *Sender);

private:
    bool FePDVOFFLine = false;
    QString m_logBaseFolder;
};

// The module's connection module, from load to LibExit; null outside that time.
extern TGlobal_Library *Global_Library;
