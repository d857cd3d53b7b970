/*
 * Tests RtfReader and RtfWriter from both sides: documents built in memory are written and read
 * back, the writer's bytes are searched for fixed control words, and stored fixture files are read
 * and compared with expected texts and formats. The helpers turn a document into values that can
 * be compared, such as the texts of its blocks, the side a block is shown on, and the format at a
 * given word. The last slot feeds the reader input that is not RTF and expects failure and an
 * emptied document. Each slot makes its own documents, so the slots do not depend on their order.
 */
#include "core/rtfreader.h"
#include "core/rtfwriter.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QtTest>

namespace {

const QString kPersian = QStringLiteral("پرسش: آیا نماز مسافر شکسته است؟");
const QString kLineSeparator = QString(QChar::LineSeparator);

// QAKB_FIXTURES has to be a string literal, because the compiler joins it to the literal beside
// it.
QString fixture(const QString &name)
{
    return QStringLiteral(QAKB_FIXTURES "/rtf/") + name;
}

// Where a block is shown: Qt mirrors left and right in a right-to-left block unless absolute.
QString shownAlignment(const QTextBlock &block)
{
    // Centre and justify look the same in both directions, so they are settled before the
    // mirroring below.
    const Qt::Alignment a = block.blockFormat().alignment();
    if (a & Qt::AlignHCenter)
        return QStringLiteral("centre");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    // Whatever is not marked right counts as left. A plain AlignLeft in a right-to-left block
    // starts as false, is flipped, and gives "right"; AlignRight with AlignAbsolute is not flipped
    // and gives "right" too.
    bool right = a & Qt::AlignRight;
    if (!(a & Qt::AlignAbsolute) && block.textDirection() == Qt::RightToLeft)
        right = !right;
    return right ? QStringLiteral("right") : QStringLiteral("left");
}

QString direction(const QTextBlock &block)
{
    // textDirection, unlike the layout direction in the format, also gives an answer when the
    // format says auto: Qt then works it out from the text.
    return block.textDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

// Block texts keep the line separator of a break inside a paragraph. toPlainText would turn it
// into a newline, and a break could no longer be told from a new paragraph.
QStringList blockTexts(const QTextDocument &doc)
{
    QStringList texts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts;
}

// Gives the first block that contains the text, or an invalid block when none does, so the text
// should be one that occurs early and only where it is meant.
QTextBlock blockWith(const QTextDocument &doc, const QString &text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(text))
            return b;
    return QTextBlock();
}

// The character format at the first occurrence of text.
QTextCharFormat formatAt(const QTextDocument &doc, const QString &text)
{
    // The search ignores case and stops at the first match, so a word that also occurs earlier in
    // the document would give the format of that earlier place.
    const QTextCursor found = doc.find(text);
    if (found.isNull())
        return QTextCharFormat();
    // QTextCursor takes only a non-const document. The cursor here is moved and read, and the
    // document is not changed through it.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // charFormat describes the character before the cursor, hence the step of one: for a match at
    // position 0 the cursor goes to 1 and reports the format of character 0.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

// The caller owns the document and keeps it in a QScopedPointer. It is returned even when reading
// fails, after a warning, so the comparisons in the calling slot are what fail the test.
QTextDocument *readFixture(const QString &name)
{
    auto *doc = new QTextDocument;
    if (!RtfReader::readFile(fixture(name), doc))
        qWarning() << "cannot read" << name;
    return doc;
}

// One paragraph to be built by roundTrip. The alignment is stored as given to Qt, so whether it is
// mirrored depends on the direction beside it and on AlignAbsolute.
struct Para
{
    QString text;
    Qt::Alignment align;
    Qt::LayoutDirection dir;
};

}  // namespace

// A round trip alone would not notice a mistake that reader and writer share. The fixtures hold
// the reader to files with known content, and writerOutputIsWhatWordProcessorsRead holds the
// writer to fixed control words.
class TestRtf : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void roundTripKeepsCharacterFormats();
    void horizontalRuleBecomesBorderAndBack();
    void writerOutputIsWhatWordProcessorsRead();
    void fixtureText_data();
    void fixtureText();
    void persianCodePageFixture();
    void unicodeFallbackFixture();
    void latinWordProcessorFixture();
    void libreOfficeFixture();
    void pictures();
    void notRtf_data();
    void notRtf();
};

