/*
 * Carries the font groups between INI files and the windows. Values stay text through reading,
 * merging and writing; resolve() alone turns them into a size and a colour, so a bad entry is
 * dealt with in one place. Arrays, sections() and the Group enum share one order, and an index
 * means the same group in each.
 */
#include "core/fontsettings.h"
#include "core/appearance.h"
#include "core/appfolders.h"
#include "core/colortext.h"
#include "core/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace FontSettings {

const QStringList &sections()
{
    // Must follow the Group enum, because read() files section i under index i.
    static const QStringList s{QStringLiteral("NormalText"), QStringLiteral("Titr"), QStringLiteral("List"),
                               QStringLiteral("Tree")};
    return s;
}

std::array<FontSetting, 4> initial()
{
    // The question list and the tree start in the windows' base font.
    const QString base = Appearance::baseFontFamily();
    const QString size = QString::number(Appearance::baseFontPointSize());
    return {
        {{QStringLiteral("NormalText"), QStringLiteral("B Koodak"), QStringLiteral("clBlack"), QStringLiteral("13")},
         {QStringLiteral("Titr"), QStringLiteral("B Davat"), QStringLiteral("clBlue"), QStringLiteral("14")},
         {QStringLiteral("List"), base, QStringLiteral("clBlack"), size},
         {QStringLiteral("Tree"), base, QStringLiteral("clBlack"), size}}};
}

std::array<FontSetting, 4> read(const QString &iniPath)
{
    IniFile ini(iniPath);
    // A missing file gives empty texts, which resolve() later replaces.
    ini.load();
    std::array<FontSetting, 4> out;
    for (int i = 0; i < 4; ++i) {
        const QString &s = sections()[i];
        out[size_t(i)] = {s, ini.value(s, QStringLiteral("Font")), ini.value(s, QStringLiteral("Color")),
                          ini.value(s, QStringLiteral("Size"))};
    }
    return out;
}

bool write(const QString &iniPath, const std::array<FontSetting, 4> &values)
{
    IniFile ini(iniPath);
    ini.setLineEnds(IniFile::LineEnds::CarriageReturn);
    // Keeps other sections and keys of the file, since save() writes only what is in memory.
    ini.load();
    for (const FontSetting &v : values) {
        ini.setValue(v.section, QStringLiteral("Font"), v.font);
        ini.setValue(v.section, QStringLiteral("Color"), v.color);
        ini.setValue(v.section, QStringLiteral("Size"), v.size);
    }
    return ini.save();
}

std::array<FontSetting, 4> load(const AppFolders &folders)
{
    std::array<FontSetting, 4> values = read(folders.fontIni());
    if (!folders.fontsAreReadersOwn())
        return values;
    // Overlaid field by field: an own file holding just Size=16 under Titr changes that size and
    // leaves the shared font and colour.
    const std::array<FontSetting, 4> own = read(AppFolders::readerFontIni());
    for (size_t i = 0; i < values.size(); ++i) {
        // Pointers to members let one test serve the three fields. Empty means "not chosen" and
        // lets the shared value through; section is the same in both arrays.
        for (auto field : {&FontSetting::font, &FontSetting::color, &FontSetting::size})
            if (!(own[i].*field).isEmpty())
                values[i].*field = own[i].*field;
    }
    return values;
}

bool save(const AppFolders &folders, const std::array<FontSetting, 4> &values)
{
    if (!folders.fontsAreReadersOwn())
        return write(folders.fontIni(), values);
    const QString own = AppFolders::readerFontIni();
    // The folder may not exist before the first save. mkpath also succeeds when it does, and a
    // failure skips the write and returns false.
    return QDir().mkpath(QFileInfo(own).absolutePath()) && write(own, values);
}

bool exists(const AppFolders &folders)
{
    // The reader's file counts only where load() would look at it.
    return QFileInfo::exists(folders.fontIni())
        || (folders.fontsAreReadersOwn() && QFileInfo::exists(AppFolders::readerFontIni()));
}

Applied resolve(const FontSetting &value, const FontSetting &fallback)
{
    Applied a;
    a.family = value.font.isEmpty() ? fallback.font : value.font;
    bool ok = false;
    const int size = value.size.trimmed().toInt(&ok);
    // "12.5", "0" and "-3" all give way to the fallback. The fallback's own size is not checked,
    // so it must be a whole number.
    a.pointSize = (ok && size > 0) ? size : fallback.size.toInt();
    // The fallback colour is parsed first even when it is not needed, so an unreadable one throws
    // ConversionError whatever value holds.
    a.color = ColorText::parseOr(value.color, ColorText::parse(fallback.color));
    return a;
}

}
