#pragma once
#include "store/storeerror.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the PostgreSQL store says differently from the SQLite one: its schema, its search
// functions and its error codes. Everything else is the same SQL on both.
namespace ServerDialect {

// The channel every committed write notifies, so that other editors' windows follow. The
// writes send it themselves (notifications()): whoever writes, through whatever program.
inline constexpr const char *kChangeChannel = "qakb_changed";
// Past this many rows written by one statement, its notification says "*" (everything) rather
// than naming each; a payload stays far below the server's limit of 8000 bytes.
inline constexpr int kMostNotifiedRows = 40;

// Connect options for Qt's QPSQL driver from the [Database] Server setting: a libpq
// connection string ("host=... dbname=..."), or a bare service name taken as "service=NAME".
QString connectOptions(const QString &server);

// The record key of a table: what SQLite calls the rowid.
QString keyColumn(const QString &table);

// A column of the schema as SQLite names it (the server keeps the names in lower case).
struct Column
{
    enum Type { Integer, Text, Bytes };
    const char *name;
    Type type;
};
// The columns of one of the four tables, in the schema's order; empty for another table.
QVector<Column> columns(const QString &table);

// Statements that make the schema on an empty server database: the four tables with the same
// column names, the search functions (qakb_fold, qakb_lower, qakb_like) and the schema version
// (table qakb_schema). Needs the pg_trgm extension or the right to create it.
QStringList schema(int version);
// The trigram indexes of the searches, made after the rows of a copy are in (much faster).
QStringList indexes();
// The table MainSearch (ID, P, QFolded, AFolded, QLower, ALower: Main's key, branch and texts
// as the searches compare them, qakb_lower(qakb_fold(...)) and qakb_lower(...)) and the
// trigger that keeps it in step with Main; part of the schema.
QStringList searchTexts();
// For a server knowledge base made before MainSearch: the rows of Main with keys in (?, ?]
// into MainSearch, then its trigram indexes (part of indexes()).
QString searchTextsFill();
QStringList searchIndexes();
// The rows of Main that MainSearch lacks into MainSearch (a mend).
QString searchTextsFillMissing();

// The group roles of the rights the server holds: readers may read the content, editors may
// read and write it; neither may change the schema or read the accounts, which are the
// owner's (the role that made the knowledge base) alone.
inline constexpr const char *kReaderRole = "qakb_reader";
inline constexpr const char *kEditorRole = "qakb_editor";
// Makes the two roles where they are missing and grants them their rights on this database's
// tables; run by the owner, in the transaction that makes or upgrades the schema.
QStringList rights();
// The table qakb_deleted (the rows of Subject and Main as they were when deleted, as JSON,
// with who and when), the owner's, and the triggers that keep every delete there.
QStringList keptDeletes();
// The triggers by which every statement that writes a branch, a question or the pictures
// notifies kChangeChannel on commit, naming what it wrote (OtherChanges::fromPayload reads
// it); made by the owner with the rights, made again by the same statements.
QStringList notifications();
// Whether notifications() are still to be made: a boolean expression.
QString notificationsMissing();
// Whether rights() and the deleted rows' table are still to be made: a boolean expression.
QString rightsMissing();
// The functions of the insert triggers that move a key sequence past a key written explicitly.
QStringList keySync();
// Moves each key sequence past the largest key of its table (after a copy of keyed rows).
QStringList keySequences();

// What every connection to the server sets first.
QString sessionSettings();

// What a transaction of bulk work (a copy to the server, an upgrade that fills MainSearch and
// builds its indexes) sets first, for that transaction only: no statement time limit, since a
// trigram index over a million answers takes far longer than a window may wait, and at least
// kBulkWorkMemory of memory for building the indexes.
inline constexpr const char *kBulkWorkMemory = "512MB";
QStringList bulkWorkSettings();

// qakb_fold(text): the search folding (foldForSearch) as one translate() call built from the
// folding itself, so that the two cannot drift apart.
QString foldFunction();

// The kind of a failure from its SQLSTATE (empty for a failed connection).
StoreError::Kind errorKind(const QString &sqlState);

}
