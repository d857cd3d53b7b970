/*
 * Compares the indexed word search with a plain scan, and checks that the index is built, updated
 * and replaced correctly. initTestCase fills two knowledge bases through Fixture and opens each
 * with a TDM: one holds awkward texts for the comparison and editing tests, the other has an index
 * deliberately out of step with its rows. A search runs through WordSearch::run and leaves its
 * result in the TDM's searchHits(), from which the tests read keys. The two upgrade tests at the
 * end build their own knowledge bases, because they tear down the schema before opening it.
 */
#include "store/database.h"
#include "support/fixture.h"
#include "data/uDM.h"
#include "data/wordsearch.h"

#include <QSignalSpy>
#include <QtTest>

// The indexed word search must find exactly what the plain LIKE statement finds, and the
// index must follow every change to Main.
class TestWordIndex : public QObject
{
    Q_OBJECT

private:
    Fixture *m_kb = nullptr;
    TDM *m_dm = nullptr;
    // m_child lies under m_root, while m_other is a separate top branch. A search scoped to m_root
    // must therefore reach rows in m_child but none in m_other.
    qint64 m_root = 0, m_child = 0, m_other = 0;
    Fixture *m_planKb = nullptr;
    TDM *m_planDm = nullptr;
    // Row keys in m_planKb. Both rows start with the same text, and planByResults tells which plan
    // ran by which of the two comes back.
    qint64 m_missing = 0, m_stale = 0;

