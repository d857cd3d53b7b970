/*
 * Edits or previews the current question of the data module's questions table in one dialog with
 * two hidden-tab pages. On the editing page loadBoxes copies the record into the boxes and
 * storeBox copies each change back, with m_loading keeping the two from triggering each other.
 * Saving goes through Operations::saveQuestion; a conflict leads to a three-way merge against the
 * texts the editor opened with, a refusal to storing the text in another branch. Closing passes
 * through done(), which asks about unsaved text and cancels a pending insert or edit.
 */
#include "editing/uZelkEdit.h"
#include "editing/MoveUnit.h"
#include "editing/conflictpanel.h"
#include "core/documentoutput.h"
#include "context/appcontext.h"
#include "core/letterfolding.h"
#include "output/outputcommands.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "core/questiontext.h"
#include "widgets/richview.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "data/uDM.h"
#include "data/operations.h"
#include "core/longtext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// A soft paper texture behind the preview, like the main window's view.
QImage previewTile()
{
    QImage tile(64, 64, QImage::Format_RGB32);
    tile.fill(QColor(252, 251, 246));
    // Scatters single darker pixels, about one in 31. On row 0 they fall at x = 0, 31 and 62; each
    // further row shifts them, so no straight columns appear.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (((x * 11 + y * 5) % 31) == 0)
                tile.setPixelColor(x, y, QColor(244, 241, 230));
    return tile;
}

// True only while an insert or edit is pending. An inactive table counts as not writing, and its
// state is then not asked for.
bool isWriting(const Table *t)
{
    return t->isActive() && (t->state() == DataSet::Insert || t->state() == DataSet::Edit);
}
}

