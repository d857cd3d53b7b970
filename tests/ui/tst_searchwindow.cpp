/*
 * Drives the search window through its controls and checks hits, count, full view, scope and
 * marks. Most tests fill a small knowledge base, open an AppSession on it and take the search
 * window from the main window. A search ends asynchronously, so runSearch starts one and waits for
 * it, while startSearch alone leaves it running for the tests about cancelling. The list and the
 * full view share the current record of the data module's searchHits, and count messages and
 * errors are read from the FakePlatform.
 */
#include "windowsupport/testmain.h"
#include "editing/MoveUnit.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "widgets/datasetmodel.h"
#include "widgets/datatree.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "windowsupport/modalhelper.h"
#include "core/persiandigits.h"
#include "widgets/picturebutton.h"
#include "core/questiondocument.h"
#include "widgets/richview.h"
#include "widgets/shadedgrid.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "search/uSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

namespace {
// Notes whether a window was shown, and closes it again.
struct ShowWatch : QObject
{
    // Watches from outside through an event filter, which Qt removes when this object is
    // destroyed. That limits the watching to the scope of the variable.
    explicit ShowWatch(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            shown = true;
            // Queued, because the Show event arrives while the window is still being opened. The
            // rejection then runs in the window's own event loop and ends it, so a test does not
            // hang on a window it did not expect.
            QMetaObject::invokeMethod(o, "reject", Qt::QueuedConnection);
        }
        // Lets the event go on to the window, which must be shown as usual.
        return false;
    }
    bool shown = false;
};

// احکام / نماز / نماز جمعه, احکام / روزه, اعتقادات; five questions, three of which hold "نماز"
// in the question and one more in the answer.
struct Kb
{
    // Parents are added before their children because a child needs the parent's id. The questions
    // go in as h1 to h5, and the expected hit lists in the tests follow that order.
    explicit Kb(Fixture &fx)
    {
        ids["R1"] = fx.addBranch(QStringLiteral("احکام"));
        ids["C1"] = fx.addBranch(QStringLiteral("نماز"), ids["R1"]);
        ids["G"] = fx.addBranch(QStringLiteral("نماز جمعه"), ids["C1"]);
        ids["C2"] = fx.addBranch(QStringLiteral("روزه"), ids["R1"]);
        ids["R2"] = fx.addBranch(QStringLiteral("اعتقادات"));
        ids["h1"] = fx.addQuestion(ids["C1"], QStringLiteral("حکم نماز مسافر"), QStringLiteral("شکسته است"));
        ids["h2"] = fx.addQuestion(ids["G"], QStringLiteral("نماز جمعه واجب است؟"), QStringLiteral("تخییری"));
        ids["h3"] = fx.addQuestion(ids["R2"], QStringLiteral("نماز و اعتقاد"), QStringLiteral("سطر یک\nسطر دو"));
        ids["h4"] = fx.addQuestion(ids["C2"], QStringLiteral("روزه مسافر"), QStringLiteral("نماز ندارد"));
        ids["h5"] = fx.addQuestion(ids["C1"], QStringLiteral("وضو"), QStringLiteral("پاسخ وضو"));
    }
    // Ids given out by the fixture under short keys, so tests can name a branch without assuming
    // its number.
    QHash<QString, qint64> ids;
};

// The text both the message and the label must carry, with Persian digits: count(3) ends in ۳. The
// three blanks before the number are part of it.
QString count(int n)
{
    return QStringLiteral("تعداد موارد یافت شده   ") + persianNumber(n);
}

// Reads the grid's model from top to bottom, so comparisons check the order of the hits as well as
// their texts.
QStringList listed(TfSearch *s)
{
    QStringList out;
    QAbstractItemModel *m = ui::find<ShadedGrid>(s, "DBGrid1")->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

// Gives the view's text block by block, with "<rule>" in place of a dividing line, so that text
// and structure can be compared as one list.
QStringList paragraphs(RichView *view)
{
    QStringList out;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        out << (QuestionDocument::isRule(b) ? QStringLiteral("<rule>") : b.text());
    return out;
}

// Builds the list that paragraphs() should return for one question. Line breaks become separate
// entries, so the answer of h3 gives two. Splitting an empty text still gives one empty entry,
// which is why a hit with no content keeps a blank paragraph under each heading.
QStringList document(const QString &path, const QString &q, const QString &a)
{
    QStringList out{QStringLiteral("موضوع: ") + path, "<rule>", QStringLiteral("پرسش:")};
    out << q.split('\n') << "<rule>" << QStringLiteral("پاسخ:") << a.split('\n');
    return out;
}

// The search runs off the window's thread: waits for its hits. False when it did not end in time.
bool awaitHits(TfSearch *s)
{
    // Waits at most 20 seconds while events keep running, which the search needs in order to
    // deliver its result.
    const bool ended = QTest::qWaitFor([s] { return !s->isSearching(); }, 20000);
    // One more round, so that what was queued as the search ended is handled before the test
    // looks.
    QCoreApplication::processEvents();
    return ended;
}

// A failed QVERIFY2 returns from this helper only: the test is marked as failed, but the caller's
// next lines still run.
void settle(TfSearch *s)
{
    QVERIFY2(awaitHits(s), "the search did not end");
}

// Starts a search and returns without waiting. The column is the index in the combo box: 0
// searches questions, 1 answers, 2 both.
void startSearch(TfSearch *s, const QString &text, int column = 0)
{
    ui::find<QLineEdit>(s, "SearchEdit")->setText(text);
    ui::find<QComboBox>(s, "ComboBox1")->setCurrentIndex(column);
    ui::click(s, "SearchButton");
}

// Starts a search and waits for its end, so the list, label and messages can be read right after
// it.
void runSearch(TfSearch *s, const QString &text, int column = 0)
{
    startSearch(s, text, column);
    settle(s);
}
}

