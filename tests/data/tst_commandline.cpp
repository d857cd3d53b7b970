// What scripts and shells meet on the admin tool's command line: help for the tool and each
// command, exit 2 for a mistake, one JSON document for --json, a question document on standard
// output, a closed pipe, and messages in the locale's language.
#include "tools/admincommands.h"
#include "core/version.h"
#include "support/adminrun.h"
#include "support/fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <unistd.h>

namespace {
// What one run of a child process leaves behind. Standard output stays raw bytes, so that a
// document can be compared byte for byte; standard error is decoded as UTF-8, since the tests look
// for words in it.
struct Run
{
    // Stays -1 when the process did not start, ran out of time or was ended by a signal. The tests
    // expect 0, 1 or 2, so such a run fails their comparison.
    int status = -1;
    QByteArray out;
    QString err;
};

// The tool as a shell starts it. closedPipe: standard output is a pipe whose reader has gone.
Run tool(const QStringList &args, const QHash<QString, QString> &env = {}, bool closedPipe = false,
         const QString &program = QStringLiteral(QAKB_ADMIN_BINARY))
{
    // The language variables of whoever runs the tests are taken out before those of the caller go
    // in, so only what a test passes in env decides the language of the messages.
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        e.remove(QString::fromLatin1(name));
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    // Put in after the caller's variables, so it wins over them: a Qt program started here needs
    // no display.
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(e);
    // Made with pipe() rather than left to QProcess, because QProcess would keep reading its own
    // pipe and the tool would not meet a missing reader.
    int pipeEnds[2] = {-1, -1};
    if (closedPipe) {
        if (pipe(pipeEnds) != 0)
            return {};
        ::close(pipeEnds[0]);
        // The reading end is closed before the child starts, so even its first write finds no
        // reader.
        const int writeEnd = pipeEnds[1];
        // Runs in the child between fork and exec and puts the pipe in place of the standard
        // output QProcess had set up. For such a run out therefore stays empty, and only status
        // and err say anything.
        p.setChildProcessModifier([writeEnd] { dup2(writeEnd, STDOUT_FILENO); });
    }
    p.start(program, args);
    Run r;
    // An exit code means something only after a normal exit, so an end by a signal is mapped to -1
    // rather than to whatever exitCode() holds.
    if (p.waitForStarted(10000) && p.waitForFinished(60000))
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // The parent keeps its copy of the writing end until the child is done; closed before start(),
    // the descriptor would be gone when the child's dup2() needs it.
    if (closedPipe)
        ::close(pipeEnds[1]);
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Gives the object in text, or an empty one after a warning, so that the caller's next comparison
// fails with the text in the log. QJsonDocument refuses anything behind the first document, so two
// objects in a row count as an error too.
QJsonObject parsed(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // An array is valid JSON and passes the parser, so the kind of the document is asked for
    // separately.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qWarning("not one JSON object: %s (%s)", qPrintable(error.errorString()), qPrintable(text));
    return doc.object();
}

// Tells Persian messages from English ones by the Arabic block of Unicode, U+0600 to U+06FF, which
// also holds the letters Persian adds, such as U+067E and U+06AF.
bool hasArabicScript(const QString &text)
{
    return text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]")));
}
}

// The tests share one small knowledge base and are to leave it as it is: what they run against it
// reads or is refused, and a damaged one is made apart. runAdmin() serves where status and text
// are enough; tool() starts the real program where the environment, the exact bytes or a closed
// pipe matter.
class TestCommandLine : public QObject
{
    Q_OBJECT

    Fixture m_kb;
    // The key the fixture gave the first question, kept so that searches and documents can be
    // checked without assuming a number.
    qint64 m_question = 0;

private slots:
    // Qt Test runs this once, before the other tests. The word نماز stands in both questions and
    // مسافر only in the first, which is where the counts 2 and 1 in jsonOutputs() come from.
    void initTestCase()
    {
        const qint64 branch = m_kb.addBranch(QStringLiteral("احکام نماز"));
        m_question = m_kb.addQuestion(branch, QStringLiteral("نماز مسافر"), QStringLiteral("پاسخ درباره نماز مسافر"));
        m_kb.addQuestion(branch, QStringLiteral("نماز جمعه"), QStringLiteral("پاسخ دوم"));
        // The order counts: jsonOutputs() expects the second account to be the one with the
        // Persian name and the greater id.
        m_kb.addUser(QStringLiteral("admin"), QString());
        m_kb.addUser(QStringLiteral("علی"), QString());
    }

