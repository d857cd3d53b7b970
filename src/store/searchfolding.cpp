#include "store/searchfolding.h"
#include "store/storeerror.h"
#include "core/textfolding.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>
#include <string>

namespace {
void foldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    thread_local std::string folded;
    foldUtf8(text ? text : "", length, folded);
    sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

sqlite3 *rawHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}
}

void registerSearchFolding(const QSqlDatabase &db)
{
    sqlite3 *handle = rawHandle(db);
    const int rc = handle ? sqlite3_create_function_v2(handle, "qakb_fold", 1,
                                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                      nullptr, foldFunction, nullptr, nullptr, nullptr)
                          : SQLITE_MISUSE;
    if (rc != SQLITE_OK)
        throw StoreError(QStringLiteral("Cannot add the search folding to the connection (%1)").arg(rc));
}

void *connectionHandle(const QSqlDatabase &db)
{
    return rawHandle(db);
}

void interruptConnection(void *handle)
{
    if (handle)
        sqlite3_interrupt(static_cast<sqlite3 *>(handle));
}
