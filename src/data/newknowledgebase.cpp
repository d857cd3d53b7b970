/*
 * Builds a complete knowledge base in a staging folder and then moves it into place.
 * createKnowledgeBase stops if the database file exists, creates and fills a staged database in
 * one transaction, then writes fonts, information pages and settings through a second AppFolders
 * rooted in the staging folder. The helpers render pages as RTF, insert the sample rows and merge
 * staged files into folders that may already be partly filled. The database file moves last,
 * because its presence is what makes a later run refuse.
 */
#include "data/newknowledgebase.h"
#include "core/appearance.h"
#include "core/appfolders.h"
#include "core/artwork.h"
#include "core/colortext.h"
#include "core/deploymentsettings.h"
#include "core/errors.h"
#include "core/fontsettings.h"
#include "core/inifile.h"
#include "core/letterfolding.h"
#include "core/questiontext.h"
#include "core/rtfwriter.h"
#include "data/samplecontent.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/workfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QByteArray infoPageRtf(SampleContent::Page page)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextBlockFormat block;
    // AlignAbsolute keeps this the physical right; in a right-to-left block Qt would otherwise
    // mirror AlignRight to the left.
    block.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    block.setLayoutDirection(Qt::RightToLeft);
    const QStringList paragraphs = SampleContent::pageParagraphs(page);
    for (int i = 0; i < paragraphs.size(); ++i) {
        QTextCharFormat chars;
        chars.setFontFamilies({QStringLiteral("B Koodak")});
        chars.setFontPointSize(i == 0 ? 16 : 13);
        chars.setFontWeight(i == 0 ? QFont::Bold : QFont::Normal);
        chars.setForeground(i == 0 ? QColor(0, 0, 128) : QColor(Qt::black));
        // A new QTextDocument already holds one empty block, so the first paragraph formats that
        // one; insertBlock here would leave a blank paragraph on top.
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        cursor.insertText(paragraphs[i], chars);
    }
    return RtfWriter::write(doc);
}

void writeFileIfMissing(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo::exists(path))
        return;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw AppError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}

void addSample(Database &db)
{
    // The sample brings its own SubID values, so parents and questions can refer to them directly;
    // question IDs are left to the database.
    for (const SampleContent::Branch &b : SampleContent::branches())
        db.exec(QStringLiteral("INSERT INTO Subject (SubID, Title, Parent, ItemOrder) VALUES (?, ?, ?, ?)"),
                {b.key, b.title, b.parent, b.order});
    for (const SampleContent::Question &q : SampleContent::questions()) {
        // Folded like the texts in saveQuestion, so that sample questions are stored in the same
        // form; Q2 is derived from the folded text.
        const QString question = foldPersianLetters(q.question);
        db.exec(QStringLiteral("INSERT INTO Main (P, Q, A, Q2, Lang, Mazhab) VALUES (?, ?, ?, ?, ?, ?)"),
                {q.branch, question, foldPersianLetters(q.answer), questionListTitle(question), QStringLiteral("Fa"),
                 QStringLiteral("تشیع")});
    }
}

// Moves what is at from to to unless to exists already; a folder that exists is filled with
// what it lacks.
void moveMissing(const QString &from, const QString &to)
{
    const QFileInfo target(to);
    // An absent target takes the whole file or folder in one rename, with no descent.
    if (!target.exists()) {
        if (!QDir().rename(from, to))
            throw AppError(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(to)));
        return;
    }
    // The target exists here, so a staged file is left behind and the one already there keeps its
    // content.
    if (!QFileInfo(from).isDir())
        return;
    if (!target.isDir())
        throw AppError(QStringLiteral("%1 is in the way: it is not a folder").arg(QDir::toNativeSeparators(to)));
    const QDir source(from);
    // If the target folder has one of the pages but no Font.ini, the page stays as it is and
    // Font.ini is moved in.
    for (const QString &name : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        moveMissing(source.filePath(name), QDir(to).filePath(name));
}

}

