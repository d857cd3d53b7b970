#pragma once
#include "core/errors.h"

#include <QCoreApplication>

// The store's own reports (why a file was refused or could not be opened): written in English
// and said in Persian through the programs' catalogue (always in the windows, under a Persian
// locale on the command line).
struct StoreText
{
    Q_DECLARE_TR_FUNCTIONS(StoreText)
};

// Every failure of the table engine. text() is the engine's own words (kept for logs, tests
// and the detail line); userText() is what a reader is told: one Persian sentence saying what
// happened and what to do, with the engine's words below it.
class StoreError : public AppError
{
public:
    enum class Kind {
        Other,              // a fault of the program or an engine error without a better name
        DiskFull,           // no room left on the disk (or the file may grow no further)
        ReadOnly,           // the knowledge base cannot be written here
        Busy,               // another program holds the knowledge base
        NotKnowledgeBase,   // the file is no knowledge base (or a damaged one)
        CannotOpen,         // the folder or file is missing or cannot be read
        Refused,            // a write that would break the knowledge base's links was refused
        Conflict,           // another editor changed the record since it was read for editing
        PasswordNeeded,     // the server wants a password that was not given, or refused the one given
        ServerUnreachable,  // the server is stopped, restarting or out of reach, or dropped the connection
    };

    explicit StoreError(const QString &text, Kind kind = Kind::Other) : AppError(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

    // The kind of an SQLite result code (primary or extended); systemError, the engine's last
    // errno (sqlite3_system_errno), tells a disk without room from other I/O errors where the
    // code alone does not (a copy's file written through VACUUM INTO).
    static Kind kindOfEngineCode(int code, int systemError = 0);
    // The Persian sentence for a kind; the one place these words live.
    static QString sentence(Kind kind);
    QString userText() const override;

private:
    Kind m_kind;
};
