/*
 * Runs the branch, question, title search, picture and colour operations against a small database
 * made afresh for each test. A test fills a Fixture, opens a TDM on it, calls one or more
 * functions of Operations, and then compares two views of the outcome: the stored rows, read with
 * fx.scalar or snapshot, and the cursors of the data module. Table-driven slots take their rows
 * from the slot of the same name ending in _data. The last test runs the writing operations under
 * injected faults and then repeats them without the fault.
 */
#include "data/operations.h"
#include "data/uDM.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "core/persiandigits.h"
#include "core/pictureformat.h"
#include "faultinjection.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>

using namespace FaultInjection;
using namespace Operations;

// Test-data columns and QFETCH carry their values in QVariant, so an enum used as a column type
// has to be declared to the meta-type system, outside any namespace.
Q_DECLARE_METATYPE(Operations::Outcome::Kind)
Q_DECLARE_METATYPE(Operations::SiblingOrder)
Q_DECLARE_METATYPE(Operations::TitleSearchStep)

// The operations that change the knowledge base, run on a data module with no window: what each
// writes, where it leaves the cursors, what it refuses and with which words, and that a failed
// write leaves the file and the cursors as they were.
class TestOperations : public QObject
{
    Q_OBJECT

    // R1 { C1 { G1 }, C2 }, R2; the questions q1, q2 in C1 and q3 in C2.
    struct Kb
    {
        QHash<QString, qint64> ids;
        // An unknown name gives 0, the same value the tests use for the top level. A misspelt name
        // therefore does not fail here but turns into another parent or into an id that no branch
        // has.
        qint64 operator[](const QString &name) const { return ids.value(name); }
    };

    // Parents come before their children, because each id is looked up as the next rows are added.
    // Were C1 added before R1, kb["R1"] would still be 0 and C1 would land at the top level. The
    // tests count on the totals: five branches and three questions.
    static Kb build(Fixture &fx)
    {
        Kb kb;
        kb.ids["R1"] = fx.addBranch("ریشه یک", 0, 1);
        kb.ids["R2"] = fx.addBranch("ریشه دو", 0, 2);
        kb.ids["C1"] = fx.addBranch("احکام روزه", kb["R1"], 1);
        kb.ids["C2"] = fx.addBranch("احکام نماز", kb["R1"], 2);
        kb.ids["G1"] = fx.addBranch("کفاره روزه", kb["C1"], 1);
        kb.ids["q1"] = fx.addQuestion(kb["C1"], "q1", "a1");
        kb.ids["q2"] = fx.addQuestion(kb["C1"], "q2", "a2");
        kb.ids["q3"] = fx.addQuestion(kb["C2"], "q3", "a3");
        return kb;
    }

    // The main window's state on a branch: tbSubject on it, tbMain listing its questions.
    static void showBranch(TDM &dm, qint64 subId)
    {
        QVERIFY(dm.branches().locate("SubID", subId));
        // A QVERIFY that fails in this helper returns from the helper alone; the calling test runs
        // on, though it is marked as failed.
        dm.questions().setFilter(QStringLiteral("P = %1").arg(subId));
    }

    // A data module as the main window has it on the branch.
    static std::unique_ptr<TDM> openOn(const Fixture &fx, qint64 branch)
    {
        auto dm = openDataModule(fx);
        // QVERIFY cannot be used here, since it leaves with a plain return and this function has a
        // value to return. A missing branch is a mistake in the test itself, so it ends the run.
        if (!dm->branches().locate("SubID", branch))
            qFatal("no branch %lld", branch);
        dm->questions().setFilter(QStringLiteral("P = %1").arg(branch));
        return dm;
    }

    // Reads the stored row through the fixture, not through a cursor of the data module, so that a
    // test can tell what was written from what is displayed. A NULL parent and a parent of 0 both
    // come out as 0, the top level.
    static qint64 parentOf(Fixture &fx, qint64 id)
    {
        return fx.scalar("SELECT COALESCE(Parent, 0) FROM Subject WHERE SubID = ?", {id}).toLongLong();
    }
    static int orderOf(Fixture &fx, qint64 id)
    {
        return fx.scalar("SELECT COALESCE(ItemOrder, 0) FROM Subject WHERE SubID = ?", {id}).toInt();
    }
    // The counterpart of parentOf and orderOf: the value in the record the cursor stands on now,
    // which can differ from the file if the cursor was not refreshed.
    static qint64 current(Table *t, const char *key) { return t->fieldByName(QLatin1String(key)).asInteger(); }

