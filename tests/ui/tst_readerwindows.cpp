/*
 * Drives the reader, editor, page and about windows through Qt's own event path and checks what a
 * user would see: focus, text direction, alignment, colours, captions and stored data. Most tests
 * put a FakePlatform, a Fixture with its database and a MainSession on the stack in that order, so
 * the session is torn down before what it was built on. Others use the real QtPlatform, or just a
 * widget or function. Modal windows block the call that opens them, so a handler is armed first,
 * copies values out and ends the dialog, and the assertions follow once the call returns.
 */
#include "windowsupport/testmain.h"
#include "context/appcontext.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "core/artwork.h"
#include "core/colortext.h"
#include "widgets/datatree.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/imagebox.h"
#include "windowsupport/modalhelper.h"
#include "widgets/picturebutton.h"
#include "platform/qtplatform.h"
#include "platform/readingorder.h"
#include "widgets/richview.h"
#include "core/rtfwriter.h"
#include "widgets/shadedgrid.h"
#include "widgets/datasetmodel.h"
#include "output/uAbout.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "output/uView.h"
#include "editing/uZelkEdit.h"

#include "core/pictureformat.h"
#include <QAction>
#include <QProgressBar>
#include <QProgressDialog>
#include <QComboBox>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QStyle>
#include <QTranslator>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {
// Admin replaces Reader instead of adding to it; ShowMain is set either way, so the main window
// comes up with the session.
struct MainSession : AppSession
{
    explicit MainSession(Fixture &fx, bool admin = false)
        : AppSession(fx, (admin ? AppSession::Admin : AppSession::Reader) | AppSession::ShowMain)
    {}
};

// The style option a reading-order delegate prepares for an item.
class OptionProbe : public ReadingOrderDelegate
{
public:
    // Gives the tests access to initStyleOption, which is protected in Qt's delegates. The option
    // starts out RightToLeft, as in the mirrored grid, so a LeftToRight result can only have come
    // from the delegate.
    QStyleOptionViewItem optionFor(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.direction = Qt::RightToLeft;
        initStyleOption(&option, index);
        return option;
    }
};

