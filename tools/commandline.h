#pragma once
#include "tools/admincommands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <optional>

// The tool's own texts: written in English, with a Persian translation chosen by the locale.
struct Tool
{
    Q_DECLARE_TR_FUNCTIONS(Tool)
};

// One command's arguments, read with QCommandLineParser. -h/--help prints the command's usage on
// standard output (exit 0); an unknown option or one without its value prints the problem and
// the usage on standard error (exit 2). The command checks its words itself.
class CommandLine
{
public:
    // usage: the command's usage text, translated, ending in a line break.
    CommandLine(AdminIo &io, QString usage);

    // A flag, or (valueName given) an option that takes a value: {"o", "output"}.
    CommandLine &option(const QStringList &names, const QString &valueName = QString());
    // Words with one dash that are none of the command's options ("-5", a search text "-x") are
    // read as words, as a command that takes such words always has.
    CommandLine &dashWords();

    // The exit status when the arguments end the command (0 after --help, 2 after a mistake).
    std::optional<int> parse(const QStringList &args);

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const;
    const QStringList &words() const { return m_words; }
    // Prints "qakb-admin: problem" and the usage on standard error; returns 2.
    int mistake(const QString &problem) const;

private:
    QString restore(const QString &word) const;

    AdminIo &m_io;
    QString m_usage;
    QCommandLineParser m_parser;
    QStringList m_words;
    QList<QChar> m_shortNames;
    QStringList m_held;  // the dash words, in place of which the parser saw a stand-in
    bool m_dashWords = false;
};
