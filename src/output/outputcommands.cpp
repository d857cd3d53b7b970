#include "output/outputcommands.h"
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

#include <memory>

namespace OutputCommands {

const char *const kRtfFilter = "Rich Text Format(*.rtf)";

void attach(RichView *view, QAction *copyAction, QAction *saveRtf, QAction *printAction, QWidget *owner)
{
    QPointer<RichView> target(view);
    QPointer<QWidget> window(owner);
    if (copyAction)
        QObject::connect(copyAction, &QAction::triggered, view, [target] {
            if (target)
                copy(target);
        });
    if (saveRtf)
        QObject::connect(saveRtf, &QAction::triggered, view, [target, window] {
            if (target)
                saveAsRtf(target, window);
        });
    if (printAction) {
        QObject::connect(printAction, &QAction::triggered, view, [target, window] {
            if (target)
                print(target, window);
        });
        // Ctrl+P in the view, whether or not its menu is open.
        printAction->setVisible(true);
        printAction->setShortcut(QKeySequence::Print);
        printAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        view->addAction(printAction);
    }
}

void copy(RichView *view)
{
    platform().setClipboardText(view->selectedText());
}

bool saveAsRtf(RichView *view, QWidget *owner)
{
    const QString chosen = platform().saveFileName(owner, QStringLiteral("ذخیره rtf"), QString::fromLatin1(kRtfFilter));
    if (chosen.isEmpty())
        return false;
    const QString path = DocumentOutput::rtfFileName(chosen);
    // The dialog knew only the typed name; the question is about the file that will be written.
    if (QFileInfo::exists(path)
        && !platform().confirm(owner, QStringLiteral("فایل «%1» وجود دارد. آیا جایگزین شود؟").arg(QFileInfo(path).fileName())))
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
    platform().showError(owner, QStringLiteral("فایل ذخیره نشد:\n%1\n%2").arg(QDir::toNativeSeparators(path), reason));
    return false;
}

void print(RichView *view, QWidget *owner)
{
    auto *form = new TPreviewForm(owner);
    PreviewForm = form;
    {
        const BusyCursor busy;
        form->preview(*view->document());
    }
    form->exec();
    PreviewForm = nullptr;
    delete form;
}

}
