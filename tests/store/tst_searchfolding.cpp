#include "store/searchfolding.h"
#include "core/textfolding.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The word index's candidates are checked with qakb_fold_like(pattern, text) and
// qakb_text_like(pattern, text), which must say exactly what qakb_fold(text) LIKE pattern and
// text LIKE pattern say, whatever bytes a stored text holds.
class TestSearchFolding : public QObject
{
    Q_OBJECT

private:
    QSqlDatabase m_db;

    QSqlQuery run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            qFatal("%s", qPrintable(q.lastError().text()));
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
        return q;
    }

private slots:
    void initTestCase()
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("folding"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
        registerSearchFolding(m_db);
        run(QStringLiteral("CREATE TABLE T (t)"));
        run(QStringLiteral("CREATE TABLE P (p)"));
    }

    void cleanupTestCase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("folding"));
    }

    void foldLikeIsLike()
    {
        // Stored as bytes, so that malformed UTF-8 reaches the functions as it is.
        QList<QByteArray> texts{
            QStringLiteral("\u062C\u0627\u064A\u06AF\u0627\u0647\u064A \u0645\u06CC\u200C\u0634\u0648\u062F "
                           "\u0646\u064E\u0645\u0627\u0632 \u0643\u062A\u0627\u0628 \u06F1\u06F2")
                .toUtf8(),
            QByteArray("Hello WORLD a_b 50%"),
            QByteArray("abc\0def", 7),
            QByteArray("\xD8\xA7\xA7 \xD8\xA7"),       // a lead byte with one continuation too many
            QByteArray("x\xD8\xA7\x80y"),              // which LIKE reads as U+189C0
            QByteArray("\xC0\x80 abc \xE0\x82\x80"),   // overlong forms
            QByteArray("\xED\xA0\x80x \xEF\xBF\xBF"),  // a surrogate, U+FFFF
            QByteArray("\xEF\xBF\xBD \xA7 ab\xD8"),    // U+FFFD, a lone continuation, a cut character
            QStringLiteral("a\U0001F600b \u0627\u0627").toUtf8(),
            QByteArray(""),
            QByteArray("\xE0\x98\xA7 \xD8\xA7\xE0\x98\xA7"),  // an overlong alef, which LIKE reads as alef
            QByteArray("\xFF\xD8\xA7\xD9\x8A ab\x80"),        // a stray lead byte; a run and a continuation
            QByteArray("\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 \xD8\xA7\xE2\x80\x8C\xD8\xA7"),  // kaf, a ZWNJ inside
            // A word stored with the editor's kaf, followed by a continuation byte too many; after a NUL.
            QByteArray("\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8\xA7 \xD9\x83\xD8\xAA"),
            QByteArray("ab\0\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 12", 14),
        };
        // Random bytes that start, continue, end or break Persian characters, for the fast paths
        // that look for a term's bytes before they read characters.
        const QByteArray alphabet = QByteArray("\xD8\xD9\xDA\xDB\x8A\x8B\xA2\xA7\x80\x83\x8C\xBF\xC0\xE0\x98\xE2\xFF")
            + QByteArray(1, '\0') + QByteArray("ab ");
        quint32 seed = 17;
        for (int n = 0; n < 400; ++n) {
            QByteArray t;
            seed = seed * 1664525u + 1013904223u;
            // Every tenth is long: a text is folded a part of about a kilobyte at a time.
            const int size = n % 10 == 0 ? 900 + int(seed >> 21) : 1 + int(seed >> 27);
            for (int i = 0; i < size; ++i) {
                seed = seed * 1664525u + 1013904223u;
                t += alphabet[int((seed >> 16) % quint32(alphabet.size()))];
            }
            texts << t;
        }
        // A word stored with other letters, a ZWNJ or a broken character where one part of the
        // folding ends and the next begins.
        for (const int at : {1019, 1020, 1021, 1022, 1023, 1024, 1025, 2046, 2047, 2048}) {
            const QByteArray pad = QStringLiteral("\u0628").toUtf8().repeated(at / 2) + QByteArray(at % 2, ' ');
            texts << pad + QStringLiteral("\u0643\u062A\u0627\u0628 12").toUtf8()
                  << pad + QStringLiteral("\u06A9\u062A\u200C\u0627\u0628").toUtf8()
                  << pad + QByteArray("\xD8\xA7\xA7\xD8\xA7 ab\x80 ab");
        }
        for (const QByteArray &t : texts)
            run(QStringLiteral("INSERT INTO T VALUES (CAST(? AS TEXT))"), {t});
        run(QStringLiteral("INSERT INTO T VALUES (NULL)"));
        const QStringList patterns{
            "%",
            "%%",
            "%hello%",
            "%WORLD%",
            "%o w%",
            "%a_b%",
            "%50%%",
            "%def%",
            "%abc%",
            "abc%",
            "%ab",
            QStringLiteral("%ab\u0000c%"),
            QStringLiteral("%\u062C\u0627\u06CC\u06AF\u0627\u0647\u06CC%"),
            QStringLiteral("%\u0645\u06CC\u0634%\u0646\u0645\u0627\u0632%"),
            QStringLiteral("%\u06A9\u062A\u0627\u0628 12%"),
            QStringLiteral("%\u0643%"),
            QStringLiteral("%\u0627%"),
            QStringLiteral("%\u0627\u0627%"),
            QStringLiteral("%\u0080%"),
            QStringLiteral("%\uFFFD%"),
            QStringLiteral("%\uFFFF%"),
            QStringLiteral("%\U0001F600%"),
            QStringLiteral("%\U000189C0%"),
            "%ab%",
            "%a%b%",
            QStringLiteral("%\u0627%\u0627%"),
            QStringLiteral("%\u06A9\u062A\u0627\u0628%"),
            QStringLiteral("%\u0643\u062A%"),
            QStringLiteral("%\u0627\u0627\u0627%"),
            QStringLiteral("%\u064A %"),
        };
        for (const QString &p : patterns)
            run(QStringLiteral("INSERT INTO P VALUES (?)"), {p});

        // The tolerant check against the folded LIKE, the exact one against LIKE itself.
        // Each text checked against every pattern in a row (a text folded for one term serves the
        // next), and each pattern against every text in a row (each text folded afresh).
        for (const char *sql :
             {"SELECT hex(t), p FROM T CROSS JOIN P WHERE qakb_fold_like(p, t) IS NOT (qakb_fold(t) LIKE p)",
              "SELECT hex(t), p FROM P CROSS JOIN T WHERE qakb_fold_like(p, t) IS NOT (qakb_fold(t) LIKE p)",
              "SELECT hex(t), p FROM T, P WHERE qakb_text_like(p, t) IS NOT (t LIKE p)"}) {
            QSqlQuery differ = run(QLatin1String(sql));
            QStringList wrong;
            while (differ.next())
                wrong << differ.value(0).toString() + QLatin1Char(' ') + differ.value(1).toString();
            QVERIFY2(wrong.isEmpty(), qPrintable(QLatin1String(sql) + QLatin1Char('\n') + wrong.join(QLatin1Char('\n'))));
        }
        // Not a vacuous agreement: many pairs match, and the folding is applied.
        QSqlQuery found = run(QStringLiteral("SELECT COUNT(*) FROM T, P WHERE qakb_fold_like(p, t)"));
        QVERIFY(found.next() && found.value(0).toInt() > 200);
        QSqlQuery foundExact = run(QStringLiteral("SELECT COUNT(*) FROM T, P WHERE qakb_text_like(p, t)"));
        QVERIFY(foundExact.next() && foundExact.value(0).toInt() > 200);
        QSqlQuery yeh = run(QStringLiteral("SELECT qakb_fold_like(?, ?)"),
                            {QStringLiteral("%\u062C\u0627\u06CC\u06AF\u0627\u0647\u06CC%"),
                             QStringLiteral("\u062C\u0627\u064A\u06AF\u0627\u0647\u064A")});
        QVERIFY(yeh.next() && yeh.value(0).toInt() == 1);
    }

    // The folding reads any bytes as SQLite reads them: the characters SQLite reads from
    // qakb_fold(t) are, one for one, the folded characters it reads from t (up to a NUL, where
    // LIKE and the index stop). Checked on the malformed forms known to matter and on random
    // bytes, with SQLite's own length(), substr() and unicode() as the reader.
    void foldReadsWhatLikeReads()
    {
        QList<QByteArray> texts{
            QByteArray("x\xD8Py"),
            QByteArray("\xD9\x8A\xD9\xD8\xA2"),
            QByteArray("\xD9\xD9\x8B\x8A"),
            QByteArray("\xD8\xA7\xA7 \xD8\xA7\x80y"),
            QByteArray("\xC0\x80 \xE0\x98\xA2 \xF0\x82\x80\x8C \xED\xA0\x80 \xEF\xBF\xBE \xF4\x90\x80\x80 \xF8\xFF"),
        };
        // Bytes that start, continue, end or break Persian characters and the removed ones.
        const QByteArray alphabet("\xD8\xD9\xDA\xDB\x8A\x8B\xA2\xA7\x80\x8C\xBF\xC0\xC2\xE2\xE0\xED\xEF\xF0\xF4\xFF"
                                  "a ");
        quint32 seed = 2026;
        for (int n = 0; n < 3000; ++n) {
            QByteArray t;
            seed = seed * 1664525u + 1013904223u;
            const int size = 1 + int(seed >> 28);
            for (int i = 0; i < size; ++i) {
                seed = seed * 1664525u + 1013904223u;
                t += alphabet[int((seed >> 16) % quint32(alphabet.size()))];
            }
            texts << t;
        }
        const auto characters = [this](const QString &value) {
            QList<uint> read;
            QSqlQuery length = run(QStringLiteral("SELECT length(%1)").arg(value), {});
            const int n = length.next() ? length.value(0).toInt() : 0;
            for (int k = 1; k <= n; ++k) {
                QSqlQuery c = run(QStringLiteral("SELECT unicode(substr(%1, ?, 1))").arg(value), {k});
                read << (c.next() ? c.value(0).toUInt() : 0u);
            }
            return read;
        };
        run(QStringLiteral("CREATE TABLE R (t)"));
        for (const QByteArray &t : texts) {
            run(QStringLiteral("DELETE FROM R"));
            run(QStringLiteral("INSERT INTO R VALUES (CAST(? AS TEXT))"), {t});
            QList<uint> expected;
            for (const uint c : characters(QStringLiteral("(SELECT t FROM R)"))) {
                if (c > 0x10FFFF)
                    expected << 0xFFFD;
                else if (c > 0xFFFF)
                    expected << c;
                else if (const char16_t f = foldUnit(char16_t(c)))
                    expected << f;
            }
            QVERIFY2(characters(QStringLiteral("(SELECT qakb_fold(t) FROM R)")) == expected, t.toHex(' ').constData());
        }
        run(QStringLiteral("DROP TABLE R"));
    }

    // The engine's refusal of a long pattern stays the same error.
    void tooLongPatternIsRefused()
    {
        const QString pattern = QLatin1Char('%') + QString(60000, QLatin1Char('a')) + QLatin1Char('%');
        for (const char *sql :
             {"SELECT qakb_fold_like(?, 'x')", "SELECT qakb_text_like(?, 'x')", "SELECT qakb_fold('x') LIKE ?"}) {
            QSqlQuery q = run(QLatin1String(sql), {pattern});
            QVERIFY2(q.lastError().text().contains(QLatin1String("pattern too complex")), sql);
        }
    }
};

QTEST_MAIN(TestSearchFolding)
#include "tst_searchfolding.moc"
