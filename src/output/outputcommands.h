#pragma once

class Platform;
class QAction;
class QString;
class QWidget;
class RichView;

// The output commands of a question view's context menu: copy the selection, save the whole
// document as RTF, print through the print preview. Every question view attaches them the same
// way; a null action is left without a command.
namespace OutputCommands {
void attach(Platform &platform, RichView *view, QAction *copy, QAction *saveRtf, QAction *print, QWidget *owner);

// The plain text of the selection on the clipboard; the whole question shown when nothing is
// selected.
void copy(Platform &platform, RichView *view);
// Asks for a file name and writes the whole document there as RTF. A write that fails is
// reported and leaves an existing file as it was. False when nothing was written.
bool saveAsRtf(Platform &platform, RichView *view, QWidget *owner);
// Opens the print preview on the view's document, modally over the owner.
void print(Platform &platform, RichView *view, QWidget *owner);

// The save dialog's one filter: the entry "Rich Text Format(*.rtf)" with the pattern *.rtf,
// written the way Qt's file dialogs read a name and its patterns.
extern const char *const kRtfFilter;
}
