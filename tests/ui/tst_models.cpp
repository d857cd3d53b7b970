#include "windowsupport/testmain.h"
// The item models between the cursors and the views, checked by Qt's model tester while their
// cursors open, filter, refresh, insert, edit, remove and close; and checked that every change a
// view could show was announced, since a view repaints only what it is told has changed.
#include "data/wordsearch.h"
#include "store/database.h"
#include "store/query.h"
#include "store/table.h"
#include "windowsupport/controls.h"
#include "support/fixture.h"
#include "widgets/datasetmodel.h"
#include "widgets/datatree.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QtTest>

#include <functional>

namespace {

using Mode = QAbstractItemModelTester::FailureReportingMode;

// What a view could show of a flat model: its cells and its row headers.
struct Shown
{
    QStringList cells;
    QStringList rowHeaders;
};

Shown shown(const QAbstractItemModel &model)
{
    Shown s;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            s.cells << model.index(r, c).data().toString();
        s.rowHeaders << model.headerData(r, Qt::Vertical).toString();
    }
    return s;
}

// The changes a model announced while it is alive.
class Announced
{
public:
    explicit Announced(const QAbstractItemModel &model)
    {
        auto whole = [this] { m_whole = true; };
        m_connections = {
            QObject::connect(&model, &QAbstractItemModel::modelReset, whole),
            QObject::connect(&model, &QAbstractItemModel::layoutChanged, whole),
            QObject::connect(&model, &QAbstractItemModel::rowsInserted, whole),
            QObject::connect(&model, &QAbstractItemModel::rowsRemoved, whole),
            QObject::connect(&model, &QAbstractItemModel::dataChanged,
                             [this](const QModelIndex &from, const QModelIndex &to) {
                                 for (int r = from.row(); r <= to.row(); ++r)
                                     m_rows.insert(r);
                             }),
            QObject::connect(&model, &QAbstractItemModel::headerDataChanged,
                             [this](Qt::Orientation o, int first, int last) {
                                 if (o == Qt::Vertical)
                                     for (int r = first; r <= last; ++r)
                                         m_headers.insert(r);
                             }),
        };
    }
    ~Announced()
    {
        for (const auto &c : m_connections)
            QObject::disconnect(c);
    }

    // The first change between before and after that the model did not announce; empty if none.
    QString unannounced(const Shown &before, const Shown &after, int columns) const
    {
        if (m_whole)
            return QString();
        if (before.rowHeaders.size() != after.rowHeaders.size())
            return QStringLiteral("rows went from %1 to %2").arg(before.rowHeaders.size()).arg(after.rowHeaders.size());
        for (int r = 0; r < after.rowHeaders.size(); ++r) {
            for (int c = 0; c < columns; ++c) {
                const int i = r * columns + c;
                if (before.cells[i] != after.cells[i] && !m_rows.contains(r))
                    return QStringLiteral("row %1 went from \"%2\" to \"%3\"")
                        .arg(r)
                        .arg(before.cells[i], after.cells[i]);
            }
            if (before.rowHeaders[r] != after.rowHeaders[r] && !m_headers.contains(r))
                return QStringLiteral("the header of row %1 went from \"%2\" to \"%3\"")
                    .arg(r)
                    .arg(before.rowHeaders[r], after.rowHeaders[r]);
        }
        return QString();
    }

private:
    QList<QMetaObject::Connection> m_connections;
    bool m_whole = false;
    QSet<int> m_rows;
    QSet<int> m_headers;
};

// Runs one step on the cursor and says what it changed in the model unannounced.
QString step(const QAbstractItemModel &model, const std::function<void()> &f)
{
    const Shown before = shown(model);
    const Announced announced(model);
    f();
    return announced.unannounced(before, shown(model), model.columnCount());
}

QStringList column(Database &db, const QString &sql, const QVariantList &values = {})
{
    QStringList out;
    QSqlQuery q = db.exec(sql, values);
    while (q.next())
        out << q.value(0)
                   .toString()
                   .replace(QLatin1Char('\n'), QLatin1Char(' '))
                   .replace(QLatin1Char('\r'), QLatin1Char(' '));
    return out;
}

struct Knowledge
{
    explicit Knowledge(Fixture &fx)
    {
        a = fx.addBranch(QStringLiteral("a"));
        b = fx.addBranch(QStringLiteral("b"));
        c = fx.addBranch(QStringLiteral("c"), a);
        for (const char *q : {"a1", "a2", "a3"})
            fx.addQuestion(a, QString::fromLatin1(q));
        // b and c hold as many questions each: a change between them keeps the row count.
        fx.addQuestion(b, QStringLiteral("b1 نماز"), QStringLiteral("روزه"));
        fx.addQuestion(b, QStringLiteral("b2"));
        fx.addQuestion(c, QStringLiteral("c1 نماز"));
        fx.addQuestion(c, QStringLiteral("c2"));
        db.setDirectory(fx.folders().databaseDir());
        db.open();
    }
    qint64 a, b, c;
    Database db;
};

}  // namespace

