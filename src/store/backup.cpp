#include "store/backup.h"
#include "store/database.h"
#include "core/inifile.h"
#include "store/sqliteengine.h"
#include "store/storeerror.h"
#include "store/workfolder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>
#include <atomic>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace Backup {
namespace {

const QString kSuffix = QStringLiteral(".sqlite");

StoreError failed(const QString &detail, StoreError::Kind kind = StoreError::Kind::Other)
{
    return StoreError(
        StoreText::tr("The backup of the knowledge base was not made, so this work was not done, lest anything be "
                      "lost without a backup. Check the free space on the disk and the right to write in the "
                      "Backups folder.\n\n%1")
            .arg(detail),
        kind);
}

// SQLite connection of our own, closed on every path.
struct Connection
{
    sqlite3 *handle = nullptr;
    ~Connection() { sqlite3_close_v2(handle); }
    QString error() const
    {
        return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
    }
};

// The source read the way the knowledge base is open (read only, immutable where its folder
// cannot be written), so that a read-only knowledge base can be copied too.
bool openReadOnly(Connection &c, const QString &uri)
{
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &c.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                   nullptr);
    if (rc == SQLITE_OK)
        sqlite3_busy_timeout(c.handle, 5000);
    return rc == SQLITE_OK;
}

// VACUUM INTO on a thread of its own, so that the caller can show how far the copy has come.
// The copy is made in the work folder, readable by its owner only (it holds the accounts);
// the caller moves it into place when whole.
QString makeCopy(const Database &db, const WorkFolder &work, const Progress &progress)
{
    const QString made = work.filePath(QStringLiteral("copy.sqlite"));
    const QString source = db.filePath();
    std::atomic<bool> done{false};
    QString error;
    int code = SQLITE_OK;
    int systemError = 0;
    std::thread worker([&, uri = db.readerUri()] {
        Connection c;
        if (!openReadOnly(c, uri)) {
            error = c.error();
        } else {
            sqlite3_stmt *st = nullptr;
            const QByteArray path = made.toUtf8();
            if (sqlite3_prepare_v2(c.handle, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK
                || sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT) != SQLITE_OK
                || sqlite3_step(st) != SQLITE_DONE) {
                error = c.error();
                code = sqlite3_extended_errcode(c.handle);
                systemError = sqlite3_system_errno(c.handle);
            }
            sqlite3_finalize(st);
        }
        done = true;
    });
    const qint64 total = QFileInfo(source).size() + QFileInfo(source + QStringLiteral("-wal")).size();
    QElapsedTimer timer;
    timer.start();
    bool shown = false;
    while (!done) {
        QThread::msleep(50);
        if (progress && timer.elapsed() > 1000) {
            shown = true;
            progress(qMin(QFileInfo(made).size(), total * 99 / 100), total);
        }
    }
    worker.join();
    if (shown)
        progress(total, total);
    if (!error.isEmpty())
        throw StoreError(error, StoreError::kindOfEngineCode(code, systemError));
    makePrivate(made);
    return made;
}

// The folder of the copies, which hold every account: its owner's alone.
void makeFolder(const QString &dir)
{
    if (!QDir().mkpath(dir))
        throw failed(QStringLiteral("Cannot create the folder '%1'").arg(QDir::toNativeSeparators(dir)));
    // Only its owner may change its modes; a folder another account set up for a group stays as
    // it is (each copy in it is still 0600).
    if (QFileInfo(dir).ownerId() == uint(geteuid()))
        makePrivate(dir);
}

// The copies that may be removed to make room, oldest first: names begin with the date and
// time, so name order is age order.
QFileInfoList copies(const QString &dir, const QString &spare = QString())
{
    QFileInfoList list = QDir(dir).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    const QString spared = QFileInfo(spare).canonicalFilePath();
    if (!spared.isEmpty())
        list.removeIf([&spared](const QFileInfo &f) { return f.canonicalFilePath() == spared; });
    return list;
}

