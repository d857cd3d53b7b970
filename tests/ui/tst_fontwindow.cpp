#include "support/appsession.h"
#include "widgets/colorbox.h"
#include "core/colortext.h"
#include "widgets/datatree.h"
#include "support/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/fontnamebox.h"
#include "core/fontsettings.h"
#include "support/modalhelper.h"
#include "widgets/picturebutton.h"
#include "core/questiondocument.h"
#include "widgets/richview.h"
#include "core/rvstyle.h"
#include "widgets/shadedgrid.h"
#include "data/uDM.h"
#include "settings/uFont.h"
#include "main/uMain.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

namespace {
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every value different from the initial settings, so that applying them shows.
const QByteArray kCustomIni = "[NormalText]\r\nFont=Arial\r\nColor=clRed\r\nSize=20\r\n\r\n"
                              "[Titr]\r\nFont=Arial\r\nColor=clGreen\r\nSize=21\r\n\r\n"
                              "[List]\r\nFont=Arial\r\nColor=clNavy\r\nSize=11\r\n\r\n"
                              "[Tree]\r\nFont=Arial\r\nColor=clMaroon\r\nSize=12\r\n\r\n";

const QByteArray kInitialIni = "[NormalText]\r\nFont=B Koodak\r\nColor=clBlack\r\nSize=13\r\n\r\n"
                               "[Titr]\r\nFont=B Davat\r\nColor=clBlue\r\nSize=14\r\n\r\n"
                               "[List]\r\nFont=Tahoma\r\nColor=clBlack\r\nSize=8\r\n\r\n"
                               "[Tree]\r\nFont=Tahoma\r\nColor=clBlack\r\nSize=8\r\n\r\n";

// A reader's session with every window; the main window reads Font.ini when it is made.
struct FontSession : AppSession
{
    explicit FontSession(Fixture &fx) : AppSession(fx) {}

    // Opens the window from the main window's "فونت" button, runs the action on it and
    // makes sure it is closed afterwards; returns the window's result.
    int open(const std::function<void(TfFont *)> &action)
    {
        auto fired = whenModalShows([&](QWidget *w) {
            QCOMPARE(w, &main().fontWindow());
            action(&main().fontWindow());
            if (w->isVisible())
                QTimer::singleShot(0, w, [w] { static_cast<QDialog *>(w)->reject(); });
        });
        main().AdvGlowButton3->click();
        [&] { QVERIFY(*fired); }();
        return main().fontWindow().result();
    }

    // Twelve values as the controls show them, in the file's order.
    std::array<FontSetting, 4> shown() const
    {
        const TfFont &f = main().fontWindow();
        auto row = [](const char *section, FontNameBox *n, QLineEdit *s, ColorBox *c) {
            return FontSetting{QString::fromLatin1(section), n->fontName(), c->colorText(), s->text()};
        };
        return {{row("NormalText", f.TextFontCmb, f.TextSizeEdit, f.TextColorCmb),
                 row("Titr", f.TitrFontCmb, f.TitrSizeEdit, f.TitrColorCmb),
                 row("List", f.ListFontCmb, f.ListSizeEdit, f.ListColorCmb),
                 row("Tree", f.TreeFontCmb, f.TreeSizeEdit, f.TreeColorCmb)}};
    }
};

bool sameValues(const std::array<FontSetting, 4> &a, const std::array<FontSetting, 4> &b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].section != b[i].section || a[i].font != b[i].font || a[i].color != b[i].color || a[i].size != b[i].size)
            return false;
    return true;
}

QTextCharFormat firstFragmentFormat(const QTextBlock &block)
{
    return block.begin().fragment().charFormat();
}
}