    // Column 0 searches the question, 1 the answer and 2 both; an absent scope means the whole
    // knowledge base. The keys are copied out in result order, so a comparison of two returned
    // vectors checks the order of the hits as well as their set.
    QVector<qint64> hits(const QString &text, int column, std::optional<qint64> scope, WordSearch::Plan plan,
                         Letters letters = Letters::Tolerant)
    {
        WordSearch::run(*m_dm, text, column, scope, nullptr, plan, letters);
        QVector<qint64> keys;
        for (int row = 0; row < m_dm->searchHits().recordCount(); ++row)
            keys << m_dm->searchHits().keyAt(row);
        return keys;
    }
    // Shorthand for a tolerant search of the whole knowledge base that asks for the index, by
    // default in question and answer together.
    QVector<qint64> indexed(const QString &text, int column = 2)
    {
        return hits(text, column, std::nullopt, WordSearch::Plan::Indexed);
    }

private slots:
    void initTestCase()
    {
        m_kb = new Fixture;
        m_root = m_kb->addBranch(QStringLiteral("root"));
        m_child = m_kb->addBranch(QStringLiteral("child"), m_root);
        m_other = m_kb->addBranch(QStringLiteral("other"));
        const QStringList texts{
            QStringLiteral("\u0646\u0645\u0627\u0632 \u062C\u0645\u0627\u0639\u062A \u0648 \u0631\u0648\u0632\u0647"),
            QStringLiteral("\u0631\u0648\u0632\u0647 \u0645\u0627\u0647 \u0631\u0645\u0636\u0627\u0646"),
            QStringLiteral("\u0643\u062A\u0627\u0628 \u0639\u0644\u064A \u06CC\u0627\u0631"),
            QStringLiteral("\u0646\u0645\u0627\u0632\u200C\u0647\u0627\u06CC \u0632\u0643\u0627\u062A"),
            QStringLiteral("Hello WORLD abc"),
            QStringLiteral("hello world ABC"),
            QStringLiteral("caf\u00C9 \u00E9t\u00E9 \u212Aelvin kelvin"),
            QStringLiteral("it's \"quoted\" 50% off a_b axb"),
            QStringLiteral("   three spaces   "),
            QStringLiteral("\u0645\u0627\u0647\u0020\u0645\u0627\u0647\u0020\u0645\u0627\u0647"),
            QString(),
            // Every folding rule, stored in the forms other keyboards and editors leave.
            QStringLiteral(
                "\u062C\u0627\u064A\u06AF\u0627\u0647\u064A \u0646\u064E\u0645\u0627\u0632 \u0645\u06CC\u200C\u0634\u0648\u062F"),
            QStringLiteral(
                "\u062C\u0627\u06CC\u06AF\u0627\u0647\u06CC \u0646\u0645\u0627\u0632 \u0645\u06CC\u0634\u0648\u062F"),
            QStringLiteral(
                "\u0622\u0628 \u0623\u0645\u0631 \u0625\u0645\u0627\u0645 \u0671\u0644\u0644\u0647 \u0645\u0624\u0645\u0646 \u0641\u0627\u0637\u0645\u0629 \u062E\u0627\u0646\u06C0"),
            QStringLiteral(
                "\u0627\u0628 \u0627\u0645\u0631 \u0627\u0645\u0627\u0645 \u0645\u0648\u0645\u0646 \u0641\u0627\u0637\u0645\u0647 \u0631\u0626\u06CC\u0633 \u0649\u0649"),
            QStringLiteral(
                "\u06F1\u06F2\u06F3 \u0661\u0662\u0663 123 \u0628\u0640\u0640\u0633\u0645 \u0631\u064E\u0651\u0628\u0651 \u06D6\u0670\u0616\u200F\u061C"),
            QStringLiteral("a\U0001F600b \U0001F600\U0001F600\U0001F600\U0001F600 \U0001D11E clef"),
        };
        // The answer is the text three places further on, wrapping at the end of the 17 texts: row
        // 0 gets texts[3] and row 14 gets texts[0]. No row has the same text on both sides, so a
        // text counts twice when both columns are searched. The exact counts in
        // tolerantFindsEveryForm depend on this.
        for (int i = 0; i < texts.size(); ++i) {
            const qint64 branch = i % 3 == 0 ? m_root : i % 3 == 1 ? m_child : m_other;
            m_kb->addQuestion(branch, texts[i], texts[(i + 3) % texts.size()]);
        }
        // A NULL question beside a real answer: a search of both columns must still find the row
        // by its answer. The row with a NULL answer further down covers the opposite case.
        m_kb->exec(QStringLiteral("INSERT INTO Main (P, Q, A) VALUES (?, NULL, ?)"), {m_root, texts[0]});
        // Malformed UTF-8 from a knowledge base made elsewhere, stored as it came: the index must
        // offer every row SQLite's LIKE finds in it. The first is U+064A, a lone lead byte, U+0622.
        const QList<QByteArray> malformed{
            QByteArray("\xD9\x8A\xD9\xD8\xA2\xD8\xA8\xD8\xAF"),
            QByteArray("x\xD8Py \xD9\xD9\x8B\xD8\xA7\xD8\xA8\xD8\xAF \xA7\xD8\xA8\xD8\xA8"),
            QByteArray("\xE0\x98\xA2\xD8\xA8\xD8\xAF \xD8\xA7\xA7\xD8\xA8 \xC0\x80"
                       "abc"),
        };
        // CAST of a blob to TEXT relabels the bytes without checking or repairing them, so the
        // broken sequences reach the table intact. Passing them through a QString would replace
        // them first.
        for (const QByteArray &bytes : malformed)
            m_kb->exec(QStringLiteral("INSERT INTO Main (P, Q, A) VALUES (?, CAST(? AS TEXT), CAST(? AS TEXT))"),
                       {m_other, bytes, bytes});
        m_kb->exec(QStringLiteral("INSERT INTO Main (P, Q, A) VALUES (?, ?, NULL)"), {m_other, texts[1]});
        // Opened only after the rows are in place. The tables are opened as well because
        // indexFollowsChanges edits through questions(); m_planDm only searches.
        m_dm = new TDM;
        m_dm->openKnowledgeBase(m_kb->folders().databaseDir(), QString());
        m_dm->openTables();

        // The knowledge base of planByResults.
        m_planKb = new Fixture;
        const qint64 b = m_planKb->addBranch(QStringLiteral("b"));
        const QString q = QStringLiteral(
            "\u0645\u0627\u0647 \u0633\u0644\u0627\u0645 \U0001F600\U0001F600\U0001F600 abcd");
        // Both rows get the same question and an empty answer, so only the question index has to
        // be put out of step.
        m_missing = m_planKb->addQuestion(b, q, QString());
        m_stale = m_planKb->addQuestion(b, q, QString());
        // The FTS5 'delete' command removes index entries and leaves the row in Main alone. It
        // must be given exactly the text that was indexed, which is the folded form, hence
        // qakb_fold; other text would leave the index inconsistent.
        m_planKb->exec(QStringLiteral("INSERT INTO QText(QText, rowid, Q) VALUES ('delete', ?, qakb_fold(?))"),
                       {m_missing, q});
        QString trigger;
        // The trigger's definition comes from the schema itself, so what is put back below is the
        // same trigger. The space at the end of the prefix keeps a longer trigger name from
        // matching.
        for (const QString &sql : Database::textIndexSchema())
            if (sql.startsWith(QLatin1String("CREATE TRIGGER MainQTextUpdate ")))
                trigger = sql;
        // With the trigger gone the UPDATE changes Main but not QText, so the index still lists
        // the old words for the stale row. Recreating the trigger does not touch entries already
        // there.
        m_planKb->exec(QStringLiteral("DROP TRIGGER MainQTextUpdate"));
        m_planKb->exec(QStringLiteral("UPDATE Main SET Q = 'nothing of it' WHERE ID = ?"), {m_stale});
        m_planKb->exec(trigger);
        m_planDm = new TDM;
        m_planDm->openKnowledgeBase(m_planKb->folders().databaseDir(), QString());
    }

