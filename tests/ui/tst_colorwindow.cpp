#include "support/appsession.h"
#include "widgets/buttonedit.h"
#include "widgets/datatree.h"
#include "support/fakeplatform.h"
#include "support/fixture.h"
#include "support/modalhelper.h"
#include "store/storeerror.h"
#include "settings/uColor.h"
#include "data/uDM.h"
#include "main/uMain.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {
// An administrator's session over a knowledge base whose three stored colours all differ.
struct ColorSession : AppSession
{
    explicit ColorSession(Fixture &fx) : AppSession(withColours(fx), AppSession::Admin) {}
    // Stored before the windows are made, since the main window reads them then.
    static Fixture &withColours(Fixture &fx)
    {
        fx.exec("UPDATE tbPic SET TreeColor = 'clwhite', MainColor = '$00123456', LoginColor = 'clNavy'");
        return fx;
    }

    // Opens the window through "تنظیمات رنگ", runs the action on it and makes sure it is closed.
    int open(const std::function<void(TfColor *)> &action)
    {
        auto fired = whenModalShows([&](QWidget *w) {
            QCOMPARE(w, &main().colorWindow());
            action(&main().colorWindow());
            if (w->isVisible())
                QTimer::singleShot(0, w, [w] { static_cast<QDialog *>(w)->reject(); });
        });
        main().N15->trigger();
        [&] { QVERIFY(*fired); }();
        return main().colorWindow().result();
    }

    QStringList stored(Fixture &fx) const
    {
        return {fx.scalar("SELECT TreeColor FROM tbPic").toString(), fx.scalar("SELECT MainColor FROM tbPic").toString(),
                fx.scalar("SELECT LoginColor FROM tbPic").toString()};
    }
    // What the tree shows: it has no branches here, so every pixel is background.
    QColor treeBackground() const { return main().dxDBTreeView1->viewport()->grab().toImage().pixelColor(5, 5); }
    QColor mainBackground() const { return main().palette().color(QPalette::Window); }
};

const QStringList kStored{"clwhite", "$00123456", "clNavy"};
}

class TestColorWindow : public QObject
{
    Q_OBJECT
private slots:
    void boxesFilledFromRecordAndSavedUnchanged()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        QCOMPARE(s.mainBackground(), QColor(0x56, 0x34, 0x12));
        const int result = s.open([&](TfColor *c) {
            QCOMPARE(c->TreeEdit->text(), QStringLiteral("clwhite"));
            QCOMPARE(c->MainEdit->text(), QStringLiteral("$00123456"));
            QCOMPARE(c->LoginEdit->text(), QStringLiteral("clNavy"));
            QTest::mouseClick(c->SaveButton, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(s.stored(fx), kStored);
        QVERIFY(fake.messages.isEmpty());
    }

    void dialogChoicesFillTheBoxes()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        fake.colorAnswers = {QColor(255, 0, 0), QColor(0x12, 0x34, 0x56), std::nullopt};
        s.open([&](TfColor *c) {
            c->TreeEdit->button()->click();
            QCOMPARE(c->TreeEdit->text(), QStringLiteral("clRed"));
            c->MainEdit->button()->click();
            QCOMPARE(c->MainEdit->text(), QStringLiteral("$00563412"));
            // Cancelling the dialog leaves the box as it was.
            c->LoginEdit->button()->click();
            QCOMPARE(c->LoginEdit->text(), QStringLiteral("clNavy"));
            c->TreeEdit->button()->click();
            QCOMPARE(c->TreeEdit->text(), QStringLiteral("clRed"));
        });
        // Black the first time, then the colour last chosen, not the colour in the box;
        // a cancelled dialog does not count as a choice.
        QCOMPARE(fake.colorDialogInitial,
                 (QVector<QColor>{Qt::black, QColor(255, 0, 0), QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)}));
    }