TfZelkEdit::TfZelkEdit(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fZelkEdit"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("ویرایش"));
    resize(720, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    TabEdit = new QWidget;
    TabEdit->setObjectName(QStringLiteral("TabEdit"));
    auto *editLayout = new QVBoxLayout(TabEdit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, TabEdit);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);

    // Builds one half of the splitter: a bold caption above a memo and its conflict panel side by
    // side. The created widgets go back through the pointer arguments into the members, so the
    // lambda serves both the question and the answer. The order of the two calls decides which
    // part is on top.
    auto makePart = [this](const QString &caption, const char *labelName, const char *memoName, QLabel **label,
                           QPlainTextEdit **memo, const char *conflictName, ConflictPanel **conflict) {
        auto *part = new QWidget(Splitter);
        auto *partLayout = new QVBoxLayout(part);
        partLayout->setContentsMargins(0, 0, 0, 0);
        partLayout->setSpacing(4);
        *label = new QLabel(caption, part);
        (*label)->setObjectName(QLatin1String(labelName));
        QFont bold = (*label)->font();
        bold.setBold(true);
        (*label)->setFont(bold);
        // Room for the dots below the letters and for the bold first letter on the right.
        (*label)->setContentsMargins(4, 2, 4, 4);
        (*label)->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(caption) + 12);
        *memo = new QPlainTextEdit(part);
        (*memo)->setObjectName(QLatin1String(memoName));
        (*memo)->setLayoutDirection(Qt::RightToLeft);
        QTextOption option = (*memo)->document()->defaultTextOption();
        option.setTextDirection(Qt::RightToLeft);
        option.setAlignment(Qt::AlignRight);
        (*memo)->document()->setDefaultTextOption(option);
        // Long answers typed or loaded here are shaped whole, as in the views.
        new LongText::WholeWordsWhileTyping((*memo)->document());
        // The other editor's text, when there is one, stands beside the typed one.
        *conflict = new ConflictPanel(*memo, part);
        (*conflict)->setObjectName(QLatin1String(conflictName));
        auto *texts = new QHBoxLayout;
        texts->addWidget(*memo, 1);
        texts->addWidget(*conflict, 1);
        partLayout->addWidget(*label);
        partLayout->addLayout(texts, 1);
        Splitter->addWidget(part);
    };
    makePart(QStringLiteral("پرسش:"), "QuestionLabel", "QuestionMemo", &QuestionLabel, &QuestionMemo,
             "QuestionConflict", &QuestionConflict);
    makePart(QStringLiteral("پاسخ:"), "AnswerLabel", "AnswerMemo", &AnswerLabel, &AnswerMemo, "AnswerConflict",
             &AnswerConflict);
    // The question part takes about 37 % of the height.
    Splitter->setStretchFactor(0, 37);
    // The stretch factors share out later changes of height. The sizes below set the first
    // division and act as proportions, since the splitter scales them to the space it has.
    Splitter->setStretchFactor(1, 63);
    Splitter->setSizes({37, 63});
    editLayout->addWidget(Splitter, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 4, 0, 0);
    SaveButton = new QPushButton(QStringLiteral("ذخیره"), TabEdit);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("صرفنظر"), TabEdit);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    for (QPushButton *b : {SaveButton, CancelButton})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 32);
    bar->addWidget(SaveButton);
    bar->addWidget(CancelButton);
    bar->addStretch(1);
    editLayout->addLayout(bar);

    TabQView = new QWidget;
    TabQView->setObjectName(QStringLiteral("TabQView"));
    auto *viewLayout = new QVBoxLayout(TabQView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    PreviewView = new RichView(TabQView);
    PreviewView->setObjectName(QStringLiteral("PreviewView"));
    PreviewView->setTiledBackground(previewTile());
    PreviewView->setStyleSheetObject(&m_context.documentStyle());
    viewLayout->addWidget(PreviewView);

    PageControl->addTab(TabEdit, QStringLiteral("ویرایش"));
    PageControl->addTab(TabQView, QStringLiteral("نمایش"));

    PreviewMenu = new QMenu(this);
    PreviewMenu->setObjectName(QStringLiteral("PreviewMenu"));
    PreviewMenu->setLayoutDirection(Qt::RightToLeft);
    CopyAction = PreviewMenu->addAction(QStringLiteral("کپی"));
    CopyAction->setObjectName(QStringLiteral("CopyAction"));
    SaveRtfAction = PreviewMenu->addAction(DocumentOutput::saveCommandText());
    SaveRtfAction->setObjectName(QStringLiteral("SaveRtfAction"));
    PrintAction = PreviewMenu->addAction(QStringLiteral("چاپ"));
    PrintAction->setObjectName(QStringLiteral("PrintAction"));
    OutputCommands::attach(m_context.platform(), PreviewView, CopyAction, SaveRtfAction, PrintAction, this);
    // The position arrives in the viewport's coordinates, while exec() wants a screen position.
    connectGuarded(PreviewView, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &pos) { PreviewMenu->exec(PreviewView->viewport()->mapToGlobal(pos)); });

    connectGuarded(SaveButton, &QPushButton::clicked, this, &TfZelkEdit::SaveButtonClick);
    connectGuarded(CancelButton, &QPushButton::clicked, this, &TfZelkEdit::CancelButtonClick);
    // textChanged also fires when the program sets the text, not just on typing. storeBox tells
    // the two apart by m_loading.
    connectGuarded(QuestionMemo, &QPlainTextEdit::textChanged, this,
                   [this] { storeBox(QuestionMemo, QStringLiteral("Q")); });
    connectGuarded(AnswerMemo, &QPlainTextEdit::textChanged, this,
                   [this] { storeBox(AnswerMemo, QStringLiteral("A")); });
    // Keeps the boxes in step when the current record changes under an open editor. While the
    // dialog is hidden nothing is loaded, because FormShow loads the boxes when it opens for
    // editing.
    connectGuarded(&m_context.dm().questions(), &DataSet::currentChanged, this, [this] {
        if (isVisible())
            loadBoxes();
    });

    FormCreate();
}

void TfZelkEdit::FormCreate()
{
    // Pages change only through the caller's choice.
    PageControl->tabBar()->hide();
}

// The page must be chosen before exec(): showing the dialog runs FormShow, which reads the current
// page to decide between filling the boxes and composing the preview.
int TfZelkEdit::openForEditing()
{
    setCurrentPage(TabEdit);
    return exec();
}

int TfZelkEdit::openForViewing()
{
    setCurrentPage(TabQView);
    return exec();
}

void TfZelkEdit::setCurrentPage(QWidget *page)
{
    PageControl->setCurrentWidget(page);
}

QWidget *TfZelkEdit::currentPage() const
{
    return PageControl->currentWidget();
}

void TfZelkEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Application::guarded([this] { FormShow(); });
}

void TfZelkEdit::FormShow()
{
    if (currentPage() == TabQView) {
        AddRV();
        return;
    }
    // The dialog object can be opened again, so offers left from an earlier conflict are removed
    // before the new record is loaded.
    QuestionConflict->withdraw();
    AnswerConflict->withdraw();
    loadBoxes();
    // What the editor opened with; typing writes into the record, so it is kept here.
    m_loadedQuestion = QuestionMemo->toPlainText();
    m_loadedAnswer = AnswerMemo->toPlainText();
    QuestionMemo->setFocus();
}

