/*
 * Writes a knowledge base as lines of JSON and reads such lines back into an empty one. Both
 * directions take their tables from kTables and their columns from tableColumns. The export writes
 * a header line and then one line for each row, all from one read snapshot. In the import a line
 * passes RecordReader, columnValue and the checks of its table before a prepared insert takes it;
 * TreeCheck judges the branches once all lines are read. The inserts, the dropped trigger and the
 * rebuilt word index share one transaction, which is committed last.
 */
#include "tools/exchange.h"
#include "store/wordindexcheck.h"
#include "tools/commandline.h"
#include "store/serverdialect.h"
#include "core/appfolders.h"
#include "store/backup.h"
#include "core/colortext.h"
#include "store/database.h"
#include "core/errors.h"
#include "core/questiontext.h"
#include "store/storeerror.h"
#include "store/contentcheck.h"
#include "core/storedtext.h"
#include "tools/outputfile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <cmath>
#include <optional>
#include <sys/stat.h>

namespace {
// For the length of an import into a SQLite knowledge base, a rollback journal in place of the
// write-ahead log. The journal keeps only the pages that were there before, few in a knowledge
// base without questions, where the log grows as large as the file: the disk beside the input
// then holds the knowledge base about once, not twice. The change needs the file alone; with
// another program on it the log stays. The log again afterwards (every opening sets it too).
class RollbackJournal
{
public:
    explicit RollbackJournal(Database &db) : m_db(db)
    {
        if (db.isServer())
            return;
        try {
            QSqlQuery q = db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            m_changed = q.next() && q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
        } catch (const StoreError &) {
            // Busy: the import runs with the log.
        }
    }
    // Has to run outside a transaction, because SQLite does not switch to the write-ahead log
    // within one.
    ~RollbackJournal()
    {
        if (!m_changed)
            return;
        try {
            m_db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (const StoreError &) {
            // The next opening sets it.
        }
    }
    // The destructor of a copy would bring the log back while the import still runs.
    RollbackJournal(const RollbackJournal &) = delete;
    RollbackJournal &operator=(const RollbackJournal &) = delete;

private:
    Database &m_db;
    // Stays false for a server and for a busy knowledge base, whose mode the destructor then
    // leaves alone.
    bool m_changed = false;
};

// Written into the header line and compared for equality by the import, so a raised number makes
// the import refuse files written with the old one.
constexpr int kFormatVersion = 1;

struct Column
{
    // Any takes a value as it comes; for the other kinds columnValue refuses a value that does not
    // fit. Null passes for all four.
    enum Kind { Integer, Text, Blob, Any };
    QString name;
    Kind kind = Any;
};

// The kind steers both directions: Blob is written as base64 and decoded again, Integer and Text
// are checked on import. On a server the columns come from ServerDialect and are never Any; on
// SQLite they are read from the file itself.
QVector<Column> tableColumns(Database &db, const QString &table)
{
    QVector<Column> columns;
    if (db.isServer()) {
        for (const ServerDialect::Column &c : ServerDialect::columns(table))
            columns.append({QLatin1String(c.name),
                            c.type == ServerDialect::Column::Integer     ? Column::Integer
                                : c.type == ServerDialect::Column::Bytes ? Column::Blob
                                                                         : Column::Text});
        return columns;
    }
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next()) {
        // The declared type decides as SQLite's column affinity does.
        const QString type = q.value(2).toString().toUpper();
        // Types such as REAL or NUMERIC, and columns declared without a type, stay Any.
        Column::Kind kind = Column::Any;
        // This test has to come first: in SQLite INT wins, so a type like CHARINT is Integer
        // although it also holds CHAR.
        if (type.contains(QLatin1String("INT")))
            kind = Column::Integer;
        else if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
                 || type.contains(QLatin1String("TEXT")))
            kind = Column::Text;
        else if (type == QLatin1String("BLOB"))
            kind = Column::Blob;
        columns.append({q.value(1).toString(), kind});
    }
    return columns;
}

// The tables in the order they are written, with the column that orders their records.
const struct
{
    // Both names go into SQL text unquoted, so they must be plain identifiers. The import accepts
    // records of these tables only.
    const char *table;
    const char *key;
} kTables[] = {
    {"tbPic", "ID"},
    {"Subject", "SubID"},
    {"Main", "ID"},
    {"Users", "UserID"},
};

// One value of an import record, read exactly: whole numbers as 64-bit integers, never
// through double, so that an export comes back the same.
struct Value
{
    // Integer and Real are told apart by how the number is written: 3.0 and 1e2 are Real, although
    // their values are whole, and an Integer column refuses them.
    enum Kind { Null, Text, Integer, Real } kind = Null;
    QString text;
    qint64 integer = 0;
    double real = 0;
};

