#pragma once
#include <QString>

// MD5 of the password's UTF-8 bytes as 32 lower-case hex digits. For ASCII passwords this is
// the same digest the knowledge base has always stored.
QString passwordDigest(const QString &password);

// The digest as older knowledge bases stored it: every non-ASCII character became '?' first,
// so all Persian passwords of one length collided. Only read to upgrade such accounts.
QString legacyPasswordDigest(const QString &password);
