#pragma once
// A file of an embedded database lost while a session has it open: removed
// (moved away), made unreadable, or locked by another process; and put back.
// Made with the real files and a real `sqlite3` process, for the tests of runs
// that meet such a fault.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

enum class FileFault { Removed, Unreadable, Locked };

class DatabaseFault {
public:
    DatabaseFault(QString file, FileFault kind) : m_file(std::move(file)), m_kind(kind) {}
    ~DatabaseFault() { undo(); }
    DatabaseFault(const DatabaseFault &) = delete;
    DatabaseFault &operator=(const DatabaseFault &) = delete;

    // Whether the fault is the one asked for: root reads a file whatever its
    // mode, so there an unreadable file is one whose bytes were overwritten.
    static bool unreadableByMode() { return ::geteuid() != 0; }

    // A part of the message a user reads for this fault.
    QString expectedMessage() const
    {
        switch (m_kind) {
        case FileFault::Removed: return QStringLiteral("não existe mais");
        case FileFault::Unreadable:
            return unreadableByMode() ? QStringLiteral("sem permissão para ler")
                                      : QStringLiteral("não é um banco de dados válido");
        case FileFault::Locked: return QStringLiteral("bloqueado por outro processo");
        }
        return {};
    }

    void apply()
    {
        if (m_applied) return;
        m_applied = true;
        switch (m_kind) {
        case FileFault::Removed:
            QVERIFY(QFile::rename(m_file, m_file + QStringLiteral(".fora")));
            break;
        case FileFault::Unreadable:
            if (unreadableByMode()) {
                QVERIFY(::chmod(QFile::encodeName(m_file).constData(), 0) == 0);
            } else {
                QFile f(m_file);
                QVERIFY(f.open(QIODevice::ReadWrite));
                m_content = f.readAll();
                f.seek(0);
                f.write(QByteArray(m_content.size(), '\x5a'));
            }
            break;
        case FileFault::Locked:
            // An exclusive transaction kept open: readers of the file are refused.
            // Line-buffered, so its answer comes as soon as the lock is held.
            m_locker.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("sqlite3"), m_file});
            QVERIFY(m_locker.waitForStarted());
            m_locker.write("BEGIN EXCLUSIVE;\nSELECT 'bloqueado';\n");
            m_locker.waitForBytesWritten();
            for (QByteArray said; !said.contains("bloqueado");) {
                QVERIFY2(m_locker.waitForReadyRead(5000), m_locker.readAllStandardError().constData());
                said += m_locker.readAllStandardOutput();
            }
            break;
        }
    }

    void undo()
    {
        if (!m_applied) return;
        m_applied = false;
        switch (m_kind) {
        case FileFault::Removed:
            QFile::rename(m_file + QStringLiteral(".fora"), m_file);
            break;
        case FileFault::Unreadable:
            if (unreadableByMode()) {
                ::chmod(QFile::encodeName(m_file).constData(), 0644);
            } else {
                QFile f(m_file);
                if (f.open(QIODevice::ReadWrite)) f.write(m_content);
            }
            break;
        case FileFault::Locked:
            m_locker.write("ROLLBACK;\n.quit\n");
            m_locker.closeWriteChannel();
            if (!m_locker.waitForFinished(5000)) m_locker.kill();
            m_locker.waitForFinished();
            break;
        }
    }

private:
    QString m_file;
    FileFault m_kind;
    bool m_applied = false;
    QByteArray m_content;
    QProcess m_locker;
};

} // namespace test_support
