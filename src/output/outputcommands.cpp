#include "output/outputcommands.h"
#include "platform/application.h"
#include "output/PreviewUnit.h"
#include "widgets/busycursor.h"
#include "core/documentoutput.h"
#include "platform/platform.h"
#include "widgets/richview.h"
#include "core/rtfwriter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextDocument>

#include <QTextCursor>
#include <memory>

namespace OutputCommands {

void attach(Platform &platform, RichView *view, QAction *copyAction, QAction *saveRtf, QAction *printAction,
            QWidget *owner)
{
    QPointer<RichView> target(view);
    QPointer<QWidget> window(owner);
    if (copyAction)
        connectGuarded(copyAction, &QAction::triggered, view, [&platform, target] {
            if (target)
                copy(platform, target);
        });
    if (saveRtf)
        connectGuarded(saveRtf, &QAction::triggered, view, [&platform, target, window] {
            if (target)
                saveAsRtf(platform, target, window);
        });
    if (printAction) {
        connectGuarded(printAction, &QAction::triggered, view, [&platform, target, window] {
            if (target)
                print(platform, target, window);
        });
        // Ctrl+P in the view, whether or not its menu is open.
        printAction->setVisible(true);
        printAction->setShortcut(QKeySequence::Print);
        printAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        view->addAction(printAction);
    }
}

void copy(Platform &platform, RichView *view)
{
    // With nothing selected the reader means the question shown, not an empty clipboard.
    QString text = view->selectedText();
    if (text.isEmpty()) {
        QTextCursor all(view->document());
        all.select(QTextCursor::Document);
        text = all.selectedText();
        text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    }
    platform.setClipboardText(text);
}

bool saveAsRtf(Platform &platform, RichView *view, QWidget *owner)
{
    const QString chosen = platform.saveFileName(owner, DocumentOutput::saveCommandText(), DocumentOutput::rtfFilter());
    if (chosen.isEmpty())
        return false;
    const QString path = DocumentOutput::rtfFileName(chosen);
    // The dialog knew only the typed name; the question is about the file that will be written.
    if (QFileInfo::exists(path)
        && !platform.confirmLoss(
            owner, QStringLiteral("فایل «%1» وجود دارد. آیا جایگزین شود؟").arg(QFileInfo(path).fileName())))
        return false;
    const BusyCursor busy;
    // The view's own default font is whatever the application font was when it was made.
    const std::unique_ptr<QTextDocument> copy(view->document()->clone());
    copy->setDefaultFont(DocumentOutput::baseFont());
    const auto result = DocumentOutput::writeFile(path, RtfWriter::write(*copy));
    if (result == DocumentOutput::WriteResult::Written)
        return true;
    const QString reason = result == DocumentOutput::WriteResult::CannotOpen
        ? QStringLiteral("پوشه قابل نوشتن نیست یا اجازه نوشتن در آن وجود ندارد.")
        : QStringLiteral("نوشتن فایل کامل نشد؛ شاید جای خالی دیسک تمام شده است.");
    platform.showError(owner, QStringLiteral("فایل ذخیره نشد:\n%1\n%2").arg(QDir::toNativeSeparators(path), reason));
    return false;
}

void print(Platform &platform, RichView *view, QWidget *owner)
{
    // Made for this one command and gone when it closes.
    TPreviewForm form(platform, owner);
    {
        const BusyCursor busy;
        form.preview(*view->document());
    }
    form.exec();
}

}
