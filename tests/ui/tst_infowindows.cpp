/*
 * Checks two kinds of window opened from the main window: the information pages, read from RTF
 * files, and the about window, whose outline is cut from a picture stored in the database. Page
 * files, settings and pictures are put in place before the AppSession. Pages are opened by
 * triggering menu actions through openPage(), which copies what the modal window showed before
 * closing it, so checks run on the copy. The about tests mostly show the window without a modal
 * loop and look at its mask, size and position.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "core/artwork.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/imagebox.h"
#include "windowsupport/modalhelper.h"
#include "widgets/picturebutton.h"
#include "widgets/richview.h"
#include "core/rtfwriter.h"
#include "output/uAbout.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "output/uView.h"

#include <QAction>
#include <QBuffer>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QScreen>
#include <QtTest>

namespace {
// What the page window showed while it was open.
struct Shown
{
    QString caption;
    QString text;
    // No scroll bar stands at -1 here, so a page that did not open fails the checks for 0.
    int scroll = -1;
    bool modal = false;
    // Pixels between the start of the text and the right edge of the page. The default 0 fails the
    // check for at least 12, so a page that did not open cannot pass.
    int rightGap = 0;
};

// Opens a page through its menu action and returns what it showed. The callback is set up first
// because trigger() returns only after the modal window has closed. A scrollBeforeClosing other
// than 0 leaves the page scrolled when it closes, for tests of the next opening.
Shown openPage(QAction *item, int scrollBeforeClosing = 0)
{
    Shown shown;
    auto fired = whenModalShows([&](QWidget *w) {
        auto *view = qobject_cast<TfView *>(w);
        // Some other modal window came up: it is closed so that trigger() can return, and the
        // result keeps its defaults.
        if (!view) {
            w->close();
            return;
        }
        shown.caption = view->windowTitle();
        shown.text = ui::find<RichView>(view, "RichView1")->toPlainText();
        shown.scroll = ui::find<RichView>(view, "RichView1")->verticalScrollBar()->value();
        shown.modal = view->isModal();
        // Where the first line starts, from the right edge of the page.
        auto *page = ui::find<RichView>(view, "RichView1");
        // A new cursor stands at position 0. For right-to-left text that is the right end of the
        // first line, so the distance measured is the page's right margin.
        QTextCursor start(page->document());
        shown.rightGap = page->viewport()->width() - page->cursorRect(start).right();
        // The scroll bar limits the value to its maximum, so a huge number such as 100000 means
        // the end of the page.
        if (scrollBeforeClosing)
            ui::find<RichView>(view, "RichView1")->verticalScrollBar()->setValue(scrollBeforeClosing);
        view->close();
    });
    item->trigger();
    // Only a warning, as the function has to return a value; the caller's checks fail on the
    // defaults.
    if (!*fired)
        qWarning("the page window did not open");
    return shown;
}

// Makes a page in the format the window reads: the paragraphs go into a text document with one
// character format, and RtfWriter turns that into the bytes of the file.
void writePage(const QString &path, const QStringList &paragraphs, const QColor &colour = Qt::black,
               const QString &family = QStringLiteral("Tahoma"), int size = 12)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat chars;
    chars.setFontFamilies({family});
    chars.setFontPointSize(size);
    chars.setForeground(colour);
    for (int i = 0; i < paragraphs.size(); ++i) {
        // A new document already has one empty block, so a block is added only between paragraphs.
        // Otherwise the page would start with an empty line and the text comparisons would fail.
        if (i)
            c.insertBlock();
        c.insertText(paragraphs[i], chars);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(RtfWriter::write(doc));
}

// JPEG is lossy, so colours near sharp edges shift a little even at quality 95; tests on such
// pictures look at points well inside or outside the shapes.
QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A white about picture with a blue banner and a grey seat for the close button.
QImage bannerPicture()
{
    // White fills the bottom-left pixel too, which makes white the colour that is cut away from
    // the window.
    QImage image(870, 210, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Covers x 100 to 699 and y 40 to 159; the mask tests pick their points by these limits.
    p.fillRect(QRect(100, 40, 600, 120), QColor(30, 60, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    // Reaches from about 4 to 34 both ways and so surrounds the close button, which lies at 8, 8
    // and is 23 by 22 pixels.
    p.drawEllipse(QPoint(19, 19), 15, 15);
    return image;
}
}

class TestInfoWindows : public QObject
{
    Q_OBJECT
private slots:
    // A row gives the object name of a menu action, the file that the action shows and the caption
    // expected on the window.
    void informationPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::newRow("N1") << "N1"
                            << "Markaz.rtf" << QStringLiteral("معرفی Vesdarin");
        QTest::newRow("N2") << "N2"
                            << "Site.rtf" << QStringLiteral("سایتهای مرکز");
        QTest::newRow("N4") << "N4"
                            << "Pasokh.rtf" << QStringLiteral("عرصه های پاسخگویی");
    }
    void informationPages()
    {
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(QString, caption);
        FakePlatform fake;
        Fixture fx;
        // The file's own name is part of the text, so an action that opens another page's file is
        // noticed.
        writePage(fx.folders().infoPage(file), {QStringLiteral("صفحه ") + file, QStringLiteral("بند دوم")});
        AppSession s(fx);
        TfMain *main = &s.main();
        auto *action = main->findChild<QAction *>(item);
        QVERIFY(action);
        // Finding the action by name is not enough: it also has to be in the popup menu, where the
        // user can reach it.
        QVERIFY(ui::find<QMenu>(main, "PopupMenu1")->actions().contains(action));
        const Shown shown = openPage(action);
        QVERIFY(shown.modal);
        QCOMPARE(shown.caption, caption);
        QCOMPARE(shown.text, QStringLiteral("صفحه ") + file + QStringLiteral("\nبند دوم"));
        QCOMPARE(shown.scroll, 0);
        QVERIFY2(shown.rightGap >= 12, qPrintable(QString::number(shown.rightGap)));
        QVERIFY(fake.messages.isEmpty() && fake.errors.isEmpty());
    }

    // The organisation is named as the installation's qakb.ini names it; without the key, as before.
    void organizationNameFromSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("name");
        // Spaces around the equals sign and Persian letters in UTF-8 both have to be read
        // properly. The other row has no [Organization] section, so the default name applies.
        QTest::newRow("named") << QStringLiteral("[Organization]\nName = مرکز نمونه\n") << QStringLiteral("مرکز نمونه");
        QTest::newRow("not named") << QStringLiteral("[Web]\nMakerSite=https://example.org/\n") << "Vesdarin";
    }
    void organizationNameFromSettings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, name);
        FakePlatform fake;
        Fixture fx;
        writePage(fx.folders().infoPage(QStringLiteral("Markaz.rtf")), {QStringLiteral("معرفی")});
        const QString path = fx.folders().deploymentSettings();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
        // Closed here because the file is loaded next while f still exists; unflushed bytes would
        // be missing from the settings.
        f.close();
        const DeploymentSettings settings = DeploymentSettings::load(path);
        QCOMPARE(settings.organizationName, name);
        AppSession s(fx, AppSession::Reader, settings);
        TfMain *main = &s.main();
        // The name shows in three places: the tool tips of these two buttons and the caption of
        // the first information page.
        for (const char *globe : {"AdvGlowButton4", "AdvGlowButton5"})
            QCOMPARE(ui::find<QWidget>(main, globe)->toolTip(), name);
        QCOMPARE(openPage(main->findChild<QAction *>(QStringLiteral("N1"))).caption, QStringLiteral("معرفی ") + name);

        // Saved back, the name stays; a default name adds no key.
        QVERIFY(settings.save(path));
        QCOMPARE(DeploymentSettings::load(path).organizationName, name);
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        // The two sides have to agree: a name of one's own is saved with its section, while the
        // default leaves the section out of the file.
        QCOMPARE(back.readAll().contains("[Organization]"), name != QLatin1String("Vesdarin"));
    }

    // Each showing clears the window and starts at the top, whichever page was shown before and
    // however far it was scrolled.
    void secondPageReplacesFirstAtTheTop()
    {
        FakePlatform fake;
        Fixture fx;
        QStringList many;
        // Enough paragraphs to make the page longer than the window, otherwise there would be
        // nothing to scroll.
        for (int i = 1; i <= 200; ++i)
            many << QStringLiteral("بند شماره %1 از معرفی مرکز").arg(i);
        writePage(fx.folders().infoPage(QStringLiteral("Markaz.rtf")), many);
        writePage(fx.folders().infoPage(QStringLiteral("Site.rtf")), {QStringLiteral("سایت ها")});
        AppSession s(fx);
        TfMain *main = &s.main();
        TfView *page = &s.main().pageWindow();
        const Shown first = openPage(ui::find<QAction>(main, "N1"), 100000);
        QVERIFY(first.text.contains(QStringLiteral("بند شماره 200")));
        // The same window is used for each page and keeps its scroll position after closing. This
        // proves that the next opening really starts from a scrolled page.
        QVERIFY(ui::find<RichView>(page, "RichView1")->verticalScrollBar()->value() > 0);
        const Shown second = openPage(ui::find<QAction>(main, "N2"));
        QCOMPARE(second.text, QStringLiteral("سایت ها"));
        QCOMPARE(second.caption, QStringLiteral("سایتهای مرکز"));
        const Shown again = openPage(ui::find<QAction>(main, "N1"));
        QCOMPARE(again.scroll, 0);
        // Equal to the first showing, so the text was replaced and not added to what the window
        // held.
        QCOMPARE(again.text, first.text);
    }

    void unreadablePageLeavesWindowEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not RTF") << QByteArray("this is plain text, not a page");
        // "folder" is a marker for the test below, which makes a folder under the page's name
        // instead of writing these bytes.
        QTest::newRow("a folder in its place") << QByteArray("folder");
    }
    // A page that cannot be read opens with its own caption and no text, and no message is given.
    // What an earlier page left in the window must not remain.
    void unreadablePageLeavesWindowEmpty()
    {
        QFETCH(QByteArray, bytes);
        FakePlatform fake;
        Fixture fx;
        writePage(fx.folders().infoPage(QStringLiteral("Markaz.rtf")), {QStringLiteral("معرفی")});
        const QString path = fx.folders().infoPage(QStringLiteral("Pasokh.rtf"));
        // The result is ignored, since there may be no such file; what matters is that nothing is
        // at the path before the row's case is set up.
        QFile::remove(path);
        if (bytes == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (!bytes.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        AppSession s(fx);
        TfMain *main = &s.main();
        // Shows a good page first, so that the window has text to lose; in a fresh window the
        // empty text below would prove little.
        QCOMPARE(openPage(ui::find<QAction>(main, "N1")).text, QStringLiteral("معرفی"));
        const Shown shown = openPage(ui::find<QAction>(main, "N4"));
        QCOMPARE(shown.caption, QStringLiteral("عرصه های پاسخگویی"));
        QCOMPARE(shown.text, QString());
        QVERIFY(fake.messages.isEmpty() && fake.errors.isEmpty());
    }

    void pageKeepsItsOwnFontsAndColours()
    {
        FakePlatform fake;
        Fixture fx;
        // Colour, family and size all differ from writePage's defaults, so each value found later
        // must come from this file.
        writePage(fx.folders().infoPage(QStringLiteral("Site.rtf")), {QStringLiteral("نشانی سایت")}, QColor(200, 0, 0),
                  QStringLiteral("Nazli"), 20);
        AppSession s(fx);
        TfMain *main = &s.main();
        TfView *page = &s.main().pageWindow();
        openPage(ui::find<QAction>(main, "N2"));
        // The window still holds the page after closing, so the format of its first piece of text
        // can be read here.
        const QTextCharFormat f =
            ui::find<RichView>(page, "RichView1")->document()->begin().begin().fragment().charFormat();
        QCOMPARE(f.foreground().color(), QColor(200, 0, 0));
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Nazli"));
        QCOMPARE(f.fontPointSize(), 20.0);
    }

    void aboutOpensFromButtonAndLogo()
    {
        FakePlatform fake;
        Fixture fx;
        AppSession s(fx);
        TfMain *main = &s.main();
        for (int i = 0; i < 2; ++i) {
            // Made anew in each round, so the second way of opening cannot pass on the name seen
            // in the first.
            QString seen;
            auto fired = whenModalShows([&](QWidget *w) {
                seen = w->objectName();
                w->close();
            });
            if (i == 0)
                ui::click(main, "AdvGlowButton1");
            else
                ui::click(main, "Image2");
            QVERIFY(*fired);
            QCOMPARE(seen, QStringLiteral("fAbout"));
        }
    }

    // The window is the picture's pixels that differ from its bottom-left pixel.
    void aboutOutlineFollowsPicture()
    {
        FakePlatform fake;
        Fixture fx;
        // Stored before the session exists, so the about window is made with this picture.
        fx.exec(QStringLiteral("UPDATE tbPic SET About = ?"), {jpeg(bannerPicture())});
        AppSession s(fx);
        TfAbout *about = &s.main().aboutWindow();
        QVERIFY(ui::find<ImageBox>(about, "RzFormShape1")->hasPicture());
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // The mask is the part of the window that is visible; points outside it belong to whatever
        // lies behind.
        const QRegion mask = about->mask();
        QVERIFY(mask.contains(QPoint(400, 100)));   // the banner
        QVERIFY(mask.contains(QPoint(19, 19)));     // the seat of the close button
        QVERIFY(!mask.contains(QPoint(5, 200)));    // white
        QVERIFY(!mask.contains(QPoint(800, 100)));  // white
        QVERIFY(!mask.contains(QPoint(400, 20)));   // white above the banner
        // The banner ends at x 699. The limit of 720 leaves room for pixels blurred by JPEG but
        // still shows that the white to its right is gone.
        QVERIFY(mask.boundingRect().right() < 720);

        // The outline is cut once: a picture stored later is drawn within the first outline.
        QImage wider(870, 210, QImage::Format_RGB32);
        wider.fill(Qt::darkRed);
        // Only the bottom-left pixel is white, so an outline cut from this picture would cover
        // nearly the whole window and the comparison below would fail.
        wider.setPixel(0, 209, qRgb(255, 255, 255));
        ui::find<ImageBox>(about, "RzFormShape1")->setPicture(wider);
        about->hide();
        about->show();
        QCOMPARE(about->mask(), mask);
        about->hide();
    }

    void storedAboutPictureIsShaped()
    {
        FakePlatform fake;
        Fixture fx;  // starts with the program's own about picture
        AppSession s(fx);
        TfAbout *about = &s.main().aboutWindow();
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const QRegion mask = about->mask();
        QVERIFY(!mask.isEmpty());
        QVERIFY(!mask.contains(QPoint(0, 209)));
        QVERIFY(!mask.contains(QPoint(2, 100)));
        QVERIFY(mask.contains(QPoint(400, 105)));
        // QRegion::contains() with a rectangle is true as soon as the two overlap, so this asks
        // that some part of the button lies within the outline.
        QVERIFY(mask.contains(ui::find<PictureButton>(about, "CloseButton")->geometry()));
        about->hide();
    }

    // Contents that give no picture. The PNG is a perfectly readable image, so its row shows that
    // the format itself decides; the cut JPEG starts correctly but ends after 40 bytes.
    void badAboutPictureGivesPlainWindow_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("not a jpeg at all");
        QImage png(870, 210, QImage::Format_RGB32);
        png.fill(Qt::blue);
        QByteArray pngBytes;
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        QTest::newRow("a PNG") << pngBytes;
        QTest::newRow("cut JPEG") << jpeg(bannerPicture()).left(40);
    }
    void badAboutPictureGivesPlainWindow()
    {
        QFETCH(QByteArray, bytes);
        FakePlatform fake;
        Fixture fx;
        // The "empty" row is stored as NULL and not as an array of zero length.
        fx.exec(QStringLiteral("UPDATE tbPic SET About = ?"), {bytes.isEmpty() ? QVariant() : QVariant(bytes)});
        AppSession s(fx);
        TfAbout *about = &s.main().aboutWindow();
        QVERIFY(!ui::find<ImageBox>(about, "RzFormShape1")->hasPicture());
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // An empty mask means that no outline is set and the window is a plain rectangle.
        QVERIFY(about->mask().isEmpty());
        // The banner's size, or as wide as a narrower screen and as much smaller.
        const int screenWidth = about->screen()->availableGeometry().width();
        // On a screen 800 pixels wide, for example, the width becomes 800 and the height 210 * 800
        // / 870, about 193. One pixel of difference is allowed for rounding.
        QCOMPARE(about->width(), qMin(870, screenWidth));
        QVERIFY(qAbs(about->height() - qRound(210.0 * about->width() / 870)) <= 1);
        QVERIFY(ui::find<PictureButton>(about, "CloseButton")->isVisible());
        QCOMPARE(ui::find<PictureButton>(about, "CloseButton")->geometry(), QRect(8, 8, 23, 22));
        QCOMPARE(ui::find<PictureButton>(about, "CloseButton")->toolTip(), QStringLiteral("بستن"));
        about->hide();
    }

    void escapeAndCloseButtonClose()
    {
        FakePlatform fake;
        Fixture fx;
        AppSession s(fx);
        TfAbout *about = &s.main().aboutWindow();
        // Set up before exec(), which does not return until the window has closed.
        auto byEscape = whenModalShows([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        about->exec();
        QVERIFY(*byEscape);
        QVERIFY(!about->isVisible());

        auto byButton = onNextModal([](QWidget *w) { ui::click(w, "CloseButton"); });
        about->exec();
        QVERIFY2(byButton.ran(), byButton.why());
        QCOMPARE(byButton.windowName(), about->objectName());
        // The click itself closed the window; it was not left for the helper to close.
        QVERIFY(!byButton.leftOpen());
        QVERIFY(!about->isVisible());

        // Other keys leave it open.
        about->show();
        // The window is shown without exec() here, so the test can send keys directly. Return
        // matters because dialogs often react to it.
        QTest::keyClick(about, Qt::Key_A);
        QTest::keyClick(about, Qt::Key_Return);
        QVERIFY(about->isVisible());
        about->hide();
    }

    void draggedByAnyPoint()
    {
        FakePlatform fake;
        Fixture fx;
        AppSession s(fx);
        TfAbout *about = &s.main().aboutWindow();
        about->move(100, 100);
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // Read after the window is exposed and not taken from the move above, since the window
        // system may have placed it elsewhere.
        const QPoint start = about->pos();
        QWidget *surface = ui::find<ImageBox>(about, "RzFormShape1");
        const QPoint local(600, 150);
        const QPoint global = surface->mapToGlobal(local);
        // The events are built by hand to give exact global positions. For the move no button is
        // the cause, but the left one is reported as held, which is what makes it a drag.
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &press);
        const QPoint moved = global + QPoint(40, -25);
        QMouseEvent move(QEvent::MouseMove, surface->mapFromGlobal(moved), moved, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
        // Mapped again, because the window has moved by now: the pointer is back over the same
        // point of the picture.
        QMouseEvent release(QEvent::MouseButtonRelease, surface->mapFromGlobal(moved), moved, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &release);
        // The window has to follow the pointer by exactly its distance, 40 to the right and 25 up,
        // whatever point it was taken by.
        QCOMPARE(about->pos(), start + QPoint(40, -25));
        about->hide();
    }
};

QAKB_TEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