void makeRoom(const QString &dir, qint64 need, const Settings &s, const QString &spare)
{
    QFileInfoList old = copies(dir, spare);
    qint64 kept = 0;
    for (const QFileInfo &f : old)
        kept += f.size();
    const qint64 available = QStorageInfo(dir).bytesAvailable();
    const qint64 budget = available < 0 ? need : (available + kept) / 100 * s.maxDiskPercent;
    if (need > budget)
        throw failed(
            QStringLiteral(
                "فضای آزاد دیسک کم است: نسخه پشتیبان حدود %1 مگابایت می‌شود و سهم آن از فضای آزاد "
                "(MaxDiskShare در qakb.ini) %2 مگابایت است.")
                .arg(need / 1048576 + 1)
                .arg(budget / 1048576));
    while (!old.isEmpty() && kept + need > budget) {
        kept -= old.first().size();
        QFile::remove(old.takeFirst().filePath());
    }
}

void keepNewest(const QString &dir, int keep, const QString &spare)
{
    QFileInfoList all = copies(dir, spare);
    while (all.size() > keep)
        QFile::remove(all.takeFirst().filePath());
}

QString makeInFolder(Database &db, const QString &command, const QString &spare, const Progress &progress)
{
    const QString dir = folder(db);
    QString path;
    try {
        makeFolder(dir);
        const Settings s = Settings::forDatabase(db);
        makeRoom(dir, QFileInfo(db.filePath()).size() + QFileInfo(db.filePath() + QStringLiteral("-wal")).size(), s,
                 spare);
        const WorkFolder work(dir);
        const QString made = makeCopy(db, work, progress);
        // Named when whole, never over another copy: two commands at the same moment (another
        // process, too) each get a name of their own, and names stay in age order.
        for (;;) {
            path = QDir(dir).filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss.zzz_"))
                                      + command + kSuffix);
            if (moveIntoPlace(made, path, false))
                break;
            QThread::msleep(1);
        }
        keepNewest(dir, s.keep, spare);
    } catch (const StoreError &e) {
        if (e.text().startsWith(failed(QString()).text()))
            throw;
        throw failed(e.text(), e.kind());
    }
    return path;
}
}

Settings Settings::load(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    Settings s;
    bool ok = false;
    const int keep = ini.value(QStringLiteral("Backup"), QStringLiteral("Keep")).trimmed().toInt(&ok);
    if (ok && keep >= 1)
        s.keep = keep;
    QString share = ini.value(QStringLiteral("Backup"), QStringLiteral("MaxDiskShare")).trimmed();
    if (share.endsWith(QLatin1Char('%')))
        share.chop(1);
    const int percent = share.trimmed().toInt(&ok);
    if (ok && percent >= 1 && percent <= 100)
        s.maxDiskPercent = percent;
    return s;
}

Settings Settings::forDatabase(const Database &db)
{
    // qakb.ini sits beside the Database folder.
    return load(QFileInfo(db.directory()).absoluteDir().filePath(QStringLiteral("qakb.ini")));
}

QString folder(const Database &db)
{
    return QDir(db.directory()).filePath(QStringLiteral("Backups"));
}

bool isReadOnly(const Database &db)
{
    return SqliteEngine::isReadOnly(db.handle());
}

QString beforeCommand(Database &db, const QString &command, const QString &spare, const Progress &progress)
{
    if (isReadOnly(db))
        return QString();
    return makeInFolder(db, command, spare, progress);
}

void daily(Database &db, const Progress &progress)
{
    if (isReadOnly(db))
        return;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd_"));
    for (const QFileInfo &f : copies(folder(db)))
        if (f.fileName().startsWith(today))
            return;
    beforeCommand(db, QStringLiteral("daily"), QString(), progress);
}

void installDailyHook(Database &db, const Progress &progress)
{
    db.setDailyHook([&db, progress] { daily(db, progress); });
}

void writeCopy(Database &db, const QString &path, const Progress &progress)
{
    const auto exists = [&path] {
        return StoreError(StoreText::tr("The file '%1' exists already; a backup is not written over it.")
                              .arg(QDir::toNativeSeparators(path)));
    };
    if (QFileInfo::exists(path))
        throw exists();
    const WorkFolder work(QFileInfo(path).absolutePath());
    if (!moveIntoPlace(makeCopy(db, work, progress), path, false))
        throw exists();
}

}
