/*
 * Drives the title search of the main window and the branch picker through their real controls,
 * then checks which branch each tree has selected and which messages were raised. A search box's
 * text becomes a LIKE pattern, its matches become a hit list that both windows share, and the next
 * and previous buttons move one position through it. The window tests build a fake platform, a
 * fixture with branches and a session on top of them, in that order. The last tests leave the
 * windows out and check the bound SQL statement, the keyboard layout command and the layout's
 * round trip through the settings file.
 */
#include "windowsupport/testmain.h"
#include "editing/MoveUnit.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "widgets/datatree.h"
#include "core/deploymentsettings.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "core/persiandigits.h"
#include "widgets/picturebutton.h"
#include "platform/qtplatform.h"
#include "data/titlesearch.h"
#include "data/uDM.h"
#include "main/uMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {
// A reader's session, with what the main tree and the picker's tree have selected.
struct Windows : AppSession
{
    explicit Windows(Fixture &fx) : AppSession(fx) {}
    // Reads the display text of the tree's current row. With no current row the index is invalid
    // and the result is an empty string, so a lost selection fails a comparison with a title.
    QString mainSelection() const
    {
        return ui::find<DataTree>(&main(), "dxDBTreeView1")->currentIndex().data().toString();
    }
    QString pickerSelection() const
    {
        return ui::find<DataTree>(&main().picker(), "dxDBTreeView2")->currentIndex().data().toString();
    }
};

// Compared whole with the recorded messages, so it has to match the application's wording to the
// last character.
const QString kNotFound = QStringLiteral("عبارت مورد نظر یافت نشد!");