    void cleanupTestCase()
    {
        // Each TDM goes before its Fixture, because it has opened a database in the folder the
        // Fixture supplies.
        delete m_planDm;
        delete m_planKb;
        delete m_dm;
        delete m_kb;
    }

    void sameHits_data()
    {
        QTest::addColumn<QString>("text");
        const QString namaz = QStringLiteral("\u0646\u0645\u0627\u0632");
        const QString ruze = QStringLiteral("\u0631\u0648\u0632\u0647");
        const QString mah = QStringLiteral("\u0645\u0627\u0647");
        QTest::newRow("persian word") << namaz;
        QTest::newRow("three letters, exact from the index") << mah;
        QTest::newRow("three letters, and") << mah + "+" + QStringLiteral("\u0631\u0645\u0636");
        // Only the text of three repeated words passes this one: the other text with the first
        // term also contains the excluded one.
        QTest::newRow("three letters, and not") << mah + "-" + QStringLiteral("\u0631\u0645\u0636");
        // The groups are the first term alone, or the second without the third. ruze.left(3) keeps
        // the excluded term at three letters, so every term here is exactly one trigram long.
        QTest::newRow("three letters, or and not")
            << QStringLiteral("\u0632\u0643\u0627\u00D7") + mah + "-" + ruze.left(3);
        // Read as the first word, or the second and third together. The first text contains namaz
        // but not mah, so it is a hit here; grouping the Or first would lose it.
        QTest::newRow("and binds tighter") << namaz + QStringLiteral("\u00D7") + ruze + "+" + mah;
        // A group the index answers alone next to one whose candidates are checked.
        QTest::newRow("three letters or a word") << mah + QStringLiteral("\u00D7") + namaz;
        QTest::newRow("a word and not, or three letters and not")
            << ruze + "-" + namaz + QStringLiteral("\u00D7") + mah + "-" + QStringLiteral("\u0631\u0645\u0636");
        QTest::newRow("and not") << namaz + "-" + ruze;
        QTest::newRow("leading minus") << "-" + namaz;
        QTest::newRow("lone plus") << "+";
        QTest::newRow("trailing or") << namaz + QStringLiteral("\u00D7");
        // Two letters do not fill a trigram, so the index has nothing to look up for this term.
        QTest::newRow("short term") << QStringLiteral("\u0645\u0627");
        QTest::newRow("short and long") << QStringLiteral("\u0645\u0627+") + ruze;
        QTest::newRow("space inside term") << QStringLiteral("\u0632 \u062C\u0645");
        QTest::newRow("blanks around a term") << QStringLiteral("  three\u00A0 ");
        // The malformed rows: what LIKE reads from them, letters joined across broken bytes.
        QTest::newRow("after a lone lead byte") << QStringLiteral("\u0622\u0628\u062F");
        QTest::newRow("yeh, broken, alef") << QStringLiteral("\u064A\uFFFD\u0622");
        QTest::newRow("broken, mark, alef") << QStringLiteral("\uFFFD\u064B\u0627\u0628");
        QTest::newRow("around a lone lead") << QStringLiteral("x\uFFFDP");
        QTest::newRow("a lone continuation") << QStringLiteral("\u00A7\u0628\u0628");
        QTest::newRow("folded alef after broken bytes") << QStringLiteral("\u0627\u0628\u062F");
        QTest::newRow("overlong NUL") << QStringLiteral("\uFFFDabc");
        QTest::newRow("zero-width non-joiner") << QStringLiteral("\u0632\u200C\u0647");
        QTest::newRow("keheh folded") << QStringLiteral("\u06A9\u062A\u0627\u0628");
        QTest::newRow("alef maksura folded") << QStringLiteral("\u0639\u0644\u0649");
        QTest::newRow("farsi yeh kept") << QStringLiteral("\u0639\u0644\u06CC");
        QTest::newRow("ascii case") << "hello";
        QTest::newRow("ascii case, three letters") << "ABC";
        // SQLite's LIKE ignores case for ASCII letters only, so the small and capital accented
        // letters differ to it. The index must not return a row merely because a wider case
        // folding makes them equal.
        QTest::newRow("accented case differs for like") << QStringLiteral("caf\u00E9");
        QTest::newRow("accented three letters") << QStringLiteral("\u00C9T\u00C9");
        QTest::newRow("kelvin sign") << "kelvin";
        QTest::newRow("kelvin sign itself") << QStringLiteral("\u212Ael");
        QTest::newRow("quote") << "it's";
        QTest::newRow("double quote") << "\"quoted\"";
        // LIKE reads a percent sign as any run of characters and an underscore as any single one.
        // The stored text holds both a_b and axb, so treating the underscore differently in the
        // two plans would show.
        QTest::newRow("percent") << "50%off";
        QTest::newRow("percent only") << "%";
        QTest::newRow("underscore") << "a_b";
        QTest::newRow("underscores around a run") << "_ll_ w";
        QTest::newRow("wildcard between runs") << QStringLiteral("\u0646\u0645\u0627%\u0632\u0643\u0627");
        QTest::newRow("no hits") << "zzzz";
        // Folding: typed one way, stored another.
        QTest::newRow("arabic yeh typed") << QStringLiteral("\u062C\u0627\u064A\u06AF\u0627\u0647\u064A");
        QTest::newRow("farsi yeh typed") << QStringLiteral("\u062C\u0627\u06CC\u06AF\u0627\u0647\u06CC");
        QTest::newRow("vowel typed") << QStringLiteral("\u0646\u064E\u0645\u0627\u0632");
        QTest::newRow("no half space typed") << QStringLiteral("\u0645\u06CC\u0634\u0648\u062F");
        QTest::newRow("half space typed") << QStringLiteral("\u0645\u06CC\u200C\u0634");
        QTest::newRow("alef forms") << QStringLiteral("\u0627\u0645\u0627\u0645\u00D7\u0622\u0628");
        QTest::newRow("waw hamza, teh marbuta")
            << QStringLiteral("\u0645\u0624\u0645\u0646+\u0641\u0627\u0637\u0645\u0629");
        QTest::newRow("heh yeh") << QStringLiteral("\u062E\u0627\u0646\u0647");
        QTest::newRow("yeh hamza, alef maksura") << QStringLiteral("\u0631\u0626\u06CC\u0633\u00D7\u06CC\u06CC");
        QTest::newRow("kaf") << QStringLiteral("\u0643\u0627\u062A");
        QTest::newRow("persian digits") << QStringLiteral("\u06F1\u06F2\u06F3");
        QTest::newRow("arabic digits, ascii") << QStringLiteral("\u0661\u0662\u0663\u00D7123");
        QTest::newRow("tatweel inside a stored word") << QStringLiteral("\u0628\u0633\u0645");
        QTest::newRow("shadda") << QStringLiteral("\u0631\u0628");
        QTest::newRow("only marks: an empty term") << QStringLiteral("\u064E\u0651");
        QTest::newRow("tatweel is and not") << QStringLiteral("\u0646\u0645\u0627\u0632\u0640\u0645\u06CC\u0634");
        QTest::newRow("star is or") << QStringLiteral("\u0645\u0627\u0647*\u062E\u0627\u0646\u0647");
        QTest::newRow("one letter") << QStringLiteral("\u0645");
        QTest::newRow("empty terms") << QStringLiteral("\u00D7+");
        // Outside the Basic Multilingual Plane: trigrams are cut by characters.
        QTest::newRow("a and an emoji") << QStringLiteral("a\U0001F600");
        QTest::newRow("three emoji") << QStringLiteral("\U0001F600\U0001F600\U0001F600");
        QTest::newRow("emoji and wildcard") << QStringLiteral("\U0001F600_\U0001F600%clef");
        // Three characters in four UTF-16 units, so this one does make a trigram.
        QTest::newRow("clef") << QStringLiteral("\U0001D11E c");
    }
    // The differential test: indexed against the plain scan, tolerant (the folded texts) and
    // exact (the stored texts, the statement of the search language unchanged).
    void sameHits()
    {
        QFETCH(QString, text);
        // Two letter modes, three columns and three scopes give 18 comparisons for each data row.
        // The scopes are none, a branch with a child and a branch without one.
        for (const Letters letters : {Letters::Tolerant, Letters::Exact}) {
            for (int column = 0; column < 3; ++column) {
                for (const std::optional<qint64> scope :
                     {std::optional<qint64>(), std::optional<qint64>(m_root), std::optional<qint64>(m_other)}) {
                    const QVector<qint64> scan = hits(text, column, scope, WordSearch::Plan::Scan, letters);
                    const QVector<qint64> index = hits(text, column, scope, WordSearch::Plan::Indexed, letters);
                    // Compares keys in order, so the indexed plan must also return its hits in the
                    // order of the scan. In the failure message scope 0 stands for no scope.
                    QVERIFY2(scan == index,
                             qPrintable(QStringLiteral("%1, column %2, scope %3")
                                            .arg(letters == Letters::Exact ? "exact" : "tolerant")
                                            .arg(column)
                                            .arg(scope.value_or(0))));
                }
            }
        }
    }

