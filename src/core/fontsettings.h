#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <array>

class AppFolders;

// The four font groups of Files/Font.ini, in the order the file is written.
struct FontSetting
{
    QString section;  // NormalText, Titr, List, Tree
    QString font;
    QString color;  // colour text
    QString size;   // whole number of points, as text
};

namespace FontSettings {
enum Group { NormalText, Titr, List, Tree };
const QStringList &sections();

// The values written by "initial settings".
std::array<FontSetting, 4> initial();

std::array<FontSetting, 4> read(const QString &iniPath);
// Writes all twelve values at once (a new file replacing the old one).
bool write(const QString &iniPath, const std::array<FontSetting, 4> &values);

// What a reader sees: Files/Font.ini, with the reader's own file over it (value by value) where
// Files/Font.ini cannot take their choice (AppFolders::fontsAreReadersOwn).
std::array<FontSetting, 4> load(const AppFolders &folders);
// Writes a reader's choice where it belongs: Files/Font.ini, or else the reader's own file.
bool save(const AppFolders &folders, const std::array<FontSetting, 4> &values);
// Either file is there to read.
bool exists(const AppFolders &folders);

// A setting turned into font, size and colour; a value that is missing or unreadable
// takes the initial setting's value instead, so set-up never stops on a bad file.
struct Applied
{
    QString family;
    int pointSize = 0;
    QColor color;
};
Applied resolve(const FontSetting &value, const FontSetting &fallback);
}