    // Writes a one-coloured picture and returns its path. The size, 24 by 16, is what pictures()
    // later expects of the decoded image, so the two must change together.
    static QString picture(const QString &dir, const char *name, const char *format, const QColor &colour)
    {
        QImage image(24, 16, QImage::Format_ARGB32);
        // A new QImage has undefined pixels until it is filled.
        image.fill(colour);
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        if (!image.save(path, format))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // Qt Test calls this once, then moveBranch() once for each row, with the columns fetched by
    // name. A renamed column must be renamed in the QFETCH there too.
    void moveBranch_data()
    {
        QTest::addColumn<QString>("moving");
        QTest::addColumn<QString>("target");  // empty: the top level
        QTest::addColumn<Operations::SiblingOrder>("order");
        QTest::addColumn<Operations::Outcome::Kind>("kind");
        QTest::addColumn<int>("orderAfter");  // -1: kept
        using K = Outcome::Kind;
        using O = SiblingOrder;
        // With Keep the branch takes its number along: C2 has order 2 and still has 2 below R2,
        // which has no other children.
        QTest::newRow("below a cousin") << "C2"
                                        << "R2" << O::Keep << K::Done << -1;
        QTest::newRow("below a sibling, with its sub-branch") << "C1"
                                                              << "C2" << O::Keep << K::Done << -1;
        QTest::newRow("to the top level, order kept") << "C1"
                                                      << "" << O::Keep << K::Done << -1;
        // R1 and R2 hold the orders 1 and 2 at the top level, so the branch placed after them gets
        // 3.
        QTest::newRow("to the top level, after the last") << "C1"
                                                          << "" << O::AfterLastChild << K::Done << 3;
        // G1 has no children, so counting starts at 1, and C2 goes from order 2 to 1.
        QTest::newRow("below a leaf, after the last") << "C2"
                                                      << "G1" << O::AfterLastChild << K::Done << 1;
        QTest::newRow("onto itself") << "C1"
                                     << "C1" << O::Keep << K::Refused << -1;
        QTest::newRow("below its child") << "C1"
                                         << "G1" << O::Keep << K::Refused << -1;
        // G1 is two levels below R1 (R1, C1, G1), so comparing the target's direct parent with the
        // moving branch would not be enough to refuse this.
        QTest::newRow("below its grandchild") << "R1"
                                              << "G1" << O::AfterLastChild << K::Refused << -1;
        // R1 is the parent of C1 already. Asking for the place after the last child does not turn
        // this into a reordering: C1 keeps order 1 and does not go behind C2.
        QTest::newRow("where it is") << "C1"
                                     << "R1" << O::AfterLastChild << K::Unchanged << -1;
        QTest::newRow("top level already") << "R2"
                                           << "" << O::AfterLastChild << K::Unchanged << -1;
    }
    void moveBranch()
    {
        QFETCH(QString, moving);
        QFETCH(QString, target);
        QFETCH(Operations::SiblingOrder, order);
        QFETCH(Operations::Outcome::Kind, kind);
        QFETCH(int, orderAfter);
        Fixture fx;
        const Kb kb = build(fx);
        const qint64 id = kb[moving];
        // The top level has no entry in kb; it is passed to the operation as parent 0.
        const qint64 parent = target.isEmpty() ? 0 : kb[target];
        const qint64 parentBefore = parentOf(fx, id);
        const int orderBefore = orderOf(fx, id);
        // Taken before the operation, since the refused and unchanged rows must leave the whole
        // snapshot equal to this one, not just the moved branch.
        const QString before = snapshot(fx);
        const auto dm = openOn(fx, id);
        // Connected after the module is opened and positioned, so that it counts just the posts
        // made by the move.
        QSignalSpy posted(&dm->branches(), &Table::afterPost);

        // The qualification is needed: inside this class the plain name would find the test slot.
        const Outcome outcome = Operations::moveBranch(*dm, id, parent, order);

        QCOMPARE(outcome.kind, kind);
        QCOMPARE(
            outcome.message,
            kind == Outcome::Refused ? QStringLiteral(
                "شاخه انتخابی صحیح نمی باشد: شاخه را نمی‌توان به زیر خودش یا یکی از زیرشاخه‌هایش برد.")
                                     : QString());
        // A completed move is one post of one record, with parent and order written together; a
        // refused or unchanged move posts nothing.
        QCOMPARE(posted.count(), kind == Outcome::Done ? 1 : 0);
        QCOMPARE(parentOf(fx, id), kind == Outcome::Done ? parent : parentBefore);
        // A negative orderAfter means that the number read before the move must still be there.
        QCOMPARE(orderOf(fx, id), orderAfter < 0 ? orderBefore : orderAfter);
        if (kind != Outcome::Done)
            QCOMPARE(snapshot(fx), before);
        // Its sub-branches and questions went with it; the cursors stay on it and see the move.
        QCOMPARE(parentOf(fx, kb["G1"]), kb["C1"]);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 3);
        QCOMPARE(dm->branches().state(), DataSet::Browse);
        QCOMPARE(current(&dm->branches(), "SubID"), id);
        // The cursor has to show the stored parent. A move written to the file without the cursor
        // following would fail here.
        QCOMPARE(current(&dm->branches(), "Parent"), parentOf(fx, id));
    }