// Titles that tell the folding, quoting and wildcards apart, and three "نماز" branches at
// different depths, listed by the engine in the order they were added.
void addBranches(Fixture &fx, QHash<QString, qint64> *ids)
{
    // The id is kept because later branches hang below this one; parents must be added before
    // their children.
    const qint64 ahkam = fx.addBranch(QStringLiteral("احکام"));
    ids->insert(QStringLiteral("احکام"), ahkam);
    const qint64 ebadat = fx.addBranch(QStringLiteral("عبادات"), ahkam);
    // Records each new id under its title. QHash::insert replaces an existing key, so titles here
    // must stay unique or an earlier id is lost. Parent 0 puts the branch at the top level.
    auto add = [&](const QString &title, qint64 parent) { ids->insert(title, fx.addBranch(title, parent)); };
    // First of the three hits for "نماز", at the third level: احکام, عبادات, then this one. The
    // walking tests rely on the order of addition, so a new title containing that word would shift
    // their expected steps.
    add(QStringLiteral("نماز یومیه"), ebadat);
    add(QStringLiteral("علي"), 0);                                    // Arabic Yeh
    // Must come before the Keheh title: both match the bare word once folded, and the row that
    // types Keheh expects this one as the first hit.
    add(QStringLiteral("\u0643\u062A\u0627\u0628"), 0);               // Kaf
    add(QStringLiteral("\u06A9\u062A\u0627\u0628 \u0647\u0627"), 0);  // Keheh, as typed
    add(QStringLiteral("it's"), 0);
    add(QStringLiteral("50% off"), 0);
    add(QStringLiteral("نماز جمعه"), ahkam);
    add(QStringLiteral("نماز مسافر"), 0);
}
}

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// _data. The class holds no members, so no test depends on what another left behind.
class TestTitleSearch : public QObject
{
    Q_OBJECT
private slots:
    void searchFindsTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");  // empty: not found
        // Empty text gives the pattern "%%", which matches any title, so the first one added wins.
        QTest::newRow("empty text finds the first titled branch") << QString() << QStringLiteral("احکام");
        QTest::newRow("Alef Maksura finds Arabic Yeh") << QStringLiteral("عل\u0649") << QStringLiteral("علي");
        // Tolerant: a title is found however its letters were typed or stored.
        QTest::newRow("Keheh finds Kaf first")
            << QStringLiteral("\u06A9\u062A\u0627\u0628") << QStringLiteral("\u0643\u062A\u0627\u0628");
        // The space and Heh after the word rule out the shorter Kaf title, leaving just the one
        // stored with Keheh.
        QTest::newRow("a title stored with Keheh is found") << QStringLiteral("\u0643\u062A\u0627\u0628 \u0647")
                                                            << QStringLiteral("\u06A9\u062A\u0627\u0628 \u0647\u0627");
        QTest::newRow("Arabic Yeh typed finds Farsi Yeh")
            << QStringLiteral("\u064A\u0648\u0645\u064A\u0647") << QStringLiteral("نماز یومیه");
        // The typed Fatha has no counterpart in the title and must be dropped before matching. The
        // space and Jeem at the end pass over "نماز یومیه", which would otherwise come first.
        QTest::newRow("a vowel typed") << QStringLiteral("\u0646\u064E\u0645\u0627\u0632 \u062C")
                                       << QStringLiteral("نماز جمعه");
        QTest::newRow("a quote is searched for literally") << QStringLiteral("it's") << QStringLiteral("it's");
        QTest::newRow("a quote in SQL syntax stays text") << QStringLiteral("' OR '1'='1") << QString();
        // The pattern is "%50%f%": the inner percent takes up "% o" in "50% off" and the f after
        // it matches.
        QTest::newRow("percent is a wildcard") << QStringLiteral("50%f") << QStringLiteral("50% off");
        // The underscore stands for exactly one character, here the t of "it's".
        QTest::newRow("underscore is a wildcard") << QStringLiteral("i_'s") << QStringLiteral("it's");
        // The leading space stays in the pattern, and the title has no space before its first
        // word, so nothing matches.
        QTest::newRow("untrimmed") << QStringLiteral(" نماز یومیه") << QString();
        QTest::newRow("nested branch is selected") << QStringLiteral("یومیه") << QStringLiteral("نماز یومیه");
    }
    void searchFindsTitles()
    {
        QFETCH(QString, text);
        QFETCH(QString, selected);
        FakePlatform fake;
        Fixture fx;
        QHash<QString, qint64> ids;
        addBranches(fx, &ids);
        // Two questions on this branch and none on the others make the expected count 2 for rows
        // that select it and 0 for the rest.
        fx.addQuestion(ids.value(QStringLiteral("نماز یومیه")), QStringLiteral("q1"));
        fx.addQuestion(ids.value(QStringLiteral("نماز یومیه")), QStringLiteral("q2"));
        Windows s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        // Starts from a known row, so that a search without a hit can be shown to leave the
        // selection where it was.
        ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(ids.value(QStringLiteral("it's")));
        const QString before = s.mainSelection();

        ui::find<QLineEdit>(main, "SearchEdit")->setText(text);
        ui::click(main, "AdvGlowButton6");
        // An empty expected title marks a row without a hit: exactly one message, an unmoved tree,
        // and no branch whose questions could be counted.
        if (selected.isEmpty()) {
            QCOMPARE(fake.messages, QStringList{kNotFound});
            QCOMPARE(s.mainSelection(), before);
            return;
        }
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(s.mainSelection(), selected);
        // The tree and the branches dataset must stand on the same row, since the tree's text
        // alone would not show that the dataset moved.
        QCOMPARE(dm.branches().fieldByName("Title").asString(), selected);
        // The branch change ran: the list shows the branch's questions.
        const int count = int(fx.scalar("SELECT COUNT(*) FROM Main WHERE P = ?", {ids.value(selected)}).toLongLong());
        QCOMPARE(dm.questions().recordCount(), count);
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(),
                 QStringLiteral("تعداد سوالات : %1").arg(persianNumber(count)));
    }

    // The hit list for "نماز" is یومیه, جمعه, مسافر, called hits 1, 2 and 3 below.
    void nextAndPreviousWalkWithoutWrapping()
    {
        FakePlatform fake;
        Fixture fx;
        QHash<QString, qint64> ids;
        addBranches(fx, &ids);
        Windows s(fx);
        TfMain *main = &s.main();

        // Before any search there is no list to walk.
        ui::click(main, "RzToolbarButton1");
        ui::click(main, "RzToolbarButton2");
        QCOMPARE(fake.messages, QStringList({kNotFound, kNotFound}));
        // Cleared so that the message counts further down start from zero.
        fake.messages.clear();

        ui::find<QLineEdit>(main, "SearchEdit")->setText(QStringLiteral("نماز"));
        ui::click(main, "AdvGlowButton6");
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز یومیه"));
        // Its ancestors were expanded so that it shows.
        auto *tree = ui::find<DataTree>(main, "dxDBTreeView1");
        QVERIFY(tree->isExpanded(tree->currentIndex().parent()));
        ui::click(main, "RzToolbarButton1");
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز جمعه"));
        ui::click(main, "RzToolbarButton1");
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز مسافر"));
        QVERIFY(fake.messages.isEmpty());
        // Two steps past the end give two messages but must not move the position: one step back
        // then lands on hit 2, not on hit 3 again.
        ui::click(main, "RzToolbarButton1");
        ui::click(main, "RzToolbarButton1");
        QCOMPARE(fake.messages, QStringList({kNotFound, kNotFound}));
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز مسافر"));
        ui::click(main, "RzToolbarButton2");
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز جمعه"));
        // The first click reaches hit 1; the second finds nothing before it and adds the third
        // message.
        ui::click(main, "RzToolbarButton2");
        ui::click(main, "RzToolbarButton2");
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز یومیه"));
        QCOMPARE(fake.messages.size(), 3);

        // A branch deleted after the search stays in the list; it is not found and the tree
        // keeps its selection.
        fx.exec("DELETE FROM Subject WHERE SubID = ?", {ids.value(QStringLiteral("نماز جمعه"))});
        // The position moves on to hit 2, whose branch is gone, so the tree stays on hit 1 and no
        // message appears.
        ui::click(main, "RzToolbarButton1");
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز یومیه"));
        QCOMPARE(fake.messages.size(), 3);
        // Continues from the deleted entry's place in the list, so this step reaches hit 3.
        ui::click(main, "RzToolbarButton1");
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز مسافر"));
    }

    // Return and the keypad's Enter are separate key codes and both must search. A count that
    // rises by exactly one per press shows that a key press does not also trigger a second search.
    void enterInTheFieldSearchesOncePerPress()
    {
        FakePlatform fake;
        Fixture fx;
        QHash<QString, qint64> ids;
        addBranches(fx, &ids);
        Windows s(fx);
        TfMain *main = &s.main();
        QTest::keyClicks(ui::find<QLineEdit>(main, "SearchEdit"), "nowhere");
        QTest::keyClick(ui::find<QLineEdit>(main, "SearchEdit"), Qt::Key_Return);
        QCOMPARE(fake.messages.size(), 1);
        QTest::keyClick(ui::find<QLineEdit>(main, "SearchEdit"), Qt::Key_Enter);
        QCOMPARE(fake.messages.size(), 2);
        // Other keys are ordinary typing; the typed text stays in the field.
        QCOMPARE(ui::find<QLineEdit>(main, "SearchEdit")->text(), QStringLiteral("nowhere"));
        ui::find<QLineEdit>(main, "SearchEdit")->setText(QStringLiteral("جمعه"));
        QTest::keyClick(ui::find<QLineEdit>(main, "SearchEdit"), Qt::Key_Return);
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز جمعه"));
        // Still two, because a search that finds its title raises no message.
        QCOMPARE(fake.messages.size(), 2);
    }

    void focusSwitchesTheKeyboard()
    {
        FakePlatform fake;
        Fixture fx;
        Windows s(fx);
        TfMain *main = &s.main();
        TMoveForm *picker = &s.main().picker();
        QCOMPARE(fake.keyboardSwitches, 0);
        // Sent straight to the widgets, so no window has to be shown or active. sendEvent delivers
        // before it returns, which lets one stack event serve several calls and the counter be
        // read at once.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(ui::find<QLineEdit>(main, "SearchEdit"), &in);
        QCOMPARE(fake.keyboardSwitches, 1);
        // A repeated focus switches again: the field does not remember that it already did so.
        QApplication::sendEvent(ui::find<QLineEdit>(main, "SearchEdit"), &in);
        QCOMPARE(fake.keyboardSwitches, 2);
        QApplication::sendEvent(ui::find<QLineEdit>(picker, "TreeSearchEdit"), &in);
        QCOMPARE(fake.keyboardSwitches, 3);
        // Other controls leave the keyboard alone.
        QApplication::sendEvent(ui::find<DataTree>(main, "dxDBTreeView1"), &in);
        QCOMPARE(fake.keyboardSwitches, 3);
    }

    // One hit list for both windows: a search in either replaces what the other walks, and
    // each window selects the hit in its own tree only.
    void hitListIsSharedWithThePicker()
    {
        FakePlatform fake;
        Fixture fx;
        QHash<QString, qint64> ids;
        addBranches(fx, &ids);
        Windows s(fx);
        TfMain *main = &s.main();
        TMoveForm *picker = &s.main().picker();
        ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(ids.value(QStringLiteral("it's")));

        ui::find<QLineEdit>(picker, "TreeSearchEdit")->setText(QStringLiteral("نماز"));
        ui::click(picker, "SearchButton");
        QCOMPARE(s.pickerSelection(), QStringLiteral("نماز یومیه"));
        QCOMPARE(s.mainSelection(), QStringLiteral("it's"));
        // The main window never searched here; it steps on from the picker's hit 1 to hit 2.
        ui::click(main, "RzToolbarButton1");
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز جمعه"));
        QCOMPARE(s.pickerSelection(), QStringLiteral("نماز یومیه"));

        // Replaces the three hits with a single one, so the picker has nowhere to go in either
        // direction and keeps its old selection.
        ui::find<QLineEdit>(main, "SearchEdit")->setText(QStringLiteral("50%"));
        ui::click(main, "AdvGlowButton6");
        QCOMPARE(s.mainSelection(), QStringLiteral("50% off"));
        ui::click(picker, "NextButton");
        QCOMPARE(fake.messages, QStringList{kNotFound});
        QCOMPARE(s.pickerSelection(), QStringLiteral("نماز یومیه"));
        ui::click(picker, "PriorButton");
        QCOMPARE(fake.messages.size(), 2);

        ui::find<QLineEdit>(main, "SearchEdit")->setText(QStringLiteral("نماز"));
        ui::click(main, "AdvGlowButton6");
        // The main window's search set the shared position to hit 1, so the picker's step gives
        // hit 2 whatever its own tree shows.
        ui::click(picker, "NextButton");
        QCOMPARE(s.pickerSelection(), QStringLiteral("نماز جمعه"));
        QCOMPARE(s.mainSelection(), QStringLiteral("نماز یومیه"));

        // The picker's search is tolerant too.
        ui::find<QLineEdit>(picker, "TreeSearchEdit")->setText(QStringLiteral("\u0645\u0633\u0627\u0641\u0631\u200C"));
        // The typed word ends in a zero-width non-joiner that the title lacks; the hit shows that
        // it takes no part in the match.
        ui::click(picker, "SearchButton");
        QCOMPARE(s.pickerSelection(), QStringLiteral("نماز مسافر"));
    }

    // Runs the search on a data module alone, without windows, so that the query can be inspected
    // afterwards.
    void statementBindsThePattern()
    {
        Fixture fx;
        fx.addBranch(QStringLiteral("a'b"));
        TDM dm;
        dm.openKnowledgeBase(fx.folders().databaseDir(), QString());
        Query hits(&dm.database());
        const auto hit = TitleSearch::search(hits, QStringLiteral("a'b"));
        QVERIFY(hit);
        // The statement is the same fixed text whatever is typed; the words travel only as a bound
        // value.
        QCOMPARE(hits.sql(), TitleSearch::statementText());
        QVERIFY(!hits.sql().contains(QStringLiteral("a'b")));
        // The percent signs are put around the text in the value, and the quote is not doubled,
        // since a bound value is never parsed as SQL.
        QCOMPARE(hits.bindValues(), QVariantList{QStringLiteral("%a'b%")});
        QCOMPARE(hits.fieldNames(), QStringList{QStringLiteral("SubID")});
    }

    void keyboardCommand_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("platformName");
        QTest::addColumn<QStringList>("command");
        // An empty list stands for no command at all.
        const QStringList none;
        QTest::newRow("configured on X") << "ir"
                                         << "xcb" << QStringList{"setxkbmap", "-layout", "ir"};
        // Parentheses and commas are accepted, and the whole layout list stays one argument.
        QTest::newRow("layout list with variant") << "ir(pes_keypad),us"
                                                  << "xcb" << QStringList{"setxkbmap", "-layout", "ir(pes_keypad),us"};
        QTest::newRow("not configured") << ""
                                        << "xcb" << none;
        QTest::newRow("offscreen") << "ir"
                                   << "offscreen" << none;
        QTest::newRow("wayland") << "ir"
                                 << "wayland" << none;
        // A leading dash would make setxkbmap read the value as an option of its own.
        QTest::newRow("an option is no layout") << "-rules"
                                                << "xcb" << none;
        // Refused as a whole, not cut down to the part before the space.
        QTest::newRow("spaces are no layout") << "ir -option x"
                                              << "xcb" << none;
    }
    void keyboardCommand()
    {
        QFETCH(QString, layout);
        QFETCH(QString, platformName);
        QFETCH(QStringList, command);
        QCOMPARE(QtPlatform::persianKeyboardCommand(layout, platformName), command);
    }

    void keyboardLayoutSetting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("qakb.ini");
        // A new installation never changes anybody's keyboard.
        QVERIFY(DeploymentSettings::defaults().save(path));
        QCOMPARE(DeploymentSettings::load(path).persianKeyboardLayout, QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An empty layout leaves no trace in the file, beyond loading back as empty.
        QVERIFY(!file.readAll().contains("Keyboard"));
        // Closed before the same path is saved again, as some platforms refuse to replace an open
        // file.
        file.close();
        DeploymentSettings s = DeploymentSettings::load(path);
        s.persianKeyboardLayout = "ir";
        QVERIFY(s.save(path));
        QCOMPARE(DeploymentSettings::load(path).persianKeyboardLayout, QStringLiteral("ir"));
        // Saving a changed layout must carry the other settings along; this one still has its
        // default.
        QCOMPARE(DeploymentSettings::load(path).makerSite, DeploymentSettings::defaults().makerSite);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included after its
// full definition.
QAKB_TEST_MAIN(TestTitleSearch)
#include "tst_titlesearch.moc"
