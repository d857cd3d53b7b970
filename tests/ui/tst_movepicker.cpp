#include "editing/MoveUnit.h"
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
    return fx.scalar("SELECT group_concat(SubID || ':' || Title || ':' || COALESCE(Parent, ''), '|') FROM "
                     "(SELECT * FROM Subject ORDER BY SubID)")
        .toString();
}

qint64 parentNode(DataTree *tree, qint64 key)
{
    QStandardItem *item = tree->nodeOf(key);
    return item && item->parent() ? item->parent()->data(DataTree::KeyRole).toLongLong() : 0;
}

// Opens the picker modally, selects a branch in its tree and confirms. Returns the picker's
// result; a refused confirmation is cancelled after the check.
int confirmIn(TMoveForm *picker, qint64 branch, std::function<void()> whileOpen = {})
{
    auto fired = whenModalShows([=](QWidget *w) {
        QCOMPARE(w, picker);
        picker->dxDBTreeView2->selectKey(branch);
        picker->OkButton->click();
        if (picker->isVisible()) {
            if (whileOpen)
                whileOpen();
            picker->CancelButton->click();
        }
    });
    const int result = picker->exec();
    [&] { QVERIFY(*fired); }();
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
        QTest::newRow("onto itself") << "C1" << "C1" << true;
        QTest::newRow("onto its child") << "C1" << "G1" << true;
        QTest::newRow("onto its grandchild") << "R1" << "G1" << true;
        QTest::newRow("onto its present parent") << "C1" << "R1" << false;
        QTest::newRow("onto a sibling") << "C1" << "C2" << false;
        QTest::newRow("onto another top-level branch") << "C1" << "R2" << false;
        QTest::newRow("a top-level branch below another") << "R1" << "R2" << false;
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
        TfMain *fMain = &w.main();
        TDM *DM = &w.dm();
        TMoveForm *MoveForm = &w.main().picker();
        const qint64 id = t.ids[moving];
        QVERIFY(fMain->dxDBTreeView1->selectKey(id));
        const QString before = subjectRows(fx);
        const int questions = DM->tbMain->recordCount();

        MoveForm->ActType = "MoveTree";
        bool stayedOpen = false;
        const int result = confirmIn(MoveForm, t.ids[target], [&] {
            stayedOpen = true;
            QCOMPARE(subjectRows(fx), before);
        });
        if (refused) {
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
        QCOMPARE(parentNode(fMain->dxDBTreeView1, id), t.ids[target]);
        QCOMPARE(parentNode(MoveForm->dxDBTreeView2, id), t.ids[target]);
        QCOMPARE(parentNode(fMain->dxDBTreeView1, t.ids["G1"]), t.ids["C1"]);
        QCOMPARE(fMain->dxDBTreeView1->selectedKey(), id);
        QCOMPARE(DM->tbMain->recordCount(), questions);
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
        TfMain *fMain = &w.main();
        TDM *DM = &w.dm();
        TMoveForm *MoveForm = &w.main().picker();
        QVERIFY(fMain->dxDBTreeView1->selectKey(t.ids["C1"]));
        QCOMPARE(DM->tbMain->recordCount(), 2);
        QVERIFY(DM->tbMain->locate("ID", t.ids["q2"]));

        MoveForm->ActType = "MoveZelk";
        QCOMPARE(confirmIn(MoveForm, t.ids[target]), int(QDialog::Accepted));
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {t.ids["q2"]}).toLongLong(), t.ids[target]);
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {t.ids["q1"]}).toLongLong(), t.ids["C1"]);
        // The list and the count follow.
        QCOMPARE(DM->tbMain->recordCount(), leftInList);
        QCOMPARE(fMain->DBGrid1->model()->rowCount(), leftInList);
        QCOMPARE(fMain->CountLabel->text(), QStringLiteral("تعداد سوالات : %1").arg(persianNumber(leftInList)));
        // The main tree did not move.
        QCOMPARE(fMain->dxDBTreeView1->selectedKey(), t.ids["C1"]);
        QVERIFY(fake.messages.isEmpty());
    }

    void searchScopeConfirmAndCancel()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *fMain = &w.main();
        TfSearch *fSearch = &w.main().searchWindow();
        // The search window opens a picker of its own for its scope.
        TMoveForm *MoveForm = &fSearch->picker();
        TDM *DM = &w.dm();
        const qint64 mainBranch = fMain->dxDBTreeView1->selectedKey();
        const QString before = subjectRows(fx);

        auto confirmed = whenModalShows([&](QWidget *m) {
            QCOMPARE(m, MoveForm);
            MoveForm->dxDBTreeView2->selectKey(t.ids["C2"]);
            MoveForm->OkButton->click();
        });
        fSearch->RzRadioButton2->click();
        QVERIFY(*confirmed);
        QCOMPARE(MoveForm->result(), int(QDialog::Accepted));
        QCOMPARE(MoveForm->ActType, QStringLiteral("Search"));
        QCOMPARE(fSearch->RzRadioButton2->text(), QStringLiteral("روزه"));
        QCOMPARE(MoveForm->chosenBranch(), t.ids["C2"]);

        // Cancel: no caption, yet the picker keeps the branch last selected in it. (The whole
        // knowledge base first, so that the branch choice opens the picker again.)
        fSearch->RzRadioButton1->click();
        const QString plainCaption = fSearch->RzRadioButton2->text();
        auto fired = whenModalShows([&](QWidget *) {
            MoveForm->dxDBTreeView2->selectKey(t.ids["G1"]);
            MoveForm->CancelButton->click();
        });
        fSearch->RzRadioButton2->click();
        QVERIFY(*fired);
        QCOMPARE(MoveForm->result(), int(QDialog::Rejected));
        QCOMPARE(fSearch->RzRadioButton2->text(), plainCaption);
        QCOMPARE(MoveForm->chosenBranch(), t.ids["G1"]);
        QCOMPARE(DM->SubHTable->fieldByName("Title").asString(), QStringLiteral("نماز جمعه"));

        QCOMPARE(subjectRows(fx), before);
        QCOMPARE(fMain->dxDBTreeView1->selectedKey(), mainBranch);
        QVERIFY(fake.messages.isEmpty());
    }

    // Enter belongs to the title search box: it searches, and never confirms a move.
    void enterInTheSearchBoxSearchesOnly()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *fMain = &w.main();
        TMoveForm *MoveForm = &w.main().picker();
        QVERIFY(fMain->dxDBTreeView1->selectKey(t.ids["C1"]));
        const QString before = subjectRows(fx);
        MoveForm->ActType = "MoveTree";
        bool stayedOpen = false;
        auto fired = whenModalShows([&](QWidget *) {
            MoveForm->TreeSearchEdit->setText(QStringLiteral("روزه"));
            QTest::keyClick(MoveForm->TreeSearchEdit, Qt::Key_Return);
            QCOMPARE(MoveForm->dxDBTreeView2->selectedKey(), t.ids["C2"]);
            QTest::keyClick(MoveForm->TreeSearchEdit, Qt::Key_Enter);
            stayedOpen = MoveForm->isVisible();
            MoveForm->TreeSearchEdit->setText(QStringLiteral("هیچ"));
            QTest::keyClick(MoveForm->TreeSearchEdit, Qt::Key_Return);
            QCOMPARE(MoveForm->dxDBTreeView2->selectedKey(), t.ids["C2"]);
            MoveForm->CancelButton->click();
        });
        QCOMPARE(MoveForm->exec(), int(QDialog::Rejected));
        QVERIFY(*fired);
        QVERIFY(stayedOpen);
        QCOMPARE(subjectRows(fx), before);
        QCOMPARE(fake.messages, QStringList{QStringLiteral("عبارت مورد نظر يافت نشد!")});
        // The picker's search moved its own tree only.
        QCOMPARE(fMain->dxDBTreeView1->selectedKey(), t.ids["C1"]);
    }

    void pickerShowsTheBranchesAsTheyAre()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TMoveForm *MoveForm = &w.main().picker();
        TDM *DM = &w.dm();
        TfMain *fMain = &w.main();
        QVERIFY(MoveForm->dxDBTreeView2->selectKey(t.ids["R2"]));
        DM->tbSubject->insert();
        DM->tbSubject->fieldByName("Title").setAsString(QStringLiteral("تازه"));
        DM->tbSubject->fieldByName("Parent").setAsInteger(t.ids["R2"]);
        DM->tbSubject->post();
        const qint64 added = DM->tbSubject->fieldByName("SubID").asInteger();
        QVERIFY(fMain->dxDBTreeView1->selectKey(t.ids["C2"]));
        DM->tbSubject->remove();
        QVERIFY(!fx.scalar("SELECT COUNT(*) FROM Subject WHERE SubID = ?", {t.ids["C2"]}).toInt());

        bool deletedShown = true;
        bool addedShown = false;
        auto fired = whenModalShows([&](QWidget *) {
            deletedShown = MoveForm->dxDBTreeView2->nodeOf(t.ids["C2"]) != nullptr;
            addedShown = MoveForm->dxDBTreeView2->nodeOf(added) != nullptr;
            MoveForm->CancelButton->click();
        });
        MoveForm->ActType = "MoveTree";
        MoveForm->exec();
        QVERIFY(*fired);
        QVERIFY(!deletedShown);
        QVERIFY(addedShown);

        QVERIFY(fMain->dxDBTreeView1->selectKey(t.ids["C1"]));
        QCOMPARE(confirmIn(MoveForm, added), int(QDialog::Accepted));
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {t.ids["C1"]}).toLongLong(), added);
        // It opens on the branch chosen at its last use.
        qint64 openedOn = 0;
        fired = whenModalShows([&](QWidget *) {
            openedOn = MoveForm->dxDBTreeView2->selectedKey();
            MoveForm->CancelButton->click();
        });
        MoveForm->exec();
        QVERIFY(*fired);
        QCOMPARE(openedOn, added);
    }

    void windowLooksRight()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TMoveForm *MoveForm = &w.main().picker();
        TDM *DM = &w.dm();
        TfMain *fMain = &w.main();
        QCOMPARE(MoveForm->objectName(), QStringLiteral("MoveForm"));
        QCOMPARE(MoveForm->windowTitle(), QStringLiteral("انتخاب شاخه"));
        QCOMPARE(MoveForm->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(MoveForm->dxDBTreeView2->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(MoveForm->Label1->text(), QStringLiteral("شاخه موردنظر خود را انتخاب و تأييد نماييد"));
        QCOMPARE(MoveForm->OkButton->text(), QStringLiteral("تأييد"));
        QCOMPARE(MoveForm->CancelButton->text(), QStringLiteral("صرفنظر"));
        QVERIFY(!MoveForm->OkButton->autoDefault() && !MoveForm->OkButton->isDefault());
        QCOMPARE(MoveForm->dxDBTreeView2->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Its tree is over SubHTable: selecting there leaves the main window's tree alone.
        QCOMPARE(MoveForm->dxDBTreeView2->table(), DM->SubHTable);
        const qint64 mainBranch = fMain->dxDBTreeView1->selectedKey();
        QVERIFY(MoveForm->dxDBTreeView2->selectKey(t.ids["G1"]));
        QCOMPARE(fMain->dxDBTreeView1->selectedKey(), mainBranch);
        QCOMPARE(MoveForm->chosenBranch(), t.ids["G1"]);
        // Deleting with the Delete key deletes nothing.
        QTest::keyClick(MoveForm->dxDBTreeView2, Qt::Key_Delete);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 5);
    }
};

QTEST_MAIN(TestMovePicker)
#include "tst_movepicker.moc"