    // The tool's help and every command's own: on standard output, exit 0, nothing else done.
    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("usage");  // how the usage begins
        QTest::newRow("--help") << QStringList{"--help"} << "usage: qakb-admin COMMAND";
        QTest::newRow("-h") << QStringList{"-h"} << "usage: qakb-admin COMMAND";
        // These commands have a usage of their own, so the expected beginning can be made from the
        // name.
        for (const char *command :
             {"init", "search", "export", "import", "document", "backup", "check", "migrate", "recover", "where"}) {
            QTest::newRow(command) << QStringList{command, "--help"}
                                   << QStringLiteral("usage: qakb-admin %1").arg(QLatin1String(command));
        }
        // restore and publish have no usage of their own: the help shown is that of backup and of
        // migrate, the commands they are described with. The user subcommands share one in the
        // same way.
        QTest::newRow("restore") << QStringList{"restore", "-h"} << "usage: qakb-admin backup";
        QTest::newRow("publish") << QStringList{"publish", "-h"} << "usage: qakb-admin migrate";
        QTest::newRow("user") << QStringList{"user", "--help"} << "usage: qakb-admin user add";
        QTest::newRow("user list") << QStringList{"user", "list", "--help"} << "usage: qakb-admin user add";
        // Help wins over the rest of the line: a search text and --count stand before -h, and
        // still the usage comes instead of a search.
        QTest::newRow("help after other words")
            << QStringList{"search", "نماز", "--count", "-h"} << "usage: qakb-admin search";
    }
    // Each row runs in a new empty folder, and the folder must still be empty afterwards. Only the
    // beginning of the help is compared, so its further text may change without touching this
    // test.
    void help()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, usage);
        QTemporaryDir empty;  // help opens no knowledge base: init --help makes none
        const AdminRun r = runAdmin(args, empty.path());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(usage), qPrintable(r.out));
        QCOMPARE(r.err, QString());
        QVERIFY(QDir(empty.path()).isEmpty());
    }

    // A mistake: the problem and the command's usage on standard error, exit 2, nothing done.
    void mistakes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("usage");
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command frobnicate"
                                         << "usage: qakb-admin COMMAND";
        // Without a command to point to, the general usage is shown; once a command is known, as
        // in the rows for search, it is that command's own.
        QTest::newRow("unknown option alone") << QStringList{"--bogus"} << "unknown option --bogus"
                                              << "usage: qakb-admin COMMAND";
        QTest::newRow("--json without a command") << QStringList{"--json"} << "--json goes with"
                                                  << "usage: qakb-admin COMMAND";
        QTest::newRow("search, unknown option") << QStringList{"search", "x", "--bogus"} << "unknown option --bogus"
                                                << "usage: qakb-admin search";
        QTest::newRow("search, option without its value")
            << QStringList{"search", "x", "--in"} << "Missing value after '--in'."
            << "usage: qakb-admin search";
        QTest::newRow("flag given a value")
            << QStringList{"search", "x", "--count=3"} << "Unexpected value after '--count'."
            << "usage: qakb-admin search";
        QTest::newRow("export, unknown short option") << QStringList{"export", "-x"} << "unknown option -x"
                                                      << "usage: qakb-admin export";
        // --json belongs to certain commands only; export refuses it like an option it has not
        // heard of.
        QTest::newRow("export --json") << QStringList{"export", "--json"} << "unknown option --json"
                                       << "usage: qakb-admin export";
        // Both words are named in the message, since user alone is a valid beginning and only the
        // pair is unknown.
        QTest::newRow("user, unknown subcommand") << QStringList{"user", "rename", "a"} << "unknown command user rename"
                                                  << "usage: qakb-admin user";
        // Here --json is known to the command user but does not fit its subcommand add, so the
        // message differs from that of an unknown option.
        QTest::newRow("user add --json") << QStringList{"user", "add", "x", "--json"}
                                         << "--json goes only with user list"
                                         << "usage: qakb-admin user";
        QTest::newRow("check, a word") << QStringList{"check", "now"} << "unexpected argument now"
                                       << "usage: qakb-admin check";
        QTest::newRow("document without -o") << QStringList{"document", "1"} << "the output file is missing"
                                             << "usage: qakb-admin document";
        QTest::newRow("where, unknown option") << QStringList{"where", "--all"} << "unknown option --all"
                                               << "usage: qakb-admin where";
        // The option and its value are in order; the stray word alone makes this a mistake.
        QTest::newRow("migrate, a word") << QStringList{"migrate", "x", "--to", "service=a"} << "unexpected argument x"
                                         << "usage: qakb-admin migrate";
    }
    // Checks both the place and the order of the messages: the problem opens standard error, and
    // the usage starts a line after it. For "check now" that is "qakb-admin: unexpected argument
    // now", and further down a line beginning "usage: qakb-admin check".
    void mistakes()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, problem);
        QFETCH(QString, usage);
        const AdminRun r = runAdmin(args, m_kb.dir());
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.startsWith("qakb-admin: " + problem), qPrintable(r.err));
        QVERIFY2(r.err.contains("\n" + usage), qPrintable(r.err));
        // Standard output stays empty, so a script reading it does not take a usage text for a
        // result.
        QCOMPARE(r.out, QString());
    }

    // Words with one dash are search texts and keys, as they always were; "--" ends the options.
    void dashWords()
    {
        // The same -x that export refuses as an unknown option is a text to look for here, so the
        // search ends with status 0.
        AdminRun r = runAdmin({"search", "--count", "-x"}, m_kb.dir());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // --dir has to come before "--", as it would be a plain word behind it. "--in" is then a
        // text that no question holds, hence the count 0; without the "--" it would be an option
        // lacking its value and end with 2.
        const Run ended = tool({"search", "--count", "--dir", m_kb.dir(), "--", "--in"});
        QVERIFY2(ended.status == 0 && ended.out == "0\n", qPrintable(ended.out + ended.err));
        // -7 is read as a key. That no question has it is a failure, status 1, and not a mistake
        // on the command line, status 2.
        r = runAdmin({"document", "-7", "-o", "-"}, m_kb.dir());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("no question -7"), qPrintable(r.err));
    }

    // Checks the plain line and the JSON form against each other, with the short option, the long
    // one, and --json on either side of it.
    void version()
    {
        const AdminRun plain = runAdmin({"--version"}, m_kb.dir());
        QCOMPARE(plain.status, 0);
        QVERIFY2(plain.out.startsWith(QStringLiteral("qakb-admin %1 (Qt %2, SQLite ").arg(Version::text(), qVersion())),
                 qPrintable(plain.out));
        QVERIFY(plain.out.contains(m_kb.dir() + " (the folder given)"));

        const AdminRun json = runAdmin({"-V", "--json"}, m_kb.dir());
        QCOMPARE(json.status, 0);
        const QJsonObject o = parsed(json.out);
        QCOMPARE(o["program"].toString(), QStringLiteral("qakb-admin"));
        QCOMPARE(o["version"].toString(), Version::text());
        QCOMPARE(o["qt"].toString(), QString::fromLatin1(qVersion()));
        // The SQLite version is not known to the test, so the one from the JSON is looked for in
        // the plain line: both forms must name the same.
        QVERIFY(plain.out.contains("SQLite " + o["sqlite"].toString() + ")"));
        const QJsonObject kb = o["knowledgeBase"].toObject();
        QCOMPARE(kb["folder"].toString(), m_kb.dir());
        QCOMPARE(kb["found"].toBool(), true);
        QCOMPARE(kb["place"].toString(), QStringLiteral("given"));

        QTemporaryDir empty;
        // The default true makes a missing "found" fail as well; with the usual default, false, an
        // absent key would look like the right answer.
        QCOMPARE(
            parsed(runAdmin({"--json", "--version"}, empty.path()).out)["knowledgeBase"].toObject()["found"].toBool(
                true),
            false);
    }

    // --json gives what the lines give, as one document.
    void jsonOutputs()
    {
        // The same search is run twice, as lines and as JSON, so the two forms can be held against
        // each other.
        const AdminRun lines = runAdmin({"search", "نماز", "--in", "both", "--context", "3"}, m_kb.dir());
        const AdminRun json = runAdmin({"search", "نماز", "--in", "both", "--context", "3", "--json"}, m_kb.dir());
        QCOMPARE(json.status, 0);
        const QJsonObject found = parsed(json.out);
        const QJsonArray hits = found["hits"].toArray();
        QCOMPARE(found["count"].toInt(), 2);
        QCOMPARE(hits.size(), 2);
        const QJsonObject first = hits[0].toObject();
        QCOMPARE(first["key"].toInteger(), m_question);
        QCOMPARE(first["path"].toString(), QStringLiteral("احکام نماز"));
        QCOMPARE(first["title"].toString(), QStringLiteral("نماز مسافر"));
        // Three characters on either side of the match, blanks included: from the answer پاسخ
        // درباره نماز مسافر that is ره and a blank before the word, and a blank and مس after it.
        QCOMPARE(first["context"].toString(), QStringLiteral("ره «نماز» مس"));
        // A hit as a line is key, branch, path and title with tabs between them, then the context
        // on a line of its own behind a tab. The branch key is taken from the JSON, which ties the
        // two outputs together.
        QVERIFY2(lines.out.contains(QStringLiteral("%1\t%2\tاحکام نماز\tنماز مسافر\n\tره «نماز» مس\n")
                                        .arg(m_question)
                                        .arg(first["branch"].toInteger())),
                 qPrintable(lines.out));

        // The whole object is compared, so --count must bring the number and nothing else, no list
        // of hits either.
        const QJsonObject counted = parsed(runAdmin({"search", "مسافر", "--count", "--json"}, m_kb.dir()).out);
        QCOMPARE(counted, QJsonObject({{"count", 1}}));

        const QJsonArray users = parsed(runAdmin({"user", "list", "--json"}, m_kb.dir()).out)["users"].toArray();
        QCOMPARE(users.size(), 2);
        QCOMPARE(users[1].toObject()["name"].toString(), QStringLiteral("علی"));
        QVERIFY(users[1].toObject()["id"].toInteger() > users[0].toObject()["id"].toInteger());

        AdminRun check = runAdmin({"check", "--json"}, m_kb.dir());
        QCOMPARE(check.status, 0);
        QJsonObject report = parsed(check.out);
        QCOMPARE(report["problems"].toArray(), QJsonArray());
        // The default is the wrong answer on purpose: a report without "repaired" fails here.
        QCOMPARE(report["repaired"].toBool(true), false);

        // A problem: one entry with its key; the exit status is check's own.
        Fixture flawed;
        const qint64 branch = flawed.addBranch(QStringLiteral("b"));
        const qint64 key = flawed.addQuestion(branch, QStringLiteral("q"));
        // The byte FF occurs nowhere in UTF-8, and the cast from a blob stores it unchecked. This
        // is how a text that no ordinary insert through Qt would write gets into the table.
        flawed.exec(QStringLiteral("UPDATE Main SET Q = CAST(X'FF41' AS TEXT) WHERE ID = %1").arg(key));
        check = runAdmin({"check", "--json"}, flawed.dir());
        QCOMPARE(check.status, 1);
        report = parsed(check.out);
        QCOMPARE(report["problems"].toArray().size(), 1);
        // An entry names its row by table and key together, for example "Main 1".
        QCOMPARE(report["problems"].toArray()[0].toObject()["key"].toString(), QStringLiteral("Main %1").arg(key));
        QVERIFY(report["problems"].toArray()[0].toObject()["problem"].toString().contains("not UTF-8"));
    }

    // "-o -": the same bytes as the file, on standard output alone.
    void documentToStandardOutput()
    {
        // Writes the document to a file first and then to standard output, and compares the bytes.
        // tool() is used because it keeps the output undecoded.
        QTemporaryDir scratch;
        const QString file = scratch.filePath("q.rtf");
        QCOMPARE(tool({"document", QString::number(m_question), "-o", file, "--dir", m_kb.dir()}).status, 0);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const Run r = tool({"document", QString::number(m_question), "-o", "-", "--dir", m_kb.dir()});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(r.out.startsWith("{\\rtf1"));
        QCOMPARE(r.out, written.readAll());
        QCOMPARE(r.err, QString());
        // Only the document lies in the folder afterwards; no helper file stays beside it.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"q.rtf"});
    }

    // A reader that has gone ends the tool with status 1 and no message, never by a signal; a full
    // disk behind standard output is said.
    void closedPipe_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("export") << QStringList{"export"};
        QTest::newRow("search") << QStringList{"search", "نماز"};
        QTest::newRow("search --json") << QStringList{"search", "نماز", "--json"};
        QTest::newRow("document -o -") << QStringList{"document", "1", "-o", "-"};
        QTest::newRow("--version") << QStringList{"--version"};
        QTest::newRow("--help") << QStringList{"--help"};
    }
    void closedPipe()
    {
        QFETCH(QStringList, args);
        // The anchors limit the replacement to an argument that is exactly "1", so other arguments
        // that hold this digit stay as they are.
        args.replaceInStrings(QRegularExpression("^1$"), QString::number(m_question));
        const Run r = tool(args + QStringList{"--dir", m_kb.dir()}, {}, true);
        QCOMPARE(r.status, 1);
        // A reader that left early, as head does, is nothing to report, so the tool stays silent
        // and only the status tells.
        QCOMPARE(r.err, QString());

        QProcess full;
        // On Linux each write to /dev/full fails with "no space left on device". Unlike a closed
        // pipe this loses output somebody wanted, so a message is expected along with status 1.
        full.setStandardOutputFile(QStringLiteral("/dev/full"));
        full.start(QStringLiteral(QAKB_ADMIN_BINARY), args + QStringList{"--dir", m_kb.dir()});
        QVERIFY(full.waitForFinished(60000));
        QCOMPARE(full.exitStatus(), QProcess::NormalExit);
        QCOMPARE(full.exitCode(), 1);
        QVERIFY(QString::fromUtf8(full.readAllStandardError()).contains("cannot write to standard output"));
    }

    // Persian under a fa_* locale, English otherwise, never both; LC_ALL before LC_MESSAGES
    // before LANG.
    void locale_data()
    {
        QTest::addColumn<QString>("variables");  // NAME=VALUE, separated by spaces
        QTest::addColumn<bool>("persian");
        QTest::newRow("LANG fa_IR") << "LANG=fa_IR.UTF-8" << true;
        QTest::newRow("LC_ALL fa_IR") << "LC_ALL=fa_IR.UTF-8 LANG=C.UTF-8" << true;
        // A locale without a character set after its name must be recognised too.
        QTest::newRow("LC_MESSAGES fa_IR") << "LC_MESSAGES=fa_IR LANG=en_US.UTF-8" << true;
        QTest::newRow("LANG C.UTF-8") << "LANG=C.UTF-8" << false;
        QTest::newRow("LC_ALL over LANG") << "LC_ALL=C.UTF-8 LANG=fa_IR.UTF-8" << false;
        // tool() has already taken the language variables out, so this row runs with none of them
        // set.
        QTest::newRow("nothing set") << "" << false;
    }
    void locale()
    {
        QFETCH(QString, variables);
        QFETCH(bool, persian);
        QHash<QString, QString> env;
        // "LC_ALL=fa_IR.UTF-8 LANG=C.UTF-8" becomes two entries. The value is all that follows the
        // first equals sign, so a further one would stay part of it.
        for (const QString &v : variables.split(' ', Qt::SkipEmptyParts))
            env.insert(v.section('=', 0, 0), v.section('=', 1));

        // A mistake and the tool's usage.
        Run r = tool({"frobnicate", "--dir", m_kb.dir()}, env);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.startsWith(persian
                                      ? QStringLiteral("qakb-admin: فرمان ناشناخته frobnicate\nکاربرد: qakb-admin")
                                      : QStringLiteral("qakb-admin: unknown command frobnicate\nusage: qakb-admin")),
                 qPrintable(r.err));
        // Guards against a mixture: a Persian run must not hold the English heading, and an
        // English run must not hold a single Arabic letter.
        QVERIFY2(persian ? !r.err.contains("usage") : !hasArabicScript(r.err), qPrintable(r.err));

        // A failure, and a report the tool prints today in Persian keeps its wording.
        QTemporaryDir scratch;
        // A file whose content is plain text: restore has to notice that it is no database and end
        // with 1.
        QFile notACopy(scratch.filePath("x.sqlite"));
        QVERIFY(notACopy.open(QIODevice::WriteOnly));
        notACopy.write("not a knowledge base");
        notACopy.close();
        r = tool({"restore", notACopy.fileName(), "--dir", m_kb.dir()}, env);
        QCOMPARE(r.status, 1);
        // Comparing with persian checks both directions at once: the sentence must be there in a
        // Persian run and absent in an English one.
        QCOMPARE(r.err.contains(QStringLiteral("بانک اطلاعات پرسش و پاسخ نیست یا آسیب دیده است و چیزی تغییر نکرد")),
                 persian);
        QCOMPARE(r.err.contains("is not a knowledge base of questions and answers"), !persian);

        // The store's own reports the tool passes on: a check's problem lines and what a command
        // refuses are in the run's language too, never an English line in a Persian run.
        Fixture damaged;
        const qint64 lost = damaged.addQuestion(damaged.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
        // Points the question at a branch key that does not exist, a damage whose report comes
        // with a number to look for in both languages.
        damaged.exec(QStringLiteral("UPDATE Main SET P = 987654 WHERE ID = ?"), {lost});
        r = tool({"check", "--dir", damaged.dir()}, env);
        QCOMPARE(r.status, 1);
        // Both streams are joined, so the check holds for the problem lines and the closing
        // message alike, wherever each is written.
        const QString lines = QString::fromUtf8(r.out) + r.err;
        QCOMPARE(lines.contains(QStringLiteral("شاخه آن، 987654، وجود ندارد")), persian);
        QVERIFY2(persian ? !lines.contains("does not exist") && !lines.contains("problem")
                         : lines.contains("its branch 987654 does not exist") && !hasArabicScript(lines),
                 qPrintable(lines));
        // The shared knowledge base is SQLite, where recover has nothing to do and refuses. The
        // refusal is what is compared, and nothing is changed.
        r = tool({"recover", "--dir", m_kb.dir()}, env);
        QCOMPARE(r.status, 1);
        QVERIFY2(persian ? !r.err.contains("server") : r.err.contains("a SQLite knowledge base keeps them"),
                 qPrintable(r.err));

        // What scripts read stays as it is.
        r = tool({"--version", "--json", "--dir", m_kb.dir()}, env);
        // "given" is a value for scripts, not a message, and must be the same word in both
        // languages.
        QCOMPARE(parsed(QString::fromUtf8(r.out))["knowledgeBase"].toObject()["place"].toString(),
                 QStringLiteral("given"));

        // The program's help follows the same rule.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // From here on the other binary runs, the program itself and not the admin tool. tool()
        // gives it the same cleaned environment.
        r = tool({"--help"}, env, false, QStringLiteral(QAKB_PROGRAM_BINARY));
        QCOMPARE(r.status, 0);
        const QString help = QString::fromUtf8(r.out);
        // Option names are not translated; only the descriptions beside them are.
        QVERIFY2(help.contains("--dir <DIR>"), qPrintable(help));
        QCOMPARE(help.contains(QStringLiteral("پوشه پایگاه دانش")), persian);
        QCOMPARE(help.contains("The folder of the knowledge base"), !persian);
        r = tool({"--bogus"}, env, false, QStringLiteral(QAKB_PROGRAM_BINARY));
        QCOMPARE(r.status, 2);
        QVERIFY2(persian ? !r.err.contains("Unknown") : !hasArabicScript(r.err), qPrintable(r.err));
    }
};

// Makes the main() that runs the private slots. The moc file is included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
