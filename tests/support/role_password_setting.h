#pragma once
// The installation's role password setting, changed for the life of the
// object and put back afterwards.

#include <QByteArray>
#include <QtGlobal>

class RolePasswordSetting {
public:
    explicit RolePasswordSetting(const QByteArray &value) : m_saved(qgetenv("ATRIO_ROLE_PASSWORD"))
    {
        qputenv("ATRIO_ROLE_PASSWORD", value);
    }
    ~RolePasswordSetting() { qputenv("ATRIO_ROLE_PASSWORD", m_saved); }
    RolePasswordSetting(const RolePasswordSetting &) = delete;
    RolePasswordSetting &operator=(const RolePasswordSetting &) = delete;

private:
    QByteArray m_saved;
};
