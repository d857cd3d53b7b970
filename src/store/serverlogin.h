#pragma once
#include <QString>

// Whether a server connection that could not be opened failed for want of a password: none
// was available though the server asks for one, or the server refused the one given (its own
// password file's included). Asked of libpq itself, with the same connection options, and
// decided by its state and the server's error code, never by its messages: those come in the
// language of the user's locale. A connection that authenticated and then failed (a database
// that does not exist, no right to connect) is no password matter. options: a libpq connection
// string (";" separates as in QPSQL's options); password: empty for none.
bool serverWantsPassword(const QString &options, const QString &password);