// Composes first and formats afterwards, so that the layout covers the new content and the view
// starts at its top.
void TfZelkEdit::AddRV()
{
    m_context.composeQuestion(PreviewView);
    PreviewView->formatAndScrollToTop();
}

// Copies Q and A from the record into the boxes. With an active table but no record both boxes are
// emptied; with an inactive table they are left as they are.
void TfZelkEdit::loadBoxes()
{
    if (!m_context.dm().questions().isActive())
        return;
    Table *t = &m_context.dm().questions();
    // A pending insert has field values to show even when the table counts no records, so the
    // writing state is tested as well.
    const bool hasRecord = isWriting(t) || t->recordCount() > 0;
    const QString q = hasRecord ? t->fieldByName(QStringLiteral("Q")).asString() : QString();
    const QString a = hasRecord ? t->fieldByName(QStringLiteral("A")).asString() : QString();
    // While this is set, storeBox ignores the textChanged signals raised below, and loading does
    // not write back into the record.
    m_loading = true;
    // Setting an unchanged text would move the caret to the start while the user types.
    if (QuestionMemo->toPlainText() != q)
        QuestionMemo->setPlainText(q);
    if (AnswerMemo->toPlainText() != a)
        AnswerMemo->setPlainText(a);
    m_loading = false;
}

// Writes one box into the named field, on every change of its text. Outside insert or edit state
// the text stays in the box alone.
void TfZelkEdit::storeBox(QPlainTextEdit *box, const QString &field)
{
    if (m_loading || !isWriting(&m_context.dm().questions()))
        return;
    // Blocks a nested call, should setting the field lead to another change of a box.
    m_loading = true;
    m_context.dm().questions().fieldByName(field).setAsString(box->toPlainText());
    m_loading = false;
}

// Saves both texts and closes only on success. An open conflict panel stops the save before the
// store is touched, so neither editor's text is overwritten without a choice.
void TfZelkEdit::SaveButtonClick()
{
    if (QuestionConflict->isOpen() || AnswerConflict->isOpen()) {
        m_context.platform().showMessage(
            this,
            QStringLiteral("ویرایشگر دیگری هم این متن را تغییر داده است. پیش از ذخیره، کنار هر متن او یکی را "
                           "برگزینید: متن خودتان، متن او، یا هر دو برای ویرایش."));
        return;
    }
    // On failure the record stays pending with the typed texts, for another try or a cancel.
    try {
        Operations::saveQuestion(m_context.dm(), QuestionMemo->toPlainText(), AnswerMemo->toPlainText());
    } catch (const StoreError &e) {
        // The branch or the question is gone, so trying again in the same place cannot help. The
        // editor closes only if the text found a new home.
        if (e.kind() == StoreError::Kind::Refused) {
            if (saveIntoAnotherBranch())
                close();
            return;
        }
        // Other kinds of store error are not handled here and travel on to the caller of this
        // slot.
        if (e.kind() != StoreError::Kind::Conflict)
            throw;
        if (m_context.platform().confirm(
                this,
                QStringLiteral(
                    "این پرسش را ویرایشگر دیگری در این میان تغییر داده است. "
                    "متن تازه بارگذاری شود و نوشته‌های شما نگه داشته شود؟")))
            reloadKeepingTypedText();
        return;
    }
    close();
}

// Rebuilds the editing state after a conflict. Afterwards the stored texts are the new baseline,
// so a second conflict is merged against them and not against the texts of the first opening.
void TfZelkEdit::reloadKeepingTypedText()
{
    // All four texts are copied first: the reload and loadBoxes replace the contents of the boxes,
    // and the baselines are overwritten below.
    const QString question = QuestionMemo->toPlainText();
    const QString answer = AnswerMemo->toPlainText();
    const QString baseQuestion = m_loadedQuestion;
    const QString baseAnswer = m_loadedAnswer;
    // The record as stored now, in both boxes; then what was typed goes back over it. A box
    // both editors changed shows the other's text beside the typed one until the user chooses,
    // so that the next save writes both knowingly.
    Table *t = &m_context.dm().questions();
    t->reloadKeepingEdits(QStringList());
    m_loadedQuestion = t->fieldByName(QStringLiteral("Q")).asString();
    m_loadedAnswer = t->fieldByName(QStringLiteral("A")).asString();
    loadBoxes();
    // loadBoxes has put the stored text into both boxes, which mergeBox relies on when nothing was
    // typed. The boxes are merged separately, so a conflict in the answer leaves the question
    // without a panel.
    mergeBox(QuestionMemo, QuestionConflict, baseQuestion, question, m_loadedQuestion);
    mergeBox(AnswerMemo, AnswerConflict, baseAnswer, answer, m_loadedAnswer);
}