    void moveBranchOnePlace_data()
    {
        QTest::addColumn<QString>("branch");
        // -1 goes one place towards the first sibling, 1 one place towards the last.
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("siblingsAfter");
        QTest::newRow("up") << "C2" << -1 << true << "C2 C1";
        QTest::newRow("down") << "C1" << 1 << true << "C2 C1";
        // At either end of the siblings there is no neighbour to change places with, so the result
        // is Unchanged and not a refusal.
        QTest::newRow("first already") << "C1" << -1 << false << "C1 C2";
        QTest::newRow("last already") << "R2" << 1 << false << "R1 R2";
        QTest::newRow("only child") << "G1" << 1 << false << "G1";
    }
    void moveBranchOnePlace()
    {
        QFETCH(QString, branch);
        QFETCH(int, step);
        QFETCH(bool, moved);
        QFETCH(QString, siblingsAfter);
        Fixture fx;
        const Kb kb = build(fx);
        const auto dm = openOn(fx, kb[branch]);

        const Outcome outcome = Operations::moveBranchOnePlace(*dm, kb[branch], step);

        QCOMPARE(outcome.kind, moved ? Outcome::Done : Outcome::Unchanged);
        // tbSubject lists the siblings in their new order and stays on the branch.
        QStringList order;
        const qint64 parent = parentOf(fx, kb[branch]);
        const QStringList names{"R1", "R2", "C1", "C2", "G1"};
        // Walks the whole tree list, keeps the records with the same parent and turns their ids
        // back into names. For the row "up" the parent is R1; C2 is met before C1, which gives "C2
        // C1". The order is that of the cursor and not of the ItemOrder column, so a list that was
        // not sorted again would be noticed.
        for (dm->branches().first(); !dm->branches().eof(); dm->branches().next())
            if (current(&dm->branches(), "Parent") == parent)
                for (const QString &name : names)
                    if (kb[name] == current(&dm->branches(), "SubID"))
                        order << name;
        QCOMPARE(order.join(' '), siblingsAfter);
        QVERIFY(dm->branches().locate("SubID", kb[branch]));
    }

    void renameAndInsertBranches()
    {
        Fixture fx;
        const Kb kb = build(fx);
        // The cursor starts on R2 while C1 gets renamed, so the check of the current branch below
        // shows that the operation moved it there.
        const auto dm = openOn(fx, kb["R2"]);
        QSignalSpy posted(&dm->branches(), &Table::afterPost);

        // Renamed as typed, the branch made current first.
        const QString typed = QStringLiteral("  كتاب ي  ");
        QVERIFY(Operations::renameBranch(*dm, kb["C1"], typed).done());
        // Spaces at both ends and the Arabic letter forms survive. A branch title is stored
        // untouched, unlike a question, whose letters saveQuestion folds.
        QCOMPARE(fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {kb["C1"]}).toString(), typed);
        QCOMPARE(current(&dm->branches(), "SubID"), kb["C1"]);
        QCOMPARE(dm->branches().fieldByName("Title").asString(), typed);
        QCOMPARE(Operations::renameBranch(*dm, kb["C1"], typed).kind, Outcome::Unchanged);
        QCOMPARE(Operations::renameBranch(*dm, 9999, "x").kind, Outcome::Unchanged);
        // Three calls but one post: neither the title that was already stored nor the unknown id
        // 9999 led to a write.
        QCOMPARE(posted.count(), 1);

