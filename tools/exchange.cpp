#include "exchange.h"
#include "appfolders.h"
#include "database.h"
#include "errors.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
constexpr int kFormatVersion = 1;

struct Column
{
    QString name;
    bool blob = false;
};

QVector<Column> tableColumns(Database &db, const QString &table)
{
    QVector<Column> columns;
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next())
        columns.append({q.value(1).toString(), q.value(2).toString().compare(QLatin1String("BLOB"), Qt::CaseInsensitive) == 0});
    return columns;
}

// The tables in the order they are written, with the column that orders their records.
const struct { const char *table; const char *key; } kTables[] = {
    {"tbPic", "ID"}, {"Subject", "SubID"}, {"Main", "ID"}, {"Users", "UserID"},
};

int usage(AdminIo &io, const QString &problem, const char *text)
{
    io.err << "qakb-admin: " << problem << "\n" << text;
    io.err.flush();
    return 2;
}

bool parseDir(const QStringList &args, int &i, QString &dir)
{
    if (args[i] == QLatin1String("--dir") && i + 1 < args.size()) {
        dir = args[++i];
        return true;
    }
    if (args[i].startsWith(QLatin1String("--dir="))) {
        dir = args[i].mid(6);
        return true;
    }
    return false;
}

void openKnowledgeBase(Database &db, const QString &dir)
{
    db.setDirectory(AppFolders(dir).databaseDir());
    db.open();
}
}

int runExportCommand(const QStringList &args, const QString &programDir, AdminIo &io)
{
    static const char *const usageText = "usage: qakb-admin export [-o FILE] [--with-accounts] [--dir DIR]\n";
    QString dir = programDir;
    QString outFile;
    bool accounts = false;
    for (int i = 0; i < args.size(); ++i) {
        if (parseDir(args, i, dir))
            continue;
        if ((args[i] == QLatin1String("-o") || args[i] == QLatin1String("--output")) && i + 1 < args.size())
            outFile = args[++i];
        else if (args[i] == QLatin1String("--with-accounts"))
            accounts = true;
        else
            return usage(io, QStringLiteral("unexpected argument %1").arg(args[i]), usageText);
    }
    try {
        Database db;
        openKnowledgeBase(db, dir);
        QSaveFile file(outFile);
        if (!outFile.isEmpty() && !file.open(QIODevice::WriteOnly))
            throw AppError(QStringLiteral("cannot write %1: %2").arg(outFile, file.errorString()));
        const auto writeLine = [&](const QJsonObject &record) {
            const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
            if (outFile.isEmpty())
                io.out << QString::fromUtf8(line);
            else if (file.write(line) != line.size())
                throw AppError(QStringLiteral("cannot write %1: %2").arg(outFile, file.errorString()));
        };
        // One read transaction: the file is one moment of the knowledge base.
        db.exec(QStringLiteral("BEGIN"));
        writeLine(QJsonObject{{QStringLiteral("format"), QStringLiteral("qakb")},
                              {QStringLiteral("version"), kFormatVersion}});
        for (const auto &t : kTables) {
            const QString table = QLatin1String(t.table);
            if (table == QLatin1String("Users") && !accounts)
                continue;
            const QVector<Column> columns = tableColumns(db, table);
            QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, QLatin1String(t.key)));
            const QSqlRecord rec = q.record();
            QVector<int> at;
            for (const Column &c : columns)
                at << rec.indexOf(c.name);
            while (q.next()) {
                QJsonObject record{{QStringLiteral("table"), table}};
                for (int i = 0; i < columns.size(); ++i) {
                    const QVariant v = q.value(at[i]);
                    if (v.isNull())
                        record.insert(columns[i].name, QJsonValue::Null);
                    else if (columns[i].blob)
                        record.insert(columns[i].name, QString::fromLatin1(v.toByteArray().toBase64()));
                    else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                        record.insert(columns[i].name, v.toLongLong());
                    else if (v.typeId() == QMetaType::Double)
                        record.insert(columns[i].name, v.toDouble());
                    else
                        record.insert(columns[i].name, v.toString());
                }
                writeLine(record);
            }
        }
        db.exec(QStringLiteral("COMMIT"));
        if (!outFile.isEmpty() && !file.commit())
            throw AppError(QStringLiteral("cannot write %1: %2").arg(outFile, file.errorString()));
        io.out.flush();
        return 0;
    } catch (const AppError &e) {
        io.err << "qakb-admin: " << e.text() << "\n";
        return 1;
    }
}

