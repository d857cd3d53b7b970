#include "admincommands.h"
#include "fixture.h"
#include "uDM.h"
#include "wordsearch.h"

#include <QtTest>

// Export and import through the admin tool: a round trip keeps every key and value, and a
// bad line leaves the knowledge base as it was.
class TestExchange : public QObject
{
    Q_OBJECT

private:
    struct Result
    {
        int status;
        QString out;
        QString err;
    };
    Result admin(const QStringList &args, const QString &dir)
    {
        Result r;
        QTextStream out(&r.out), err(&r.err);
        AdminIo io{out, err, [](const QString &, bool) { return QString(); }};
        r.status = runAdminCommand(args + QStringList{"--dir", dir}, QString(), io);
        out.flush();
        err.flush();
        return r;
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void roundTripKeepsEverything()
    {
        Fixture source;
        const qint64 top = source.addBranch(QStringLiteral("\u0641\u0642\u0647"), 0, 2);
        const qint64 sub = source.addBranch(QStringLiteral("\u0646\u0645\u0627\u0632 \"\u062C\u0645\u0627\u0639\u062A\""), top, 1);
        source.exec(QStringLiteral("DELETE FROM Subject WHERE SubID = ?"), {source.addBranch(QStringLiteral("gone"))});
        const qint64 later = source.addBranch(QStringLiteral("later"), sub, 0);
        source.addQuestion(sub, QStringLiteral("\u0622\u06CC\u0627 \u0646\u0645\u0627\u0632\u061F\nline two\tand tab"),
                           QStringLiteral("\u067E\u0627\u0633\u062E it's \\ back"));
        source.exec(QStringLiteral("DELETE FROM Main WHERE ID = ?"), {source.addQuestion(top, QStringLiteral("gone"))});
        const qint64 q2 = source.addQuestion(later, QStringLiteral("\u0633\u0648\u0627\u0644 \u062F\u0648\u0645"), QString());
        source.exec(QStringLiteral("UPDATE Main SET A = NULL, Lang = NULL WHERE ID = ?"), {q2});
        source.exec(QStringLiteral("UPDATE tbPic SET Logo1 = ?, TreeColor = 'clRed'"), {QByteArray("\x89PNG\0\x01\xff", 7)});
        source.addUser(QStringLiteral("admin"), QStringLiteral("0123456789abcdef0123456789abcdef"));

        const QString first = source.dir() + "/first.jsonl";
        QCOMPARE(admin({"export", "-o", first, "--with-accounts"}, source.dir()).status, 0);

        Fixture target;
        const Result imported = admin({"import", first}, target.dir());
        QCOMPARE(imported.status, 0);
        QVERIFY(imported.err.contains(QLatin1String("100%")));
        const QString second = target.dir() + "/second.jsonl";
        QCOMPARE(admin({"export", "-o", second, "--with-accounts"}, target.dir()).status, 0);
        QCOMPARE(readAll(second), readAll(first));
        QCOMPARE(target.scalar(QStringLiteral("SELECT Title FROM Subject WHERE SubID = ?"), {later}).toString(), QStringLiteral("later"));
        QCOMPARE(target.scalar(QStringLiteral("SELECT Logo1 FROM tbPic")).toByteArray(), QByteArray("\x89PNG\0\x01\xff", 7));

        // The imported questions are in the word index, and new keys follow the imported ones.
        TDM dm;
        dm.openKnowledgeBase(target.folders().databaseDir(), QString());
        QCOMPARE(WordSearch::run(dm, QStringLiteral("\u062F\u0648\u0645"), 0, std::nullopt), 1);
        QCOMPARE(dm.QrySearch->key(), q2);
        QVERIFY(target.addQuestion(top, QStringLiteral("new")) > q2);

        // Without --with-accounts no account leaves the knowledge base.
        const Result noAccounts = admin({"export"}, source.dir());
        QCOMPARE(noAccounts.status, 0);
        QVERIFY(!noAccounts.out.contains(QLatin1String("\"Users\"")));
        QVERIFY(noAccounts.out.startsWith(QLatin1String("{\"format\":\"qakb\"")));
    }

    void badLineImportsNothing_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::addColumn<int>("lineNumber");
        QTest::newRow("not json") << QByteArray("{\"table\":\"Main\",") << 4;
        QTest::newRow("unknown table") << QByteArray("{\"table\":\"Nope\",\"ID\":1}") << 4;
        QTest::newRow("unknown column") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"Colour\":\"x\"}") << 4;
        QTest::newRow("duplicate key") << QByteArray("{\"table\":\"Main\",\"ID\":5,\"P\":1,\"Q\":\"again\"}") << 4;
        QTest::newRow("bad picture") << QByteArray("{\"table\":\"tbPic\",\"ID\":1,\"Main\":\"***\"}") << 4;
        QTest::newRow("header missing") << QByteArray() << 1;
    }
    void badLineImportsNothing()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(int, lineNumber);
        Fixture kb;
        const QByteArray picture = kb.scalar(QStringLiteral("SELECT Main FROM tbPic")).toByteArray();
        QByteArray text;
        if (lineNumber > 1)
            text += "{\"format\":\"qakb\",\"version\":1}\n";
        text += "{\"table\":\"Subject\",\"SubID\":1,\"Title\":\"t\",\"Parent\":0,\"ItemOrder\":0}\n"
                "{\"table\":\"Main\",\"ID\":5,\"P\":1,\"Q\":\"\\u0633\\u0644\\u0627\\u0645\",\"A\":\"a\"}\n";
        if (lineNumber == 1)
            text = text.mid(text.indexOf('\n') + 1);
        text += badLine + "\n{\"table\":\"Main\",\"ID\":6,\"P\":1,\"Q\":\"q\"}\n";
        const QString path = kb.dir() + "/bad.jsonl";
        writeFile(path, text);
        const Result r = admin({"import", path}, kb.dir());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("line %1:").arg(lineNumber)), qPrintable(r.err));
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 0);
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Main")).toInt(), 0);
        QCOMPARE(kb.scalar(QStringLiteral("SELECT Main FROM tbPic")).toByteArray(), picture);
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM QText WHERE QText MATCH ?"),
                           {QStringLiteral("\"\u0633\u0644\u0627\"")}).toInt(), 0);
    }

    void importNeedsAnEmptyKnowledgeBase()
    {
        Fixture kb;
        kb.addBranch(QStringLiteral("kept"));
        const QString path = kb.dir() + "/one.jsonl";
        writeFile(path, "{\"format\":\"qakb\",\"version\":1}\n{\"table\":\"Subject\",\"SubID\":9,\"Title\":\"t\"}\n");
        QCOMPARE(admin({"import", path}, kb.dir()).status, 1);
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 1);
        QCOMPARE(admin({"import"}, kb.dir()).status, 2);
        QCOMPARE(admin({"export", "--bogus"}, kb.dir()).status, 2);
    }
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