void TestRtf::roundTrip_data()
{
    QTest::addColumn<QVector<Para>>("paras");
    // With AlignAbsolute the right side stays the right side; without it a right-to-left block
    // would be shown on the left.
    const auto rtlRight = Qt::AlignRight | Qt::AlignAbsolute;
    QTest::newRow("persian lines") << QVector<Para>{
        {QStringLiteral("موضوع: احکام/نماز"), rtlRight, Qt::RightToLeft},
        {kPersian, rtlRight, Qt::RightToLeft},
        {QStringLiteral("پاسخ: بله، در سفر شرعی."), rtlRight, Qt::RightToLeft}};
    // The last paragraph sets no direction. Its first letter is Latin, so Qt takes it as left to
    // right although Persian follows, and the copy must come out the same way.
    QTest::newRow("four alignments, both directions")
        << QVector<Para>{{QStringLiteral("چپ"), Qt::AlignLeft, Qt::RightToLeft},     // mirrored: shown on the right
                         {QStringLiteral("راست"), Qt::AlignRight, Qt::RightToLeft},  // mirrored: shown on the left
                         {QStringLiteral("وسط"), Qt::AlignHCenter, Qt::RightToLeft},
                         {QStringLiteral("هم‌تراز"), Qt::AlignJustify, Qt::RightToLeft},
                         {QStringLiteral("left"), Qt::AlignLeft, Qt::LeftToRight},
                         {QStringLiteral("right"), Qt::AlignRight, Qt::LeftToRight},
                         {QStringLiteral("persian without a direction: سلام"), Qt::AlignRight | Qt::AlignAbsolute,
                          Qt::LayoutDirectionAuto}};
    // Everything here that looks like a control word must come back as plain characters. The
    // closing brace before the opening one at the end would also upset the group nesting if it
    // were written unescaped.
    QTest::newRow("RTF syntax in the text") << QVector<Para>{
        {QStringLiteral("{\\rtf1 \\par} \\'e9 \\u1587? {\\*\\x} \\\\ }{"), Qt::AlignLeft, Qt::LeftToRight},
        {QStringLiteral("آکولاد {پرسش} و \\ بک‌اسلش"), rtlRight, Qt::RightToLeft}};
    QTest::newRow("outside the basic plane")
        << QVector<Para>{{QStringLiteral("لبخند 😀 و 𝄞 end"), rtlRight, Qt::RightToLeft},
                         {QStringLiteral("😀"), Qt::AlignLeft, Qt::LeftToRight}};
    // Empty paragraphs stand first, in the middle and last, where a reader or writer could most
    // easily drop one or add one.
    QTest::newRow("empty paragraphs, tabs and line breaks")
        << QVector<Para>{{QString(), rtlRight, Qt::RightToLeft},
                         {QStringLiteral("یک\tدو") + kLineSeparator + QStringLiteral("سه"), rtlRight, Qt::RightToLeft},
                         {QString(), rtlRight, Qt::RightToLeft},
                         {QStringLiteral("Latin: café, naïve, “quotes”, €, ü"), Qt::AlignLeft, Qt::LeftToRight},
                         {QString(), Qt::AlignLeft, Qt::LeftToRight}};
}

