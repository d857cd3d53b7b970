#include "support/appsession.h"
#include "widgets/datatree.h"
#include "core/deploymentsettings.h"
#include "support/fakeplatform.h"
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
    explicit MainSession(Fixture &fx, bool admin = false)
        : AppSession(fx, (admin ? AppSession::Admin : AppSession::Reader) | AppSession::ShowMain, sites())
    {
    }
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
        QuestionDocument::compose(&doc, style, {"احکام/نماز", "خط یک\r\nخط دو", "پاسخ {با} \\ نشانه"});
        QCOMPARE(paragraphs(&doc), QStringList({"موضوع: احکام/نماز", "<rule>", "پرسش:", "خط یک", "خط دو", "<rule>",
                                                "پاسخ:", "پاسخ {با} \\ نشانه"}));
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QCOMPARE(b.blockFormat().layoutDirection(), Qt::RightToLeft);
            QCOMPARE(b.blockFormat().alignment(), Qt::AlignRight | Qt::AlignAbsolute);
        }
        // Label and path keep their own styles; the labels are headings, the texts body text.
        const QTextBlock first = doc.begin();
        auto it = first.begin();
        QCOMPARE(RVStyle::styleNumber(it.fragment().charFormat()), 3);
        ++it;
        QCOMPARE(RVStyle::styleNumber(it.fragment().charFormat()), 4);
        QCOMPARE(RVStyle::styleNumber(first.next().next().begin().fragment().charFormat()), 1);
        QCOMPARE(RVStyle::styleNumber(first.next().next().next().begin().fragment().charFormat()), 0);

        QuestionDocument::compose(&doc, style, {"", "", ""});
        QCOMPARE(paragraphs(&doc), QStringList({"موضوع: ", "<rule>", "پرسش:", "", "<rule>", "پاسخ:", ""}));
    }

    void restyleReachesShownDocument()
    {
        RVStyle style;
        RichView view;
        view.setStyleSheetObject(&style);
        QuestionDocument::compose(view.document(), style, {"p", "q", "a"});
        style.setTextStyle(0, "Nazli", 21, Qt::red);
        style.setTextStyle(1, "Titr", 17, Qt::darkGreen);
        const QTextBlock question = view.document()->begin().next().next().next();
        const QTextCharFormat body = question.begin().fragment().charFormat();
        QCOMPARE(body.fontPointSize(), 21.0);
        QCOMPARE(body.foreground().color(), QColor(Qt::red));
        const QTextCharFormat heading = question.previous().begin().fragment().charFormat();
        QCOMPARE(heading.fontPointSize(), 17.0);
        const QTextCharFormat path = view.document()->begin().begin().fragment().charFormat();
        QCOMPARE(path.fontPointSize(), 9.0);  // "موضوع: " keeps its own style
    }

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
        TfMain *fMain = &s.main();
        TfMain &w = *fMain;
        QCOMPARE(w.N7->menuAction()->isVisible(), admin);
        QCOMPARE(w.ToolsPanel->isVisibleTo(&w), admin);
        QCOMPARE(w.TreePanel->isVisibleTo(&w), admin);
        QVERIFY(!w.AdvOfficePager1->tabBar()->isTabVisible(w.AdvOfficePager1->indexOf(w.TabNull)));
        QVERIFY(w.N6->isVisible());
        QVERIFY(w.ImageMain->hasPicture());
        QVERIFY(w.Image1->hasPicture());
        QCOMPARE(w.dxDBTreeView1->layoutDirection(), Qt::RightToLeft);
        w.AdvGlowButton4->click();
        w.AdvGlowButton5->click();
        QCOMPARE(fake.openedUrls, QStringList({"https://maker.example/", "https://second.example/"}));
    }

    void branchChange()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 full = fx.addBranch("full", 0, 1);
        const qint64 empty = fx.addBranch("empty", 0, 2);
        for (int i = 0; i < 12; ++i)
            fx.addQuestion(full, QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i));
        MainSession s(fx);
        TfMain *fMain = &s.main();
        TDM *DM = &s.dm();
        TfMain &w = *fMain;
        QTabBar *tabs = w.AdvOfficePager1->tabBar();
        // Opening the tables selected the first branch.
        QCOMPARE(w.AdvOfficePager1->currentWidget(), w.TabList);
        QCOMPARE(w.TitleLabel->text(), QStringLiteral("لیست سوالات"));
        QCOMPARE(w.CountLabel->text(), QStringLiteral("تعداد سوالات : ۱۲"));
        QVERIFY(tabs->isTabVisible(w.AdvOfficePager1->indexOf(w.TabList)));
        QCOMPARE(w.DBGrid1->model()->rowCount(), 12);

        // From the view page of a full branch to an empty one: no page in between composes.
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QVERIFY(w.dxDBTreeView1->selectKey(empty));
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(DM->tbSubject->fieldByName("SubID").asInteger(), empty);
        QCOMPARE(w.AdvOfficePager1->currentWidget(), w.TabNull);
        QCOMPARE(w.TitleLabel->text(), QStringLiteral("بدون       سوال"));
        QCOMPARE(w.CountLabel->text(), QStringLiteral("تعداد سوالات : ۰"));
        QVERIFY(!tabs->isTabVisible(w.AdvOfficePager1->indexOf(w.TabList)));
        QVERIFY(!tabs->isTabVisible(w.AdvOfficePager1->indexOf(w.TabView)));
        QVERIFY(w.ImageNull->hasPicture());

        // Moving the table selects the node, which runs the same change.
        QVERIFY(DM->tbSubject->locate("SubID", full));
        QCOMPARE(w.dxDBTreeView1->selectedKey(), full);
        QCOMPARE(w.CountLabel->text(), QStringLiteral("تعداد سوالات : ۱۲"));
    }

    void openingAndWalkingQuestions()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 top = fx.addBranch("احکام");
        const qint64 leaf = fx.addBranch("نماز", top);
        fx.addQuestion(leaf, "first", "one\ntwo");
        fx.addQuestion(leaf, "second", "x");
        fx.addQuestion(leaf, "third", "y");
        MainSession s(fx);
        TfMain *fMain = &s.main();
        TDM *DM = &s.dm();
        TfMain &w = *fMain;
        QVERIFY(w.dxDBTreeView1->selectKey(leaf));
        QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
        // Walking the list with the view hidden composes nothing.
        DM->tbMain->next();
        QVERIFY(w.RichView1->toPlainText().isEmpty() || !w.RichView1->toPlainText().contains("second"));
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 0));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QCOMPARE(w.AdvOfficePager1->currentWidget(), w.TabView);
        QCOMPARE(w.TitleLabel->text(), QStringLiteral("نمایش  سوال"));
        QCOMPARE(paragraphs(w.RichView1->document()),
                 QStringList({"موضوع: احکام/نماز", "<rule>", "پرسش:", "first", "<rule>", "پاسخ:", "one", "two"}));
        w.RzToolbarButton15->click();  // previous on the first stays
        QVERIFY(w.RichView1->toPlainText().contains("first"));
        w.RzToolbarButton14->click();
        w.RzToolbarButton14->click();
        QVERIFY(w.RichView1->toPlainText().contains("third"));
        w.RzToolbarButton14->click();  // next on the last stays
        QVERIFY(w.RichView1->toPlainText().contains("third"));
        w.RzToolbarButton16->click();
        QCOMPARE(w.AdvOfficePager1->currentWidget(), w.TabList);
        QCOMPARE(w.DBGrid1->currentIndex().row(), 2);
        QVERIFY(fake.messages.isEmpty());
    }

    void gridShading()
    {
        QCOMPARE(TfMain::DBGrid1DrawColumnCell(1, false), QColor(238, 235, 221));
        QCOMPARE(TfMain::DBGrid1DrawColumnCell(2, false), QColor());
        QCOMPARE(TfMain::DBGrid1DrawColumnCell(3, true), QColor(213, 205, 170));
        QCOMPARE(TfMain::DBGrid1DrawColumnCell(4, true), QColor(213, 205, 170));
    }

    void badSettingsAndPicturesDoNotStopSetUp()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch("b");
        QFile ini(fx.folders().fontIni());
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[NormalText]\nFont=Nazli\nSize=abc\nColor=blue\n[Titr]\nSize=20\nColor=clRed\n");
        ini.close();
        fx.exec("UPDATE tbPic SET Main = x'0102', Logo1 = NULL, TreeColor = 'nonsense'");
        MainSession s(fx);
        TfMain *fMain = &s.main();
        TfMain &w = *fMain;
        QCOMPARE(w.RVStyle1->textStyle(0).fontName, QStringLiteral("Nazli"));
        QCOMPARE(w.RVStyle1->textStyle(0).size, 13);                // bad size: initial value
        QCOMPARE(w.RVStyle1->textStyle(0).color, QColor(Qt::black));  // bad colour: initial value
        QCOMPARE(w.RVStyle1->textStyle(1).size, 20);
        QCOMPARE(w.RVStyle1->textStyle(1).fontName, QStringLiteral("B Davat"));
        QCOMPARE(w.RVStyle1->textStyle(1).color, QColor(Qt::red));
        QVERIFY(!w.ImageMain->hasPicture());
        QVERIFY(!w.Image1->hasPicture());
        QVERIFY(fake.errors.isEmpty());
    }

    void emptyPathAndBrokenLinksStillCompose()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        fx.exec("INSERT INTO Subject (SubID, Title, Parent) VALUES (70, 'loop-a', 71), (71, 'loop-b', 70)");
        fx.addQuestion(70, "in a loop", "");
        fx.addQuestion(b, "fine", "");
        MainSession s(fx);
        TfMain *fMain = &s.main();
        TDM *DM = &s.dm();
        TfMain &w = *fMain;
        QVERIFY(w.dxDBTreeView1->selectKey(70));  // a cycle still shows at the top
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QCOMPARE(paragraphs(w.RichView1->document()).first(), QStringLiteral("موضوع: loop-b/loop-a"));
        // A new record has no branch yet: one message, labels with empty texts.
        DM->tbMain->insert();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("شاخه موضوعی موجود نمی باشد")});
        QCOMPARE(paragraphs(w.RichView1->document()), QStringList({"موضوع: ", "<rule>", "پرسش:", "", "<rule>", "پاسخ:", ""}));
        DM->tbMain->cancel();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