class TestSearchWindow : public QObject
{
    Q_OBJECT
private slots:
    void searchListsHits_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hits");
        const QStringList three{QStringLiteral("حکم نماز مسافر"), QStringLiteral("نماز جمعه واجب است؟"),
                                QStringLiteral("نماز و اعتقاد")};
        QTest::newRow("question") << 0 << QStringLiteral("نماز") << three;
        QTest::newRow("answer") << 1 << QStringLiteral("نماز") << QStringList{QStringLiteral("روزه مسافر")};
        // The three question hits and then h4, which has the word only in its answer.
        QTest::newRow("both") << 2 << QStringLiteral("نماز") << (QStringList(three) << QStringLiteral("روزه مسافر"));
        // Plus asks for both words: of the three hits for the first, only h1 also has the second.
        QTest::newRow("and") << 0 << QStringLiteral("نماز+مسافر") << QStringList{QStringLiteral("حکم نماز مسافر")};
        // Minus takes away: the three hits without h1 leave h2 and h3.
        QTest::newRow("except") << 0 << QStringLiteral("نماز-مسافر")
                                << QStringList{QStringLiteral("نماز جمعه واجب است؟"), QStringLiteral("نماز و اعتقاد")};
        // The multiplication sign, U+00D7, stands for "or". The hits come in the order of the
        // knowledge base, h4 before h5, not in the order of the words typed.
        QTest::newRow("or") << 0 << QStringLiteral("وضو\u00D7روزه")
                            << QStringList{QStringLiteral("روزه مسافر"), QStringLiteral("وضو")};
        // The fourth entry of the box finds nothing here, although the same word has hits in the
        // other three.
        QTest::newRow("keyword entry") << 3 << QStringLiteral("نماز") << QStringList();
        QTest::newRow("no hits") << 0 << QStringLiteral("ناموجود") << QStringList();
    }
    void searchListsHits()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QStringList, hits);
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        // Starts on the full view, so the check below proves that a finished search brings the
        // list to the front.
        ui::find<QTabWidget>(search, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(search, "SearchViewTab"));
        runSearch(search, text, column);
        // Exactly one message, and it has to agree with the label and with the number of rows.
        QCOMPARE(fake.messages, QStringList{count(hits.size())});
        QCOMPARE(ui::find<QLabel>(search, "CountLabel")->text(), count(hits.size()));
        QCOMPARE(listed(search), hits);
        QCOMPARE(ui::find<QTabWidget>(search, "RzPageControl1")->currentWidget(),
                 ui::find<QWidget>(search, "SearchListTab"));
        QVERIFY(fake.errors.isEmpty());
    }

    void enterSearchesOnceAndEmptyTextDoesNothing()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        ui::find<QLineEdit>(search, "SearchEdit")->setText(QStringLiteral("نماز"));
        // One key press must give one search. Had Enter also pressed a button, a second count
        // message would appear.
        QTest::keyClick(ui::find<QLineEdit>(search, "SearchEdit"), Qt::Key_Return);
        settle(search);
        QCOMPARE(fake.messages, QStringList{count(3)});
        ui::find<QComboBox>(search, "ComboBox1")->setCurrentIndex(2);
        // Key_Enter is the key of the number pad, a different code from Key_Return, and it has to
        // work from the combo box too.
        QTest::keyClick(ui::find<QComboBox>(search, "ComboBox1"), Qt::Key_Enter);
        settle(search);
        // Three questions hold the word; searching questions and answers together adds h4 and
        // makes four.
        QCOMPARE(fake.messages, QStringList({count(3), count(4)}));
        QCOMPARE(ui::find<QComboBox>(search, "ComboBox1")->currentIndex(), 2);
        // Other keys are typing.
        QTest::keyClicks(ui::find<QLineEdit>(search, "SearchEdit"), "x");
        QCOMPARE(fake.messages.size(), 2);

        // An empty box: no message, and the hits and the count stay.
        ui::find<QLineEdit>(search, "SearchEdit")->clear();
        // Tries both ways of starting a search, the key and the button, on the empty box.
        QTest::keyClick(ui::find<QLineEdit>(search, "SearchEdit"), Qt::Key_Return);
        ui::click(search, "SearchButton");
        QCOMPARE(fake.messages.size(), 2);
        QCOMPARE(ui::find<QLabel>(search, "CountLabel")->text(), count(4));
        QCOMPARE(listed(search).size(), 4);
        // Blanks alone are no search either.
        QTest::keyClicks(ui::find<QLineEdit>(search, "SearchEdit"), "   ");
        ui::click(search, "SearchButton");
        // Checked straight after the click, since a search that had started would still be running
        // at this point.
        QVERIFY(!search->isSearching());
        QCOMPARE(fake.messages.size(), 2);
        QCOMPARE(listed(search).size(), 4);
    }

    void operatorButtons_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after");
        QTest::newRow("and") << "a"
                             << "AndButton"
                             << "a+";
        QTest::newRow("or") << "a"
                            << "OrButton" << QStringLiteral("a\u00D7");
        // The operator is added directly after the text, so the blank the user typed stays: "a "
        // becomes "a -".
        QTest::newRow("except") << "a "
                                << "ExceptButton"
                                << "a -";
        // An operator needs something on its left, so in an empty box the buttons change nothing.
        QTest::newRow("empty box and") << ""
                                       << "AndButton"
                                       << "";
        QTest::newRow("empty box or") << ""
                                      << "OrButton"
                                      << "";
        QTest::newRow("empty box except") << ""
                                          << "ExceptButton"
                                          << "";
    }
    void operatorButtons()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(QString, after);
        FakePlatform fake;
        Fixture fx;
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        ui::find<QLineEdit>(search, "SearchEdit")->setText(before);
        auto *b = search->findChild<QPushButton *>(button);
        QVERIFY(b);
        b->click();
        QCOMPARE(ui::find<QLineEdit>(search, "SearchEdit")->text(), after);
        // The buttons only edit the text; a search would have brought a count message.
        QVERIFY(fake.messages.isEmpty());
    }

    void fullViewAndNavigation()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        TfMain *main = &w.main();
        TDM &dm = w.dm();
        search->show();
        // The window must really be on the screen, because the position of the double click is
        // taken from the laid-out grid.
        QVERIFY(QTest::qWaitForWindowExposed(search));
        runSearch(search, QStringLiteral("نماز"));
        const QStringList h1 = document(QStringLiteral("احکام/نماز"), QStringLiteral("حکم نماز مسافر"),
                                        QStringLiteral("شکسته است"));
        // The path lists the branches from the root down to the question's own, joined by slashes.
        const QStringList h2 = document(QStringLiteral("احکام/نماز/نماز جمعه"), QStringLiteral("نماز جمعه واجب است؟"),
                                        QStringLiteral("تخییری"));
        const QStringList h3 = document(QStringLiteral("اعتقادات"), QStringLiteral("نماز و اعتقاد"),
                                        QStringLiteral("سطر یک\nسطر دو"));

        // The full view shows a hit only once its tab is shown.
        QVERIFY(ui::find<RichView>(search, "RichViewEdit1")->document()->isEmpty());
        const QModelIndex second = ui::find<ShadedGrid>(search, "DBGrid1")->model()->index(1, 0);
        const QPoint at = ui::find<ShadedGrid>(search, "DBGrid1")->visualRect(second).center();
        // A real double click: a click, then the double-click event.
        QTest::mouseClick(ui::find<ShadedGrid>(search, "DBGrid1")->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(ui::find<ShadedGrid>(search, "DBGrid1")->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(ui::find<QTabWidget>(search, "RzPageControl1")->currentWidget(),
                 ui::find<QWidget>(search, "SearchViewTab"));
        QCOMPARE(paragraphs(ui::find<RichView>(search, "RichViewEdit1")), h2);
        // The full view has to use the same style sheet as the question view of the main window.
        QCOMPARE(ui::find<RichView>(search, "RichViewEdit1")->styleSheetObject(),
                 ui::find<RichView>(main, "RichView1")->styleSheetObject());

        ui::click(search, "LastButton");
        QCOMPARE(paragraphs(ui::find<RichView>(search, "RichViewEdit1")), h3);
        // Already on the last hit: Next stays there and does not wrap round to the first.
        ui::click(search, "NextButton");
        QCOMPARE(paragraphs(ui::find<RichView>(search, "RichViewEdit1")), h3);
        // Record numbers count from 1, so the last of three hits is 3.
        QCOMPARE(dm.searchHits().recNo(), 3);
        ui::click(search, "FirstButton");
        QCOMPARE(paragraphs(ui::find<RichView>(search, "RichViewEdit1")), h1);
        // The same at the other end: Prior on the first hit stays.
        ui::click(search, "PriorButton");
        QCOMPARE(paragraphs(ui::find<RichView>(search, "RichViewEdit1")), h1);
        ui::click(search, "NextButton");
        QCOMPARE(paragraphs(ui::find<RichView>(search, "RichViewEdit1")), h2);
        // The buttons move the shared record, and the list follows it. Grid rows count from 0, so
        // the second hit is row 1.
        QCOMPARE(ui::find<ShadedGrid>(search, "DBGrid1")->currentIndex().row(), 1);

        // A row chosen in the list is the one the full view shows next.
        ui::find<QTabWidget>(search, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(search, "SearchListTab"));
        // Moves the record while the full view is hidden, so the view has to catch up when its tab
        // is shown again.
        ui::find<ShadedGrid>(search, "DBGrid1")
            ->setCurrentIndex(ui::find<ShadedGrid>(search, "DBGrid1")->model()->index(2, 0));
        ui::find<QTabWidget>(search, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(search, "SearchViewTab"));
        QCOMPARE(paragraphs(ui::find<RichView>(search, "RichViewEdit1")), h3);
        // The one message is the count of the search; moving between hits must add none.
        QVERIFY(fake.messages.size() == 1 && fake.errors.isEmpty());
        search->hide();
    }

    void beforeTheFirstSearchNothingHappens()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        QCOMPARE(ui::find<QTabWidget>(search, "RzPageControl1")->currentWidget(),
                 ui::find<QWidget>(search, "SearchListTab"));
        // Showing the full view before a search must leave it empty and bring no message. After a
        // search without hits the same step does bring one.
        ui::find<QTabWidget>(search, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(search, "SearchViewTab"));
        for (const char *name : {"FirstButton", "PriorButton", "NextButton", "LastButton"})
            ui::click(search, name);
        // Return on a grid without rows has no hit to open.
        QTest::keyClick(ui::find<ShadedGrid>(search, "DBGrid1"), Qt::Key_Return);
        QVERIFY(ui::find<RichView>(search, "RichViewEdit1")->document()->isEmpty());
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(fake.errors.isEmpty());
        // Until a search has been made the label is the bare word, without a number.
        QCOMPARE(ui::find<QLabel>(search, "CountLabel")->text(), QStringLiteral("تعداد"));
    }

    void noHitsComposeAnEmptyHit()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        runSearch(search, QStringLiteral("ناموجود"));
        // U+06F0 is the Persian digit zero.
        QVERIFY(ui::find<QLabel>(search, "CountLabel")->text().endsWith(QChar(0x06F0)));
        QCOMPARE(ui::find<ShadedGrid>(search, "DBGrid1")->model()->rowCount(), 0);
        // Drops the count message of the search, so what follows comes from the full view alone.
        fake.messages.clear();
        ui::find<QTabWidget>(search, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(search, "SearchViewTab"));
        // With no current hit there is no branch to name, and opening the full view says so once.
        QCOMPARE(fake.messages, QStringList{QStringLiteral("شاخه موضوعی موجود نمی باشد")});
        // The headings and dividing lines are still laid out, with blank path, question and
        // answer.
        QCOMPARE(paragraphs(ui::find<RichView>(search, "RichViewEdit1")), document(QString(), QString(), QString()));
        ui::click(search, "NextButton");
        // Next composes the empty hit again, so the branch message comes a second time.
        QCOMPARE(fake.messages.size(), 2);
        QVERIFY(fake.errors.isEmpty());
    }

    void scopeComesFromThePicker()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        // The search window opens a picker of its own for its scope.
        TMoveForm *picker = &search->picker();
        const QString branchCaption = QStringLiteral("انتخاب شاخه");

        // Read while the picker is open and checked afterwards. It starts empty, so a callback
        // that did not run cannot match.
        std::optional<TMoveForm::Purpose> purpose;
        // Prepared before the click, because the click returns only once the picker has been
        // closed.
        auto choose = onNextModal([&](QWidget *m) {
            purpose = picker->purpose();
            ui::find<DataTree>(m, "dxDBTreeView2")->selectKey(kb.ids["C1"]);
            ui::click(m, "OkButton");
        });
        ui::click(search, "RzRadioButton2");
        QVERIFY2(choose.ran(), choose.why());
        QCOMPARE(choose.windowName(), picker->objectName());
        QCOMPARE(purpose, std::optional(TMoveForm::Purpose::SearchScope));
        QVERIFY(ui::find<QRadioButton>(search, "RzRadioButton2")->isChecked());
        // The radio button takes the chosen branch's name as its caption.
        QCOMPARE(ui::find<QRadioButton>(search, "RzRadioButton2")->text(), QStringLiteral("نماز"));
        QCOMPARE(search->scopeBranch(), std::optional<qint64>(kb.ids["C1"]));

        // Searches questions and answers within C1. The word also occurs in h3 and h4, but their
        // branches R2 and C2 lie outside the scope.
        runSearch(search, QStringLiteral("نماز"), 2);
        QCOMPARE(listed(search),
                 QStringList({QStringLiteral("حکم نماز مسافر"), QStringLiteral("نماز جمعه واجب است؟")}));
        // The scope holds the chosen branch and those below it: C1 first, then its child G, with a
        // comma between.
        QCOMPARE(search->Par, QStringLiteral("%1,%2").arg(kb.ids["C1"]).arg(kb.ids["G"]));

        // Showing a hit moves nothing the scope depends on.
        ui::find<QTabWidget>(search, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(search, "SearchViewTab"));
        // Two questions hold this word, h1 in C1 and h4 in C2, so a single hit proves that the
        // scope still applies.
        runSearch(search, QStringLiteral("مسافر"), 2);
        QCOMPARE(listed(search), QStringList{QStringLiteral("حکم نماز مسافر")});
        QCOMPARE(search->Par, QStringLiteral("%1,%2").arg(kb.ids["C1"]).arg(kb.ids["G"]));
        QCOMPARE(ui::find<DataTree>(picker, "dxDBTreeView2")->selectedKey(), kb.ids["C1"]);

        // A click on the selected radio opens nothing: the picker would open inside the click,
        // so when the click returns it is settled.
        {
            // Kept in a block of its own: the watch rejects the picker whenever it is shown, so it
            // must be gone before the picker is opened on purpose further down.
            ShowWatch opened(picker);
            ui::click(search, "RzRadioButton2");
            QVERIFY(!opened.shown);
        }

        // Back to all subjects: the caption loses the branch's name, and the search below finds h4
        // again besides h1.
        ui::click(search, "RzRadioButton1");
        QCOMPARE(ui::find<QRadioButton>(search, "RzRadioButton2")->text(), branchCaption);
        runSearch(search, QStringLiteral("مسافر"), 2);
        QCOMPARE(listed(search).size(), 2);

        // Cancelled: the caption stays, the branch left selected is the scope.
        auto cancel = onNextModal([&](QWidget *m) {
            ui::find<DataTree>(m, "dxDBTreeView2")->selectKey(kb.ids["R2"]);
            ui::click(m, "CancelButton");
        });
        ui::click(search, "RzRadioButton2");
        QVERIFY2(cancel.ran(), cancel.why());
        QCOMPARE(ui::find<QRadioButton>(search, "RzRadioButton2")->text(), branchCaption);
        runSearch(search, QStringLiteral("نماز"), 0);
        // R2 was selected before Cancel, and h3 is its only question.
        QCOMPARE(listed(search), QStringList{QStringLiteral("نماز و اعتقاد")});
        // R2 has no branches below it, so the scope is one id without a comma.
        QCOMPARE(search->Par, QString::number(kb.ids["R2"]));
        QVERIFY(fake.errors.isEmpty());
    }

    void stateIsKeptBetweenOpenings()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        TfMain *main = &w.main();
        TDM &dm = w.dm();
        QStringList shown;
        bool ended = false;
        auto first = onNextModal([&](QWidget *m) {
            // Runs inside the modal window's callback. The outcome is kept in a variable and
            // checked later, because a failed QVERIFY in here would leave the callback and not the
            // test.
            startSearch(search, QStringLiteral("نماز"), 2);
            ended = awaitHits(search);
            auto *grid = ui::find<ShadedGrid>(m, "DBGrid1");
            // Row 3 is the fourth hit, h4. A hit other than the first shows whether the position
            // is kept too.
            grid->setCurrentIndex(grid->model()->index(3, 0));
            ui::find<QTabWidget>(m, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(m, "SearchViewTab"));
            shown = paragraphs(ui::find<RichView>(m, "RichViewEdit1"));
            m->close();
        });
        // Opens the window as a user does. The call returns after the callback has closed it, so
        // its results can be checked next.
        ui::click(main, "AdvGlowButton2");
        QVERIFY2(first.ran(), first.why());
        QCOMPARE(first.windowName(), search->objectName());
        QVERIFY(ended);
        QVERIFY(!search->isVisible());

        // What the second opening shows, read while it is open.
        struct
        {
            QString text;
            int column = -1;
            QString count;
            QWidget *page = nullptr;
            int listed = -1;
            int recNo = -1;
            QStringList paragraphs;
        } again;
        auto second = onNextModal([&](QWidget *m) {
            again.text = ui::find<QLineEdit>(m, "SearchEdit")->text();
            again.column = ui::find<QComboBox>(m, "ComboBox1")->currentIndex();
            again.count = ui::find<QLabel>(m, "CountLabel")->text();
            again.page = ui::find<QTabWidget>(m, "RzPageControl1")->currentWidget();
            again.listed = int(listed(search).size());
            again.recNo = dm.searchHits().recNo();
            again.paragraphs = paragraphs(ui::find<RichView>(m, "RichViewEdit1"));
            m->close();
        });
        ui::click(main, "AdvGlowButton2");
        QVERIFY2(second.ran(), second.why());
        QCOMPARE(second.windowName(), search->objectName());
        QCOMPARE(again.text, QStringLiteral("نماز"));
        QCOMPARE(again.column, 2);
        QCOMPARE(again.count, count(4));
        QCOMPARE(again.page, ui::find<QWidget>(search, "SearchViewTab"));
        QCOMPARE(again.listed, 4);
        // Record 4 is grid row 3 as chosen in the first opening: closing the window did not move
        // the record.
        QCOMPARE(again.recNo, 4);
        QCOMPARE(again.paragraphs, shown);
        // Ties the remembered view to real content; two empty views would also have been equal to
        // each other.
        QCOMPARE(shown,
                 document(QStringLiteral("احکام/روزه"), QStringLiteral("روزه مسافر"), QStringLiteral("نماز ندارد")));
    }

    // Tolerant by default; the check box gives the exact search and is remembered.
    void foldingCheckBoxChoosesTolerantOrExact()
    {
        // The check box is stored in the settings, so they are sent to an empty folder before the
        // first window is built. The test then starts from the default whatever was saved before.
        QTemporaryDir config;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch(QStringLiteral("احکام"));
        // Written with Persian yeh, a vowel mark in the second word and a zero-width non-joiner in
        // the answer. These are the differences the tolerant search has to overlook.
        fx.addQuestion(b, QStringLiteral("جایگاهی نَماز"), QStringLiteral("می‌شود"));
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        auto *check = search->findChild<QCheckBox *>(QStringLiteral("FoldLettersCheck"));
        QVERIFY(check);
        QCOMPARE(check->text(), QStringLiteral("یکسان‌سازی حروف و اعراب"));
        QVERIFY(check->isChecked());
        // Typed with Arabic yeh, U+064A, and without the vowel mark. Both words have to be matched
        // for the one hit.
        runSearch(search, QStringLiteral("جايگاهي+نماز"));
        QCOMPARE(listed(search).size(), 1);
        // Typed without the non-joiner that the stored answer has.
        runSearch(search, QStringLiteral("میشود"), 1);
        QCOMPARE(listed(search).size(), 1);
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!check->isChecked());
        // The word that was found before, again with Arabic yeh: now the letters have to be equal,
        // so there is no hit.
        runSearch(search, QStringLiteral("جايگاهي"));
        QCOMPARE(listed(search).size(), 0);
        // Typed exactly as stored, vowel mark included, so the exact search finds it.
        runSearch(search, QStringLiteral("نَماز"));
        QCOMPARE(listed(search).size(), 1);
        // The next run of the program opens with the box as the user left it.
        TfSearch again(w.context());
        QVERIFY(!ui::find<QCheckBox>(&again, "FoldLettersCheck")->isChecked());
        // Turned back on and read by a third window, which shows that both states are saved and
        // not just the change away from the default.
        QTest::mouseClick(check, Qt::LeftButton);
        TfSearch third(w.context());
        QVERIFY(ui::find<QCheckBox>(&third, "FoldLettersCheck")->isChecked());
    }

    // Opening a hit marks every match, brings the first into view, F3 / Shift+F3 walk them.
    void hitShowsWhereItFound()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch(QStringLiteral("احکام"));
        QStringList lines;
        // 120 lines without the word push the matches far below the first page, so the view has to
        // scroll to show them.
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral("سطر %1 بدون واژه").arg(i);
        // Holds the word twice, once with a vowel mark and once without. The tolerant search has
        // to mark both.
        lines << QStringLiteral("اینجا نَماز آمده و باز نماز");
        // The question does not hold the word, so both matches must come from the answer.
        fx.addQuestion(b, QStringLiteral("پرسش بی‌ربط"), lines.join('\n'));
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        // A set size makes sure that the long answer does not fit the view and has to be scrolled.
        search->resize(642, 457);
        search->show();
        QVERIFY(QTest::qWaitForWindowExposed(search));
        runSearch(search, QStringLiteral("نماز"), 1);
        auto *grid = ui::find<ShadedGrid>(search, "DBGrid1");
        const QPoint row = grid->visualRect(grid->model()->index(0, 0)).center();
        QTest::mouseClick(ui::find<ShadedGrid>(search, "DBGrid1")->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(ui::find<ShadedGrid>(search, "DBGrid1")->viewport(), Qt::LeftButton, {}, row);
        QCOMPARE(ui::find<QTabWidget>(search, "RzPageControl1")->currentWidget(),
                 ui::find<QWidget>(search, "SearchViewTab"));
        QCOMPARE(search->matches().size(), 2);
        // The match covers the text as it stands in the document, with its vowel mark, not the
        // word as it was typed.
        QCOMPARE(search->matches()[0].selectedText(), QStringLiteral("نَماز"));
        QCOMPARE(search->matches()[1].selectedText(), QStringLiteral("نماز"));
        QCOMPARE(ui::find<RichView>(search, "RichViewEdit1")->extraSelections().size(), 2);
        // Matches count from 0, and opening a hit makes the first one current.
        QCOMPARE(search->currentMatch(), 0);
        // Scrolled to the match at the end of the long answer.
        QVERIFY(ui::find<RichView>(search, "RichViewEdit1")->verticalScrollBar()->value() > 0);
        // cursorRect is measured from the viewport's top, so a value between 0 and its height
        // means the match is visible.
        const QRect first = ui::find<RichView>(search, "RichViewEdit1")->cursorRect(search->matches()[0]);
        QVERIFY(first.top() >= 0
                && first.bottom() <= ui::find<RichView>(search, "RichViewEdit1")->viewport()->height());
        // With two matches F3 goes from 0 to 1 and then round to 0, and Shift+F3 from 0 goes round
        // the other way to 1.
        QTest::keyClick(search, Qt::Key_F3);
        QCOMPARE(search->currentMatch(), 1);
        QTest::keyClick(search, Qt::Key_F3);
        QCOMPARE(search->currentMatch(), 0);
        QTest::keyClick(search, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(search->currentMatch(), 1);
        // The marks stay until another question is shown; the document itself is unchanged.
        QCOMPARE(ui::find<RichView>(search, "RichViewEdit1")->document()->toPlainText().count(QStringLiteral("نماز")),
                 1);
        // There is only one hit, so Next stays on it. The matches must be two again, not added to
        // the earlier ones.
        ui::click(search, "NextButton");
        QCOMPARE(search->matches().size(), 2);
        // Searches the questions this time, for a word that occurs once in what is shown.
        runSearch(search, QStringLiteral("بی‌ربط"), 0);
        ui::find<QTabWidget>(search, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(search, "SearchViewTab"));
        // Another search'search hit: its own terms are marked, the old ones are gone.
        QCOMPARE(search->matches().size(), 1);
        QCOMPARE(search->matches()[0].selectedText(), QStringLiteral("بی‌ربط"));
        QCOMPARE(ui::find<RichView>(search, "RichViewEdit1")->extraSelections().size(), 1);
        search->hide();
    }

    // Cancelling empties the list and says so; a new search while one runs drops the first.
    // The search is taken up by its own thread only once the window's events run, so it is
    // still running when the next click comes; and a later search's result can only come after
    // whatever the earlier one would still have sent.
    void cancelEmptiesTheListAndSaysSo()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        runSearch(search, QStringLiteral("نماز"));
        // There must be hits to begin with, so the empty list after cancelling means that they
        // were removed.
        QCOMPARE(listed(search).size(), 3);
        ui::find<QTabWidget>(search, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(search, "SearchViewTab"));
        // Would find h5 alone, so its count of 1 can be told apart from those of the other
        // searches here.
        ui::find<QLineEdit>(search, "SearchEdit")->setText(QStringLiteral("وضو"));
        ui::click(search, "SearchButton");
        QVERIFY(search->isSearching());
        // The busy cursor is set for the whole application and has to be taken back when the
        // search is cancelled.
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        ui::click(search, "CancelButton");
        QVERIFY(!search->isSearching());
        QVERIFY(!QApplication::overrideCursor());
        // The three earlier hits do not come back: after cancelling the list is empty.
        QCOMPARE(listed(search), QStringList());
        QCOMPARE(ui::find<QLabel>(search, "CountLabel")->text(), QStringLiteral("جستجو لغو شد"));
        // The full view was in front when the search began; cancelling brings the list forward and
        // clears the view.
        QCOMPARE(ui::find<QTabWidget>(search, "RzPageControl1")->currentWidget(),
                 ui::find<QWidget>(search, "SearchListTab"));
        QVERIFY(ui::find<RichView>(search, "RichViewEdit1")->toPlainText().isEmpty());
        // The button is offered while a search runs and hidden again afterwards.
        QVERIFY(ui::find<QPushButton>(search, "CancelButton")->isHidden());

        // A new search while one runs: only the new one answers, and nothing of the cancelled one
        // came meanwhile.
        ui::click(search, "SearchButton");
        // The search just started is still the one for h5. This one replaces it before it can
        // answer.
        ui::find<QLineEdit>(search, "SearchEdit")->setText(QStringLiteral("مسافر"));
        ui::click(search, "SearchButton");
        settle(search);
        // Three from the first search and two from the last. A 1 in between would be the answer of
        // a dropped search.
        QCOMPARE(fake.messages, QStringList({count(3), count(2)}));
        QCOMPARE(listed(search), QStringList({QStringLiteral("حکم نماز مسافر"), QStringLiteral("روزه مسافر")}));
        // Typing while a search runs cancels it.
        ui::click(search, "SearchButton");
        // A typed key is enough to cancel, and the label says so just as it does for the button.
        QTest::keyClicks(ui::find<QLineEdit>(search, "SearchEdit"), "x");
        QVERIFY(!search->isSearching());
        QCOMPARE(ui::find<QLabel>(search, "CountLabel")->text(), QStringLiteral("جستجو لغو شد"));
        QVERIFY(fake.errors.isEmpty());
    }

    // Closing the window stops its search: no count box turns up over the main window later.
    void closingCancels()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        search->show();
        QVERIFY(QTest::qWaitForWindowExposed(search));
        // Does not wait: the window has to be closed while the search is still running.
        startSearch(search, QStringLiteral("نماز"));
        QVERIFY(search->isSearching());
        // Escape closes the window, and the search has to end with it.
        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(!search->isVisible());
        QVERIFY(!search->isSearching());
        // Another search to its end: the first one's answer would have come before it.
        search->show();
        runSearch(search, QStringLiteral("وضو"));
        // Only the count of the second search. A 3 would be the late answer of the search that was
        // closed.
        QCOMPARE(fake.messages, QStringList{count(1)});
        search->hide();
    }

    // The count label says the new count while the count box is open over it.
    void countLabelIsNewUnderTheBox()
    {
        // Notes what the label says at the moment a message is shown, then records the message as
        // the fake platform usually does.
        struct Watching : FakePlatform
        {
            QLabel *label = nullptr;
            QStringList seen;
            void showMessage(QWidget *w, const QString &text) override
            {
                // The label is set only once the window exists, so a message before that is noted
                // as an empty text.
                seen << (label ? label->text() : QString());
                FakePlatform::showMessage(w, text);
            }
        } fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        fake.label = ui::find<QLabel>(search, "CountLabel");
        runSearch(search, QStringLiteral("نماز"));
        runSearch(search, QStringLiteral("وضو"));
        // A label updated after the box closed would lag by one search: the second entry would
        // then still be the count of 3.
        QCOMPARE(fake.seen, QStringList({count(3), count(1)}));
    }

    // A text the engine refuses gets a Persian message; the previous hits stay.
    void refusedTextGetsAClearMessage()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        runSearch(search, QStringLiteral("نماز"));
        QStringList terms;
        // 1100 terms joined with plus make a condition too large for the engine, though each term
        // is a single letter.
        for (int i = 0; i < 1100; ++i)
            terms << QStringLiteral("ن");
        runSearch(search, terms.join('+'));
        // The refusal arrives as an error, not as a message with a count of zero.
        QCOMPARE(fake.errors.size(), 1);
        // The text has to contain the word for "complicated", so the user learns what was wrong
        // with the search.
        QVERIFY2(fake.errors.first().contains(QStringLiteral("پیچیده")), qPrintable(fake.errors.first()));
        QCOMPARE(listed(search).size(), 3);
    }

    void rowsAreShaded()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        TDM &dm = w.dm();
        // Four hits, so both kinds of row can be seen beside the selected one.
        runSearch(search, QStringLiteral("نماز"), 2);
        // Rows count from 0 here, so this selects the second hit.
        dm.searchHits().moveTo(1);
        const QColor odd(0xEE, 0xEB, 0xDD);
        const QColor selected(0xD5, 0xCD, 0xAA);
        // The first and third rows have the shade, the selected row has its own colour, and the
        // fourth gives an invalid colour, meaning that it has none of its own.
        QCOMPARE(ui::find<ShadedGrid>(search, "DBGrid1")->cellBackground(0), odd);
        QCOMPARE(ui::find<ShadedGrid>(search, "DBGrid1")->cellBackground(1), selected);
        QCOMPARE(ui::find<ShadedGrid>(search, "DBGrid1")->cellBackground(2), odd);
        QVERIFY(!ui::find<ShadedGrid>(search, "DBGrid1")->cellBackground(3).isValid());
        // Moves on to a shaded row: the selection colour takes the place of the shade, and row 1
        // goes back to having no colour.
        dm.searchHits().moveTo(2);
        QCOMPARE(ui::find<ShadedGrid>(search, "DBGrid1")->cellBackground(2), selected);
        QVERIFY(!ui::find<ShadedGrid>(search, "DBGrid1")->cellBackground(1).isValid());
    }

    void windowLooksRight()
    {
        FakePlatform fake;
        Fixture fx;
        AppSession w(fx);
        TfSearch *search = &w.main().searchWindow();
        QCOMPARE(search->objectName(), QStringLiteral("fSearch"));
        QCOMPARE(search->windowTitle(), QStringLiteral("جستجو"));
        QCOMPARE(search->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(ui::find<QGroupBox>(search, "RzGroupBox1")->title(), QStringLiteral("دامنه جستجو"));
        QCOMPARE(ui::find<QGroupBox>(search, "RzGroupBox2")->title(), QStringLiteral("محل جستجو"));
        QCOMPARE(ui::find<QRadioButton>(search, "RzRadioButton1")->text(), QStringLiteral("همه موضوعات"));
        QVERIFY(ui::find<QRadioButton>(search, "RzRadioButton1")->isChecked());
        QCOMPARE(ui::find<QRadioButton>(search, "RzRadioButton2")->text(), QStringLiteral("انتخاب شاخه"));
        // The other tests choose by position, so the number and order of the entries matter.
        QCOMPARE(ui::find<QComboBox>(search, "ComboBox1")->count(), 4);
        QCOMPARE(ui::find<QComboBox>(search, "ComboBox1")->itemText(2), QStringLiteral("پرسش و پاسخ"));
        QCOMPARE(ui::find<QComboBox>(search, "ComboBox1")->currentIndex(), 0);
        QCOMPARE(ui::find<QAbstractButton>(search, "SearchButton")->text(), QStringLiteral("جستجو"));
        QCOMPARE(ui::find<QTabWidget>(search, "RzPageControl1")->tabText(0), QStringLiteral("لیست نتایج"));
        QCOMPARE(ui::find<QTabWidget>(search, "RzPageControl1")->tabText(1), QStringLiteral("نمایش کامل"));
        QCOMPARE(ui::find<QTabWidget>(search, "RzPageControl1")->tabPosition(), QTabWidget::South);
        QCOMPARE(ui::find<ShadedGrid>(search, "DBGrid1")->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("پرسش"));
        QCOMPARE(ui::find<QToolButton>(search, "FirstButton")->toolTip(), QStringLiteral("اولین پرسش"));
        QCOMPARE(ui::find<QToolButton>(search, "LastButton")->toolTip(), QStringLiteral("آخرین پرسش"));
        QCOMPARE(ui::find<QAction>(search, "N5")->text(), QStringLiteral("کپی"));
        QCOMPARE(ui::find<QAction>(search, "rtf1")->text(), QStringLiteral("ذخیره در پرونده"));
        for (const char *item : {"N5", "rtf1", "N6"})
            QVERIFY(ui::find<QAction>(search, item)->isVisible());
        // Enter in the box must not reach a default button as well.
        for (QPushButton *b : search->findChildren<QPushButton *>())
            QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->objectName()));

        // The copy entry works on the full view.
        ui::find<RichView>(search, "RichViewEdit1")->setPlainText(QStringLiteral("متن"));
        ui::find<RichView>(search, "RichViewEdit1")->selectAll();
        // The menu entry copies the selection of the full view, and the text lands in the fake
        // platform's clipboard list.
        ui::click(search, "N5");
        QCOMPARE(fake.clipboard, QStringList{QStringLiteral("متن")});

        // Sent straight to the controls, so the test does not depend on the window being shown or
        // active.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(ui::find<QLineEdit>(search, "SearchEdit"), &in);
        QCOMPARE(fake.keyboardSwitches, 1);
        QApplication::sendEvent(ui::find<QComboBox>(search, "ComboBox1"), &in);
        // Still 1: the text box switches the keyboard when it gets the focus, and the combo box
        // does not.
        QCOMPARE(fake.keyboardSwitches, 1);
    }
};

QAKB_TEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