// A strict reader for one line of an export: a flat JSON object whose values are text,
// numbers or null. Refuses what a general JSON reader lets through silently: a key given
// twice, a lone surrogate, a NUL character, invalid UTF-8 and numbers out of range.
class RecordReader
{
public:
    // Keeps pointers into the line and no copy, so the byte array has to outlive the reader.
    explicit RecordReader(const QByteArray &line) : m_p(line.constData()), m_end(line.constData() + line.size()) {}

    // Returns the fields in the order of the line and throws AppError at the first flaw. An empty
    // object gives an empty list; whether the needed keys are there is for the caller to check.
    QVector<QPair<QString, Value>> read()
    {
        QVector<QPair<QString, Value>> fields;
        QSet<QString> keys;
        skipBlanks();
        expect('{');
        skipBlanks();
        if (peek() == '}') {
            ++m_p;
        } else {
            for (;;) {
                skipBlanks();
                if (peek() != '"')
                    fail(Tool::tr("a key in double quotes is missing"));
                const QString key = readText();
                if (keys.contains(key))
                    fail(Tool::tr("the key \"%1\" is given twice").arg(key));
                keys.insert(key);
                skipBlanks();
                expect(':');
                skipBlanks();
                fields.append({key, readValue(key)});
                skipBlanks();
                // After a comma the loop demands another key, so a comma right before the closing
                // brace is refused.
                if (peek() == ',') {
                    ++m_p;
                    continue;
                }
                expect('}');
                break;
            }
        }
        skipBlanks();
        // Anything left behind the closing brace, such as a second object on the same line, makes
        // the whole line invalid.
        if (m_p != m_end)
            fail(Tool::tr("more text follows the record"));
        return fields;
    }

private:
    [[noreturn]] static void fail(const QString &what) { throw AppError(Tool::tr("not a valid record: %1").arg(what)); }
    // Gives '\0' at the end of the line. None of the characters asked for equals it, so callers
    // can look ahead without testing for the end themselves.
    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }
    // Steps over c or throws. The message tells a wrong character from a line that stops short, as
    // in a file that was cut off.
    void expect(char c)
    {
        if (peek() != c)
            fail(m_p < m_end ? Tool::tr("'%1' expected").arg(QLatin1Char(c)) : Tool::tr("the record ends early"));
        ++m_p;
    }
    // Moves on only when the whole word is there; otherwise m_p stays where it was. What follows
    // is not looked at: after nullx the x is caught by read, which needs a comma or a brace there.
    bool takeWord(const char *word)
    {
        const qsizetype n = qstrlen(word);
        if (m_end - m_p < n || qstrncmp(m_p, word, n) != 0)
            return false;
        m_p += n;
        return true;
    }
    // The length is tested first because the next step copies four bytes without looking for the
    // end.
    unsigned hex4()
    {
        if (m_end - m_p < 4)
            fail(Tool::tr("a \\u escape needs four hexadecimal digits"));
        bool ok = false;
        const unsigned code = QByteArray(m_p, 4).toUInt(&ok, 16);
        if (!ok)
            fail(Tool::tr("a \\u escape needs four hexadecimal digits"));
        m_p += 4;
        return code;
    }
    // Needs a whole code point; the two halves of a surrogate pair have to be joined before, as
    // half a pair has no UTF-8 form.
    static void appendUtf8(QByteArray &out, char32_t c)
    {
        const QString s = QString::fromUcs4(&c, 1);
        out += s.toUtf8();
    }
    // Gathers raw bytes and resolved escapes alike as UTF-8 and decodes them once, after the
    // closing quote. So the loop can pass characters of several bytes through one byte at a time,
    // and a single check at the end covers them.
    QString readText()
    {
        expect('"');
        QByteArray bytes;
        for (;;) {
            if (m_p >= m_end)
                fail(Tool::tr("a text is not closed"));
            // Unsigned, because a byte of 0x80 or more could be negative as a plain char and would
            // then be taken for a control character.
            const unsigned char c = static_cast<unsigned char>(*m_p++);
            if (c == '"')
                break;
            if (c < 0x20)
                fail(Tool::tr("a control character inside a text must be escaped"));
            if (c != '\\') {
                bytes += char(c);
                continue;
            }
            // A backslash as the very last byte gives '\0' here and ends as an unknown escape.
            const char e = m_p < m_end ? *m_p++ : '\0';
            switch (e) {
            case '"': bytes += '"'; break;
            case '\\': bytes += '\\'; break;
            case '/': bytes += '/'; break;
            case 'b': bytes += '\b'; break;
            case 'f': bytes += '\f'; break;
            case 'n': bytes += '\n'; break;
            case 'r': bytes += '\r'; break;
            case 't': bytes += '\t'; break;
            case 'u': {
                char32_t code = hex4();
                if (code == 0)
                    fail(Tool::tr("a text holds the character \\u0000"));
                // A low half with nothing before it. In a proper pair the low half is read
                // together with the high one below and never gets here.
                if (code >= 0xDC00 && code <= 0xDFFF)
                    fail(Tool::tr("a lone surrogate \\u%1").arg(uint(code), 4, 16, QLatin1Char('0')));
                if (code >= 0xD800 && code <= 0xDBFF) {
                    const char32_t high = code;
                    if (!takeWord("\\u"))
                        fail(Tool::tr("a lone surrogate \\u%1").arg(uint(high), 4, 16, QLatin1Char('0')));
                    const char32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail(Tool::tr("a lone surrogate \\u%1").arg(uint(high), 4, 16, QLatin1Char('0')));
                    code = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(bytes, code);
                break;
            }
            default: fail(Tool::tr("an unknown escape in a text"));
            }
        }
        // Stateless makes a sequence that breaks off at the end of the text an error; otherwise
        // the decoder would hold it back for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        if (utf8.hasError())
            fail(Tool::tr("a text is not valid UTF-8"));
        return text;
    }
    // The key serves the messages only. Texts, numbers and null are taken; true, false, arrays and
    // nested objects end in the last branch.
    Value readValue(const QString &key)
    {
        Value v;
        const char c = peek();
        if (c == '"') {
            v.kind = Value::Text;
            v.text = readText();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const char *start = m_p;
            bool whole = true;
            if (peek() == '-')
                ++m_p;
            // A leading 0 stands alone, as JSON has it: in 012 the number ends after the 0, and
            // read then refuses the 1.
            if (peek() == '0')
                ++m_p;
            else if (peek() >= '1' && peek() <= '9')
                while (peek() >= '0' && peek() <= '9')
                    ++m_p;
            else
                fail(Tool::tr("a number is malformed"));
            if (peek() == '.') {
                whole = false;
                ++m_p;
                // At least one digit has to follow the point, so 5. is refused; the exponent below
                // has the same rule for 1e+.
                if (!(peek() >= '0' && peek() <= '9'))
                    fail(Tool::tr("a number is malformed"));
                while (peek() >= '0' && peek() <= '9')
                    ++m_p;
            }
            if (peek() == 'e' || peek() == 'E') {
                whole = false;
                ++m_p;
                if (peek() == '+' || peek() == '-')
                    ++m_p;
                if (!(peek() >= '0' && peek() <= '9'))
                    fail(Tool::tr("a number is malformed"));
                while (peek() >= '0' && peek() <= '9')
                    ++m_p;
            }
            const QByteArray digits(start, m_p - start);
            bool ok = false;
            if (whole) {
                v.kind = Value::Integer;
                // Fails from 9223372036854775808 upward, so a number too large is refused and
                // never rounded.
                v.integer = digits.toLongLong(&ok);
            } else {
                v.kind = Value::Real;
                v.real = digits.toDouble(&ok);
                // A number such as 1e400 has no finite double and is reported as out of range.
                ok = ok && std::isfinite(v.real);
            }
            if (!ok)
                throw AppError(
                    Tool::tr("column %1: the number %2 is out of range").arg(key, QString::fromLatin1(digits)));
        } else if (takeWord("null")) {
            v.kind = Value::Null;
        } else {
            throw AppError(Tool::tr("column %1 holds neither text, number nor null").arg(key));
        }
        return v;
    }

    const char *m_p;
    const char *m_end;
};