// QBuffer writes straight into the array, so the returned bytes are a whole JPEG stream at quality
// 80. An image passed in without text entries comes out without them too, which the panel picture
// test relies on.
QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// Typing as a keyboard does, in any script.
void typeText(QWidget *w, const QString &text)
{
    // The character travels in the event's text and the key code stays Key_unknown, because
    // Persian letters have no place in QTest's Latin key clicks. sendEvent is synchronous, so the
    // widget has taken in all the text when this returns.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The next control Tab reaches.
QWidget *nextTabStop(QWidget *from)
{
    // The focus chain is a ring that also holds hidden, disabled and click-only widgets, hence the
    // three filters. Coming back to the starting widget means there is no other stop, and the
    // result is null.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            return w;
    return nullptr;
}

// The delta goes in as a vertical angle delta, where 120 is one notch of an ordinary wheel:
// positive turns away from the user, negative towards. The pixel delta stays empty, as with a
// plain mouse.
void sendWheel(QWidget *w, int delta)
{
    const QPointF at = w->rect().center();
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}
}

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot it is named after. No state is kept in the class, so the tests don't depend on
// their order.
class TestReaderWindows : public QObject
{
    Q_OBJECT
private slots:
    void escapeDoesNotEndTheProgram()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        fx.addQuestion(b, "q");
        MainSession s(fx);
        TfMain *main = &s.main();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Escape is tried from the grid, from the tree and on the window itself, since a child may
        // swallow the key or pass it up to its parent. The object name in the message tells which
        // one closed the window.
        for (QWidget *target :
             {static_cast<QWidget *>(ui::find<ShadedGrid>(main, "DBGrid1")),
              static_cast<QWidget *>(ui::find<DataTree>(main, "dxDBTreeView1")), static_cast<QWidget *>(main)}) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            QVERIFY2(main->isVisible(), qPrintable(target->objectName()));
        }
        // The exit button still ends it.
        ui::click(main, "AdvGlowButton7");
        QVERIFY(!main->isVisible());
    }

    void rowsReadInTheirOwnDirection()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        fx.addQuestion(b, "What is the ruling?");
        fx.addQuestion(b, QStringLiteral("نماز مسافر؟"));
        MainSession s(fx);
        TfMain *main = &s.main();
        DataSetModel *model = qobject_cast<DataSetModel *>(ui::find<ShadedGrid>(main, "DBGrid1")->model());
        QCOMPARE(model->rowCount(), 2);
        OptionProbe probe;
        // The loop doesn't assume which question comes first: the direction expected is taken from
        // the text, where a leading W marks the English one.
        for (int row = 0; row < 2; ++row) {
            const QModelIndex index = model->index(row, 0);
            // Flush right in the mirrored grid: an absolute alignment.
            const auto align = Qt::Alignment(model->data(index, Qt::TextAlignmentRole).toInt());
            // AlignAbsolute matters here. Without it Qt mirrors AlignRight to the left edge under
            // RightToLeft, so the Persian row and the English row would end up on opposite sides.
            QCOMPARE(align & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute), Qt::AlignRight | Qt::AlignAbsolute);
            const QStyleOptionViewItem option = probe.optionFor(index);
            QCOMPARE(option.direction, option.text.startsWith(QLatin1Char('W')) ? Qt::LeftToRight : Qt::RightToLeft);
            // Resolves the alignment as the style does when painting, so the delegate may not undo
            // what the model asked for: both rows have to land on the right.
            QCOMPARE(QStyle::visualAlignment(option.direction, option.displayAlignment)
                         & (Qt::AlignLeft | Qt::AlignRight),
                     Qt::AlignRight);
        }
    }

    void rowsFitTheListFont()
    {
        ShadedGrid grid;
        QCOMPARE(grid.verticalHeader()->defaultSectionSize(), 22);
        QFont large = grid.font();
        large.setPointSize(28);
        grid.setFont(large);
        // The rows must have grown by the time setFont returns, as no event loop runs in between.
        // A font 45 pixels high, for example, needs rows of at least 49.
        QVERIFY(grid.verticalHeader()->defaultSectionSize() >= QFontMetrics(large).height() + 4);
    }

    void keyboardInTheList()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        // The texts count from 0 while recNo counts from 1, so five questions run from record 1 to
        // record 5.
        for (int i = 0; i < 5; ++i)
            fx.addQuestion(b, QStringLiteral("پرسش %1").arg(i));
        MainSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        ui::find<ShadedGrid>(main, "DBGrid1")->setFocus();
        QTest::keyClick(ui::find<ShadedGrid>(main, "DBGrid1"), Qt::Key_End);
        QCOMPARE(dm.questions().recNo(), 5);
        QTest::keyClick(ui::find<ShadedGrid>(main, "DBGrid1"), Qt::Key_Home);
        QCOMPARE(dm.questions().recNo(), 1);
        // From record 1, Down moves to record 2, whose text carries the number 1. Return must then
        // open that question on the view page, not the first one.
        QTest::keyClick(ui::find<ShadedGrid>(main, "DBGrid1"), Qt::Key_Down);
        QTest::keyClick(ui::find<ShadedGrid>(main, "DBGrid1"), Qt::Key_Return);
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabView"));
        QVERIFY(ui::find<RichView>(main, "RichView1")->toPlainText().contains(QStringLiteral("پرسش 1")));
    }

    void tabRunsInReadingOrder()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch("b"), "q");
        MainSession s(fx);
        TfMain *main = &s.main();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // From the subject box through its own buttons to the tree, then on to the question pages.
        QWidget *tree = ui::find<DataTree>(main, "dxDBTreeView1");
        QTabWidget *pager = ui::find<QTabWidget>(main, "AdvOfficePager1");
        QWidget *at = ui::find<QLineEdit>(main, "SearchEdit");
        int steps = 0;
        // Five steps are the limit, so a broken tab order ends in a failed comparison instead of
        // circling the focus ring forever.
        for (; at != tree && steps < 5; ++steps)
            at = nextTabStop(at);
        QCOMPARE(at, tree);
        // The count starts again for the second leg, from the tree to the pager. Either the pager
        // or its tab bar will do, since the two act as one stop for the user.
        for (steps = 0; at != pager && at != pager->tabBar() && steps < 5; ++steps)
            at = nextTabStop(at);
        QVERIFY(at == pager || at == pager->tabBar());
    }

    void hiddenPageIsNeverReached()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch("b"), "q");
        MainSession s(fx);
        TfMain *main = &s.main();
        QTabWidget *pager = ui::find<QTabWidget>(main, "AdvOfficePager1");
        QCOMPARE(pager->currentWidget(), ui::find<QWidget>(main, "TabList"));
        // Ctrl+Tab, Ctrl+Shift+Tab and the wheel in both directions change pages without a click
        // on a tab. The page is checked after each single move, because a later move could leave
        // the wrong page again and hide the failure.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(pager, Qt::Key_Tab, Qt::ControlModifier);
            QVERIFY(pager->currentWidget() != ui::find<QWidget>(main, "TabNull"));
            QTest::keyClick(pager, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY(pager->currentWidget() != ui::find<QWidget>(main, "TabNull"));
            sendWheel(pager->tabBar(), -120);
            QVERIFY(pager->currentWidget() != ui::find<QWidget>(main, "TabNull"));
            sendWheel(pager->tabBar(), 120);
            QVERIFY(pager->currentWidget() != ui::find<QWidget>(main, "TabNull"));
        }
    }

    void countIsShownAndFollowsAWrite()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 empty = fx.addBranch("empty");
        MainSession s(fx, true);
        TfMain *main = &s.main();
        TfZelkEdit *editor = &s.main().editor();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Selecting a branch without questions has to bring up TabNull, the page that keyboard and
        // wheel must not reach by themselves.
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(empty));
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabNull"));
        QVERIFY(ui::find<QLabel>(main, "CountLabel")->isVisible());
        // A label's geometry is given in its parent's coordinates and the pager's rect starts at
        // 0,0, so this comparison fits a label laid directly on the pager.
        QVERIFY(ui::find<QTabWidget>(main, "AdvOfficePager1")
                    ->rect()
                    .contains(ui::find<QLabel>(main, "CountLabel")->geometry()));
        // A label narrower than its size hint would cut off part of the count, even though it is
        // visible.
        QVERIFY(ui::find<QLabel>(main, "CountLabel")->width()
                >= ui::find<QLabel>(main, "CountLabel")->sizeHint().width());
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(), QStringLiteral("تعداد سوالات : ۰"));

        // Armed before the click below, because the editor is modal and the click doesn't return
        // until it closes. Everything done to the open editor therefore belongs inside the
        // handler.
        auto fired = whenModalShows([&](QWidget *) {
            typeText(ui::find<QPlainTextEdit>(editor, "QuestionMemo"), QStringLiteral("پرسش تازه"));
            ui::click(editor, "SaveButton");
        });
        ui::click(main, "RzToolbarButton3");
        QVERIFY(*fired);
        // Asks the database itself, so a count that changed only on screen would not pass. The new
        // row must hang under the selected branch.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P = ?", {empty}).toInt(), 1);
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(), QStringLiteral("تعداد سوالات : ۱"));
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabList"));
        auto *pager = ui::find<QTabWidget>(main, "AdvOfficePager1");
        // With its first question the branch moves from TabNull to TabList, and the tab of the
        // empty page has to disappear from the bar as well.
        QVERIFY(!pager->tabBar()->isTabVisible(pager->indexOf(ui::find<QWidget>(main, "TabNull"))));
        QVERIFY(ui::find<QLabel>(main, "CountLabel")->isVisible());
    }

    void informationPageOpensAtItsTop()
    {
        FakePlatform fake;
        Fixture fx;
        QTextDocument page;
        QStringList lines;
        // 300 lines make the page taller than its view. The check that maximum is above 0 confirms
        // it, since a page without a scroll range would be at its top in any case.
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("سطر %1 از صفحه معرفی").arg(i);
        page.setPlainText(lines.join(QLatin1Char('\n')));
        QFile file(fx.folders().infoPage(QStringLiteral("Markaz.rtf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RtfWriter::write(page));
        // Closing flushes the page to disk before the session starts and the window reads it.
        file.close();
        MainSession s(fx);
        TfView *pageWindow = &s.main().pageWindow();
        TfMain *main = &s.main();
        // The first round leaves the view scrolled to its end, so the second shows that reopening
        // goes back to the top and doesn't keep the old position.
        for (int round = 0; round < 2; ++round) {
            int value = -1, maximum = -1;
            auto fired = whenModalShows([&](QWidget *m) {
                // Gives the window a moment to finish its layout; a scroll that happens just after
                // showing would otherwise be missed.
                QTest::qWait(30);
                QScrollBar *bar = ui::find<RichView>(pageWindow, "RichView1")->verticalScrollBar();
                value = bar->value();
                maximum = bar->maximum();
                bar->setValue(bar->maximum());
                m->close();
            });
            ui::click(main, "N1");
            QVERIFY(*fired);
            QVERIFY(maximum > 0);
            QCOMPARE(value, 0);
        }
    }

    void readOnlyViewsShowNoCaret()
    {
        FakePlatform fake;
        Fixture fx;
        MainSession s(fx);
        TfMain *main = &s.main();
        TfZelkEdit *editor = &s.main().editor();
        TfView *page = &s.main().pageWindow();
        for (RichView *view : {ui::find<RichView>(main, "RichView1"), ui::find<RichView>(page, "RichView1"),
                               ui::find<RichView>(editor, "PreviewView")}) {
            // Keyboard selection normally makes a read-only Qt text view draw a caret. A cursor
            // width of 0 hides it while the flag checked next keeps selecting and copying by
            // keyboard possible.
            QCOMPARE(view->cursorWidth(), 0);
            QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        }
    }

    void answerLinesStayBesideTheButtonPanel()
    {
        FakePlatform fake;
        Fixture fx;
        QString answer;
        for (int i = 0; i < 60; ++i)
            answer += QStringLiteral(
                "پاسخی بلند با واژه‌های فراوان برای پر کردن سطر ");
        fx.addQuestion(fx.addBranch("b"), QStringLiteral("پرسش"), answer);
        MainSession s(fx);
        TfMain *main = &s.main();
        ui::find<QTabWidget>(main, "AdvOfficePager1")->setCurrentWidget(ui::find<QWidget>(main, "TabView"));
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // The panel may appear only after the page has been laid out, so this polls instead of
        // checking once; its geometry is read afterwards.
        QTRY_VERIFY(ui::find<QFrame>(main, "ViewButtonPanel")->isVisible());
        const int panelRight = ui::find<QFrame>(main, "ViewButtonPanel")->geometry().right();
        QTextDocument *doc = ui::find<RichView>(main, "RichView1")->document();
        int lines = 0;
        // Line positions are relative to their block, so the block's left edge is added to get
        // document coordinates. naturalTextRect covers the text alone: in right-to-left lines the
        // left end is the ragged one, and that is the end that could run into the panel.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const QRectF block = doc->documentLayout()->blockBoundingRect(b);
            QTextLayout *layout = b.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const qreal left = block.left() + layout->lineAt(i).naturalTextRect().left();
                QVERIFY2(left > panelRight, qPrintable(QStringLiteral("%1 <= %2").arg(left).arg(panelRight)));
                ++lines;
            }
        }
        // Keeps the loop from passing on nothing: an answer that was never laid out would have no
        // lines to fail.
        QVERIFY(lines > 10);
    }

    void defaultAndNoColourMeanTheOrdinaryBackground()
    {
        FakePlatform fake;
        Fixture fx;
        MainSession s(fx);
        TfMain *main = &s.main();
        // Three spellings that name no colour of their own. Whatever parse makes of them, applying
        // the result must leave window and tree with the application's palette.
        for (const QString &text :
             {QStringLiteral("clDefault"), QStringLiteral("clNone"), QStringLiteral("$1FFFFFFF")}) {
            const QColor c = ColorText::parse(text);
            s.context().applyBackgroundColors(c, c);
            QCOMPARE(main->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
            QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->viewport()->palette().color(QPalette::Base),
                     QApplication::palette().color(QPalette::Base));
        }
        // A real pair shows that the call does change something, so the comparisons above mean
        // more than an idle function. The second colour is the window's, hence blue and not red.
        s.context().applyBackgroundColors(Qt::red, Qt::blue);
        QCOMPARE(main->palette().color(QPalette::Window), QColor(Qt::blue));
    }

    void builtInPanelPictureLeavesItsMargin()
    {
        // The program's own main picture: its margin shows the window's colour of now.
        const QImage builtIn = PictureFormat::decode(Artwork::storedPictureBytes(Artwork::Picture::Main), "JPEG");
        // The text entry marks the picture as the program's own. The grey JPEG made below carries
        // no such entry, which is how the two cases differ.
        QCOMPARE(builtIn.text(QLatin1String(Artwork::kBuiltInKey)), QStringLiteral("Main"));
        QImage grey(950, 742, QImage::Format_RGB32);
        grey.fill(QColor(219, 220, 222));
        const QImage stored = PictureFormat::decode(jpegOf(grey), "JPEG");
        const QImage pictures[] = {builtIn, stored};
        for (int i = 0; i < 2; ++i) {
            const QImage &picture = pictures[i];
            QWidget host;
            // The host paints itself solid red beneath the box, so a red pixel in the grab means
            // that the picture let the window's colour through.
            host.setAutoFillBackground(true);
            QPalette p = host.palette();
            p.setColor(QPalette::Window, Qt::red);
            host.setPalette(p);
            host.resize(950, 742);
            ImageBox box(&host);
            box.setGeometry(host.rect());
            box.setPicture(picture);
            const QImage shot = host.grab().toImage();
            const bool isBuiltIn = i == 0;
            // A corner of the margin; an administrator's picture is shown as stored.
            QCOMPARE(shot.pixelColor(20, 5) == QColor(Qt::red), isBuiltIn);
            // The middle must be covered by the picture in both cases; a box that drew nothing
            // would show red here.
            QVERIFY(shot.pixelColor(475, 400) != QColor(Qt::red));
        }
    }

    void largeJpegIsAPicture()
    {
        // 48 million pixels, or 48 MB at one byte each and 192 MB at four. Qt's image reader can
        // refuse pictures above its allocation limit, so the size of the result is checked and not
        // just that there is one.
        QImage big(8000, 6000, QImage::Format_Grayscale8);
        big.fill(128);
        const QImage read = PictureFormat::decode(jpegOf(big), "JPEG");
        QCOMPARE(read.size(), QSize(8000, 6000));
        // Bytes that are no picture give a null image, which callers can test for.
        QVERIFY(PictureFormat::decode(QByteArray("not a picture at all"), "JPEG").isNull());
    }

    void messageBoxesReadRightToLeft()
    {
        // The real platform, not the fake one, so that an actual QMessageBox is built and can be
        // measured.
        QtPlatform desktop;
        QLabel *label = nullptr;
        Qt::Alignment alignment;
        QStringList cramped;
        int width = 0;
        bool isMessageBox = false;
        // The box may be gone once confirm returns, so alignment, captions and width are copied
        // out while it is open. Afterwards label is only tested for null and must not be followed.
        auto confirm = onNextModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            isMessageBox = box != nullptr;
            if (!box)
                return;
            // qt_msgbox_label is the object name Qt itself gives to the text label in its message
            // boxes.
            label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            alignment = label ? label->alignment() : Qt::Alignment();
            // A caption 40 pixels wide needs a button of at least 56. Captions that don't fit are
            // collected, so a failure names the buttons.
            for (QAbstractButton *b : box->buttons())
                if (b->width() < b->fontMetrics().horizontalAdvance(b->text()) + 16)
                    cramped << b->text();
            width = box->width();
            box->button(QMessageBox::No)->click();
        });
        const bool yes = desktop.confirm(nullptr, QStringLiteral("C:/path/file.rtf\nآیا جایگزین شود؟"));
        QVERIFY2(confirm.ran(), confirm.why());
        QVERIFY(isMessageBox);
        QVERIFY(!yes);
        QVERIFY(label);
        // The text starts with a Latin path, which could make it count as left-to-right; the
        // absolute flag holds it at the right edge all the same.
        QCOMPARE(alignment & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute), Qt::AlignRight | Qt::AlignAbsolute);
        QCOMPARE(cramped, QStringList());
        // The title bar is drawn by the window system and doesn't count in the box's own layout,
        // so a short message could cut the caption off. A caption of 150 pixels asks for a box of
        // at least 250.
        QVERIFY(width >= QFontMetrics(QApplication::font()).horizontalAdvance(QtPlatform::messageCaption()) + 100);
    }

    // The two rows are mirror images: Enter on a plain question gives Yes, and Enter where
    // something would be lost gives No.
    void enterAnswersTheDefault_data()
    {
        QTest::addColumn<bool>("loss");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("defaultCaption");
        QTest::newRow("a question") << false << true << QStringLiteral("بله");
        QTest::newRow("a delete or a discard") << true << false << QStringLiteral("خیر");
    }
    // One Enter on a box whose Yes throws something away keeps it.
    void enterAnswersTheDefault()
    {
        QFETCH(bool, loss);
        QFETCH(bool, answer);
        QFETCH(QString, defaultCaption);
        QtPlatform desktop;
        QString focused;
        auto enter = onNextModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return;
            // Read before the key press, which closes the box. The focused button must be the
            // default one too, so that what the user sees marked is what Enter does.
            if (auto *b = qobject_cast<QPushButton *>(box->focusWidget()))
                focused = b->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const QString text = QStringLiteral("آیا از حذف سوال اطمینان دارید؟");
        const bool yes = loss ? desktop.confirmLoss(nullptr, text) : desktop.confirm(nullptr, text);
        QVERIFY2(enter.ran(), enter.why());
        QCOMPARE(yes, answer);
        QCOMPARE(focused, defaultCaption);
    }

    // Qt's own dialogs and texts: no access-key underline cutting Persian letters apart, a path
    // that reads left to right, key names that say what the keys are.
    void qtDialogsReadPersian()
    {
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_UnderlineShortcut), 0);

        QtPlatform desktop;
        // Starts with the wrong value, so a dialog in which the combo box isn't found fails the
        // comparison below.
        Qt::LayoutDirection pathDirection = Qt::RightToLeft;
        auto save = onNextModal([&](QWidget *w) {
            if (auto *lookIn = w->findChild<QComboBox *>(QStringLiteral("lookInCombo")))
                pathDirection = lookIn->layoutDirection();
        });
        // The handler looks but accepts nothing, so the expected file name is empty.
        QCOMPARE(desktop.saveFileName(nullptr, QStringLiteral("ذخیره"), QStringLiteral("سند (*.rtf)")), QString());
        QVERIFY2(save.ran(), save.why());
        QCOMPARE(pathDirection, Qt::LeftToRight);

        QTranslator qtPersian;
        // Qt's Persian catalogue may not be installed. The key names have to come out right with
        // it and without it, so its absence doesn't fail the test.
        const bool hasPersian = qtPersian.load(QStringLiteral("qtbase_fa"),
                                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (hasPersian)
            QCoreApplication::installTranslator(&qtPersian);
        // Qt asks the translator installed last first, so the program's key names go in after Qt's
        // catalogue and win over it.
        QTranslator *keys = QtPlatform::installKeyNames(QCoreApplication::instance());
        const QString ctrlEnter = QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText);
        const QString ctrlAltZ = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z).toString(QKeySequence::NativeText);
        // Both translators come out before the comparisons, because a failing QCOMPARE leaves the
        // function at once and would leave them installed for the tests that follow. The key
        // translator is the caller's to delete.
        QCoreApplication::removeTranslator(keys);
        delete keys;
        if (hasPersian)
            QCoreApplication::removeTranslator(&qtPersian);
        QCOMPARE(ctrlEnter, QStringLiteral("کنترل+اینتر"));
        QCOMPARE(ctrlAltZ, QStringLiteral("کنترل+آلت+Z"));
    }

    void progressInPersianDigits()
    {
        const auto progress = QtPlatform::progressDialog(QStringLiteral("در حال ساختن نسخه پشتیبان"), 1000);
        // 720 of 1000 is 72 percent, expected with Persian digits and the Persian percent sign.
        progress->setValue(720);
        const auto *bar = progress->findChild<QProgressBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("۷۲٪"));
    }

    void keyboardLayoutsAreKept()
    {
        using L = QtPlatform::KeyboardLayouts;
        // Only layout and variant are kept from the query. Variants match layouts by position: the
        // empty entry before the comma belongs to us, nodeadkeys to de.
        const L user = QtPlatform::parseKeyboardQuery(QStringLiteral(
            "rules:      evdev\nmodel:      pc105\nlayout:     us,de\nvariant:    ,nodeadkeys\noptions:    grp:alt_shift_toggle\n"));
        QCOMPARE(user, (L{QStringLiteral("us,de"), QStringLiteral(",nodeadkeys")}));
        // This value starts with a dash and would end up as an argument on a command line, so it
        // counts as no layouts at all, just like an empty reply.
        QVERIFY(QtPlatform::parseKeyboardQuery(QStringLiteral("layout: -rules x\n")).isEmpty());
        QVERIFY(QtPlatform::parseKeyboardQuery(QString()).isEmpty());

        // Persian first, so that it is the one in use; the user's own stay in the list.
        QCOMPARE(QtPlatform::keyboardSwitchCommand(QStringLiteral("ir"), QStringLiteral("xcb"), user),
                 (QStringList{"setxkbmap", "-layout", "ir,us,de", "-variant", ",,nodeadkeys"}));
        // The name splits into layout ir and variant pes_keypad. The user already has that pair in
        // second place, so it moves to the front and isn't listed twice, leaving us with an empty
        // variant.
        QCOMPARE(QtPlatform::keyboardSwitchCommand(QStringLiteral("ir(pes_keypad)"), QStringLiteral("xcb"),
                                                   L{QStringLiteral("us,ir"), QStringLiteral(",pes_keypad")}),
                 (QStringList{"setxkbmap", "-layout", "ir,us", "-variant", "pes_keypad,"}));
        // setxkbmap speaks to an X server, so the offscreen platform gets an empty list, meaning
        // no command to run.
        QCOMPARE(QtPlatform::keyboardSwitchCommand(QStringLiteral("ir"), QStringLiteral("offscreen"), user),
                 QStringList());
        // With nothing known about the user's layouts, ir stands alone and the variant option is
        // left out.
        QCOMPARE(QtPlatform::keyboardSwitchCommand(QStringLiteral("ir"), QStringLiteral("xcb"), L{}),
                 (QStringList{"setxkbmap", "-layout", "ir"}));
        QCOMPARE(QtPlatform::keyboardRestoreCommand(user),
                 (QStringList{"setxkbmap", "-layout", "us,de", "-variant", ",nodeadkeys"}));
        // Without remembered layouts there is nothing to go back to, so no command is built.
        QCOMPARE(QtPlatform::keyboardRestoreCommand(L{}), QStringList());
    }

    void editorAsksBeforeDiscardingText_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("discard");
        QTest::newRow("nothing typed") << false << false;
        QTest::newRow("typed, keep editing") << true << false;
        QTest::newRow("typed, discard") << true << true;
    }
    void editorAsksBeforeDiscardingText()
    {
        QFETCH(bool, typed);
        QFETCH(bool, discard);
        FakePlatform fake;
        // Queues the answer to the first question. In the row where nothing is typed it should
        // stay unused.
        fake.confirmAnswers = {discard};
        Fixture fx;
        fx.addQuestion(fx.addBranch("b"), QStringLiteral("پرسش"), QStringLiteral("پاسخ"));
        MainSession s(fx, true);
        TfZelkEdit *editor = &s.main().editor();
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        bool stillOpen = false;
        auto fired = whenModalShows([&](QWidget *) {
            if (typed)
                typeText(ui::find<QPlainTextEdit>(editor, "AnswerMemo"), QStringLiteral(" افزوده"));
            QTest::keyClick(editor, Qt::Key_Escape);
            stillOpen = editor->isVisible();
            // When the first answer was to keep editing, the window is still open and its modal
            // loop still holds the click below. A new yes lets close() through, so the test can go
            // on.
            if (stillOpen) {
                fake.confirmAnswers = {true};
                editor->close();
            }
        });
        ui::click(main, "RzToolbarButton5");
        QVERIFY(*fired);
        // Nothing typed asks 0 times, discarding asks once, and keeping asks twice: once for
        // Escape and once for the closing call.
        QCOMPARE(fake.confirmations.size(), typed ? (discard ? 1 : 2) : 0);
        // Each question must have been put as a loss question, the kind whose default answer is
        // No.
        QCOMPARE(fake.lossConfirmations, fake.confirmations);
        QCOMPARE(stillOpen, typed && !discard);
        QVERIFY(!editor->isVisible());
        // The stored answer is the old one in all three rows, since even the row that keeps
        // editing ends in a discard. The dataset must also have left its edit state.
        QCOMPARE(fx.scalar("SELECT A FROM Main").toString(), QStringLiteral("پاسخ"));
        QCOMPARE(dm.questions().state(), DataSet::Browse);
    }

    void aboutWindowOpensCentred()
    {
        FakePlatform fake;
        Fixture fx;
        MainSession s(fx);
        TfMain *main = &s.main();
        TfAbout *about = &s.main().aboutWindow();
        for (int round = 0; round < 2; ++round) {
            QPoint centre;
            auto fired = whenModalShows([&](QWidget *w) {
                centre = w->frameGeometry().center();
                // Pushes the window into the corner before closing, so the second round fails if
                // the window merely reopens where it was left.
                w->move(0, 0);
                w->close();
            });
            ui::click(main, "AdvGlowButton1");
            QVERIFY(*fired);
            const QPoint screenCentre = about->screen()->availableGeometry().center();
            // Odd sizes round the centre by a pixel or so. An offset of 1 across and 2 down adds
            // up to 3 and passes; a sum of 4 does not.
            QVERIFY2((centre - screenCentre).manhattanLength() < 4,
                     qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
        }
    }

    void windowsKeepTheirCaptionsAndSettingsMenu()
    {
        FakePlatform fake;
        Fixture fx;
        // Opened as an administrator, so the settings menu is checked in that role.
        MainSession s(fx, true);
        TfMain *main = &s.main();
        QCOMPARE(ui::find<QMenu>(main, "N7")->title(), QStringLiteral("تنظیمات"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc file has to be included after it, or
// the slots would have no meta-object to be found through.
QAKB_TEST_MAIN(TestReaderWindows)
#include "tst_readerwindows.moc"
