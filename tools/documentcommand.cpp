#include "tools/documentcommand.h"
#include "core/appfolders.h"
#include "store/database.h"
#include "core/documentoutput.h"
#include "core/errors.h"
#include "core/fontsettings.h"
#include "core/questiondocument.h"
#include "core/rtfwriter.h"
#include "core/rvstyle.h"
#include "core/subjectpath.h"

#include <QDir>
#include <QSqlQuery>
#include <QTextDocument>

namespace {
const char *const kDocumentUsage = "usage: qakb-admin document KEY -o FILE [--dir DIR]\n"
                                   "  writes the question document of the question KEY (its key in Main) as RTF.\n";

}

int runDocumentCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    QString output;
    QString keyText;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (!hasValue)
                return usageError(io, QStringLiteral("%1 needs a file name").arg(a), kDocumentUsage);
            output = args[++i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1 && !a.at(1).isDigit()) {
            return usageError(io, QStringLiteral("unknown option %1").arg(a), kDocumentUsage);
        } else if (keyText.isNull()) {
            keyText = a;
        } else {
            return usageError(io, QStringLiteral("more than one key"), kDocumentUsage);
        }
    }
    if (keyText.isEmpty())
        return usageError(io, QStringLiteral("the question key is missing"), kDocumentUsage);
    if (output.isEmpty())
        return usageError(io, QStringLiteral("the output file is missing (-o FILE)"), kDocumentUsage);
    bool ok = false;
    const qint64 key = keyText.toLongLong(&ok);
    if (!ok)
        return usageError(io, QStringLiteral("the key %1 is not a number").arg(keyText), kDocumentUsage);

    try {
        const AppFolders folders(dir);
        Database db;
        openKnowledgeBase(db, dir, io);
        QSqlQuery q = db.exec(QStringLiteral("SELECT P, Q, A, Lang FROM Main WHERE ID = ?"), {key});
        if (!q.next()) {
            io.err << "qakb-admin: no question " << key << "\n";
            return 1;
        }
        QuestionDocument::Content content;
        const QString p = q.value(0).toString();
        content.question = q.value(1).toString();
        content.answer = q.value(2).toString();
        content = QuestionDocument::forReaders(content, q.value(3).toString());
        bool isNumber = false;
        const qint64 branch = p.trimmed().toLongLong(&isNumber);
        if (isNumber) {
            content.path = subjectPath(branch, [&db](qint64 id) -> std::optional<BranchLink> {
                QSqlQuery s = db.exec(QStringLiteral("SELECT Title, COALESCE(Parent, 0) FROM Subject WHERE SubID = ?"),
                                      {id});
                if (!s.next())
                    return std::nullopt;
                return BranchLink{s.value(0).toString(), s.value(1).toLongLong()};
            });
        }

        RVStyle style;
        DocumentOutput::applyFontSettings(&style, FontSettings::load(folders));
        QTextDocument document;
        document.setDefaultFont(DocumentOutput::baseFont());
        QuestionDocument::compose(&document, style, content);
        if (DocumentOutput::writeFile(output, RtfWriter::write(document)) != DocumentOutput::WriteResult::Written) {
            io.err << "qakb-admin: cannot write " << QDir::toNativeSeparators(output) << "\n";
            return 1;
        }
        io.out << "wrote " << QDir::toNativeSeparators(output) << "\n";
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
