#pragma once
#include "store/database.h"
#include "support/filesizelimit.h"
#include "support/fixture.h"
#include "data/uDM.h"
#include "store/storeerror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <memory>
#include <optional>

// Writes made to fail, for the tests of what a failed write leaves behind.
namespace FaultInjection {

enum class Fault { Statement, Commit, Busy };

// The rows of a table test: every fault with every operation, in the columns "fault" (int) and
// "operation" (QString).
inline void addFaultRows(const QStringList &operations)
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("operation");
    const std::pair<Fault, const char *> faults[] = {
        {Fault::Statement, "failing statement"}, {Fault::Commit, "failing commit"}, {Fault::Busy, "busy lock"}};
    for (const auto &f : faults)
        for (const QString &op : operations)
            QTest::addRow("%s / %s", f.second, qPrintable(op)) << int(f.first) << op;
}

// Every row of the tables the windows write, in key order, read past every cursor.
inline QString snapshot(Fixture &fx)
{
    QString text;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("snapshot"), false);
    if (!db.isValid())
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("snapshot"));
    db.setDatabaseName(fx.folders().databaseFile());
    if (!db.isOpen())
        db.open();
    for (const char *sql :
         {"SELECT SubID, Title, Parent, ItemOrder FROM Subject ORDER BY SubID",
          "SELECT ID, P, Q, A, Q2 FROM Main ORDER BY ID",
          "SELECT ID, length(Login), length(Main), length(Logo1), TreeColor, MainColor, LoginColor FROM tbPic"}) {
        QSqlQuery q(db);
        q.exec(QString::fromLatin1(sql));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                text += q.value(i).toString() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    db.close();
    return text;
}

// A data module on the fixture's knowledge base with its tables open, waiting only briefly for
// another program's lock.
inline std::unique_ptr<TDM> openDataModule(const Fixture &fx)
{
    auto dm = std::make_unique<TDM>();
    dm->database().setBusyTimeout(150);
    dm->openKnowledgeBase(fx.folders().databaseDir(), QString());
    dm->openTables();
    return dm;
}

// Holds the fault while alive: every write to Main and Subject refused by a trigger, a COMMIT
// that cannot grow the file, or another program holding the write lock.
class Injected
{
public:
    Injected(Fault fault, Fixture &fx) : m_fault(fault), m_fx(fx)
    {
        switch (fault) {
        case Fault::Statement:
            for (const char *table : kTables)
                for (const char *verb : kVerbs)
                    fx.exec(
                        QStringLiteral(
                            "CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                            .arg(QLatin1String(table), QLatin1String(verb)));
            break;
        case Fault::Commit:
            // Nothing reaches the file before COMMIT writes the journal: that write fails.
            m_limit = std::make_unique<FileSizeLimit>(1);
            break;
        case Fault::Busy:
            m_locker = std::make_unique<Database>();
            m_locker->setDirectory(fx.folders().databaseDir());
            m_locker->open();
            m_locker->begin();
            break;
        }
    }
    ~Injected()
    {
        m_limit.reset();
        if (m_locker)
            m_locker->rollback();
        if (m_fault == Fault::Statement)
            for (const char *table : kTables)
                for (const char *verb : kVerbs)
                    m_fx.exec(
                        QStringLiteral("DROP TRIGGER refuse_%1_%2").arg(QLatin1String(table), QLatin1String(verb)));
    }
    Injected(const Injected &) = delete;
    Injected &operator=(const Injected &) = delete;

private:
    static constexpr const char *kTables[] = {"Main", "Subject", "tbPic"};
    static constexpr const char *kVerbs[] = {"INSERT", "UPDATE", "DELETE"};
    Fault m_fault;
    Fixture &m_fx;
    std::unique_ptr<FileSizeLimit> m_limit;
    std::unique_ptr<Database> m_locker;
};

// Runs the write while the fault holds; the error it failed with, or nothing when it went through.
template<typename Write>
std::optional<StoreError> failureUnder(Fault fault, Fixture &fx, Write write)
{
    Injected injected(fault, fx);
    try {
        write();
    } catch (const StoreError &e) {
        return e;
    }
    return std::nullopt;
}

}