void TestRtf::roundTrip()
{
    QFETCH(QVector<Para>, paras);
    QTextDocument original;
    QTextCursor cursor(&original);
    for (int i = 0; i < paras.size(); ++i) {
        QTextBlockFormat f;
        f.setAlignment(paras[i].align);
        f.setLayoutDirection(paras[i].dir);
        // A new document already has one block, so the first paragraph uses that; inserting here
        // too would put an empty block in front.
        if (i > 0)
            cursor.insertBlock();
        // A new block takes over the format of the one before it, so the format is set for each
        // paragraph, the first included.
        cursor.setBlockFormat(f);
        cursor.insertText(paras[i].text);
    }

    QTextDocument copy;
    QVERIFY(RtfReader::read(RtfWriter::write(original), &copy));

    // A failed comparison leaves the slot, so past this line both documents have the same number
    // of blocks. The loop relies on that, as it only watches the end of the original.
    QCOMPARE(blockTexts(copy), blockTexts(original));
    for (QTextBlock a = original.begin(), b = copy.begin(); a.isValid(); a = a.next(), b = b.next()) {
        // The side shown is compared, not the flags: the same place can be stored as a mirrored
        // left or as an absolute right, and either is a correct result.
        QCOMPARE(shownAlignment(b), shownAlignment(a));
        QCOMPARE(direction(b), direction(a));
    }
}

// Three runs follow each other in one paragraph, and each lacks something the one before it had.
// Checking them in turn shows that bold, blue, italic and underline start where they should and
// also end there.
void TestRtf::roundTripKeepsCharacterFormats()
{
    QTextDocument original;
    QTextCursor cursor(&original);
    QTextCharFormat heading;
    heading.setFontFamilies({QStringLiteral("B Davat")});
    heading.setFontPointSize(13);
    heading.setFontWeight(QFont::Bold);
    heading.setForeground(QColor(Qt::blue));
    QTextCharFormat keywords;
    keywords.setFontFamilies({QStringLiteral("Tahoma")});
    keywords.setFontPointSize(9);
    keywords.setFontItalic(true);
    keywords.setFontUnderline(true);
    keywords.setForeground(QColor(128, 0, 0));
    QTextCharFormat normal;
    normal.setFontFamilies({QStringLiteral("B Koodak")});
    // RTF counts font sizes in half points, so 12.5 is written as 25 and comes back exactly; a
    // size rounded to whole points would be noticed here.
    normal.setFontPointSize(12.5);
    cursor.insertText(QStringLiteral("پرسش:"), heading);
    cursor.insertText(QStringLiteral(" موضوع "), keywords);
    cursor.insertText(QStringLiteral("متن"), normal);

    QTextDocument copy;
    QVERIFY(RtfReader::read(RtfWriter::write(original), &copy));
    QCOMPARE(copy.toPlainText(), original.toPlainText());

    const QTextCharFormat h = formatAt(copy, QStringLiteral("پرسش:"));
    QCOMPARE(h.fontFamilies().toStringList(), QStringList{QStringLiteral("B Davat")});
    QCOMPARE(h.fontPointSize(), 13.0);
    QCOMPARE(h.fontWeight(), int(QFont::Bold));
    QCOMPARE(h.foreground().color(), QColor(Qt::blue));
    QVERIFY(!h.fontItalic() && !h.fontUnderline());

    const QTextCharFormat k = formatAt(copy, QStringLiteral("موضوع"));
    QCOMPARE(k.fontFamilies().toStringList(), QStringList{QStringLiteral("Tahoma")});
    QCOMPARE(k.fontPointSize(), 9.0);
    QVERIFY(k.fontItalic() && k.fontUnderline());
    // Anything below Bold will do, so the reader may set a normal weight or leave the weight out.
    QVERIFY(k.fontWeight() < QFont::Bold);
    QCOMPARE(k.foreground().color(), QColor(128, 0, 0));

    const QTextCharFormat n = formatAt(copy, QStringLiteral("متن"));
    QCOMPARE(n.fontFamilies().toStringList(), QStringList{QStringLiteral("B Koodak")});
    QCOMPARE(n.fontPointSize(), 12.5);
    // The run was written without a colour and must come back without one. An explicit black would
    // look alike on white paper but would no longer follow the palette.
    QCOMPARE(n.foreground().style(), Qt::NoBrush);
}

