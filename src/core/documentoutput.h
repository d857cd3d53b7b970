#pragma once
#include "core/fontsettings.h"

#include <QByteArray>
#include <QFont>
#include <QString>

class RVStyle;

// The rules behind the output commands and the print preview, kept apart from the windows.
namespace DocumentOutput {

// The save command's caption, in menus and on its file dialog, and the dialog's file type.
QString saveCommandText();
QString rtfFilter();

// The name the save command writes: ".rtf" in place of the file name's extension, or added
// when it has none. A dot in a folder name or at the start of the file name is no extension.
QString rtfFileName(const QString &chosen);

// The base font of a written question document: the windows' base font, Tahoma 8 points, so
// that the file does not depend on the font the application happens to start with.
QFont baseFont();

enum class WriteResult { Written, CannotOpen, CannotWrite };
// Writes the whole file or nothing: an existing file is replaced only once every byte is on
// the disk, and no half-written file is left behind.
WriteResult writeFile(const QString &path, const QByteArray &bytes);

// What a text of the zoom box asks for.
struct ZoomRequest
{
    enum Kind { FitWidth, FitPage, Percent, OutOfRange };
    Kind kind = OutOfRange;
    int percent = 0;  // for Percent: 10 .. 500
};
extern const int kMinZoom;
extern const int kMaxZoom;
ZoomRequest parseZoom(const QString &text);

// Which of the four page buttons are enabled on a page of a document.
struct PageButtons
{
    bool first = false;
    bool prior = false;
    bool next = false;
    bool last = false;
};
PageButtons pageButtons(int currentPage, int pageCount);
// The tags of the page buttons.
enum PageButtonTag { FirstPage = 1, PriorPage = 2, NextPage = 3, LastPage = 4 };
// The page a page button leads to, by its tag; any other tag stays on the current page.
int pageForButton(int tag, int currentPage, int pageCount);
// "%d از %d"
QString pageStatus(int currentPage, int pageCount);

// Text styles 0 and 1 of a question style sheet take the NormalText and Titr groups of the
// font settings file; a missing or unreadable value takes the initial setting.
void applyFontSettings(RVStyle *style, const QString &fontIniPath);
// The same from values read already (FontSettings::load: a reader's own fonts included).
void applyFontSettings(RVStyle *style, const std::array<FontSetting, 4> &values);

}
