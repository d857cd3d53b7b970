/*
 * Turns one question of the knowledge base into an RTF document and writes it to a file or to
 * standard output. The arguments are settled first, and a mistake in them ends with status 2
 * before the knowledge base is opened. Then the row of Main is read, its branch path is looked up
 * in Subject and the text is composed in a QTextDocument. The whole RTF is made in memory before
 * the output is touched, so a failed read or lookup leaves the target file as it was.
 */
#include "tools/documentcommand.h"
#include "tools/commandline.h"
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
QString documentUsage()
{
    return Tool::tr("usage: qakb-admin document KEY -o FILE [--dir DIR]\n"
                    "  writes the question document of the question KEY (its key in Main) as RTF;\n"
                    "  -o - writes it to standard output.\n");
}
}

int runDocumentCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    CommandLine line(io, documentUsage());
    // With dashWords a key such as -5 arrives as a word and reaches the number check below, while
    // -o is still read as the option.
    line.option({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("FILE")).dashWords();
    if (const auto ended = line.parse(args))
        return *ended;
    if (line.words().size() > 1)
        return line.mistake(Tool::tr("more than one key"));
    // value(0) is empty when no key was given, which the check below reports.
    const QString keyText = line.words().value(0);
    const QString output = line.value(QStringLiteral("output"));
    if (keyText.isEmpty())
        return line.mistake(Tool::tr("the question key is missing"));
    if (output.isEmpty())
        return line.mistake(Tool::tr("the output file is missing (-o FILE)"));
    bool ok = false;
    // Fails for a text that is no number and for one beyond 64 bits.
    const qint64 key = keyText.toLongLong(&ok);
    if (!ok)
        return line.mistake(Tool::tr("the key %1 is not a number").arg(keyText));

    try {
        const AppFolders folders(dir);
        Database db;
        openKnowledgeBase(db, dir, io);
        QSqlQuery q = db.exec(QStringLiteral("SELECT P, Q, A, Lang FROM Main WHERE ID = ?"), {key});
        if (!q.next()) {
            io.err << "qakb-admin: " << Tool::tr("no question %1").arg(key) << "\n";
            return 1;
        }
        QuestionDocument::Content content;
        const QString p = q.value(0).toString();
        content.question = q.value(1).toString();
        content.answer = q.value(2).toString();
        // The result replaces content as a whole, so the path can be filled in only after this.
        content = QuestionDocument::forReaders(content, q.value(3).toString());
        bool isNumber = false;
        // P is read as text: " 12 " gives branch 12, and a text that is no number leaves the path
        // as forReaders returned it.
        const qint64 branch = p.trimmed().toLongLong(&isNumber);
        if (isNumber) {
            content.path = subjectPath(branch, [&db](qint64 id) -> std::optional<BranchLink> {
                // A parent of NULL is read as 0; a branch that is not in Subject gives no link.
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
        const QByteArray rtf = RtfWriter::write(document);
        if (output == QLatin1String("-")) {
            // The bytes as they are, past the stream's encoding, when there is a device beneath it.
            io.out.flush();
            // Flushed first, so that text still in the stream's buffer comes before these bytes. A
            // short write counts as a failure.
            if (QIODevice *device = io.out.device()) {
                if (device->write(rtf) != rtf.size())
                    throw AppError(Tool::tr("cannot write to standard output"));
            } else {
                // Latin-1 maps each byte to one character, so no byte is lost or joined on the way
                // into the stream.
                io.out << QString::fromLatin1(rtf);
                io.out.flush();
            }
            if (io.out.status() != QTextStream::Ok)
                throw AppError(Tool::tr("cannot write to standard output"));
            return 0;
        }
        if (DocumentOutput::writeFile(output, rtf) != DocumentOutput::WriteResult::Written) {
            io.err << "qakb-admin: " << Tool::tr("cannot write %1").arg(QDir::toNativeSeparators(output)) << "\n";
            return 1;
        }
        io.out << Tool::tr("wrote %1").arg(QDir::toNativeSeparators(output)) << "\n";
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