    // What the tolerant search finds, checked against the folding done here.
    void tolerantFindsEveryForm()
    {
        const auto count = [this](const QString &text, Letters letters) {
            return hits(text, 2, std::nullopt, WordSearch::Plan::Indexed, letters).size();
        };
        const QString jaygahi = QStringLiteral("\u062C\u0627\u064A\u06AF\u0627\u0647\u064A");
        // Each text is the question of one row and the answer of another.
        QCOMPARE(count(jaygahi, Letters::Tolerant), 4);
        // Only the row texts stored with the Arabic yeh match exactly. One text seen as a question
        // and as an answer gives 2; the tolerant search adds the Farsi spelling and reaches 4.
        QCOMPARE(count(jaygahi, Letters::Exact), 2);
        QCOMPARE(count(QStringLiteral("\u0646\u0645\u0627\u0632\u0640\u0645\u06CC\u0634"), Letters::Tolerant),
                 count(QStringLiteral("\u0646\u0645\u0627\u0632-\u0645\u06CC\u0634"), Letters::Tolerant));
        QVERIFY(count(QStringLiteral("a\U0001F600"), Letters::Tolerant) > 0);
        QVERIFY(count(QStringLiteral("\U0001F600\U0001F600\U0001F600"), Letters::Exact) > 0);
        // The three kinds of digits stand in one text, so a row counts once however many of them
        // match: one row by its question, one by its answer.
        QCOMPARE(count(QStringLiteral("\u06F1\u06F2\u06F3"), Letters::Tolerant), 2);
        // The malformed rows are found where LIKE reads the letters: the exact search finds the
        // two that read U+0622, the tolerant one also the third, whose mark it drops.
        QCOMPARE(count(QStringLiteral("\u0622\u0628\u062F"), Letters::Exact), 2);
        QCOMPARE(count(QStringLiteral("\u0622\u0628\u062F"), Letters::Tolerant), 3);
    }

