/*
 * Turns SQLite result codes into the kinds the program tells apart, and each kind into the
 * sentence a reader sees. userText() joins that sentence and the engine's own words with an empty
 * line.
 */
#include "store/storeerror.h"

#include <cerrno>
#include <sqlite3.h>

StoreError::Kind StoreError::kindOfEngineCode(int code, int systemError)
{
    // Tested before the switch, since code 10 (SQLITE_IOERR) alone would end as Other: with ENOSPC
    // it is DiskFull, with an errno of 0 it stays Other.
    if ((code & 0xff) == SQLITE_IOERR && (systemError == ENOSPC || systemError == EFBIG || systemError == EDQUOT))
        return Kind::DiskFull;
    // An extended code keeps its primary code in the low byte: 261 (SQLITE_BUSY_RECOVERY) & 0xff
    // is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_FULL: return Kind::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM: return Kind::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Kind::Busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Kind::NotKnowledgeBase;
    case SQLITE_CANTOPEN: return Kind::CannotOpen;
    // The whole code is compared here, because reads share the low byte: 778 (SQLITE_IOERR_WRITE)
    // gives DiskFull, 266 (SQLITE_IOERR_READ) gives Other.
    case SQLITE_IOERR:
        // A write that the file system refused for want of room.
        return (code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC || code == SQLITE_IOERR_TRUNCATE)
            ? Kind::DiskFull
            : Kind::Other;
    default: return Kind::Other;
    }
}

QString StoreError::sentence(Kind kind)
{
    // There is no default, so a compiler can warn of a new kind without a sentence; Other leaves
    // the switch for the general one below.
    switch (kind) {
    case Kind::DiskFull:
        return QStringLiteral("دیسک پر است و تغییر ذخیره نشد. جایی روی دیسک خالی کنید و دوباره امتحان کنید.");
    case Kind::ReadOnly:
        return QStringLiteral(
            "پایگاه دانش فقط‌خواندنی است و تغییر در آن ممکن نیست. برای ویرایش، آن را در پوشه‌ای که اجازه نوشتن دارد باز کنید.");
    case Kind::Busy:
        return QStringLiteral(
            "برنامه دیگری در حال نوشتن در پایگاه دانش است و تغییر ذخیره نشد. کمی بعد دوباره امتحان کنید.");
    case Kind::NotKnowledgeBase:
        return QStringLiteral(
            "این فایل پایگاه دانش این برنامه نیست یا آسیب دیده است. فایل سالم پایگاه دانش را در پوشه Database بگذارید.");
    case Kind::CannotOpen:
        return QStringLiteral("پایگاه دانش پیدا یا باز نشد. پوشه Database کنار برنامه و فایل درون آن را بررسی کنید.");
    case Kind::Refused:
        return QStringLiteral(
            "این تغییر انجام نشد، زیرا برنامه دیگری در این میان شاخه یا پرسش مربوط را حذف یا جابجا کرده است. تغییر را لغو کنید و دوباره امتحان کنید.");
    case Kind::Conflict:
        return QStringLiteral(
            "ویرایشگر دیگری این پرسش یا شاخه را پس از باز شدنش برای ویرایش تغییر داده است و تغییر شما ذخیره نشد. "
            "می‌توانید نسخهٔ تازه را بارگذاری کنید و متنی را که نوشته‌اید نگه دارید، سپس دوباره ذخیره کنید.");
    case Kind::PasswordNeeded:
        return QStringLiteral(
            "سرور پایگاه دانش گذرواژه می‌خواهد و گذرواژه‌ای داده نشد یا پذیرفته نشد.");
    case Kind::ServerUnreachable:
        return QStringLiteral(
            "سرور پایگاه دانش در دسترس نیست و کار انجام نشد. روشن بودن سرور و شبکه را بررسی کنید و کمی بعد دوباره امتحان کنید.");
    case Kind::Other: break;
    }
    return QStringLiteral("کار با پایگاه دانش انجام نشد و چیزی تغییر نکرد.");
}

QString StoreError::userText() const
{
    return sentence(m_kind) + QStringLiteral("\n\n") + text();
}
