// Editors at the same time: EDITORS threads, each with a connection of its own, save CHANGES
// changes each into one knowledge base (the SQLite file or the server that DIR's qakb.ini
// names): their own questions, and every tenth change an addition to one question they all
// share (reloading after a refused save). Prints concurrent_editors, edits_per_s and
// lost_updates (saves reported done but not stored). Works in a branch of its own, removed
// afterwards.
#include "core/appfolders.h"
#include "data/branchdelete.h"
#include "data/uDM.h"
#include "store/database.h"
#include "store/storeerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// What one editor thread did. The thread alone writes it while it runs, and main reads it only
// after wait() has returned, so it needs no lock.
struct EditorResult
{
    int saves = 0;
    int refused = 0;
    QHash<qint64, QString> last;  // own question -> the answer last saved
    QStringList appended;         // what it added to the shared question
    QString error;
};

// Body of one thread. The TDM is built in here because a Qt SQL connection may be used only by the
// thread that made it. Exceptions end in result.error, since one that left the thread's function
// would end the whole program.
void runEditor(const QString &databaseDir, qint64 branch, const QVector<qint64> &own, qint64 shared, int me,
               int changes, EditorResult &result)
{
    try {
        TDM dm;
        dm.openKnowledgeBase(databaseDir, QString());
        Table &t = dm.questions();
        t.setFilter(QStringLiteral("P = %1").arg(branch));
        t.open();
        for (int n = 0; n < changes; ++n) {
            // Changes 9, 19, 29 and so on go to the shared question: of 200 changes, 20 are
            // additions and 180 are saves to the editor's own questions.
            if (n % 10 == 9) {
                // Unique to editor and change: editor 3's change 19 adds "|3.19", which main later
                // looks for in the shared answer.
                const QString tag = QStringLiteral("|%1.%2").arg(me).arg(n);
                for (;;) {
                    // Read again on every attempt: the tag has to be added to the answer as it is
                    // stored now, with what the other editors appended since.
                    t.refresh();
                    t.locate(QStringLiteral("ID"), shared);
                    t.edit();
                    t.fieldByName(QStringLiteral("A")).setValue(t.fieldByName(QStringLiteral("A")).asString() + tag);
                    try {
                        t.post();
                        break;
                    } catch (const StoreError &e) {
                        t.cancel();
                        // Only a conflict is tried again. Another store error goes to the outer
                        // catch and stops this editor, with the saves recorded so far still
                        // standing.
                        if (e.kind() != StoreError::Kind::Conflict)
                            throw;
                        ++result.refused;
                    }
                }
                // Recorded only once post() has returned, so a tag missing from the stored answer
                // is a save that was reported done.
                result.appended << tag;
            } else {
                // With ten questions, changes 3, 13 and 23 all rewrite own[3]; the hash then holds
                // only the newest text, the one that must be stored at the end.
                const qint64 key = own[n % own.size()];
                const QString text = QStringLiteral("editor %1 change %2").arg(me).arg(n);
                t.locate(QStringLiteral("ID"), key);
                t.edit();
                t.fieldByName(QStringLiteral("A")).setValue(text);
                t.post();
                result.last[key] = text;
            }
            ++result.saves;
        }
    } catch (const std::exception &e) {
        result.error = QString::fromLocal8Bit(e.what());
    }
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        fprintf(stderr, "usage: bench_editors DIR [EDITORS] [CHANGES]\n");
        return 2;
    }
    const QString databaseDir = AppFolders(args[1]).databaseDir();
    const int editors = args.size() > 2 ? args[2].toInt() : 8;
    const int changes = args.size() > 3 ? args[3].toInt() : 200;
    try {
        Database db;
        db.setDirectory(databaseDir);
        db.open();
        qint64 branch = 0;
        QVector<QVector<qint64>> own(editors);
        qint64 shared = 0;
        {
            // Committed before any thread starts, because the editors' connections can't see rows
            // of an open transaction.
            Transaction t(db);
            // Inserts a row and returns its new key: on the server through RETURNING with the
            // given column, on SQLite from lastInsertId, where the column isn't used.
            auto key = [&db](const QString &sql, const QVariantList &values, const char *column) {
                if (db.isServer()) {
                    QSqlQuery q = db.exec(sql + QStringLiteral(" RETURNING ") + QLatin1String(column), values);
                    q.next();
                    return q.value(0).toLongLong();
                }
                return db.exec(sql, values).lastInsertId().toLongLong();
            };
            branch = key(
                QStringLiteral("INSERT INTO Subject (Title, Parent, ItemOrder) VALUES ('bench editors', 0, 0)"), {},
                "SubID");
            const QString question = QStringLiteral("INSERT INTO Main (P, Q, A) VALUES (?, ?, '')");
            for (int e = 0; e < editors; ++e)
                for (int i = 0; i < 10; ++i)
                    own[e] << key(question, {branch, QStringLiteral("editor %1 question %2").arg(e).arg(i)}, "ID");
            shared = key(question, {branch, QStringLiteral("shared")}, "ID");
            t.commit();
        }
        // Sized once, before the threads get references to its elements; growing it while they run
        // would leave those references dangling.
        std::vector<EditorResult> results(static_cast<size_t>(editors));
        std::vector<std::unique_ptr<QThread>> threads;
        QElapsedTimer timer;
        timer.start();
        // Created first and started in a second loop, so that the editors begin close together.
        // The time measured includes each one opening its knowledge base.
        for (int e = 0; e < editors; ++e)
            threads.emplace_back(QThread::create(runEditor, databaseDir, branch, own[e], shared, e, changes,
                                                 std::ref(results[size_t(e)])));
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            t->wait();
        const double seconds = timer.nsecsElapsed() / 1e9;

        int saves = 0, refused = 0, lost = 0;
        QSqlQuery sq = db.exec(QStringLiteral("SELECT A FROM Main WHERE ID = ?"), {shared});
        const QString sharedAnswer = sq.next() ? sq.value(0).toString() : QString();
        for (const EditorResult &r : results) {
            if (!r.error.isEmpty())
                fprintf(stderr, "an editor stopped: %s\n", qPrintable(r.error));
            saves += r.saves;
            refused += r.refused;
            // An own question has a single writer, so its stored answer must equal the last text
            // saved; a missing row counts as lost too.
            for (auto it = r.last.constBegin(); it != r.last.constEnd(); ++it) {
                QSqlQuery q = db.exec(QStringLiteral("SELECT A FROM Main WHERE ID = ?"), {it.key()});
                if (!q.next() || q.value(0).toString() != it.value())
                    ++lost;
            }
            // Each tag must occur exactly once, ended by the next tag's bar or by the end of the
            // answer. In "|1.9|2.9" the first is counted through "|1.9|", the second through
            // endsWith. Without the end mark "|1.9" would also be found inside "|1.99".
            for (const QString &tag : r.appended)
                if (sharedAnswer.count(tag + QLatin1Char('|')) + (sharedAnswer.endsWith(tag) ? 1 : 0) != 1)
                    ++lost;
        }
        {
            // Comes after the checks, which read these rows. The contents and the branch itself go
            // in one transaction, so both are removed or neither.
            Transaction t(db);
            deleteBranchContents(db, branch);
            db.exec(QStringLiteral("DELETE FROM Subject WHERE SubID = ?"), {branch});
            t.commit();
        }
        printf("store: %s\n", db.isServer() ? "server" : "sqlite");
        printf("concurrent_editors: %d\n", editors);
        printf("edits: %d\n", saves);
        printf("edits_per_s: %.0f\n", saves / seconds);
        printf("refused_and_retried: %d\n", refused);
        printf("lost_updates: %d\n", lost);
        return lost == 0 ? 0 : 1;
    } catch (const std::exception &e) {
        fprintf(stderr, "bench_editors: %s\n", e.what());
        return 1;
    }
}