    void saveStoresThreeAndAppliesTwoAtOnce()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        TDM *DM = &s.dm();
        fake.colorAnswers = {QColor(0, 128, 0)};
        s.open([&](TfColor *c) {
            c->TreeEdit->button()->click();
            c->MainEdit->setText(QStringLiteral("clSilver"));
            c->LoginEdit->setText(QStringLiteral("clyellow"));
            QTest::mouseClick(c->SaveButton, Qt::LeftButton);
        });
        QCOMPARE(s.stored(fx), (QStringList{"clGreen", "clSilver", "clyellow"}));
        QCOMPARE(s.treeBackground(), QColor(0, 128, 0));
        QCOMPARE(s.mainBackground(), QColor(192, 192, 192));
        QCOMPARE(DM->tbPic->state(), DataSet::Browse);
    }

    void cancelStoresAndChangesNothing()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        const QColor tree = s.treeBackground();
        const QColor main = s.mainBackground();
        fake.colorAnswers = {QColor(255, 0, 0), QColor(0, 0, 255)};
        const int result = s.open([&](TfColor *c) {
            c->TreeEdit->button()->click();
            c->MainEdit->button()->click();
            QTest::mouseClick(c->CancelButton, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(s.stored(fx), kStored);
        QCOMPARE(s.treeBackground(), tree);
        QCOMPARE(s.mainBackground(), main);
        // The next opening shows the stored texts again.
        s.open([&](TfColor *c) { QCOMPARE(c->TreeEdit->text(), QStringLiteral("clwhite")); });
    }

    void textThatIsNoColourIsRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("name without prefix") << "TreeEdit" << "blue" << "پنل موضوعات";
        QTest::newRow("empty") << "MainEdit" << "" << "رنگ زمینه صفحه اصلی";
        QTest::newRow("bad hex") << "LoginEdit" << "$GG0000" << "رنگ زمینه صفحه ورود";
        QTest::newRow("trailing blank") << "LoginEdit" << "clRed " << "رنگ زمینه صفحه ورود";
        QTest::newRow("nine hex digits") << "MainEdit" << "$000000000" << "رنگ زمینه صفحه اصلی";
    }

    void textThatIsNoColourIsRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, label);
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        TDM *DM = &s.dm();
        const QColor tree = s.treeBackground();
        const QColor main = s.mainBackground();
        s.open([&](TfColor *c) {
            // A good colour in another box must not be stored either.
            c->TreeEdit->setText(QStringLiteral("clLime"));
            c->findChild<ButtonEdit *>(box)->setText(text);
            QTest::mouseClick(c->SaveButton, Qt::LeftButton);
            QCOMPARE(fake.messages.size(), 1);
            QVERIFY(fake.messages.first().contains(label));
            QVERIFY(c->isVisible());
        });
        QCOMPARE(s.stored(fx), kStored);
        QCOMPARE(s.treeBackground(), tree);
        QCOMPARE(s.mainBackground(), main);
        QCOMPARE(DM->tbPic->state(), DataSet::Browse);
    }

    void failedPostAppliesNothingAndLeavesNoEdit()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        TDM *DM = &s.dm();
        const QColor tree = s.treeBackground();
        fx.exec("CREATE TRIGGER refuse BEFORE UPDATE ON tbPic BEGIN SELECT RAISE(ABORT, 'refused'); END");
        s.open([&](TfColor *c) {
            c->TreeEdit->setText(QStringLiteral("clLime"));
            QVERIFY_THROWS_EXCEPTION(StoreError, c->SaveButton->click());
            QVERIFY(c->isVisible());
            QCOMPARE(DM->tbPic->state(), DataSet::Browse);
        });
        QCOMPARE(s.treeBackground(), tree);
        fx.exec("DROP TRIGGER refuse");
        QCOMPARE(s.stored(fx), kStored);
    }
};

QTEST_MAIN(TestColorWindow)
#include "tst_colorwindow.moc"