// Makes the value that is bound to the insert, without converting between text and numbers: "12"
// in quotes is refused for an Integer column. A null is passed on as null, and whether the column
// allows it is left to the database.
QVariant columnValue(const Column &c, const Value &v)
{
    if (v.kind == Value::Null)
        return QVariant();
    switch (c.kind) {
    case Column::Integer:
        if (v.kind != Value::Integer)
            throw AppError(Tool::tr("column %1 needs a whole number").arg(c.name));
        return v.integer;
    case Column::Text:
        if (v.kind != Value::Text)
            throw AppError(Tool::tr("column %1 needs text").arg(c.name));
        return v.text;
    case Column::Blob: {
        if (v.kind != Value::Text)
            throw AppError(Tool::tr("column %1 needs base64 text").arg(c.name));
        // Without this flag Qt would skip characters that are not base64 and return other bytes
        // than were meant. Characters outside Latin-1 become '?', which is not base64 either, so
        // they are refused as well.
        const auto decoded = QByteArray::fromBase64Encoding(v.text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw AppError(Tool::tr("column %1 is not valid base64").arg(c.name));
        return *decoded;
    }
    case Column::Any: break;
    }
    // Reached for Any alone: the value keeps the type it was written with.
    if (v.kind == Value::Integer)
        return v.integer;
    if (v.kind == Value::Real)
        return v.real;
    return v.text;
}

// The first line that breaks the tree, with what is wrong: a parent that does not exist,
// branches that are each other's parent, a question in no branch.
struct TreeCheck
{
    // A parent of 0 marks a branch at the top; line is where the file gives the branch, kept for
    // the message.
    struct Branch
    {
        qint64 parent;
        qint64 line;
    };
    QHash<qint64, Branch> branches;
    // QHash promises no order, so the walks go by this list, and the same file reports the same
    // branch each time.
    QVector<qint64> order;                     // branches in file order
    QVector<QPair<qint64, qint64>> questions;  // branch, line

    // Follows the parents upward from each branch until 0 or a branch known to reach the top. It
    // needs all records at once, because a branch may stand in the file before its parent. On a
    // fault lineNumber is set to the line at fault before the throw; otherwise it is left alone.
    void check(qint64 &lineNumber) const
    {
        QHash<qint64, int> state;  // 1: on the walk being made, 2: reaches the top
        for (const qint64 start : order) {
            QVector<qint64> walk;
            qint64 id = start;
            // A branch not met yet has no entry and reads as 0. Stopping at state 2 means no
            // branch is walked twice, however deep the tree is.
            while (id != 0 && state.value(id) != 2) {
                const auto b = branches.constFind(id);
                if (b == branches.constEnd()) {
                    // The walk is not empty here: start is itself in branches, so an id that is
                    // not found is the parent of the last branch walked.
                    lineNumber = branches[walk.last()].line;
                    throw AppError(Tool::tr("the parent %1 of branch %2 does not exist").arg(id).arg(walk.last()));
                }
                // State 1 can only come from this same walk, as finished walks are set to 2. With
                // 3 below 2 and 2 below 3, the walk from 3 marks 3 and 2, then meets 3 again and
                // reports its line.
                if (state.value(id) == 1) {
                    lineNumber = b->line;
                    throw AppError(Tool::tr("branch %1 is below itself: the branches' parents form a cycle").arg(id));
                }
                state.insert(id, 1);
                walk.append(id);
                id = b->parent;
            }
            // Without this a later walk that joins these branches would find state 1 and take them
            // for a cycle.
            for (qint64 w : walk)
                state.insert(w, 2);
        }
        // Branch keys start at 1, so a question whose branch is 0, or a text that reads as 0, is
        // refused here too.
        for (const auto &q : questions) {
            if (!branches.contains(q.first)) {
                lineNumber = q.second;
                throw AppError(Tool::tr("the question's branch %1 does not exist").arg(q.first));
            }
        }
    }
};
}

