#include "editing/MoveUnit.h"
#include "support/controls.h"
#include "support/appsession.h"
#include "widgets/datatree.h"
#include "support/fakeplatform.h"
#include "support/fixture.h"
#include "core/persiandigits.h"
#include "support/modalhelper.h"
#include "widgets/picturebutton.h"
#include "widgets/shadedgrid.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "search/uSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QtTest>

namespace {
// احکام / نماز / نماز جمعه, احکام / روزه, and اعتقادات at the top.
struct Tree
{
    explicit Tree(Fixture &fx)
    {
        ids["R1"] = fx.addBranch(QStringLiteral("احکام"));
        ids["C1"] = fx.addBranch(QStringLiteral("نماز"), ids["R1"]);
        ids["G1"] = fx.addBranch(QStringLiteral("نماز جمعه"), ids["C1"]);
        ids["C2"] = fx.addBranch(QStringLiteral("روزه"), ids["R1"]);
        ids["R2"] = fx.addBranch(QStringLiteral("اعتقادات"));
        ids["q1"] = fx.addQuestion(ids["C1"], QStringLiteral("پرسش یک"));
        ids["q2"] = fx.addQuestion(ids["C1"], QStringLiteral("پرسش دو"));
        ids["q3"] = fx.addQuestion(ids["G1"], QStringLiteral("پرسش سه"));
    }
    QHash<QString, qint64> ids;
};

QString subjectRows(Fixture &fx)
{
    return fx
        .scalar("SELECT group_concat(SubID || ':' || Title || ':' || COALESCE(Parent, ''), '|') FROM "
                "(SELECT * FROM Subject ORDER BY SubID)")
        .toString();
}

qint64 parentNode(DataTree *tree, qint64 key)
{
    QStandardItem *item = tree->nodeOf(key);
    return item && item->parent() ? item->parent()->data(DataTree::KeyRole).toLongLong() : 0;
}

// Opens the picker modally, selects a branch in its tree and confirms. Returns the picker's
// result; a refused confirmation runs whileOpen (which only records) and is then cancelled.
int confirmIn(TMoveForm *picker, qint64 branch, std::function<void()> whileOpen = {})
{
    bool selected = false;
    auto confirm = onNextModal([&](QWidget *w) {
        selected = ui::find<DataTree>(w, "dxDBTreeView2")->selectKey(branch);
        ui::click(w, "OkButton");
        if (w->isVisible()) {
            if (whileOpen)
                whileOpen();
            ui::click(w, "CancelButton");
        }
    });
    const int result = picker->exec();
    [&] {
        QVERIFY2(confirm.ran(), confirm.why());
        QCOMPARE(confirm.windowName(), picker->objectName());
        QVERIFY(selected);
    }();
    return result;
}
}

class TestMovePicker : public QObject
{
    Q_OBJECT
private slots:
    void moveTree_data()
    {
        QTest::addColumn<QString>("moving");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        QTest::newRow("onto itself") << "C1"
                                     << "C1" << true;
        QTest::newRow("onto its child") << "C1"
                                        << "G1" << true;
        QTest::newRow("onto its grandchild") << "R1"
                                             << "G1" << true;
        QTest::newRow("onto its present parent") << "C1"
                                                 << "R1" << false;
        QTest::newRow("onto a sibling") << "C1"
                                        << "C2" << false;
        QTest::newRow("onto another top-level branch") << "C1"
                                                       << "R2" << false;
        QTest::newRow("a top-level branch below another") << "R1"
                                                          << "R2" << false;
    }
    void moveTree()
    {
        QFETCH(QString, moving);
        QFETCH(QString, target);
        QFETCH(bool, refused);
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *main = &w.main();
        TDM &dm = w.dm();
        TMoveForm *picker = &w.main().picker();
        const qint64 id = t.ids[moving];
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(id));
        const QString before = subjectRows(fx);
        const int questions = dm.tbMain->recordCount();

