/*
 * Runs every folding rule through the UTF-16, UTF-8 and position-keeping functions and compares
 * them with one expected text, so that the forms cannot drift apart. The byte tests then cover
 * what foldUtf8 does beyond that: its return value tells plain input from the rest, and malformed
 * bytes are written out as the characters read. The last tests go through SearchExpression and
 * matchRanges, which must split a search before folding it and map a match back to the stored
 * text. Each function ending in _data fills the rows for the test of the same name.
 */
#include "core/searchexpression.h"
#include "core/textfolding.h"

#include <QtTest>

// The search folding is a contract shared by the word index, the scan, the typed terms and the
// highlight: every rule once, in both the UTF-16 and the UTF-8 form.
class TestTextFolding : public QObject
{
    Q_OBJECT

private slots:
    void everyRule_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Both ends are included: 0610 to 061A puts eleven marks between the two letters, and one
        // that survives fails the row. The last value must stay below 0xFFFF, or the char16_t
        // counter would wrap and the loop would not end.
        auto removed = [](const char *name, char16_t first, char16_t last) {
            QString all;
            for (char16_t c = first; c <= last; ++c)
                all += QChar(c);
            // A mark between two letters disappears; the letters stay.
            QTest::newRow(name) << QStringLiteral("\u0628") + all + QStringLiteral("\u062A")
                                << QStringLiteral("\u0628\u062A");
        };
        removed("marks 0610-061A", 0x0610, 0x061A);
        removed("ALM 061C", 0x061C, 0x061C);
        removed("tatweel 0640", 0x0640, 0x0640);
        removed("harakat 064B-065F", 0x064B, 0x065F);
        removed("superscript alef 0670", 0x0670, 0x0670);
        removed("quranic 06D6-06DC", 0x06D6, 0x06DC);
        // The ranges leave gaps at 06DD, 06DE and 06E9, which are kept. The row of kept neighbours
        // below checks them.
        removed("quranic 06DF-06E8", 0x06DF, 0x06E8);
        removed("quranic 06EA-06ED", 0x06EA, 0x06ED);
        removed("ZWNJ ZWJ LRM RLM", 0x200C, 0x200F);
        // The target form U+06CC is in the input as well, so text that is already folded must come
        // through unchanged.
        QTest::newRow("yeh forms") << QStringLiteral("\u064A\u0649\u0626\u06CC")
                                   << QStringLiteral("\u06CC\u06CC\u06CC\u06CC");
        QTest::newRow("kaf") << QStringLiteral("\u0643\u06A9") << QStringLiteral("\u06A9\u06A9");
        QTest::newRow("alef forms") << QStringLiteral("\u0622\u0623\u0625\u0671\u0627")
                                    << QStringLiteral("\u0627\u0627\u0627\u0627\u0627");
        QTest::newRow("waw hamza") << QStringLiteral("\u0624") << QStringLiteral("\u0648");
        QTest::newRow("teh marbuta, heh yeh")
            << QStringLiteral("\u0629\u06C0\u0647") << QStringLiteral("\u0647\u0647\u0647");
        // Both digit sets fold to ASCII, so a number is found whichever of the three ways it was
        // typed.
        QTest::newRow("arabic-indic digits")
            << QStringLiteral("\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669") << "0123456789";
        QTest::newRow("persian digits") << QStringLiteral(
            "\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9")
                                        << "0123456789";
        // Neighbours of the ranges and everything else stay.
        QTest::newRow("kept neighbours") << QStringLiteral(
            "\u060F\u061B\u061F\u0641\u0660\u066A\u06D5\u06DD\u06DE\u06E9\u06EE\u200B\u2010")
                                         << QStringLiteral("\u060F\u061B\u061F\u0641"
                                                           "0"
                                                           "\u066A\u06D5\u06DD\u06DE\u06E9\u06EE\u200B\u2010");
        QTest::newRow("latin and case kept") << "Hello, World 42 %_"
                                             << "Hello, World 42 %_";
        // These characters are surrogate pairs in UTF-16 and four bytes in UTF-8. Both forms must
        // pass them through whole and still remove the mark that follows.
        QTest::newRow("outside the BMP kept")
            << QStringLiteral("a\U0001F600\U0001D11E\u064E") << QStringLiteral("a\U0001F600\U0001D11E");
        QTest::newRow("a word typed two ways") << QStringLiteral("\u062C\u0627\u064A\u06AF\u0627\u0647\u064A")
                                               << QStringLiteral("\u062C\u0627\u06CC\u06AF\u0627\u0647\u06CC");
        QTest::newRow("vowelled") << QStringLiteral("\u0646\u064E\u0645\u0627\u0632")
                                  << QStringLiteral("\u0646\u0645\u0627\u0632");
        // The half space is removed, not turned into a space, so the two parts become one word.
        QTest::newRow("half space") << QStringLiteral("\u0645\u06CC\u200C\u0634\u0648\u062F")
                                    << QStringLiteral("\u0645\u06CC\u0634\u0648\u062F");
        QTest::newRow("empty") << QString() << QString();
    }
    void everyRule()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(foldForSearch(in), out);
        std::string utf8;
        const QByteArray bytes = in.toUtf8();
        // The length is passed along, so the input is not taken to end at a NUL.
        foldUtf8(bytes.constData(), bytes.size(), utf8);
        QCOMPARE(QString::fromStdString(utf8), out);
        // source[i] is the index in the input of the character that became out[i]. For the half
        // space row it is 0, 1, 3, 4, 5, skipping the removed U+200C at 2.
        const FoldedText positions = foldWithPositions(in);
        QCOMPARE(positions.text, out);
        // Must come before the loop, which reads source at every index of out.
        QCOMPARE(positions.source.size(), out.size());
        for (int i = 0; i < out.size(); ++i)
            QCOMPARE(QChar(foldUnit(in[positions.source[i]].unicode())), out[i]);
    }

    // Plain: what LIKE reads back character for character as its bytes; anything else is
    // left to LIKE itself.
    void plainUtf8_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<bool>("plain");
        QTest::newRow("persian, marks, half space")
            << QStringLiteral("\u0646\u064E\u0645\u0627\u0632 \u0645\u06CC\u200C\u0634").toUtf8() << true;
        // U+FFFC is the last character before U+FFFD, which is not plain, so this row holds the
        // upper edge.
        QTest::newRow("latin, emoji, U+FFFC") << QStringLiteral("Ab \U0001F600 \uFFFC").toUtf8() << true;
        QTest::newRow("empty") << QByteArray() << true;
        // The explicit length keeps the NUL and the b after it. Without it the array would end at
        // the NUL.
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
        QTest::newRow("continuation too many") << QByteArray("\xD8\xA7\xA7") << false;
        QTest::newRow("lone continuation") << QByteArray("a\x80") << false;
        QTest::newRow("cut at the end") << QByteArray("a\xD8") << false;
        // The literal is split because a is a hex digit and would otherwise be read as part of the
        // \x escape.
        QTest::newRow("lead without continuation") << QByteArray("\xD8"
                                                                 "a")
                                                   << false;
        QTest::newRow("overlong") << QByteArray("\xC0\x80") << false;
        // The bits give 0x80, which fits in two bytes, so the three-byte form is not how the
        // character is properly written.
        QTest::newRow("overlong, three bytes") << QByteArray("\xE0\x82\x80") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        // This is well-formed UTF-8 and still not plain. It is also the character that unreadable
        // bytes turn into.
        QTest::newRow("U+FFFD") << QByteArray("\xEF\xBF\xBD") << false;
        QTest::newRow("U+FFFF") << QByteArray("\xEF\xBF\xBF") << false;
        // The bits give 0x110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    }
    void plainUtf8()
    {
        QFETCH(QByteArray, in);
        QFETCH(bool, plain);
        std::string out;
        // Only the return value matters here; the folded text is checked in the other tests.
        QCOMPARE(foldUtf8(in.constData(), in.size(), out), plain);
    }

    // Malformed bytes are read as SQLite's LIKE reads them and written back as the characters
    // read, folded: a lead byte takes every continuation byte after it, what is no character is
    // U+FFFD, a lone continuation byte the character of its value.
    void malformedBytes_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        const QByteArray fffd("\xEF\xBF\xBD");
        // D8 alone carries the value 0x18. A lead byte that ends below 0x80 is no character, so it
        // becomes U+FFFD and the letter P is kept.
        QTest::newRow("lead D8 before a letter") << QByteArray("x\xD8Py") << "x" + fffd + "Py";
        // The question the exact search missed: U+064A, a lone lead, then U+0622 (folded to U+0627).
        QTest::newRow("lone lead before a character")
            << QByteArray("\xD9\x8A\xD9\xD8\xA2") << "\xDB\x8C" + fffd + "\xD8\xA7";
        // The first D9 stands alone and gives U+FFFD. The second joins 8B as U+064B, a mark, and
        // is removed.
        QTest::newRow("lead D9 with a lead after it") << QByteArray("\xD9\xD9\x8B") << fffd;
        QTest::newRow("lone lead at the end") << QByteArray("ab\xDB") << "ab" + fffd;
        QTest::newRow("lone continuation") << QByteArray("a\xA7"
                                                         "b")
                                           << QByteArray("a\xC2\xA7"
                                                         "b");
        // The lone lead is not read together with the lead of the mark after it.
        QTest::newRow("lone lead, mark, letter") << QByteArray("\xD9\xD9\x8B\xD8\xA7") << fffd + "\xD8\xA7";
        // D8 A7 is 0x627, and the extra A7 shifts that by six bits and adds 0x27. The result is
        // U+189E7, written back in four bytes.
        QTest::newRow("continuation too many") << QByteArray("\xD8\xA7\xA7") << QByteArray("\xF0\x98\xA7\xA7");
        QTest::newRow("overlong NUL") << QByteArray("a\xC0\x80") << "a" + fffd;
        // The value is 0x622, so the overlong form is read as that alef and then folded to U+0627.
        // Only values below 0x80 are turned into U+FFFD for being overlong, as in the row above.
        QTest::newRow("overlong alef, folded") << QByteArray("\xE0\x98\xA2") << QByteArray("\xD8\xA7");
        // The bits give 0x200C, so folding must act on the value read and not on the usual byte
        // pattern of the half space.
        QTest::newRow("overlong ZWNJ, removed") << QByteArray("a\xF0\x82\x80\x8C"
                                                              "b")
                                                << QByteArray("ab");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << fffd;
        QTest::newRow("U+FFFE") << QByteArray("\xEF\xBF\xBE") << fffd;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << fffd;
        // Neither byte has a continuation after it, so each becomes its own U+FFFD.
        QTest::newRow("bytes F8-FF") << QByteArray("\xF8\xFF") << fffd + fffd;
        QTest::newRow("NUL kept") << QByteArray("\xD9\x8A\0\xD9\x8A", 5) << QByteArray("\xDB\x8C\0\xDB\x8C", 5);
    }
    void malformedBytes()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        std::string folded;
        foldUtf8(in.constData(), in.size(), folded);
        // Compared as hex so that a failure shows NULs and malformed bytes legibly.
        QCOMPARE(QByteArray::fromStdString(folded).toHex(' '), out.toHex(' '));
    }

    // The operators are found in the raw text, and only then is each term folded.
    void operatorsBeforeFolding()
    {
        // The tatweel U+0640 is an operator here, and folding removes it. Folded first, the two
        // words around it would run together as one term.
        const SearchExpression e = SearchExpression::parse(
            QStringLiteral("\u0646\u064E\u0645\u0627\u0632\u0640\u0648\u0636\u0648*a+b-c\u00D7d"));
        QStringList terms;
        QList<int> joiners;
        for (const auto &t : e.terms()) {
            terms << t.text;
            joiners << int(t.joiner);
        }
        QCOMPARE(terms,
                 QStringList({QStringLiteral("\u0646\u0645\u0627\u0632"), QStringLiteral("\u0648\u0636\u0648"), "a",
                              "b", "c", "d"}));
        QCOMPARE(joiners,
                 QList<int>({SearchExpression::And, SearchExpression::AndNot, SearchExpression::Or,
                             SearchExpression::And, SearchExpression::AndNot, SearchExpression::Or}));
        // Exact: the terms as typed, with only the editor's two letters folded.
        const SearchExpression exact = SearchExpression::parse(QStringLiteral("\u0646\u064E\u0645\u0627\u0632\u06A9"),
                                                               Letters::Exact);
        // The vowel mark stays, and U+06A9 becomes U+0643, the opposite direction to the tolerant
        // folding above.
        QCOMPARE(exact.terms().first().text, QStringLiteral("\u0646\u064E\u0645\u0627\u0632\u0643"));
    }

    // The highlight covers the stored characters whose folded form matched.
    void matchRangesCoverStoredCharacters_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("tolerant");
        QTest::addColumn<QString>("marked");
        const QString vowelled = QStringLiteral(
            "\u0627\u0648\u0644 \u0646\u064E\u0645\u0627\u0632\u0650 \u0646\u0645\u0627\u0632");
        // The mark after the last letter is inside the brackets although it matches nothing in the
        // search, so a highlight does not split a letter from its mark.
        QTest::newRow("marks inside and after")
            << vowelled << QStringLiteral("\u0646\u0645\u0627\u0632") << true
            << QStringLiteral("\u0627\u0648\u0644 [\u0646\u064E\u0645\u0627\u0632\u0650] [\u0646\u0645\u0627\u0632]");
        QTest::newRow("exact misses the vowelled")
            << vowelled << QStringLiteral("\u0646\u0645\u0627\u0632") << false
            << QStringLiteral("\u0627\u0648\u0644 \u0646\u064E\u0645\u0627\u0632\u0650 [\u0646\u0645\u0627\u0632]");
        QTest::newRow("zwnj inside") << QStringLiteral("\u0645\u06CC\u200C\u0634\u0648\u062F")
                                     << QStringLiteral("\u0645\u06CC\u0634\u0648\u062F") << true
                                     << QStringLiteral("[\u0645\u06CC\u200C\u0634\u0648\u062F]");
        QTest::newRow("arabic yeh typed") << QStringLiteral("\u062C\u0627\u06CC\u06AF\u0627\u0647\u06CC")
                                          << QStringLiteral("\u062C\u0627\u064A\u06AF\u0627\u0647\u064A") << true
                                          << QStringLiteral("[\u062C\u0627\u06CC\u06AF\u0627\u0647\u06CC]");
        // The _ takes one character and the % as few as it can: the match ends at the first T
        // after "One ", not at the T of Three.
        QTest::newRow("wildcards, ascii case") << "One Two Three"
                                               << "o_e%T" << true << "[One T]wo Three";
        QTest::newRow("every term, not the excepted one")
            << "a b c a" << QStringLiteral("a\u00D7b-c") << true << "[a] [b] c [a]";
        // The _ must take the whole second emoji, both UTF-16 units, or the closing bracket would
        // land inside a surrogate pair.
        QTest::newRow("outside the BMP") << QStringLiteral("x\U0001F600\U0001F600y") << QStringLiteral("\U0001F600_")
                                         << true << QStringLiteral("x[\U0001F600\U0001F600]y");
        // The terms match 0 to 4 and 2 to 6, which come back as the single range 0 to 6.
        QTest::newRow("overlapping terms merge") << "abcdef"
                                                 << "abcd+cdef" << true << "[abcdef]";
    }
    void matchRangesCoverStoredCharacters()
    {
        QFETCH(QString, stored);
        QFETCH(QString, search);
        QFETCH(bool, tolerant);
        QFETCH(QString, marked);
        QString shown = stored;
        const auto ranges = matchRanges(stored,
                                        SearchExpression::parse(search, tolerant ? Letters::Tolerant : Letters::Exact));
        // Works from the last range back, and puts in each end before its start, so the positions
        // still to be used do not shift. This needs the ranges in ascending order and apart. In "a
        // b c a" the bracket at 7 goes in first and the one at 0 last.
        for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
            shown.insert(it->second, QLatin1Char(']'));
            shown.insert(it->first, QLatin1Char('['));
        }
        QCOMPARE(shown, marked);
    }
};

QTEST_MAIN(TestTextFolding)
#include "tst_textfolding.moc"
