#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// A small INI file read and written value by value, in UTF-8. Sections and keys keep their
// order; section and key names match without regard to case. Saving writes a new file and
// replaces the old one, so a crash never leaves half a file behind.
class IniFile
{
public:
    explicit IniFile(QString path);

    // A missing file, section or key reads as the empty text.
    static QString readString(const QString &path, const QString &section, const QString &key);
    // Creates the file and the section when missing. Returns false if the file cannot be written.
    static bool writeString(const QString &path, const QString &section, const QString &key, const QString &value);

    bool load();  // false when the file is missing or unreadable
    QString value(const QString &section, const QString &key) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    // Font.ini keeps the carriage returns its format has always had; other files (qakb.ini) are
    // written with the platform's line ends. Either is read.
    enum class LineEnds { Platform, CarriageReturn };
    void setLineEnds(LineEnds ends) { m_lineEnds = ends; }
    bool save() const;
    QString errorString() const { return m_error; }

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QVector<Entry> entries;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString m_path;
    QVector<Section> m_sections;
    mutable QString m_error;
    LineEnds m_lineEnds = LineEnds::Platform;
};
