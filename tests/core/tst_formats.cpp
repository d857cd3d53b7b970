/*
 * Pins down the small text formats and conversions: colour names and numbers, INI files, letter
 * and digit folding, list titles and subject paths. Most tests compare a pure function with
 * literal values, and several run it in both directions, so that what is written can be read
 * again. The INI tests go through real files in a temporary folder and look at the raw bytes too.
 * Each slot prepares its own data.
 */
#include "core/colortext.h"
#include "core/errors.h"
#include "core/inifile.h"
#include "core/letterfolding.h"
#include "core/persiandigits.h"
#include "core/questiontext.h"
#include "core/subjectpath.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

class TestFormats : public QObject
{
    Q_OBJECT
private slots:
    void colorToText_data()
    {
        // Unsigned, because values such as 0xFF000008 use the highest bit.
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        // The bytes run blue, green, red from high to low, the reverse of the usual RGB notation.
        // 0xFF0000 is therefore blue, and cream, 0xF0FBFF, has red 255, green 251 and blue 240.
        QTest::newRow("blue has a name") << quint32(0xFF0000) << "clBlue";
        QTest::newRow("black") << quint32(0) << "clBlack";
        QTest::newRow("cream") << quint32(0xF0FBFF) << "clCream";
        QTest::newRow("system window text") << quint32(0xFF000008) << "clWindowText";
        QTest::newRow("none") << quint32(0x1FFFFFFF) << "clNone";
        QTest::newRow("default") << quint32(0x20000000) << "clDefault";
        // A value without a name becomes "$" and eight hex digits, padded with zeros, as the next
        // row shows for 10.
        QTest::newRow("unnamed") << quint32(0x00DEDCDB) << "$00DEDCDB";
        QTest::newRow("unnamed small") << quint32(0x0000000A) << "$0000000A";
    }
    void colorToText()
    {
        QFETCH(quint32, value);
        QFETCH(QString, text);
        QCOMPARE(ColorText::toText(value), text);
        // The written text must lead back to the same number, for names and hex alike.
        QCOMPARE(ColorText::fromText(text), value);
    }

    void everyNameRoundTrips()
    {
        const QStringList &names = ColorText::names();
        QCOMPARE(names.size(), 52);
        QCOMPARE(names.first(), QStringLiteral("clBlack"));
        QCOMPARE(names.last(), QStringLiteral("clWindowText"));
        // Maps each value to the name that first used it. Two names with one value would make
        // toText() ambiguous, and one of them could not round-trip.
        QHash<quint32, QString> seen;
        for (int i = 0; i < names.size(); ++i) {
            const quint32 v = ColorText::valueOfName(i);
            QVERIFY2(!seen.contains(v), qPrintable(names[i]));
            seen.insert(v, names[i]);
            QCOMPARE(ColorText::toText(v), names[i]);
            // Upper case on purpose: names are read without regard to case but written in their
            // listed spelling.
            QCOMPARE(ColorText::fromText(names[i].toUpper()), v);
        }
    }