void TestRtf::horizontalRuleBecomesBorderAndBack()
{
    QTextDocument original;
    // Qt's HTML import makes the rule a block of its own, marked by the trailing ruler property.
    original.setHtml(QStringLiteral("<p dir=rtl>موضوع</p><hr><p dir=rtl>پرسش</p>"));
    int rules = 0;
    for (QTextBlock b = original.begin(); b.isValid(); b = b.next())
        rules += b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    // Makes sure there is a rule to lose: with none in the original, the comparison at the end
    // would hold without showing anything.
    QCOMPARE(rules, 1);

    const QByteArray rtf = RtfWriter::write(original);
    // A bottom border, drawn single and 10 twips wide, which is half a point. RTF has it as a
    // paragraph property, so the rule travels as an empty paragraph with a border.
    QVERIFY(rtf.contains("\\brdrb\\brdrs\\brdrw10"));

    QTextDocument copy;
    QVERIFY(RtfReader::read(rtf, &copy));
    QCOMPARE(blockTexts(copy), blockTexts(original));
    for (QTextBlock a = original.begin(), b = copy.begin(); a.isValid(); a = a.next(), b = b.next())
        QCOMPARE(b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth),
                 a.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
}

void TestRtf::writerOutputIsWhatWordProcessorsRead()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextBlockFormat rtl;
    rtl.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    rtl.setLayoutDirection(Qt::RightToLeft);
    cursor.setBlockFormat(rtl);
    QTextCharFormat koodak;
    koodak.setFontFamilies({QStringLiteral("B Koodak")});
    cursor.insertText(kPersian + QStringLiteral(" 😀"), koodak);
    cursor.insertBlock(QTextBlockFormat());
    QTextCharFormat arial;
    arial.setFontFamilies({QStringLiteral("Arial")});
    cursor.insertText(QStringLiteral("plain {Latin} \\ text"), arial);

    const QByteArray rtf = RtfWriter::write(doc);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1256"));
    // The cast is needed where char is signed: a byte such as 0xE9 would be negative there and
    // pass the comparison.
    for (char c : rtf)
        QVERIFY2(uchar(c) < 0x80, "RTF must be 7-bit");
    // Character set 178 is the Arabic one and 0 the ANSI one. persianCodePageFixture shows that
    // this number also decides how a reader decodes the bytes of a run.
    QVERIFY(rtf.contains("\\fcharset178 B Koodak;"));
    QVERIFY(rtf.contains("\\fcharset0 Arial;"));
    // \pard resets the paragraph, so direction and alignment have to come after it. The next check
    // looks for the same order in the second block, whose format is a default one.
    QVERIFY(rtf.contains("\\pard\\rtlpar\\qr"));
    QVERIFY(rtf.contains("\\pard\\ltrpar\\ql"));
    QVERIFY(rtf.contains("\\rtlch"));
    QVERIFY(rtf.contains("\\u1662?"));             // پ
    QVERIFY(rtf.contains("\\u-10179?\\u-8704?"));  // U+1F600 as its surrogate pair
    QVERIFY(rtf.contains("plain \\{Latin\\} \\\\ text"));
    QVERIFY(rtf.trimmed().endsWith('}'));
}