        picker->ActType = "MoveTree";
        bool stayedOpen = false;
        QString whileOpen;
        const int result = confirmIn(picker, t.ids[target], [&] {
            stayedOpen = true;
            whileOpen = subjectRows(fx);
        });
        if (refused) {
            QCOMPARE(whileOpen, before);
            QCOMPARE(fake.messages, QStringList{QStringLiteral("شاخه انتخابی صحیح نمی باشد")});
            QVERIFY(stayedOpen);
            QCOMPARE(result, int(QDialog::Rejected));
            QCOMPARE(subjectRows(fx), before);
            return;
        }
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(!stayedOpen);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {id}).toLongLong(), t.ids[target]);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 5);
        // Questions and sub-branches go with the branch; both trees show it in its new place.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P = ?", {id}).toInt(), moving == "C1" ? 2 : 0);
        QCOMPARE(parentNode(ui::find<DataTree>(main, "dxDBTreeView1"), id), t.ids[target]);
        QCOMPARE(parentNode(ui::find<DataTree>(picker, "dxDBTreeView2"), id), t.ids[target]);
        QCOMPARE(parentNode(ui::find<DataTree>(main, "dxDBTreeView1"), t.ids["G1"]), t.ids["C1"]);
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), id);
        QCOMPARE(dm.tbMain->recordCount(), questions);
    }

    void moveQuestion_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("leftInList");
        QTest::newRow("to another branch") << "R2" << 1;
        QTest::newRow("to its own branch") << "C1" << 2;
    }
    void moveQuestion()
    {
        QFETCH(QString, target);
        QFETCH(int, leftInList);
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *main = &w.main();
        TDM &dm = w.dm();
        TMoveForm *picker = &w.main().picker();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(t.ids["C1"]));
        QCOMPARE(dm.tbMain->recordCount(), 2);
        QVERIFY(dm.tbMain->locate("ID", t.ids["q2"]));

        picker->ActType = "MoveZelk";
        QCOMPARE(confirmIn(picker, t.ids[target]), int(QDialog::Accepted));
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {t.ids["q2"]}).toLongLong(), t.ids[target]);
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {t.ids["q1"]}).toLongLong(), t.ids["C1"]);
        // The list and the count follow.
        QCOMPARE(dm.tbMain->recordCount(), leftInList);
        QCOMPARE(ui::find<ShadedGrid>(main, "DBGrid1")->model()->rowCount(), leftInList);
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(),
                 QStringLiteral("تعداد سوالات : %1").arg(persianNumber(leftInList)));
        // The main tree did not move.
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), t.ids["C1"]);
        QVERIFY(fake.messages.isEmpty());
    }

    void searchScopeConfirmAndCancel()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *main = &w.main();
        TfSearch *search = &w.main().searchWindow();
        // The search window opens a picker of its own for its scope.
        TMoveForm *picker = &search->picker();
        TDM &dm = w.dm();
        const qint64 mainBranch = ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey();
        const QString before = subjectRows(fx);

        auto confirmed = onNextModal([&](QWidget *m) {
            ui::find<DataTree>(m, "dxDBTreeView2")->selectKey(t.ids["C2"]);
            ui::click(m, "OkButton");
        });
        ui::click(search, "RzRadioButton2");
        QVERIFY2(confirmed.ran(), confirmed.why());
        QCOMPARE(confirmed.windowName(), picker->objectName());
        QVERIFY(!confirmed.leftOpen());
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        QCOMPARE(picker->ActType, QStringLiteral("Search"));
        QCOMPARE(ui::find<QRadioButton>(search, "RzRadioButton2")->text(), QStringLiteral("روزه"));
        QCOMPARE(picker->chosenBranch(), t.ids["C2"]);

        // Cancel: no caption, yet the picker keeps the branch last selected in it. (The whole
        // knowledge base first, so that the branch choice opens the picker again.)
        ui::click(search, "RzRadioButton1");
        const QString plainCaption = ui::find<QRadioButton>(search, "RzRadioButton2")->text();
        auto fired = whenModalShows([&](QWidget *) {
            ui::find<DataTree>(picker, "dxDBTreeView2")->selectKey(t.ids["G1"]);
            ui::click(picker, "CancelButton");
        });
        ui::click(search, "RzRadioButton2");
        QVERIFY(*fired);
        QCOMPARE(picker->result(), int(QDialog::Rejected));
        QCOMPARE(ui::find<QRadioButton>(search, "RzRadioButton2")->text(), plainCaption);
        QCOMPARE(picker->chosenBranch(), t.ids["G1"]);
        QCOMPARE(dm.SubHTable->fieldByName("Title").asString(), QStringLiteral("نماز جمعه"));

        QCOMPARE(subjectRows(fx), before);
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), mainBranch);
        QVERIFY(fake.messages.isEmpty());
    }

    // Enter belongs to the title search box: it searches, and never confirms a move.
    void enterInTheSearchBoxSearchesOnly()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *main = &w.main();
        TMoveForm *picker = &w.main().picker();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(t.ids["C1"]));
        const QString before = subjectRows(fx);
        picker->ActType = "MoveTree";
        bool stayedOpen = false;
        QList<qint64> selected;
        auto search = onNextModal([&](QWidget *m) {
            auto *tree = ui::find<DataTree>(m, "dxDBTreeView2");
            ui::find<QLineEdit>(m, "TreeSearchEdit")->setText(QStringLiteral("روزه"));
            ui::press(m, "TreeSearchEdit", Qt::Key_Return);
            selected << tree->selectedKey();
            ui::press(m, "TreeSearchEdit", Qt::Key_Enter);
            stayedOpen = m->isVisible();
            ui::find<QLineEdit>(m, "TreeSearchEdit")->setText(QStringLiteral("هیچ"));
            ui::press(m, "TreeSearchEdit", Qt::Key_Return);
            selected << tree->selectedKey();
            ui::click(m, "CancelButton");
        });
        QCOMPARE(picker->exec(), int(QDialog::Rejected));
        QVERIFY2(search.ran(), search.why());
        QCOMPARE(selected, (QList<qint64>{t.ids["C2"], t.ids["C2"]}));
        QVERIFY(stayedOpen);
        QCOMPARE(subjectRows(fx), before);
        QCOMPARE(fake.messages, QStringList{QStringLiteral("عبارت مورد نظر يافت نشد!")});
        // The picker's search moved its own tree only.
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), t.ids["C1"]);
    }

    void pickerShowsTheBranchesAsTheyAre()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TMoveForm *picker = &w.main().picker();
        TDM &dm = w.dm();
        TfMain *main = &w.main();
        QVERIFY(ui::find<DataTree>(picker, "dxDBTreeView2")->selectKey(t.ids["R2"]));
        dm.tbSubject->insert();
        dm.tbSubject->fieldByName("Title").setAsString(QStringLiteral("تازه"));
        dm.tbSubject->fieldByName("Parent").setAsInteger(t.ids["R2"]);
        dm.tbSubject->post();
        const qint64 added = dm.tbSubject->fieldByName("SubID").asInteger();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(t.ids["C2"]));
        dm.tbSubject->remove();
        QVERIFY(!fx.scalar("SELECT COUNT(*) FROM Subject WHERE SubID = ?", {t.ids["C2"]}).toInt());

        bool deletedShown = true;
        bool addedShown = false;
        auto fired = whenModalShows([&](QWidget *) {
            deletedShown = ui::find<DataTree>(picker, "dxDBTreeView2")->nodeOf(t.ids["C2"]) != nullptr;
            addedShown = ui::find<DataTree>(picker, "dxDBTreeView2")->nodeOf(added) != nullptr;
            ui::click(picker, "CancelButton");
        });
        picker->ActType = "MoveTree";
        picker->exec();
        QVERIFY(*fired);
        QVERIFY(!deletedShown);
        QVERIFY(addedShown);

        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(t.ids["C1"]));
        QCOMPARE(confirmIn(picker, added), int(QDialog::Accepted));
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {t.ids["C1"]}).toLongLong(), added);
        // It opens on the branch chosen at its last use.
        qint64 openedOn = 0;
        fired = whenModalShows([&](QWidget *) {
            openedOn = ui::find<DataTree>(picker, "dxDBTreeView2")->selectedKey();
            ui::click(picker, "CancelButton");
        });
        picker->exec();
        QVERIFY(*fired);
        QCOMPARE(openedOn, added);
    }

    void windowLooksRight()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TMoveForm *picker = &w.main().picker();
        TDM &dm = w.dm();
        TfMain *main = &w.main();
        QCOMPARE(picker->objectName(), QStringLiteral("MoveForm"));
        QCOMPARE(picker->windowTitle(), QStringLiteral("انتخاب شاخه"));
        QCOMPARE(picker->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(ui::find<DataTree>(picker, "dxDBTreeView2")->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(ui::find<QLabel>(picker, "Label1")->text(),
                 QStringLiteral("شاخه موردنظر خود را انتخاب و تأييد نماييد"));
        QCOMPARE(ui::find<QPushButton>(picker, "OkButton")->text(), QStringLiteral("تأييد"));
        QCOMPARE(ui::find<QPushButton>(picker, "CancelButton")->text(), QStringLiteral("صرفنظر"));
        auto *ok = ui::find<QPushButton>(picker, "OkButton");
        QVERIFY(!ok->autoDefault() && !ok->isDefault());
        QCOMPARE(ui::find<DataTree>(picker, "dxDBTreeView2")->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Its tree is over SubHTable: selecting there leaves the main window's tree alone.
        QCOMPARE(ui::find<DataTree>(picker, "dxDBTreeView2")->table(), dm.SubHTable);
        const qint64 mainBranch = ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey();
        QVERIFY(ui::find<DataTree>(picker, "dxDBTreeView2")->selectKey(t.ids["G1"]));
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), mainBranch);
        QCOMPARE(picker->chosenBranch(), t.ids["G1"]);
        // Deleting with the Delete key deletes nothing.
        QTest::keyClick(ui::find<DataTree>(picker, "dxDBTreeView2"), Qt::Key_Delete);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 5);
    }
};

QTEST_MAIN(TestMovePicker)
#include "tst_movepicker.moc"