// Returns 0 when the export is written, 2 for bad arguments and the status of reportFailure after
// an AppError. Texts that had to be mended are named on standard error and do not change the
// status.
int runExportCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    CommandLine line(io, Tool::tr("usage: qakb-admin export [-o FILE] [--with-accounts] [--dir DIR]\n"));
    line.option({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("FILE"))
        .option({QStringLiteral("with-accounts")});
    if (const auto ended = line.parse(args))
        return *ended;
    if (!line.words().isEmpty())
        return line.mistake(Tool::tr("unexpected argument %1").arg(line.words().first()));
    // "-o -" is standard output, as without -o.
    QString outFile = line.value(QStringLiteral("output"));
    if (outFile == QLatin1String("-"))
        outFile.clear();
    const bool accounts = line.isSet(QStringLiteral("with-accounts"));
    try {
        Database db;
        openKnowledgeBase(db, dir, io);
        // The file is one moment of the knowledge base.
        const ReadSnapshot snapshot(db);
        if (!db.isServer()) {
            // What the import would refuse is not written: the file could never come back.
            const int version = ContentCheck::version(db, QStringLiteral("main"));
            // The rows are looked at only when the tables have the expected shape, so problems of
            // shape are reported by themselves.
            QVector<ContentCheck::Problem> problems = ContentCheck::tableShapes(db, QStringLiteral("main"), version);
            if (problems.isEmpty())
                problems = ContentCheck::rows(db, QStringLiteral("main"), true, 5);
            if (!problems.isEmpty()) {
                QStringList lines;
                for (const ContentCheck::Problem &p : problems)
                    lines << p.line();
                throw AppError(Tool::tr("the knowledge base holds what an import refuses, so no export was written "
                                        "(qakb-admin check lists every problem): %1")
                                   .arg(lines.join(QStringLiteral("; "))));
            }
        }
        // Stays empty for standard output; writeLine and the commit at the end go by that.
        std::optional<OutputFile> file;
        if (!outFile.isEmpty()) {
            // Account digests are for the owner's eyes only.
            file.emplace(outFile, accounts);
        } else if (accounts && io.outFileDescriptor >= 0) {
            // Standard output redirected to a file (the shell has just made it).
            struct stat st
            {};
            // Only a regular file is changed, to reading and writing by its owner; a terminal or a
            // pipe keeps its mode. This comes before the first line is written.
            if (fstat(io.outFileDescriptor, &st) == 0 && S_ISREG(st.st_mode))
                fchmod(io.outFileDescriptor, S_IRUSR | S_IWUSR);
        }
        // Compact JSON escapes line breaks inside texts, so a record stays on one line, as the
        // import needs, which reads line by line.
        const auto writeLine = [&](const QJsonObject &record) {
            const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
            if (!file) {
                io.out << QString::fromUtf8(line);
                if (io.out.status() != QTextStream::Ok)
                    throw AppError(Tool::tr("cannot write to standard output"));
            } else {
                file->write(line);
            }
        };
        // Has to come before all records, because the import takes the first line that is not
        // blank for the header.
        writeLine(QJsonObject{{QStringLiteral("format"), QStringLiteral("qakb")},
                              {QStringLiteral("version"), kFormatVersion}});
        // Counts texts, not flaws: one with both malformed bytes and a NUL adds 1.
        qint64 mended = 0;
        for (const auto &t : kTables) {
            const QString table = QLatin1String(t.table);
            if (table == QLatin1String("Users") && !accounts)
                continue;
            const QVector<Column> columns = tableColumns(db, table);
            // On SQLite every text is read as its stored bytes too: a knowledge base made elsewhere
            // may hold bytes that are not UTF-8, or a NUL, which the import refuses.
            QStringList select{QStringLiteral("*")};
            // The CASE gives NULL for numbers and blobs, so a value in this second set of columns
            // also tells that the stored value is text.
            if (!db.isServer())
                for (const Column &c : columns)
                    select << QStringLiteral("CASE WHEN typeof(%1) = 'text' THEN CAST(%1 AS BLOB) END")
                                  .arg(db.ident(c.name));
            // Ordering by the key gives the lines a stable order, so that two exports can be
            // compared.
            QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                      .arg(select.join(QStringLiteral(", ")), table, QLatin1String(t.key)));
            const QSqlRecord rec = q.record();
            QVector<int> at;
            // Found by name, because the fields of * need not stand in the order of columns.
            for (const Column &c : columns)
                at << rec.indexOf(c.name);
            // The byte copies are the last fields. For a table of 6 columns SQLite returns 12
            // fields, bytesAt is 6 and the bytes of column 2 are in field 8. A server's result has
            // no such copies, and bytesAt is not used for it.
            const int bytesAt = rec.count() - int(columns.size());
            while (q.next()) {
                QJsonObject record{{QStringLiteral("table"), table}};
                for (int i = 0; i < columns.size(); ++i) {
                    const QVariant v = q.value(at[i]);
                    // Apart from null and Blob the value's own type decides, not the declared one,
                    // since a SQLite column can hold values of another type.
                    if (v.isNull()) {
                        record.insert(columns[i].name, QJsonValue::Null);
                    } else if (columns[i].kind == Column::Blob) {
                        record.insert(columns[i].name, QString::fromLatin1(v.toByteArray().toBase64()));
                    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                        // Stored in the JSON as a 64-bit integer, so numbers above 2^53 keep all
                        // their digits.
                        record.insert(columns[i].name, v.toLongLong());
                    } else if (v.typeId() == QMetaType::Double) {
                        record.insert(columns[i].name, v.toDouble());
                    } else if (!db.isServer() && !q.value(bytesAt + i).isNull()) {
                        // The bytes are judged and not v, which is already decoded and no longer
                        // shows what was malformed.
                        const QByteArray bytes = q.value(bytesAt + i).toByteArray();
                        const int flaws = StoredText::flaws(bytes);
                        if (flaws != StoredText::Sound) {
                            ++mended;
                            QStringList what;
                            if (flaws & StoredText::Malformed)
                                what << Tool::tr("bytes that are not UTF-8 (written as U+FFFD)");
                            if (flaws & StoredText::Nul)
                                what << Tool::tr("the character NUL (left out)");
                            io.err << "qakb-admin: "
                                   << Tool::tr("%1 %2: %3 holds %4")
                                          .arg(table, q.value(at[0]).toString(), columns[i].name,
                                               what.join(Tool::tr(" and ")))
                                   << "\n";
                        }
                        // Sound texts go this way too, so what is written always comes from the
                        // stored bytes.
                        record.insert(columns[i].name, StoredText::mended(bytes));
                    } else {
                        record.insert(columns[i].name, v.toString());
                    }
                }
                writeLine(record);
            }
        }
        // Comes after the last record, so an exception on the way leaves the output file
        // uncommitted.
        if (file)
            file->commit();
        // Buffered text can fail as late as the flush, so the status is asked once more.
        io.out.flush();
        if (io.out.status() != QTextStream::Ok)
            throw AppError(Tool::tr("cannot write to standard output"));
        if (mended > 0)
            io.err << "qakb-admin: "
                   << Tool::tr("%1 text(s) were mended in the export as above; qakb-admin check --repair mends the "
                               "knowledge base")
                          .arg(mended)
                   << "\n";
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}