// Every row names a file, pieces of text that must be found, and pieces that must not be. The
// second list holds things such as style and font names, which RTF keeps beside the text and which
// show up in it when a group is not skipped.
void TestRtf::fixtureText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // The expected words have the Arabic yeh, not the Persian one, because code page 1256 has no
    // Persian yeh. Typing them on a Persian keyboard would make this row fail.
    QTest::newRow("persian cp1256")
        << "persian-cp1256.rtf"
        << QStringList{QStringLiteral("راهنماي پرسش و پاسخ"), QStringLiteral("اين متن با کدپيج 1256 نوشته شده است."),
                       QStringLiteral("گفتار\tنوشتار") + kLineSeparator + QStringLiteral("چکيده"),
                       QStringLiteral("ژرفا"), QStringLiteral("Øresund and Café")}
        << QStringList{QStringLiteral("HIDDEN"),  QStringLiteral("سربرگ"),   QStringLiteral("نويسنده"),
                       QStringLiteral("Normal"),  QStringLiteral("heading"), QStringLiteral("Msftedit"),
                       QStringLiteral("Nazanin"), QStringLiteral(";")};
    QTest::newRow("unicode fallbacks") << "unicode-fallback.rtf"
                                       << QStringList{QStringLiteral("سلام دنیا"),
                                                      QStringLiteral("پچگک\u200Cی"),
                                                      QStringLiteral("مهرنور"),
                                                      QStringLiteral("تاب"),
                                                      QStringLiteral("smile 😀 clef 𝄞\tdone") + kLineSeparator
                                                          + QStringLiteral("next"),
                                                      QStringLiteral("آید")}
                                       << QStringList{QStringLiteral("?"), QStringLiteral("ansi copy"),
                                                      QStringLiteral("Riched20")};
    QTest::newRow("latin word processor")
        << "latin-cp1252.rtf"
        << QStringList{QStringLiteral("Café “quoted” costs 5€ bold and italic and underlined."),
                       QStringLiteral("Centred red title"),
                       QStringLiteral("Right aligned\twith a tab") + kLineSeparator + QStringLiteral("and a break"),
                       QStringLiteral("Justified text with a link to example.org.")}
        << QStringList{QStringLiteral("HIDDEN"),    QStringLiteral("Jane"),      QStringLiteral("Default Paragraph"),
                       QStringLiteral("intro"),     QStringLiteral("HYPERLINK"), QStringLiteral("504b03"),
                       QStringLiteral("heading 1"), QStringLiteral("wordml"),    QStringLiteral("Times New Roman"),
                       QStringLiteral(".;")};
    // The question in the text ends in the Persian question mark, which is another character, so
    // the ASCII one can still be listed as absent.
    QTest::newRow("libreoffice")
        << "libreoffice-persian.rtf"
        << QStringList{QStringLiteral("موضوع: احکام/نماز/مسافر"),
                       QStringLiteral("آیا نماز مسافر {شکسته} است؟ \\ 😀 می‌خواهم"),
                       QStringLiteral("خط دوم\tبا تب"), QStringLiteral("بله، در سفر شرعی English words")}
        << QStringList{QStringLiteral("Normal"), QStringLiteral("Heading"), QStringLiteral("LibreOffice"),
                       QStringLiteral("Liberation"), QStringLiteral("?")};
    QTest::newRow("pictures") << "pictures.rtf"
                              << QStringList{QStringLiteral("before "), QStringLiteral(" after"), QStringLiteral("end")}
                              << QStringList{QStringLiteral("0100"), QStringLiteral("shapeType"),
                                             QStringLiteral("6f8b"), QStringLiteral("ffd8")};
}

void TestRtf::fixtureText()
{
    QFETCH(QString, file);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QScopedPointer<QTextDocument> doc(readFixture(file));
    const QString text = blockTexts(*doc).join(QLatin1Char('\n'));  // keeps line separators
    // The messages print the whole text read, so a failure shows what the reader made of the file
    // without a debugger.
    for (const QString &s : present)
        QVERIFY2(text.contains(s), qPrintable(QStringLiteral("missing «%1» in «%2»").arg(s, text)));
    for (const QString &s : absent)
        QVERIFY2(!text.contains(s), qPrintable(QStringLiteral("leaked «%1» into «%2»").arg(s, text)));
}

