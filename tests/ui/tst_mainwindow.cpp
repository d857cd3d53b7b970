/*
 * Checks the main window from the composed question text up to the whole window working over a
 * real fixture database. The first two tests use a document and styles alone; the others fill a
 * fixture, open a session on it and then act through the tree, the list, the buttons or the
 * tables. Tree and branch table follow each other, and the selected branch decides which page is
 * shown and what the labels say. Rows, settings and pictures are written before the session
 * starts, as the checks look at what it made of them while opening. Messages and opened addresses
 * land in the fake platform, where the tests read them.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "widgets/datatree.h"
#include "core/deploymentsettings.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/imagebox.h"
#include "core/questiondocument.h"
#include "widgets/richview.h"
#include "core/rvstyle.h"
#include "widgets/shadedgrid.h"
#include "data/uDM.h"
#include "main/uMain.h"

#include "widgets/picturebutton.h"
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>

namespace {
// Flattens a document to one string per block, so that a whole layout can be compared at once. A
// rule is written as a marker, which tells it from a paragraph that is merely empty.
QStringList paragraphs(const QTextDocument *doc)
{
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out << (QuestionDocument::isRule(b) ? QStringLiteral("<rule>") : b.text());
    return out;
}

// Every window over one knowledge base, the main window shown; its site buttons lead to
// addresses of their own.
struct MainSession : AppSession
{
    // Runs as reader unless admin is true, so a test of administrator controls has to ask for
    // them. ShowMain is added in both cases.
    explicit MainSession(Fixture &fx, bool admin = false)
        : AppSession(fx, (admin ? AppSession::Admin : AppSession::Reader) | AppSession::ShowMain, sites())
    {}
    // Called while the base is still being constructed, hence static. Two different addresses let
    // a test tell the site buttons apart.
    static DeploymentSettings sites()
    {
        DeploymentSettings settings;
        settings.makerSite = "https://maker.example/";
        settings.secondSite = "https://second.example/";
        return settings;
    }
};
}

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void composedDocument()
    {
        RVStyle style;
        QTextDocument doc;
        // The sample mixes the cases that could go wrong in the text: a CR LF pair must make one
        // paragraph break and not two, and the braces and the backslash must come through as
        // ordinary characters.
        QuestionDocument::compose(&doc, style, {"احکام/نماز", "خط یک\r\nخط دو", "پاسخ {با} \\ نشانه"});
        QCOMPARE(paragraphs(&doc),
                 QStringList({"موضوع: احکام/نماز", "<rule>", "پرسش:", "خط یک", "خط دو", "<rule>",
                              "پاسخ:", "پاسخ {با} \\ نشانه"}));
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QCOMPARE(b.blockFormat().layoutDirection(), Qt::RightToLeft);
            // In a right-to-left paragraph Qt swaps left and right unless AlignAbsolute is set, so
            // AlignRight without it would put the text on the left.
            QCOMPARE(b.blockFormat().alignment(), Qt::AlignRight | Qt::AlignAbsolute);
        }
        // Label and path keep their own styles; the labels are headings, the texts body text.
        const QTextBlock first = doc.begin();
        // The first block holds two fragments, the label in style 3 and the path in style 4. Had
        // they shared one format, Qt would have merged them and there would be no second fragment
        // to read.
        auto it = first.begin();
        QCOMPARE(RVStyle::styleNumber(it.fragment().charFormat()), 3);
        ++it;
        QCOMPARE(RVStyle::styleNumber(it.fragment().charFormat()), 4);
        // Counting blocks from the start: 0 is the subject, 1 the rule, 2 the question heading in
        // style 1 and 3 the first line of the question in style 0.
        QCOMPARE(RVStyle::styleNumber(first.next().next().begin().fragment().charFormat()), 1);
        QCOMPARE(RVStyle::styleNumber(first.next().next().next().begin().fragment().charFormat()), 0);

        // Composing again replaces the earlier content. Empty texts still give a paragraph each,
        // so the layout keeps seven blocks: subject, rule, heading, empty question, rule, heading,
        // empty answer.
        QuestionDocument::compose(&doc, style, {"", "", ""});
        QCOMPARE(paragraphs(&doc), QStringList({"موضوع: ", "<rule>", "پرسش:", "", "<rule>", "پاسخ:", ""}));
    }

    void restyleReachesShownDocument()
    {
        RVStyle style;
        RichView view;
        view.setStyleSheetObject(&style);
        QuestionDocument::compose(view.document(), style, {"p", "q", "a"});
        // The styles change after the document was composed, and nothing composes it again; the
        // new fonts have to reach the text already in the view.
        style.setTextStyle(0, "Nazli", 21, Qt::red);
        style.setTextStyle(1, "Titr", 17, Qt::darkGreen);
        // Block 3 is the question text, after the subject, the rule and the heading; the block
        // before it is therefore the heading in style 1.
        const QTextBlock question = view.document()->begin().next().next().next();
        const QTextCharFormat body = question.begin().fragment().charFormat();
        QCOMPARE(body.fontPointSize(), 21.0);
        QCOMPARE(body.foreground().color(), QColor(Qt::red));
        const QTextCharFormat heading = question.previous().begin().fragment().charFormat();
        QCOMPARE(heading.fontPointSize(), 17.0);
        const QTextCharFormat path = view.document()->begin().begin().fragment().charFormat();
        QCOMPARE(path.fontPointSize(), 9.0);  // "موضوع: " keeps its own style
    }

    // Each row runs the test below once, with the flag serving both as the role and as the
    // expected visibility of the administrator's controls.
    void readerAndAdministratorControls_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::newRow("reader") << false;
        QTest::newRow("administrator") << true;
    }
    void readerAndAdministratorControls()
    {
        QFETCH(bool, admin);
        FakePlatform fake;
        Fixture fx;
        fx.addBranch("b");
        MainSession s(fx, admin);
        TfMain *main = &s.main();
        QCOMPARE(ui::find<QMenu>(main, "N7")->menuAction()->isVisible(), admin);
        // isVisibleTo asks whether the panel would show with the main window shown, so the answer
        // depends on the panel and the parents between, not on the state of the window itself.
        QCOMPARE(ui::find<QFrame>(main, "ToolsPanel")->isVisibleTo(main), admin);
        QCOMPARE(ui::find<QFrame>(main, "TreePanel")->isVisibleTo(main), admin);
        auto *pager = ui::find<QTabWidget>(main, "AdvOfficePager1");
        // The page for an empty branch never gets a tab of its own to click, though it can be the
        // current page, as it is for the branch here, which has no questions.
        QVERIFY(!pager->tabBar()->isTabVisible(pager->indexOf(ui::find<QWidget>(main, "TabNull"))));
        QVERIFY(ui::find<QAction>(main, "N6")->isVisible());
        QVERIFY(ui::find<ImageBox>(main, "ImageMain")->hasPicture());
        QVERIFY(ui::find<ImageBox>(main, "Image1")->hasPicture());
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->layoutDirection(), Qt::RightToLeft);
        ui::click(main, "AdvGlowButton4");
        ui::click(main, "AdvGlowButton5");
        QCOMPARE(fake.openedUrls, QStringList({"https://maker.example/", "https://second.example/"}));
    }

    void branchChange()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 full = fx.addBranch("full", 0, 1);
        const qint64 empty = fx.addBranch("empty", 0, 2);
        // Twelve questions make the count two digits long, so the label check also covers the
        // order of the Persian digits.
        for (int i = 0; i < 12; ++i)
            fx.addQuestion(full, QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i));
        MainSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        QTabBar *tabs = ui::find<QTabWidget>(main, "AdvOfficePager1")->tabBar();
        // Opening the tables selected the first branch.
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabList"));
        QCOMPARE(ui::find<QLabel>(main, "TitleLabel")->text(), QStringLiteral("لیست سوالات"));
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(), QStringLiteral("تعداد سوالات : ۱۲"));
        QVERIFY(tabs->isTabVisible(
            ui::find<QTabWidget>(main, "AdvOfficePager1")->indexOf(ui::find<QWidget>(main, "TabList"))));
        QCOMPARE(ui::find<ShadedGrid>(main, "DBGrid1")->model()->rowCount(), 12);

        // From the view page of a full branch to an empty one: no page in between composes.
        QTest::keyClick(ui::find<ShadedGrid>(main, "DBGrid1"), Qt::Key_Return);
        // Selecting in the tree must move the branch table as well, which the SubID check below
        // confirms. The view page is open at this moment, so a question composed half way through
        // the change would show up as a message.
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(empty));
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(dm.branches().fieldByName("SubID").asInteger(), empty);
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabNull"));
        QCOMPARE(ui::find<QLabel>(main, "TitleLabel")->text(), QStringLiteral("بدون       سوال"));
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(), QStringLiteral("تعداد سوالات : ۰"));
        // With no questions there is nothing to list or view, so both tabs disappear and the page
        // without a tab becomes current.
        QVERIFY(!tabs->isTabVisible(
            ui::find<QTabWidget>(main, "AdvOfficePager1")->indexOf(ui::find<QWidget>(main, "TabList"))));
        QVERIFY(!tabs->isTabVisible(
            ui::find<QTabWidget>(main, "AdvOfficePager1")->indexOf(ui::find<QWidget>(main, "TabView"))));
        QVERIFY(ui::find<ImageBox>(main, "ImageNull")->hasPicture());

        // Moving the table selects the node, which runs the same change.
        QVERIFY(dm.branches().locate("SubID", full));
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), full);
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(), QStringLiteral("تعداد سوالات : ۱۲"));
    }

    void openingAndWalkingQuestions()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 top = fx.addBranch("احکام");
        // The leaf lies under the top branch, so the subject line of its questions has to be the
        // path of both titles joined by a slash.
        const qint64 leaf = fx.addBranch("نماز", top);
        fx.addQuestion(leaf, "first", "one\ntwo");
        fx.addQuestion(leaf, "second", "x");
        fx.addQuestion(leaf, "third", "y");
        MainSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(leaf));
        QCOMPARE(ui::find<ShadedGrid>(main, "DBGrid1")->model()->rowCount(), 3);
        // Walking the list with the view hidden composes nothing.
        dm.questions().next();
        // The table now stands on the second question, yet the view must not hold its text, since
        // composing waits until the view page is open.
        QVERIFY(!ui::find<RichView>(main, "RichView1")->toPlainText().contains("second"));
        // Goes back to the first row, because the step above moved the current question to the
        // second.
        ui::find<ShadedGrid>(main, "DBGrid1")
            ->setCurrentIndex(ui::find<ShadedGrid>(main, "DBGrid1")->model()->index(0, 0));
        QTest::keyClick(ui::find<ShadedGrid>(main, "DBGrid1"), Qt::Key_Return);
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabView"));
        QCOMPARE(ui::find<QLabel>(main, "TitleLabel")->text(), QStringLiteral("نمایش  سوال"));
        // The newline stored in the answer splits it into two paragraphs, which makes eight blocks
        // in all.
        QCOMPARE(paragraphs(ui::find<RichView>(main, "RichView1")->document()),
                 QStringList({"موضوع: احکام/نماز", "<rule>", "پرسش:", "first", "<rule>", "پاسخ:", "one", "two"}));
        ui::click(main, "RzToolbarButton15");  // previous on the first stays
        QVERIFY(ui::find<RichView>(main, "RichView1")->toPlainText().contains("first"));
        // Two steps forward lead from the first question to the third and last; the third click
        // below has nowhere to go and must leave the text as it is.
        ui::click(main, "RzToolbarButton14");
        ui::click(main, "RzToolbarButton14");
        QVERIFY(ui::find<RichView>(main, "RichView1")->toPlainText().contains("third"));
        ui::click(main, "RzToolbarButton14");  // next on the last stays
        QVERIFY(ui::find<RichView>(main, "RichView1")->toPlainText().contains("third"));
        ui::click(main, "RzToolbarButton16");
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabList"));
        // Row 2 is the third question counted from zero: walking in the view has moved the list
        // along, so the user returns to the question last read.
        QCOMPARE(ui::find<ShadedGrid>(main, "DBGrid1")->currentIndex().row(), 2);
        QVERIFY(fake.messages.isEmpty());
    }

    // Odd rows shaded, even ones plain, the current row marked over both.
    void gridShading()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        for (const char *q : {"1", "2", "3", "4"})
            fx.addQuestion(b, q);
        MainSession s(fx);
        TfMain *main = &s.main();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(b));
        auto *grid = ui::find<ShadedGrid>(main, "DBGrid1");
        const QColor shaded(238, 235, 221), current(213, 205, 170);
        // Reads the four backgrounds afresh at each call, so the same helper serves before and
        // after the current row moves. An invalid QColor stands for a row with no shading.
        auto shown = [grid] {
            QList<QColor> out;
            for (int row = 0; row < 4; ++row)
                out << grid->cellBackground(row);
            return out;
        };
        // Rows are counted from one for the shading, so indexes 0 and 2 are the odd ones. Index 0
        // is also current, and that colour wins over the shading.
        QCOMPARE(shown(), (QList<QColor>{current, QColor(), shaded, QColor()}));
        grid->setCurrentIndex(grid->model()->index(3, 0));
        // Index 0 falls back to its shading once it is no longer current, and index 3, plain
        // before, takes the current colour.
        QCOMPARE(shown(), (QList<QColor>{shaded, QColor(), shaded, current}));
    }

    void badSettingsAndPicturesDoNotStopSetUp()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch("b");
        QFile ini(fx.folders().fontIni());
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each section spoils or omits different keys: the first has a good font but a size and a
        // colour that cannot be read, the second a good size and colour but no font. One bad value
        // must not cost the good ones beside it.
        ini.write("[NormalText]\nFont=Nazli\nSize=abc\nColor=blue\n[Titr]\nSize=20\nColor=clRed\n");
        ini.close();
        // Two bytes that are no picture, a missing picture and a colour name that means nothing,
        // all in place before the session reads them.
        fx.exec("UPDATE tbPic SET Main = x'0102', Logo1 = NULL, TreeColor = 'nonsense'");
        MainSession s(fx);
        TfMain *main = &s.main();
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(0).fontName,
                 QStringLiteral("Nazli"));
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(0).size,
                 13);  // bad size: initial value
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(0).color,
                 QColor(Qt::black));  // bad colour: initial value
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(1).size, 20);
        // The section gave no font, so the style keeps its initial one while taking the size of 20
        // and the red from the file.
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(1).fontName,
                 QStringLiteral("B Davat"));
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(1).color, QColor(Qt::red));
        QVERIFY(!ui::find<ImageBox>(main, "ImageMain")->hasPicture());
        QVERIFY(!ui::find<ImageBox>(main, "Image1")->hasPicture());
        // Unusable values fall back quietly; the user is shown no error for them.
        QVERIFY(fake.errors.isEmpty());
    }

    void emptyPathAndBrokenLinksStillCompose()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        // Two branches that name each other as parent, so a walk up from either would go round for
        // ever unless it stops at a branch it has already met.
        fx.exec("INSERT INTO Subject (SubID, Title, Parent) VALUES (70, 'loop-a', 71), (71, 'loop-b', 70)");
        fx.addQuestion(70, "in a loop", "");
        fx.addQuestion(b, "fine", "");
        MainSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(70));  // a cycle still shows at the top
        QTest::keyClick(ui::find<ShadedGrid>(main, "DBGrid1"), Qt::Key_Return);
        // From 70 the path goes up to 71 and stops when 70 comes round again, which gives each
        // title once, parent first.
        QCOMPARE(paragraphs(ui::find<RichView>(main, "RichView1")->document()).first(),
                 QStringLiteral("موضوع: loop-b/loop-a"));
        // A new record has no branch yet: one message, labels with empty texts.
        dm.questions().insert();
        // The view page is still open, so inserting composes at once. The missing branch is
        // reported a single time, and the document is still laid out in full.
        QCOMPARE(fake.messages, QStringList{QStringLiteral("شاخه موضوعی موجود نمی باشد")});
        QCOMPARE(paragraphs(ui::find<RichView>(main, "RichView1")->document()),
                 QStringList({"موضوع: ", "<rule>", "پرسش:", "", "<rule>", "پاسخ:", ""}));
        // Drops the unfinished record, so that no pending insert is left when the session closes.
        dm.questions().cancel();
    }
};

QAKB_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