    // Which plan a search takes, told by its results on a knowledge base whose index was put out
    // of step on purpose: row "missing" holds the text but the index lacks it; row "stale" no
    // longer holds it but the index still lists it. The scan finds "missing" only; an index that
    // narrows the candidates and checks them finds neither; one that answers alone finds "stale".
    void planByResults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("found");
        const QString mah = QStringLiteral("\u0645\u0627\u0647");
        const QString emoji3 = QStringLiteral("\U0001F600\U0001F600\U0001F600");
        // One trigram without upper or lower case is the whole term, so a listing in the folded
        // index already proves the match. The stale row is returned because nothing reads its text
        // again.
        QTest::newRow("three caseless letters: the index alone") << mah << false << "stale";
        // The index holds folded text, so a listing does not prove that the stored letters are the
        // ones typed. Checking the stored text drops the stale row, and the missing row was never
        // a candidate.
        QTest::newRow("three letters, exact: narrowed and checked") << mah << true << "";
        // Four letters make two overlapping trigrams, and the rows that the index offers for them
        // are still checked against the text.
        QTest::newRow("a word: narrowed and checked") << QStringLiteral("\u0633\u0644\u0627\u0645") << false << "";
        QTest::newRow("three letters with case: checked") << "ABC" << false << "";
        QTest::newRow("three characters outside the BMP: narrowed") << emoji3 << false << "";
        // Four UTF-16 units but only two characters, so no trigram can be formed and the scan
        // finds the row the index lacks.
        QTest::newRow("two characters outside the BMP: the scan")
            << QStringLiteral("\U0001F600\U0001F600") << false << "missing";
        // A row may match through the two-letter group alone, which the index cannot look up.
        // Narrowing by the first group would lose such rows, so the whole search is scanned.
        QTest::newRow("a short term in an Or group: the scan") << QStringLiteral("abcd\u00D7ab") << false << "missing";
        // The first group is answered by the index alone and brings the stale row; the second is
        // checked and brings nothing. A scan of the whole search would have given the missing row
        // instead.
        QTest::newRow("three letters and a word: each group its own way")
            << mah + QStringLiteral("\u00D7\u0633\u0644\u0627\u0645") << false << "stale";
    }
    void planByResults()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(QString, found);
        // Searches the question column only, since that is the index that was put out of step.
        WordSearch::run(*m_planDm, text, 0, std::nullopt, nullptr, WordSearch::Plan::Indexed,
                        exact ? Letters::Exact : Letters::Tolerant);
        // The names are joined, so an unexpected second hit or a duplicate changes the string and
        // fails the comparison too.
        QString got;
        for (int row = 0; row < m_planDm->searchHits().recordCount(); ++row)
            got += m_planDm->searchHits().keyAt(row) == m_missing ? QStringLiteral("missing") : QStringLiteral("stale");
        QCOMPARE(got, found);
    }

    void indexFollowsChanges()
    {
        const QString word = QStringLiteral("\u0632\u06A9\u0627\u062A\u0650\u0646\u0648");  // folded on save below
        // Differs from word in one letter, the Arabic kaf in place of the keheh. Each hit below
        // therefore also needs the two letters to count as one.
        const QString stored = QStringLiteral("\u0632\u0643\u0627\u062A\u0650\u0646\u0648");
        Table &main = m_dm->questions();
        main.setFilter(QStringLiteral("P = %1").arg(m_child));
        main.insert();
        main.fieldByName(QStringLiteral("P")).setAsInteger(m_child);
        main.fieldByName(QStringLiteral("Q")).setAsString(stored + QStringLiteral(" \u0627\u0648\u0644"));
        main.post();
        const qint64 key = main.key();
        QCOMPARE(indexed(word, 0), QVector<qint64>{key});
        // The row is in m_child, so this scope finds it only by including the branches below
        // m_root.
        QCOMPARE(hits(word, 0, m_root, WordSearch::Plan::Indexed), QVector<qint64>{key});

        // Changes both columns in one post, so both indexes have to drop the old text and take the
        // new.
        main.edit();
        main.fieldByName(QStringLiteral("Q")).setAsString(QStringLiteral("\u062F\u0648\u0645"));
        main.fieldByName(QStringLiteral("A")).setAsString(stored);
        main.post();
        QCOMPARE(indexed(word, 0), QVector<qint64>{});
        QCOMPARE(indexed(word, 1), QVector<qint64>{key});
        QCOMPARE(indexed(QStringLiteral("\u062F\u0648\u0645"), 0), QVector<qint64>{key});

        // A move changes only the branch: the scope follows it.
        main.edit();
        main.fieldByName(QStringLiteral("P")).setAsInteger(m_other);
        main.post();
        QCOMPARE(hits(word, 1, m_root, WordSearch::Plan::Indexed), QVector<qint64>{});
        QCOMPARE(hits(word, 1, m_other, WordSearch::Plan::Indexed), QVector<qint64>{key});

        // After the move the row no longer passes the filter on m_child. The filter is changed and
        // the row located again, because remove() acts on the current record. Removing it also
        // returns the shared knowledge base to the rows initTestCase gave it.
        main.setFilter(QStringLiteral("P = %1").arg(m_other));
        QVERIFY(main.locate(QStringLiteral("ID"), key));
        main.remove();
        // An entry left behind for this longer word could be hidden by the check of candidates
        // against Main, which is why the integrity checks follow.
        QCOMPARE(indexed(word, 2), QVector<qint64>{});
        QCOMPARE(indexed(QStringLiteral("\u062F\u0648\u0645"), 2), QVector<qint64>{});
        // The index's own integrity check agrees with the content table.
        m_dm->database().exec(QStringLiteral("INSERT INTO QText(QText, rank) VALUES ('integrity-check', 1)"));
        m_dm->database().exec(QStringLiteral("INSERT INTO AText(AText, rank) VALUES ('integrity-check', 1)"));
    }

    void olderKnowledgeBaseGetsTheIndexOnOpen()
    {
        Fixture kb;
        const qint64 b = kb.addBranch(QStringLiteral("b"));
        QVector<qint64> keys;
        // Enough rows for the upgrade to report progress at least three times, as required below.
        // The numbers in the texts let a single row be picked out afterwards.
        for (int i = 0; i < 2500; ++i)
            keys << kb.addQuestion(b, QStringLiteral("q%1 \u0633\u0644\u0627\u0645").arg(i),
                                   QStringLiteral("a%1").arg(i));
        // Back to the first schema: no index tables, no triggers.
        for (const char *t : {"MainTextInsert", "MainTextDelete", "MainQTextUpdate", "MainATextUpdate"})
            kb.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        kb.exec(QStringLiteral("DROP TABLE QText"));
        kb.exec(QStringLiteral("DROP TABLE AText"));
        // Lowering user_version marks the file as the older schema, so the next open has to
        // upgrade it.
        kb.exec(QStringLiteral("PRAGMA user_version=1"));

        TDM dm;
        // The spy must exist before the open, because the upgrade sends its signals during that
        // call. dm is declared after kb and is therefore destroyed first, while the folder of its
        // database still exists.
        QSignalSpy progress(&dm.database(), &Database::upgradeProgress);
        dm.openKnowledgeBase(kb.folders().databaseDir(), QString());
        QVERIFY(progress.size() >= 3);
        // The signal carries the rows done and then the total, so the last one must report 2500 of
        // 2500.
        QCOMPARE(progress.last().at(0).toLongLong(), 2500);
        QCOMPARE(progress.last().at(1).toLongLong(), 2500);
        QCOMPARE(dm.database().schemaVersion(), int(Database::SchemaVersion));
        QCOMPARE(WordSearch::run(dm, QStringLiteral("\u0633\u0644\u0627\u0645"), 0, std::nullopt), 2500);
        // The loop stops at q2499, so no other question contains these digits after a q. The hit
        // must be the row made in pass 1234.
        QCOMPARE(WordSearch::run(dm, QStringLiteral("q1234 "), 0, std::nullopt), 1);
        QCOMPARE(dm.searchHits().key(), keys[1234]);
        dm.database().close();
        // A fresh spy counts only the second open. The file now has the current version, so no
        // rows may be indexed again.
        QSignalSpy again(&dm.database(), &Database::upgradeProgress);
        dm.database().open();
        QCOMPARE(again.size(), 0);
    }

    // A knowledge base of version 2 (the exact index) gets the folded one on first open.
    void exactIndexIsReplacedByTheFoldedOne()
    {
        Fixture kb;
        const qint64 b = kb.addBranch(QStringLiteral("b"));
        const qint64 key = kb.addQuestion(b, QStringLiteral("\u062C\u0627\u064A\u06AF\u0627\u0647\u064A"),
                                          QStringLiteral("x"));
        for (const char *t : {"MainTextInsert", "MainTextDelete", "MainQTextUpdate", "MainATextUpdate"})
            kb.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        kb.exec(QStringLiteral("DROP TABLE QText"));
        kb.exec(QStringLiteral("DROP TABLE AText"));
        // The view goes too, since the version 2 tables created next take their content straight
        // from Main.
        kb.exec(QStringLiteral("DROP VIEW MainFolded"));
        kb.exec(QStringLiteral(
            "CREATE VIRTUAL TABLE QText USING fts5(Q, content='Main', content_rowid='ID', tokenize='trigram', detail=none, columnsize=0)"));
        kb.exec(QStringLiteral(
            "CREATE VIRTUAL TABLE AText USING fts5(A, content='Main', content_rowid='ID', tokenize='trigram', detail=none, columnsize=0)"));
        // Creating an external content table indexes nothing, so 'rebuild' reads the existing rows
        // of Main into it. The entries then hold the letters as stored, without folding.
        kb.exec(QStringLiteral("INSERT INTO QText(QText) VALUES ('rebuild')"));
        kb.exec(QStringLiteral("INSERT INTO AText(AText) VALUES ('rebuild')"));
        kb.exec(QStringLiteral("PRAGMA user_version=2"));

        TDM dm;
        QSignalSpy progress(&dm.database(), &Database::upgradeProgress);
        dm.openKnowledgeBase(kb.folders().databaseDir(), QString());
        QCOMPARE(progress.last().at(0).toLongLong(), 1);
        // A literal number, unlike the comparison with Database::SchemaVersion in the test above,
        // so raising the schema version means changing this line as well.
        QCOMPARE(dm.database().schemaVersion(), 4);
        // The row is stored with the Arabic yeh and searched with the Farsi one, so it is found
        // only if the two are folded together.
        QCOMPARE(WordSearch::run(dm, QStringLiteral("\u062C\u0627\u06CC\u06AF\u0627\u0647\u06CC"), 0, std::nullopt), 1);
        QCOMPARE(dm.searchHits().key(), key);
        dm.database().exec(QStringLiteral("INSERT INTO QText(QText, rank) VALUES ('integrity-check', 1)"));

        // Without the folded index (a file opened read-only before its upgrade): the plain scan.
        dm.database().exec(QStringLiteral("PRAGMA user_version=2"));
        const auto sql = WordSearch::prepare(dm.database(), QStringLiteral("\u062C\u0627\u06CC\u06AF"), 0, std::nullopt,
                                             nullptr, WordSearch::Plan::Indexed, Letters::Tolerant);
        // Four letters would be long enough for the index and Indexed was asked for, so the
        // absence of MATCH shows that prepare fell back to the scan. Testing sql first also covers
        // the case where no statement is returned.
        QVERIFY(sql && !sql->text().contains(QLatin1String("MATCH")));
    }
};

// Supplies main() and runs the private slots in the order they are declared. The class has
// Q_OBJECT inside a .cpp file, so the generated moc code must be included after it.
QTEST_MAIN(TestWordIndex)
#include "tst_wordindex.moc"