void TestRtf::persianCodePageFixture()
{
    QScopedPointer<QTextDocument> doc(readFixture(QStringLiteral("persian-cp1256.rtf")));
    // Pins the number of paragraphs; fixtureText looks only for pieces and would not notice an
    // empty one too many.
    QCOMPARE(doc->blockCount(), 5);

    const QTextBlock heading = doc->begin();
    QCOMPARE(shownAlignment(heading), QStringLiteral("centre"));
    QCOMPARE(direction(heading), QStringLiteral("rtl"));
    const QTextCharFormat h = formatAt(*doc, QStringLiteral("راهنماي"));
    QCOMPARE(h.fontWeight(), int(QFont::Bold));
    QCOMPARE(h.foreground().color(), QColor(0, 0, 255));
    QCOMPARE(h.fontPointSize(), 16.0);
    QCOMPARE(h.fontFamilies().toStringList(), QStringList{QStringLiteral("B Nazanin")});

    const QTextBlock body = heading.next();
    QCOMPARE(shownAlignment(body), QStringLiteral("right"));
    QCOMPARE(direction(body), QStringLiteral("rtl"));
    const QTextCharFormat b = formatAt(*doc, QStringLiteral("کدپيج"));
    QVERIFY(b.fontWeight() < QFont::Bold);
    // The heading is blue and the body has no colour at all, so the colour must end with the
    // heading and not run on into the next paragraph.
    QCOMPARE(b.foreground().style(), Qt::NoBrush);
    QCOMPARE(b.fontFamilies().toStringList(), QStringList{QStringLiteral("Tahoma")});

    // The two words are separated by a tab only: underlining has to end between them, and italic
    // must be on at the second.
    QVERIFY(formatAt(*doc, QStringLiteral("گفتار")).fontUnderline());
    QVERIFY(!formatAt(*doc, QStringLiteral("نوشتار")).fontUnderline());
    QVERIFY(formatAt(*doc, QStringLiteral("نوشتار")).fontItalic());
    QCOMPARE(formatAt(*doc, QStringLiteral("چکيده")).foreground().color(), QColor(128, 0, 0));
    QCOMPARE(shownAlignment(blockWith(*doc, QStringLiteral("ژرفا"))), QStringLiteral("justify"));

    // The Latin font's \fcharset0 decodes its bytes as cp1252 inside a cp1256 document.
    const QTextBlock latin = blockWith(*doc, QStringLiteral("resund"));
    // Ø is the letter that tells: its byte, D8, is a Persian letter in cp1256, while E9 is é in
    // both code pages. The block is looked up by "resund", so a wrongly decoded first letter is
    // reported here and not as a missing block.
    QCOMPARE(latin.text(), QStringLiteral("Øresund and Café"));
    QCOMPARE(shownAlignment(latin), QStringLiteral("left"));
    QCOMPARE(direction(latin), QStringLiteral("ltr"));
    QCOMPARE(formatAt(*doc, QStringLiteral("resund")).fontPointSize(), 10.0);
}

void TestRtf::unicodeFallbackFixture()
{
    QScopedPointer<QTextDocument> doc(readFixture(QStringLiteral("unicode-fallback.rtf")));
    // The whole list is compared, so a substitute character left behind, a lost letter or a
    // paragraph too many fails here, even where the row in fixtureText would pass.
    QCOMPARE(blockTexts(*doc),
             (QStringList{QStringLiteral("سلام دنیا"), QStringLiteral("پچگک\u200Cی"), QStringLiteral("مهرنور"),
                          QStringLiteral("تاب"),
                          QStringLiteral("smile 😀 clef 𝄞\tdone") + kLineSeparator + QStringLiteral("next"),
                          QStringLiteral("آید")}));
    QCOMPARE(direction(doc->begin()), QStringLiteral("rtl"));
    QCOMPARE(shownAlignment(doc->begin()), QStringLiteral("right"));
    QCOMPARE(direction(blockWith(*doc, QStringLiteral("smile"))), QStringLiteral("ltr"));
}