    void textToColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("value");
        QTest::newRow("capitals") << "CLWHITE" << true << quint32(0xFFFFFF);
        QTest::newRow("small") << "clwhite" << true << quint32(0xFFFFFF);
        QTest::newRow("mixed") << "ClWhItE" << true << quint32(0xFFFFFF);
        QTest::newRow("dollar blue") << "$00FF0000" << true << quint32(0xFF0000);
        QTest::newRow("decimal red") << "255" << true << quint32(0xFF);
        // Read as a signed number and kept as 32 bits: 4294967296 - 16777201 = 4278190095, which
        // is 0xFF00000F.
        QTest::newRow("negative system") << "-16777201" << true << quint32(0xFF00000F);
        QTest::newRow("empty") << "" << false << quint32(0);
        QTest::newRow("no prefix") << "White" << false << quint32(0);
        QTest::newRow("word") << "blue" << false << quint32(0);
        QTest::newRow("bad hex") << "$XYZ" << false << quint32(0);
        // Nine digits, exactly one more than the largest 32-bit value, so it must be refused and
        // not cut to 0.
        QTest::newRow("too long hex") << "$100000000" << false << quint32(0);
        QTest::newRow("sign only") << "-" << false << quint32(0);
    }
    void textToColor()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint32, value);
        // Invalid text is reported by an exception, not by a special value. The test returns here
        // because the call below would throw again, this time uncaught.
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(ConversionError, ColorText::fromText(text));
            return;
        }
        QCOMPARE(ColorText::fromText(text), value);
    }

    void screenColors()
    {
        QCOMPARE(ColorText::parse(QStringLiteral("clRed")), QColor(255, 0, 0));
        // Split from the left after the leading 00: blue FF, green 80, red 40. QColor takes red
        // first, so the order turns round; formatting (1, 2, 3) likewise gives 030201.
        QCOMPARE(ColorText::parse(QStringLiteral("$00FF8040")), QColor(0x40, 0x80, 0xFF));
        QCOMPARE(ColorText::format(QColor(255, 0, 0)), QStringLiteral("clRed"));
        QCOMPARE(ColorText::format(QColor(1, 2, 3)), QStringLiteral("$00030201"));
    }

    void iniRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Font.ini"));
        // A missing file reads as an empty string, not as an error. Callers cannot tell it from a
        // missing key.
        QCOMPARE(IniFile::readString(path, QStringLiteral("List"), QStringLiteral("Font")), QString());
        QVERIFY(IniFile::writeString(path, QStringLiteral("NormalText"), QStringLiteral("Font"),
                                     QStringLiteral("B Koodak")));
        QVERIFY(IniFile::writeString(path, QStringLiteral("NormalText"), QStringLiteral("Size"), QStringLiteral("13")));
        QVERIFY(IniFile::writeString(path, QStringLiteral("Tree"), QStringLiteral("Font"), QStringLiteral("نازلی")));
        // Sections and keys match without regard to case, so this replaces the 13 written above
        // and adds no second entry.
        QVERIFY(IniFile::writeString(path, QStringLiteral("normaltext"), QStringLiteral("SIZE"), QStringLiteral("14")));
        QCOMPARE(IniFile::readString(path, QStringLiteral("NormalText"), QStringLiteral("Font")),
                 QStringLiteral("B Koodak"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("NormalText"), QStringLiteral("Size")), QStringLiteral("14"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("Tree"), QStringLiteral("Font")), QStringLiteral("نازلی"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("Tree"), QStringLiteral("Size")), QString());
        QCOMPARE(IniFile::readString(path, QStringLiteral("Titr"), QStringLiteral("Font")), QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The replaced value stays in its old place, and section and key keep the spelling they
        // were first written with.
        QVERIFY(bytes.startsWith("[NormalText]\nFont=B Koodak\nSize=14\n"));
        QVERIFY(!bytes.contains('\r'));
        // The file is created when needed, but its folder is not, and the failure is reported by
        // the return value.
        QVERIFY(!IniFile::writeString(dir.filePath(QStringLiteral("missing/dir/x.ini")), QStringLiteral("a"),
                                      QStringLiteral("b"), QStringLiteral("c")));
    }

    void iniWrittenByHand()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Font.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Blanks inside the section brackets and around names and values, a tab, Windows line
        // ends, a repeated key, and sections that appear twice in different case.
        f.write("[ List ]\r\nColor = clRed \r\n  Font =  B Koodak\t\r\nColor=clBlue\r\n"
                "[Tree]\r\nSize=12\r\n[list]\r\nSize=99\r\n[tree]\r\nSize=13\r\nFont=Nazli\r\n");
        f.close();
        // Trimmed names and values; a key or a section given twice: the first occurrence.
        QCOMPARE(IniFile::readString(path, QStringLiteral("List"), QStringLiteral("Color")), QStringLiteral("clRed"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("List"), QStringLiteral("Font")), QStringLiteral("B Koodak"));
        // Size stands only in the second [list], which is ignored as a whole. Repeated sections
        // are not merged, so the key counts as missing.
        QCOMPARE(IniFile::readString(path, QStringLiteral("List"), QStringLiteral("Size")), QString());
        QCOMPARE(IniFile::readString(path, QStringLiteral("Tree"), QStringLiteral("Size")), QStringLiteral("12"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("Tree"), QStringLiteral("Font")), QString());

        // A value written into such a file leaves the others as they read, now with the
        // platform's line ends.
        QVERIFY(IniFile::writeString(path, QStringLiteral("Tree"), QStringLiteral("Font"), QStringLiteral("Nazli")));
        QCOMPARE(IniFile::readString(path, QStringLiteral("List"), QStringLiteral("Font")), QStringLiteral("B Koodak"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("Tree"), QStringLiteral("Size")), QStringLiteral("12"));
        // The value lands in the first [Tree]. Written to the repeated one, it would not be found
        // again.
        QCOMPARE(IniFile::readString(path, QStringLiteral("Tree"), QStringLiteral("Font")), QStringLiteral("Nazli"));
        // The file was closed after the first write, so the same object can open it again by name
        // and see the new content.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains('\r'));
    }

    void folding()
    {
        // U+0649 becomes U+064A and U+06A9 becomes U+0643. U+06CC stays as it is, as do the
        // letters already in the target form and the Latin ones.
        const QString in = QString::fromUtf16(u"\u0649\u06A9\u06CC\u0643\u064A abc");
        QCOMPARE(foldPersianLetters(in), QString::fromUtf16(u"\u064A\u0643\u06CC\u0643\u064A abc"));
    }

    void listTitle_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("title");
        QTest::newRow("blanks trimmed") << " \t\r\nسؤال \n"
                                        << "سؤال";
        QTest::newRow("empty") << ""
                               << "";
        // The title holds at most 500 UTF-16 units.
        QTest::newRow("long cut") << QString(600, QLatin1Char('x')) << QString(500, QLatin1Char('x'));
        const QString pair = QString::fromUtf16(u"\U0001F600");
        // The pair fills units 500 and 501. A plain cut at 500 would leave half a character, so
        // the title ends one unit earlier, at 499.
        QTest::newRow("pair not split") << QString(499, QLatin1Char('x')) + pair + "y"
                                        << QString(499, QLatin1Char('x'));
        // Here 498 + 2 is exactly 500, so the pair fits and only the "y" goes.
        QTest::newRow("pair kept whole") << QString(498, QLatin1Char('x')) + pair + "y"
                                         << QString(498, QLatin1Char('x')) + pair;
    }
    void listTitle()
    {
        QFETCH(QString, question);
        QFETCH(QString, title);
        QCOMPARE(questionListTitle(question), title);
    }

    void pathWalk_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("path");
        QTest::newRow("top level") << qint64(1) << "A";
        // The walk goes 3, 2, 1 and builds the path from the root down. Branch 3 is titled "C/D",
        // and its slash is not escaped, so three branches look like four levels.
        QTest::newRow("three levels") << qint64(3) << "A/B/C/D";
        QTest::newRow("title with slash kept") << qint64(4) << "A/B/C/D/E";
        QTest::newRow("missing branch") << qint64(99) << "";
        // The parent 77 does not exist; the walk ends there and keeps what it has collected.
        QTest::newRow("missing parent") << qint64(5) << "F";
        // Branches 6 and 7 are each other's parent. Each appears once, then the walk stops.
        QTest::newRow("cycle ends") << qint64(6) << "H/G";
    }
    void pathWalk()
    {
        QFETCH(qint64, start);
        QFETCH(QString, path);
        // Each entry is a title and the id of its parent; 0 marks the top level.
        const QHash<qint64, BranchLink> branches{{1, {"A", 0}},  {2, {"B", 1}}, {3, {"C/D", 2}}, {4, {"E", 3}},
                                                 {5, {"F", 77}}, {6, {"G", 7}}, {7, {"H", 6}}};
        int calls = 0;
        // The walk reaches the branches only through this lookup, so counting the calls measures
        // its length.
        const QString got = subjectPath(start, [&](qint64 id) -> std::optional<BranchLink> {
            ++calls;
            if (!branches.contains(id))
                return std::nullopt;
            return branches.value(id);
        });
        QCOMPARE(got, path);
        // Bounds the work, above all for the cycle: the right text alone would not show how often
        // the walk went round.
        QVERIFY(calls < 10);
    }

    void persianDigits()
    {
        // The digits change one by one and keep their order, and characters such as the percent
        // sign pass through.
        QCOMPARE(persianNumber(1596), QStringLiteral("۱۵۹۶"));
        QCOMPARE(toPersianDigits(QStringLiteral("150%")), QStringLiteral("۱۵۰%"));
        // Both digit sets read back as the same number; other characters stay.
        QCOMPARE(toAsciiDigits(QStringLiteral("۱۵٠x")), QStringLiteral("150x"));
        // There and back over all ten digits shows that none is missing or swapped.
        QCOMPARE(toAsciiDigits(toPersianDigits(QStringLiteral("0123456789"))), QStringLiteral("0123456789"));
    }
};

// Nothing here needs a window system; QColor works without a GUI application.
QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