        // A child goes below the current branch, after its last child; a top-level branch after
        // the last top-level one. The new branch is current.
        const qint64 child = Operations::insertBranch(*dm, BranchPlace::Child, QStringLiteral("تازه"));
        QCOMPARE(parentOf(fx, child), kb["C1"]);
        // C1 already has G1 at order 1, so the new child gets 2.
        QCOMPARE(orderOf(fx, child), 2);
        QCOMPARE(current(&dm->branches(), "SubID"), child);
        QCOMPARE(dm->branches().state(), DataSet::Browse);
        // The current branch is now the child just added, three levels down. TopLevel pays no
        // attention to it and counts the roots: R1 is 1, R2 is 2, the new one 3. An empty title is
        // accepted.
        const qint64 top = Operations::insertBranch(*dm, BranchPlace::TopLevel, QString());
        QCOMPARE(parentOf(fx, top), 0);
        QCOMPARE(orderOf(fx, top), 3);
        QCOMPARE(fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {top}).toString(), QString());
        QCOMPARE(current(&dm->branches(), "SubID"), top);

        // With no branch at all a child goes to the top level.
        Fixture empty;
        // This fixture gets no build(), so there is no current branch that could serve as the
        // parent.
        auto none = openDataModule(empty);
        const qint64 first = Operations::insertBranch(*none, BranchPlace::Child, QStringLiteral("نخست"));
        QCOMPARE(parentOf(empty, first), 0);
        QCOMPARE(orderOf(empty, first), 1);
    }

    void deleteBranch_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("branchesLeft");
        QTest::addColumn<int>("questionsLeft");
        const QString ask = QStringLiteral("آیا از حذف شاخه اطمینان دارید؟");
        // Nothing but the branch itself would go, so the question has no second line. Of five
        // branches four are left, and the three questions stay.
        QTest::newRow("a leaf, empty") << "G1" << ask << 4 << 3;
        // Without sub-branches the second line speaks of the questions alone: q3 goes with C2,
        // which leaves two.
        QTest::newRow("with a question") << "C2"
                                         << ask
                + QStringLiteral("\nبا این شاخه %1 سوال نیز حذف می شود.").arg(persianNumber(1))
                                         << 4 << 2;
        // Below R1 are C1, C2 and G1, three sub-branches holding q1, q2 and q3. R2 is the one
        // branch left.
        QTest::newRow("a whole tree") << "R1"
                                      << ask
                + QStringLiteral("\nبا این شاخه %1 زیرشاخه و %2 سوال نیز حذف می شود.")
                      .arg(persianNumber(3), persianNumber(3))
                                      << 1 << 0;
    }
    void deleteBranch()
    {
        QFETCH(QString, branch);
        QFETCH(QString, question);
        QFETCH(int, branchesLeft);
        QFETCH(int, questionsLeft);
        Fixture fx;
        const Kb kb = build(fx);
        // R2 is outside the deleted tree in each of the rows, so the cursor begins on a branch
        // that survives.
        const auto dm = openOn(fx, kb["R2"]);

        // The question counts what is about to be lost, so it has to be asked while the branch
        // still exists.
        QCOMPARE(Operations::deleteBranchQuestion(*dm, kb[branch]), question);
        QVERIFY(Operations::deleteBranch(*dm, kb[branch]).done());

        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), branchesLeft);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), questionsLeft);
        QCOMPARE(dm->branches().recordCount(), branchesLeft);
        QCOMPARE(dm->branches().state(), DataSet::Browse);
        QVERIFY(!dm->branches().locate("SubID", kb[branch]));
        // A copy of the knowledge base as it was is kept.
        QCOMPARE(QDir(fx.folders().databaseDir() + "/Backups").entryList({"*delete-branch*"}, QDir::Files).size(), 1);
        // Gone already: nothing more to do.
        QCOMPARE(Operations::deleteBranch(*dm, kb[branch]).kind, Outcome::Unchanged);
        // Id 0 stands for no branch and is answered like a branch that is gone.
        QCOMPARE(Operations::deleteBranch(*dm, 0).kind, Outcome::Unchanged);
    }

    // One continuous story on one module: the later counts and positions depend on the earlier
    // steps, so the steps cannot be reordered or split without adjusting them.
    void questions()
    {
        Fixture fx;
        const Kb kb = build(fx);
        const auto dm = openOn(fx, kb["C1"]);
        QSignalSpy recomposed(dm.get(), &TDM::mainRecordChanged);

        // A new question: letters folded (Keheh to Kaf, Alef Maksura to Yeh), list title,
        // language and school, in the current branch.
        dm->questions().insert();
        // The list is in insert state here, so this adds a question. Called in browse mode, as
        // further down, it changes the current one.
        const SavedQuestion saved = Operations::saveQuestion(*dm, QStringLiteral("  پرسش \u06A9تاب \u0649"),
                                                             QStringLiteral("پاسخ \u06A9"));
        QCOMPARE(saved.question, QStringLiteral("  پرسش \u0643تاب \u064A"));
        QCOMPARE(saved.answer, QStringLiteral("پاسخ \u0643"));
        const qint64 added = fx.scalar("SELECT MAX(ID) FROM Main").toLongLong();
        // Joining the columns lets one comparison cover six of them. In SQL a NULL makes the whole
        // joined text NULL, so a column left unset fails the test. The fourth part, Q2, is the
        // question without its leading spaces, which Q keeps.
        QCOMPARE(
            fx.scalar(
                  "SELECT P || '|' || Q || '|' || A || '|' || Q2 || '|' || Lang || '|' || Mazhab FROM Main WHERE ID = ?",
                  {added})
                .toString(),
            QStringLiteral("%1|  پرسش \u0643تاب \u064A|پاسخ \u0643|پرسش \u0643تاب \u064A|Fa|تشیع").arg(kb["C1"]));
        QCOMPARE(dm->questions().state(), DataSet::Browse);
        QCOMPARE(current(&dm->questions(), "ID"), added);
        // The list is filtered to C1: q1, q2 and the new question.
        QCOMPARE(dm->questions().recordCount(), 3);
        QVERIFY(recomposed.count() > 0);

        // An edit of a question in browse mode writes that question.
        QVERIFY(dm->questions().locate("ID", kb["q1"]));
        Operations::saveQuestion(*dm, QStringLiteral("q1 again"), QStringLiteral("a1"));
        QCOMPARE(fx.scalar("SELECT Q FROM Main WHERE ID = ?", {kb["q1"]}).toString(), QStringLiteral("q1 again"));
        // Three questions from build() and the one added above; the edit of q1 made no further
        // row.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 4);

        // Moved to another branch it leaves the list; the list goes on at the next question.
        recomposed.clear();
        // The question is in C1 already, so nothing is to be done. This has to come before the
        // real move, which takes q1 out of the list.
        QCOMPARE(Operations::moveQuestion(*dm, kb["q1"], kb["C1"]).kind, Outcome::Unchanged);
        QVERIFY(Operations::moveQuestion(*dm, kb["q1"], kb["G1"]).done());
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {kb["q1"]}).toLongLong(), kb["G1"]);
        QCOMPARE(dm->questions().recordCount(), 2);
        QCOMPARE(dm->questions().state(), DataSet::Browse);
        QCOMPARE(current(&dm->questions(), "P"), kb["C1"]);
        QVERIFY(recomposed.count() > 0);
        // A question the list does not show is not moved, nor one in an empty list.
        QCOMPARE(Operations::moveQuestion(*dm, kb["q3"], kb["R2"]).kind, Outcome::Unchanged);
        // q3 is in C2 while the list displays C1, so it stays where it was although it exists and
        // the target is valid.
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {kb["q3"]}).toLongLong(), kb["C2"]);
        // R2 has no questions, which makes the list empty for the next call.
        showBranch(*dm, kb["R2"]);
        QCOMPARE(Operations::moveQuestion(*dm, kb["q2"], kb["R2"]).kind, Outcome::Unchanged);
    }

    void questionWithoutABranchStaysPending()
    {
        Fixture fx;
        auto dm = openDataModule(fx);
        // The database has no branches, so the question inserted next has none to belong to.
        dm->questions().setFilter(QString());
        dm->questions().insert();
        QVERIFY_THROWS_EXCEPTION(StoreError, Operations::saveQuestion(*dm, "q", "a"));
        // Nothing is stored; the editor may still keep or drop the text.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
        QCOMPARE(dm->questions().state(), DataSet::Insert);
        QCOMPARE(dm->questions().fieldByName("Q").asString(), QStringLiteral("q"));
        // An error must not leave a transaction open, or later writes would end up inside it.
        QCOMPARE(dm->database().transactionDepth(), 0);
    }

    void titleSearchSteps()
    {
        Fixture fx;
        const Kb kb = build(fx);
        const auto dm = openOn(fx, kb["R2"]);
        const QString notFound = QStringLiteral("عبارت مورد نظر یافت نشد!");
        using S = TitleSearchStep;

        // Before any search there are no hits to walk.
        QCOMPARE(Operations::titleSearchStep(*dm, S::Next).message, notFound);
        // The steps a user takes, each with the hit it gives; a refused step keeps the position.
        const struct
        {
            S step;
            const char *text;
            // The branch expected as the hit, by its name in Kb; nullptr where the step is to be
            // refused.
            const char *hit;
        } steps[] = {
            {S::Search, "روزه", "C1"}, {S::Next, "", "G1"},          {S::Next, "", nullptr},    {S::Prior, "", "C1"},
            {S::Prior, "", nullptr},   {S::Search, "زكات", nullptr}, {S::Search, "نماز", "C2"},
        };
        // The position is kept between calls, so the steps form one walk and their order matters.
        // The first word occurs in the titles of C1 and G1. Next at G1 is refused and stays there,
        // which is why the following Prior gives C1; had the refused step moved past the end,
        // Prior would have come back to G1.
        for (const auto &s : steps) {
            const TitleHit hit = Operations::titleSearchStep(*dm, s.step, QString::fromUtf8(s.text));
            QCOMPARE(hit.kind, s.hit ? Outcome::Done : Outcome::Refused);
            QCOMPARE(hit.message, s.hit ? QString() : notFound);
            // A refused step carries branch 0, so a caller has to look at the kind before going to
            // the branch.
            QCOMPARE(hit.branch, s.hit ? kb[s.hit] : 0);
        }
        // The hits are values: no cursor moved.
        QCOMPARE(current(&dm->branches(), "SubID"), kb["R2"]);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("file");  // the file's name; empty: a file that does not exist
        QTest::addColumn<QString>("refusal");
        const QString notPng = QStringLiteral("فایل انتخاب شده تصویر PNG نیست و ذخیره نشد.");
        const QString notJpeg = QStringLiteral("فایل انتخاب شده تصویر JPEG نیست و ذخیره نشد.");
        QTest::newRow("a logo as PNG") << "Logo1"
                                       << "p.png" << QString();
        // The format depends on the column, so its name has to be matched without regard to case
        // here too: "logo2" takes a PNG like "Logo1".
        QTest::newRow("the second logo, column in other case") << "logo2"
                                                               << "p.png" << QString();
        QTest::newRow("the main picture as JPEG") << "Main"
                                                  << "j.jpg" << QString();
        QTest::newRow("the entry picture as JPEG") << "Login"
                                                   << "j.jpg" << QString();
        QTest::newRow("a JPEG as a logo") << "Logo1"
                                          << "j.jpg" << notPng;
        QTest::newRow("a PNG as the main picture") << "Main"
                                                   << "p.png" << notJpeg;
        // The message names JPEG because About, like Main and Login, is a JPEG column.
        QTest::newRow("no picture at all") << "About"
                                           << "t.txt" << notJpeg;
        // A file that cannot be read has its own message, apart from the one for a wrong format.
        QTest::newRow("a file that cannot be read") << "Main"
                                                    << "" << QStringLiteral("فایل انتخاب شده خوانده نشد.");
    }
    void pictures()
    {
        QFETCH(QString, column);
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        Fixture fx;
        build(fx);
        auto dm = openDataModule(fx);
        QTemporaryDir files;
        picture(files.path(), "p.png", "PNG", QColor(10, 200, 30));
        picture(files.path(), "j.jpg", "JPEG", QColor(200, 10, 30));
        {
            // The inner block closes the file, which writes out its buffer before storePicture
            // reads it.
            QFile text(files.path() + "/t.txt");
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("no picture");
        }
        // A column name cannot be a bound parameter, so it is put into the statement text; the
        // names come from the rows above.
        const QByteArray before = fx.scalar(QStringLiteral("SELECT %1 FROM tbPic").arg(column)).toByteArray();
        const QString path = files.path() + QLatin1Char('/') + (file.isEmpty() ? QStringLiteral("missing.jpg") : file);

        const PictureOutcome outcome = Operations::storePicture(*dm, column, path);

        QCOMPARE(outcome.message, refusal);
        QCOMPARE(outcome.kind, refusal.isEmpty() ? Outcome::Done : Outcome::Refused);
        QVERIFY(!dm->hasPendingWrite());
        if (!refusal.isEmpty()) {
            // A refusal hands back no picture, and both the stored bytes and the decoded picture
            // are still the earlier ones.
            QVERIFY(outcome.picture.isNull());
            QCOMPARE(fx.scalar(QStringLiteral("SELECT %1 FROM tbPic").arg(column)).toByteArray(), before);
            QCOMPARE(Operations::storedPicture(*dm, column),
                     PictureFormat::decode(before, PictureFormat::ofColumn(column)));
            return;
        }
        QFile stored(path);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The file's bytes are stored exactly as they are. Decoding and encoding again would
        // change them, and a JPEG would lose quality as well.
        QCOMPARE(fx.scalar(QStringLiteral("SELECT %1 FROM tbPic").arg(column)).toByteArray(), stored.readAll());
        QCOMPARE(outcome.picture.size(), QSize(24, 16));
        // Read back in the column's format, through a cursor that sees the new bytes.
        const QImage back = Operations::storedPicture(*dm, column);
        QCOMPARE(back.size(), QSize(24, 16));
        QCOMPARE(QDir(fx.folders().databaseDir() + "/Backups").entryList({"*replace-picture*"}, QDir::Files).size(), 1);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("invalid");  // -1: all valid
        QTest::newRow("names and numbers") << "clWhite"
                                           << "$00DEDCDB"
                                           << "clNavy" << -1;
        // Besides names and $ numbers, a plain decimal number counts as a colour.
        QTest::newRow("no colour and the default") << "clNone"
                                                   << "clDefault"
                                                   << "123" << -1;
        // The bare word is refused: the name has to carry its prefix, as in clWhite.
        QTest::newRow("the tree's unreadable") << "white"
                                               << "clRed"
                                               << "clRed" << int(ColourField::Tree);
        QTest::newRow("the main window's empty") << "clRed"
                                                 << ""
                                                 << "clRed" << int(ColourField::Main);
        // There are eight characters after the $, as there should be, so the length alone would
        // not reveal the wrong one.
        QTest::newRow("a non-ASCII digit in the entry window's")
            << "clRed"
            << "clRed" << QStringLiteral("$00DEDC\u00E9B") << int(ColourField::Login);
        // The fields are judged in the order tree, main, login, so "$XYZ" is reported and "nine"
        // is not mentioned.
        QTest::newRow("two unreadable: the first named") << "clRed"
                                                         << "$XYZ"
                                                         << "nine" << int(ColourField::Main);
    }
    void colours()
    {
        QFETCH(QString, tree);
        QFETCH(QString, main);
        QFETCH(QString, login);
        QFETCH(int, invalid);
        Fixture fx;
        auto dm = openDataModule(fx);
        const ColourTexts before = Operations::storedColours(*dm);
        // Filled in by storeColours on a refusal, so that the caller can tell which of the three
        // texts to point the user to.
        ColourField named = ColourField::Tree;

        const Outcome outcome = Operations::storeColours(*dm, {tree, main, login}, &named);

        const ColourTexts after = Operations::storedColours(*dm);
        QVERIFY(!dm->hasPendingWrite());
        if (invalid < 0) {
            QVERIFY(outcome.done());
            QCOMPARE(after.tree + after.main + after.login, tree + main + login);
            QCOMPARE(fx.scalar("SELECT TreeColor || MainColor || LoginColor FROM tbPic").toString(),
                     tree + main + login);
            return;
        }
        QVERIFY(outcome.refused());
        QCOMPARE(int(named), invalid);
        QCOMPARE(outcome.message,
                 QStringLiteral("رنگ «%1» معتبر نیست. رنگ را با دکمه کنار کادر انتخاب کنید، "
                                "یا نام رنگ (مانند clRed) یا $ و هشت رقم مبنای شانزده بنویسید.")
                     .arg(Operations::colourCaption(ColourField(invalid))));
        // The three colours are stored together or not at all. In the row with "$XYZ" the tree's
        // clRed is valid and is still not written.
        QCOMPARE(after.tree + after.main + after.login, before.tree + before.main + before.login);
    }

    // A write that fails leaves the file, the cursors and the pending records as they were, and
    // the same operation goes through once the fault is gone.
    void failedWriteLeavesDataAndCursors_data()
    {
        // Combines these names with the faults to be injected. The names are also the keys of the
        // operations table in the test, so a new operation needs an entry in both places.
        addFaultRows({"save question", "move question", "move branch", "move branch to the top",
                      "move branch one place", "rename branch", "insert branch", "delete branch", "store picture",
                      "store colours"});
    }
    void failedWriteLeavesDataAndCursors()
    {
        QFETCH(int, fault);
        QFETCH(QString, operation);
        Fixture fx;
        const Kb kb = build(fx);
        const auto dm = openOn(fx, kb["C1"]);
        // q2 was added after q1, so a cursor that fell back to the start of the list after the
        // failure would be noticed.
        QVERIFY(dm->questions().locate("ID", kb["q2"]));
        QTemporaryDir files;
        const QString png = picture(files.path(), "p.png", "PNG", Qt::red);

        using Operation = std::function<void(TDM &)>;
        // Each entry is run twice, first under the fault and then without it, so it must not
        // depend on anything the first run changed. A QVERIFY inside an entry leaves that entry
        // alone, not the test.
        const QHash<QString, Operation> operations{
            {"save question",
             [](TDM &dm) {
                 dm.questions().insert();
                 Operations::saveQuestion(dm, "new question", "new answer");
             }},
            {"move question", [&](TDM &dm) { QVERIFY(Operations::moveQuestion(dm, kb["q2"], kb["C2"]).done()); }},
            {"move branch", [&](TDM &dm) { QVERIFY(Operations::moveBranch(dm, kb["C1"], kb["R2"]).done()); }},
            {"move branch to the top",
             [&](TDM &dm) { QVERIFY(Operations::moveBranch(dm, kb["C1"], 0, SiblingOrder::AfterLastChild).done()); }},
            {"move branch one place",
             [&](TDM &dm) { QVERIFY(Operations::moveBranchOnePlace(dm, kb["C1"], 1).done()); }},
            {"rename branch", [&](TDM &dm) { QVERIFY(Operations::renameBranch(dm, kb["C1"], "renamed").done()); }},
            {"insert branch", [&](TDM &dm) { Operations::insertBranch(dm, BranchPlace::Child, "added"); }},
            {"delete branch", [&](TDM &dm) { QVERIFY(Operations::deleteBranch(dm, kb["C1"]).done()); }},
            {"store picture", [&](TDM &dm) { QVERIFY(Operations::storePicture(dm, "Logo1", png).done()); }},
            {"store colours",
             [](TDM &dm) {
                 QVERIFY(Operations::storeColours(dm, {"clRed", "clLime", "clBlue"}).done());
             }},
        };
        const Operation run = operations.value(operation);
        // QHash::value gives an empty function for an unknown name; calling that would throw, so a
        // mismatch with the names in the data slot is caught here.
        QVERIFY(run);

        const QString before = snapshot(fx);
        // The error must come out of the operation itself: a failure that was swallowed would
        // leave nothing here to check, and the next line fails.
        const auto error = failureUnder(Fault(fault), fx, [&] { run(*dm); });
        QVERIFY(error);
        QVERIFY(!error->userText().isEmpty());
        QCOMPARE(snapshot(fx), before);
        // SQLite answers with the single word ok when it finds the database file consistent.
        QCOMPARE(fx.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(dm->database().transactionDepth(), 0);

        // The cursors show what is stored where they were; only the editor's question stays
        // pending, for the editor to try again or give up.
        const bool editing = operation == "save question";
        QCOMPARE(dm->questions().state(), editing ? DataSet::Insert : DataSet::Browse);
        QCOMPARE(dm->branches().state(), DataSet::Browse);
        QCOMPARE(dm->hasPendingWrite(), editing);
        // Catches a branch that was added or removed in the list while the file kept its old rows.
        QCOMPARE(dm->branches().recordCount(), fx.scalar("SELECT COUNT(*) FROM Subject").toInt());
        QCOMPARE(current(&dm->branches(), "SubID"), kb["C1"]);
        // After a failed move or rename the record must display the old parent and title again,
        // not the values that could not be written.
        QCOMPARE(current(&dm->branches(), "Parent"), kb["R1"]);
        QCOMPARE(dm->branches().fieldByName("Title").asString(), QStringLiteral("احکام روزه"));
        if (editing) {
            // Dropping the pending question brings back the two stored ones with q2 current, as
            // before the insert. It also clears the way for the second run, which starts with an
            // insert of its own.
            dm->questions().cancel();
        }
        QCOMPARE(dm->questions().recordCount(), 2);
        QCOMPARE(current(&dm->questions(), "ID"), kb["q2"]);
        QCOMPARE(Operations::storedColours(*dm).tree, fx.scalar("SELECT TreeColor FROM tbPic").toString());

        // The same operation goes through now.
        run(*dm);
        // Without this a second run that reported success but wrote nothing would pass.
        QVERIFY(snapshot(fx) != before);
        QCOMPARE(dm->database().transactionDepth(), 0);
    }
};

// The class is defined in a .cpp file, so the code moc generates for it has to be included after
// it; otherwise the meta-object that Q_OBJECT declares would be missing when linking.
QTEST_MAIN(TestOperations)
#include "tst_operations.moc"
