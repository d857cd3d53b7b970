// A valid but deep tree: a chain of branches, each under the one before, and what it costs.
//   bench_deeptree [DEPTH]    print the figures, one "name: value" a line (DEPTH 20000)
#include "tools/admincommands.h"
#include "core/appfolders.h"
#include "store/database.h"
#include "widgets/datatree.h"
#include "core/deploymentsettings.h"
#include "core/questiontext.h"
#include "data/uDM.h"
#include "bench/mainwindowrun.h"
#include "main/uMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

void makeChain(const QString &kb, int depth)
{
    createKnowledgeBase(kb, false);
    Database db;
    db.setDirectory(AppFolders(kb).databaseDir());
    db.open();
    Transaction t(db);
    for (int id = 1; id <= depth; ++id)
        db.exec(QStringLiteral("INSERT INTO Subject (SubID, Title, Parent, ItemOrder) VALUES (?, ?, ?, 0)"),
                {id, QStringLiteral("شاخه %1").arg(id), id - 1});
    const QString q = QStringLiteral("پرسشی در ژرف‌ترین شاخه؟");
    db.exec(QStringLiteral("INSERT INTO Main (P, Q, A, Q2, Lang, Mazhab) VALUES (?, ?, 'پاسخ', ?, 'Fa', 'تشیع')"),
            {depth, q, questionListTitle(q)});
    t.commit();
}

}  // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int depth = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    const QString kb = dir.path();
    makeChain(kb, depth);

    QTextStream out(stdout);
    auto figure = [&out](const char *name, double ms) {
        out << name << ": " << QString::number(ms, 'f', 1) << "\n";
        out.flush();
    };
    QElapsedTimer timer;
    timer.start();
    MainWindowRun run(kb);
    TDM &dm = run.dm;
    TfMain &window = *run.window;
    auto *tree = window.findChild<DataTree *>(QStringLiteral("dxDBTreeView1"));
    figure("deep_tree_open_ms", timer.nsecsElapsed() / 1e6);

    // The deepest branch selected, as the title search or a locate does: every ancestor opens.
    timer.restart();
    dm.branches().locate(QStringLiteral("SubID"), depth);
    QCoreApplication::processEvents();
    window.grab();
    figure("deep_branch_select_ms", timer.nsecsElapsed() / 1e6);

    // A write reloads the tree, which keeps every expanded node and the selection.
    timer.restart();
    tree->reload();
    QCoreApplication::processEvents();
    window.grab();
    figure("deep_tree_reload_ms", timer.nsecsElapsed() / 1e6);

    // The subject path of a question in the deepest branch.
    timer.restart();
    const QString path = dm.ShowTreePath(QString::number(depth));
    figure("deep_path_ms", timer.nsecsElapsed() / 1e6);
    if (path.count(QLatin1Char('/')) != depth - 1 || tree->selectedKey() != depth) {
        fprintf(stderr, "wrong tree: path of %lld parts, selected %lld\n", path.count(QLatin1Char('/')) + 1,
                tree->selectedKey());
        return 1;
    }
    return 0;
}