// Returns true once the question is stored in the chosen branch. Errors other than a refusal are
// thrown on.
bool TfZelkEdit::saveIntoAnotherBranch()
{
    m_context.platform().showMessage(
        this,
        QStringLiteral("ویرایشگر دیگری شاخهٔ این پرسش (یا خود پرسش) را در این میان حذف کرده است و پرسش ذخیره نشد. "
                       "متن شما در ویرایشگر مانده است؛ شاخهٔ دیگری برگزینید تا پرسش در آن ذخیره شود."));
    TMoveForm picker(m_context, this);
    const std::optional<qint64> chosen = picker.chooseBranch(TMoveForm::Purpose::MoveQuestion, 0);
    // A result of 0 is treated like no choice at all: a question needs a real branch.
    if (!chosen || *chosen == 0)
        return false;
    // Taken before the table is touched, because cancel() and insert() can make the currentChanged
    // handler reload the boxes.
    const QString question = QuestionMemo->toPlainText();
    const QString answer = AnswerMemo->toPlainText();
    Table *t = &m_context.dm().questions();
    // A question that was being inserted is still pending as a new record and needs no such
    // change.
    if (t->state() == DataSet::Edit) {
        // The stored record is gone: the text becomes a new question.
        t->cancel();
        t->insert();
        // Puts the typed texts back after the record changed. The textChanged signals this raises
        // also write them into the new record through storeBox.
        QuestionMemo->setPlainText(question);
        AnswerMemo->setPlainText(answer);
    }
    try {
        Operations::saveQuestion(m_context.dm(), question, answer, *chosen);
    } catch (const StoreError &e) {
        // The chosen branch went too.
        if (e.kind() != StoreError::Kind::Refused)
            throw;
        // Starts over with the message and the picker. The record is in insert state by now, so
        // the switch from edit to insert is not repeated. It ends when a save succeeds, no branch
        // is chosen or another error is thrown.
        return saveIntoAnotherBranch();
    }
    return true;
}

// Three-way merge of one box. With base "a", typed "a" and stored "b" the box keeps showing "b".
// With typed "b" and stored "a" the typed text returns and no panel opens. With typed "b" and
// stored "c" the box shows "b" and the panel offers "c".
void TfZelkEdit::mergeBox(QPlainTextEdit *box, ConflictPanel *panel, const QString &base, const QString &typed,
                          const QString &stored)
{
    panel->withdraw();
    if (typed == base)
        return;  // only the other editor changed it: the box shows the stored text
    // m_loading is off here, so setting the text also writes it into the record if an edit is
    // pending.
    box->setPlainText(typed);
    // Texts are stored folded: the same words in other letter forms are no other text.
    if (stored != base && stored != foldPersianLetters(typed))
        panel->offer(stored);
}

void TfZelkEdit::CancelButtonClick()
{
    close();
}

// The preview page has nothing to lose, and once the record has left insert or edit state the
// differences no longer count as unsaved. Typing a character and removing it again leaves no
// change, because whole texts are compared.
bool TfZelkEdit::hasTypedChanges() const
{
    return currentPage() == TabEdit && isWriting(&m_context.dm().questions())
        && (QuestionMemo->toPlainText() != m_loadedQuestion || AnswerMemo->toPlainText() != m_loadedAnswer);
}

// The close() after a save arrives here with Rejected too; hasTypedChanges then decides by the
// table's state whether to ask. Returning early keeps the dialog open and the record pending.
void TfZelkEdit::done(int result)
{
    // Escape, the close box and Cancel all end here: typed text is thrown away only when asked.
    if (result == QDialog::Rejected && hasTypedChanges()
        && !m_context.platform().confirmLoss(
            this, QStringLiteral("متن تغییر کرده است و ذخیره نشده است.\nآیا تغییرات کنار گذاشته شود؟")))
        return;
    // A cancel that fails leaves the record as the store rolled it back; the window closes.
    Application::guarded([this] { FormClose(); });
    // Called last, so the pending record is dealt with before exec() returns to the caller.
    QDialog::done(result);
}

// Tests the state first, since after a successful save or on the preview there may be nothing to
// cancel.
void TfZelkEdit::FormClose()
{
    if (isWriting(&m_context.dm().questions()))
        m_context.dm().questions().cancel();
}