int runImportCommand(const QStringList &args, const QString &programDir, AdminIo &io)
{
    static const char *const usageText = "usage: qakb-admin import FILE [--dir DIR]\n";
    QString dir = programDir;
    QString inFile;
    for (int i = 0; i < args.size(); ++i) {
        if (parseDir(args, i, dir))
            continue;
        if (args[i].startsWith(QLatin1String("-")) || !inFile.isEmpty())
            return usage(io, QStringLiteral("unexpected argument %1").arg(args[i]), usageText);
        inFile = args[i];
    }
    if (inFile.isEmpty())
        return usage(io, QStringLiteral("import needs a file"), usageText);
    qint64 lineNumber = 0;
    try {
        QFile file(inFile);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("cannot read %1: %2").arg(inFile, file.errorString()));
        Database db;
        openKnowledgeBase(db, dir);
        for (const char *t : {"Subject", "Main"}) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(QLatin1String(t)));
            if (q.next() && q.value(0).toBool())
                throw AppError(QStringLiteral("the knowledge base already holds branches or questions; import needs an empty one"));
        }
        db.exec(QStringLiteral("PRAGMA cache_size=-65536"));
        QHash<QString, QVector<Column>> columns;
        for (const auto &t : kTables)
            columns.insert(QLatin1String(t.table), tableColumns(db, QLatin1String(t.table)));
        QHash<QString, QSqlQuery> statements;  // one prepared insert per table and set of columns

        Transaction transaction(db);
        // Filling the word index once at the end is several times faster than row by row; the
        // knowledge base holds no questions yet, so a rebuild indexes exactly the imported ones.
        QString insertTrigger;
        for (const QString &sql : Database::textIndexSchema())
            if (sql.startsWith(QLatin1String("CREATE TRIGGER MainTextInsert ")))
                insertTrigger = sql;
        db.exec(QStringLiteral("DROP TRIGGER MainTextInsert"));
        const qint64 size = qMax<qint64>(1, file.size());
        int shownPercent = -1;
        bool header = false;
        qint64 records = 0;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            ++lineNumber;
            if (line.trimmed().isEmpty())
                continue;
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                throw AppError(QStringLiteral("not a JSON record (%1)").arg(error.errorString()));
            const QJsonObject record = doc.object();
            if (!header) {
                if (record.value(QStringLiteral("format")).toString() != QLatin1String("qakb"))
                    throw AppError(QStringLiteral("not a knowledge base export: the first line names no format \"qakb\""));
                if (record.value(QStringLiteral("version")).toInt() != kFormatVersion)
                    throw AppError(QStringLiteral("export format version %1 is not known").arg(record.value(QStringLiteral("version")).toInt()));
                header = true;
                continue;
            }
            const QString table = record.value(QStringLiteral("table")).toString();
            if (!columns.contains(table))
                throw AppError(QStringLiteral("unknown table \"%1\"").arg(table));
            const QVector<Column> &known = columns[table];
            QStringList names;
            QVariantList values;
            for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
                if (it.key() == QLatin1String("table"))
                    continue;
                const auto c = std::find_if(known.cbegin(), known.cend(), [&](const Column &k) { return k.name == it.key(); });
                if (c == known.cend())
                    throw AppError(QStringLiteral("unknown column \"%1\" of %2").arg(it.key(), table));
                const QJsonValue v = it.value();
                names << c->name;
                if (v.isNull()) {
                    values << QVariant();
                } else if (c->blob) {
                    if (!v.isString())
                        throw AppError(QStringLiteral("column %1 needs base64 text").arg(c->name));
                    const auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                    if (!decoded)
                        throw AppError(QStringLiteral("column %1 is not valid base64").arg(c->name));
                    values << *decoded;
                } else if (v.isString()) {
                    values << v.toString();
                } else if (v.isDouble()) {
                    const double d = v.toDouble();
                    values << (d == double(qint64(d)) ? QVariant(qint64(d)) : QVariant(d));
                } else {
                    throw AppError(QStringLiteral("column %1 holds neither text, number nor null").arg(c->name));
                }
            }
            // The one picture record replaces the one a new knowledge base starts with.
            const QString verb = table == QLatin1String("tbPic") ? QStringLiteral("INSERT OR REPLACE") : QStringLiteral("INSERT");
            const QString signature = table + QLatin1Char(':') + names.join(QLatin1Char(','));
            auto st = statements.find(signature);
            if (st == statements.end()) {
                QSqlQuery q(db.handle());
                QStringList marks;
                for (int i = 0; i < names.size(); ++i)
                    marks << QStringLiteral("?");
                if (!q.prepare(QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                                   .arg(verb, table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
                    throw AppError(q.lastError().text());
                st = statements.insert(signature, q);
            }
            for (int i = 0; i < values.size(); ++i)
                st->bindValue(i, values[i]);
            if (!st->exec())
                throw AppError(st->lastError().text());
            ++records;
            const int percent = int(file.pos() * 100 / size);
            if (percent != shownPercent) {
                shownPercent = percent;
                io.err << "\rimporting " << inFile << ": " << percent << "%";
                io.err.flush();
            }
        }
        if (!header)
            throw AppError(QStringLiteral("the file is empty"));
        lineNumber = 0;
        statements.clear();
        io.err << "\rimporting " << inFile << ": building the word index";
        io.err.flush();
        db.exec(QStringLiteral("INSERT INTO QText(QText) VALUES ('rebuild')"));
        db.exec(QStringLiteral("INSERT INTO AText(AText) VALUES ('rebuild')"));
        db.exec(insertTrigger);
        transaction.commit();
        io.err << "\rimported " << records << " records from " << inFile << "\n";
        io.err.flush();
        return 0;
    } catch (const AppError &e) {
        io.err << "\n";
        if (lineNumber > 0)
            io.err << "qakb-admin: " << inFile << ": line " << lineNumber << ": " << e.text() << "; nothing was imported\n";
        else
            io.err << "qakb-admin: " << e.text() << "\n";
        return 1;
    }
}
