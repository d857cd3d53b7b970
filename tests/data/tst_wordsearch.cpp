/*
 * Builds a small knowledge base once and checks the word search against it, from parsing an
 * expression to bound SQL, the hits found and the lines the command line prints. Searches leave
 * their result in the data module's hit query, which the tests share, so a test runs its own
 * search before it reads hits. Tests that change the tree or need odd titles make their own base
 * and leave the shared one alone. The title search is compared there with a plain LIKE statement,
 * and scoped searches with filtered unscoped ones.
 */
#include "tools/admincommands.h"
#include "data/branchscope.h"
#include "store/database.h"
#include "support/fixture.h"
#include "data/uDM.h"
#include "data/titlesearch.h"
#include "data/wordsearch.h"
#include "core/searchexpression.h"
#include "core/textfolding.h"
#include "store/query.h"

#include <QtTest>
#include <algorithm>

// A small knowledge base whose questions tell the search's rules apart: precedence, spaces in
// terms, empty terms, wildcards, folded letters, columns and branch scopes.
class TestWordSearch : public QObject
{
    Q_OBJECT

private:
    // Both objects are owned here: made in initTestCase, deleted in cleanupTestCase. The data
    // module works on the folder of this fixture.
    Fixture *m_kb = nullptr;
    TDM *m_dm = nullptr;
    // Branches and questions share this map, and a leading lower-case "q" is what marks a
    // question. A branch named that way would end up in m_questions too.
    QHash<QString, qint64> m_ids;        // branch or question name -> key
    QHash<qint64, QString> m_questions;  // question key -> name