class TestModels : public QObject
{
    Q_OBJECT
private slots:
    void questionListOverTheTableCursor();
    void hitListOverTheSearchQuery();
    void subjectTreeOverTheBranchTable();
};

// The main window's list: the questions of one branch, the cursor filtered by branch.
void TestModels::questionListOverTheTableCursor()
{
    Fixture fx;
    Knowledge kb(fx);
    Table questions(&kb.db, QStringLiteral("Main"));
    questions.setFilter(QStringLiteral("P = %1").arg(kb.a));
    DataSetModel model(&questions, {{QStringLiteral("Q2"), QStringLiteral("پرسش")}});
    QAbstractItemModelTester tester(&model, Mode::QtTest);
    const QString ofBranch = QStringLiteral("SELECT Q2 FROM Main WHERE P = ? ORDER BY ID");
    auto listed = [&](qint64 branch) { return column(kb.db, ofBranch, {branch}); };

    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(step(model, [&] { questions.open(); }), QString());
    QCOMPARE(shown(model).cells, listed(kb.a));
    QCOMPARE(shown(model).rowHeaders, QStringList({QStringLiteral("◀"), QString(), QString()}));

    QCOMPARE(step(model, [&] { questions.next(); }), QString());
    QCOMPARE(step(model, [&] { questions.last(); }), QString());
    QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("◀"));

    // Another branch: fewer rows; then a branch with as many rows as that one.
    QCOMPARE(step(model, [&] { questions.setFilter(QStringLiteral("P = %1").arg(kb.b)); }), QString());
    QCOMPARE(shown(model).cells, listed(kb.b));
    QCOMPARE(step(model, [&] { questions.setFilter(QStringLiteral("P = %1").arg(kb.c)); }), QString());
    QCOMPARE(shown(model).cells, listed(kb.c));

    // Written by another program, then the cursor is refreshed.
    fx.addQuestion(kb.c, QStringLiteral("c3\nsecond line"));
    QCOMPARE(step(model, [&] { questions.refresh(); }), QString());
    QCOMPARE(shown(model).cells, listed(kb.c));

    QCOMPARE(step(model,
                  [&] {
                      questions.insert();
                      questions.fieldByName(QStringLiteral("P")).setAsInteger(kb.c);
                      questions.fieldByName(QStringLiteral("Q2")).setAsString(QStringLiteral("c4"));
                  }),
             QString());
    QCOMPARE(step(model, [&] { questions.post(); }), QString());
    QCOMPARE(shown(model).cells, listed(kb.c));

    QVERIFY(questions.locate(QStringLiteral("Q2"), QStringLiteral("c2")));
    QCOMPARE(step(model,
                  [&] {
                      questions.edit();
                      questions.fieldByName(QStringLiteral("Q2")).setAsString(QStringLiteral("c2 edited"));
                  }),
             QString());
    QCOMPARE(step(model, [&] { questions.post(); }), QString());
    QCOMPARE(shown(model).cells, listed(kb.c));

    QCOMPARE(step(model,
                  [&] {
                      questions.edit();
                      questions.fieldByName(QStringLiteral("Q2")).setAsString(QStringLiteral("dropped"));
                      questions.cancel();
                  }),
             QString());
    QCOMPARE(step(model,
                  [&] {
                      questions.insert();
                      questions.cancel();
                  }),
             QString());
    QCOMPARE(shown(model).cells, listed(kb.c));

    QCOMPARE(step(model, [&] { questions.remove(); }), QString());
    QCOMPARE(shown(model).cells, listed(kb.c));
    QCOMPARE(step(model,
                  [&] {
                      questions.first();
                      questions.remove();
                  }),
             QString());
    QCOMPARE(shown(model).cells, listed(kb.c));

    // An empty branch, and back.
    QCOMPARE(step(model, [&] { questions.setFilter(QStringLiteral("P = 0")); }), QString());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(step(model, [&] { questions.setFilter(QStringLiteral("P = %1").arg(kb.a)); }), QString());
    QCOMPARE(shown(model).cells, listed(kb.a));

    QCOMPARE(step(model, [&] { questions.close(); }), QString());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(step(model, [&] { questions.open(); }), QString());
    QCOMPARE(shown(model).cells, listed(kb.a));
}

