#pragma once
#include <QString>
#include <QVector>
#include <functional>

class Database;

// What a SQLite knowledge base must hold for the program to read it safely, checked on the
// four tables of one schema of a connection: "main" (the open knowledge base) or an attached
// file. Every statement only reads.
namespace ContentCheck {

struct Problem
{
    QString key;   // where: "Main 17", "Subject 'x'", "tbPic", "trigger Evil", ...
    QString text;  // what is wrong
    QString line() const { return key + QStringLiteral(": ") + text; }
};

// The four tables are ordinary tables (not views, not virtual or missing) with every column of
// the program's schema of that version, each stored rather than computed.
QVector<Problem> tableShapes(Database &db, const QString &schema, int version);

// Every key a whole number of 1 or more and unique, every column of the kind the program reads
// (whole numbers, texts, pictures as bytes, colour texts, list titles of at most 500
// characters), exactly one picture record. With relations: every question's branch and every
// branch's parent exists, and no branch lies below itself. Call only when tableShapes found
// nothing. At most limit problems.
QVector<Problem> rows(Database &db, const QString &schema, bool relations, int limit = 100);

// The schema version a file's header records.
int version(Database &db, const QString &schema);

// The tables, indexes, views and triggers of main that are not the program's own (foreign),
// that the program makes and main lacks (missing), or that differ from the program's (changed:
// a trigger or view replaced, a table of other columns). For a knowledge base of the current
// schema version.
QVector<Problem> schemaObjects(Database &db);

// A text of one of the four tables of main whose stored bytes are flawed (StoredText::flaws).
struct FlawedText
{
    QString table;
    QString keyColumn;
    qint64 key;
    QString column;
    QByteArray bytes;
    int flaws;
};
// Calls visit for every flawed text of main, table by table in key order.
void forEachFlawedText(Database &db, const std::function<void(const FlawedText &)> &visit);

}
