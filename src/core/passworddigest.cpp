#include "passworddigest.h"
#include <QCryptographicHash>

namespace {
QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()).toLower();
}
}

QString passwordDigest(const QString &password)
{
    return md5Hex(password.toUtf8());
}

QString legacyPasswordDigest(const QString &password)
{
    QByteArray bytes;
    bytes.reserve(password.size());
    // One byte per UTF-16 unit, as the old conversion did.
    for (QChar c : password)
        bytes.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return md5Hex(bytes);
}
