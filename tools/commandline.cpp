#include "tools/commandline.h"

namespace {
// Qt's own parser errors, in the translation file beside the tool's texts.
[[maybe_unused]] const char *const kParserTexts[] = {
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown option '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown options: %1."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Missing value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unexpected value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Usage: %1"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "[options]"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Options:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Arguments:"),
};

// Stands for a held dash word while the parser reads the list; no argument begins with it.
const QChar kStandIn(0xFDD0);

QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}
}

CommandLine::CommandLine(AdminIo &io, QString usage) : m_io(io), m_usage(std::move(usage))
{
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    option({QStringLiteral("h"), QStringLiteral("help")});
}

CommandLine &CommandLine::option(const QStringList &names, const QString &valueName)
{
    m_parser.addOption(QCommandLineOption(names, QString(), valueName));
    for (const QString &n : names)
        if (n.size() == 1)
            m_shortNames << n.at(0);
    return *this;
}

CommandLine &CommandLine::dashWords()
{
    m_dashWords = true;
    return *this;
}

std::optional<int> CommandLine::parse(const QStringList &args)
{
    // The parser is handed the program's name first, as it would read the process's arguments.
    QStringList list{QStringLiteral("qakb-admin")};
    bool ended = false;
    for (const QString &a : args) {
        const bool dashWord = !ended && m_dashWords && a.size() > 1 && a.startsWith(QLatin1Char('-'))
            && !a.startsWith(QLatin1String("--"));
        if (!ended && a == QLatin1String("--"))
            ended = true;
        // A dash word stays an option when every letter after the dash is a short option of the
        // command ("-o", "-h"). A word that begins as a stand-in does is held too.
        bool options = true;
        for (const QChar c : a.mid(1))
            options = options && m_shortNames.contains(c);
        if ((dashWord && !options) || a.startsWith(kStandIn)) {
            list << QString(kStandIn) + QString::number(m_held.size());
            m_held << a;
            continue;
        }
        list << a;
    }
    if (!m_parser.parse(list)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        return mistake(unknown.isEmpty() ? m_parser.errorText()
                                         : Tool::tr("unknown option %1").arg(dashed(unknown.first())));
    }
    if (m_parser.isSet(QStringLiteral("help"))) {
        m_io.out << m_usage;
        m_io.out.flush();
        return 0;
    }
    m_words.clear();
    for (const QString &w : m_parser.positionalArguments())
        m_words << restore(w);
    return std::nullopt;
}

QString CommandLine::restore(const QString &word) const
{
    if (!word.startsWith(kStandIn))
        return word;
    bool ok = false;
    const int at = word.mid(1).toInt(&ok);
    return ok && at >= 0 && at < m_held.size() ? m_held[at] : word;
}

QString CommandLine::value(const QString &name) const
{
    return restore(m_parser.value(name));
}

int CommandLine::mistake(const QString &problem) const
{
    m_io.err << "qakb-admin: " << problem << "\n" << m_usage;
    m_io.err.flush();
    return 2;
}
