#pragma once
#include <QString>

// The engine session. SQLite runs inside the program, so opening it does nothing; the table
// password is kept for deployments that set one (it has no effect on SQLite files).
class Session
{
public:
    void open() {}
    void addPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }

private:
    QString m_password;
};