// Takes in the whole file or nothing: every record goes through one transaction, and the first
// fault ends it. Returns 0 when done, 2 for bad arguments, and otherwise 1 or the status of
// reportFailure.
int runImportCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    CommandLine line(io, Tool::tr("usage: qakb-admin import FILE [--with-accounts] [--dir DIR]\n"));
    line.option({QStringLiteral("with-accounts")});
    if (const auto ended = line.parse(args))
        return *ended;
    if (line.words().size() > 1)
        return line.mistake(Tool::tr("unexpected argument %1").arg(line.words().constLast()));
    const QString inFile = line.words().value(0);
    const bool withAccounts = line.isSet(QStringLiteral("with-accounts"));
    if (inFile.isEmpty())
        return line.mistake(Tool::tr("import needs a file"));
    // Declared outside the try block, as is progress, so that the catch can use both. 0 means that
    // a failure belongs to no line.
    qint64 lineNumber = 0;
    ProgressLine progress(io, Tool::tr("importing %1").arg(inFile));
    try {
        // Opened before the knowledge base, so a wrong path fails before a backup is made.
        QFile file(inFile);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(Tool::tr("cannot read %1: %2").arg(inFile, file.errorString()));
        Database db;
        openKnowledgeBase(db, dir, io);
        // A negative size counts in KiB, so this allows a page cache of 64 MiB on this connection.
        if (!db.isServer())
            db.exec(QStringLiteral("PRAGMA cache_size=-65536"));
        QHash<QString, QVector<Column>> columns;
        // Besides giving the columns, the keys of this hash decide which table names a record may
        // carry.
        for (const auto &t : kTables)
            columns.insert(QLatin1String(t.table), tableColumns(db, QLatin1String(t.table)));
        QHash<QString, QSqlQuery> statements;  // one prepared insert per table and set of columns

        // Tested before the backup, so a knowledge base that cannot be written costs no copy.
        if (db.isReadOnly())
            throw StoreError(Tool::tr("the knowledge base %1 is read-only; nothing was imported")
                                 .arg(QDir::toNativeSeparators(db.filePath())),
                             StoreError::Kind::ReadOnly);
        Backup::beforeCommand(db, QStringLiteral("import"), QString(), copyProgress(io));
        // Stands before the transaction so that it is destroyed after it: the journal can be
        // switched back only when the transaction is over.
        const RollbackJournal journal(db);
        Transaction transaction(db);
        // Checked inside the write transaction: of two imports started together, the second
        // finds the first one's records and refuses.
        for (const char *t : {"Subject", "Main"}) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(QLatin1String(t)));
            if (q.next() && q.value(0).toBool())
                throw AppError(
                    Tool::tr("the knowledge base already holds branches or questions; import needs an empty one"));
        }
        // Filling the word index once at the end is several times faster than row by row; the
        // knowledge base holds no questions yet, so a rebuild indexes exactly the imported ones.
        // (A server keeps its search texts by a trigger of its own, within the same transaction.)
        QString insertTrigger;
        // The trigger's text is taken from the schema before the drop, to be run again after the
        // rebuild. The drop belongs to the transaction, so a failed import does not lose the
        // trigger.
        if (!db.isServer()) {
            for (const QString &sql : Database::textIndexSchema())
                if (sql.startsWith(QLatin1String("CREATE TRIGGER MainTextInsert ")))
                    insertTrigger = sql;
            db.exec(QStringLiteral("DROP TRIGGER MainTextInsert"));
        }
        // At least 1, because the progress divides by it.
        const qint64 size = qMax<qint64>(1, file.size());
        bool header = false;
        qint64 records = 0;
        qint64 accountsAdded = 0;
        qint64 accountsSkipped = 0;
        int pictures = 0;
        QSet<QString> userNames;
        TreeCheck tree;
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            ++lineNumber;
            // A byte order mark would stand where the reader expects the opening brace.
            if (lineNumber == 1 && line.startsWith("\xEF\xBB\xBF"))
                line.remove(0, 3);
            // Blank lines are counted but not read, so the numbers in messages match the file.
            if (line.trimmed().isEmpty())
                continue;
            const QVector<QPair<QString, Value>> fields = RecordReader(line).read();
            // The first line that is not blank has to be the header. A format or version of the
            // wrong kind leaves the starting value in place and fails the comparisons below.
            if (!header) {
                QString format;
                qint64 version = -1;
                for (const auto &f : fields) {
                    if (f.first == QLatin1String("format") && f.second.kind == Value::Text)
                        format = f.second.text;
                    else if (f.first == QLatin1String("version") && f.second.kind == Value::Integer)
                        version = f.second.integer;
                    else if (f.first != QLatin1String("format") && f.first != QLatin1String("version"))
                        throw AppError(
                            Tool::tr("the first line holds \"%1\", which the format does not define").arg(f.first));
                }
                if (format != QLatin1String("qakb"))
                    throw AppError(Tool::tr("not a knowledge base export: the first line names no format \"qakb\""));
                if (version != kFormatVersion)
                    throw AppError(Tool::tr("export format version %1 is not known").arg(version));
                header = true;
                continue;
            }
            // Stays empty when the record names no table or gives something other than text; the
            // lookup then refuses it.
            QString table;
            for (const auto &f : fields)
                if (f.first == QLatin1String("table"))
                    table = f.second.text;
            if (!columns.contains(table))
                throw AppError(Tool::tr("unknown table \"%1\"").arg(table));
            // Such a line still has to be a valid record, but its columns are not checked and it
            // does not count as imported.
            if (table == QLatin1String("Users") && !withAccounts) {
                ++accountsSkipped;
                continue;
            }
            const QVector<Column> &known = columns[table];
            QStringList names;
            QVariantList values;
            // Keyed in lower case, so the checks below find a column however the schema spells it.
            // Matching a field to its column is exact: "id" does not stand for "ID".
            QHash<QString, QVariant> byName;
            for (const auto &f : fields) {
                if (f.first == QLatin1String("table"))
                    continue;
                const auto c = std::find_if(known.cbegin(), known.cend(),
                                            [&](const Column &k) { return k.name == f.first; });
                if (c == known.cend())
                    throw AppError(Tool::tr("unknown column \"%1\" of %2").arg(f.first, table));
                // The name comes from the schema and the value is bound later, so no text of the
                // file becomes part of the SQL.
                names << c->name;
                values << columnValue(*c, f.second);
                byName.insert(c->name.toLower(), values.last());
            }
            // A column that is absent and one that is null look the same here, since byName gives
            // a null value for both.
            const auto key = [&byName](const char *name, bool required) -> qint64 {
                const QVariant v = byName.value(QLatin1String(name));
                if (v.isNull()) {
                    if (required)
                        throw AppError(Tool::tr("column %1 is missing").arg(QLatin1String(name)));
                    return 0;
                }
                if (v.toLongLong() < 1)
                    throw AppError(Tool::tr("column %1 needs a number of 1 or more").arg(QLatin1String(name)));
                return v.toLongLong();
            };
            if (table == QLatin1String("tbPic")) {
                key("id", true);
                if (++pictures > 1)
                    throw AppError(Tool::tr("a second picture record; a knowledge base has exactly one"));
                for (const char *colour : {"treecolor", "maincolor", "logincolor"}) {
                    const QVariant v = byName.value(QLatin1String(colour));
                    ColorValue unused = 0;
                    // Only the form of the text is tested; the text itself is stored as given, and
                    // a null colour is allowed.
                    if (!v.isNull() && !ColorText::tryFromText(v.toString(), &unused))
                        throw AppError(Tool::tr("\"%1\" is not a colour text").arg(v.toString()));
                }
                // The one picture record replaces the one a new knowledge base starts with.
                db.exec(QStringLiteral("DELETE FROM tbPic"));
            } else if (table == QLatin1String("Subject")) {
                const qint64 id = key("subid", true);
                // A null parent reads as 0, the top. Whether a positive one exists is left to
                // TreeCheck, because the parent may follow later in the file.
                const QVariant parent = byName.value(QStringLiteral("parent"));
                if (!parent.isNull() && parent.toLongLong() < 0)
                    throw AppError(
                        Tool::tr("the parent %1 of branch %2 does not exist").arg(parent.toLongLong()).arg(id));
                if (tree.branches.contains(id))
                    throw AppError(Tool::tr("the branch %1 is given twice").arg(id));
                tree.branches.insert(id, {parent.toLongLong(), lineNumber});
                tree.order.append(id);
            } else if (table == QLatin1String("Main")) {
                key("id", true);
                const QVariant branch = byName.value(QStringLiteral("p"));
                if (branch.isNull())
                    throw AppError(Tool::tr("the question names no branch (P)"));
                // size() counts UTF-16 units, so a character beyond U+FFFF takes two of them.
                if (byName.value(QStringLiteral("q2")).toString().size() > kListTitleLength)
                    throw AppError(Tool::tr("the list title Q2 is longer than %1 characters").arg(kListTitleLength));
                tree.questions.append({branch.toLongLong(), lineNumber});
            } else if (table == QLatin1String("Users")) {
                key("userid", true);
                // Asked before the first account only; after that the table holds the accounts of
                // this very import and the count would refuse them.
                if (accountsAdded == 0) {
                    QSqlQuery existing = db.exec(QStringLiteral("SELECT COUNT(*) FROM Users"));
                    existing.next();
                    if (existing.value(0).toLongLong() > 0)
                        throw AppError(
                            Tool::tr("the knowledge base has %1 account(s) already; accounts are imported only "
                                     "into one without any (or import without --with-accounts)")
                                .arg(existing.value(0).toLongLong()));
                }
                const QString name = byName.value(QStringLiteral("username")).toString();
                if (name.isEmpty())
                    throw AppError(Tool::tr("the account has no user name"));
                if (userNames.contains(name))
                    throw AppError(Tool::tr("the user name %1 is given twice").arg(name));
                userNames.insert(name);
                ++accountsAdded;
            }
            // Records of one table may give different columns, and each set needs its own
            // statement: a question with ID, P and Q has the signature "Main:ID,P,Q". The order
            // counts too, as the values are bound by position.
            const QString signature = table + QLatin1Char(':') + names.join(QLatin1Char(','));
            auto st = statements.find(signature);
            if (st == statements.end()) {
                QSqlQuery q(db.handle());
                QStringList marks;
                for (int i = 0; i < names.size(); ++i)
                    marks << QStringLiteral("?");
                if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
                    throw db.error(q.lastError());
                st = statements.insert(signature, q);
            }
            // names and values grew together in one loop, so value i belongs to question mark i.
            // Each one is bound anew, and nothing stays from the record before.
            for (int i = 0; i < values.size(); ++i)
                st->bindValue(i, values[i]);
            if (!st->exec())
                throw db.error(st->lastError());
            ++records;
            // The position after this line as a share of the file: byte 50 of 200 shows 25.
            progress.show(int(file.pos() * 100 / size));
        }
        if (!header)
            throw AppError(Tool::tr("the file is empty"));
        // Sets lineNumber back to the line at fault when it throws, although the last line has
        // been read by now.
        tree.check(lineNumber);
        // From here on a failure, in the word index or the commit, belongs to no line and is
        // reported without one.
        lineNumber = 0;
        // Lets go of the prepared inserts, so that none is open on the connection during the
        // rebuild, the new trigger and the commit.
        statements.clear();
        if (!db.isServer()) {
            progress.step(Tool::tr("building the word index"));
            // Has to come before the trigger is made again and inside the transaction, so that
            // questions and index become visible together.
            WordIndexCheck::rebuild(db);
            db.exec(insertTrigger);
        }
        transaction.commit();
        progress.finish(Tool::tr("imported %1 records from %2: %3 branches, %4 questions, %5 accounts")
                            .arg(records)
                            .arg(inFile)
                            .arg(tree.branches.size())
                            .arg(tree.questions.size())
                            .arg(accountsAdded));
        if (accountsSkipped > 0)
            io.err << "qakb-admin: "
                   << Tool::tr("the file holds %1 account(s), not imported; import with --with-accounts to add them")
                          .arg(accountsSkipped)
                   << "\n";
        io.err.flush();
        return 0;
    } catch (const AppError &e) {
        progress.abandon();
        // A read-only knowledge base, a full disk or another program's lock is no fault of a line.
        const auto *store = dynamic_cast<const StoreError *>(&e);
        // These kinds go to reportFailure without a line number. Other store errors, as from an
        // insert that was refused, go on below and are named with their line.
        if (store
            && (store->kind() == StoreError::Kind::ReadOnly || store->kind() == StoreError::Kind::DiskFull
                || store->kind() == StoreError::Kind::Busy || store->kind() == StoreError::Kind::ServerUnreachable))
            return reportFailure(io, e);
        // A line is named for failures while reading and for those TreeCheck finds; the number is
        // 0 before the first line and after the tree check.
        if (lineNumber > 0)
            io.err << "qakb-admin: "
                   << Tool::tr("%1: line %2: %3; nothing was imported").arg(inFile).arg(lineNumber).arg(e.text())
                   << "\n";
        else
            io.err << "qakb-admin: " << e.text() << "\n";
        return 1;
    }
}