// The search window's list: the hits of a word search, found here or by the background search.
void TestModels::hitListOverTheSearchQuery()
{
    Fixture fx;
    Knowledge kb(fx);
    Query hits(&kb.db);
    DataSetModel model(&hits, {{QStringLiteral("Q2"), QStringLiteral("پرسش")}});
    QAbstractItemModelTester tester(&model, Mode::QtTest);
    const int both = int(SearchColumns::Both);
    const QString titles = QStringLiteral("SELECT Q2 FROM Main WHERE Q LIKE ? OR A LIKE ? ORDER BY ID");

    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(
        step(model, [&] { QCOMPARE(WordSearch::run(hits, kb.db, QStringLiteral("نماز"), both, std::nullopt), 2); }),
        QString());
    QCOMPARE(shown(model).cells, column(kb.db, titles, {QStringLiteral("%نماز%"), QStringLiteral("%نماز%")}));
    QCOMPARE(step(model, [&] { hits.next(); }), QString());

    // Another search over the open list, then one that finds nothing.
    QCOMPARE(
        step(model, [&] { QCOMPARE(WordSearch::run(hits, kb.db, QStringLiteral("روزه"), both, std::nullopt), 1); }),
        QString());
    QCOMPARE(shown(model).cells, column(kb.db, titles, {QStringLiteral("%روزه%"), QStringLiteral("%روزه%")}));
    QCOMPARE(step(model, [&] { QCOMPARE(WordSearch::run(hits, kb.db, QStringLiteral("هیچ"), both, std::nullopt), 0); }),
             QString());
    QCOMPARE(model.rowCount(), 0);

    // Searched again after a question was added: the list shows it.
    fx.addQuestion(kb.a, QStringLiteral("نماز تازه"));
    QCOMPARE(step(model, [&] { WordSearch::run(hits, kb.db, QStringLiteral("نماز"), both, std::nullopt); }), QString());
    QCOMPARE(shown(model).cells, column(kb.db, titles, {QStringLiteral("%نماز%"), QStringLiteral("%نماز%")}));

    // Hits found on another connection are shown through the keys.
    QString par;
    const auto sql = WordSearch::prepare(kb.db, QStringLiteral("c"), both, std::nullopt, &par,
                                         WordSearch::Plan::Indexed, Letters::Tolerant);
    QVERIFY(sql);
    QVector<qint64> keys;
    QSqlQuery found = kb.db.exec(sql->text(), sql->values);
    while (found.next())
        keys << found.value(0).toLongLong();
    QCOMPARE(keys.size(), 2);
    QCOMPARE(step(model, [&] { WordSearch::showKeys(hits, *sql, keys); }), QString());
    QCOMPARE(shown(model).cells, QStringList({QStringLiteral("c1 نماز"), QStringLiteral("c2")}));
    QCOMPARE(step(model, [&] { hits.last(); }), QString());

    QCOMPARE(step(model, [&] { hits.close(); }), QString());
    QCOMPARE(model.rowCount(), 0);
}

// The subject tree: one node per branch, under its parent, kept as the branch table changes.
void TestModels::subjectTreeOverTheBranchTable()
{
    Fixture fx;
    Knowledge kb(fx);
    Table branches(&kb.db, QStringLiteral("Subject"));
    branches.setIndexFieldNames(QStringLiteral("Parent;ItemOrder;SubID"));
    DataTree tree;
    QAbstractItemModelTester tester(tree.treeModel(), Mode::QtTest);
    auto treeShape = [&] { return shape(&tree); };

    tree.bind(&branches, QStringLiteral("SubID"), QStringLiteral("Parent"), QStringLiteral("Title"));
    QCOMPARE(treeShape(), QString());
    branches.open();
    QCOMPARE(treeShape(), QStringLiteral("a(c) b"));
    QVERIFY(branches.locate(QStringLiteral("SubID"), kb.c));
    QCOMPARE(tree.selectedKey(), kb.c);

    // Only the top level: c's parent is not in view, so c shows at the top.
    branches.setFilter(QStringLiteral("Parent = %1").arg(kb.a));
    QCOMPARE(treeShape(), QStringLiteral("c"));
    branches.setFilter(QString());
    QCOMPARE(treeShape(), QStringLiteral("a(c) b"));

    fx.addBranch(QStringLiteral("d"), kb.c);
    branches.refresh();
    QCOMPARE(treeShape(), QStringLiteral("a(c(d)) b"));

    branches.insert();
    branches.fieldByName(QStringLiteral("Title")).setAsString(QStringLiteral("e"));
    branches.fieldByName(QStringLiteral("Parent")).setAsInteger(kb.b);
    branches.post();
    QCOMPARE(treeShape(), QStringLiteral("a(c(d)) b(e)"));
    QCOMPARE(tree.selectedKey(), branches.key());

    QVERIFY(branches.locate(QStringLiteral("SubID"), kb.a));
    branches.edit();
    branches.fieldByName(QStringLiteral("Title")).setAsString(QStringLiteral("a renamed"));
    branches.post();
    QCOMPARE(treeShape(), QStringLiteral("a renamed(c(d)) b(e)"));
    QCOMPARE(tree.selectedKey(), kb.a);

    // Moved below another branch.
    QVERIFY(branches.locate(QStringLiteral("SubID"), kb.c));
    branches.edit();
    branches.fieldByName(QStringLiteral("Parent")).setAsInteger(kb.b);
    branches.post();
    QCOMPARE(treeShape(), QStringLiteral("a renamed b(c(d) e)"));

    QVERIFY(branches.locate(QStringLiteral("SubID"), kb.b));
    branches.remove();
    // The table removes only its own record: what hung below b shows at the top.
    QCOMPARE(treeShape(), QStringLiteral("a renamed c(d) e"));

    branches.close();
    QCOMPARE(treeShape(), QString());
    QCOMPARE(tree.selectedKey(), 0);
    branches.open();
    QCOMPARE(treeShape(), QStringLiteral("a renamed c(d) e"));
}

QAKB_TEST_MAIN(TestModels)
#include "tst_models.moc"
