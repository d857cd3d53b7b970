#include "store/backup.h"
#include "store/database.h"
#include "core/inifile.h"
#include "store/storeerror.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDriver>
#include <QStorageInfo>
#include <QThread>
#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace Backup {
namespace {

Progress &progressDisplay()
{
    static Progress display;
    return display;
}

const QString kSuffix = QStringLiteral(".sqlite");

StoreError failed(const QString &detail)
{
    return StoreError(
        QStringLiteral(
            "نسخه پشتیبان بانک اطلاعات ساخته نشد، پس این کار انجام نشد تا چیزی بی‌پشتیبان "
            "از دست نرود. فضای آزاد دیسک و اجازه نوشتن در پوشه Backups را بررسی کنید.\n\n%1")
            .arg(detail));
}

sqlite3 *connectionOf(const Database &db)
{
    const QVariant v = db.handle().driver() ? db.handle().driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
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

bool openReadOnly(Connection &c, const QString &path)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &c.handle, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_busy_timeout(c.handle, 5000);
    return rc == SQLITE_OK;
}

// VACUUM INTO on a thread of its own, so that the caller can show how far the copy has come.
void vacuumInto(const QString &source, const QString &target)
{
    std::atomic<bool> done{false};
    QString error;
    std::thread worker([&] {
        Connection c;
        if (!openReadOnly(c, source)) {
            error = c.error();
        } else {
            sqlite3_stmt *st = nullptr;
            const QByteArray path = target.toUtf8();
            if (sqlite3_prepare_v2(c.handle, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK
                || sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT) != SQLITE_OK
                || sqlite3_step(st) != SQLITE_DONE)
                error = c.error();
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
        if (progressDisplay() && timer.elapsed() > 1000) {
            shown = true;
            progressDisplay()(qMin(QFileInfo(target).size(), total * 99 / 100), total);
        }
    }
    worker.join();
    if (shown)
        progressDisplay()(total, total);
    if (!error.isEmpty()) {
        QFile::remove(target);
        throw failed(error);
    }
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

QString makeInFolder(Database &db, const QString &command, const QString &spare)
{
    const QString dir = folder(db);
    if (!QDir().mkpath(dir))
        throw failed(QStringLiteral("Cannot create the folder '%1'").arg(QDir::toNativeSeparators(dir)));
    const Settings s = Settings::forDatabase(db);
    makeRoom(dir, QFileInfo(db.filePath()).size() + QFileInfo(db.filePath() + QStringLiteral("-wal")).size(), s, spare);
    // The name is claimed by creating the file, so that two commands at the same moment
    // (another process, too) never write one copy; names stay in age order.
    QString path;
    for (;;) {
        path = QDir(dir).filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss.zzz_"))
                                  + command + kSuffix);
        QFile claim(path);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!QFileInfo::exists(path))
            throw failed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), claim.errorString()));
        QThread::msleep(1);
    }
    vacuumInto(db.filePath(), path);
    keepNewest(dir, s.keep, spare);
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

void setProgressDisplay(Progress progress)
{
    progressDisplay() = std::move(progress);
}

QString folder(const Database &db)
{
    return QDir(db.directory()).filePath(QStringLiteral("Backups"));
}

bool isReadOnly(const Database &db)
{
    sqlite3 *c = connectionOf(db);
    return !c || sqlite3_db_readonly(c, "main") != 0;
}

QString beforeCommand(Database &db, const QString &command, const QString &spare)
{
    if (isReadOnly(db))
        return QString();
    return makeInFolder(db, command, spare);
}

void daily(Database &db)
{
    if (isReadOnly(db))
        return;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd_"));
    for (const QFileInfo &f : copies(folder(db)))
        if (f.fileName().startsWith(today))
            return;
    beforeCommand(db, QStringLiteral("daily"));
}

void installDailyHook(Database &db)
{
    db.setDailyHook([&db] { daily(db); });
}

void writeCopy(Database &db, const QString &path)
{
    if (QFileInfo::exists(path))
        throw StoreError(
            QStringLiteral(
                "پرونده '%1' از پیش هست؛ نسخه پشتیبان روی آن نوشته نمی‌شود.")
                .arg(QDir::toNativeSeparators(path)));
    vacuumInto(db.filePath(), path);
}

void checkKnowledgeBase(const QString &path)
{
    const QString notOne = QStringLiteral("پرونده '%1' بانک اطلاعات پرسش و پاسخ نیست یا آسیب دیده است: %2");
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        throw StoreError(notOne.arg(shown, QStringLiteral("file not found")));
    Connection c;
    if (!openReadOnly(c, path))
        throw StoreError(notOne.arg(shown, c.error()));
    const auto firstText = [&c](const char *sql, QString *out) {
        sqlite3_stmt *st = nullptr;
        bool ok = sqlite3_prepare_v2(c.handle, sql, -1, &st, nullptr) == SQLITE_OK;
        const int rc = ok ? sqlite3_step(st) : SQLITE_ERROR;
        ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (rc == SQLITE_ROW)
            *out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return ok;
    };
    QString value;
    if (!firstText("PRAGMA quick_check", &value))
        throw StoreError(notOne.arg(shown, c.error()));
    if (value != QLatin1String("ok"))
        throw StoreError(notOne.arg(shown, value));
    if (!firstText("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN "
                   "('subject', 'main', 'tbpic', 'users')",
                   &value)
        || value != QLatin1String("4"))
        throw StoreError(notOne.arg(shown, QStringLiteral("tables are missing")));
    if (!firstText("PRAGMA user_version", &value))
        throw StoreError(notOne.arg(shown, c.error()));
    if (value.toInt() > Database::SchemaVersion)
        throw StoreError(
            QStringLiteral(
                "پرونده '%1' با نسخه تازه‌تری از برنامه ساخته شده است و این برنامه آن را نمی‌شناسد.")
                .arg(shown));
}

void restore(Database &db, const QString &path)
{
    if (db.transactionDepth() > 0)
        throw StoreError(QStringLiteral("A restore cannot run inside a transaction"));
    sqlite3 *target = connectionOf(db);
    if (!target)
        throw StoreError(QStringLiteral("The knowledge base is not open"));
    Connection source;
    if (!openReadOnly(source, path))
        throw StoreError(source.error());
    // The backup interface copies page by page under the target's write lock: other
    // connections see the old knowledge base or the restored one, never a mixture.
    sqlite3_backup *b = sqlite3_backup_init(target, "main", source.handle, "main");
    if (!b)
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(target)));
    QElapsedTimer timer;
    timer.start();
    int rc = SQLITE_OK;
    int busyWaits = 0;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        rc = sqlite3_backup_step(b, 1024);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busyWaits > 100)
                break;
            QThread::msleep(100);
        }
        if (progressDisplay() && timer.elapsed() > 1000) {
            const qint64 total = sqlite3_backup_pagecount(b);
            progressDisplay()(total - sqlite3_backup_remaining(b), total);
        }
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw StoreError(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errstr(rc))).arg(rc));
}

}
