#pragma once
#include <QDialog>

class ConflictPanel;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class RichView;

// The question editor: writes a new question or changes the current one of tbMain (page
// TabEdit), or shows the current question larger (page TabQView). The caller chooses the page
// and puts tbMain into insert or edit state before opening it modally.
class AppContext;

class TfZelkEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfZelkEdit(AppContext &context, QWidget *parent = nullptr);

    // Opens modally on the editing page (tbMain in insert or edit state) or on the preview.
    int openForEditing();
    int openForViewing();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Pages whose tabs are never shown.
    QTabWidget *PageControl;
    QWidget *TabEdit;
    QWidget *TabQView;

    QSplitter *Splitter;
    QLabel *QuestionLabel;
    QLabel *AnswerLabel;
    // Bound to Q and A of tbMain's current record.
    QPlainTextEdit *QuestionMemo;
    QPlainTextEdit *AnswerMemo;
    // Another editor's text beside the typed one, after a save met that editor's change.
    ConflictPanel *QuestionConflict;
    ConflictPanel *AnswerConflict;
    QPushButton *SaveButton;
    QPushButton *CancelButton;

    RichView *PreviewView;
    QMenu *PreviewMenu;
    QAction *CopyAction;
    QAction *SaveRtfAction;
    QAction *PrintAction;

    void setCurrentPage(QWidget *page);
    QWidget *currentPage() const;

    // Composes tbMain's current record into the preview.
    void AddRV();
    void SaveButtonClick();
    void CancelButtonClick();
    // Runs on every close: a pending insert or edit of tbMain is cancelled.
    void FormClose();

    AppContext &m_context;
    void FormCreate();
    void FormShow();
    // Box <-> record: the boxes show the record; typing writes into the record being edited.
    void loadBoxes();
    void storeBox(QPlainTextEdit *box, const QString &field);
    // Something typed differs from the record the boxes were loaded from.
    bool hasTypedChanges() const;
    // After a save refused because another editor changed the question meanwhile.
    void reloadKeepingTypedText();
    // After a save refused because the question's branch (or the question) was deleted
    // meanwhile: the user picks another branch and the typed text is stored there as a new
    // question. false: no branch was chosen, and the text stays in the editor.
    bool saveIntoAnotherBranch();
    // One box after that reload: base is what the editor opened with, typed what is in the
    // box, stored what the other editor saved.
    void mergeBox(QPlainTextEdit *box, ConflictPanel *panel, const QString &base, const QString &typed,
                  const QString &stored);
    bool m_loading = false;
    QString m_loadedQuestion;
    QString m_loadedAnswer;
};
