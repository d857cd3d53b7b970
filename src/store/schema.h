#pragma once
#include <QStringList>
#include <QVector>

// The program's own schema of a SQLite knowledge base: the only tables, indexes, views and
// triggers a knowledge base may hold. Whatever a file from elsewhere brings besides them is
// never taken over.
namespace Schema {

// The four tables and their indexes, in the order they are made.
QStringList tables();
// The word index: the view of the folded texts, the two trigram tables and their settings,
// made after the rows are in (the index is then filled with 'rebuild').
QStringList textIndex();
// The triggers that keep the word index in step with every insert, update and delete of Main.
QStringList textIndexTriggers();
// Everything above, in order: a new, empty knowledge base.
QStringList all();

// A column the program reads, and what it must hold.
struct Column
{
    enum Kind {
        Key,      // a whole number of 1 or more, unique: the record's key
        Integer,  // a whole number, or empty
        Branch,   // the key of a branch that exists (Main.P)
        Parent,   // 0, empty or the key of a branch that exists (Subject.Parent)
        Text,     // text, or empty
        Title,    // text of at most 500 characters, or empty (Main.Q2)
        Colour,   // a colour text, or empty
        Picture,  // the bytes of a picture file, or empty
    };
    const char *name;
    Kind kind;
    // The schema version that added the column; older files lack it and it comes in empty.
    int since = 1;
};

struct Table
{
    const char *name;
    const char *key;
    QVector<Column> columns;
};

// Subject, Main, tbPic and Users, in the order their rows are copied (branches before the
// questions that name them).
const QVector<Table> &contentTables();

}