void createKnowledgeBase(const QString &dir, bool withSample)
{
    const AppFolders folders(dir);
    // Only the database file decides; Files/ or settings left by an earlier failed run do not
    // block a new one.
    if (QFileInfo::exists(folders.databaseFile()))
        throw AppError(QStringLiteral("a knowledge base already exists in %1; nothing was changed")
                           .arg(QDir::toNativeSeparators(folders.databaseDir())));
    if (!QDir().mkpath(folders.base()))
        throw AppError(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folders.base())));
    // Everything is made in a folder beside the target and moved in at the end, the knowledge
    // base last: a failure leaves no half-made knowledge base, and init run again completes
    // whatever is missing.
    const WorkFolder work(folders.base());
    const AppFolders staged(work.path());
    Database::create(staged.databaseDir());
    {
        Database db;
        db.setDirectory(staged.databaseDir());
        db.open();
        Transaction t(db);
        using Artwork::Picture;
        // This row is needed without the sample too: storePicture and storeColours edit the first
        // tbPic record and do not insert one.
        db.exec(
            QStringLiteral(
                "INSERT INTO tbPic (ID, Login, Main, NullPage, About, Logo1, Logo2, TreeColor, MainColor, LoginColor) "
                "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Artwork::storedPictureBytes(Picture::Login), Artwork::storedPictureBytes(Picture::Main),
             Artwork::storedPictureBytes(Picture::NullPage), Artwork::storedPictureBytes(Picture::About),
             Artwork::storedPictureBytes(Picture::Logo1), Artwork::storedPictureBytes(Picture::Logo2),
             ColorText::format(Appearance::initialTreeColour()), ColorText::format(Appearance::initialMainColour()),
             ColorText::format(Appearance::initialLoginColour())});
        if (withSample)
            addSample(db);
        t.commit();
        // Only the main database file is moved later, so rows still in the write-ahead log would
        // be lost. The checkpoint copies them into the file and empties the log; it has to follow
        // the commit, as it cannot run inside an open write transaction.
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    if (!QDir().mkpath(staged.filesDir()))
        throw AppError(QStringLiteral("cannot create %1").arg(staged.filesDir()));
    if (!FontSettings::write(staged.fontIni(), FontSettings::initial()))
        throw AppError(QStringLiteral("cannot write %1").arg(staged.fontIni()));
    writeFileIfMissing(staged.infoPage(QStringLiteral("Markaz.rtf")), infoPageRtf(SampleContent::Page::Markaz));
    writeFileIfMissing(staged.infoPage(QStringLiteral("Site.rtf")), infoPageRtf(SampleContent::Page::Site));
    writeFileIfMissing(staged.infoPage(QStringLiteral("Pasokh.rtf")), infoPageRtf(SampleContent::Page::Pasokh));
    // The backup settings are written out so that an administrator finds them.
    const Backup::Settings backups;
    // The defaults are saved first and the two Backup values then added to the same file; the
    // first failure ends the chain and throws.
    if (!DeploymentSettings::defaults().save(staged.deploymentSettings())
        || !IniFile::writeString(staged.deploymentSettings(), QStringLiteral("Backup"), QStringLiteral("Keep"),
                                 QString::number(backups.keep))
        || !IniFile::writeString(staged.deploymentSettings(), QStringLiteral("Backup"), QStringLiteral("MaxDiskShare"),
                                 QString::number(backups.maxDiskPercent)))
        throw AppError(QStringLiteral("cannot write %1").arg(staged.deploymentSettings()));

    moveMissing(staged.filesDir(), folders.filesDir());
    moveMissing(staged.deploymentSettings(), folders.deploymentSettings());
    if (!QDir().mkpath(folders.databaseDir()))
        throw AppError(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folders.databaseDir())));
    // QFile::rename does not overwrite, so a database that appeared here since the check at the
    // start makes this throw and is not replaced.
    if (!QFile::rename(staged.databaseFile(), folders.databaseFile()))
        throw AppError(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folders.databaseFile())));
}