void TestRtf::latinWordProcessorFixture()
{
    QScopedPointer<QTextDocument> doc(readFixture(QStringLiteral("latin-cp1252.rtf")));
    QCOMPARE(doc->blockCount(), 4);
    // The words searched for stand in different paragraphs, one for each of the four alignments.
    QCOMPARE(shownAlignment(blockWith(*doc, QStringLiteral("Café"))), QStringLiteral("left"));
    QCOMPARE(shownAlignment(blockWith(*doc, QStringLiteral("Centred"))), QStringLiteral("centre"));
    QCOMPARE(shownAlignment(blockWith(*doc, QStringLiteral("Right aligned"))), QStringLiteral("right"));
    QCOMPARE(shownAlignment(blockWith(*doc, QStringLiteral("Justified"))), QStringLiteral("justify"));

    // The ordinary text comes first, as a base: the words after it are each checked for the one
    // property that sets them apart.
    const QTextCharFormat plain = formatAt(*doc, QStringLiteral("Café"));
    QCOMPARE(plain.fontFamilies().toStringList(), QStringList{QStringLiteral("Calibri")});
    QCOMPARE(plain.fontPointSize(), 11.0);
    QVERIFY(plain.fontWeight() < QFont::Bold && !plain.fontItalic() && !plain.fontUnderline());
    QCOMPARE(formatAt(*doc, QStringLiteral("bold")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatAt(*doc, QStringLiteral("italic")).fontItalic());
    QVERIFY(formatAt(*doc, QStringLiteral("underlined")).fontUnderline());

    const QTextCharFormat title = formatAt(*doc, QStringLiteral("Centred red title"));
    QCOMPARE(title.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    QCOMPARE(title.fontPointSize(), 16.0);
    QCOMPARE(title.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(formatAt(*doc, QStringLiteral("example.org")).foreground().color(), QColor(0, 0, 255));
}

// Each block is reduced to a short line, its first four characters or "rule", then side and
// direction, so one comparison covers the order and look of the whole page.
void TestRtf::libreOfficeFixture()
{
    QScopedPointer<QTextDocument> doc(readFixture(QStringLiteral("libreoffice-persian.rtf")));
    QStringList shown;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const bool rule = b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        // The four characters can include a blank: "آیا نماز" gives "آیا " and so two blanks
        // before the side in the list below. A block with a rule is called "rule" whatever it
        // says, so a border on the wrong paragraph shows up as well.
        shown << (rule ? QStringLiteral("rule") : b.text().left(4)) + QLatin1Char(' ') + shownAlignment(b)
                + QLatin1Char(' ') + direction(b);
    }
    QCOMPARE(shown,
             (QStringList{QStringLiteral("موضو right rtl"), QStringLiteral("rule right rtl"),
                          QStringLiteral("پرسش right rtl"), QStringLiteral("آیا  right rtl"),
                          QStringLiteral("خط د right rtl"), QStringLiteral("rule right rtl"),
                          QStringLiteral("پاسخ right rtl"), QStringLiteral("بله، right rtl"),
                          QStringLiteral("Lati left ltr"), QStringLiteral("وسط  centre rtl")}));

    // Right-to-left runs carry their font, size and weight in the associated properties.
    const QTextCharFormat label = formatAt(*doc, QStringLiteral("پرسش"));
    // These values differ from those of the path checked next, so a reader that took one format
    // for all right-to-left text would fail on one of the two.
    QCOMPARE(label.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Sans")});
    QCOMPARE(label.fontPointSize(), 13.0);
    QCOMPARE(label.fontWeight(), int(QFont::Bold));
    const QTextCharFormat path = formatAt(*doc, QStringLiteral("احکام"));
    QCOMPARE(path.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Serif")});
    QCOMPARE(path.fontPointSize(), 12.0);
    QVERIFY(path.fontWeight() < QFont::Bold);
    QCOMPARE(formatAt(*doc, QStringLiteral("موضوع")).fontPointSize(), 9.0);
    QVERIFY(formatAt(*doc, QStringLiteral("سفر")).fontItalic());
}

void TestRtf::pictures()
{
    QScopedPointer<QTextDocument> doc(readFixture(QStringLiteral("pictures.rtf")));
    QVector<QTextImageFormat> images;
    // In a QTextDocument a picture is a single object replacement character whose format is an
    // image format, so the fragments are walked and not the texts.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images << it.fragment().charFormat().toImageFormat();
    // The PNG (not its metafile copy) and the JPEG; the bare metafile is left out.
    QCOMPARE(images.size(), 2);

    // The format holds only a name; the pixels are a resource of the document under that name. A
    // missing resource gives a null image, and the size check fails.
    const QImage png = doc->resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
    QCOMPARE(png.size(), QSize(4, 3));
    // PNG keeps colours exactly, so a pixel can be compared. For the JPEG below only the size is
    // checked.
    QCOMPARE(png.pixelColor(0, 0), QColor(255, 0, 0));
    // At 96 dots per inch a pixel is 15 twips, so 60 twips are 4 pixels.
    QCOMPARE(images[0].width(), 4.0);  // 60 twips
    QCOMPARE(images[0].height(), 3.0);

    const QImage jpeg = doc->resource(QTextDocument::ImageResource, QUrl(images[1].name())).value<QImage>();
    QCOMPARE(jpeg.size(), QSize(2, 2));
    // 30 twips are 2 pixels, doubled by the scale to 4. The image itself stays 2 by 2: the scale
    // goes into the format and not into the pixels.
    QCOMPARE(images[1].width(), 4.0);  // 30 twips at 200 %
    // A picture that is left out must leave no placeholder: two of these characters for two
    // images.
    QCOMPARE(blockTexts(*doc),
             (QStringList{QStringLiteral("before ") + QChar::ObjectReplacementCharacter + QStringLiteral(" after"),
                          QString(QChar::ObjectReplacementCharacter), QStringLiteral("end")}));

    // A picture survives writing and reading again.
    QTextDocument copy;
    QVERIFY(RtfReader::read(RtfWriter::write(*doc), &copy));
    QCOMPARE(blockTexts(copy), blockTexts(*doc));
    // The name is taken from the copy, as the reader may have chosen another one there. formatAt
    // finds the first picture, so this is the 4 by 3 PNG.
    const QTextImageFormat again = formatAt(copy, QString(QChar::ObjectReplacementCharacter)).toImageFormat();
    QCOMPARE(copy.resource(QTextDocument::ImageResource, QUrl(again.name())).value<QImage>().size(), QSize(4, 3));
}

// RTF is recognised by how the data begins: a header further on, as in the second row, does not
// count, and neither does one without the opening brace, as in the last.
void TestRtf::notRtf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("just text {\\rtf1 later}");
    QTest::newRow("html") << QByteArray("<html><body>x</body></html>");
    QTest::newRow("rtf without its group") << QByteArray("\\rtf1\\ansi text}");
}

void TestRtf::notRtf()
{
    QFETCH(QByteArray, bytes);
    QTextDocument doc;
    // The text put in first is what gives isEmpty its meaning: a failed read has to clear the
    // document, so an earlier page cannot be taken for the one asked for.
    doc.setPlainText(QStringLiteral("left over"));
    QVERIFY(!RtfReader::read(bytes, &doc));
    QVERIFY(doc.isEmpty());

    // The same bytes are now read from disk. The directory and the file in it are removed when
    // this object goes out of scope, also after a failed check.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.rtf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Writes are buffered, so the file is closed before the reader opens it; otherwise it could
    // find fewer bytes or none.
    f.close();
    doc.setPlainText(QStringLiteral("left over"));
    QVERIFY(!RtfReader::readFile(path, &doc));
    QVERIFY(doc.isEmpty());

    // The document was emptied by the last call and is filled again, so that this third failure, a
    // file that does not exist, has something to clear.
    doc.setPlainText(QStringLiteral("left over"));
    QVERIFY(!RtfReader::readFile(dir.filePath(QStringLiteral("missing.rtf")), &doc));
    QVERIFY(doc.isEmpty());
}

// QTextDocument needs a GUI application for its fonts, and QTEST_MAIN creates one before the slots
// run. The moc output is included below because the class is declared in a source file.
QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
