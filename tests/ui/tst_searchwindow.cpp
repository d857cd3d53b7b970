#include "editing/MoveUnit.h"
#include "support/appsession.h"
#include "widgets/datasetmodel.h"
#include "widgets/datatree.h"
#include "support/fakeplatform.h"
#include "support/fixture.h"
#include "support/modalhelper.h"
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
// احکام / نماز / نماز جمعه, احکام / روزه, اعتقادات; five questions, three of which hold "نماز"
// in the question and one more in the answer.
struct Kb
{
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
    QHash<QString, qint64> ids;
};

QString count(int n)
{
    return QStringLiteral("تعداد موارد يافت شده   ") + persianNumber(n);
}

QStringList listed(TfSearch *s)
{
    QStringList out;
    QAbstractItemModel *m = s->DBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

QStringList paragraphs(RichView *view)
{
    QStringList out;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        out << (QuestionDocument::isRule(b) ? QStringLiteral("<rule>") : b.text());
    return out;
}

QStringList document(const QString &path, const QString &q, const QString &a)
{
    QStringList out{QStringLiteral("موضوع: ") + path, "<rule>", QStringLiteral("پرسش:")};
    out << q.split('\n') << "<rule>" << QStringLiteral("پاسخ:") << a.split('\n');
    return out;
}

// The search runs off the window's thread: wait for its hits.
void settle(TfSearch *s)
{
    QTRY_VERIFY_WITH_TIMEOUT(!s->isSearching(), 20000);
    QCoreApplication::processEvents();
}

void runSearch(TfSearch *s, const QString &text, int column = 0)
{
    s->SearchEdit->setText(text);
    s->ComboBox1->setCurrentIndex(column);
    s->SearchButton->click();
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
        QTest::newRow("both") << 2 << QStringLiteral("نماز") << (QStringList(three) << QStringLiteral("روزه مسافر"));
        QTest::newRow("and") << 0 << QStringLiteral("نماز+مسافر") << QStringList{QStringLiteral("حکم نماز مسافر")};
        QTest::newRow("except") << 0 << QStringLiteral("نماز-مسافر")
                                << QStringList{QStringLiteral("نماز جمعه واجب است؟"), QStringLiteral("نماز و اعتقاد")};
        QTest::newRow("or") << 0 << QStringLiteral("وضو\u00D7روزه")
                            << QStringList{QStringLiteral("روزه مسافر"), QStringLiteral("وضو")};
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
        TfSearch *fSearch = &w.main().searchWindow();
        TfSearch *s = fSearch;
        s->RzPageControl1->setCurrentWidget(s->SearchViewTab);
        runSearch(s, text, column);
        QCOMPARE(fake.messages, QStringList{count(hits.size())});
        QCOMPARE(s->CountLabel->text(), count(hits.size()));
        QCOMPARE(listed(s), hits);
        QCOMPARE(s->RzPageControl1->currentWidget(), s->SearchListTab);
        QVERIFY(fake.errors.isEmpty());
    }

    void enterSearchesOnceAndEmptyTextDoesNothing()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfSearch *s = fSearch;
        s->SearchEdit->setText(QStringLiteral("نماز"));
        QTest::keyClick(s->SearchEdit, Qt::Key_Return);
        settle(s);
        QCOMPARE(fake.messages, QStringList{count(3)});
        s->ComboBox1->setCurrentIndex(2);
        QTest::keyClick(s->ComboBox1, Qt::Key_Enter);
        settle(s);
        QCOMPARE(fake.messages, QStringList({count(3), count(4)}));
        QCOMPARE(s->ComboBox1->currentIndex(), 2);
        // Other keys are typing.
        QTest::keyClicks(s->SearchEdit, "x");
        QCOMPARE(fake.messages.size(), 2);

        // An empty box: no message, and the hits and the count stay.
        s->SearchEdit->clear();
        QTest::keyClick(s->SearchEdit, Qt::Key_Return);
        s->SearchButton->click();
        QCOMPARE(fake.messages.size(), 2);
        QCOMPARE(s->CountLabel->text(), count(4));
        QCOMPARE(listed(s).size(), 4);
        // A lone space is a search.
        s->SearchEdit->setText(" ");
        s->SearchButton->click();
        settle(s);
        QCOMPARE(fake.messages.last(), count(5));
    }

    void operatorButtons_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after");
        QTest::newRow("and") << "a" << "AndButton" << "a+";
        QTest::newRow("or") << "a" << "OrButton" << QStringLiteral("a\u00D7");
        QTest::newRow("except") << "a " << "ExceptButton" << "a -";
        QTest::newRow("empty box and") << "" << "AndButton" << "";
        QTest::newRow("empty box or") << "" << "OrButton" << "";
        QTest::newRow("empty box except") << "" << "ExceptButton" << "";
    }
    void operatorButtons()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(QString, after);
        FakePlatform fake;
        Fixture fx;
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        fSearch->SearchEdit->setText(before);
        auto *b = fSearch->findChild<QPushButton *>(button);
        QVERIFY(b);
        b->click();
        QCOMPARE(fSearch->SearchEdit->text(), after);
        QVERIFY(fake.messages.isEmpty());
    }

    void fullViewAndNavigation()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfMain *fMain = &w.main();
        TDM *DM = &w.dm();
        TfSearch *s = fSearch;
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        runSearch(s, QStringLiteral("نماز"));
        const QStringList h1 = document(QStringLiteral("احکام/نماز"), QStringLiteral("حکم نماز مسافر"), QStringLiteral("شکسته است"));
        const QStringList h2 = document(QStringLiteral("احکام/نماز/نماز جمعه"), QStringLiteral("نماز جمعه واجب است؟"),
                                        QStringLiteral("تخییری"));
        const QStringList h3 = document(QStringLiteral("اعتقادات"), QStringLiteral("نماز و اعتقاد"), QStringLiteral("سطر یک\nسطر دو"));

        // The full view shows a hit only once its tab is shown.
        QVERIFY(s->RichViewEdit1->document()->isEmpty());
        const QModelIndex second = s->DBGrid1->model()->index(1, 0);
        const QPoint at = s->DBGrid1->visualRect(second).center();
        // A real double click: a click, then the double-click event.
        QTest::mouseClick(s->DBGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(s->DBGrid1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(s->RzPageControl1->currentWidget(), s->SearchViewTab);
        QCOMPARE(paragraphs(s->RichViewEdit1), h2);
        QCOMPARE(s->RichViewEdit1->styleSheetObject(), fMain->RVStyle1);

        s->LastButton->click();
        QCOMPARE(paragraphs(s->RichViewEdit1), h3);
        s->NextButton->click();
        QCOMPARE(paragraphs(s->RichViewEdit1), h3);
        QCOMPARE(DM->QrySearch->recNo(), 3);
        s->FirstButton->click();
        QCOMPARE(paragraphs(s->RichViewEdit1), h1);
        s->PriorButton->click();
        QCOMPARE(paragraphs(s->RichViewEdit1), h1);
        s->NextButton->click();
        QCOMPARE(paragraphs(s->RichViewEdit1), h2);
        QCOMPARE(s->DBGrid1->currentIndex().row(), 1);

        // A row chosen in the list is the one the full view shows next.
        s->RzPageControl1->setCurrentWidget(s->SearchListTab);
        s->DBGrid1->setCurrentIndex(s->DBGrid1->model()->index(2, 0));
        s->RzPageControl1->setCurrentWidget(s->SearchViewTab);
        QCOMPARE(paragraphs(s->RichViewEdit1), h3);
        QVERIFY(fake.messages.size() == 1 && fake.errors.isEmpty());
        s->hide();
    }

    void beforeTheFirstSearchNothingHappens()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfSearch *s = fSearch;
        QCOMPARE(s->RzPageControl1->currentWidget(), s->SearchListTab);
        s->RzPageControl1->setCurrentWidget(s->SearchViewTab);
        for (QToolButton *b : {s->FirstButton, s->PriorButton, s->NextButton, s->LastButton})
            b->click();
        QTest::keyClick(s->DBGrid1, Qt::Key_Return);
        QVERIFY(s->RichViewEdit1->document()->isEmpty());
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(fake.errors.isEmpty());
        QCOMPARE(s->CountLabel->text(), QStringLiteral("تعداد"));
    }

    void noHitsComposeAnEmptyHit()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfSearch *s = fSearch;
        runSearch(s, QStringLiteral("ناموجود"));
        QVERIFY(s->CountLabel->text().endsWith(QChar(0x06F0)));
        QCOMPARE(s->DBGrid1->model()->rowCount(), 0);
        fake.messages.clear();
        s->RzPageControl1->setCurrentWidget(s->SearchViewTab);
        QCOMPARE(fake.messages, QStringList{QStringLiteral("شاخه موضوعی موجود نمی باشد")});
        QCOMPARE(paragraphs(s->RichViewEdit1), document(QString(), QString(), QString()));
        s->NextButton->click();
        QCOMPARE(fake.messages.size(), 2);
        QVERIFY(fake.errors.isEmpty());
    }

    void scopeComesFromThePicker()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        // The search window opens a picker of its own for its scope.
        TMoveForm *MoveForm = &fSearch->picker();
        TDM *DM = &w.dm();
        TfSearch *s = fSearch;
        const QString branchCaption = QStringLiteral("انتخاب شاخه");

        auto fired = whenModalShows([&](QWidget *m) {
            QCOMPARE(m, MoveForm);
            QCOMPARE(MoveForm->ActType, QStringLiteral("Search"));
            MoveForm->dxDBTreeView2->selectKey(kb.ids["C1"]);
            MoveForm->OkButton->click();
        });
        s->RzRadioButton2->click();
        QVERIFY(*fired);
        QVERIFY(s->RzRadioButton2->isChecked());
        QCOMPARE(s->RzRadioButton2->text(), QStringLiteral("نماز"));
        QCOMPARE(s->scopeBranch(), std::optional<qint64>(kb.ids["C1"]));

        runSearch(s, QStringLiteral("نماز"), 2);
        QCOMPARE(listed(s), QStringList({QStringLiteral("حکم نماز مسافر"), QStringLiteral("نماز جمعه واجب است؟")}));
        QCOMPARE(s->Par, QStringLiteral("%1,%2").arg(kb.ids["C1"]).arg(kb.ids["G"]));

        // Showing a hit moves the picker's table to the top of its path; the scope stays.
        s->RzPageControl1->setCurrentWidget(s->SearchViewTab);
        QCOMPARE(DM->SubHTable->fieldByName("Title").asString(), QStringLiteral("احکام"));
        runSearch(s, QStringLiteral("مسافر"), 2);
        QCOMPARE(listed(s), QStringList{QStringLiteral("حکم نماز مسافر")});
        QCOMPARE(s->Par, QStringLiteral("%1,%2").arg(kb.ids["C1"]).arg(kb.ids["G"]));
        QCOMPARE(MoveForm->dxDBTreeView2->selectedKey(), kb.ids["C1"]);

        // A click on the selected radio opens nothing.
        auto again = whenModalShows([](QWidget *m) { m->close(); }, 300);
        s->RzRadioButton2->click();
        // The helper counts its 10 ms ticks, not time: on a busy machine they come late, and a
        // helper still waiting would take the next picker for its own.
        QTest::qWait(2000);
        QVERIFY(!*again);

        s->RzRadioButton1->click();
        QCOMPARE(s->RzRadioButton2->text(), branchCaption);
        runSearch(s, QStringLiteral("مسافر"), 2);
        QCOMPARE(listed(s).size(), 2);

        // Cancelled: the caption stays, the branch left selected is the scope.
        fired = whenModalShows([&](QWidget *) {
            MoveForm->dxDBTreeView2->selectKey(kb.ids["R2"]);
            MoveForm->CancelButton->click();
        });
        s->RzRadioButton2->click();
        QVERIFY(*fired);
        QCOMPARE(s->RzRadioButton2->text(), branchCaption);
        runSearch(s, QStringLiteral("نماز"), 0);
        QCOMPARE(listed(s), QStringList{QStringLiteral("نماز و اعتقاد")});
        QCOMPARE(s->Par, QString::number(kb.ids["R2"]));
        QVERIFY(fake.errors.isEmpty());
    }

    void stateIsKeptBetweenOpenings()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfMain *fMain = &w.main();
        TDM *DM = &w.dm();
        TfSearch *s = fSearch;
        QStringList shown;
        auto fired = whenModalShows([&](QWidget *m) {
            QCOMPARE(m, s);
            runSearch(s, QStringLiteral("نماز"), 2);
            s->DBGrid1->setCurrentIndex(s->DBGrid1->model()->index(3, 0));
            s->RzPageControl1->setCurrentWidget(s->SearchViewTab);
            shown = paragraphs(s->RichViewEdit1);
            s->close();
        });
        fMain->AdvGlowButton2->click();
        QVERIFY(*fired);
        QVERIFY(!s->isVisible());

        fired = whenModalShows([&](QWidget *m) {
            QCOMPARE(m, s);
            QCOMPARE(s->SearchEdit->text(), QStringLiteral("نماز"));
            QCOMPARE(s->ComboBox1->currentIndex(), 2);
            QCOMPARE(s->CountLabel->text(), count(4));
            QCOMPARE(s->RzPageControl1->currentWidget(), s->SearchViewTab);
            QCOMPARE(listed(s).size(), 4);
            QCOMPARE(DM->QrySearch->recNo(), 4);
            QCOMPARE(paragraphs(s->RichViewEdit1), shown);
            s->close();
        });
        fMain->AdvGlowButton2->click();
        QVERIFY(*fired);
        QCOMPARE(shown, document(QStringLiteral("احکام/روزه"), QStringLiteral("روزه مسافر"), QStringLiteral("نماز ندارد")));
    }

    // Tolerant by default; the check box gives the exact search and is remembered.
    void foldingCheckBoxChoosesTolerantOrExact()
    {
        QTemporaryDir config;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch(QStringLiteral("احکام"));
        fx.addQuestion(b, QStringLiteral("جایگاهی نَماز"), QStringLiteral("می‌شود"));
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfSearch *s = fSearch;
        auto *check = s->findChild<QCheckBox *>(QStringLiteral("FoldLettersCheck"));
        QVERIFY(check);
        QCOMPARE(check->text(), QStringLiteral("یکسان‌سازی حروف و اعراب"));
        QVERIFY(check->isChecked());
        runSearch(s, QStringLiteral("جايگاهي+نماز"));
        QCOMPARE(listed(s).size(), 1);
        runSearch(s, QStringLiteral("میشود"), 1);
        QCOMPARE(listed(s).size(), 1);
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!check->isChecked());
        runSearch(s, QStringLiteral("جايگاهي"));
        QCOMPARE(listed(s).size(), 0);
        runSearch(s, QStringLiteral("نَماز"));
        QCOMPARE(listed(s).size(), 1);
        // The next run of the program opens with the box as the user left it.
        TfSearch again(w.context());
        QVERIFY(!again.FoldLettersCheck->isChecked());
        QTest::mouseClick(check, Qt::LeftButton);
        TfSearch third(w.context());
        QVERIFY(third.FoldLettersCheck->isChecked());
    }

    // Opening a hit marks every match, brings the first into view, F3 / Shift+F3 walk them.
    void hitShowsWhereItFound()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch(QStringLiteral("احکام"));
        QStringList lines;
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral("سطر %1 بدون واژه").arg(i);
        lines << QStringLiteral("اینجا نَماز آمده و باز نماز");
        fx.addQuestion(b, QStringLiteral("پرسش بی‌ربط"), lines.join('\n'));
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfSearch *s = fSearch;
        s->resize(642, 457);
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        runSearch(s, QStringLiteral("نماز"), 1);
        const QPoint row = s->DBGrid1->visualRect(s->DBGrid1->model()->index(0, 0)).center();
        QTest::mouseClick(s->DBGrid1->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(s->DBGrid1->viewport(), Qt::LeftButton, {}, row);
        QCOMPARE(s->RzPageControl1->currentWidget(), s->SearchViewTab);
        QCOMPARE(s->matches().size(), 2);
        QCOMPARE(s->matches()[0].selectedText(), QStringLiteral("نَماز"));
        QCOMPARE(s->matches()[1].selectedText(), QStringLiteral("نماز"));
        QCOMPARE(s->RichViewEdit1->extraSelections().size(), 2);
        QCOMPARE(s->currentMatch(), 0);
        // Scrolled to the match at the end of the long answer.
        QVERIFY(s->RichViewEdit1->verticalScrollBar()->value() > 0);
        const QRect first = s->RichViewEdit1->cursorRect(s->matches()[0]);
        QVERIFY(first.top() >= 0 && first.bottom() <= s->RichViewEdit1->viewport()->height());
        QTest::keyClick(s, Qt::Key_F3);
        QCOMPARE(s->currentMatch(), 1);
        QTest::keyClick(s, Qt::Key_F3);
        QCOMPARE(s->currentMatch(), 0);
        QTest::keyClick(s, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(s->currentMatch(), 1);
        // The marks stay until another question is shown; the document itself is unchanged.
        QCOMPARE(s->RichViewEdit1->document()->toPlainText().count(QStringLiteral("نماز")), 1);
        s->NextButton->click();
        QCOMPARE(s->matches().size(), 2);
        runSearch(s, QStringLiteral("بی‌ربط"), 0);
        s->RzPageControl1->setCurrentWidget(s->SearchViewTab);
        // Another search's hit: its own terms are marked, the old ones are gone.
        QCOMPARE(s->matches().size(), 1);
        QCOMPARE(s->matches()[0].selectedText(), QStringLiteral("بی‌ربط"));
        QCOMPARE(s->RichViewEdit1->extraSelections().size(), 1);
        s->hide();
    }

    // Cancelling, or a new search, drops the running search's result; the previous hits stay.
    void cancelKeepsThePreviousHits()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfSearch *s = fSearch;
        runSearch(s, QStringLiteral("نماز"));
        QCOMPARE(listed(s).size(), 3);
        s->SearchEdit->setText(QStringLiteral("وضو"));
        s->SearchButton->click();
        QVERIFY(s->isSearching());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        s->CancelButton->click();
        QVERIFY(!s->isSearching());
        QVERIFY(!QApplication::overrideCursor());
        QTest::qWait(300);
        QCOMPARE(listed(s).size(), 3);
        QCOMPARE(fake.messages, QStringList{count(3)});
        QCOMPARE(s->CountLabel->text(), count(3));
        QVERIFY(s->CancelButton->isHidden());

        // A new search while one runs: only the new one answers.
        s->SearchButton->click();
        s->SearchEdit->setText(QStringLiteral("مسافر"));
        s->SearchButton->click();
        settle(s);
        QTest::qWait(100);
        QCOMPARE(fake.messages, QStringList({count(3), count(2)}));
        QCOMPARE(listed(s), QStringList({QStringLiteral("حکم نماز مسافر"), QStringLiteral("روزه مسافر")}));
        // Typing while a search runs cancels it.
        s->SearchButton->click();
        QTest::keyClicks(s->SearchEdit, "x");
        QVERIFY(!s->isSearching());
        QVERIFY(fake.errors.isEmpty());
    }

    // A text the engine refuses gets a Persian message; the previous hits stay.
    void refusedTextGetsAClearMessage()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfSearch *s = fSearch;
        runSearch(s, QStringLiteral("نماز"));
        QStringList terms;
        for (int i = 0; i < 1100; ++i)
            terms << QStringLiteral("ن");
        runSearch(s, terms.join('+'));
        QCOMPARE(fake.errors.size(), 1);
        QVERIFY2(fake.errors.first().contains(QStringLiteral("پیچیده")), qPrintable(fake.errors.first()));
        QCOMPARE(listed(s).size(), 3);
    }

    void rowsAreShaded()
    {
        FakePlatform fake;
        Fixture fx;
        Kb kb(fx);
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TDM *DM = &w.dm();
        TfSearch *s = fSearch;
        runSearch(s, QStringLiteral("نماز"), 2);
        DM->QrySearch->moveTo(1);
        const QColor odd(0xEE, 0xEB, 0xDD);
        const QColor selected(0xD5, 0xCD, 0xAA);
        QCOMPARE(s->DBGrid1->cellBackground(0), odd);
        QCOMPARE(s->DBGrid1->cellBackground(1), selected);
        QCOMPARE(s->DBGrid1->cellBackground(2), odd);
        QVERIFY(!s->DBGrid1->cellBackground(3).isValid());
        DM->QrySearch->moveTo(2);
        QCOMPARE(s->DBGrid1->cellBackground(2), selected);
        QVERIFY(!s->DBGrid1->cellBackground(1).isValid());
    }

    void windowLooksRight()
    {
        FakePlatform fake;
        Fixture fx;
        AppSession w(fx);
        TfSearch *fSearch = &w.main().searchWindow();
        TfSearch *s = fSearch;
        QCOMPARE(s->objectName(), QStringLiteral("fSearch"));
        QCOMPARE(s->windowTitle(), QStringLiteral("جستجو"));
        QCOMPARE(s->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(s->RzGroupBox1->title(), QStringLiteral("دامنه جستجو"));
        QCOMPARE(s->RzGroupBox2->title(), QStringLiteral("محل جستجو"));
        QCOMPARE(s->RzRadioButton1->text(), QStringLiteral("همه موضوعات"));
        QVERIFY(s->RzRadioButton1->isChecked());
        QCOMPARE(s->RzRadioButton2->text(), QStringLiteral("انتخاب شاخه"));
        QCOMPARE(s->ComboBox1->count(), 4);
        QCOMPARE(s->ComboBox1->itemText(2), QStringLiteral("پرسش و پاسخ"));
        QCOMPARE(s->ComboBox1->currentIndex(), 0);
        QCOMPARE(s->SearchButton->text(), QStringLiteral("جستجو"));
        QCOMPARE(s->RzPageControl1->tabText(0), QStringLiteral("ليست نتايج"));
        QCOMPARE(s->RzPageControl1->tabText(1), QStringLiteral("نمايش كامل"));
        QCOMPARE(s->RzPageControl1->tabPosition(), QTabWidget::South);
        QCOMPARE(s->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("پرسش"));
        QCOMPARE(s->FirstButton->toolTip(), QStringLiteral("اولين پرسش"));
        QCOMPARE(s->LastButton->toolTip(), QStringLiteral("آخرين پرسش"));
        QCOMPARE(s->N5->text(), QStringLiteral("کپی"));
        QCOMPARE(s->rtf1->text(), QStringLiteral("ذخیره rtf"));
        QVERIFY(s->N5->isVisible() && s->rtf1->isVisible() && s->N6->isVisible());
        // Enter in the box must not reach a default button as well.
        for (QPushButton *b : s->findChildren<QPushButton *>())
            QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->objectName()));

        // The copy entry works on the full view.
        s->RichViewEdit1->setPlainText(QStringLiteral("متن"));
        s->RichViewEdit1->selectAll();
        s->N5->trigger();
        QCOMPARE(fake.clipboard, QStringList{QStringLiteral("متن")});

        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(s->SearchEdit, &in);
        QCOMPARE(fake.keyboardSwitches, 1);
        QApplication::sendEvent(s->ComboBox1, &in);
        QCOMPARE(fake.keyboardSwitches, 1);
    }
};

QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