    // Turns keys into names sorted as strings, so "q10" comes before "q2". A key that is no known
    // question appears as its number, which makes a stray hit readable in a failure message.
    QStringList names(const QVector<qint64> &keys) const
    {
        QStringList out;
        for (qint64 k : keys)
            out << m_questions.value(k, QString::number(k));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Copies the keys out in result order, so they outlive the next search, which replaces the
    // hits.
    QVector<qint64> hitKeys() const
    {
        QVector<qint64> keys;
        for (int row = 0; row < m_dm->searchHits().recordCount(); ++row)
            keys << m_dm->searchHits().keyAt(row);
        return keys;
    }

private slots:
    void initTestCase()
    {
        m_kb = new Fixture;
        // A parent has to be added before its children: an unknown name looks up as 0, and 0 is
        // also what marks a root.
        auto branch = [this](const QString &name, const QString &parent, int order) {
            m_ids.insert(name, m_kb->addBranch(name, parent.isEmpty() ? 0 : m_ids.value(parent), order));
        };
        branch(QStringLiteral("R1"), QString(), 0);
        branch(QStringLiteral("C1"), QStringLiteral("R1"), 1);
        branch(QStringLiteral("C2"), QStringLiteral("R1"), 0);  // added later, listed first
        branch(QStringLiteral("G"), QStringLiteral("C1"), 0);
        branch(QStringLiteral("R2"), QString(), 1);
        // The branch must exist already for the same reason: a mistyped name would silently give
        // key 0.
        auto question = [this](const QString &name, const QString &branchName, const QString &q, const QString &a) {
            m_ids.insert(name, m_kb->addQuestion(m_ids.value(branchName), q, a));
        };
        // q1 to q6 hold xx, yy and zz alone and in pairs, never all three, so different readings
        // of an expression give different sets of hits.
        question(QStringLiteral("q1"), QStringLiteral("R1"), QStringLiteral("xx"), QStringLiteral("pp"));
        question(QStringLiteral("q2"), QStringLiteral("R1"), QStringLiteral("yy zz"), QString());
        question(QStringLiteral("q3"), QStringLiteral("R1"), QStringLiteral("xx yy"), QString());
        question(QStringLiteral("q4"), QStringLiteral("R1"), QStringLiteral("zz"), QString());
        question(QStringLiteral("q5"), QStringLiteral("R1"), QStringLiteral("yy"), QString());
        question(QStringLiteral("q6"), QStringLiteral("R1"), QStringLiteral("xx zz"), QString());
        question(QStringLiteral("q7"), QStringLiteral("R2"), QStringLiteral("it's"), QString());
        question(QStringLiteral("q8"), QStringLiteral("R2"), QStringLiteral("50% off"), QString());
        question(QStringLiteral("q9"), QStringLiteral("R2"), QStringLiteral("a_b"), QString());
        // Holds "axb" so that "a_b" finds more than the literal text of q9 when the underscore
        // acts as a wildcard.
        question(QStringLiteral("q10"), QStringLiteral("R2"), QStringLiteral("axb a*b"), QString());
        // Stored as the editor stores it: Kaf and Arabic Yeh.
        question(QStringLiteral("q11"), QStringLiteral("R2"),
                 QStringLiteral("\u0643\u062A\u0627\u0628 \u0639\u0644\u064A"), QString());
        // q12 and q13 have the same texts but lie under different roots, so only the branch scope
        // can tell them apart.
        question(QStringLiteral("q12"), QStringLiteral("G"), QStringLiteral("ss"), QStringLiteral("tt"));
        question(QStringLiteral("q13"), QStringLiteral("R2"), QStringLiteral("ss"), QStringLiteral("tt"));
        question(QStringLiteral("q14"), QStringLiteral("C2"), QStringLiteral("uu"), QStringLiteral("ss"));
        question(QStringLiteral("q15"), QStringLiteral("C1"), QStringLiteral("tt"), QStringLiteral("pp ss"));
        // A question with no text at all matches no term, not even an empty one.
        m_ids.insert(QStringLiteral("q16"), m_kb->addQuestion(m_ids.value(QStringLiteral("R2")), QString(), QString()));
        // NULL is written explicitly, since NULL LIKE '%%' is not true while an empty string would
        // match.
        m_kb->exec(QStringLiteral("UPDATE Main SET Q = NULL, A = NULL WHERE ID = ?"),
                   {m_ids.value(QStringLiteral("q16"))});

        // Has to follow the last insert into m_ids, as later questions would be missing from the
        // reverse map.
        for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
            if (it.key().startsWith('q'))
                m_questions.insert(it.value(), it.key());
        m_dm = new TDM;
        m_dm->openKnowledgeBase(m_kb->folders().databaseDir(), QString());
    }

    void cleanupTestCase()
    {
        // The data module goes first because it was opened on the fixture's folder.
        delete m_dm;
        delete m_kb;
    }

    void parse_data()
    {
        // joiners has one character fewer than there are terms: "+" for and, "-" for and not, "x"
        // for or. So "a+b-c×d" gives four terms and "+-x".
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QString>("joiners");
        QTest::newRow("one term") << "xx" << QStringList{"xx"} << "";
        QTest::newRow("three operators") << QStringLiteral("a+b-c\u00D7d") << QStringList{"a", "b", "c", "d"} << "+-x";
        // Tab and no-break space count as blanks too.
        QTest::newRow("blanks at the ends dropped") << QStringLiteral(" a +\tb\u00A0") << QStringList{"a", "b"} << "+";
        QTest::newRow("blanks inside kept") << "x  y+ z" << QStringList{"x  y", "z"} << "+";
        // An operator always has a term on both sides, even an empty one: "+" alone gives two
        // empty terms, and "a--b" an empty one in the middle.
        QTest::newRow("lone plus") << "+" << QStringList{"", ""} << "+";
        QTest::newRow("doubled") << "a--b" << QStringList{"a", "", "b"} << "--";
        QTest::newRow("star is or, tatweel is and not")
            << QStringLiteral("a*\u0640b") << QStringList{"a", "", "b"} << "x-";
        // Keheh becomes Kaf and Alef Maksura becomes Arabic Yeh, even with exact letters. Farsi
        // Yeh is left as typed.
        QTest::newRow("letters folded") << QStringLiteral("\u06A9\u0649\u06CC")
                                        << QStringList{QStringLiteral("\u0643\u064A\u06CC")} << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QFETCH(QString, joiners);
        const SearchExpression e = SearchExpression::parse(text, Letters::Exact);
        QStringList got;
        QString gotJoiners;
        for (int i = 0; i < e.terms().size(); ++i) {
            got << e.terms()[i].text;
            // The first term's joiner is not looked at, since nothing stands before it.
            if (i > 0) {
                const auto j = e.terms()[i].joiner;
                gotJoiners += j == SearchExpression::And ? '+' : j == SearchExpression::AndNot ? '-' : 'x';
            }
        }
        QCOMPARE(got, terms);
        QCOMPARE(gotJoiners, joiners);
    }

    // Typed text must reach the statement as values, where a quote cannot end a string literal.
    // The terms "it's%" and "b" are each wrapped in percent signs, and a typed percent stays in.
    // With both columns the whole list is bound twice, once per column, so the values come as term
    // 1, term 2, term 1, term 2.
    void termsAreBoundNotPasted()
    {
        const SqlText sql = WordSearch::statement(SearchExpression::parse(QStringLiteral("it's%+b")),
                                                  SearchColumns::Both, std::nullopt, WordSearch::Plan::Scan);
        QVERIFY(!sql.text().contains(QLatin1String("it's")));
        QCOMPARE(sql.values, (QVariantList{"%it's%%", "%b%", "%it's%%", "%b%"}));
    }

    // column is 0 for the question, 1 for the answer and 2 for both; 3 finds nothing. An empty
    // scope means all branches, otherwise it names the branch to search in.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("hits");
        const QString none;
        QTest::newRow("one term") << "xx" << 0 << none << QStringList{"q1", "q3", "q6"};
        QTest::newRow("ascii letters ignore case") << "XX" << 0 << none << QStringList{"q1", "q3", "q6"};
        // q3 has both xx and yy; q2, q4 and q6 have zz.
        QTest::newRow("x+y or z") << QStringLiteral("xx+yy\u00D7zz") << 0 << none
                                  << QStringList{"q2", "q3", "q4", "q6"};
        // xx gives q1, q3 and q6, and yy with zz adds q2. Joined from left to right, (xx or yy)
        // and zz would leave just q2 and q6.
        QTest::newRow("x or y+z: and binds tighter")
            << QStringLiteral("xx\u00D7yy+zz") << 0 << none << QStringList{"q1", "q2", "q3", "q6"};
        // xx without yy gives q1 and q6, and zz adds q2 and q4. If the minus covered all that
        // follows, q1 alone would be left.
        QTest::newRow("x-y or z") << QStringLiteral("xx-yy\u00D7zz") << 0 << none
                                  << QStringList{"q1", "q2", "q4", "q6"};
        // q6 decides this one: it holds xx, so it is a hit although it also holds zz. Taking zz
        // away from the whole "xx or yy" would lose it.
        QTest::newRow("x or y-z: not takes one term")
            << QStringLiteral("xx\u00D7yy-zz") << 0 << none << QStringList{"q1", "q3", "q5", "q6"};
        // With the blank kept, q4 would be missed, because its text is just "zz".
        QTest::newRow("leading blank dropped") << " zz" << 0 << none << QStringList{"q2", "q4", "q6"};
        QTest::newRow("trailing blank dropped") << "zz " << 0 << none << QStringList{"q2", "q4", "q6"};
        QTest::newRow("blanks around an operator") << "zz + xx" << 0 << none << QStringList{"q6"};
        QTest::newRow("blank inside a term") << "xx zz" << 0 << none << QStringList{"q6"};
        // Two empty terms become patterns that match any text, so only q16, whose columns are
        // NULL, is absent.
        QTest::newRow("lone plus: every question with a text")
            << "+" << 0 << none << QStringList{"q1", "q10", "q11", "q12", "q13", "q14", "q15", "q2",
                                               "q3", "q4",  "q5",  "q6",  "q7",  "q8",  "q9"};
        // The empty term before the minus matches any text, and the minus then removes q2, q3 and
        // q5, which contain a y.
        QTest::newRow("leading minus") << "-y" << 0 << QStringLiteral("R1")
                                       << QStringList{"q1", "q4", "q6", "q12", "q14", "q15"};
        QTest::newRow("quote is a character") << "'" << 0 << none << QStringList{"q7"};
        QTest::newRow("quote in a word") << "it's" << 0 << none << QStringList{"q7"};
        // The percent stands for "0% o" in "50% off"; the literal text "5%f" occurs nowhere.
        QTest::newRow("percent is a wildcard") << "5%f" << 0 << none << QStringList{"q8"};
        QTest::newRow("underscore is a wildcard") << "a_b" << 0 << none << QStringList{"q10", "q9"};
        QTest::newRow("keheh finds kaf") << QStringLiteral("\u06A9\u062A\u0627\u0628") << 0 << none
                                         << QStringList{"q11"};
        QTest::newRow("alef maksura finds yeh")
            << QStringLiteral("\u0639\u0644\u0649") << 0 << none << QStringList{"q11"};
        // q11 is stored with Arabic Yeh, and exact letters keep the two apart. The tolerant mode
        // finds it, as the command line rows show.
        QTest::newRow("farsi yeh stays") << QStringLiteral("\u0639\u0644\u06CC") << 0 << none << QStringList{};
        QTest::newRow("answer column") << "pp" << 1 << none << QStringList{"q1", "q15"};
        QTest::newRow("question column only") << "pp" << 0 << none << QStringList{};
        QTest::newRow("both columns") << "tt" << 2 << none << QStringList{"q12", "q13", "q15"};
        // q12 has ss in the question, q14 and q15 in the answer. q13 matches as well but lies
        // under R2.
        QTest::newRow("both columns, scope with sub-branches")
            << "ss" << 2 << QStringLiteral("R1") << QStringList{"q12", "q14", "q15"};
        // The hit comes from G, a branch below C1. q15 lies in C1 itself but has ss only in its
        // answer.
        QTest::newRow("scope leaves out other branches") << "ss" << 0 << QStringLiteral("C1") << QStringList{"q12"};
        QTest::newRow("scope of one leaf") << "ss" << 2 << QStringLiteral("C2") << QStringList{"q14"};
        QTest::newRow("keyword entry finds nothing") << "xx" << 3 << none << QStringList{};
        QTest::newRow("keyword entry with a scope") << "xx" << 3 << QStringLiteral("R1") << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QString, scope);
        QFETCH(QStringList, hits);
        // Left empty for "no scope". A plain 0 would not do, since a scope of 0 is a branch that
        // does not exist and finds nothing.
        std::optional<qint64> branch;
        if (!scope.isEmpty())
            branch = m_ids.value(scope);
        // The search language as it always was: the exact letters.
        const int count = WordSearch::run(*m_dm, text, column, branch, nullptr, WordSearch::Plan::Indexed,
                                          Letters::Exact);
        // names() sorts as strings, while some rows list their hits in number order, such as q6
        // before q12.
        QStringList expected = hits;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(names(hitKeys()), expected);
        QCOMPARE(count, hits.size());
    }

    // The hint names "ـ" and "*": they work as "-" and "×", in either letters mode.
    void hintedOperatorsWork()
    {
        for (const Letters letters : {Letters::Exact, Letters::Tolerant}) {
            // Returns a copy, because the second call in a comparison replaces the hits of the
            // first.
            auto keys = [&](const QString &text) {
                WordSearch::run(*m_dm, text, 0, std::nullopt, nullptr, WordSearch::Plan::Indexed, letters);
                return hitKeys();
            };
            QCOMPARE(keys(QStringLiteral("xx*yy")), keys(QStringLiteral("xx\u00D7yy")));
            QCOMPARE(keys(QStringLiteral("xx\u0640yy")), keys(QStringLiteral("xx-yy")));
            // Guards the equalities above, which would also hold if everything from the operator
            // on were ignored: yy brings in q2 and q5, which xx alone does not find.
            QVERIFY(keys(QStringLiteral("xx*yy")) != keys(QStringLiteral("xx")));
        }
    }

    // Only q15 has tt in its question, so the query stands on a known row right after the search.
    // fieldByName reads the current row, valueAt the row it is given. Q2 carries the same text as
    // Q here.
    void hitRowsCarryTheColumns()
    {
        QCOMPARE(WordSearch::run(*m_dm, QStringLiteral("tt"), 0, std::nullopt), 1);
        Query &q = m_dm->searchHits();
        QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), m_ids.value(QStringLiteral("q15")));
        QCOMPARE(q.fieldByName(QStringLiteral("p")).asInteger(), m_ids.value(QStringLiteral("C1")));
        QCOMPARE(q.fieldByName(QStringLiteral("Q")).asString(), QStringLiteral("tt"));
        QCOMPARE(q.fieldByName(QStringLiteral("A")).asString(), QStringLiteral("pp ss"));
        QCOMPARE(q.fieldByName(QStringLiteral("Q2")).asString(), QStringLiteral("tt"));
        QCOMPARE(q.valueAt(0, QStringLiteral("Q2")).toString(), QStringLiteral("tt"));
    }

    // The three hits are q1, q3 and q6, in that order.
    void navigationMovesOverHits()
    {
        QCOMPARE(WordSearch::run(*m_dm, QStringLiteral("xx"), 0, std::nullopt), 3);
        Query &q = m_dm->searchHits();
        q.last();
        QCOMPARE(q.fieldByName(QStringLiteral("Q")).asString(), QStringLiteral("xx zz"));
        q.next();  // stays on the last hit
        // recNo counts from 1, whereas the row passed to valueAt counts from 0.
        QCOMPARE(q.recNo(), 3);
        q.prior();
        QCOMPARE(q.fieldByName(QStringLiteral("Q")).asString(), QStringLiteral("xx yy"));
        q.first();
        QCOMPARE(q.fieldByName(QStringLiteral("Q")).asString(), QStringLiteral("xx"));
        // Reads the third hit while the query stands on the first.
        QCOMPARE(q.valueAt(2, QStringLiteral("Q2")).toString(), QStringLiteral("xx zz"));
    }

    // Blank text returns -1, which differs from 0, the result of a search that ran and found
    // nothing. The earlier hits, their SQL and the caller's branch list all stay as they were.
    void emptyTextChangesNothing()
    {
        QCOMPARE(WordSearch::run(*m_dm, QStringLiteral("xx"), 0, std::nullopt), 3);
        const QString sqlBefore = m_dm->searchHits().sql();
        QString par = QStringLiteral("kept");
        QCOMPARE(WordSearch::run(*m_dm, QString(), 0, m_ids.value(QStringLiteral("R1")), &par), -1);
        QCOMPARE(WordSearch::run(*m_dm, QStringLiteral(" \t "), 0, m_ids.value(QStringLiteral("R1")), &par), -1);
        QCOMPARE(m_dm->searchHits().recordCount(), 3);
        QCOMPARE(m_dm->searchHits().sql(), sqlBefore);
        QCOMPARE(par, QStringLiteral("kept"));
    }

    // The list holds branch keys joined by commas, a parent before its children and siblings by
    // their order value. C2 has order 0 and C1 order 1, so C2 comes first although its key was
    // made later; G follows its parent C1.
    void scopeListIsDepthFirstInTreeOrder()
    {
        QString par;
        WordSearch::run(*m_dm, QStringLiteral("ss"), 0, m_ids.value(QStringLiteral("R1")), &par);
        const QStringList order{"R1", "C2", "C1", "G"};
        QStringList expected;
        for (const QString &n : order)
            expected << QString::number(m_ids.value(n));
        QCOMPARE(par, expected.join(','));
        // The same string is passed again to show that the list is replaced, not added to.
        WordSearch::run(*m_dm, QStringLiteral("ss"), 0, m_ids.value(QStringLiteral("G")), &par);
        QCOMPARE(par, QString::number(m_ids.value(QStringLiteral("G"))));
    }

    void missingScopeBranchFindsNothing()
    {
        QString par = QStringLiteral("old");
        // The 0 becomes a scope that holds the key 0, not an absent scope. No branch has that key,
        // so the search runs, finds nothing and empties the branch list.
        QCOMPARE(WordSearch::run(*m_dm, QStringLiteral("xx"), 0, 0, &par), 0);
        QVERIFY(m_dm->searchHits().isActive());
        QCOMPARE(par, QString());
    }

    void cyclicLinksEndTheWalk()
    {
        Fixture kb;
        const qint64 a = kb.addBranch(QStringLiteral("a"));
        const qint64 b = kb.addBranch(QStringLiteral("b"), a);
        const qint64 c = kb.addBranch(QStringLiteral("c"), b);
        // Closes the ring: a is the parent of b, b of c, and now c of a.
        kb.exec(QStringLiteral("UPDATE Subject SET Parent = ? WHERE SubID = ?"), {c, a});
        Database db;
        db.setDirectory(kb.folders().databaseDir());
        db.open();
        // The walk from b reaches c and then a, whose child b was already visited, so it stops
        // with each branch listed once.
        QCOMPARE(branchWithDescendants(db, b), (QVector<qint64>{b, c, a}));
    }

    // A scoped search finds the hits of the same search over every branch that lie in the scope,
    // through the index as through the plain scan, also after the tree changed between two
    // searches (a branch added by another program, one moved by this connection).
    void scopedHitsAreTheUnscopedOnesInTheScope()
    {
        Fixture kb;
        const qint64 r = kb.addBranch(QStringLiteral("R"));
        const qint64 c1 = kb.addBranch(QStringLiteral("C1"), r);
        const qint64 g = kb.addBranch(QStringLiteral("G"), c1);
        const qint64 c2 = kb.addBranch(QStringLiteral("C2"), r);
        const qint64 s = kb.addBranch(QStringLiteral("S"));
        // The last word begins with the first one, so a search for the first also finds the longer
        // word.
        const QStringList words{QStringLiteral("نماز"), QStringLiteral("روزه"), QStringLiteral("خمس"),
                                QStringLiteral("\u0643\u062A\u0627\u0628"), QStringLiteral("نمازگزار")};
        const QVector<qint64> branches{r, c1, g, c2, s};
        // Branch and first word both follow i % 5, so the first word is fixed per branch, while
        // the second runs through all five words in each branch. For i = 7 the question goes to G
        // with words 2 and 1, and its answer is word 2.
        for (int i = 0; i < 40; ++i)
            kb.addQuestion(branches[i % branches.size()], words[i % 5] + QLatin1Char(' ') + words[(i / 5) % 5],
                           words[(i / 3) % 5]);
        TDM dm;
        dm.openKnowledgeBase(kb.folders().databaseDir(), QString());
        Database &db = dm.database();
        // Keeps the result order, so comparing two lists with == checks the order of the hits as
        // well as their keys.
        auto hits = [&](const QString &text, int column, std::optional<qint64> scope, WordSearch::Plan plan,
                        Letters letters) {
            WordSearch::run(dm, text, column, scope, nullptr, plan, letters);
            QVector<qint64> keys;
            for (int row = 0; row < dm.searchHits().recordCount(); ++row)
                keys << dm.searchHits().keyAt(row);
            return keys;
        };
        // Works out the expected hits by filtering the unscoped ones with the branch of each
        // question. The scope is read from the tree anew on each call, so the same check serves
        // before and after branches move.
        auto check = [&] {
            // One plain term, one expression for each operator, and a last term that is only the
            // beginning of a stored word.
            for (const QString &text :
                 {QStringLiteral("نماز"), QStringLiteral("نماز + روزه"), QStringLiteral("خمس * کتاب"),
                  QStringLiteral("نماز - گزار"), QStringLiteral("روز")}) {
                for (const Letters letters : {Letters::Tolerant, Letters::Exact}) {
                    for (int column = 0; column <= 2; ++column) {
                        const QVector<qint64> all = hits(text, column, std::nullopt, WordSearch::Plan::Indexed,
                                                         letters);
                        for (const qint64 scope : {r, c1, c2, s}) {
                            const QVector<qint64> inScope = branchWithDescendants(db, scope);
                            QVector<qint64> expected;
                            for (const qint64 key : all)
                                if (inScope.contains(kb.scalar("SELECT P FROM Main WHERE ID = ?", {key}).toLongLong()))
                                    expected << key;
                            const QString what = QStringLiteral("%1 in %2, column %3").arg(text).arg(scope).arg(column);
                            QVERIFY2(hits(text, column, scope, WordSearch::Plan::Indexed, letters) == expected,
                                     qPrintable(what));
                            QVERIFY2(hits(text, column, scope, WordSearch::Plan::Scan, letters) == expected,
                                     qPrintable(what));
                        }
                    }
                }
            }
        };
        // Both ways of keeping the index's candidates to the scope: each candidate's branch looked
        // up (the few candidates here), and the scope's keys read (with no candidates allowed that).
        check();
        // The limit is not tied to this test's objects, so it is put back afterwards. A failing
        // QVERIFY2 inside check() returns from the lambda only, so the restoring line is still
        // reached.
        const int limit = WordSearch::scopeLookupLimit();
        WordSearch::setScopeLookupLimit(0);
        check();
        WordSearch::setScopeLookupLimit(limit);
        // A failure inside the lambda does not end this function by itself, hence the explicit
        // stop.
        if (QTest::currentTestFailed())
            return;
        // Without this, the comparisons would also pass if both sides were empty throughout.
        QVERIFY(!hits(QStringLiteral("نماز"), 0, r, WordSearch::Plan::Indexed, Letters::Tolerant).isEmpty());
        // Another program adds a branch below C2 and a question in it.
        const qint64 d = kb.addBranch(QStringLiteral("D"), c2);
        const qint64 q = kb.addQuestion(d, QStringLiteral("نماز روزه"), QStringLiteral("خمس"));
        // Branch R was searched before D existed, so a branch list remembered from then would miss
        // the new question.
        QVERIFY(hits(QStringLiteral("نماز"), 0, r, WordSearch::Plan::Indexed, Letters::Tolerant).contains(q));
        // This connection moves S below G.
        db.exec(QStringLiteral("UPDATE Subject SET Parent = ? WHERE SubID = ?"), {g, s});
        QCOMPARE(branchWithDescendants(db, c1), (QVector<qint64>{c1, g, s}));
        // The hits of S must now also turn up under R and C1.
        check();
        // Inside a transaction of this connection its own change counts at once.
        {
            // The transaction is never committed, so leaving the block undoes the update and S is
            // below G again.
            Transaction t(db);
            db.exec(QStringLiteral("UPDATE Subject SET Parent = 0 WHERE SubID = ?"), {s});
            QCOMPARE(branchWithDescendants(db, c1), (QVector<qint64>{c1, g}));
        }
        QCOMPARE(branchWithDescendants(db, c1), (QVector<qint64>{c1, g, s}));
    }

    // The title search finds, in key order, what the plain statement over the folded titles finds,
    // whatever the titles hold.
    void titleSearchFindsWhatThePlainStatementFinds()
    {
        Fixture kb;
        for (const QString &title :
             {QStringLiteral("نماز جماعت"), QStringLiteral("نمــاز"), QStringLiteral("\u0639\u0644\u064A"),
              QStringLiteral("علی"), QStringLiteral("ABC abc"), QStringLiteral("100% sure"), QStringLiteral("a_b"),
              QString(), QStringLiteral("\u0643\u062A\u0627\u0628"), QStringLiteral("Windows و نماز"),
              QStringLiteral("نیم\u200Cفاصله")})
            kb.addBranch(title);
        // Added with a title and then set to NULL, to have a real NULL beside the empty title
        // above.
        const qint64 empty = kb.addBranch(QStringLiteral("x"));
        kb.exec(QStringLiteral("UPDATE Subject SET Title = NULL WHERE SubID = ?"), {empty});
        // Malformed UTF-8 and a NUL inside, as a file from elsewhere may hold.
        kb.exec(
            QStringLiteral("INSERT INTO Subject (Title, Parent, ItemOrder) VALUES (CAST(x'd9c3d8' AS TEXT), 0, 0)"));
        kb.exec(
            QStringLiteral("INSERT INTO Subject (Title, Parent, ItemOrder) VALUES (CAST(x'61006263' AS TEXT), 0, 0)"));
        Database db;
        db.setDirectory(kb.folders().databaseDir());
        db.open();
        // Carries the position from one hit to the next, so search() and nextHit() must be given
        // the same query.
        Query query(&db);
        for (const QString &text :
             {QStringLiteral("نماز"), QStringLiteral("علی"), QStringLiteral("abc"), QStringLiteral("%"),
              QStringLiteral("_"), QStringLiteral("0%"), QStringLiteral("a_b"), QStringLiteral("ی"),
              QStringLiteral("كتاب"), QStringLiteral("نیم فاصله"), QStringLiteral("نیم\u200Cفاصله"),
              QStringLiteral("a"), QStringLiteral("\u00D8")}) {
            QVector<qint64> expected;
            // The reference result: it folds the stored titles and the typed text alike, then
            // leaves the matching to LIKE.
            QSqlQuery plain = db.exec(
                QStringLiteral("SELECT SubID FROM Subject WHERE qakb_fold(Title) LIKE ? ORDER BY SubID"),
                {containsPattern(foldForSearch(text))});
            while (plain.next())
                expected << plain.value(0).toLongLong();
            QVector<qint64> found;
            // search() gives the first hit and nextHit() the ones after it; an empty optional ends
            // the loop.
            for (std::optional<qint64> hit = TitleSearch::search(query, text); hit; hit = TitleSearch::nextHit(query))
                found << *hit;
            QVERIFY2(found == expected, qPrintable(text));
        }
    }

    // The status is 0 for a search that ran, even with no hits, 1 for a branch that does not exist
    // and 2 for arguments that cannot be used. The expected lines hold standard output only.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        const QString r1 = QString::number(m_ids.value(QStringLiteral("R1")));
        const QString c1 = QString::number(m_ids.value(QStringLiteral("C1")));
        const QString g = QString::number(m_ids.value(QStringLiteral("G")));
        const QString q12 = QString::number(m_ids.value(QStringLiteral("q12")));
        const QString q14 = QString::number(m_ids.value(QStringLiteral("q14")));
        const QString q15 = QString::number(m_ids.value(QStringLiteral("q15")));
        const QString c2 = QString::number(m_ids.value(QStringLiteral("C2")));
        // The number of hits comes first, then a line per hit with question key, branch key,
        // branch path and question text, separated by tabs.
        QTest::newRow("hits with paths") << QStringList{"search", "ss", "--in", "both", "--branch", r1} << 0
                                         << QStringList{"3", q12 + "\t" + g + "\tR1/C1/G\tss",
                                                        q14 + "\t" + c2 + "\tR1/C2\tuu",
                                                        q15 + "\t" + c1 + "\tR1/C1\ttt"};
        QTest::newRow("count only") << QStringList{"search", "xx", "--count"} << 0 << QStringList{"3"};
        QTest::newRow("answer column") << QStringList{"search", "--in", "answer", "pp", "--count"} << 0
                                       << QStringList{"2"};
        // After "--" the "-y" is read as an expression and not as an option. Of the fifteen
        // questions with a text, q2, q3 and q5 contain a y, which leaves 12.
        QTest::newRow("expression after --") << QStringList{"search", "--count", "--", "-y"} << 0 << QStringList{"12"};
        // Tolerant by default: Farsi Yeh typed finds the Arabic Yeh stored; --exact does not.
        QTest::newRow("tolerant") << QStringList{"search", QStringLiteral("\u0639\u0644\u06CC"), "--count"} << 0
                                  << QStringList{"1"};
        QTest::newRow("exact") << QStringList{"search", QStringLiteral("\u0639\u0644\u06CC"), "--exact", "--count"} << 0
                               << QStringList{"0"};
        // Each hit is followed by a line that starts with a tab and has the found term in angle
        // quotes. With a context of 2, "pp ss" is cut to the two characters before the term, "p"
        // and a blank.
        QTest::newRow("context in the answer")
            << QStringList{"search", "ss", "--in", "answer", "--context", "2"} << 0
            << QStringList{"2", q14 + "\t" + c2 + "\tR1/C2\tuu", QStringLiteral("\t\u00ABss\u00BB"),
                           q15 + "\t" + c1 + "\tR1/C1\ttt", QStringLiteral("\tp \u00ABss\u00BB")};
        QTest::newRow("bad context") << QStringList{"search", "xx", "--context", "many"} << 2 << QStringList{};
        // A well-formed number that no branch has, unlike "R1" below, which is no number at all.
        QTest::newRow("unknown branch") << QStringList{"search", "xx", "--branch", "999"} << 1 << QStringList{};
        QTest::newRow("bad column") << QStringList{"search", "xx", "--in", "title"} << 2 << QStringList{};
        QTest::newRow("no expression") << QStringList{"search", "--count"} << 2 << QStringList{};
        // Reported as a usage error rather than as zero hits.
        QTest::newRow("blanks only") << QStringList{"search", "  ", "--count"} << 2 << QStringList{};
        QTest::newRow("blanks around an operator")
            << QStringList{"search", "zz + xx", "--count"} << 0 << QStringList{"1"};
        QTest::newRow("branch not a number") << QStringList{"search", "xx", "--branch", "R1"} << 2 << QStringList{};
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        AdminIo io{outStream, errStream, [](const QString &, bool) { return QString(); }};
        QCOMPARE(runAdminCommand(QStringList{"--dir", m_kb->dir()} + args, QString(), io), status);
        // The text streams buffer, so without a flush the strings could still be incomplete when
        // they are compared.
        outStream.flush();
        errStream.flush();
        // Skipping empty parts drops the piece after the final line break. Context lines start
        // with a tab, so they stay.
        QStringList got = out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(got, lines);
        if (status != 0)
            QVERIFY(!err.isEmpty());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// below it.
QTEST_MAIN(TestWordSearch)
#include "tst_wordsearch.moc"
