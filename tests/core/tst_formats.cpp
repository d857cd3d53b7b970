#include "core/colortext.h"
#include "core/errors.h"
#include "core/inifile.h"
#include "core/letterfolding.h"
#include "core/passworddigest.h"
#include "core/persiandigits.h"
#include "core/questiontext.h"
#include "core/subjectpath.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(PasswordFit)

class TestFormats : public QObject
{
    Q_OBJECT
private slots:
    void digest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        // RFC 1321 test suite.
        QTest::newRow("empty") << ""
                               << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("a") << "a"
                           << "0cc175b9c0f1b6a831c399e269772661";
        QTest::newRow("abc") << "abc"
                             << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("message digest") << "message digest"
                                        << "f96b697d7cb7938d525a2f31aaf161d0";
        QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz"
                                  << "c3fcd3d76192e4007dfb496cca67e13b";
        QTest::newRow("alnum") << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                               << "d174ab98d277d9f5a5611c2c9f419d9f";
        QTest::newRow("digits") << "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
                                << "57edf4a22be3c955ac49da2e2107b67a";
        // UTF-8 bytes of a Persian password (md5 of d8 b3 d9 84 d8 a7 d9 85).
        QTest::newRow("persian") << QStringLiteral("سلام") << "78903c575b0dda53c4a7644a2dd36d0e";
    }
    void digest()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(passwordDigest(text), digest);
    }

    void persianPasswordsNoLongerCollide()
    {
        const QString a = QStringLiteral("سلام"), b = QStringLiteral("کتاب");
        QVERIFY(passwordDigest(a) != passwordDigest(b));
        // The old form turned both into "????"; it is still computed to recognise old accounts.
        QCOMPARE(legacyPasswordDigest(a), legacyPasswordDigest(b));
        QCOMPARE(legacyPasswordDigest(a), passwordDigest(QStringLiteral("????")));
        QCOMPARE(legacyPasswordDigest(QStringLiteral("abc")), passwordDigest(QStringLiteral("abc")));
    }

    void saltedHash()
    {
        // RFC 7914, section 11: PBKDF2-HMAC-SHA256 of "passwd" with salt "salt", 1 iteration.
        const QString known = PasswordHash::make("passwd", "salt", 1);
        QCOMPARE(known.section('$', 0, 1), QStringLiteral("pbkdf2-sha256$1"));
        QCOMPARE(QByteArray::fromBase64(known.section('$', 2, 2).toLatin1()), QByteArray("salt"));
        QCOMPARE(QByteArray::fromBase64(known.section('$', 3, 3).toLatin1()).toHex(),
                 QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
        QVERIFY(PasswordHash::verify("passwd", known));
        QVERIFY(!PasswordHash::verify("Passwd", known));

        const QString a = PasswordHash::make(QStringLiteral("ab?d"));
        const QString b = PasswordHash::make(QStringLiteral("ab?d"));
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(PasswordHash::kIterations)));
        QVERIFY(a != b);  // a salt of its own for every account
        QVERIFY(PasswordHash::verify(QStringLiteral("ab?d"), a) && PasswordHash::verify(QStringLiteral("ab?d"), b));
        for (const char *other : {"abءd", "ab?", "ab?d ", "", "AB?D"})
            QVERIFY2(!PasswordHash::verify(QString::fromUtf8(other), a), other);
        const QString persian = PasswordHash::make(QStringLiteral("سلام"));
        QVERIFY(PasswordHash::verify(QStringLiteral("سلام"), persian));
        QVERIFY(!PasswordHash::verify(QStringLiteral("کتاب"), persian));
    }

    void malformedHashesNeverFit_data()
    {
        QTest::addColumn<QString>("stored");
        const QString good = PasswordHash::make("x", "salt", 1);
        const QString salt = good.section('$', 2, 2), hash = good.section('$', 3, 3);
        QTest::newRow("well formed, for reference") << good;
        QTest::newRow("unknown scheme") << QStringLiteral("pbkdf2-sha1$1$%1$%2").arg(salt, hash);
        QTest::newRow("no hash") << QStringLiteral("pbkdf2-sha256$1$%1$").arg(salt);
        QTest::newRow("extra part") << good + "$";
        QTest::newRow("zero iterations") << QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(salt, hash);
        QTest::newRow("absurd iterations") << QStringLiteral("pbkdf2-sha256$2000000000$%1$%2").arg(salt, hash);
        QTest::newRow("iterations not a number") << QStringLiteral("pbkdf2-sha256$1e3$%1$%2").arg(salt, hash);
        QTest::newRow("bad base64") << QStringLiteral("pbkdf2-sha256$1$%1$%2").arg(salt, "!!!!");
        QTest::newRow("an MD5 digest") << passwordDigest("x");
    }
    void malformedHashesNeverFit()
    {
        QFETCH(QString, stored);
        QCOMPARE(PasswordHash::verify("x", stored), QByteArray(QTest::currentDataTag()).startsWith("well formed"));
        // A salted hash, good or bad, is never passed over for an old digest.
        QCOMPARE(fitPassword("x", stored, passwordDigest("x")) != PasswordFit::None,
                 QByteArray(QTest::currentDataTag()).startsWith("well formed"));
    }

    void passwordFit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("passHash");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<PasswordFit>("fit");
        const QString hashed = PasswordHash::make(QStringLiteral("ab?d"), "salt", 1);
        QTest::newRow("hash, right") << "ab?d" << hashed << "" << PasswordFit::Hash;
        QTest::newRow("hash, non-ASCII in place of ?") << "abءd" << hashed << "" << PasswordFit::None;
        QTest::newRow("hash, with a stale digest of another password")
            << "old" << hashed << passwordDigest("old") << PasswordFit::None;
        QTest::newRow("ASCII digest, right") << "secret"
                                             << "" << passwordDigest("secret") << PasswordFit::Legacy;
        QTest::newRow("ASCII digest, wrong") << "Secret"
                                             << "" << passwordDigest("secret") << PasswordFit::None;
        QTest::newRow("ASCII digest in capitals") << "secret"
                                                  << "" << passwordDigest("secret").toUpper() << PasswordFit::None;
        QTest::newRow("UTF-8 digest, right") << "سلام"
                                             << "" << passwordDigest("سلام") << PasswordFit::Legacy;
        QTest::newRow("UTF-8 digest, same length") << "کتاب"
                                                   << "" << passwordDigest("سلام") << PasswordFit::None;
        QTest::newRow("old form, right") << "سلام"
                                         << "" << legacyPasswordDigest("سلام") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("old form, other letters") << "کتاب"
                                                 << "" << legacyPasswordDigest("سلام") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("old form, question marks") << "????"
                                                  << "" << legacyPasswordDigest("سلام") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("old form, other length") << "سلامت"
                                                << "" << legacyPasswordDigest("سلام") << PasswordFit::None;
        QTest::newRow("? digest, right") << "ab?d"
                                         << "" << passwordDigest("ab?d") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("? digest, non-ASCII in place of ?")
            << "abءd"
            << "" << passwordDigest("ab?d") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("? digest, wrong") << "abcd"
                                         << "" << passwordDigest("ab?d") << PasswordFit::None;
        QTest::newRow("no digest, empty password") << ""
                                                   << ""
                                                   << "" << PasswordFit::None;
    }
    void passwordFit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, passHash);
        QFETCH(QString, digest);
        QFETCH(PasswordFit, fit);
        QCOMPARE(fitPassword(typed, passHash, digest), fit);
    }

    void constantTimeEquality()
    {
        QVERIFY(equalInConstantTime("", ""));
        QVERIFY(equalInConstantTime("abc", "abc"));
        QVERIFY(!equalInConstantTime("abc", "abd"));
        QVERIFY(!equalInConstantTime("abc", "xbc"));
        QVERIFY(!equalInConstantTime("abc", "abcd"));
        QVERIFY(!equalInConstantTime(QByteArray("a\0c", 3), QByteArray("a\0d", 3)));
    }

    void colorToText_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("blue has a name") << quint32(0xFF0000) << "clBlue";
        QTest::newRow("black") << quint32(0) << "clBlack";
        QTest::newRow("cream") << quint32(0xF0FBFF) << "clCream";
        QTest::newRow("system window text") << quint32(0xFF000008) << "clWindowText";
        QTest::newRow("none") << quint32(0x1FFFFFFF) << "clNone";
        QTest::newRow("default") << quint32(0x20000000) << "clDefault";
        QTest::newRow("unnamed") << quint32(0x00DEDCDB) << "$00DEDCDB";
        QTest::newRow("unnamed small") << quint32(0x0000000A) << "$0000000A";
    }
    void colorToText()
    {
        QFETCH(quint32, value);
        QFETCH(QString, text);
        QCOMPARE(ColorText::toText(value), text);
        QCOMPARE(ColorText::fromText(text), value);
    }

    void everyNameRoundTrips()
    {
        const QStringList &names = ColorText::names();
        QCOMPARE(names.size(), 52);
        QCOMPARE(names.first(), QStringLiteral("clBlack"));
        QCOMPARE(names.last(), QStringLiteral("clWindowText"));
        QHash<quint32, QString> seen;
        for (int i = 0; i < names.size(); ++i) {
            const quint32 v = ColorText::valueOfName(i);
            QVERIFY2(!seen.contains(v), qPrintable(names[i]));
            seen.insert(v, names[i]);
            QCOMPARE(ColorText::toText(v), names[i]);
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
        QTest::newRow("negative system") << "-16777201" << true << quint32(0xFF00000F);
        QTest::newRow("empty") << "" << false << quint32(0);
        QTest::newRow("no prefix") << "White" << false << quint32(0);
        QTest::newRow("word") << "blue" << false << quint32(0);
        QTest::newRow("bad hex") << "$XYZ" << false << quint32(0);
        QTest::newRow("too long hex") << "$100000000" << false << quint32(0);
        QTest::newRow("sign only") << "-" << false << quint32(0);
    }
    void textToColor()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint32, value);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(ConversionError, ColorText::fromText(text));
            return;
        }
        QCOMPARE(ColorText::fromText(text), value);
    }

    void screenColors()
    {
        QCOMPARE(ColorText::parse(QStringLiteral("clRed")), QColor(255, 0, 0));
        QCOMPARE(ColorText::parse(QStringLiteral("$00FF8040")), QColor(0x40, 0x80, 0xFF));
        QCOMPARE(ColorText::format(QColor(255, 0, 0)), QStringLiteral("clRed"));
        QCOMPARE(ColorText::format(QColor(1, 2, 3)), QStringLiteral("$00030201"));
    }

    void iniRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Font.ini"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("List"), QStringLiteral("Font")), QString());
        QVERIFY(IniFile::writeString(path, QStringLiteral("NormalText"), QStringLiteral("Font"),
                                     QStringLiteral("B Koodak")));
        QVERIFY(IniFile::writeString(path, QStringLiteral("NormalText"), QStringLiteral("Size"), QStringLiteral("13")));
        QVERIFY(IniFile::writeString(path, QStringLiteral("Tree"), QStringLiteral("Font"), QStringLiteral("نازلی")));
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
        QVERIFY(bytes.startsWith("[NormalText]\r\nFont=B Koodak\r\nSize=14\r\n"));
        QVERIFY(!IniFile::writeString(dir.filePath(QStringLiteral("missing/dir/x.ini")), QStringLiteral("a"),
                                      QStringLiteral("b"), QStringLiteral("c")));
    }

    void iniWrittenByHand()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Font.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[ List ]\r\nColor = clRed \r\n  Font =  B Koodak\t\r\nColor=clBlue\r\n"
                "[Tree]\r\nSize=12\r\n[list]\r\nSize=99\r\n[tree]\r\nSize=13\r\nFont=Nazli\r\n");
        f.close();
        // Trimmed names and values; a key or a section given twice: the first occurrence.
        QCOMPARE(IniFile::readString(path, QStringLiteral("List"), QStringLiteral("Color")), QStringLiteral("clRed"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("List"), QStringLiteral("Font")), QStringLiteral("B Koodak"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("List"), QStringLiteral("Size")), QString());
        QCOMPARE(IniFile::readString(path, QStringLiteral("Tree"), QStringLiteral("Size")), QStringLiteral("12"));
        QCOMPARE(IniFile::readString(path, QStringLiteral("Tree"), QStringLiteral("Font")), QString());
    }

    void folding()
    {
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
        QTest::newRow("long cut") << QString(600, QLatin1Char('x')) << QString(500, QLatin1Char('x'));
        const QString pair = QString::fromUtf16(u"\U0001F600");
        QTest::newRow("pair not split") << QString(499, QLatin1Char('x')) + pair + "y"
                                        << QString(499, QLatin1Char('x'));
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
        QTest::newRow("three levels") << qint64(3) << "A/B/C/D";
        QTest::newRow("title with slash kept") << qint64(4) << "A/B/C/D/E";
        QTest::newRow("missing branch") << qint64(99) << "";
        QTest::newRow("missing parent") << qint64(5) << "F";
        QTest::newRow("cycle ends") << qint64(6) << "H/G";
    }
    void pathWalk()
    {
        QFETCH(qint64, start);
        QFETCH(QString, path);
        const QHash<qint64, BranchLink> branches{{1, {"A", 0}},  {2, {"B", 1}}, {3, {"C/D", 2}}, {4, {"E", 3}},
                                                 {5, {"F", 77}}, {6, {"G", 7}}, {7, {"H", 6}}};
        int calls = 0;
        const QString got = subjectPath(start, [&](qint64 id) -> std::optional<BranchLink> {
            ++calls;
            if (!branches.contains(id))
                return std::nullopt;
            return branches.value(id);
        });
        QCOMPARE(got, path);
        QVERIFY(calls < 10);
    }

    void persianDigits()
    {
        QCOMPARE(persianNumber(1596), QStringLiteral("۱۵۹۶"));
        QCOMPARE(toPersianDigits(QStringLiteral("150%")), QStringLiteral("۱۵۰%"));
        // Both digit sets read back as the same number; other characters stay.
        QCOMPARE(toAsciiDigits(QStringLiteral("۱۵٠x")), QStringLiteral("150x"));
        QCOMPARE(toAsciiDigits(toPersianDigits(QStringLiteral("0123456789"))), QStringLiteral("0123456789"));
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
