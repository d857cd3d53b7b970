// What an open main window spends following another editor's write on the server, by what the
// write touched: the open question, another question of the branch on show, a question of
// another branch, a branch title, everything (a statement of many rows, as every write was
// followed before the writes named what they wrote); and a thousand commits in a row.
//   bench_follow SERVER [BRANCHES] [QUESTIONS]
// SERVER: a libpq connection string of an empty database whose role may make the schema (the
// pg_trgm extension there); defaults 5,000 branches and 50,000 questions. Prints one
// "name: value" a line: each follow's time in the window (ms) and how many times the tree and
// the list were read again.
#include "context/appcontext.h"
#include "core/appfolders.h"
#include "core/deploymentsettings.h"
#include "data/newknowledgebase.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "platform/qtplatform.h"
#include "store/database.h"
#include "store/table.h"
#include "widgets/datatree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTextStream>

namespace {
// Runs the event loop until done() or the time is up; whether done() came true.
template<typename Done>
bool waitFor(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
void pause(int ms)
{
    (void)waitFor([] { return false; }, ms);
}
}  // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_follow SERVER [BRANCHES] [QUESTIONS]\n";
        return 2;
    }
    const QString server = QString::fromLocal8Bit(argv[1]);
    const int branches = argc > 2 ? QByteArray(argv[2]).toInt() : 5000;
    const int questions = argc > 3 ? QByteArray(argv[3]).toInt() : 50000;
    QTextStream out(stdout);

    // 50 top branches, the rest spread below them; questions spread over every branch.
    Database::createOnServer(server, QString(), [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("INSERT INTO subject (subid, title, parent, itemorder) SELECT i, 'شاخه ' || i, "
                              "CASE WHEN i <= 50 THEN 0 ELSE 1 + (i % 50) END, i FROM generate_series(1, %1) i")
                   .arg(branches));
        q.exec(QStringLiteral("INSERT INTO main (id, p, q, a, q2, lang, mazhab) SELECT i, 1 + (i % %1), "
                              "'پرسش شماره ' || i, repeat('پاسخی به این پرسش ', 40), 'پرسش شماره ' || i, 'Fa', "
                              "'تشیع' FROM generate_series(1, %2) i")
                   .arg(branches)
                   .arg(questions));
        q.exec(QStringLiteral("INSERT INTO tbpic (id) VALUES (1)"));
    });
    QTemporaryDir dir;
    createKnowledgeBase(dir.path(), false);
    DeploymentSettings settings = DeploymentSettings::load(AppFolders(dir.path()).deploymentSettings());
    settings.server = server;
    settings.save(AppFolders(dir.path()).deploymentSettings());

    QtPlatform desktop;
    TDM dm;
    dm.openKnowledgeBase(AppFolders(dir.path()).databaseDir(), QString());
    // Connected before the window's own follow, and after it: the follow's time between them.
    QElapsedTimer timer;
    qint64 followedNs = -1;
    QObject::connect(&dm.database(), &Database::changedElsewhere, [&] { timer.start(); });
    AppContext context(dm, desktop, AppFolders(dir.path()), DeploymentSettings());
    TfMain window(context);
    QObject::connect(&dm.database(), &Database::changedElsewhere, [&] { followedNs = timer.nsecsElapsed(); });
    window.show();
    QCoreApplication::processEvents();
    // The window on a branch with questions, the second one open.
    const qint64 shown = 2;
    window.findChild<DataTree *>(QStringLiteral("dxDBTreeView1"))->selectKey(shown);
    QCoreApplication::processEvents();
    dm.questions().next();
    const qint64 open = dm.questions().key();
    const qint64 sameBranch = dm.questions().keyAt(0);
    int treeReloads = 0;
    int listReloads = 0;
    QObject::connect(&dm.branches(), &DataSet::rowsChanged, [&] { ++treeReloads; });
    QObject::connect(&dm.questions(), &DataSet::rowsChanged, [&] { ++listReloads; });

    Database other;
    other.setServer(server);
    other.open();
    auto follow = [&](const char *name, const QString &sql, const QVariantList &values) {
        treeReloads = listReloads = 0;
        followedNs = -1;
        {
            Transaction t(other);
            other.exec(sql, values);
            t.commit();
        }
        if (!waitFor([&] { return followedNs >= 0; }, 10000)) {
            QTextStream(stderr) << name << ": not followed\n";
            std::exit(1);
        }
        out << name << "_ms: " << QString::number(followedNs / 1e6, 'f', 1) << "\n"
            << name << "_tree_reloads: " << treeReloads << "\n"
            << name << "_list_reloads: " << listReloads << "\n";
        out.flush();
        // Past the pause after a follow, so that the next write is followed alone.
        pause(1100);
    };
    out << "branches: " << branches << "\nquestions: " << questions << "\n";
    follow("follow_open_question", QStringLiteral("UPDATE main SET a = 'پاسخ تازه' WHERE id = ?"), {open});
    follow("follow_question_on_show", QStringLiteral("UPDATE main SET a = 'پاسخ تازه' WHERE id = ?"), {sameBranch});
    follow("follow_question_elsewhere",
           QStringLiteral("UPDATE main SET a = 'پاسخ تازه' WHERE p <> ? AND id = "
                          "(SELECT min(id) FROM main WHERE p <> ?)"),
           {shown, shown});
    follow("follow_branch_rename", QStringLiteral("UPDATE subject SET title = 'عنوان تازه' WHERE subid = ?"),
           {branches});
    // What every write cost before the writes named themselves: the tree and the list in full.
    follow("follow_everything", QStringLiteral("SELECT pg_notify('qakb_changed', ?)"), {QStringLiteral("*")});

    // A thousand commits as fast as one connection makes them, then the follows they cost.
    int follows = 0;
    QObject::connect(&dm.database(), &Database::changedElsewhere, [&] { ++follows; });
    treeReloads = listReloads = 0;
    QElapsedTimer flood;
    flood.start();
    for (int i = 0; i < 1000; ++i) {
        Transaction t(other);
        other.exec(QStringLiteral("UPDATE main SET a = ? WHERE id = ?"), {QStringLiteral("پاسخ %1").arg(i), open});
        t.commit();
        if (i % 20 == 0)
            QCoreApplication::processEvents();
    }
    const double floodMs = flood.nsecsElapsed() / 1e6;
    pause(2000);
    out << "flood_commits: 1000\nflood_ms: " << QString::number(floodMs, 'f', 0) << "\nflood_follows: " << follows
        << "\nflood_tree_reloads: " << treeReloads << "\nflood_list_reloads: " << listReloads << "\n";
    return 0;
}
