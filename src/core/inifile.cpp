/*
 * Keeps an INI file in memory as ordered sections of ordered entries. load() fills that list from
 * disk, value(), contains() and setValue() work on the list alone, and save() writes the whole of
 * it. To change one value in an existing file, load first, then set, then save; otherwise the
 * other entries are lost.
 */
#include "core/inifile.h"

#include <QFile>
#include <QSaveFile>

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readString(const QString &path, const QString &section, const QString &key)
{
    IniFile f(path);
    f.load();
    return f.value(section, key);
}

bool IniFile::writeString(const QString &path, const QString &section, const QString &key, const QString &value)
{
    IniFile f(path);
    // A missing file just leaves the list empty, and save() then creates it.
    f.load();
    f.setValue(section, key, value);
    return f.save();
}

bool IniFile::load()
{
    // Cleared before opening, so a failed load leaves no values from an earlier one.
    m_sections.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    // The byte order mark is no part of the first line, which must begin with "[" to open a
    // section.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Splitting at the line feed is enough for both line ends: the trimming below removes a
    // leftover carriage return.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // As the platform's profile routines read a file: names and values are trimmed, and a
    // section or key given twice keeps its first occurrence.
    Section *current = nullptr;
    // Set while inside a second copy of a section; its entries are skipped until a new name
    // appears.
    bool repeatedSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            repeatedSection = findSection(name) != nullptr;
            if (!repeatedSection) {
                // Appending may move the sections in memory, so current is taken afresh right
                // after it.
                m_sections.append({name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        // Only the first "=" divides: "Server=host=db dbname=qakb" gives the key "Server" and the
        // value "host=db dbname=qakb".
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" and lines before the first section are not stored, so save() does not
        // write them back.
        if (eq < 0 || !current || repeatedSection)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (!contains(current->name, key))
            current->entries.append({key, value});
    }
    return true;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The cast is harmless because the other overload only searches, and the result goes out as
    // const.
    return const_cast<IniFile *>(this)->findSection(name);
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    // A missing key and an empty value look alike here; contains() tells them apart.
    return QString();
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.append({section, {}});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            // The key keeps its place and its spelling in the file.
            e.value = value;
            return;
        }
    }
    s->entries.append({key, value});
}

bool IniFile::save() const
{
    // load() reads either, so a file written elsewhere keeps working.
#ifdef Q_OS_WIN
    const QByteArray end("\r\n");
#else
    const QByteArray end(m_lineEnds == LineEnds::CarriageReturn ? "\r\n" : "\n");
#endif
    QByteArray out;
    for (const Section &s : m_sections) {
        out += '[' + s.name.toUtf8() + ']' + end;
        for (const Entry &e : s.entries)
            out += e.key.toUtf8() + '=' + e.value.toUtf8() + end;
        out += end;
    }
    QSaveFile file(m_path);
    // The steps stop at the first failure, and without a successful commit() the old file stays.
    // errorString() has meaning only after a false result.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}