class TestFontWindow : public QObject
{
    Q_OBJECT
private slots:
    void initialSettingsConfirmedAreWrittenAndShownAtOnce()
    {
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        writeFile(ini, kCustomIni);
        FontSession s(fx);
        TfMain *fMain = &s.main();
        QCOMPARE(fMain->RVStyle1->textStyle(0).size, 20);
        // A question on show in the main window takes the new styles without being recomposed.
        QuestionDocument::compose(fMain->RichView1->document(), *fMain->RVStyle1, {"p", "q", "a"});

        const int result = s.open([&](TfFont *f) {
            QCOMPARE(f->TextFontCmb->fontName(), QStringLiteral("Arial"));
            QCOMPARE(f->TitrColorCmb->colorText(), QStringLiteral("clGreen"));
            QCOMPARE(f->TreeSizeEdit->text(), QStringLiteral("12"));
            QTest::mouseClick(f->InitialButton, Qt::LeftButton);
            QCOMPARE(readFile(ini), kCustomIni);  // nothing written before confirming
            QTest::mouseClick(f->ConfirmButton, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(readFile(ini), kInitialIni);
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(fake.errors.isEmpty());

        const RVStyle &style = *fMain->RVStyle1;
        QCOMPARE(style.textStyle(0).fontName, QStringLiteral("B Koodak"));
        QCOMPARE(style.textStyle(0).size, 13);
        QCOMPARE(style.textStyle(0).color, QColor(Qt::black));
        QCOMPARE(style.textStyle(1).fontName, QStringLiteral("B Davat"));
        QCOMPARE(style.textStyle(1).size, 14);
        QCOMPARE(style.textStyle(1).color, QColor(Qt::blue));
        for (QWidget *w : {static_cast<QWidget *>(fMain->DBGrid1), static_cast<QWidget *>(fMain->dxDBTreeView1)}) {
            QCOMPARE(w->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(w->font().pointSize(), 8);
            QCOMPARE(w->palette().color(QPalette::Text), QColor(Qt::black));
        }
        const QTextBlock heading = fMain->RichView1->document()->begin().next().next();
        QCOMPARE(firstFragmentFormat(heading).fontPointSize(), 14.0);
        QCOMPARE(firstFragmentFormat(heading).foreground().color(), QColor(Qt::blue));
        QCOMPARE(firstFragmentFormat(heading.next()).fontPointSize(), 13.0);
        // The subject label is not covered by the file.
        QCOMPARE(firstFragmentFormat(fMain->RichView1->document()->begin()).fontPointSize(), 9.0);
    }

    void initialSettingsClosedWriteNothing()
    {
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        writeFile(ini, kCustomIni);
        FontSession s(fx);
        TfMain *fMain = &s.main();
        TfFont *fFont = &s.main().fontWindow();
        const QDateTime written = QFileInfo(ini).lastModified();

        const int result = s.open([&](TfFont *f) {
            QTest::mouseClick(f->InitialButton, Qt::LeftButton);
            QCOMPARE(f->TextFontCmb->fontName(), QStringLiteral("B Koodak"));
            f->close();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(readFile(ini), kCustomIni);
        QCOMPARE(QFileInfo(ini).lastModified(), written);
        QCOMPARE(fMain->RVStyle1->textStyle(0).size, 20);

        // The next opening shows the file again, not what was left in the controls.
        s.open([&](TfFont *) {});
        QVERIFY(sameValues(s.shown(), FontSettings::read(ini)));
        QCOMPARE(fFont->TextFontCmb->fontName(), QStringLiteral("Arial"));
    }

    void writtenFileReadsBackIntoSameControls()
    {
        FakePlatform fake;
        Fixture fx;
        FontSession s(fx);
        TfFont *fFont = &s.main().fontWindow();
        s.open([&](TfFont *f) {
            // A font that is not installed is kept as it is.
            f->TextFontCmb->setEditText(QStringLiteral("Not Installed Font"));
            f->TextSizeEdit->setText(QStringLiteral("17"));
            f->TextColorCmb->setColorValue(0x00563412);
            f->TitrFontCmb->setFontName(QStringLiteral("B Davat"));
            // Typed with the Persian keyboard's digits.
            f->TitrSizeEdit->setText(QStringLiteral("۲۲"));
            f->TitrColorCmb->setColorValue(ColorText::fromText(QStringLiteral("clWindowText")));
            f->ListSizeEdit->setText(QStringLiteral("9"));
            f->ListColorCmb->setColorValue(ColorText::fromText(QStringLiteral("clTeal")));
            f->TreeFontCmb->setFontName(QStringLiteral("B Koodak"));
            f->TreeSizeEdit->setText(QStringLiteral("10"));
            f->TreeColorCmb->setColorValue(0x00ABCDEF);
            QTest::mouseClick(f->ConfirmButton, Qt::LeftButton);
        });
        const auto confirmed = FontSettings::read(fx.folders().fontIni());
        QCOMPARE(confirmed[0].font, QStringLiteral("Not Installed Font"));
        QCOMPARE(confirmed[0].color, QStringLiteral("$00563412"));
        QCOMPARE(confirmed[1].color, QStringLiteral("clWindowText"));
        QCOMPARE(confirmed[1].size, QStringLiteral("22"));
        QCOMPARE(confirmed[3].color, QStringLiteral("$00ABCDEF"));

        // Scramble the controls, then let the next showing fill them from the file.
        fFont->InitialButton->click();
        s.open([&](TfFont *) {});
        QVERIFY(sameValues(s.shown(), confirmed));
        QCOMPARE(fFont->TextFontCmb->fontName(), QStringLiteral("Not Installed Font"));
        QCOMPARE(fFont->TreeSizeEdit->text(), QStringLiteral("10"));
        QVERIFY(fake.errors.isEmpty());
    }

    void refusedValuesWriteNothing_data()
    {
        QTest::addColumn<QString>("sizeBox");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("colorBox");
        QTest::addColumn<QString>("message");
        const QString sizeText = QStringLiteral("اندازه فونت «%1» باید عدد صحیح بزرگ\u200cتر از صفر باشد");
        QTest::newRow("letters") << "TextSizeEdit" << "abc" << "" << sizeText.arg(QStringLiteral("متن"));
        QTest::newRow("fraction") << "TreeSizeEdit" << "12.5" << "" << sizeText.arg(QStringLiteral("درخت"));
        QTest::newRow("empty") << "ListSizeEdit" << "" << "" << sizeText.arg(QStringLiteral("ليست"));
        QTest::newRow("zero") << "TitrSizeEdit" << "0" << "" << sizeText.arg(QStringLiteral("تيتر"));
        QTest::newRow("negative") << "TitrSizeEdit" << "-3" << "" << sizeText.arg(QStringLiteral("تيتر"));
        QTest::newRow("no colour") << "" << "" << "TreeColorCmb"
                                   << QStringLiteral("رنگ فونت «درخت» را انتخاب کنید");
    }

    void refusedValuesWriteNothing()
    {
        QFETCH(QString, sizeBox);
        QFETCH(QString, size);
        QFETCH(QString, colorBox);
        QFETCH(QString, message);
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        writeFile(ini, kCustomIni);
        FontSession s(fx);
        TfMain *fMain = &s.main();
        s.open([&](TfFont *f) {
            f->InitialButton->click();
            if (!sizeBox.isEmpty())
                f->findChild<QLineEdit *>(sizeBox)->setText(size);
            if (!colorBox.isEmpty())
                f->findChild<ColorBox *>(colorBox)->clearColor();
            QTest::mouseClick(f->ConfirmButton, Qt::LeftButton);
            QCOMPARE(fake.messages, QStringList{message});
            QVERIFY(f->isVisible());
        });
        QCOMPARE(readFile(ini), kCustomIni);
        QCOMPARE(fMain->RVStyle1->textStyle(0).size, 20);
        QCOMPARE(fMain->DBGrid1->font().pointSize(), 11);
    }

    void unreadableColourIsReportedOnceAndFillingStops()
    {
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        QByteArray bad = kCustomIni;
        bad.replace("Color=clGreen", "Color=blue");
        FontSession s(fx);
        TfFont *fFont = &s.main().fontWindow();
        fFont->InitialButton->click();
        writeFile(ini, bad);
        s.open([&](TfFont *f) {
            QTRY_COMPARE(fake.errors.size(), 1);
            QVERIFY(fake.errors.first().contains(QStringLiteral("blue")));
            QCOMPARE(f->TextFontCmb->fontName(), QStringLiteral("Arial"));
            QCOMPARE(f->TextSizeEdit->text(), QStringLiteral("20"));
            QCOMPARE(f->TitrFontCmb->fontName(), QStringLiteral("Arial"));
            // Stopped at Titr's colour: what follows keeps what it showed before.
            QCOMPARE(f->TitrColorCmb->colorText(), QStringLiteral("clBlue"));
            QCOMPARE(f->TitrSizeEdit->text(), QStringLiteral("14"));
            QCOMPARE(f->ListFontCmb->fontName(), QStringLiteral("Tahoma"));
        });
        QCOMPARE(fake.errors.size(), 1);
    }

    void missingFileIsReportedAndWindowStillOpens()
    {
        FakePlatform fake;
        Fixture fx;
        FontSession s(fx);
        QVERIFY(QFile::remove(fx.folders().fontIni()));
        bool shown = false;
        s.open([&](TfFont *f) {
            shown = f->isVisible();
            QTRY_COMPARE(fake.errors.size(), 1);
            QVERIFY(fake.errors.first().contains(QStringLiteral("Font.ini")));
            // Initial settings then confirm recreates the file.
            f->InitialButton->click();
            QTest::mouseClick(f->ConfirmButton, Qt::LeftButton);
        });
        QVERIFY(shown);
        QCOMPARE(fake.errors.size(), 1);
        QCOMPARE(readFile(fx.folders().fontIni()), kInitialIni);
    }

    void colourBoxKeepsNamesAndOneEntryForOthers()
    {
        FakePlatform fake;
        ColorBox box(platform());
        const int named = box.count();
        QVERIFY(!box.hasColor());
        box.setColorValue(ColorText::fromText(QStringLiteral("clRed")));
        QCOMPARE(box.currentText(), QStringLiteral("clRed"));
        QCOMPARE(box.currentIndex(), ColorText::names().indexOf(QStringLiteral("clRed")));
        QCOMPARE(box.count(), named);
        box.setColorValue(0x00123456);
        QCOMPARE(box.currentText(), QStringLiteral("$00123456"));
        QCOMPARE(box.count(), named + 1);
        box.setColorValue(0x00654321);
        QCOMPARE(box.colorText(), QStringLiteral("$00654321"));
        QCOMPARE(box.count(), named + 1);
        box.setColorValue(ColorText::fromText(QStringLiteral("clWindowText")));
        QCOMPARE(box.currentText(), QStringLiteral("clWindowText"));
        QVERIFY(box.currentIndex() < named);
        QCOMPARE(box.count(), named + 1);

        // The last entry asks the colour dialog; cancelling keeps the colour the box held.
        fake.colorAnswers = {std::nullopt, QColor(0, 0, 255)};
        emit box.activated(box.otherColorIndex());
        QCOMPARE(box.colorText(), QStringLiteral("clWindowText"));
        emit box.activated(box.otherColorIndex());
        QCOMPARE(box.colorText(), QStringLiteral("clBlue"));
        QCOMPARE(fake.colorDialogInitial.size(), 2);
    }

    void fontBoxKeepsNamesThatAreNotInstalled()
    {
        FontNameBox box;
        const int installed = box.count();
        box.setFontName(QStringLiteral("B Koodak"));
        box.setFontName(QStringLiteral("b koodak"));
        QCOMPARE(box.fontName(), QStringLiteral("B Koodak"));
        QCOMPARE(box.count(), installed + 1);
        box.setFontName(QString());
        QCOMPARE(box.fontName(), QString());
    }

    void unwritableFileIsReportedAndNothingApplied()
    {
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        writeFile(ini, kCustomIni);
        FontSession s(fx);
        TfMain *fMain = &s.main();
        // A folder where the file should be: the new file cannot replace it.
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir().mkpath(ini));
        s.open([&](TfFont *f) {
            f->InitialButton->click();
            QTest::mouseClick(f->ConfirmButton, Qt::LeftButton);
            QCOMPARE(fake.messages.size(), 1);
            QVERIFY(f->isVisible());
        });
        QCOMPARE(fMain->RVStyle1->textStyle(0).size, 20);
        QVERIFY(QFileInfo(ini).isDir());
    }
};

QTEST_MAIN(TestFontWindow)
#include "tst_fontwindow.moc"
