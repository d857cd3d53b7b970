#pragma once
#include <QString>

// A table or column name as an SQL identifier. Names come from the program, never from a user,
// but quoting keeps names that are also keywords (Main, Parent) safe.
inline QString quoteIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
