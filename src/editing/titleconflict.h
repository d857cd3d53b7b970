#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// A branch's title typed here met another editor's rename: both titles are shown, the other
// one marked, and the user keeps the typed one, takes the other, or edits both joined. Closed
// without a choice, the typing goes on as it was.
class TfTitleConflict : public QDialog
{
    Q_OBJECT
public:
    enum class Choice { KeepTyping, Mine, Other, Both };

    TfTitleConflict(const QString &typed, const QString &other, QWidget *parent = nullptr);

    // Opens modally; what the user chose.
    Choice ask();
    // The two titles joined for editing: the typed one first.
    static QString joined(const QString &typed, const QString &other);

private:
    void choose(Choice choice);
    QLabel *Label1;
    QLabel *MineLabel;
    QLineEdit *MineTitle;
    QLabel *OtherLabel;
    QLineEdit *OtherTitle;
    QPushButton *KeepMineButton;
    QPushButton *TakeOtherButton;
    QPushButton *KeepBothButton;
    QPushButton *CancelButton;
    Choice m_choice = Choice::KeepTyping;
};
