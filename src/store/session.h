#pragma once
#include <QString>

// The engine session. SQLite runs inside the program, so opening it only records that the
// program is ready to open the knowledge base; the table password is kept for deployments
// that set one (it has no effect on SQLite files).
class Session
{
public:
    void open() { m_active = true; }
    bool isActive() const { return m_active; }
    void addPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }

private:
    bool m_active = false;
    QString m_password;
};
