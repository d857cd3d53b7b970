#pragma once
#include <QString>
#include <functional>

class Database;

// What becomes the knowledge base from a file made elsewhere (a copy to restore, a knowledge
// base to publish, an older file brought up to date) is rows, never schema objects: the
// program makes its own tables, indexes, views and triggers and copies the rows of the four
// tables into them by named columns, after checking what they hold. A file's own triggers,
// views and tables never come along, so a write afterwards runs only the program's triggers.
namespace Intake {

// done of total, from the calling thread.
using Progress = std::function<void(qint64 done, qint64 total)>;

struct Options
{
    // The accounts come along; without, the result holds none (what readers receive).
    bool accounts = true;
    Progress progress;
    // Runs once the file has passed its checks, before anything is written (restore keeps a
    // copy of the current knowledge base here); when it throws, nothing is written.
    std::function<void()> beforeReplacing;
};

// Replaces everything the open SQLite knowledge base holds by the program's own schema and the
// rows of the file at path, in one write transaction: other connections see the old content or
// the new one, and on any failure (a check, a full disk, another program's lock) the knowledge
// base is as it was. The file is checked first, only read: it must be an intact SQLite file, of
// a schema version not newer than this program's, whose four tables are ordinary tables with the
// program's columns and hold what the program reads (ContentCheck::rows), every question in a
// branch and no branch below itself; otherwise StoreError NotKnowledgeBase says what is wrong.
// Other failures throw StoreError of their kind.
void replaceWith(Database &db, const QString &path, const Options &options = {});

// Makes the open knowledge base's schema anew around its own rows, in one write transaction:
// an older version brought up to date, or a schema that has been tampered with. Every object
// that is not the program's goes. The rows are checked as above, except that relations found
// broken (a question without its branch, a cycle) are kept as they are: they were the owner's
// already, and qakb-admin check reports them. Throws StoreError.
void renew(Database &db, const Progress &progress = {});

}
